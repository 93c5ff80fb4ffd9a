/*
 * Exchanges the current data set with the memory by swapping array addresses in vso_com_arrays
 * together with the values that describe them, which the caller passes by reference. The two
 * groups must change in step, since sizes and regions belong to the array they came with. Both
 * checks stand before the first swap, so a failed check leaves everything as it was.
 */
#include "shell/exchange.h"

#include "services/byte_order.h"
#include "services/status.h"
#include "shell/array_dimensions.h"
#include "shell/program_arrays.h"

void vso_exchange(int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat, std::string& title,
                  std::string& xlabel, std::string& ylabel, std::string& zlabel, bool,
                  bool& data_defined, float& x_pixel_size, float& y_pixel_size, int& xstrelm,
                  int& ystrelm, int& xendelm, int& yendelm, int& mxnumdat, int& mynumdat,
                  int& mxstrelm, int& mystrelm, int& mxendelm, int& myendelm, std::string& mtitle,
                  std::string& mxlabel, std::string& mylabel, std::string& mzlabel,
                  bool& memory_defined, float& mx_pixel_size, float& my_pixel_size, int& status) {
  constexpr const char* position = "Subroutine VSO_EXCHANGE V0.2";
  if (st_bad(position, status)) return;
  vso_check_dimensions(xmaxdat, ymaxdat, position, status);
  if (status != st_good_value) return;
  VsoComArrays& a = vso_com_arrays;
  // One xmaxdat and ymaxdat serve both sets, so the array dimensions need no swap.
  io_iswap(a.data, a.memory_data, status);
  io_iswap(a.x_axis, a.memory_x_axis, status);
  io_iswap(a.y_axis, a.memory_y_axis, status);
  io_iswap(a.variances, a.memory_variances, status);
  io_iswap(xnumdat, mxnumdat, status);
  io_iswap(ynumdat, mynumdat, status);
  io_iswap(xstrelm, mxstrelm, status);
  io_iswap(ystrelm, mystrelm, status);
  io_iswap(xendelm, mxendelm, status);
  io_iswap(yendelm, myendelm, status);
  io_cswap(title, mtitle, status);
  io_cswap(xlabel, mxlabel, status);
  io_cswap(ylabel, mylabel, status);
  io_cswap(zlabel, mzlabel, status);
  io_rswap(x_pixel_size, mx_pixel_size, status);
  io_rswap(y_pixel_size, my_pixel_size, status);
  // The flags change places too: defined data and an undefined memory become undefined data and a
  // defined memory.
  io_lswap(data_defined, memory_defined, status);
}
