// The questions of "1-D ASCII FREE FORMAT" input: the file, then, after its
// first lines are shown, the layout of its columns, remembered for the run.
#include <algorithm>
#include <string>
#include <string_view>

#include "formats/codecs/file_type.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/reader_common.h"
#include "formats/codecs/text_1d.h"
#include "formats/dialogues/format_readers.h"
#include "services/menu_choice.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/tokens.h"

namespace {

// Asks the questions for reading one data set from columns of numbers in a text file, then hands
// the answers to the column reader. The file is opened first and its opening lines are shown, so
// the layout questions come when the user can see what they describe. The file name and the counts
// of lines and characters to ignore live in the shared kept state and return as defaults on a
// later call. The number of coordinates and the column numbers start afresh each time. The status
// is threaded through every question and checked once they are all asked.
constexpr int free_unit = fio_free_format_unit;

using FreeFormatState = VsoFormatsKept::FreeFormatState;
FreeFormatState& free_state() { return vso_formats_kept().free_format; }

}  // namespace

bool fio_in_freeformat(std::string_view message, int xmaxdat, int& xnumdat, float* x_values,
                       float* y_values, std::string& file_name, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_FREEFORMAT V0.6";
  if (st_bad(position, status)) return false;
  if (xmaxdat < 1) {
    st_set(fio_bad_xdim, position, status);
    return false;
  }
  FreeFormatState& s = free_state();
  if (!used_part(message).empty()) io_write(message, status);

  // Starting from 1 makes an open that leaves this untouched count as a failure. The open works on
  // a copy of the name, so a failed attempt does not replace the remembered one.
  int opened = 1;
  std::string name = s.file_name;
  io_open_asciifile(true, "READ", free_unit, name, opened, status);
  if (status != st_good_value || opened != 0) {
    io_write("WARNING: File could not be opened successfully", status);
    return false;
  }
  s.file_name = name;
  file_name = name;
  // The unit is open by now, so a refusal has to close it before leaving.
  if (fio_refuse_not_text(io_unit_file(free_unit), "a text file of numbers", status)) {
    io_close_unit(free_unit);
    return false;
  }
  fio_show_text_start(free_unit, status);

  const std::string menu_help[] = {
      "Enter general type of data format or file layout from",
      "one of the following catergories: (more choices will be added)",
      "  VERTICAL COLUMNS : file with one or more data-sets   on each line"};
  const std::string menu_errors[] = {"Enter one of the given choices"};
  const std::string layouts[] = {"VERTICAL COLUMNS"};
  std::string layout = "VERTICAL COLUMNS";
  io_menu(true, "TYPE OF DATA FORMAT", menu_help, menu_errors, layouts, 1, layout, status);

  const std::string range[] = {"Enter integer in given range"};
  const std::string skip_help[] = {"Number of lines at the start of the file to ignore"};
  io_inpi(true, 0, 1000, true, "NUMBER OF LINES TO IGNORE", skip_help, range, s.lines_ignored,
          status);
  // An end of file met here stays in the status: the questions after it
  // keep their defaults and the read below finds the end at once.
  fio_skip_text_lines(free_unit, s.lines_ignored, status);
  const std::string chars_help[] = {"Number of characters/spaces to ignore at the start of each "
                                    "line"};
  io_inpi(true, 0, 255, true, "NUMBER OF CHARACTERS TO IGNORE", chars_help, range,
          s.characters_ignored, status);
  const std::string count_help[] = {"Number of coordinates read from the file for the data-set.",
                                    "Enter 0 or a number larger than the number of values ",
                                    "in the file to read until the end of the file."};
  // The incoming count is only the proposed answer, forced into the range the prompt accepts: with
  // room for 200 values, 500 becomes 200 and -3 becomes 0.
  int wanted = std::clamp(xnumdat, 0, xmaxdat);
  io_inpi(true, 0, xmaxdat, true, "NUMBER OF COORDINATES", count_help, range, wanted, status);
  // Zero means no limit from the user, so the array size becomes the limit and the read cannot be
  // asked for more than the arrays hold.
  if (wanted == 0) wanted = xmaxdat;
  io_write("Columns of numbers for data-set " + fio_iw(1, 2), status);
  int x_column = 1;
  const std::string x_help[] = {"Enter number of column of numbers containing X-values or 0 for "
                                "no X-coordinates"};
  io_inpi(true, 0, 80, true, "COLUMN NUMBER FOR X-COORDINATES", x_help, range, x_column, status);
  // Proposes the column after X: X in column 1 gives 2, and 0 for no X column gives 1.
  int y_column = std::max(x_column + 1, 1);
  const std::string y_help[] = {"Enter number of column of numbers containing Y-values"};
  io_inpi(true, 1, 80, true, "COLUMN NUMBER FOR Y-COORDINATES", y_help, range, y_column, status);
  // A file that ended during the skipping is not an error here. Clearing that status lets the read
  // go ahead, while any other bad status closes the unit and gives up.
  if (status == io_eof) st_def_system(status);
  if (status != st_good_value) {
    io_close_unit(free_unit);
    return false;
  }
  const FioTextColumns columns{s.lines_ignored, s.characters_ignored, wanted, x_column, y_column};
  return fio_read_text_columns(free_unit, columns, xnumdat, x_values, y_values, status);
}
