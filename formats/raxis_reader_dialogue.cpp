// The question of R-AXIS input: the file name at the keyboard, the given name
// on the GUI road.
#include <string>

#include "formats/detector_headers.h"
#include "formats/format_readers.h"
#include "formats/reader_common.h"
#include "formats/reader_dialogue.h"
#include "services/status.h"

// Both size limits are checked before the file name is asked for, so a call with unusable arrays
// never reaches the keyboard or the file. The unnamed string and the two unnamed floats are left
// as the caller had them.
void fio_in_raxis(bool gui, int xmaxdat, int ymaxdat, bool variances, std::string& file_name,
                  int& retstat, int& xnumdat, int& ynumdat, float* x_axis, float* y_axis,
                  float* data, float* variance_values, std::string&, std::string& xlabel,
                  std::string& ylabel, std::string& zlabel, float&, float&,
                  float& overload_value, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_RAXIS V0.1";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);

  retstat = fio_open_reader_file(gui, "RAXIS DETECTOR DATA FILE NAME",
                                 "Name of file containing RAXIS detector format data",
                                 "Error in opening file, Please retype name", "READ", file_name,
                                 status);
  // With no file opened, data, xnumdat and ynumdat stay as they were.
  if (retstat != 0) return;
  // A failed frame returns before fio_finish_image, which takes the xnumdat and ynumdat set by the
  // read.
  if (!fio_read_raxis_frame(xmaxdat, ymaxdat, retstat, xnumdat, ynumdat, data, overload_value,
                            status))
    return;
  fio_finish_image(variances, xmaxdat, ymaxdat, xnumdat, ynumdat, x_axis, y_axis, data,
                   variance_values, xlabel, ylabel, zlabel, status);
}
