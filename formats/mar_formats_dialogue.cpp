// The question of MAR image plate input: the file name at the keyboard, the
// given name on the GUI road.
#include <string>

#include "formats/format_readers.h"
#include "formats/mar_formats.h"
#include "formats/reader_common.h"
#include "services/prompts.h"
#include "services/status.h"

// Once the name is known, fio_read_mar_file fills the data, the image size, the title and the
// pixel sizes, and fio_finish_image is then given that size together with the axes and labels. The
// unnamed flag and the unnamed array are ignored.
void fio_in_mar(bool gui, bool packed, int xmaxdat, int ymaxdat, bool, std::string& file_name,
                int& retstat, int& xnumdat, int& ynumdat, float* x_axis, float* y_axis,
                float* data, float*, std::string& title, std::string& xlabel,
                std::string& ylabel, std::string& zlabel, float& x_pixel_size,
                float& y_pixel_size, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_MAR V0.10";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  // Set before the question, so that an answer broken off there reports 1. The refusals above
  // leave the caller's retstat untouched.
  retstat = 1;
  if (!gui) {
    static const std::string help[] = {"Name of file containing data set"};
    static const std::string errors[] = {"Unacceptable input"};
    io_inpc(true, "DATA FILE NAME", help, errors, 11, file_name, status);
    if (status != st_good_value) return;
  }
  // A refused file ends the call here, so the axes and labels are not worked out from an image
  // that was not read.
  if (!fio_read_mar_file(packed, xmaxdat, ymaxdat, file_name, retstat, xnumdat, ynumdat, data,
                         title, x_pixel_size, y_pixel_size, status))
    return;
  fio_finish_image(false, xmaxdat, ymaxdat, xnumdat, ynumdat, x_axis, y_axis, data, nullptr,
                   xlabel, ylabel, zlabel, status);
}
