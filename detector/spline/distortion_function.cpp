/*
 * Writes a distortion function as fixed-column text and reads such a file back. The writer checks
 * the knot counts, builds the lines in memory and sends them to a unit that is closed only if all
 * the writes succeeded. The reader checks the heading, parses into a scratch record and hands it
 * over at the end. The two are tied by layout: the headings, blank lines, field widths and five
 * values to a line made by file_lines must match the line skips and widths in vso_in_spatial.
 * Pixel sizes are metres in memory and microns in the file.
 */
#include "detector/spline/distortion_function.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "detector/detector_kept.h"
#include "services/number_text.h"
#include "services/run_outcome.h"
#include "services/status.h"
#include "services/text_files.h"
#include "services/terminal_output.h"

namespace {

constexpr int spline_unit = 45;
constexpr const char* out_position = "Subroutine VSO_OUT_SPATIAL V0.8";
constexpr const char* in_position = "Subroutine VSO_IN_SPATIAL V0.10";
constexpr std::string_view first_line = "SPATIAL DISTORTION SPLINE INTERPOLATION COEFFICIENTS";
constexpr std::string_view inverse_line =
    "DISTORTION FUNCTION FROM IDEAL TO DISTORTED GRID, MEASURED ON IDEAL";

std::string i6(int value) { return io_integer_text(value, 6); }

// The lines of a file, in order.
std::vector<std::string> file_lines(const VsoDistortionFunction& f) {
  std::vector<std::string> lines;
  // The extra line goes first, so the opening line of a file tells its direction; vso_in_spatial
  // refuses a file that starts with this one.
  if (!f.distorted_to_ideal) lines.emplace_back(inverse_line);
  lines.emplace_back(first_line);
  lines.emplace_back();
  lines.emplace_back("  VALID REGION");
  lines.push_back(vso_e14_7(f.x_min) + vso_e14_7(f.y_min) + vso_e14_7(f.x_max) +
                  vso_e14_7(f.y_max));
  lines.emplace_back();
  lines.emplace_back("  GRID SPACING, X-PIXEL SIZE, Y-PIXEL SIZE");
  lines.push_back(vso_e14_7(f.grid_spacing) + vso_e14_7(f.x_pixel_size * 1000000.0f) +
                  vso_e14_7(f.y_pixel_size * 1000000.0f));
  // A line is flushed after five values or at the last one, so 12 values make lines of 5, 5 and 2.
  // SplineText::values reads the same pattern.
  auto values = [&](const float* v, int n) {
    std::string line;
    for (int i = 0; i < n; ++i) {
      line += vso_e14_7(v[i]);
      if (i % 5 == 4 || i == n - 1) {
        lines.push_back(line);
        line.clear();
      }
    }
  };
  // The counts come before the arrays because the reader needs them to know how many values
  // follow. A cubic spline has four fewer coefficients than knots in each direction.
  auto spline = [&](const char* label, const bicubic_spline& s) {
    lines.emplace_back();
    lines.emplace_back(label);
    lines.push_back(i6(s.nx) + i6(s.ny));
    values(s.tx.data(), s.nx);
    values(s.ty.data(), s.ny);
    values(s.c.data(), (s.nx - 4) * (s.ny - 4));
  };
  spline("  X-DISTORTION", f.x_distortion);
  spline("  Y-DISTORTION", f.y_distortion);
  return lines;
}

// The reader's view of the open file: fixed-column lines, a short file and
// a field that is no number both ending the read.
class SplineText {
 public:
  explicit SplineText(std::FILE* file) : file_(file) {}

  // The next line, at most 79 characters of it; false at the end.
  bool next(std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(file_)) != EOF) {
      any = true;
      if (c == '\n') break;
      // Characters past the limit are read and dropped, so the next call still begins at a new
      // line. Five fields of 14 need only 70.
      if (line.size() < 79) line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A blank line also returns true; only a call that finds no character at all reports the end.
    return any;
  }
  bool skip_then(int skipped, std::string& line) {
    // The skipped lines, blanks and headings, are not compared with anything; only their number
    // matters.
    for (int i = 0; i < skipped; ++i)
      if (!next(line)) return false;
    return next(line);
  }

  // Field k (0-based) of `width` characters; blanks read as zero.
  static bool real_field(const std::string& line, int k, int width, float& value) {
    const std::size_t start = static_cast<std::size_t>(k) * width;
    // A field beyond the end of the line is empty and so reads as zero: a short line is not an
    // error, but a missing line is.
    std::string field = start < line.size() ? line.substr(start, width) : std::string();
    const auto first = field.find_first_not_of(' ');
    if (first == std::string::npos) {
      value = 0.0f;
      return true;
    }
    const auto last = field.find_last_not_of(' ');
    field = field.substr(first, last - first + 1);
    // Fortran may write a double's exponent with D, which strtod does not take: 1.5D+03 becomes
    // 1.5E+03.
    for (char& ch : field)
      if (ch == 'd' || ch == 'D') ch = 'E';
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(field.c_str(), &end);
    // The number must fill the whole trimmed field, so text after it or a blank inside it fails,
    // as do nan and inf.
    if (end == field.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    value = static_cast<float>(v);
    return true;
  }
  static bool int_field(const std::string& line, int k, int& value) {
    float v = 0.0f;
    // Six columns can still hold something like 1E9, so the size is limited before the cast to
    // int. A blank field gives 0, which the reader's minimum knot count then refuses.
    if (!real_field(line, k, 6, v) || v != std::floor(v) || std::fabs(v) > 1.0e6f) return false;
    value = static_cast<int>(v);
    return true;
  }

  // n values, five to a line, the first on a fresh line.
  bool values(int n, std::vector<float>& out) {
    out.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0.0f);
    std::string line;
    for (int i = 0; i < n; ++i) {
      if (i % 5 == 0 && !next(line)) return false;
      if (!real_field(line, i % 5, 14, out[static_cast<std::size_t>(i)])) return false;
    }
    return true;
  }

 private:
  // Borrowed, not owned: the Closer in vso_in_spatial closes the unit.
  std::FILE* file_;
};

}  // namespace

std::string vso_e14_7(float value) {
  if (!std::isfinite(value)) return value > 0.0f ? "  0.1700000E+39" : " -0.1700000E+39";
  if (value == 0.0f) return " 0.0000000E+00";
  char text[40];
  // The library does the rounding, so a carry is already in its exponent; the rest only moves the
  // point. 1234.5 prints as 1.234500E+03, the digits become 1234500 and the exponent 4, giving
  // 0.1234500E+04 after a blank.
  std::snprintf(text, sizeof text, "%.6E", static_cast<double>(std::fabs(value)));
  // d.ddddddE+xx -> 0.dddddddE+(xx+1)
  const std::string s(text);
  const auto e = s.find('E');
  const int exponent = std::atoi(s.c_str() + e + 1) + 1;
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
  char out[40];
  // Two exponent digits are enough, as a float's exponent in this form stays within -44 to 39.
  std::snprintf(out, sizeof out, "%c0.%sE%c%02d", value < 0.0f ? '-' : ' ', digits.c_str(),
                exponent < 0 ? '-' : '+', std::abs(exponent));
  return out;
}

void vso_out_spatial(const VsoDistortionFunction& function, int max_x, int max_y, int& status) {
  std::string& file_name = vso_detector_kept().spline_output_name;
  if (st_bad(out_position, status)) return;
  const bicubic_spline* splines[] = {&function.x_distortion, &function.y_distortion};
  if (max_x < 1) return st_set(vso_bad_xdim, out_position, status);
  if (max_y < 1) return st_set(vso_bad_ydim, out_position, status);
  // file_lines reads the knots through bare pointers, so arrays shorter than their counts must be
  // turned away here, before a file is opened.
  for (const bicubic_spline* s : splines)
    if (s->nx < 1 || s->nx > max_x || static_cast<int>(s->tx.size()) < s->nx)
      return st_set(vso_bad_xregion, out_position, status);
  for (const bicubic_spline* s : splines)
    if (s->ny < 1 || s->ny > max_y || static_cast<int>(s->ty.size()) < s->ny ||
        static_cast<long long>(s->c.size()) <
            static_cast<long long>(s->nx > 4 ? s->nx - 4 : 0) * (s->ny > 4 ? s->ny - 4 : 0))
      return st_set(vso_bad_yregion, out_position, status);

  io_write("Name of file for spatial distortion interpolation function", status);
  // Preset to failure, so an open that leaves it untouched is not taken as success.
  int result = 1;
  io_open_asciifile(true, "WRITE", spline_unit, file_name, result, status);
  if (status != st_good_value || result != 0) return;
  std::FILE* file = io_unit_file(spline_unit);
  int error = 0;
  for (const std::string& line : file_lines(function)) {
    if (std::fputs(line.c_str(), file) < 0 || std::fputc('\n', file) == EOF) {
      error = errno;
      break;
    }
  }
  // Buffered text may fail only when flushed. EIO stands in when errno is 0, so that the failure
  // is not mistaken for success.
  if (error == 0 && std::fflush(file) != 0) error = errno != 0 ? errno : EIO;
  // The old file is replaced only by a whole new one.
  if (error != 0) io_abandon_unit(spline_unit);
  // Cleared so that an error found after the close is the close's own. An abandoned unit is not
  // closed again.
  errno = 0;
  if (error == 0 && !io_close_unit(spline_unit)) error = errno != 0 ? errno : EIO;
  if (error == 0) return;
  io_note_write_error(error);
  io_report_failed_write(file_name, status);
  st_set(vso_bad_write, out_position, status);
}

void vso_in_spatial(bool name_given, int max_x, int max_y, std::string& file_name, int& retstat,
                    VsoDistortionFunction& function, int& status) {
  if (st_bad(in_position, status)) return;
  if (max_x < 1) return st_set(vso_bad_xdim, in_position, status);
  if (max_y < 1) return st_set(vso_bad_ydim, in_position, status);
  retstat = 0;
  if (!name_given) io_write("Name of file for spatial distortion interpolation function", status);
  int result = 1;
  io_open_asciifile(!name_given, "READ", spline_unit, file_name, result, status);
  if (status != st_good_value || result != 0) {
    retstat = 3;
    return;
  }
  SplineText text(io_unit_file(spline_unit));
  // Declared only after a successful open, it closes the unit on each return below, whether the
  // file is refused, broken or read whole.
  struct Closer {
    ~Closer() { io_close_unit(spline_unit); }
  } closer;

  std::string line;
  text.next(line);
  // Only the first 25 characters, "SPATIAL DISTORTION SPLINE", have to match. An empty file leaves
  // the line empty and ends as retstat 2.
  if (line.compare(0, 25, first_line.substr(0, 25)) != 0) {
    if (line.compare(0, 30, inverse_line.substr(0, 30)) == 0) {
      io_write("WARNING: File is wrong sort of distortion spline function", status);
      io_write("         (ideal grid to distorted grid spline)", status);
    } else {
      io_write("WARNING: File is not a distortion spline function file", status);
    }
    retstat = 2;
    return;
  }

  // Read into a scratch record: the held function changes only when whole.
  VsoDistortionFunction read;
  // Passes the blank line and the heading, then takes the line of values; the two later skips of 2
  // work the same way.
  bool ok = text.skip_then(2, line);
  ok = ok && SplineText::real_field(line, 0, 14, read.x_min) &&
       SplineText::real_field(line, 1, 14, read.y_min) &&
       SplineText::real_field(line, 2, 14, read.x_max) &&
       SplineText::real_field(line, 3, 14, read.y_max);
  ok = ok && text.skip_then(2, line) && SplineText::real_field(line, 0, 14, read.grid_spacing) &&
       SplineText::real_field(line, 1, 14, read.x_pixel_size) &&
       SplineText::real_field(line, 2, 14, read.y_pixel_size);
  read.x_pixel_size *= 0.000001f;
  read.y_pixel_size *= 0.000001f;
  for (bicubic_spline* s : {&read.x_distortion, &read.y_distortion}) {
    ok = ok && text.skip_then(2, line) && SplineText::int_field(line, 0, s->nx) &&
         SplineText::int_field(line, 1, s->ny);
    if (!ok) break;
    // Checked before values() sizes its arrays, so a wild count cannot ask for huge memory. The
    // minimum of 8 leaves four coefficients in each direction; 8 by 10 knots give 4 * 6 = 24
    // coefficients on five lines.
    if (s->nx < 8 || s->ny < 8 || s->nx > max_x || s->ny > max_y) {
      retstat = 1;
      return;
    }
    ok = text.values(s->nx, s->tx) && text.values(s->ny, s->ty) &&
         text.values((s->nx - 4) * (s->ny - 4), s->c);
  }
  // retstat is still 0 here, so a caller must look at status as well.
  if (!ok) return st_set(vso_bad_number, in_position, status);
  read.distorted_to_ideal = true;
  function = std::move(read);
}
