// "SURFACE INTERPOLATION": a smoothing bicubic spline through heights
// measured at clicked points, evaluated over the region into the memory.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fitting/fitting_commands.h"
#include "fitting/fitting_kept.h"
#include "formats/codecs/fixed_fields.h"
#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "gui/coordinate_input.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "maths/plane_geometry.h"
#include "maths/region_arithmetic.h"
#include "maths/spline_surface_eval.h"
#include "plot/graphs.h"
#include "plot/page_control.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Length of the four point arrays, and the limit passed to both the click input and the fit, which
// work on those arrays through bare pointers.
constexpr int max_surface_points = 500;
constexpr int surface_window_id = 1;

// The mean of the data over the 3 x 3 pixels round the clicked one, cut at
// element 1 and at the end of the region (the mask is not consulted).
float surface_box_mean(const VsoDataSet& c, float x, float y, int& status) {
  // Pixel coordinates start from 0 at the outer edge of element 1, so 4.3 lies in element 5.
  // Truncation gives 4, and the range 4 to 6 is that element with its neighbours. At 0.3 the lower
  // end 0 is cut to 1, which leaves elements 1 and 2.
  float px = 0.0f, py = 0.0f;
  ma_dc2pixc(c.xmaxdat, c.xendelm, c.x_axis, x, px, status);
  ma_dc2pixc(c.ymaxdat, c.yendelm, c.y_axis, y, py, status);
  const int ix = static_cast<int>(px), iy = static_cast<int>(py);
  const int x1 = std::max(1, ix), x2 = std::min(c.xendelm, ix + 2);
  const int y1 = std::max(1, iy), y2 = std::min(c.yendelm, iy + 2);
  double sum = 0.0;
  int count = 0;
  for (int j = y1; j <= y2; ++j)
    for (int i = x1; i <= x2; ++i) {
      // Elements count from 1 and rows lie xmaxdat apart whatever the region, hence the two
      // subtractions and the stride.
      sum += c.data[static_cast<std::size_t>(j - 1) * c.xmaxdat + (i - 1)];
      ++count;
    }
  // An empty box, its lower end beyond its upper one, gives 0 rather than a division by zero.
  return count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

}  // namespace

// Draws the image, collects the clicked positions, gives each a height through surface_box_mean
// and has ma_sinterpolate write the smoothed surface straight into the memory's data. The region,
// the memory and the window are checked before the user is asked for anything.
void vso_surface(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_SURFACE V0.5";
  const VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  // An X start below 1 is an X fault even when the Y region is faulty too.
  if (c.xstrelm < 1) return st_set(vso_bad_xregion, position, status);
  if (!vso_full_region_ok(position, c, status)) return;
  if (memory.data == nullptr) {
    io_write("WARNING: No memory arrays exist: the command needs the memory", status);
    return;
  }
  // The points are clicked: without the graphics window nothing can be done.
  if (dg_db_system.open != 1 || dg_find_slot(surface_window_id) < 0) {
    io_write("WARNING: The graphics window is needed to click the points of the surface", status);
    return;
  }
  io_write("", status);
  io_write("NOTE: The surface fitting method has been changed since Version 8.*", status);
  io_write("      (Previously polynomials were used, and now bi-cubic splines are", status);
  io_write("      used. Please examine results carefully.)", status);
  io_write("", status);

  gs_2dimage(c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm, c.xendelm,
             c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
  if (status != st_good_value) return;
  io_write("INFO: Control passed to graphics window", status);

  float gx1 = 0.0f, gy1 = 0.0f, gx2 = 1.0f, gy2 = 1.0f;
  gs_inq_guiregion(gx1, gy1, gx2, gy2, status);
  std::vector<float> x(max_surface_points), y(max_surface_points), z(max_surface_points),
      weights(max_surface_points, 1.0f);
  int num_points = 0;
  const std::string help[] = {"Click on X/Y coordinates, defining the surface"};
  gs_inps_fcoordinates(c,
                       {.prompt = "CLICK ON COORDINATES, DEFINING THE SURFACE",
                        .help = help,
                        .max_points = max_surface_points},
                       num_points, x.data(), y.data(), status);
  const std::string returned[] = {"CONTROL RETURNED TO TERMINAL WINDOW"};
  // The prompt is put back under a status of its own, so the graphics window is released even when
  // the click input ended with a bad status; that status is tested only afterwards.
  int drawing = st_good_value;
  gs_prompt(true, returned, gx1, gy1, gx2, gy2, drawing);
  gs_update(drawing);
  if (status != st_good_value) return;
  // The count bounds the loop over the arrays, so it is held to their length.
  num_points = std::clamp(num_points, 0, max_surface_points);
  for (int k = 0; k < num_points; ++k) z[k] = surface_box_mean(c, x[k], y[k], status);

  const std::string closeness_help[] = {
      "Enter required maximum RMS discrepancy between data and fit"};
  const std::string closeness_error[] = {"Enter real number"};
  // The answer of the last run is offered as the default; the new one is kept only once the prompt
  // has ended well.
  float closeness = vso_fitting_kept().surface_closeness;
  io_inpr(true, 0.0f, 1.7e38f, true, "RMS CLOSENESS OF FIT", closeness_help, closeness_error,
          closeness, status);
  if (status != st_good_value) return;
  vso_fitting_kept().surface_closeness = closeness;

  // Starts as failed, so only a fit that sets it to 0 gets past the test below.
  int fit_failed = 1;
  float sum_squares = 0.0f;
  // All weights are 1, so each point counts alike in the sum of squares.
  ma_sinterpolate(0, false, closeness, max_surface_points, num_points, x.data(), y.data(),
                  z.data(), c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                  c.x_axis, c.y_axis, weights.data(), fit_failed, sum_squares, memory.data,
                  status);
  // After a failed fit the memory is neither marked as a result nor given the new title.
  if (status != st_good_value || fit_failed != 0) return;
  // Nothing gives the surface variances: ones left from before are cleared.
  if (memory.variances_exist && memory.variances != nullptr)
    ma_rvalue(memory.xmaxdat, memory.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, 0.0f,
              memory.variances, status);
  vso_result_in_memory(current, memory);
  memory.title = "INTERPOLATED SURFACE";
  // With unit weights this is the plain RMS distance: 20 points with a sum of squares of 80 give
  // 2.
  const double rms = std::sqrt(static_cast<double>(sum_squares) / num_points);
  io_write("INFO: Achieved RMS closeness of fit = " + fio_field_g(rms, 14, 7, false), status);
}
