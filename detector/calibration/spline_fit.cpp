// Smoothing spline fit of the grid peak distortions and its worst residuals.
#include "detector/calibration/spline_fit.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "detector/calibration/grid_peaks.h"
#include "detector/calibration/number_fields.h"
#include "detector/spline/distortion_function.h"
#include "maths/spline_surface_eval.h"
#include "maths/spline_surface_fit.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Fits one smoothing bicubic spline to the X distortions and one to the Y distortions of the found
// grid peaks, then reports how far the surfaces miss the measurements. The found peaks are packed
// into plain lists, and both components are fitted in turn in one shared work space with the
// FITPACK routine surfit. Each result must be copied out of that space before the next fit
// overwrites it. The caller's splines are replaced only at the end, after both fits have
// succeeded.
constexpr const char* fit_position = "Subroutine VSO_VENSOGRID V0.3";
constexpr const char* test_position = "Subroutine VSO_VENSOTEST V0.2";

// Returns true with status set to the first fault. The dimensions come first because nx and ny are
// compared with them.
bool peaks_bad(int max_xpeaks, int max_ypeaks, int nx, int ny, const char* position,
               int& status) {
  if (max_xpeaks < 1) st_set(vso_bad_xdim, position, status);
  else if (max_ypeaks < 1) st_set(vso_bad_ydim, position, status);
  else if (nx < 1 || nx > max_xpeaks) st_set(vso_bad_xregion, position, status);
  else if (ny < 1 || ny > max_ypeaks) st_set(vso_bad_yregion, position, status);
  else return false;
  return true;
}

// The work space of one fit, sized once for both components.
struct FitWork {
  int nxest = 8, nyest = 8, nmax = 8, lwrk1 = 0, lwrk2 = 0, kwrk = 0;
  std::vector<float> x, y, zx, zy, w;
  std::vector<float> tx, ty, c, wrk1, wrk2;
  std::vector<int> iwrk;
};

// One component: the FITPACK call and its report. Returns the code.
int fit_component(FitWork& f, int m, const float* z, float s, float x_min, float y_min,
                  float x_max, float y_max, const char* name, int& nx, int& ny, float& fp,
                  int& status) {
  const std::string n(name);
  io_write("INFO: Fitting " + n + "-Distortion ", status);
  int ier = 0;
  // The leading 0 starts a fresh fit with no knots carried over from the other component; the two
  // 3s ask for cubic splines in X and Y.
  surfit(0, m, f.x.data(), f.y.data(), z, f.w.data(), x_min, x_max, y_min, y_max, 3, 3, s,
         f.nxest, f.nyest, f.nmax, 1.0e-6f, nx, f.tx.data(), ny, f.ty.data(), f.c.data(), fp,
         f.wrk1.data(), f.lwrk1, f.wrk2.data(), f.lwrk2, f.iwrk.data(), f.kwrk, ier);
  if (ier > 10) {
    // A rank-deficient system needs more room than the estimate: give it
    // the length asked for and fit again.
    try {
      f.wrk2.resize(static_cast<std::size_t>(ier));
    } catch (const std::bad_alloc&) {
      st_set(io_no_memory, fit_position, status);
      return ier;
    }
    // The length passed must grow with the array, or the second try would ask for the same room
    // again. The new length stays for the component fitted next.
    f.lwrk2 = ier;
    surfit(0, m, f.x.data(), f.y.data(), z, f.w.data(), x_min, x_max, y_min, y_max, 3, 3, s,
           f.nxest, f.nyest, f.nmax, 1.0e-6f, nx, f.tx.data(), ny, f.ty.data(), f.c.data(), fp,
           f.wrk1.data(), f.lwrk1, f.wrk2.data(), f.lwrk2, f.iwrk.data(), f.kwrk, ier);
  }
  // A code still above 10 after the second try also ends here, with the first warning line alone.
  if (ier > 0) {
    io_write(n == "X" ? "WARNING: Spline fit to X-distortion function failed:"
                      : "WARNING: Spline fit to Y-distortion function failed",
             status);
    if (ier == 1)
      io_write("         Too many spline knots required.", status);
    else if (ier >= 2 && ier <= 5)
      io_write("         Required RMS discrepency too small", status);
    else if (ier == 10)
      io_write("         Invalid calling arguments", status);
    return ier;
  }
  if (ier == -1) {
    io_write("INFO: An interpolating spline has been calculated for the " + n + "-distortion",
             status);
  } else if (ier == -2) {
    io_write("INFO: A weighted least-squares polynomial has been calculated for the", status);
    io_write("      " + n + "-distortion", status);
  } else if (ier < -2) {
    io_write("INFO: A minimum norm least-squares spline from a (numerically) rank", status);
    io_write("      deficient system has been calculated for the " + n + "-distortion", status);
    // For codes below -2 FITPACK gives minus the rank, so the number of coefficients plus the code
    // is the deficiency. With nx = 10, ny = 9 and code -28 it is 6 * 5 - 28 = 2.
    io_write("      The rank deficiency = " + vso_int_field((nx - 4) * (ny - 4) + ier, 6),
             status);
  }
  io_write("INFO: " + n + "-Distortion Spline", status);
  // Of the four knots at each end of a cubic spline three are repeats, so 6 are taken off. The
  // smallest count, 8, gives 2: the two ends of the range.
  io_write("INFO: Number of horizontal/ vertical true knot points = " +
               vso_int_field(nx - 6, 5) + vso_int_field(ny - 6, 5),
           status);
  // With weights of 1, fp is the sum of squared residuals, so this is the RMS residual in the same
  // measure as the target d.
  io_write("INFO: Average position discrepancy = " +
               vso_sci_field(std::sqrt(fp / static_cast<float>(m)), 12, 5),
           status);
  return ier;
}

// The fitted surface as a spline record of exactly its knots and
// coefficients.
bicubic_spline take_spline(int nx, int ny, const std::vector<float>& tx,
                           const std::vector<float>& ty, const std::vector<float>& c) {
  bicubic_spline s;
  s.nx = nx;
  s.ny = ny;
  s.tx.assign(tx.begin(), tx.begin() + nx);
  s.ty.assign(ty.begin(), ty.begin() + ny);
  s.c.assign(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(nx - 4) * (ny - 4));
  return s;
}

}  // namespace

void vso_vensogrid2(int max_xpeaks, int, int nx, int ny, const float* x_peaks,
                    const float* y_peaks, const float* x_distortions, const float* y_distortions,
                    int& m, float* x, float* y, float* zx, float* zy, float* w) {
  m = 0;
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const std::ptrdiff_t k = vso_peak_index(max_xpeaks, i, j);
      // Missing peaks must be left out, or the marker would be fitted as if it were a position.
      if (!vso_peak_found(x_peaks[k])) continue;
      x[m] = x_peaks[k];
      y[m] = y_peaks[k];
      zx[m] = x_distortions[k];
      zy[m] = y_distortions[k];
      w[m] = 1.0f;
      // m is the next free element during the scan and the number of points at its end.
      ++m;
    }
}

// Works on local splines until the end, so an early return leaves the caller's pair alone. A
// return on a bad status before the codes are compared also leaves `fitted` as it was passed.
void vso_vensogrid(int max_xpeaks, int max_ypeaks, int nx, int ny, float d, float x_min,
                   float y_min, float x_max, float y_max, int max_x, int max_y,
                   const float* x_peaks, const float* y_peaks, const float* x_distortions,
                   const float* y_distortions, bool& fitted, bicubic_spline& x_spline,
                   bicubic_spline& y_spline, int& status) {
  if (st_bad(fit_position, status)) return;
  if (peaks_bad(max_xpeaks, max_ypeaks, nx, ny, fit_position, status)) return;

  FitWork f;
  // Allows about half as many knots as peaks plus 8, within nx and max_x but not below 8. If max_x
  // is large enough, nx = 40 gives 28, nx = 12 gives 12 and nx = 5 gives 8, which wins even over a
  // smaller max_x.
  f.nxest = std::max(8, std::min({nx / 2 + 8, nx, max_x}));
  f.nyest = std::max(8, std::min({ny / 2 + 8, ny, max_y}));
  f.nmax = std::max(f.nxest, f.nyest);
  // An upper bound on m, since missing peaks only lower it. A 3 by 3 grid gives 11, raised to 16,
  // the fewest points a bicubic fit takes.
  const int points = std::max(nx * ny + 2, 16);
  f.lwrk1 = surfit_lwrk1(points, 3, 3, f.nxest, f.nyest);
  f.lwrk2 = surfit_lwrk2(3, 3, f.nxest, f.nyest);
  f.kwrk = surfit_kwrk(points, 3, 3, f.nxest, f.nyest);
  const std::size_t coefficients = static_cast<std::size_t>(f.nxest - 4) * (f.nyest - 4);
  try {
    for (std::vector<float>* v : {&f.x, &f.y, &f.zx, &f.zy, &f.w})
      v->resize(static_cast<std::size_t>(points));
    // surfit expects both knot arrays to have the length nmax, even when one direction needs less.
    for (std::vector<float>* v : {&f.tx, &f.ty}) v->resize(static_cast<std::size_t>(f.nmax));
    f.c.resize(coefficients);
    f.wrk1.resize(static_cast<std::size_t>(f.lwrk1));
    f.wrk2.resize(static_cast<std::size_t>(std::max(f.lwrk1, f.lwrk2)));
    f.iwrk.resize(static_cast<std::size_t>(f.kwrk));
  } catch (const std::bad_alloc&) {
    return st_set(io_no_memory, fit_position, status);
  }

  int m = 0;
  vso_vensogrid2(max_xpeaks, max_ypeaks, nx, ny, x_peaks, y_peaks, x_distortions, y_distortions,
                 m, f.x.data(), f.y.data(), f.zx.data(), f.zy.data(), f.w.data());
  // The smoothing limit on the sum of squared residuals. With m = 400 and d = 0.1, s is 4, and
  // sqrt(4 / 400) gives back 0.1.
  const float s = static_cast<float>(m) * d * d;

  int xnx = 0, xny = 0, ynx = 0, yny = 0;
  float fp = 0.0f;
  const int x_code =
      fit_component(f, m, f.zx.data(), s, x_min, y_min, x_max, y_max, "X", xnx, xny, fp, status);
  bicubic_spline new_x;
  // Must be done before the Y fit, which writes over tx, ty and c. A failed X fit does not stop
  // the Y fit, so the user gets the report for both.
  if (x_code <= 0) new_x = take_spline(xnx, xny, f.tx, f.ty, f.c);
  if (status != st_good_value) return;
  const int y_code =
      fit_component(f, m, f.zy.data(), s, x_min, y_min, x_max, y_max, "Y", ynx, yny, fp, status);
  if (status != st_good_value) return;

  fitted = x_code <= 0 && y_code <= 0;
  if (!fitted) return;
  bicubic_spline new_y = take_spline(ynx, yny, f.tx, f.ty, f.c);
  // Needs the new splines before they are moved from. It is a report only: its status does not
  // decide whether they are handed over.
  vso_vensotest(max_xpeaks, max_ypeaks, nx, ny, x_peaks, y_peaks, x_distortions, y_distortions,
                max_x, max_y, new_x, new_y, status);
  x_spline = std::move(new_x);
  y_spline = std::move(new_y);
}

void vso_vensotest(int max_xpeaks, int max_ypeaks, int nx, int ny, const float* x_peaks,
                   const float* y_peaks, const float* x_distortions, const float* y_distortions,
                   int, int, const bicubic_spline& x_spline, const bicubic_spline& y_spline,
                   int& status) {
  if (st_bad(test_position, status)) return;
  if (peaks_bad(max_xpeaks, max_ypeaks, nx, ny, test_position, status)) return;

  struct Extreme {
    float value;
    int i = 0, j = 0;
  };
  // Starting values beyond any expected residual, so the first found peak replaces all four. With
  // no found peak they would be printed as they stand, at grid position 0, 0.
  Extreme low_x{1.7e38f}, high_x{-1.7e38f}, low_y{1.7e38f}, high_y{-1.7e38f};
  auto value_at = [&](const bicubic_spline& sp, float x, float y) {
    float v = 0.0f;
    ma_cal_nbcubspline(static_cast<int>(sp.tx.size()), sp.nx, sp.tx.data(),
                       static_cast<int>(sp.ty.size()), sp.ny, sp.ty.data(),
                       static_cast<int>(sp.c.size()), sp.c.data(), x, y, v, status);
    return v;
  };
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const std::ptrdiff_t k = vso_peak_index(max_xpeaks, i, j);
      if (!vso_peak_found(x_peaks[k])) continue;
      const float rx = value_at(x_spline, x_peaks[k], y_peaks[k]) - x_distortions[k];
      const float ry = value_at(y_spline, x_peaks[k], y_peaks[k]) - y_distortions[k];
      // Tested before the residuals are compared, so a failed evaluation does not become an
      // extreme.
      if (status != st_good_value) return;
      // Four separate tests, since one peak can be both highest and lowest, as the first one is.
      // Strict comparison keeps the earlier peak when values are equal.
      if (rx > high_x.value) high_x = {rx, i, j};
      if (rx < low_x.value) low_x = {rx, i, j};
      if (ry > high_y.value) high_y = {ry, i, j};
      if (ry < low_y.value) low_y = {ry, i, j};
    }

  io_write("INFO: Worst case fit discrepancies  in pixels (spline value - measured)", status);
  auto line = [&](const char* text, const Extreme& e) {
    io_write(std::string(text) + vso_exp_field(e.value, 12, 5) + " at grid position (X/Y) " +
                 vso_int_field(e.i, 4) + vso_int_field(e.j, 4),
             status);
  };
  line("INFO: Lowest X-distortion =  ", low_x);
  line("INFO: Highest X-distortion = ", high_x);
  line("INFO: Lowest Y-distortion =  ", low_y);
  line("INFO: Highest Y-distortion = ", high_y);
}
