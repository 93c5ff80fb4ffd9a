// The grid peak review tools: view, destroy, save, false peak.
#include "detector/calibration/peak_review.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "detector/calibration/grid_peaks.h"
#include "detector/calibration/number_fields.h"
#include "detector/detector_kept.h"
#include "detector/spline/distortion_function.h"
#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "maths/region_check.h"
#include "plot/graphs.h"
#include "plot/styled_shapes.h"
#include "services/prompts.h"
#include "services/run_outcome.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"

namespace {

// Lets the user look over the measured grid peaks at the terminal, remove bad ones, write them to
// a text file and add a false peak to the image. The tools first check the incoming status and the
// dimensions, then work straight on the caller's arrays. Viewing and destroying share one prompt
// loop that hands the chosen peak to a callback; saving walks the grid in use, and the false peak
// tool works on image pixels rather than peak arrays. The row or column choice and the output file
// name stay in the kept detector state between calls.
constexpr int peaks_unit = 46;

// True means a fault was found and status is set, so the caller just returns. The array dimensions
// are tested first because nx and ny are then judged against them; the first fault found is the
// one reported.
bool arguments_bad(int max_xpeaks, int max_ypeaks, int nx, int ny, const char* position,
                   int& status) {
  if (max_xpeaks < 1) st_set(vso_bad_xdim, position, status);
  else if (max_ypeaks < 1) st_set(vso_bad_ydim, position, status);
  else if (nx < 1 || nx > max_xpeaks) st_set(vso_bad_xregion, position, status);
  else if (ny < 1 || ny > max_ypeaks) st_set(vso_bad_yregion, position, status);
  else return false;
  return true;
}

// A prompt left by an escape ends the loops quietly; any other bad status
// is returned. Either way the loops end: a prompt does nothing while the
// status is bad, so asking again could never end.
bool loop_ends(int& status) {
  if (status == st_good_value) return false;
  if (status == st_escape_value) st_def_system(status);
  return true;
}

// A view of the caller's arrays, not a copy: when vso_destroypeaks changes an element, the next
// found() or peak_line() sees it. Grid numbers i and j count from 1, and the index is built on
// max_xpeaks, the dimension of the arrays, not on nx, the part in use.
struct Peaks {
  int max_xpeaks, nx, ny;
  const float *x, *y, *xd, *yd;
  std::ptrdiff_t at(int i, int j) const { return vso_peak_index(max_xpeaks, i, j); }
  // Only the X centre tells whether a peak exists, so marking X alone is enough to remove one.
  bool found(int i, int j) const { return vso_peak_found(x[at(i, j)]); }
};

void peak_line(const Peaks& p, int i, int j, const char* missing, int& status) {
  if (!p.found(i, j)) return io_write(missing, status);
  const std::ptrdiff_t k = p.at(i, j);
  io_write("INFO: Position/Distortion = " + vso_fixed_field(p.x[k], 12, 4) +
               vso_fixed_field(p.y[k], 12, 4) + vso_fixed_field(p.xd[k], 12, 4) +
               vso_fixed_field(p.yd[k], 12, 4),
           status);
}

// The peak-by-peak loop of viewing and destroying: `show` is run on each
// chosen peak. Returns false when the loop ended on a bad status.
template <class Show>
bool choose_peaks(const Peaks& p, const char* x_prompt, const char* y_prompt, Show show,
                  int& status) {
  // An escape also gives false, although loop_ends has made the status good again by then. A
  // caller with a further stage must therefore test the result and not the status.
  static const std::string x_help[] = {"Enter X-peak number to see it's position"};
  static const std::string y_help[] = {"Enter Y-peak number to see it's position"};
  static const std::string range[] = {"Value must be within given range"};
  int x = 1, y = 1;
  for (;;) {
    // The X range starts at 0 because 0 is the way out; Y starts at 1 and has no exit number.
    io_inpi(true, 0, p.nx, true, x_prompt, x_help, range, x, status);
    if (loop_ends(status)) return false;
    if (x == 0) return true;
    io_inpi(true, 1, p.ny, true, y_prompt, y_help, range, y, status);
    if (loop_ends(status)) return false;
    show(x, y);
    // `show` may prompt or write, so its status is tested before the next round as well.
    if (loop_ends(status)) return false;
    // Moves on to the next peak along the row, then to the next row, and from the last peak back
    // to the first. With nx = 3 and ny = 2, (3,1) is followed by (1,2) and (3,2) by (1,1).
    if (++x > p.nx) {
      x = 1;
      if (++y > p.ny) y = 1;
    }
  }
}

// One click over the region; no click given counts as an escape.
void click(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
           const float* data, const float* x_axis, const float* y_axis, const std::string& title,
           const std::string& xlabel, const std::string& ylabel, const std::string& zlabel,
           const char* instruction, const char* prompt, float& x, float& y, int& status) {
  const std::string help[] = {instruction};
  int given = 1;
  gs_inps_fcoordinates(false, true, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data,
                       nullptr, x_axis, y_axis, title, xlabel, ylabel, zlabel, prompt, help, false,
                       1, given, &x, &y, status);
  // Turning an empty answer into an escape lets the caller handle both in one place, and keeps it
  // from using x and y that were not clicked.
  if (status == st_good_value && given < 1) status = st_escape_value;
}

// INT of a coordinate, held where an int cannot overflow.
int truncated(double v) { return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9)); }

}  // namespace

void vso_view2dpeaks(int max_xpeaks, int max_ypeaks, int nx, int ny, const float* x_peaks,
                     const float* y_peaks, const float* x_distortions,
                     const float* y_distortions, int& status) {
  static constexpr const char* position = "Subroutine VSO_VIEW2DPEAKS V0.2";
  // A reference into the kept state, so the answer given at the prompt is still there at the next
  // call.
  bool& row_wanted = vso_detector_kept().review_row_wanted;
  if (st_bad(position, status)) return;
  if (arguments_bad(max_xpeaks, max_ypeaks, nx, ny, position, status)) return;
  const Peaks p{max_xpeaks, nx, ny, x_peaks, y_peaks, x_distortions, y_distortions};
  const char* missing = "INFO: Peak was not found";
  // False covers an escape too, so leaving the peak loop by escape skips the row and column stage,
  // while X peak number 0 goes on to it.
  if (!choose_peaks(
          p, "X-PEAK NUMBER TO VIEW (0 to exit)", "Y-PEAK NUMBER TO VIEW",
          [&](int i, int j) { peak_line(p, i, j, missing, status); }, status))
    return;

  static const std::string more_help[] = {"YES for choice of row or column output"};
  static const std::string row_help[] = {"YES for grid row, \"NO\" for grid column"};
  static const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};
  static const std::string row_number_help[] = {"Enter number of row to output"};
  static const std::string column_number_help[] = {"Enter number of column to output"};
  static const std::string in_range[] = {"Enter integer in given range"};
  int x = 1, y = 1;
  for (;;) {
    bool more = true;
    io_inpl(true, false, true, true, "OUTPUT VALUES OF ROW OR COLUMN", more_help, yes_no, more,
            status);
    if (loop_ends(status) || !more) return;
    io_inpl(true, false, true, true, "OUTPUT VALUES OF ROW OF PEAKS", row_help, yes_no,
            row_wanted, status);
    if (loop_ends(status)) return;
    if (row_wanted) {
      // Brings back into range a number that was stepped past the last row, or that the column
      // branch set to ny + 1.
      if (y > ny) y = 1;
      io_inpi(true, 1, ny, true, "NUMBER OF ROW", row_number_help, in_range, y, status);
      if (loop_ends(status)) return;
      for (int i = 1; i <= nx; ++i) peak_line(p, i, y, missing, status);
      ++y;
      // Puts the column number out of range so that the next column request starts again at 1.
      // With nx = 4, after row 2 the next row number is 3 and the next column number is 1. The
      // column branch does the same for rows.
      x = nx + 1;
    } else {
      if (x > nx) x = 1;
      io_inpi(true, 1, nx, true, "NUMBER OF COLUMN", column_number_help, in_range, x, status);
      if (loop_ends(status)) return;
      for (int j = 1; j <= ny; ++j) peak_line(p, x, j, missing, status);
      ++x;
      y = ny + 1;
    }
    // Catches a bad status from the lines written above, since the output loops do not test it
    // peak by peak.
    if (loop_ends(status)) return;
  }
}

void vso_destroypeaks(int max_xpeaks, int max_ypeaks, int nx, int ny, float* x_peaks,
                      const float* y_peaks, float* x_distortions, float* y_distortions,
                      int& status) {
  static constexpr const char* position = "Subroutine VSO_DESTROYPEAKS V0.2";
  if (st_bad(position, status)) return;
  if (arguments_bad(max_xpeaks, max_ypeaks, nx, ny, position, status)) return;
  // The view reads the same arrays that the callback below writes through the non-const pointers.
  const Peaks p{max_xpeaks, nx, ny, x_peaks, y_peaks, x_distortions, y_distortions};
  static const std::string help[] = {"Enter \"YES\" to destroy the peak, \"NO\" to leave it"};
  static const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};
  // The result is not needed: nothing follows the loop, and status already holds what the caller
  // should see.
  choose_peaks(
      p, "X-PEAK NUMBER TO DESTROY (0 to exit)", "Y-PEAK NUMBER TO DESTROY",
      [&](int i, int j) {
        peak_line(p, i, j, "INFO: Peak is missing", status);
        // peak_line has already told the user that the peak is missing, so there is nothing to
        // confirm.
        if (!p.found(i, j) || status != st_good_value) return;
        // Starts as false for each peak, so an earlier YES does not carry over to the next one.
        bool destroy = false;
        io_inpl(true, false, true, true, "DESTROY PEAK", help, yes_no, destroy, status);
        if (status != st_good_value || !destroy) return;
        const std::ptrdiff_t k = p.at(i, j);
        // The marker makes found() false from now on. The Y centre keeps its old value, which does
        // no harm to the test because that looks at X alone; the distortions are cleared so that a
        // saved file shows zeros for this peak.
        x_peaks[k] = vso_missing_peak;
        x_distortions[k] = 0.0f;
        y_distortions[k] = 0.0f;
      },
      status);
}

void vso_save2dpeaks(int max_xpeaks, int max_ypeaks, int nx, int ny, const float* x_peaks,
                     const float* y_peaks, const float* x_distortions,
                     const float* y_distortions, int& status) {
  static constexpr const char* position = "Subroutine VSO_SAVE2DPEAKS V0.2";
  // A reference to the kept name, so a name entered here is still in place at the next save.
  std::string& file_name = vso_detector_kept().peaks_output_name;
  if (st_bad(position, status)) return;
  if (arguments_bad(max_xpeaks, max_ypeaks, nx, ny, position, status)) return;
  io_write("Name of file for peak positions", status);
  int result = 1;
  io_open_asciifile(true, "WRITE", peaks_unit, file_name, result, status);
  // A non-zero result ends the call without writing and without setting a fault here.
  if (status != st_good_value || result != 0) return;
  // Written directly: every line keeps its closing blank.
  std::FILE* file = io_unit_file(peaks_unit);
  int error = 0;
  // Keeps the first failure only: once error is set, later lines are skipped and cannot replace
  // its cause. EIO stands in when the library reports a failure but leaves errno at 0.
  auto put = [&](const std::string& line) {
    if (error == 0 && (std::fputs(line.c_str(), file) < 0 || std::fputc('\n', file) == EOF))
      error = errno != 0 ? errno : EIO;
  };
  // Clears any value left by earlier calls, which would otherwise be reported as the cause of a
  // failed write.
  errno = 0;
  put("Peaks positions and estimated distortions for a " + vso_int_field(nx, 6) + " times " +
      vso_int_field(ny, 6) + " grid");
  put("  X-PEAK   Y_PEAK  X-POSITIONS    Y-POSITIONS   X-DISTORTIONS  Y-DISTORTIONS ");
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      // Missing peaks are written too, with the marker as their X position, so the file has nx *
      // ny peak lines in a fixed order, X running fastest.
      const std::ptrdiff_t k = vso_peak_index(max_xpeaks, i, j);
      std::string line = vso_int_field(i, 8) + vso_int_field(j, 8) + " ";
      for (float v : {x_peaks[k], y_peaks[k], x_distortions[k], y_distortions[k]})
        line += vso_sci_field(v, 14, 7) + " ";
      put(line);
    }
  // Output is buffered, so a full disk may show up only here. The flush must come before the unit
  // is closed, because no result is taken from the close.
  if (error == 0 && std::fflush(file) != 0) error = errno != 0 ? errno : EIO;
  io_close_unit(peaks_unit);
  if (error == 0) return;
  io_note_write_error(error);
  io_report_failed_write(file_name, status);
  st_set(vso_bad_write, position, status);
}

void vso_falsepeak(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* x_axis, const float* y_axis, const std::string& title,
                   const std::string& xlabel, const std::string& ylabel,
                   const std::string& zlabel, float* data, int& status) {
  static constexpr const char* position = "Subroutine VSO_FALSEPEAK V0.2";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  if (xstrelm < 1 || xstrelm > xendelm || xendelm > xmaxdat)
    return st_set(vso_bad_xregion, position, status);
  if (ystrelm < 1 || ystrelm > yendelm || yendelm > ymaxdat)
    return st_set(vso_bad_yregion, position, status);

  // Without a drawable window the clicks are still asked for, but no image is drawn and no marks
  // are made.
  const bool drawn = dg_window_drawable();
  if (drawn)
    gs_2dimage(xmaxdat, ymaxdat, data, x_axis, y_axis, xstrelm, ystrelm, xendelm, yendelm, title,
               xlabel, ylabel, zlabel, status);
  float ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0;
  // Takes one click and, if asked and the window is drawable, marks it at once so the user sees it
  // before the next one. It reports through status, which the calls below test before going on.
  auto take = [&](const char* instruction, const char* prompt, float& x, float& y, bool mark) {
    click(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, x_axis, y_axis, title,
          xlabel, ylabel, zlabel, instruction, prompt, x, y, status);
    if (status != st_good_value || !mark || !drawn) return;
    gs_mark(x, y, 1.0f, status);
    gs_update(status);
  };
  take("Click on peak next to false peak to create", "Click on centre of peak next to false peak",
       ax, ay, true);
  if (status == st_good_value)
    take("Click on peak away from false peak position",
         "Click on peak away from false peak position", bx, by, true);
  if (status == st_good_value) take("Click on background", "Click on background", cx, cy, false);
  // The data have not been touched up to this point, so an escape at whichever click leaves them
  // as they were.
  if (status == st_escape_value) return st_def_system(status);
  if (status != st_good_value) return;

  // The step from A to B. The false peak is centred at A minus this step, and each of its pixels
  // is read from the place one step further on. With A = (100, 50) and B = (120, 50) the step is
  // (20, 0) and the new centre is (80, 50).
  const double dx = static_cast<double>(bx) - ax, dy = static_cast<double>(by) - ay;
  // Pixel i covers the coordinates i - 1 to i, so 10.3 lies in pixel 11.
  const int bi = truncated(static_cast<double>(cx)) + 1;
  const int bj = truncated(static_cast<double>(cy)) + 1;
  // Must come before the background pixel is read, since bi and bj index the data directly. The
  // finite test keeps an unusable step out of the patch limits.
  if (!std::isfinite(dx) || !std::isfinite(dy) || bi < xstrelm || bi > xendelm ||
      bj < ystrelm || bj > yendelm) {
    io_write("WARNING: The background position lies outside the region of interest;", status);
    io_write("         no false peak has been created.", status);
    return;
  }
  float* row0 = data;
  auto at = [&](int i, int j) -> float& { return row0[ma_index(xmaxdat, i, j)]; };
  // Held as a value, so the level stays the same even if the patch covers this pixel.
  const float background = at(bi, bj);
  const int ci = truncated(ax - dx) + 1, cj = truncated(ay - dy) + 1;
  // Half the larger part of the step, so the square patch reaches about halfway to A. A step of
  // (20, 0) gives r = 10 and, around pixel 81, columns 71 to 91 before clipping.
  const int r = truncated(std::round(std::max(std::fabs(dx), std::fabs(dy)) / 2.0));
  // Clipped to the region of interest. If the patch lies wholly outside, the lower limit exceeds
  // the upper one and the loops do nothing.
  const int i1 = std::max(xstrelm, ci - r), i2 = std::min(xendelm, ci + r);
  const int j1 = std::max(ystrelm, cj - r), j2 = std::min(yendelm, cj + r);
  // The centres of the first and last pixels of the region. Source points must lie strictly
  // between them, so that the interpolation does not reach outside the region.
  const double x_low = xstrelm - 0.5, x_high = xendelm - 0.5;
  const double y_low = ystrelm - 0.5, y_high = yendelm - 0.5;
  for (int j = j1; j <= j2; ++j)
    for (int i = i1; i <= i2; ++i) {
      // The centre of pixel i is at i - 0.5; adding the step gives the matching point in the peak
      // being copied.
      const double sx = i - 0.5 + dx, sy = j - 0.5 + dy;
      if (!(sx > x_low && sx < x_high && sy > y_low && sy < y_high)) continue;
      // Lower neighbours, and the upper ones held to the region: at its far
      // edge their weight is all but zero.
      const int k = static_cast<int>(sx + 0.5001), l = static_cast<int>(sy + 0.5001);
      const int k1 = std::min(k + 1, xendelm), l1 = std::min(l + 1, yendelm);
      const double w = sx + 0.5 - k, v = sy + 0.5 - l;
      const double value = (1.0 - w) * (1.0 - v) * at(k, l) + w * (1.0 - v) * at(k1, l) +
                           (1.0 - w) * v * at(k, l1) + w * v * at(k1, l1);
      // Adds to what is there instead of replacing it, so the background must come off first or it
      // would count twice. A source value of 350 over a background of 100 raises a pixel of 105 to
      // 355.
      at(i, j) += static_cast<float>(value - background);
    }
}
