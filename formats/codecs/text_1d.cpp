// 1-D data from columns of a text file: the start of the file shown and the
// columns read for "1-D ASCII FREE FORMAT" (its dialogue asks the layout);
// fio_in_1dascii reads the first number of each line of a list.
#include "formats/codecs/text_1d.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "formats/codecs/reader_common.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

constexpr std::size_t line_room = 256;
constexpr std::size_t token_room = 30;

// The tokens of a line (blanks, commas and tabs divide), each cut to 30
// characters.
int split(std::string_view text, int most, std::vector<std::string>& tokens, int& status) {
  tokens.assign(static_cast<std::size_t>(most), std::string());
  bool all = false;
  int n = 0;
  io_tokens(text, most, all, n, tokens, status);
  for (int i = 0; i < n; ++i)
    if (tokens[static_cast<std::size_t>(i)].size() > token_room)
      tokens[static_cast<std::size_t>(i)].resize(token_room);
  return n;
}

bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// One coordinate of a line: the token of `column`, 0.0 with a message when
// it is missing or not a number.
float coordinate(const std::vector<std::string>& tokens, int count, int column, long line,
                 bool show_token, int& status) {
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

void fio_show_text_start(int unit, int& status) {
  io_write("Sample of start of the input file:", status);
  std::string line;
  for (int i = 0; i < 6; ++i) {
    io_read_file(unit, line, status);
    if (status != st_good_value) {
      st_def_system(status);  // the end of the file is no error here
      break;
    }
    io_write(line, status);
  }
  if (std::FILE* file = io_unit_file(unit)) std::rewind(file);
}

void fio_skip_text_lines(int unit, int lines, int& status) {
  std::string line;
  for (int i = 0; i < lines && status == st_good_value; ++i) io_read_file(unit, line, status);
}

bool fio_read_text_columns(int unit, const FioTextColumns& c, int& xnumdat, float* x_values,
                           float* y_values, int& status) {
  std::vector<std::string> tokens;
  std::string line;
  // Read aside: a file refused leaves the arrays and the count as they were.
  std::vector<float> xs, ys;
  int n = 0, widest = 0;
  long number = c.lines_ignored;
  bool ended = false;
  // A column missing from every line would be said of each: its lines wait
  // until the whole file is known.
  io_kept_output said;
  std::optional<io_keep_output> keep(std::in_place, said);
  for (int lines = 0; lines < c.wanted; ++lines) {
    io_read_file(unit, line, status);
    if (status != st_good_value) {
      st_def_system(status);
      ended = true;
      break;
    }
    ++number;
    if (line.size() > line_room) line.resize(line_room);
    if (is_blank(line)) continue;
    ++n;
    const std::string_view rest =
        static_cast<std::size_t>(c.characters_ignored) < line.size()
            ? std::string_view(line).substr(static_cast<std::size_t>(c.characters_ignored))
            : std::string_view();
    const int count = rest.empty() ? 0 : split(rest, 80, tokens, status);
    widest = std::max(widest, count);
    xs.push_back(c.x_column == 0 ? static_cast<float>(n)
                                 : coordinate(tokens, count, c.x_column, number, false, status));
    ys.push_back(coordinate(tokens, count, c.y_column, number, true, status));
  }
  std::FILE* file = io_unit_file(unit);
  // A file that stops inside its last line was cut short there: its last
  // number may be only the start of one (152 of 1521.5).
  bool cut = false;
  if (file != nullptr && (ended || std::feof(file))) {
    std::clearerr(file);
    if (std::fseek(file, -1, SEEK_END) == 0) cut = std::fgetc(file) != '\n';
  }
  io_close_unit(unit);
  keep.reset();
  const int needed = std::max(c.x_column, c.y_column);
  int put = st_good_value;
  if (!(n > 0 && widest < needed)) io_put_kept(said, put);
  if (status != st_good_value && said.position.find_first_not_of(' ') != std::string::npos)
    st_save(said.position);
  if (n > 0 && widest < needed) {
    io_write("WARNING: The file has no column " + std::to_string(needed) + " (its lines hold at most " +
                 std::to_string(widest) + "): no data input",
             status);
    return false;
  }
  if (n > 0 && cut) {
    io_write("WARNING: The last line of the file has no line end: the file may be cut short",
             status);
    io_write("         there (add a line end if it is whole): no data input", status);
    return false;
  }
  std::copy(xs.begin(), xs.end(), x_values);
  std::copy(ys.begin(), ys.end(), y_values);
  if (n < c.wanted)
    io_write("INFO: " + fio_iw(n, 4) + " X/Y coordinates per data-set have been found", status);
  xnumdat = n;
  return true;
}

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
    if (result != 0) break;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    ++count;
    num_values = count;
    // A value missing or not converted counts, as 0.0: nothing of an
    // earlier image may pass for part of this file.
    values[count - 1] = 0.0f;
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
