// The projection-symmetry fit of the beam centre.
#include "diffraction/beam_centre/projection_symmetry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "io_menus/geometry_prompts.h"
#include "display/mask_1d.h"
#include "display/projection_input.h"
#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/transform.h"
#include "graphics/workstations.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "maths/filters.h"
#include "maths/least_squares.h"
#include "maths/plane_geometry.h"
#include "maths/profiles.h"
#include "plot/curve_styles.h"
#include "plot/curves.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/io_state.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// The text goes out as a one-line block and the display is updated at once, because the callers go
// straight on into a calculation.
void prompt(const char* text, int& status) {
  const std::string lines[1] = {text};
  gs_fprompt(lines, status);
  gs_update(status);
}

}  // namespace

// With s = 10, element 3, centred at 2.5, lands at 17.5. Entries outside first..last keep what
// they held, so a caller must draw just that range.
void vso_subprojectfit(int, int first, int last, float symmetry_point, float* positions, int&) {
  for (int i = first; i <= last; ++i)
    positions[i - 1] = 2.0f * symmetry_point - (static_cast<float>(i) - 0.5f);
}

// For s = 5.2 and element 3 the mirror is m = 10.4 - 2.5 = 7.9, so k = 8 and w = 0.4, and the
// residual is d(3) - (0.6 d(8) + 0.4 d(9)). The model array therefore receives differences, not a
// modelled profile.
void vso_fun1dsymmetry(bool mask_flag, int xmaxdat, int, const float* data, const bool* mask,
                       int xstrelm, int ystrelm, int xendelm, int, void*, void*, void*, void*, int,
                       const float* parameters, int, int, bool, int& termination, float* model,
                       int&) {
  const std::size_t row = static_cast<std::size_t>(ystrelm - 1) * static_cast<std::size_t>(xmaxdat);
  const float* d = data + row;
  float* r = model + row;
  // A false flag or a null mask leaves this null, and off() then answers false for each element.
  const bool* masked = mask_flag && mask != nullptr ? mask + row : nullptr;
  const auto off = [&](int k) { return masked != nullptr && masked[k - 1]; };
  const float s = parameters[0];
  // NaN marks the elements still without a residual. They can be filled only after the loop, when
  // the mean is known.
  constexpr float no_pair = std::numeric_limits<float>::quiet_NaN();

  float sum = 0.0f;
  int count = 0;
  float low = std::numeric_limits<float>::max(), high = -low;
  for (int i = xstrelm; i <= xendelm; ++i) {
    r[i - 1] = no_pair;
    if (off(i)) continue;
    low = std::min(low, d[i - 1]);
    high = std::max(high, d[i - 1]);
    // Element k is centred at k - 0.5: the pair k, k + 1 brackets m when
    // k - 0.5 <= m <= k + 0.5. Tested as reals first, so that a wild trial
    // value never reaches the integer conversion.
    const float m = 2.0f * s - (static_cast<float>(i) - 0.5f);
    // The mirror has to lie between the centres of the first and last elements. The test is
    // negated so that a NaN trial value is turned away too.
    if (!(m >= static_cast<float>(xstrelm) - 0.5f && m <= static_cast<float>(xendelm) - 0.5f))
      continue;
    int k = static_cast<int>(std::floor(m + 0.5f));
    // A mirror exactly on the last centre gives k = xendelm. Moved back by one, w becomes 1 and
    // the last element alone supplies the value, with no read beyond the region.
    if (k >= xendelm) k = xendelm - 1;
    // k drops below xstrelm when the region is a single element. One masked neighbour is enough to
    // reject the pair, since its value would enter the interpolation.
    if (k < xstrelm || off(k) || off(k + 1)) continue;
    const float w = m - (static_cast<float>(k) - 0.5f);
    const float residual = d[i - 1] - (d[k - 1] * (1.0f - w) + d[k] * w);
    r[i - 1] = residual;
    sum += std::fabs(residual);
    ++count;
  }
  // Without any pair every element costs more than any overlap could.
  const float fill = count > 0 ? sum / static_cast<float>(count)
                               : (high >= low ? high - low : 0.0f) + 1.0f;
  // The fill stops a trial point with little overlap from looking good merely because few elements
  // are compared. Residuals 2 and -4 give the others 3; with no pair at all and data from 10 to
  // 50, each element gets 41.
  for (int i = xstrelm; i <= xendelm; ++i)
    if (std::isnan(r[i - 1])) r[i - 1] = fill;
  termination = 0;
}

// Hands the profile to the general fit as an image one row high. The result is written only after
// the fit returns a good status, so a failure leaves symmetry_point untouched.
void vso_lsq1dsymmetry(int xmaxdat, int first, int last, const float* profile, const bool* mask,
                       float& symmetry_point, int& status) {
  constexpr const char* position = "Subroutine VSO_LSQ1DSYMMETRY V0.1";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (first < 1 || first > last || last > xmaxdat) return st_set(vso_bad_xregion, position, status);

  // Midway between the outer element centres, first - 0.5 and last - 0.5: elements 1 to 10 start
  // the fit at 5.0.
  float parameters[1] = {static_cast<float>(first + last - 1) * 0.5f};
  const float scales[1] = {5.0f};
  const int constraints[1] = {0};
  // As long as the whole profile, not just first..last, because the model function writes at the
  // element's own index.
  std::vector<float> model(static_cast<std::size_t>(xmaxdat));
  int fit_result = 0, calls = 0;
  float sum_squares = 0.0f;
  const float no_sigma = 0.0f;
  ma_modelfit_own_units(0, vso_fun1dsymmetry, true, false, false, xmaxdat, 1, profile, mask,
                        &no_sigma, first, 1, last, 1, 1, 300, 1e-5f, 100.0f, 5e-7f, nullptr,
                        nullptr, nullptr, nullptr, 1, constraints, scales, xmaxdat, 1, true,
                        parameters, model.data(), fit_result, calls, sum_squares, status);
  if (status != st_good_value) return;
  // A positive fit result is reported but is not an error: the parameter reached so far is still
  // returned.
  if (fit_result > 0) io_write("WARNING: Problem fitting the symmetry centre", status);
  symmetry_point = parameters[0];
}

// Changes coordinates on the way: the fit works in bins along the projection, the corners are in
// pixels, the user confirms in data coordinates, and metres come last.
void vso_projectfit(bool mask_shown, const VsoDataSet& c, float& x_beam, float& y_beam,
                    int& status) {
  constexpr const char* position = "Subroutine VSO_PROJECTFIT V0.2";
  if (st_bad(position, status)) return;
  if (!vso_dimensions_ok(position, c, status)) return;

  float xc[6] = {}, yc[6] = {};
  vso_inp_projection(c, {.mask_shown = mask_shown}, xc, yc, status);
  if (status != st_good_value) return;

  const std::size_t length = static_cast<std::size_t>(c.xmaxdat);
  std::vector<float> projected(length), smoothed(length), positions(length), weights(length);
  prompt("CALCULATING PROJECTION (this may take a while)", status);
  // The bin is the mean pixel size, so one profile element spans about one pixel even when pixels
  // are not square. The same value turns s back into a length below.
  const float bin = (c.x_pixel_size + c.y_pixel_size) * 0.5f;
  bool truncated = false;
  int n = 0;
  ma_projection(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.data, nullptr,
                c.x_pixel_size, c.y_pixel_size, xc, yc, 0, false, bin, c.xmaxdat, truncated, n,
                positions.data(), projected.data(), nullptr, weights.data(), status);
  if (status != st_good_value) return;
  if (n < 3) {
    io_write("WARNING: The projection is too short to show a symmetry", status);
    return st_set(vso_bad_xregion, position, status);
  }
  ma_tophatcon(c.xmaxdat, 1, projected.data(), 1, 1, n, 1, 5, 1, false, c.xmaxdat, 1,
               smoothed.data(), status);
  if (status != st_good_value) return;

  // The centre of the single row, following the i - 0.5 convention.
  const float y_axis_one = 0.5f;
  if (dg_window_drawable())
    gs_mplot(false, c.xmaxdat, 1, smoothed.data(), nullptr, positions.data(), &y_axis_one, 1, 1,
             n, 1, "Projection", "Pixels", c.ylabel, c.zlabel, status);
  // One byte per element for the mask editor and the engine.
  const auto mask_1d = std::make_unique<bool[]>(length);
  int first = 1, last = n, y_first = 1, y_last = 1;
  vso_1dmask(true, c.xmaxdat, 1, n, 1, smoothed.data(), positions.data(), &y_axis_one,
             "MASK OUT POINTS TO IGNORE", "Pixels", c.ylabel, c.zlabel, c.x_pixel_size,
             c.y_pixel_size, first, y_first, last, y_last, mask_1d.get(), status);
  if (status != st_good_value) return;
  // first is clamped before last because it is the lower bound for last. With n = 100, a returned
  // range of 120 to 90 becomes 100 to 100, which passes the range check of the fit.
  first = std::clamp(first, 1, n);
  last = std::clamp(last, first, n);

  prompt("OPTIMISING SYMMETRY POINT", status);
  float s = 0.0f;
  vso_lsq1dsymmetry(c.xmaxdat, first, last, smoothed.data(), mask_1d.get(), s, status);
  if (status != st_good_value) return;

  if (dg_window_drawable()) {
    float x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    gs_inq_dddr(x1, y1, x2, y2, status);
    dg_clipwindow(x1, y1, x2, y2, status);
    dg_clip(true, status);
    gs_linestyle(4, 1.0f, 3, status);
    gs_line(s, y1, s, y2, status);
    // The bin positions are overwritten here, as nothing later needs them. Plotting the unchanged
    // smoothed values at the mirrored places lays the reflected profile over the original, so the
    // user can judge the match.
    vso_subprojectfit(c.xmaxdat, first, last, s, positions.data(), status);
    gs_set_curvemarkers(3, 1, 5, 1.0f, status);
    gs_markers(c.xmaxdat, first, last, positions.data(), smoothed.data(), 3, status);
    dg_clip(false, status);
    const std::string go_on[1] = {"CLICK TO CONTINUE"};
    // A macro cannot click: it is shown and passed.
    if (io_dbdb.inmacro)
      gs_fprompt(go_on, status);
    else
      gs_continue(go_on, status);
    // Puts the image back in place of the profile before the user is asked to confirm a centre on
    // it.
    gs_mplot(mask_shown, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis, c.xstrelm,
             c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
  }
  if (status != st_good_value) return;

  // s is a distance along the line in bins; carried from the middle of the
  // region's start side along its centre line.
  const float p1x = (xc[0] + xc[3]) * 0.5f, p1y = (yc[0] + yc[3]) * 0.5f;
  const float dx = (xc[1] + xc[2]) * 0.5f - p1x, dy = (yc[1] + yc[2]) * 0.5f - p1y;
  // Measured with each pixel size on its own axis, because a line across non-square pixels has no
  // single length per pixel.
  const float line_length = std::hypot(c.x_pixel_size * dx, c.y_pixel_size * dy);
  // With s = 50, a bin of 0.0001 and a line of 0.02, the fraction is 0.25: a quarter of the way
  // from the start side to the end side.
  const float fraction = s * bin / line_length;
  float x_data = 0.0f, y_data = 0.0f;
  ma_pc2dc(c.xmaxdat, c.xendelm, c.x_axis, p1x + dx * fraction, x_data, status);
  ma_pc2dc(c.ymaxdat, c.yendelm, c.y_axis, p1y + dy * fraction, y_data, status);
  vso_inp_beamcentre(true, x_data, y_data, status);
  if (status != st_good_value) return;
  // The caller's centre is first touched here, once the confirmation has succeeded.
  x_beam = x_data * c.x_pixel_size;
  y_beam = y_data * c.y_pixel_size;
}
