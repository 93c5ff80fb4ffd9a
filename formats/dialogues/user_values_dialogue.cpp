// "USER INTENSITIES": a short 1-D data set typed in value by value, then
// corrected by point number: nothing but questions, so all of it is a
// dialogue.
#include <string>

#include "formats/dialogues/format_readers.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

void fio_in_user(VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_USER V0.4";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);

  io_write("", status);
  io_write("INFO: Continue entering numbers as required, then use \"USER ESCAPE\"", status);
  io_write("INFO: \"USER ESCAPE\" is double backslash: \\\\", status);

  const std::string entry_help[] = {"Enter numbers as required for the data. To finish entering",
                                    "numbers use \"USER ESCAPE\". User escape is now double",
                                    "backslash (\\\\)"};
  const std::string entry_error[] = {"Enter valid real value, or \"USER ESCAPE\""};
  int n = 0;
  while (n < set.xmaxdat) {
    io_inpr(false, 0.0f, 0.0f, false, "ENTER DATA VALUE", entry_help, entry_error, set.data[n],
            status);
    if (status == st_escape_value) {
      st_def_system(status);
      break;
    }
    if (status != st_good_value) return;
    ++n;
  }

  io_write("", status);
  // No values typed: no data, and the arrays and texts stay as they were.
  if (n == 0) {
    set.xnumdat = 0;
    return;
  }
  set.xnumdat = n;
  set.ynumdat = 1;
  set.title = "User Entered Data";
  set.xlabel = "Arbitrary";
  set.ylabel = "Undefined";
  set.zlabel = "Intensity";
  for (int i = 0; i < n; ++i) set.x_axis[i] = static_cast<float>(i) + 0.5f;
  set.y_axis[0] = 1.0f;

  const std::string choose_help[] = {"Enter number of data point to change"};
  const std::string choose_error[] = {"Enter valid integer in given range"};
  const std::string value_help[] = {"Input intensity value for data point"};
  const std::string value_error[] = {"Enter valid real value"};
  int next = 0;
  while (true) {
    int point = next;
    io_inpi(true, 0, n, true, "DATA VALUE TO CHANGE (O = quit)", choose_help, choose_error, point,
            status);
    // An escape here ends the corrections only; the values entered stand.
    if (status == st_escape_value) {
      st_def_system(status);
      return;
    }
    if (status != st_good_value || point == 0) return;
    io_inpr(false, 0.0f, 0.0f, true, "ENTER NEW DATA VALUE", value_help, value_error,
            set.data[point - 1], status);
    if (status == st_escape_value) {
      st_def_system(status);
      return;
    }
    if (status != st_good_value) return;
    next = point + 1 > n ? (n < 1 ? n : 1) : point + 1;
  }
}
