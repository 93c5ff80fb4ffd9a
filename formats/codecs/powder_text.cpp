// The 1-D and text formats of the powder and spread-sheet tools: PDS scans
// read and written, one row or column written for GSAS, as powder CIF or
// for CERIUS (3CAM), and the MCA and spread-sheet dumps of the region; each
// on the text unit it is given.
#include "formats/codecs/powder_text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/codecs/file_type.h"
#include "formats/codecs/fixed_fields.h"
#include "formats/codecs/raw_blocks.h"
#include "services/run_outcome.h"
#include "services/file_names.h"
#include "services/geometry_record.h"
#include "services/pi.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/text_to_number.h"

namespace {

// Writes a text to the file on the unit; false when the system refuses it.
bool put_text(int unit, const std::string& text) {
  // A unit without an open file counts as a failed write.
  std::FILE* file = io_unit_file(unit);
  return file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// Closes the unit, false when what was written could not all be stored.
bool close_text(int unit) {
  std::FILE* file = io_unit_file(unit);
  // Buffered text may meet a full disk only at the flush, and ferror remembers an earlier failed
  // write. The unit is closed whatever the result.
  const bool ok = file != nullptr && std::fflush(file) == 0 && std::ferror(file) == 0;
  io_close_unit(unit);
  return ok;
}

// Removes blanks only, not tabs or line ends; a text of blanks gives an empty one.
std::string without_trailing_blanks(const std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// x and y count from 1 and rows lie xmaxdat apart: with xmaxdat 100, element (3, 2) is data[102].
float element(const float* data, int xmaxdat, int x, int y) {
  return data[static_cast<std::ptrdiff_t>(y - 1) * xmaxdat + (x - 1)];
}

// One row or column of the region: its values and the axis values at its ends.
struct Line {
  std::vector<float> values;
  float first = 0.0f, last = 0.0f;
  // The mean spacing; 0 for a single point.
  double step() const {
    // n points span n - 1 intervals: ends 10 and 12 with 5 points give 0.5. The writers give only
    // this mean, so uneven axis spacing does not show in their files.
    return values.size() > 1 ? (static_cast<double>(last) - first) / (values.size() - 1) : 0.0;
  }
};

// With rows set, `number` is a Y position and the line runs along X; otherwise the reverse.
// Nothing is checked here: the region and the number must have passed checked_line.
Line take_line(bool rows, int number, int xmaxdat, int xstrelm, int ystrelm, int xendelm,
               int yendelm, const float* x_axis, const float* y_axis, const float* data) {
  Line line;
  if (rows) {
    for (int x = xstrelm; x <= xendelm; ++x)
      line.values.push_back(element(data, xmaxdat, x, number));
    line.first = x_axis[xstrelm - 1];
    line.last = x_axis[xendelm - 1];
  } else {
    for (int y = ystrelm; y <= yendelm; ++y)
      line.values.push_back(element(data, xmaxdat, number, y));
    line.first = y_axis[ystrelm - 1];
    line.last = y_axis[yendelm - 1];
  }
  return line;
}

// The checks of a writer of the region: true, with the unit abandoned, when
// the status is bad or the region is refused.
bool refused(const char* position, int unit, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
             int xendelm, int yendelm, int& status) {
  // A status that is bad on entry ends the test before the region is looked at, so the earlier
  // fault is not replaced. On false the unit stays open for the caller to write and close.
  if (!st_bad(position, status) &&
      !fio_bad_region(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return false;
  io_abandon_unit(unit);
  return true;
}

// The same for a writer of one row or column, which must lie in the region:
// true with it in `line`, else false.
bool checked_line(const char* position, int unit, bool rows, int line_number, int xmaxdat,
                  int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  const float* x_axis, const float* y_axis, const float* data, Line& line,
                  int& status) {
  if (refused(position, unit, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return false;
  // The line number is tested against the range across the line: Y for a row, X for a column.
  if (rows ? line_number < ystrelm || line_number > yendelm
           : line_number < xstrelm || line_number > xendelm) {
    io_abandon_unit(unit);
    st_set(rows ? fio_bad_xregion : fio_bad_yregion, position, status);
    return false;
  }
  line = take_line(rows, line_number, xmaxdat, xstrelm, ystrelm, xendelm, yendelm, x_axis, y_axis,
                   data);
  return true;
}

// For the writers that return a failed write in retstat and set no fault code of their own.
void file_output_error(int& status) { io_report_failed_write("", status); }

}  // namespace

void fio_write_pds_text(int unit, float count_scale, const std::string& title,
                        float start_angle, float angle_step, int points,
                        const float* intensities, const float* pixel_counts, int& status) {
  static constexpr const char* position = "Subroutine FIO_WRITE_PDS_TEXT V0.1";
  if (st_bad(position, status)) return io_abandon_unit(unit);
  if (points < 1) {
    io_abandon_unit(unit);
    return st_set(fio_bad_xregion, position, status);
  }
  // The angles arrive in radians and are written in degrees.
  const float degrees = 180.0f / vso_pi;
  // The end angle is that of the last point, not one step beyond: 5 points from 0.1 in steps of
  // 0.1 end at 0.5.
  const float end_angle = start_angle + static_cast<float>(points - 1) * angle_step;
  std::string text = without_trailing_blanks(title) + "\n";
  text += "   Start     Step      End     Monitor\n";
  fio_append_f(text, start_angle * degrees, 9, 3);
  fio_append_f(text, angle_step * degrees, 9, 3);
  fio_append_f(text, end_angle * degrees, 9, 3);
  text += "        1.0\n";
  // With count_scale 1 a pixel count of 250 is written as 2.5000.
  const float divisor = 100.0f * count_scale;
  // Each group makes two lines of ten 8-column fields, counts and then intensities. Zeros fill the
  // last group: 23 points give 3 groups with 7 zeros at the end, which the reader leaves out
  // because it takes the number of points from the angles.
  for (int group = 0; group < points; group += 10) {
    for (int i = group; i < group + 10; ++i)
      fio_append_f(text, i < points ? pixel_counts[i] / divisor : 0.0, 8, 4);
    text += '\n';
    for (int i = group; i < group + 10; ++i) {
      // Two decimals survive: 12.346 is stored as 1235 and read back as 12.35.
      const double v = i < points ? std::round(100.0 * intensities[i]) : 0.0;
      // A value of 1.0e8 needs nine digits and would shift the columns after it, so the field is
      // filled with stars. NaN fails the comparison and gets stars as well.
      if (std::fabs(v) < 1.0e8) fio_append_i(text, static_cast<std::int64_t>(v), 8);
      else text.append(8, '*');
    }
    text += '\n';
  }
  text += "   -1000\n  -10000\n";
  const bool written = put_text(unit, text);
  // The close stands first in the condition so that it also runs after a failed write.
  if (!close_text(unit) || !written) {
    io_report_failed_write("", status);
    st_set(fio_write_failed, position, status);
  }
}

void fio_read_pds(int unit, FioImageView& view, int& retstat, float& x_step, int& status) {
  static constexpr const char* position = "Subroutine FIO_READ_PDS V0.1";
  // Holds for each early return; it becomes 0 only once the scan is in the view.
  retstat = 1;
  if (st_bad(position, status)) return void(io_close_unit(unit));
  if (view.xmaxdat < 1) {
    io_close_unit(unit);
    return st_set(fio_bad_xdim, position, status);
  }
  if (fio_refuse_not_text(io_unit_file(unit), "a PDS text file", status)) {
    io_close_unit(unit);
    return;
  }

  // A read that fails here is the file's fault, said in words; its position
  // must not be left behind for a later report.
  const auto read_line = [unit](std::string& line) {
    int line_status = st_good_value;
    io_read_file(unit, line, line_status);
    if (line_status == st_good_value) return true;
    st_def_system(line_status);
    return false;
  };
  std::string first, line;
  // The first line is the title, the second is overwritten unused, and `line` ends up with the
  // third, the scan range.
  if (!read_line(first) || !read_line(line) || !read_line(line)) {
    io_write("WARNING: The file ends before its scan range (the third line): no data input",
             status);
    io_close_unit(unit);
    return;
  }
  // Leaves retstat at 1 and the view untouched, since nothing is stored before the whole scan has
  // been read.
  auto fail = [&](const char* message) {
    io_write(message, status);
    io_close_unit(unit);
  };
  std::vector<std::string> tokens;
  {
    // Only the first 132 characters count. Commas and tabs become blanks, and a run of blanks
    // separates once, so "5.0,,0.1" gives two tokens.
    std::string rest = line.substr(0, std::min<std::size_t>(line.size(), 132));
    for (char& ch : rest)
      if (ch == ',' || ch == '\t') ch = ' ';
    std::size_t at = 0;
    while (tokens.size() < 20) {
      const std::size_t from = rest.find_first_not_of(' ', at);
      if (from == std::string::npos) break;
      const std::size_t to = rest.find(' ', from);
      tokens.push_back(rest.substr(from, to == std::string::npos ? std::string::npos : to - from));
      at = to == std::string::npos ? rest.size() : to;
    }
  }
  if (tokens.size() < 3) return fail("Error reading in the number of data points");
  float angles[3] = {0, 0, 0};
  const char* angle_errors[] = {"Error with start angle", "Error with step angle",
                                "Error with end angle"};
  for (int i = 0; i < 3; ++i) {
    bool converted = false;
    io_toktr(tokens[i], converted, angles[i], status);
    if (!converted) return fail(angle_errors[i]);
  }
  const float start = angles[0], step = angles[1], end = angles[2];
  // A zero step, or an end on the wrong side of the start, gives no scan.
  const float span = (end - start) / step;
  // A zero step makes the span infinite or NaN. A falling scan is accepted when the signs agree:
  // 10, -0.5, 8 gives 4. The lower limit leaves room for rounding in a scan of one point, the
  // upper one keeps the conversion to int in range.
  if (!std::isfinite(span) || span < -0.5f || span > 1.0e9f)
    return fail("WARNING: The scan range of the file holds no points (check start, step, end)");
  // Rounded because the division may fall just short: 5, 0.1, 15 can give slightly less than 100
  // and must still make 101 points.
  int points = static_cast<int>(std::round(span)) + 1;
  // A span of exactly -0.5 passes the test above but rounds to -1, which leaves 0 points.
  if (points < 1)
    return fail("WARNING: The scan range of the file holds no points (check start, step, end)");
  // The surplus is cut at the end, so the start angle and the step still hold for the points kept.
  if (points > view.xmaxdat) {
    io_write("WARNING: Too many coordinates, the end ones will not be input", status);
    points = view.xmaxdat;
  }

  // The intensity lines hold 100 times the intensities: divided back, so
  // that a file of this program reads back with the values it was given.
  std::vector<float> values;
  values.reserve(static_cast<std::size_t>(points));
  bool short_read = false;
  while (static_cast<int>(values.size()) < points) {
    // The first line of the pair, the pixel counts, is overwritten by the second, the intensities.
    // If either is missing, the groups read so far are kept.
    if (!read_line(line) || !read_line(line)) {
      short_read = true;
      break;
    }
    float group[10];
    bool numbers = true;
    for (int i = 0; i < 10 && numbers; ++i) {
      // Cut by column and not by blanks, as full 8-column fields touch each other. A line that
      // ends early gives empty fields.
      std::string field = line.size() > static_cast<std::size_t>(8 * i)
                              ? line.substr(8 * i, 8)
                              : std::string();
      // Blank fields read as 0. The carriage return is included so that lines ended by CR LF pass.
      const bool blank = field.find_first_not_of(" \r\n") == std::string::npos;
      group[i] = 0.0f;
      if (!blank) {
        bool converted = false;
        int convert_status = st_good_value;
        // The conversion has its own status, so a field that is no number ends the reading and
        // keeps the earlier groups instead of failing the caller.
        io_toktr(without_trailing_blanks(field.substr(field.find_first_not_of(' '))), converted,
                 group[i], convert_status);
        numbers = converted && convert_status == st_good_value;
        if (convert_status != st_good_value) st_def_system(convert_status);
      }
    }
    // The whole group is dropped, including fields that were converted before the bad one.
    if (!numbers) {
      short_read = true;
      break;
    }
    // The limit leaves out the filling zeros: of 23 points the third group supplies 3.
    for (int i = 0; i < 10 && static_cast<int>(values.size()) < points; ++i)
      values.push_back(group[i] / 100.0f);
  }
  io_close_unit(unit);
  if (short_read) {
    points = static_cast<int>(values.size());
    io_write("WARNING: Only " + fio_field_i(points, 4) + " X/Y coordinates have been found",
             status);
    // With no complete group the view keeps its earlier contents and retstat stays 1.
    if (points == 0) return;
  }
  // Only the X size and the X axis are set; the Y size, Y axis and Y label are not touched.
  view.xnumdat = points;
  std::copy(values.begin(), values.end(), view.data);
  // Computed from the index rather than by repeated addition, so rounding errors do not build up.
  // The axis is in degrees, as in the file, whereas fio_write_pds_text takes radians.
  for (int i = 0; i < points; ++i) view.x_axis[i] = start + static_cast<float>(i) * step;
  view.title = first;
  view.xlabel = "2 Theta Angle (degrees)";
  view.zlabel = "Intensity";
  x_step = step;
  retstat = 0;
}

void fio_write_gsas_text(int unit, bool rows, int line_number, int xmaxdat, int ymaxdat,
                         int xstrelm, int ystrelm, int xendelm, int yendelm,
                         const float* x_axis, const float* y_axis, const float* data,
                         const std::string& title, int& retstat, int& status) {
  static constexpr const char* position = "Subroutine FIO_WRITE_GSAS_TEXT V0.1";
  Line line;
  if (!checked_line(position, unit, rows, line_number, xmaxdat, ymaxdat, xstrelm, ystrelm,
                    xendelm, yendelm, x_axis, y_axis, data, line, status))
    return;
  const int n = static_cast<int>(line.values.size());
  // Ten points to a record, rounded up: 23 points need 3.
  const int records = (n + 9) / 10;
  // Fills with blanks to the next multiple of 80; a full record stays as it is. The records have
  // no line ends, so their place depends on the total length alone and everything before them must
  // be a multiple of 80 too.
  auto pad = [](std::string& r) { r.resize(((r.size() + 79) / 80) * 80, ' '); };
  std::string text = title.substr(0, std::min<std::size_t>(title.size(), 80));
  text.resize(80, ' ');
  text += "BANK";
  fio_append_i(text, 1, 5);
  fio_append_i(text, n, 5);
  fio_append_i(text, records, 5);
  text += " CONST";
  // Start and step are written in hundredths of the axis unit: 5.25 becomes 525.00000.
  fio_append_f(text, 100.0 * line.first, 10, 5);
  fio_append_f(text, 100.0 * line.step(), 10, 5);
  fio_append_f(text, 0.0, 10, 5);
  fio_append_f(text, 0.0, 10, 5);
  text += " STD";
  pad(text);
  for (int i = 0; i < n; ++i) {
    // A point takes 2 + 6 = 8 columns, so ten fill a record of 80.
    fio_append_i(text, 1, 2);
    fio_append_f(text, line.values[i], 6, 0);
    if (i % 10 == 9) pad(text);
  }
  // Completes the last record when the number of points is not a multiple of ten.
  pad(text);
  const bool written = put_text(unit, text);
  if (!close_text(unit) || !written) {
    file_output_error(status);
    return void(retstat = 2);
  }
  retstat = 0;
}

void fio_write_powdercif_text(int unit, bool rows, int line_number, int xmaxdat, int ymaxdat,
                              int xstrelm, int ystrelm, int xendelm, int yendelm,
                              const float* x_axis, const float* y_axis, const float* data,
                              const std::string& input_file, int& retstat, int& status) {
  static constexpr const char* position = "Subroutine FIO_WRITE_POWDERCIF_TEXT V0.1";
  Line line;
  if (!checked_line(position, unit, rows, line_number, xmaxdat, ymaxdat, xstrelm, ystrelm,
                    xendelm, yendelm, x_axis, y_axis, data, line, status))
    return;
  const int n = static_cast<int>(line.values.size());
  // Failures in finding the name or the geometry stay in this status: they cost a detail of the
  // header, not the file.
  int local = st_good_value;
  std::string base;
  io_basename(input_file, base, local);
  // If no base name comes out, the file name without its directory is used for the data block.
  if (base.empty()) io_nodirpath(input_file, base, local);
  std::string text = "# Powder CIF file created by VENSO\n\n";
  text += "data_" + without_trailing_blanks(base) + "\n\n";
  text += "_audit_creation_method \"From 2-D detector using VENSO\"\n\n";
  VsoGeometry geometry;
  vso_geometry_load(geometry, local);
  const int wavelength_key = static_cast<int>(VsoGeometryValue::wavelength);
  // The wavelength is given only when it came from its key and no earlier call failed; otherwise
  // the item gets "?", the CIF sign for an unknown value.
  if (geometry.from_key[wavelength_key] && local == st_good_value) {
    text += "_diffrn_radiation_wavelength ";
    // Metres to angstroms: 1.0e-10 is written as 1.000000.
    fio_append_f(text, geometry.wavelength * 1.0e10, 10, 6);
    text += '\n';
  } else {
    text += "_diffrn_radiation_wavelength  ?\n";
  }
  text += "\n# Scan information\n_pd_meas_scan_method  fixed \n";
  text += "_pd_meas_2theta_range_min ";
  fio_append_f(text, line.first, 11, 6);
  text += "\n_pd_meas_2theta_range_max ";
  fio_append_f(text, line.last, 11, 6);
  text += "\n_pd_meas_2theta_range_inc ";
  fio_append_f(text, line.step(), 11, 6);
  text += "\n\n# 2-Theta Scan Data\nloop_\n  _pd_meas_intensity_total\n";
  bool written = true;
  for (float v : line.values) {
    text += "   ";
    fio_append_e(text, v, 14, 7);
    text += '\n';
    // Long lines are passed on in pieces of about 64 KB. After a failed piece the later ones in
    // this loop are dropped, but the text is still cleared so that it does not grow.
    if (text.size() > 65536) {
      written = written && put_text(unit, text);
      text.clear();
    }
  }
  // Has to follow the last value: the new data name is what ends the loop_ list.
  text += "_pd_meas_number_of_points";
  fio_append_i(text, n, 7);
  text += "\n\n#--eof--eof--eof--eof--eof--eof--eof--eof--eof--eof--eof--eof--eof--eof--eof--#\n";
  // The earlier result is joined in, so a piece that failed in the loop still makes the whole file
  // count as failed.
  written = put_text(unit, text) && written;
  if (!close_text(unit) || !written) {
    io_report_failed_write("", status);
    // The failure is told by the status; retstat keeps the value it had on entry.
    return st_set(fio_write_failed, position, status);
  }
  retstat = 0;
}

void fio_write_3cam_text(int unit, bool rows, int line_number, int xmaxdat, int ymaxdat,
                         int xstrelm, int ystrelm, int xendelm, int yendelm,
                         const float* x_axis, const float* y_axis, const float* data,
                         const std::string& title, int& status) {
  static constexpr const char* position = "Subroutine FIO_WRITE_3CAM_TEXT V0.1";
  Line line;
  if (!checked_line(position, unit, rows, line_number, xmaxdat, ymaxdat, xstrelm, ystrelm,
                    xendelm, yendelm, x_axis, y_axis, data, line, status))
    return;
  std::string text = without_trailing_blanks(title) + "\n\n";
  fio_append_g(text, line.first, 15, 8, false);
  fio_append_g(text, line.last, 15, 8, false);
  fio_append_g(text, line.step(), 15, 8, false);
  text += '\n';
  for (float v : line.values) {
    const double r = std::round(static_cast<double>(v));
    // Converting a double outside the integer range is undefined, so the value is limited first:
    // 3.0e9 becomes 2147483647 and NaN becomes 0.
    const std::int64_t clamped = std::isnan(r) ? 0
                                 : r >= 2147483647.0 ? 2147483647
                                 : r <= -2147483648.0 ? -2147483648LL
                                                      : static_cast<std::int64_t>(r);
    fio_append_i(text, clamped, 12);
    text += '\n';
  }
  const bool written = put_text(unit, text);
  // An incomplete file gives only this warning; no fault is set here.
  if (!close_text(unit) || !written)
    io_write("WARNING: The 3CAM file could not be written completely", status);
}

void fio_write_mca_text(int unit, float scale, int xmaxdat, int ymaxdat, int xstrelm,
                        int ystrelm, int xendelm, int yendelm, const float* data, int& status) {
  static constexpr const char* position = "Subroutine FIO_WRITE_MCA_TEXT V0.1";
  if (refused(position, unit, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  std::FILE* file = io_unit_file(unit);
  std::string text;
  bool written = true;
  // Counts on across rows, so a new row does not start a new line: in a region 10 wide, the second
  // line holds 2 values of the first row and 6 of the second.
  int on_line = 0;
  for (int y = ystrelm; y <= yendelm; ++y) {
    const float* row = data + static_cast<std::ptrdiff_t>(y - 1) * xmaxdat;
    for (int x = xstrelm; x <= xendelm; ++x) {
      // A zero constant leaves the values unscaled rather than infinite.
      fio_append_f(text, scale != 0.0f ? row[x - 1] / scale : row[x - 1], 10, 3);
      if (++on_line == 8) {
        text += '\n';
        on_line = 0;
      }
    }
    // Tested once per row, so the text can exceed the limit by up to one row.
    if (text.size() > 65536) {
      written = written && std::fwrite(text.data(), 1, text.size(), file) == text.size();
      text.clear();
    }
  }
  // Ends a last line of fewer than eight values; a full one already has its line end.
  if (on_line > 0) text += '\n';
  written = written && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (!close_text(unit) || !written)
    io_write("WARNING: The MCA file could not be written completely", status);
}

void fio_write_spread_text(int unit, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                           int xendelm, int yendelm, const float* data, int& retstat,
                           int& status) {
  static constexpr const char* position = "Subroutine FIO_WRITE_SPREAD_TEXT V0.1";
  if (refused(position, unit, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  const int n = xendelm - xstrelm + 1, m = yendelm - ystrelm + 1;
  std::FILE* file = io_unit_file(unit);
  std::string text;
  // Each value takes 12 columns and one separator; the 64 covers the heading line.
  text.reserve(static_cast<std::size_t>(13) * n + 64);
  fio_append_i(text, n, 8);
  fio_append_i(text, m, 8);
  text += " Start pixel = (";
  // The start position counts from 1 in the program arrays, so the place of the region in the
  // image can be found again.
  fio_append_i(text, xstrelm, 8);
  fio_append_i(text, ystrelm, 8);
  text += ")\n";
  bool written = true;
  for (int y = ystrelm; y <= yendelm; ++y) {
    const float* row = data + static_cast<std::ptrdiff_t>(y - 1) * xmaxdat;
    for (int x = xstrelm; x <= xendelm; ++x) {
      fio_append_e(text, row[x - 1], 12, 5);
      // Each row of the region is one line, ended without a trailing blank.
      text += x < xendelm ? ' ' : '\n';
    }
    // Written row by row, so the memory needed depends on the width of the region and not on its
    // height. After a failed write the remaining rows are formatted but not sent.
    written = written && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    text.clear();
  }
  if (!close_text(unit) || !written) {
    file_output_error(status);
    retstat = 2;
    return;
  }
  retstat = 0;
}
