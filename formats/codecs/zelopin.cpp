// ZELOPIN 1-D text files (".zel"): a title line, an X label line, a Z label
// line, the number of points (with " Errors" when error values follow), then
// one "X Y" (or "X Y 0 error") line per point in 1PE14.7 fields.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "formats/codecs/raw_blocks.h"
#include "formats/codecs/reader_common.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/zelopin.h"
#include "maths/region_arithmetic.h"
#include "services/run_outcome.h"
#include "services/number_text.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

// Passed to the line reader as the room for one line; titles, labels and point lines all go
// through it.
constexpr int line_room = 132;

// The next line without its line end; false at the end of the file.
bool next_line(std::string& line) {
  // Any nonzero result counts as the end of the input, so a read error stops the callers just as
  // the end of the file does. Both '\r' and '\n' are stripped, so files with DOS line ends give
  // the same texts.
  int result = 0;
  fio_asciireadc(fio_input_stream, line_room, result, line);
  if (result != 0) return false;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return true;
}

// Splits a line into tokens and returns how many there are. The vector is refilled with twenty
// strings on each call, so callers may index the first two without a size check, and nothing of
// the previous line remains.
int items(const std::string& line, std::vector<std::string>& tokens, int& status) {
  tokens.assign(20, std::string());
  bool all = false;
  int n = 0;
  io_tokens(line, 20, all, n, tokens, status);
  // Each token is cut to 30 characters before it reaches the number conversion.
  for (int i = 0; i < n; ++i) tokens[static_cast<std::size_t>(i)].resize(
      std::min<std::size_t>(tokens[static_cast<std::size_t>(i)].size(), 30));
  return n;
}

std::string e14(float value) { return io_scientific_text(value, 14, 7); }

}  // namespace

void fio_read_zelopin_input(FioImageView& view, int& retstat, int& status) {
  retstat = 1;
  std::string texts[3], count_line;
  // A missing title or label becomes empty text and is no failure by itself; a file that ends this
  // early is caught by the read of the count line.
  for (std::string& t : texts)
    if (!next_line(t)) t.clear();
  if (!next_line(count_line)) {
    io_write("WARNING: Problem reading from input file", status);
    return fio_close_input();
  }
  std::vector<std::string> tokens;
  // Only the first token is used, so a following "Errors" makes no difference to the reading.
  if (items(count_line, tokens, status) == 0) {
    io_write("Error reading in the number of data points", status);
    return fio_close_input();
  }
  bool found = false;
  int points = 0;
  io_tokti(tokens[0], found, points, status);
  if (!found) {
    io_write("WARNING: Error converting number of data points in file", status);
    return fio_close_input();
  }
  if (points > view.xmaxdat) {
    io_write("WARNING: Too many coordinates, the end ones will not be input", status);
    points = view.xmaxdat;
  }
  int lines = 0;
  std::string line;
  // A point without a usable value still counts, with 0.0 in its place:
  // nothing of an earlier image may pass for part of this file.
  const auto zeroed = [&](const std::string& what) {
    io_write("         " + what + fio_iw(lines, 8) + " taken as 0.0", status);
  };
  // The count is tested before the read, so lines after the last wanted point are left unread.
  while (lines < points && next_line(line)) {
    ++lines;
    view.x_axis[lines - 1] = 0.0f;
    view.data[lines - 1] = 0.0f;
    // Tokens beyond the second, the 0 and the error value, are ignored.
    if (items(line, tokens, status) < 2) {
      io_write("WARNING: Data items missing from file", status);
      zeroed("Point");
      continue;
    }
    float value = 0.0f;
    io_toktr(tokens[0], found, value, status);
    if (found) {
      view.x_axis[lines - 1] = value;
    } else {
      io_write("WARNING: Problem inputting X-coordinate value", status);
      zeroed("X-coordinate of point");
    }
    // Y is converted independently of X: a bad X leaves 0.0 on the axis but still keeps a good Y.
    io_toktr(tokens[1], found, value, status);
    if (found) {
      view.data[lines - 1] = value;
    } else {
      io_write("WARNING: Problem inputting Y-coordinate value", status);
      zeroed("Y-coordinate of point");
    }
  }
  fio_close_input();
  if (lines < points)
    io_write("WARNING: Only " + fio_iw(lines, 8) + " X/Y coordinates have been found", status);
  // Also reached for a count of zero or less, as the loop then never runs. No array element has
  // been stored at this point.
  if (lines < 1) {
    io_write("WARNING: The file holds no data points", status);
    return;
  }
  view.xnumdat = lines;
  view.title = texts[0];
  view.xlabel = texts[1];
  view.zlabel = texts[2];
  // The step between the X values is not a detector pixel size: the
  // geometry's pixel sizes stay as they are.
  if (view.variances != nullptr)
    ma_rcopy(view.xmaxdat, 1, view.data, 1, 1, view.xnumdat, 1, view.xmaxdat, 1, view.variances,
             status);
  retstat = 0;
}

void fio_write_zelopin_text(int unit, bool rows, int line, int xmaxdat, int ymaxdat,
                            int xstrelm, int ystrelm, int xendelm, int yendelm,
                            const float* x_axis, const float* y_axis, const float* data,
                            const float* variance_values, const std::string& title,
                            const std::string& xlabel, const std::string& ylabel,
                            const std::string& zlabel, bool variances, int& retstat,
                            int& status) {
  static constexpr const char* position = "Subroutine FIO_WRITE_ZELOPIN_TEXT V0.1";
  if (st_bad(position, status) ||
      fio_bad_region(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return io_abandon_unit(unit);
  // The line is a row number with `rows` and is checked against the Y limits; otherwise it is a
  // column checked against the X limits.
  if (rows ? line < ystrelm || line > yendelm : line < xstrelm || line > xendelm) {
    io_abandon_unit(unit);
    return st_set(rows ? fio_bad_xregion : fio_bad_yregion, position, status);
  }
  std::FILE* file = io_unit_file(unit);
  bool ok = file != nullptr;
  // After the first failure `ok` stays false and nothing more is written; a unit without a file
  // starts in that state.
  auto put = [&](const std::string& text) {
    if (ok && (std::fputs(text.c_str(), file) < 0 || std::fputc('\n', file) == EOF)) ok = false;
  };
  put(std::string(used_part(title)));
  put(std::string(used_part(rows ? xlabel : ylabel)));
  put(std::string(used_part(zlabel)));
  const int first = rows ? xstrelm : ystrelm, last = rows ? xendelm : yendelm;
  // Both limits are included: pixels 5 to 14 give a count of 10.
  put(fio_iw(last - first + 1, 11) + (variances ? " Errors" : ""));
  for (int k = first; k <= last && ok; ++k) {
    // Widened before the multiplication so large arrays cannot overflow int. With xmaxdat 100, row
    // 3 at k = 5 gives 2 * 100 + 4 = 204, and column 5 at k = 3 gives the same element.
    const std::int64_t at = rows ? static_cast<std::int64_t>(line - 1) * xmaxdat + (k - 1)
                                 : static_cast<std::int64_t>(k - 1) * xmaxdat + (line - 1);
    std::string text = e14(rows ? x_axis[k - 1] : y_axis[k - 1]) + " " + e14(data[at]);
    // The error is the square root of the variance, 9 giving 3; a negative variance is raised to 0
    // first, as its root would be NaN. The 0 before it fills the third column.
    if (variances)
      text += " " + e14(0.0f) + " " + e14(std::sqrt(std::max(variance_values[at], 0.0f)));
    put(text);
  }
  // Buffered text may fail to reach the disk only here or at the close, so both results count
  // towards success. The unit is closed even after an earlier failure.
  if (file != nullptr && std::fflush(file) != 0) ok = false;
  if (!io_close_unit(unit)) ok = false;
  if (!ok) {
    io_report_failed_write("", status);
    st_set(vso_write_failed, position, status);
    retstat = 2;
    return;
  }
  retstat = 0;
}
