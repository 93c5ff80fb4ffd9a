// Straight and arc slices of the displayed image into a one-row profile in
// the memory, shown at once in the interactive x/y graph.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "display/display_tools.h"
#include "graphics/devices.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "maths/plane_geometry.h"
#include "maths/profiles.h"
#include "plot/plot_settings.h"
#include "plot_dialogues/interactive_graph.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// Turns points clicked on the image into a one-row profile in the memory. Both slice commands take
// the same path: ask for the points, convert them from data to pixel coordinates, sample the
// values, sample the variances along the same path if there are any, and hand both to
// vso_store_profile. That function alone writes the memory, after its checks, so a cancelled or
// failed slice leaves the earlier contents in place. With a window open it then shows the stored
// row as a graph.
const std::string slice_help[1] = {"Click on 2 X/Y coordinates, to define slice"};
const std::string arc_help[6] = {"In order to define an arc, three coordinates must",
                                 "be input in the following order: starting point,",
                                 "a point on the arc, and the end point. Note that",
                                 "changing the order of the first and third point",
                                 "will result in the 1-D slice being the opposite", "way round."};

// Clicked points over the image of the region; false (status good) when the
// input was cancelled or gave fewer than `wanted` points.
bool clicked(const VsoDataSet& c, const char* prompt, io_lines help, int wanted, bool join,
             float* x, float* y, int& status) {
  int given = wanted;
  gs_inps_fcoordinates(c, {.prompt = prompt, .help = help, .draw = join, .max_points = wanted},
                       given, x, y, status);
  // A cancel is turned back into a good status, so the command ends quietly and its caller sees no
  // error.
  if (status == st_escape_value) {
    st_def_system(status);
    return false;
  }
  if (status != st_good_value) return false;
  if (given < wanted) {
    io_write("WARNING: Not enough coordinates were entered; nothing is calculated", status);
    return false;
  }
  return true;
}

// The sampling routines work in pixel coordinates, so clicked points must pass through here first.
// The axis lengths given are the defined elements, not the full array sizes.
void to_pixels(const VsoDataSet& c, float x, float y, float& px, float& py, int& status) {
  ma_dc2pixc(c.xmaxdat, c.xnumdat, c.x_axis, x, px, status);
  ma_dc2pixc(c.ymaxdat, c.ynumdat, c.y_axis, y, py, status);
}

}  // namespace

// The size of values is the length of the stored row, so callers trim it to the points really
// sampled. Both refusals come before the first write. The prefix goes in front of the image title,
// while the name appears only in the message.
void vso_store_profile(const std::string& prefix, const std::string& name, VsoDataSet& current,
                       VsoDataSet& memory, const std::vector<float>& values,
                       const std::vector<float>& variances, int& status) {
  if (st_bad("Subroutine VSO_STORE_PROFILE V0.1", status)) return;
  const VsoDataSet& c = current;
  const int n = static_cast<int>(values.size());
  if (n < 1) {
    io_write("WARNING: The profile holds no points; the memory is not changed", status);
    return;
  }
  if (memory.data == nullptr || memory.x_axis == nullptr || n > memory.xmaxdat) {
    io_write("WARNING: The memory arrays do not exist; nothing was written into the memory",
             status);
    return;
  }
  // The test for equal lengths keeps the index k within variances; a variance profile of another
  // length is dropped and the values are stored alone.
  const bool with_variances = c.variances_exist && memory.variances != nullptr &&
                              variances.size() == values.size();
  for (int k = 0; k < n; ++k) {
    // Positions are pixel centres counted along the profile: three values get 0.5, 1.5 and 2.5.
    memory.x_axis[k] = static_cast<float>(k) + 0.5f;
    memory.data[k] = values[static_cast<std::size_t>(k)];
    if (with_variances) memory.variances[k] = variances[static_cast<std::size_t>(k)];
  }
  // The region becomes the whole new row, counted from 1 with both ends included, so that a region
  // left by earlier contents cannot reach past the n points.
  memory.xnumdat = n;
  memory.ynumdat = 1;
  memory.xstrelm = 1;
  memory.ystrelm = 1;
  memory.xendelm = n;
  memory.yendelm = 1;
  memory.title = prefix + std::string(used_part(c.title));
  memory.xlabel = "Pixels";
  memory.ylabel = "Not defined";
  memory.zlabel = c.zlabel;
  memory.x_pixel_size = c.x_pixel_size;
  memory.y_pixel_size = c.y_pixel_size;
  memory.defined = true;
  io_write("INFO: The \"" + name + "\" is stored in the memory", status);

  // Without a window there is no graph to look at.
  if (!dg_window_open()) return;
  // The variances are kept; the graph shows their roots as error bars.
  std::vector<float> errors;
  if (with_variances) {
    errors.resize(values.size());
    // fmax turns a negative variance, and also a NaN, into 0 before the root is taken.
    for (std::size_t k = 0; k < errors.size(); ++k)
      errors[k] = std::sqrt(std::fmax(variances[k], 0.0f));
  }
  // The error bar setting outlives this graph, so it is read before the change and put back
  // afterwards.
  bool x_errors = false, y_errors = false;
  gs_inq_errorbars(x_errors, y_errors, status);
  gs_set_errorbars(false, with_variances, status);
  // The addresses of first and n pass the element range 1 to n as arrays of one entry, for a
  // single curve.
  const int first = 1;
  const float* e = with_variances ? errors.data() : nullptr;
  gs_int_xyegraph(memory.xmaxdat, 1, 1, &first, &n, memory.x_axis, memory.data, nullptr, nullptr,
                  e, e, memory.title, memory.xlabel, memory.zlabel, status);
  // A fresh status lets the setting be put back even when the graph ended with a bad one.
  int restore = st_good_value;
  gs_set_errorbars(x_errors, y_errors, restore);
}

void vso_slice(VsoDataSet& current, VsoDataSet& memory, int& status) {
  constexpr const char* position = "Subroutine VSO_SLICE V0.5";
  if (!vso_dimensions_ok(position, current, status)) return;
  const VsoDataSet& c = current;
  float x[2] = {}, y[2] = {};
  if (!clicked(c, "ENTER ENDS OF SLICE (TWO COORDINATES)", slice_help, 2, true, x, y, status))
    return;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  to_pixels(c, x[0], y[0], x1, y1, status);
  to_pixels(c, x[1], y[1], x2, y2, status);

  // The buffers have the same length as the point limit given to ma_slice, so a long slice cannot
  // run past them.
  const auto max_points = static_cast<std::size_t>(c.xmaxdat);
  std::vector<float> axis(max_points), values(max_points), errors(max_points);
  bool truncated = false;
  int n = 0;
  ma_slice(c.xmaxdat, c.ymaxdat, c.data, c.variances, x1, y1, x2, y2, 0, false, c.xmaxdat,
           truncated, n, axis.data(), values.data(), errors.data(), status);
  std::vector<float> variances;
  if (c.variances_exist && c.variances != nullptr && status == st_good_value) {
    // Sampled like the values: the pixels' own variances.
    variances.resize(max_points);
    int m = 0;
    // The same end points and limit as for the values make variance k belong to value k. The call
    // overwrites axis and errors, which does no harm because neither is stored.
    ma_slice(c.xmaxdat, c.ymaxdat, c.variances, nullptr, x1, y1, x2, y2, 0, false, c.xmaxdat,
             truncated, m, axis.data(), variances.data(), errors.data(), status);
    variances.resize(static_cast<std::size_t>(m));
  }
  if (status != st_good_value) return;
  // Without this cut the unused tail of the buffer would be stored too: 120 points in a buffer of
  // 1000 would give a row of 1000.
  values.resize(static_cast<std::size_t>(n));
  vso_store_profile("1-D Slice: ", "Slice", current, memory, values, variances, status);
}

// The points keep the order start, middle, end all the way to the sampling, because exchanging the
// first and the last reverses the profile.
void vso_arcslice(VsoDataSet& current, VsoDataSet& memory, int& status) {
  constexpr const char* position = "Subroutine VSO_ARCSLICE V0.5";
  if (!vso_dimensions_ok(position, current, status)) return;
  const VsoDataSet& c = current;
  float x[3] = {}, y[3] = {};
  if (!clicked(c, "ENTER ARC THREE COORDINATES (START, MIDDLE, END)", arc_help, 3, false, x, y,
               status))
    return;
  float px[3] = {}, py[3] = {};
  for (int k = 0; k < 3; ++k) to_pixels(c, x[k], y[k], px[k], py[k], status);
  int state = 0;
  float xc = 0, yc = 0, radius = 0;
  // The circle is found in pixel coordinates, where the sampling follows it; with axes of
  // different scales a circle in data coordinates would be an ellipse in pixels.
  ma_cal_circentre(px[0], py[0], px[1], py[1], px[2], py[2], state, xc, yc, radius, status);
  if (status != st_good_value) return;
  if (state != 0) {
    io_write("WARNING: The three points define no arc (two coincide or all lie on one line)",
             status);
    return;
  }

  const auto max_points = static_cast<std::size_t>(c.xmaxdat);
  std::vector<float> axis(max_points), values(max_points), errors(max_points);
  bool truncated = false;
  int n = 0;
  ma_arcslice(c.xmaxdat, c.ymaxdat, c.data, nullptr, px[0], py[0], px[1], py[1], px[2], py[2], xc,
              yc, 0, false, c.xmaxdat, truncated, n, axis.data(), values.data(), errors.data(),
              status);
  std::vector<float> variances;
  if (c.variances_exist && c.variances != nullptr && status == st_good_value) {
    // m is counted apart from n, and vso_store_profile compares the two lengths before it uses the
    // variances.
    variances.resize(max_points);
    int m = 0;
    ma_arcslice(c.xmaxdat, c.ymaxdat, c.variances, nullptr, px[0], py[0], px[1], py[1], px[2],
                py[2], xc, yc, 0, false, c.xmaxdat, truncated, m, axis.data(), variances.data(),
                errors.data(), status);
    variances.resize(static_cast<std::size_t>(m));
  }
  if (status != st_good_value) return;
  values.resize(static_cast<std::size_t>(n));
  vso_store_profile("Arc Slice: ", "Arc-Slice", current, memory, values, variances, status);
}
