/*
 * Turns the entry conditions of a region routine into a single status value. The one-array checks
 * forward to the two-array ones with the same dimensions given twice, so both kinds test in one
 * order and the first failing test decides the code. The code functions only compute; the ok
 * functions test the entry status before them and record a fault after them.
 */
#include "maths/region_check.h"

#include <cstdio>
#include <string>

#include "services/status.h"
#include "services/terminal_output.h"

#include "services/number_text.h"

namespace {

// Code of the tests of one axis: the region must lie inside every dimension
// given and must not be empty.
int axis_code(int code, int strelm, int endelm, int maxdat1, int maxdat2) {
  // The last comparison rejects an empty region: 5 to 4 in a dimension of 10 passes the other
  // three. It also bounds strelm from above, through endelm.
  if (strelm < 1 || endelm > maxdat1 || endelm > maxdat2 || strelm > endelm) return code;
  return 0;
}

}  // namespace

int ma_region_code(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm) {
  return ma_region_code2(xmaxdat, ymaxdat, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm);
}

int ma_region_code2(int xmaxdat1, int ymaxdat1, int xmaxdat2, int ymaxdat2, int xstrelm,
                    int ystrelm, int xendelm, int yendelm) {
  if (xmaxdat1 < 1 || xmaxdat2 < 1) return 1;
  if (ymaxdat1 < 1 || ymaxdat2 < 1) return 2;
  if (int c = axis_code(5, xstrelm, xendelm, xmaxdat1, xmaxdat2)) return c;
  return axis_code(6, ystrelm, yendelm, ymaxdat1, ymaxdat2);
}

bool ma_region_ok(std::string_view position, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, int& status) {
  return ma_regions_ok(position, xmaxdat, ymaxdat, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                       yendelm, status);
}

bool ma_regions_ok(std::string_view position, int xmaxdat1, int ymaxdat1, int xmaxdat2,
                   int ymaxdat2, int xstrelm, int ystrelm, int xendelm, int yendelm, int& status) {
  if (st_bad(position, status)) return false;
  const int code =
      ma_region_code2(xmaxdat1, ymaxdat1, xmaxdat2, ymaxdat2, xstrelm, ystrelm, xendelm, yendelm);
  if (code == 0) return true;
  ma_fail(st_mod_ma + code, position, status);
  return false;
}

void ma_write_stdout(std::string_view text) {
  // The write gets a status of its own, so its outcome never reaches the caller.
  int said = st_good_value;
  io_put(std::string(text) + '\n', said);
}

std::string ma_format_int(std::int64_t value, int width) {
  return io_integer_text(static_cast<long long>(value), width);
}
