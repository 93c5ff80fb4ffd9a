// Distortion images: the peak distortions, the fit residuals and the fitted
// distortion as 2-D images.
#include "detector/calibration/distortion_images.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "detector/calibration/grid_peaks.h"
#include "detector/calibration/number_fields.h"
#include "detector/detector_kept.h"
#include "detector/spline/valid_region.h"
#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "maths/plane_geometry.h"
#include "maths/region_arithmetic.h"
#include "maths/region_check.h"
#include "maths/spline_surface_eval.h"
#include "plot/graphs.h"
#include "services/memory.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// The component question; true for X.
void ask_component(const char* prompt, const char* help, const char* error, bool& x_wanted,
                   int& status) {
  // io_inpl takes its help and error texts as arrays, so each single line is wrapped in a
  // one-element array. x_wanted goes in as the default answer and comes back as the reply.
  const std::string help_line[] = {help};
  const std::string error_line[] = {error};
  io_inpl(true, false, true, true, prompt, help_line, error_line, x_wanted, status);
}

constexpr const char* yes_no = "Enter \"YES\" or \"NO\"";
constexpr const char* in_range = "Value must be within given range";
constexpr const char* x_or_y = "Enter \"YES\" for X-distortion, \"NO\" for Y-distortion ";

// A grid image needs the memory to hold the whole grid.
bool memory_too_small(int nx, int ny, const VsoDataSet& memory, const char* position,
                      int& status) {
  // The test is against the allocated dimensions of the memory, not its active region, because
  // grid images are written from element (1, 1) whatever region was set before.
  if (nx <= memory.xmaxdat && ny <= memory.ymaxdat) return false;
  io_write("WARNING: The memory arrays are too small to hold the grid of peaks", status);
  // When both directions are too small only the x fault is set. The warning text is the same for
  // either.
  st_set(nx > memory.xmaxdat ? ma_bad_xregion : ma_bad_yregion, position, status);
  return true;
}

bool peak_arguments_bad(int max_xpeaks, int max_ypeaks, int nx, int ny, const char* position,
                        int& status) {
  // The chain reports the first fault only, and tests each array dimension before the peak count
  // that is compared with it. With max_xpeaks 0 and nx 0 the caller gets the dimension fault, not
  // the region one.
  if (max_xpeaks < 1) st_set(vso_bad_xdim, position, status);
  else if (max_ypeaks < 1) st_set(vso_bad_ydim, position, status);
  else if (nx < 1 || nx > max_xpeaks) st_set(vso_bad_xregion, position, status);
  else if (ny < 1 || ny > max_ypeaks) st_set(vso_bad_yregion, position, status);
  else return false;
  return true;
}

}  // namespace

void vso_display1(int nx, int ny, float* x_axis, float* y_axis) {
  // Elements count from 1 and the C++ arrays from 0, hence i - 1. For nx = 3 the axis holds 0.5,
  // 1.5, 2.5. The caller must supply at least nx and ny elements.
  for (int i = 1; i <= nx; ++i) x_axis[i - 1] = static_cast<float>(i) - 0.5f;
  for (int j = 1; j <= ny; ++j) y_axis[j - 1] = static_cast<float>(j) - 0.5f;
}

void vso_display2ddistortion(int max_xpeaks, int max_ypeaks, int nx, int ny,
                             const float* x_distortions, const float* y_distortions,
                             int& status) {
  static constexpr const char* position = "Subroutine VSO_DISPLAY2DDISTORTION V0.2";
  // A reference into the detector's kept state, so the answer given here is the default offered at
  // the next call.
  bool& x_wanted = vso_detector_kept().display_x_wanted;
  if (st_bad(position, status)) return;
  if (peak_arguments_bad(max_xpeaks, max_ypeaks, nx, ny, position, status)) return;
  // Tested before the question, so the user is not asked to choose a component that cannot be
  // drawn. No fault is set here: the caller sees a warning, not a failed command.
  if (dg_db_system.open != 1 || dg_find_slot(1) < 0) {
    io_write("WARNING: Graphics system is turned off. You must \"EXIT\" and restart VENSO",
             status);
    return;
  }
  ask_component("DISPLAY X-DISTORTION", x_or_y, in_range, x_wanted, status);
  if (status != st_good_value) return;
  std::vector<float> x_axis(static_cast<std::size_t>(nx)), y_axis(static_cast<std::size_t>(ny));
  vso_display1(nx, ny, x_axis.data(), y_axis.data());
  // The distortion arrays keep their full row length max_xpeaks while the axes hold only nx and ny
  // values, so both the dimensions and the region 1..nx by 1..ny have to be passed.
  gs_2dimage(max_xpeaks, max_ypeaks, x_wanted ? x_distortions : y_distortions, x_axis.data(),
             y_axis.data(), 1, 1, nx, ny, x_wanted ? "2-D X-Distortion" : "2-D Y-Distortion",
             "Horizontal Peaks", "Vertical Peaks",
             x_wanted ? "X-Distortion in pixels (Ideal - Measured)"
                      : "Y-Distortion in pixels (Ideal - Measured)",
             status);
}

void vso_dist2mem(int max_xpeaks, int max_ypeaks, int nx, int ny, const float* x_distortions,
                  const float* y_distortions, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_DIST2MEM V0.2";
  bool& x_wanted = vso_detector_kept().copy_x_wanted;
  if (st_bad(position, status)) return;
  if (peak_arguments_bad(max_xpeaks, max_ypeaks, nx, ny, position, status)) return;
  if (memory_too_small(nx, ny, memory, position, status)) return;
  // The question works on a copy, and the kept default is replaced only once the status is good.
  // An escape therefore leaves the next default as it was.
  bool answer = x_wanted;
  ask_component("STORE X-DISTORTION IN MEMORY", x_or_y, yes_no, answer, status);
  if (status != st_good_value) return;
  x_wanted = answer;
  // The copy also changes the row length, from max_xpeaks in the peak arrays to memory.xmaxdat in
  // the memory. A plain block copy would shear the image whenever the two differ.
  ma_rcopy(max_xpeaks, max_ypeaks, x_wanted ? x_distortions : y_distortions, 1, 1, nx, ny,
           memory.xmaxdat, memory.ymaxdat, memory.data, status);
  if (status != st_good_value) return;
  // Title, labels, size and region are set only after the copy has succeeded, so they do not
  // describe values that were never stored.
  memory.title = x_wanted ? "2-D X-Distortion" : "2-D Y-Distortion";
  memory.xlabel = "Horizontal Grid Holes";
  memory.ylabel = "Vertical Grid Holes";
  memory.zlabel = x_wanted ? "X-Distortion in pixels (Ideal - Measured)"
                           : "Y-Distortion in pixels (Ideal - Measured)";
  memory.xnumdat = nx;
  memory.ynumdat = ny;
  memory.xstrelm = memory.ystrelm = 1;
  memory.xendelm = nx;
  memory.yendelm = ny;
  vso_display1(nx, ny, memory.x_axis, memory.y_axis);
}

void vso_residuals(int max_xpeaks, int max_ypeaks, int nx, int ny, const float* x_peaks,
                   const float* y_peaks, const float* x_distortions, const float* y_distortions,
                   const bicubic_spline& x_spline, const bicubic_spline& y_spline,
                   VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_RESIDUALS V0.2";
  bool& x_wanted = vso_detector_kept().residuals_x_wanted;
  if (!vso_dimensions_ok(position, memory, status)) return;
  if (peak_arguments_bad(max_xpeaks, max_ypeaks, nx, ny, position, status)) return;
  if (memory_too_small(nx, ny, memory, position, status)) return;
  bool answer = x_wanted;
  ask_component("CALCULATE X-RESIDUALS",
                "Enter \"YES\" for X-distortion fit residuals, \"NO\" for Y-distortion", yes_no,
                answer, status);
  if (status != st_good_value) return;
  x_wanted = answer;
  // Spline and measured values must be chosen by the same flag; mixing components would still give
  // plausible-looking numbers.
  const bicubic_spline& sp = x_wanted ? x_spline : y_spline;
  const float* measured = x_wanted ? x_distortions : y_distortions;

  // Formed aside first: a spline that cannot be evaluated leaves the memory.
  std::vector<float> residuals(static_cast<std::size_t>(nx) * ny, 0.0f);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      // The peak arrays are indexed with their allocated row length max_xpeaks, whereas residuals
      // is packed with row length nx. The two indices are not interchangeable.
      const std::ptrdiff_t k = vso_peak_index(max_xpeaks, i, j);
      // A missing peak keeps the 0.0 the vector was filled with, so in the image it looks the same
      // as a perfect fit.
      if (!vso_peak_found(x_peaks[k])) continue;
      float value = 0.0f;
      // The spline is evaluated at the peak's measured position, not at its grid number (i, j).
      ma_cal_nbcubspline(static_cast<int>(sp.tx.size()), sp.nx, sp.tx.data(),
                         static_cast<int>(sp.ty.size()), sp.ny, sp.ty.data(),
                         static_cast<int>(sp.c.size()), sp.c.data(), x_peaks[k], y_peaks[k],
                         value, status);
      if (status != st_good_value) return;
      // Positive where the fit lies above the measurement: a spline value of 1.30 against a
      // measured 1.25 stores 0.05.
      residuals[static_cast<std::size_t>(j - 1) * nx + (i - 1)] = value - measured[k];
    }
  // The source dimensions are nx and ny because residuals is packed. With nx = 3, peak (2, 2) is
  // at offset 4 there; in a memory with rows of 10 it goes to offset 11.
  ma_rcopy(nx, ny, residuals.data(), 1, 1, nx, ny, memory.xmaxdat, memory.ymaxdat, memory.data,
           status);
  if (status != st_good_value) return;
  memory.xstrelm = memory.ystrelm = 1;
  memory.xendelm = nx;
  memory.yendelm = ny;
  memory.title = x_wanted ? "X-DISTORTION FIT RESIDUALS" : "Y-DISTORTION FIT RESIDUALS";
  // These axes carry the peak numbers themselves, 1, 2, 3, and not the half-offset positions of
  // vso_display1.
  for (int i = 1; i <= nx; ++i) memory.x_axis[i - 1] = static_cast<float>(i);
  for (int j = 1; j <= ny; ++j) memory.y_axis[j - 1] = static_cast<float>(j);
}

void vso_cal_distortion(const VsoDistortionFunction& function, const VsoDataSet& current,
                        VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_CAL_DISTORTION V0.3";
  bool& x_wanted = vso_detector_kept().spline_image_x_wanted;
  if (st_bad(position, status)) return;
  const int xmaxdat = current.xmaxdat, ymaxdat = current.ymaxdat;
  const int xs = current.xstrelm, ys = current.ystrelm;
  const int xe = current.xendelm, ye = current.yendelm;
  // The memory must be at least as large as the current arrays, not just the region, since the
  // region's element numbers are reused unchanged in the memory.
  if (xmaxdat < 1 || memory.xmaxdat < xmaxdat) return st_set(vso_bad_xdim, position, status);
  if (ymaxdat < 1 || memory.ymaxdat < ymaxdat) return st_set(vso_bad_ydim, position, status);
  if (xs < 1 || xs > xe || xe > xmaxdat) return st_set(vso_bad_xregion, position, status);
  if (ys < 1 || ys > ye || ye > ymaxdat) return st_set(vso_bad_yregion, position, status);
  bool answer = x_wanted;
  ask_component("CALCULATE X-DISTORTION", x_or_y, in_range, answer, status);
  if (status != st_good_value) return;
  x_wanted = answer;

  int cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
  // cx1..cx2 by cy1..cy2 becomes the part of the region where the spline may be evaluated. A first
  // element beyond the last means no overlap, and must be refused before cx1 and cy1 are used as
  // indices below.
  vso_spline_valid_region(function, xmaxdat, ymaxdat, current.x_axis, current.y_axis, xs, ys, xe,
                          ye, cx1, cy1, cx2, cy2, status);
  if (status != st_good_value) return;
  if (cx1 > cx2) return st_set(vso_bad_xregion, position, status);
  if (cy1 > cy2) return st_set(vso_bad_yregion, position, status);

  // The spline is tried on one point first, so that one that cannot be
  // evaluated leaves the memory as it was. The region's pixels outside the
  // valid region then hold 0.0 rather than what the memory held before.
  const bicubic_spline& sp = x_wanted ? function.x_distortion : function.y_distortion;
  float probe = 0.0f;
  ma_cal_nbcubspline(static_cast<int>(sp.tx.size()), sp.nx, sp.tx.data(),
                     static_cast<int>(sp.ty.size()), sp.ny, sp.ty.data(),
                     static_cast<int>(sp.c.size()), sp.c.data(), current.x_axis[cx1 - 1],
                     current.y_axis[cy1 - 1], probe, status);
  if (status != st_good_value) return;
  const int mx = memory.xmaxdat, my = memory.ymaxdat;
  // Four strips frame the valid rectangle without overlapping it or each other. For region 1..10
  // by 1..10 and valid 3..8 by 4..9, rows 1..3 and row 10 are cleared at full width, then columns
  // 1..2 and 9..10 for rows 4..9 only. Each condition skips a strip that would be empty.
  if (ys < cy1) ma_rvalue(mx, my, xs, ys, xe, cy1 - 1, 0.0f, memory.data, status);
  if (cy2 < ye) ma_rvalue(mx, my, xs, cy2 + 1, xe, ye, 0.0f, memory.data, status);
  if (xs < cx1) ma_rvalue(mx, my, xs, cy1, cx1 - 1, cy2, 0.0f, memory.data, status);
  if (cx2 < xe) ma_rvalue(mx, my, cx2 + 1, cy1, xe, cy2, 0.0f, memory.data, status);
  // Values are laid out with the memory's dimensions, but coordinates come from the current axes.
  // A fault left by the fills above stops this call at its opening status test.
  vso_cal2_distortion(cx1, cy1, cx2, cy2, sp, mx, my, current.x_axis, current.y_axis,
                      memory.data, status);
  if (status != st_good_value) return;
  // The full region is recorded, including the zeroed margins, not just the valid rectangle.
  memory.xstrelm = xs;
  memory.ystrelm = ys;
  memory.xendelm = xe;
  memory.yendelm = ye;
  memory.title = x_wanted ? "X-Distortion Spline Function" : "Y-Distortion Spline Function";
  // Copied from element 1 and not from xs, so axis element i still belongs to data column i.
  std::copy(current.x_axis, current.x_axis + xe, memory.x_axis);
  std::copy(current.y_axis, current.y_axis + ye, memory.y_axis);
}

void vso_cal2_distortion(int first_x, int first_y, int last_x, int last_y,
                         const bicubic_spline& spline, int xmaxdat, int ymaxdat,
                         const float* x_axis, const float* y_axis, float* values, int& status) {
  static constexpr const char* position = "Subroutine VSO_CAL2_DISTORTION V0.2";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  if (first_x < 1 || first_x > last_x || last_x > xmaxdat)
    return st_set(vso_bad_xregion, position, status);
  if (first_y < 1 || first_y > last_y || last_y > ymaxdat)
    return st_set(vso_bad_yregion, position, status);
  float start = 0.0f, cpu = 0.0f;
  io_times(start, cpu, status);
  std::vector<float> x_basis, y_basis;
  std::vector<int> x_intervals, y_intervals;
  try {
    // A cubic spline has four non-zero basis functions at any point, so each column and each row
    // needs four values. The arrays run to last_x and last_y, not the width of the rectangle:
    // columns 101..200 take 800 basis values and 200 interval numbers.
    x_basis.resize(4 * static_cast<std::size_t>(last_x));
    y_basis.resize(4 * static_cast<std::size_t>(last_y));
    x_intervals.resize(static_cast<std::size_t>(last_x));
    y_intervals.resize(static_cast<std::size_t>(last_y));
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes an ordinary status fault, raised before anything is written to
    // values.
    return st_set(io_no_memory, position, status);
  }
  // Basis values and intervals are held per column and per row, not per pixel, which is what makes
  // one grid call cheaper than separate point evaluations.
  ma_cal_2dncubspline(1, static_cast<int>(spline.tx.size()), spline.nx, spline.tx.data(),
                      static_cast<int>(spline.ty.size()), spline.ny, spline.ty.data(),
                      static_cast<int>(spline.c.size()), spline.c.data(), xmaxdat, x_axis,
                      ymaxdat, y_axis, first_x, first_y, last_x, last_y, 4 * last_x, 4 * last_y,
                      values, x_basis.data(), y_basis.data(), x_intervals.data(),
                      y_intervals.data(), status);
  if (status != st_good_value) return;
  float end = 0.0f;
  io_times(end, cpu, status);
  io_write("INFO: Time for calculation = " + vso_fixed_field(end - start, 12, 2) + " seconds",
           status);
}
