// Grid walk: the central cross, the quadrants, and the rotation into grid
// order.
#include "detector/calibration/grid_walk.h"

#include <cmath>
#include <cstdio>

#include "detector/calibration/grid_peaks.h"
#include "detector/calibration/peak_centring.h"
#include "maths/cross_correlation.h"
#include "maths/plane_geometry.h"
#include "maths/region_check.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Finds the peaks of a grid by stepping from known peaks to predicted ones, then puts them into
// grid order. The central cross is followed first, arm by arm, and its lengths bound the four
// quadrants, which are filled row by row outwards from it. Walker holds the tests and the
// acceptance rule, while Line holds the prediction along one arm or row. The last accepted
// correlation value and the peak count are shared through references, so they carry over from each
// arm and quadrant to the next. Unsearched entries must already hold the missing-peak marker,
// because the predictions test it.
struct Point {
  float x, y;
};
Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(float k, Point a) { return {k * a.x, k * a.y}; }
Point operator/(Point a, float k) { return {a.x / k, a.y / k}; }

// Argument checks shared by the walk routines.
bool walk_ok(const char* position, const VsoGridSearch& g, int max_xpeaks, int max_ypeaks,
             int& status) {
  // A status that is already bad stops the routine without a new code. Otherwise the first failing
  // test decides which code is reported.
  if (st_bad(position, status)) return false;
  int code = 0;
  // The peak arrays need at least two columns and two rows, because the starting peaks fill (1,
  // 1), (2, 1) and (1, 2).
  if (g.xmaxdat < 1 || g.xmaxtemplate < 1 || g.xmaxsub < 1 || max_xpeaks < 2)
    code = ma_bad_xdim;
  else if (g.ymaxdat < 1 || g.ymaxtemplate < 1 || g.ymaxsub < 1 || max_ypeaks < 2)
    code = ma_bad_ydim;
  else if (g.xstrelm < 1 || g.xendelm > g.xmaxdat || g.xstrelm > g.xendelm)
    code = ma_bad_xregion;
  else if (g.ystrelm < 1 || g.yendelm > g.ymaxdat || g.ystrelm > g.yendelm)
    code = ma_bad_yregion;
  else if (g.subpixels < 1 || g.distance < 1)
    code = ma_bad_xinteger;
  if (code == 0) return true;
  ma_fail(code, position, status);
  return false;
}

// The peak arrays with the search rules: prediction tests, the two kinds of
// search and the acceptance.
struct Walker {
  // Kept as a reference, so the search record must outlive the walker.
  const VsoGridSearch& g;
  int m, n;
  float* xp;
  float* yp;
  // References to the caller's variables. They let measure, though const, update the scale and the
  // count for the searches that follow.
  float& last_value;
  int& num_found;

  bool found(int i, int j) const { return vso_peak_found(xp[vso_peak_index(m, i, j)]); }
  Point at(int i, int j) const {
    const auto k = vso_peak_index(m, i, j);
    return {xp[k], yp[k]};
  }
  void store(int i, int j, Point p) const {
    const auto k = vso_peak_index(m, i, j);
    xp[k] = p.x;
    yp[k] = p.y;
  }
  // In pixel coordinates pixel k covers k - 1 to k, so a region of pixels 1 to 100 runs from 0.0
  // to 100.0, both ends included.
  bool inside(Point p) const {
    return static_cast<float>(g.xstrelm - 1) <= p.x && p.x <= static_cast<float>(g.xendelm) &&
           static_cast<float>(g.ystrelm - 1) <= p.y && p.y <= static_cast<float>(g.yendelm);
  }

  // Measures near p: a fine search climbs from the sub-pixel holding p, a
  // full one searches whole pixels first. True when the peak is accepted.
  bool measure(bool fine, Point p, Point& measured, int& status) const {
    bool ok = false;
    float value = 0.0f;
    const int s = g.subpixels;
    if (fine) {
      const float fs = static_cast<float>(s);
      // Turns a coordinate into the number of the sub-pixel holding it, counted from 1. With 5
      // sub-pixels, 10.37 gives 51.85, then 51, and so sub-pixel 52.
      int sx = static_cast<int>(std::floor(p.x * fs)) + 1;
      int sy = static_cast<int>(std::floor(p.y * fs)) + 1;
      // The search distance is kept in pixels and scaled to sub-pixels here: 3 pixels with 5
      // sub-pixels each become 15.
      ma_bestcentre(g.xmaxdat, g.ymaxdat, g.xstrelm, g.ystrelm, g.xendelm, g.yendelm, g.data,
                    g.xmaxsub, g.ymaxsub, g.x_subsize, g.y_subsize, s, s, g.sub_template,
                    s * g.distance, s * g.distance, sx, sy, ok, value, status);
      // Back to pixel coordinates at the middle of the sub-pixel: with 5 per pixel, number 52
      // gives 10.4 - 0.1 = 10.3.
      measured = {static_cast<float>(sx) / fs - 1.0f / (2.0f * fs),
                  static_cast<float>(sy) / fs - 1.0f / (2.0f * fs)};
    } else {
      // The full search takes the prediction and returns the centre in the same two variables.
      measured = p;
      vso_findcentre(g.xmaxdat, g.ymaxdat, g.xstrelm, g.ystrelm, g.xendelm, g.yendelm, g.data,
                     g.xmaxtemplate, g.ymaxtemplate, g.x_size, g.y_size, g.pixel_template,
                     g.xmaxsub, g.ymaxsub, g.x_subsize, g.y_subsize, s, g.sub_template,
                     g.distance, measured.x, measured.y, ok, value, status);
    }
    // On false, measured may still have been changed, so callers may use it only after an
    // acceptance.
    if (status != st_good_value || !ok) return false;
    // A last value that is not positive cannot scale the test: any positive
    // correlation then counts.
    const bool accepted = last_value > 0.0f ? value / last_value > g.ratio : value > 0.0f;
    // The scale follows the accepted peaks, so the threshold adapts as the intensity changes over
    // the grid. With ratio 0.2 and a last value of 50, a value of 12 passes, and the next peak
    // must then exceed 2.4. A rejected peak changes neither scale nor count.
    if (accepted) {
      last_value = value;
      ++num_found;
    }
    return accepted;
  }
};

// The state of one line of a walk: the last accepted peak, the step and the
// steps taken since it.
struct Line {
  int ci, cj;  // last accepted peak
  // The step from one grid position to the next, even when several positions lie between two
  // accepted peaks.
  Point v;
  Point p;     // next prediction
  int steps = 1;

  // Stores the peak and spreads the distance from the last accepted one over the steps taken. From
  // x = 10 to x = 40 in 3 steps gives a step of 10 and a next prediction of 50. The step must be
  // formed before ci and cj move on, as it reads the old peak through them.
  void accepted(const Walker& w, int i, int j, Point measured) {
    w.store(i, j, measured);
    v = (measured - w.at(ci, cj)) / static_cast<float>(steps);
    ci = i;
    cj = j;
    p = measured + v;
    steps = 1;
  }
  // Predicts again from the last accepted peak, one step further out. With that peak at x = 10 and
  // a step of 10, a miss at 20 leads to a try at 30.
  void rejected(const Walker& w) {
    ++steps;
    p = w.at(ci, cj) + static_cast<float>(steps) * v;
  }
};

void progress_line(int num_found, int& status) {
  char line[40];
  std::snprintf(line, sizeof line, "INFO: Found %6d  peaks", num_found);
  io_write(line, status);
}

// Quadrants in logical coordinates: column offset p (0 the central column)
// and row offset q (0 the central row), mapped onto the wrapped layout.
enum class Side { right, left };
enum class Half { upper, lower };

struct Quadrant {
  Side side;
  Half half;
  const char* position;
};

// Maps an offset from the central column to the wrapped layout. With m = 100, offset 2 is column 3
// on the right and column 99 on the left; offset 0 is column 1 for both.
int column_of(Side side, int m, int p) {
  return side == Side::right ? p + 1 : (p == 0 ? 1 : m - p + 1);
}
// The same mapping for rows: with n = 50, offset 1 is row 2 above the centre and row 50 below it.
int row_of(Half half, int n, int q) { return half == Half::upper ? q + 1 : (q == 0 ? 1 : n - q + 1); }

// Fills one quadrant from the peaks already on the cross. Each position is predicted from its
// three neighbours towards the cross if they were found, otherwise by extending the row. Misses
// keep their marker, and a lost row start can end the quadrant early with a warning but without a
// bad status.
void find_quadrant(const Quadrant& quad, const VsoGridSearch& g, int progress, int m, int n,
                   int columns, int rows, float& last_value, int& num_found, float* xp, float* yp,
                   int& status) {
  if (!walk_ok(quad.position, g, m, n, status)) return;
  const Walker w{g, m, n, xp, yp, last_value, num_found};
  const bool right = quad.side == Side::right, upper = quad.half == Half::upper;
  // Columns and rows of the quadrant, counted out from the cross.
  const int last_p = right ? columns - 1 : columns;
  // The right and upper counts include the central column or row, the left and lower ones do not.
  // A count of 5 therefore means offsets 1 to 4 on the right and above, but 1 to 5 on the left and
  // below.
  const int last_q = upper ? rows - 1 : rows;
  // An arm without peaks on this side leaves nothing to fill.
  if (last_p < 1 || last_q < 1) return;
  auto col = [&](int p) { return column_of(quad.side, m, p); };
  auto row = [&](int q) { return row_of(quad.half, n, q); };

  // The row starts from the cross peak in the central column, which acts as the last accepted
  // peak.
  Line line{1, row(1), {}, {}, 1};
  // The first row's step: to the right for every quadrant but the lower
  // left, which takes the step of the left arm.
  if (quad.side == Side::left && !upper)
    line.v = w.at(m, 1) - w.at(1, 1);
  else if (right)
    line.v = w.at(2, 1) - w.at(1, 1);
  else
    line.v = w.at(1, 1) - w.at(2, 1);
  line.p = w.at(1, row(1)) + line.v;
  if (!w.inside(line.p)) return;

  // The line is set up above for the first row and at the foot of this loop for each later one.
  for (int q = 1;;) {
    for (int p = 1;;) {
      const int i = col(p), j = row(q);
      // The neighbours one column and one row nearer the cross. For offset 1 they are the cross
      // itself, which was filled before.
      const int ii = col(p - 1), jj = row(q - 1);
      Point measured{};
      bool accepted;
      // With three corners of the grid cell known, the fourth follows by completing the
      // parallelogram: (10, 20) + (20.2, 10) - (10, 10) = (20.2, 20). That is close enough for the
      // fine search alone. With a corner missing, the row's own extrapolation is used with the
      // full search.
      if (w.found(ii, j) && w.found(ii, jj) && w.found(i, jj)) {
        line.p = w.at(ii, j) + (w.at(i, jj) - w.at(ii, jj));
        accepted = w.measure(true, line.p, measured, status);
      } else {
        accepted = w.measure(false, line.p, measured, status);
      }
      if (status != st_good_value) return;
      if (accepted) {
        line.accepted(w, i, j, measured);
        if (progress > 0 && num_found % progress == 0) progress_line(num_found, status);
      } else {
        // The entry keeps the missing-peak marker, so later predictions that would use this
        // position fall back to the full search.
        line.rejected(w);
      }
      // Counts positions, not accepted peaks, so a miss does not shift the columns of the peaks
      // after it.
      ++p;
      // The row ends where the prediction leaves the region or where the arm of the cross ended,
      // whichever comes first.
      if (!w.inside(line.p) || p > last_p) break;
    }
    ++q;
    if (q > last_q) return;
    const int j = row(q);
    // Each row starts afresh from its peak on the cross, so a drift or a run of misses in one row
    // is not carried along as position.
    line.ci = 1;
    line.cj = j;
    line.steps = 1;
    if (right) {
      // The step of the row nearer the cross.
      const int jj = row(q - 1);
      // Column 2 of the row nearer the cross may be missing, as it was searched by this quadrant
      // itself. Then no step can be formed and the remaining rows are left unsearched.
      if (w.found(2, jj) && w.found(1, jj) && w.found(1, j)) {
        line.v = w.at(2, jj) - w.at(1, jj);
        line.p = w.at(1, j) + line.v;
      } else {
        io_write("WARNING: Peak search problem, starting cross contains missing peak", status);
        return;
      }
    } else if (w.found(1, j) && w.found(2, j)) {
      // The step of this row's first peaks on the right.
      line.v = w.at(1, j) - w.at(2, j);
      // The step comes from columns 1 and 2 of the same row, turned to point left. Column 2 was
      // filled by the right-hand quadrant, which therefore has to be searched before this one.
      line.p = w.at(1, j) + line.v;
    } else {
      io_write("WARNING: Peak search problem, starting cross contains missing peak", status);
      // The lower left stops here, and its remaining rows stay marked as missing.
      if (!upper) return;
      // The upper left goes on from the central column with the last step.
      line.p = w.at(1, j) + line.v;
    }
    // A row whose first prediction lies outside the region ends the whole quadrant; rows further
    // out are not tried.
    if (!w.inside(line.p)) return;
  }
}

}  // namespace

// Follows one arm by predicting, measuring and updating the line until the prediction leaves the
// region or the index leaves the array. Accepted peaks go straight into the peak arrays. The
// starting peaks must already be stored, as the first step is formed from them.
void vso_findline(const VsoGridSearch& g, int arm, int max_xpeaks, int max_ypeaks,
                  float& last_value, int& num_found, int& count, float* x_peaks, float* y_peaks,
                  int& status) {
  static constexpr const char* position = "Subroutine VSO_FINDLINE V0.3";
  // count is not written on a fault, so the caller has to give it a value beforehand.
  if (!walk_ok(position, g, max_xpeaks, max_ypeaks, status)) return;
  if (arm < 0 || arm > 3) return ma_fail(ma_bad_xinteger, position, status);
  const int m = max_xpeaks, n = max_ypeaks;
  const Walker w{g, m, n, x_peaks, y_peaks, last_value, num_found};
  struct Arm {
    int from_i, from_j, to_i, to_j;  // v = P(to) - P(from)
    int i, j, di, dj;                // first index and step
    int last_i, last_j;              // last accepted at the start
  };
  // The right and up arms start from the neighbour at index 2 and search index 3 first. The left
  // and down arms have no measured neighbour, so they leave the starting peak with the opposite
  // arm's step reversed and fill the array from its far end downwards.
  const Arm arms[4] = {{1, 1, 2, 1, 3, 1, 1, 0, 2, 1},
                       {1, 1, 1, 2, 1, 3, 0, 1, 1, 2},
                       {2, 1, 1, 1, m, 1, -1, 0, 1, 1},
                       {1, 2, 1, 1, 1, n, 0, -1, 1, 1}};
  const Arm& a = arms[arm];
  Line line{a.last_i, a.last_j, w.at(a.to_i, a.to_j) - w.at(a.from_i, a.from_j), {}, 1};
  line.p = w.at(a.last_i, a.last_j) + line.v;
  count = 0;
  // Needed by the left and down arms only, where an untouched index of 1 would otherwise be
  // counted as almost the whole array.
  bool any = false;
  if (w.inside(line.p)) {
    // The first step comes from measured peaks, so a fine search is tried first.
    bool fine = true;
    int i = a.i, j = a.j;
    do {
      Point measured{};
      const bool accepted = w.measure(fine, line.p, measured, status);
      if (status != st_good_value) break;
      if (accepted) {
        line.accepted(w, i, j, measured);
        any = true;
      } else {
        line.rejected(w);
      }
      // After a miss the prediction reaches further and is less certain, so the next try searches
      // whole pixels first; an acceptance returns to the fine search.
      fine = accepted;
      i += a.di;
      j += a.dj;
    } while (w.inside(line.p) && i >= 1 && i <= m && j >= 1 && j <= n);
  }
  // Counts up to the last accepted peak: misses between accepted peaks are included, trailing ones
  // are not. On the right, ending at column 7 gives 5; on the left, with m = 100, ending at column
  // 96 also gives 5.
  switch (arm) {
    case 0: count = line.ci - 2; break;
    case 1: count = line.cj - 2; break;
    case 2: count = any ? m - line.ci + 1 : 0; break;
    default: count = any ? n - line.cj + 1 : 0; break;
  }
}

// Fills columns 2 to R of rows 2 to U. It needs only the cross, and the upper left quadrant later
// takes its row steps from column 2.
void vso_findurquad(const VsoGridSearch& g, int progress, int max_xpeaks, int max_ypeaks,
                    int columns, int rows, float& last_value, int& num_found, float* x_peaks,
                    float* y_peaks, int& status) {
  find_quadrant({Side::right, Half::upper, "Subroutine VSO_FINDURQUAD V0.3"}, g, progress,
                max_xpeaks, max_ypeaks, columns, rows, last_value, num_found, x_peaks, y_peaks,
                status);
}
// Has to follow vso_findurquad, whose column 2 gives the step for each row after the first.
void vso_findulquad(const VsoGridSearch& g, int progress, int max_xpeaks, int max_ypeaks,
                    int columns, int rows, float& last_value, int& num_found, float* x_peaks,
                    float* y_peaks, int& status) {
  find_quadrant({Side::left, Half::upper, "Subroutine VSO_FINDULQUAD V0.3"}, g, progress,
                max_xpeaks, max_ypeaks, columns, rows, last_value, num_found, x_peaks, y_peaks,
                status);
}
// Its rows run from N downwards in the array, so its first row lies next to row 1 on the grid
// though not in memory.
void vso_findlrquad(const VsoGridSearch& g, int progress, int max_xpeaks, int max_ypeaks,
                    int columns, int rows, float& last_value, int& num_found, float* x_peaks,
                    float* y_peaks, int& status) {
  find_quadrant({Side::right, Half::lower, "Subroutine VSO_FINDLRQUAD V0.3"}, g, progress,
                max_xpeaks, max_ypeaks, columns, rows, last_value, num_found, x_peaks, y_peaks,
                status);
}
// Has to follow vso_findlrquad for its later rows; its first row takes the step of the left arm,
// so that arm must hold a peak.
void vso_findllquad(const VsoGridSearch& g, int progress, int max_xpeaks, int max_ypeaks,
                    int columns, int rows, float& last_value, int& num_found, float* x_peaks,
                    float* y_peaks, int& status) {
  find_quadrant({Side::left, Half::lower, "Subroutine VSO_FINDLLQUAD V0.3"}, g, progress,
                max_xpeaks, max_ypeaks, columns, rows, last_value, num_found, x_peaks, y_peaks,
                status);
}

// The starting centres must already be measured, in pixel coordinates, and the arrays filled with
// missing-peak markers. On a found cross the quadrants are searched right before left, above and
// below.
void vso_find2dgrid(const VsoGridSearch& g, float x_start, float y_start, float x_right,
                    float y_right, float x_upper, float y_upper, int progress, int max_xpeaks,
                    int max_ypeaks, float& last_value, int& grid_result, int& nx, int& ny,
                    int& num_found, int& left, int& down, float* x_peaks, float* y_peaks,
                    int& status) {
  if (!walk_ok("Subroutine VSO_FIND2DGRID V0.5", g, max_xpeaks, max_ypeaks, status)) return;
  const int m = max_xpeaks;
  x_peaks[vso_peak_index(m, 1, 1)] = x_start;
  y_peaks[vso_peak_index(m, 1, 1)] = y_start;
  x_peaks[vso_peak_index(m, 2, 1)] = x_right;
  y_peaks[vso_peak_index(m, 2, 1)] = y_right;
  x_peaks[vso_peak_index(m, 1, 2)] = x_upper;
  y_peaks[vso_peak_index(m, 1, 2)] = y_upper;
  // The three starting peaks are counted here because the arms count only what they accept
  // themselves.
  num_found = 3;

  int right = 0, up = 0;
  left = down = 0;
  // Each arm passes its last accepted value on, so the left arm's first peak is compared with the
  // last one of the up arm, not with the starting peak.
  vso_findline(g, 0, max_xpeaks, max_ypeaks, last_value, num_found, right, x_peaks, y_peaks,
               status);
  vso_findline(g, 1, max_xpeaks, max_ypeaks, last_value, num_found, up, x_peaks, y_peaks,
               status);
  vso_findline(g, 2, max_xpeaks, max_ypeaks, last_value, num_found, left, x_peaks, y_peaks,
               status);
  vso_findline(g, 3, max_xpeaks, max_ypeaks, last_value, num_found, down, x_peaks, y_peaks,
               status);
  if (status != st_good_value) return;
  // The arms count from the neighbour, so two is added for the starting peak and the neighbour
  // itself.
  const int r = right + 2, u = up + 2;
  if (num_found > progress) io_write("INFO: Central cross peaks found", status);
  nx = r + left;
  ny = u + down;
  // The left arm fills the same rows from the far end, so when the sum exceeds the array the two
  // arms have run into each other's columns and the layout can no longer be unwrapped. The same
  // holds for the rows.
  if (nx > max_xpeaks || ny > max_ypeaks) {
    io_write("ERROR: Peak position arrays are too small", status);
    grid_result = 1;
    return;
  }
  // A complete cross has nx + ny - 1 peaks, the starting one being shared: 11 by 9 needs 19. The
  // test works only here, while num_found still counts nothing but the cross.
  if (num_found < nx + ny - 1) {
    io_write("ERROR: Peaks are missing from central cross", status);
    grid_result = 2;
    return;
  }
  // Decided by the cross alone; peaks missed in the quadrants do not change it.
  grid_result = 0;
  vso_findurquad(g, progress, max_xpeaks, max_ypeaks, r, u, last_value, num_found, x_peaks,
                 y_peaks, status);
  vso_findulquad(g, progress, max_xpeaks, max_ypeaks, left, u, last_value, num_found, x_peaks,
                 y_peaks, status);
  vso_findlrquad(g, progress, max_xpeaks, max_ypeaks, r, down, last_value, num_found, x_peaks,
                 y_peaks, status);
  vso_findllquad(g, progress, max_xpeaks, max_ypeaks, left, down, last_value, num_found,
                 x_peaks, y_peaks, status);
}

// Copies the wrapped layout in grid order into the work arrays, then writes it back converted to
// data coordinates. The copy is needed because source and target positions overlap in the same
// array. Entries outside nx by ny are not cleared and may still hold peaks of the search layout.
void vso_findrotate(int xmaxdat, int ymaxdat, int xendelm, int yendelm, const float* x_axis,
                    const float* y_axis, int max_xpeaks, int max_ypeaks, int nx, int ny, int left,
                    int down, float* x_peaks, float* y_peaks, float* x_work, float* y_work,
                    int& status) {
  static constexpr const char* position = "Subroutine VSO_FINDROTATE V0.2";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1 || max_xpeaks < 1) return ma_fail(ma_bad_xdim, position, status);
  if (ymaxdat < 1 || max_ypeaks < 1) return ma_fail(ma_bad_ydim, position, status);
  if (nx > max_xpeaks) return ma_fail(ma_bad_xregion, position, status);
  if (ny > max_ypeaks) return ma_fail(ma_bad_yregion, position, status);
  // The starting peak lands in column left + 1, which must lie within the grid; the next test asks
  // the same for the rows.
  if (left >= nx) return ma_fail(ma_bad_xrelation, position, status);
  if (down >= ny) return ma_fail(ma_bad_xrelation + 1, position, status);
  const int m = max_xpeaks;
  for (int j = 1; j <= ny; ++j) {
    // Rows below the starting peak come from the far end of the array. With max_ypeaks = 50 and
    // down = 4, row 1 is read from row 47, row 4 from row 50 and row 5 from row 1, the starting
    // peak's.
    const int sj = j - down < 1 ? j - down + max_ypeaks : j - down;
    for (int i = 1; i <= nx; ++i) {
      const int si = i - left < 1 ? i - left + max_xpeaks : i - left;
      x_work[vso_peak_index(m, i, j)] = x_peaks[vso_peak_index(m, si, sj)];
      y_work[vso_peak_index(m, i, j)] = y_peaks[vso_peak_index(m, si, sj)];
    }
  }
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const auto k = vso_peak_index(m, i, j);
      if (!vso_peak_found(x_work[k])) {
        // Writes the marker itself, because this position may hold a found peak of the old layout.
        // The Y centre is left as it was.
        x_peaks[k] = vso_missing_peak;
        continue;
      }
      // Reads the pixel coordinate from the work array and writes the data coordinate into the
      // peak array. This must stay after the missing-peak test, so that a marker is not converted
      // as if it were a position.
      ma_pc2dc(xmaxdat, xendelm, x_axis, x_work[k], x_peaks[k], status);
      ma_pc2dc(ymaxdat, yendelm, y_axis, y_work[k], y_peaks[k], status);
    }
}
