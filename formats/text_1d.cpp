// 1-D data from columns of a text file: "1-D ASCII FREE FORMAT" asks for the
// layout of the file after showing its first lines; fio_in_1dascii reads the
// first number of each line of a list without asking.
#include "formats/text_1d.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "formats/file_type.h"
#include "formats/format_readers.h"
#include "formats/formats_kept.h"
#include "formats/reader_common.h"
#include "formats/stream_io.h"
#include "services/menu_choice.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

// Unit that the free format reader opens, rewinds and reads. Once the open has passed its check,
// each way out of that reader closes it.
constexpr int free_unit = 8;
constexpr std::size_t line_room = 256;
constexpr std::size_t token_room = 30;

using FreeFormatState = VsoFormatsKept::FreeFormatState;
// Returns a reference into the kept state, so the file name and the two ignore counts answered in
// one call are the defaults of the next.
FreeFormatState& free_state() { return vso_formats_kept().free_format; }

// The tokens of a line (blanks, commas and tabs divide), each cut to 30
// characters.
int split(std::string_view text, int most, std::vector<std::string>& tokens, int& status) {
  // The vector is reused from line to line; emptying every slot keeps tokens of the line before
  // from showing through.
  tokens.assign(static_cast<std::size_t>(most), std::string());
  bool all = false;
  int n = 0;
  io_tokens(text, most, all, n, tokens, status);
  for (int i = 0; i < n; ++i)
    if (tokens[static_cast<std::size_t>(i)].size() > token_room)
      tokens[static_cast<std::size_t>(i)].resize(token_room);
  return n;
}

// A line holding only a carriage return is blank too, as is an empty one, because
// find_first_not_of then finds nothing.
bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// One coordinate of a line: the token of `column`, 0.0 with a message when
// it is missing or not a number.
float coordinate(const std::vector<std::string>& tokens, int count, int column, long line,
                 bool show_token, int& status) {
  // Columns count from 1, so the caller must deal with column 0 itself. The missing-column test
  // comes before the indexing, which also covers an empty token vector, since count is then 0.
  const std::string where = "Line: " + fio_iw(line, 5) + " of file, column of numbers: " +
                            fio_iw(column, 2);
  if (column > count) {
    io_write(where + " could not be found (set to zero)", status);
    return 0.0f;
  }
  const std::string& token = tokens[static_cast<std::size_t>(column - 1)];
  bool found = false;
  float value = 0.0f;
  io_toktr(token, found, value, status);
  if (found) return value;
  io_write(where + " could not be converted (set to zero)", status);
  if (show_token) {
    io_write("Token =", status);
    io_write(token, status);
  }
  return 0.0f;
}

}  // namespace

void fio_in_freeformat(std::string_view message, int xmaxdat, int& xnumdat, float* x_values,
                       float* y_values, std::string& file_name, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_FREEFORMAT V0.6";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  FreeFormatState& s = free_state();
  if (!used_part(message).empty()) io_write(message, status);

  int opened = 1;
  // The open works on a copy, so a name that fails to open does not replace the remembered one.
  std::string name = s.file_name;
  io_open_asciifile(true, "READ", free_unit, name, opened, status);
  if (status != st_good_value || opened != 0) {
    io_write("WARNING: File could not be opened successfully", status);
    return;
  }
  s.file_name = name;
  file_name = name;
  // The check comes before the sample, so a refused file is not listed on the terminal.
  if (fio_refuse_not_text(io_unit_file(free_unit), "a text file of numbers", status)) {
    io_close_unit(free_unit);
    xnumdat = 0;
    return;
  }

  io_write("Sample of start of the input file:", status);
  std::string line;
  for (int i = 0; i < 6; ++i) {
    io_read_file(free_unit, line, status);
    if (status != st_good_value) {
      st_def_system(status);  // the end of the file is no error here
      break;
    }
    io_write(line, status);
  }
  // The sample has used up to six lines. Without going back to the start, the lines to ignore
  // would be counted from the seventh. Rewinding also clears the end-of-file mark that a shorter
  // file has set.
  if (std::FILE* file = io_unit_file(free_unit)) std::rewind(file);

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
  // The answer goes straight into the kept state, as does the number of characters below.
  io_inpi(true, 0, 1000, true, "NUMBER OF LINES TO IGNORE", skip_help, range, s.lines_ignored,
          status);
  // An end of file met here stays in the status: the questions after it
  // keep their defaults and the read below finds the end at once.
  for (int i = 0; i < s.lines_ignored && status == st_good_value; ++i)
    io_read_file(free_unit, line, status);
  const std::string chars_help[] = {"Number of characters/spaces to ignore at the start of each "
                                    "line"};
  io_inpi(true, 0, 255, true, "NUMBER OF CHARACTERS TO IGNORE", chars_help, range,
          s.characters_ignored, status);
  const std::string count_help[] = {"Number of coordinates read from the file for the data-set.",
                                    "Enter 0 or a number larger than the number of values ",
                                    "in the file to read until the end of the file."};
  // The incoming xnumdat is only the default answer: 500 with an xmaxdat of 100 offers 100. The
  // clamp needs xmaxdat to be at least 0, which the check at the top ensures.
  int wanted = std::clamp(xnumdat, 0, xmaxdat);
  io_inpi(true, 0, xmaxdat, true, "NUMBER OF COORDINATES", count_help, range, wanted, status);
  // 0 stands for reading to the end of the file, still bounded by the room in the arrays.
  if (wanted == 0) wanted = xmaxdat;
  io_write("Columns of numbers for data-set " + fio_iw(1, 2), status);
  int x_column = 1;
  const std::string x_help[] = {"Enter number of column of numbers containing X-values or 0 for "
                                "no X-coordinates"};
  io_inpi(true, 0, 80, true, "COLUMN NUMBER FOR X-COORDINATES", x_help, range, x_column, status);
  // The default is the column after X: X in column 3 offers 4, and no X column (0) offers 1.
  int y_column = std::max(x_column + 1, 1);
  const std::string y_help[] = {"Enter number of column of numbers containing Y-values"};
  io_inpi(true, 1, 80, true, "COLUMN NUMBER FOR Y-COORDINATES", y_help, range, y_column, status);
  // An end of file met while skipping is cleared here, so that a file shorter than the ignored
  // part ends as zero points. Any other bad status closes the unit and gives up.
  if (status == io_eof) st_def_system(status);
  if (status != st_good_value) {
    io_close_unit(free_unit);
    xnumdat = 0;
    return;
  }

  std::vector<std::string> tokens;
  int n = 0;
  // Messages give the line number within the file: with 3 lines ignored, the first line read here
  // is number 4.
  long number = s.lines_ignored;
  // The loop counts lines read, blank ones included, while n counts points. So n never passes
  // wanted, and the writes at n - 1 stay inside the arrays.
  for (int lines = 0; lines < wanted; ++lines) {
    io_read_file(free_unit, line, status);
    if (status != st_good_value) {
      st_def_system(status);
      break;
    }
    ++number;
    // The cut comes before the leading characters are dropped, so these count towards the 256.
    if (line.size() > line_room) line.resize(line_room);
    // Blankness is judged on the whole line. A line with text only in its ignored characters is
    // still a point, with Y set to 0.0 and a message.
    if (is_blank(line)) continue;
    ++n;
    const std::string_view rest =
        static_cast<std::size_t>(s.characters_ignored) < line.size()
            ? std::string_view(line).substr(static_cast<std::size_t>(s.characters_ignored))
            : std::string_view();
    // When nothing is left of the line, split is not called and tokens still holds the previous
    // line. The count of 0 keeps coordinate from reading it.
    const int count = rest.empty() ? 0 : split(rest, 80, tokens, status);
    // Without an X column the points are numbered 1, 2, 3 and so on; blank lines leave no gap.
    x_values[n - 1] = x_column == 0 ? static_cast<float>(n)
                                    : coordinate(tokens, count, x_column, number, false, status);
    y_values[n - 1] = coordinate(tokens, count, y_column, number, true, status);
  }
  if (n < wanted)
    io_write("INFO: " + fio_iw(n, 4) + " X/Y coordinates per data-set have been found", status);
  xnumdat = n;
  io_close_unit(free_unit);
}

// The read goes through the shared input stream, so open, read and close must stay paired here.
// Unlike fio_in_freeformat, a blank line takes up a place in values, which keeps value and line
// number in step.
void fio_in_1dascii(const std::string& file_name, int max_values, int& retstat,
                    int& num_values, float* values, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_1DASCII V0.2";
  if (st_bad(position, status)) return;
  if (max_values < 1) return st_set(fio_bad_xdim, position, status);
  retstat = fio_open_input(file_name, "READ_ASCII", status);
  if (retstat != 0) {
    io_write("WARNING: Problem opening input file", status);
    if (retstat == 0) retstat = 1;
    return;
  }
  num_values = 0;
  std::vector<std::string> tokens;
  std::string line;
  for (int count = 0; count < max_values;) {
    int result = 0;
    fio_asciireadc(fio_input_stream, static_cast<int>(line_room), result, line);
    // A non-zero result ends the reading; the values counted so far stand and retstat still
    // becomes 0.
    if (result != 0) break;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    ++count;
    num_values = count;
    // A value missing or not converted counts, as 0.0: nothing of an
    // earlier image may pass for part of this file.
    values[count - 1] = 0.0f;
    // Only the first token is used: "3.5, 7" gives 3.5. A line of separators alone has no token
    // and takes the warning below.
    const int n = split(line, 20, tokens, status);
    if (n == 0) {
      io_write("WARNING: Data items missing from file", status);
      io_write("         value" + fio_iw(count, 8) + " taken as 0.0", status);
      continue;
    }
    bool found = false;
    float value = 0.0f;
    io_toktr(tokens[0], found, value, status);
    if (found) {
      values[count - 1] = value;
    } else {
      io_write("WARNING: Problem inputting data value:" + tokens[0], status);
      io_write("         value" + fio_iw(count, 8) + " taken as 0.0", status);
    }
  }
  fio_close_input();
  retstat = 0;
}
