// PENDING: the GUI input with its format dispatch is not built yet; the
// file is chosen with the file selection tool and read when it is in the
// program's own format. Other formats are refused with a message.
#include "formats/gui_image_io.h"

#include "formats/file_type.h"
#include "formats/own_format.h"
#include "gui/file_selection.h"
#include "services/status.h"
#include "services/terminal_output.h"

void fio_gui_input(io_lines prompt, int, int xmaxdat, int ymaxdat, bool variances_exist,
                   bool& data_defined, std::string& file_name, int& xnumdat, int& ynumdat,
                   float* x_axis, float* y_axis, float* data, float* variances,
                   std::string& title, std::string& xlabel, std::string& ylabel,
                   std::string& zlabel, float& x_pixel_size, float& y_pixel_size, int& status) {
  if (st_bad("Subroutine FIO_GUI_INPUT V0.0", status)) return;
  data_defined = false;
  int result = 0;
  std::string name = file_name;
  static const std::string help[] = {"Select the file to input"};
  gs_fileselection(prompt, help, 1, 0, result, name, status);
  if (status != st_good_value || result != 0) return;
  std::string format, reader_name = name;
  int retstat = 0;
  fio_file_type(reader_name, retstat, format, status);
  if (status != st_good_value || retstat == 1) return;
  if (format != "VENSO STANDARD FORMAT") {
    io_write("WARNING: Input of \"" + format + "\" files is not available here yet", status);
    return;
  }
  bool variances_read = variances_exist;
  float overload = 0.0f;
  int nx = 0, ny = 0;
  fio_in_venso(true, xmaxdat, ymaxdat, variances_read, reader_name, retstat, nx, ny, x_axis,
               y_axis, data, variances_exist ? variances : nullptr, title, xlabel, ylabel,
               zlabel, x_pixel_size, y_pixel_size, overload, status);
  if (status != st_good_value || retstat != 0) return;
  xnumdat = nx;
  ynumdat = ny;
  file_name = name;
  data_defined = true;
}
