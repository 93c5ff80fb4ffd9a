// The row fit display of the multiple 1-D fit.
#include "fitting/koft_display.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "gui/graphics_open.h"
#include "plot/curve_styles.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr int blue = 5;

// The masked elements of a..b at (X(i), values(i)), in the mask colour with
// curve 1's marker.
void mark_masked(const VsoDataSet& c, const bool* mask, const float* values, int a, int b,
                 bool y_linear, int& status) {
  // Data without a mask has nothing to mark, and the drawing attributes stay untouched.
  if (mask == nullptr) return;
  int type = 1, colour = 1, mask_colour = 1;
  float size = 1.0f;
  // Type and size come from curve 1 so that a masked point covers its ordinary marker; just the
  // colour differs.
  gs_inq_curvemarkers(1, type, colour, size, status);
  gs_inq_maskcolour(mask_colour, status);
  gs_markerstyle(type, size, mask_colour, status);
  for (int i = a; i <= b; ++i) {
    if (!mask[i - 1]) continue;
    // On a logarithmic axis the value is floored at 1.0e-30 first, so a zero or negative residual
    // is placed at -30 instead of giving an infinity or NaN.
    const float y = y_linear ? values[i - 1] : std::log10(std::max(values[i - 1], 1.0e-30f));
    dg_polymarker(1, &c.x_axis[i - 1], &y, status);
  }
}

// The result lines below or beside the graphs, in page coordinates.
void draw_lines(std::span<const std::string> lines, float x1, float y1, float x2, int& status) {
  const int n = static_cast<int>(lines.size());
  // Leaves before the transform is switched, so the closing call that switches it back is not
  // needed.
  if (n == 0) return;
  int format = 1;
  gs_inq_windowformat(format, status);
  dg_unitytransform(true, status);
  const int max_lines = std::max(n, 1);
  // Up to 12 lines fit in one block under the graphs if the margin is at least 0.2 high. With y1 =
  // 0.25 the text fills heights 0 to 0.2.
  if (n <= 12 && y1 >= 0.2f) {
    gs_text(max_lines, n, lines, x1, 0.0f, x2, 0.8f * y1, status);
  } else if (n <= 24 && y1 >= 0.2f) {
    // Rounded up so that the left column takes the odd line: 13 lines split into 7 and 6.
    const int half = (n + 1) / 2;
    gs_text(half, half, lines.first(static_cast<std::size_t>(half)), 0.05f, 0.0f, 0.3335f,
            0.8f * y1, status);
    gs_text(n - half, n - half, lines.subspan(static_cast<std::size_t>(half)), 0.3735f, 0.0f,
            0.6571f, 0.8f * y1, status);
  } else if ((format == 1 || format == 3 || format == 6) && x2 <= 0.8f && n <= 40) {
    // With no room below, the text goes to the right of the graphs: x2 = 0.8 leaves 0.84 to 1.0.
    // When none of the three layouts fits, no text is drawn.
    gs_text(max_lines, n, lines, 1.05f * x2, 0.0f, 1.0f, 0.7071f, status);
  }
  dg_unitytransform(false, status);
}

}  // namespace

// Draws residuals below and data with model curves above, borrowing the shared plot settings. Each
// early return comes before the first setting is changed, and from there on control runs to the
// end, so the restoring calls are always reached. A new return in between would leave the user's
// settings altered.
void vso_koftdisplay(const VsoDataSet& c, const float* model_array, int s, int e, int row,
                     int first, int last, const std::string& title, const VsoKoftModel& model,
                     const float* parameters, const VsoKoftBlock& block,
                     std::span<const std::string> lines, int& status) {
  static constexpr const char* position = "Subroutine VSO_KOFTDISPLAY V0.3";
  if (st_bad(position, status)) return;
  if (c.xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (s < 1 || e < s || e > c.xmaxdat || model.num_params > vso_koft_max_parameters ||
      row < 1 || row > c.ymaxdat)
    return st_set(vso_bad_xregion, position, status);
  // Graphics turned off: nothing to draw on.
  if (dg_db_system.open != 1) return;
  // Rows are stored one after another, so row 3 of a 1000-wide array starts at element 2000. The
  // cast comes before the multiplication so that the product is not formed in int.
  const std::size_t offset = static_cast<std::size_t>(row - 1) * c.xmaxdat;
  const float* data = c.data + offset;
  const float* model_row = model_array + offset;
  const bool* mask = c.mask != nullptr ? c.mask + offset : nullptr;
  const bool variances = c.variances_exist && c.variances != nullptr;
  // The fitted part of the displayed region: s..e = 1..100 with first..last = 11..90 gives 11..90.
  // Residuals and model curves use a..b, while the data are drawn over all of s..e.
  const int a = std::max(s, first), b = std::min(e, last);
  // Indexed like a full row, and used first for the residuals and then for each feature in turn.
  std::vector<float> work(static_cast<std::size_t>(c.xmaxdat), 0.0f);

  float x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  gs_inq_gpp(x1, y1, x2, y2, status);
  bool line = false, markers = true, boxes = false;
  gs_inq_curvestyle(1, line, markers, boxes, status);
  gs_set_curvestyle(1, false, true, true, status);
  bool x_linear = true, y_linear = true;
  gs_inq_axesloglin(x_linear, y_linear, status);
  // Positive where the data lie above the model.
  for (int i = a; i <= b; ++i) work[i - 1] = data[i - 1] - model_row[i - 1];

  // Lower graph: the residuals.
  gs_set_gpp(x1, y1, x2, y1 + 0.2f * (y2 - y1), status);
  // The lower graph takes the bottom 20 percent of the height and the upper one starts at 30
  // percent. For y from 0.2 to 0.9 that is 0.2 to 0.34 and 0.41 to 0.9.
  int v_type = 1, v_colour = 1, v_small = 0;
  float v_width = 1, v_large = 0, v_small_size = 0;
  gs_inq_vaxesstyle(v_type, v_width, v_colour, v_large, v_small_size, v_small, status);
  gs_set_vaxesstyle(v_type, v_width, v_colour, v_large, v_small_size, 0, status);
  bool ax1 = true, ay1 = true, ax2 = true, ay2 = true;
  gs_inq_autoddr(ax1, ay1, ax2, ay2, status);
  float d1 = 0, e1 = 0, d2 = 1, e2 = 1;
  gs_inq_ddr(d1, e1, d2, e2, status);
  const float dx = 0.05f * (c.x_axis[e - 1] - c.x_axis[s - 1]);
  // X limits are set by hand and Y is left automatic, because limits chosen for the data would not
  // suit the residuals.
  gs_set_autoddr(false, true, false, true, status);
  // A limit the user fixed is kept; an automatic one is the region's edge plus a 5 percent margin,
  // so an axis of 0..100 becomes -5..105.
  const float left = ax1 ? c.x_axis[s - 1] - dx : d1;
  const float right = ax2 ? c.x_axis[e - 1] + dx : d2;
  if (left < right) gs_set_ddr(left, e1, right, std::max(e1, e2), status);
  std::vector<float> sigma;
  bool x_errors = false, y_errors = false;
  gs_inq_errorbars(x_errors, y_errors, status);
  bool drawn = true;
  if (variances) {
    sigma.assign(static_cast<std::size_t>(c.xmaxdat), 0.0f);
    // Runs over s..e, not a..b, since the upper graph needs error bars for all displayed data. A
    // variance of 9 gives 3; a negative one gives 0, avoiding its square root, and stops both
    // graphs.
    for (int i = s; i <= e; ++i) {
      const float v = c.variances[offset + i - 1];
      if (v < 0.0f) drawn = false;
      sigma[i - 1] = v > 0.0f ? std::sqrt(v) : 0.0f;
    }
    if (!drawn) {
      io_write("WARNING: Problem with variance values", status);
    } else {
      gs_set_errorbars(false, false, status);
      gs_xysgraph(c.xmaxdat, a, b, c.x_axis, work.data(), " ", c.xlabel, "Residuals", status);
    }
  } else {
    gs_xysgraph(c.xmaxdat, a, b, c.x_axis, work.data(), " ", c.xlabel, "Residuals", status);
  }
  if (drawn) mark_masked(c, mask, work.data(), a, b, y_linear, status);
  // Put back before the upper graph, which has to follow the user's own axis style and ranges.
  gs_set_vaxesstyle(v_type, v_width, v_colour, v_large, v_small_size, v_small, status);
  gs_set_autoddr(ax1, ay1, ax2, ay2, status);
  gs_set_ddr(d1, e1, d2, e2, status);

  if (drawn) {
    // Upper graph: the data, the features dotted and the model solid.
    gs_set_gpp(x1, y1 + 0.3f * (y2 - y1), x2, y2, status);
    bool fill = true;
    int fill_colour = 1;
    gs_inq_background(fill, fill_colour, status);
    gs_set_background(false, fill_colour, status);
    if (variances) {
      const int str = s, end = e;
      gs_set_errorbars(false, true, status);
      const std::vector<float> none(static_cast<std::size_t>(c.xmaxdat), 0.0f);
      // One curve from s to e, with zero X errors and the same sigma passed twice for symmetrical
      // Y bars.
      gs_xyegraph(c.xmaxdat, 1, 1, &str, &end, c.x_axis, data, none.data(), none.data(), sigma.data(),
                  sigma.data(), title, " ", c.zlabel, status);
      gs_set_errorbars(x_errors, y_errors, status);
    } else {
      gs_xysgraph(c.xmaxdat, s, e, c.x_axis, data, title, " ", c.zlabel, status);
    }
    mark_masked(c, mask, data, s, e, y_linear, status);
    float w1 = 0, w2 = 0, w3 = 1, w4 = 1;
    gs_inq_dddr(w1, w2, w3, w4, status);
    dg_clipwindow(w1, w2, w3, w4, status);
    dg_clip(true, status);
    // A polyline needs two points, so a fitted range of one element or none gets no curves.
    if (b > a) {
      gs_linestyle(3, 1.0f, blue, status);
      for (int k = 1; k <= model.num_features; ++k) {
        // work still holds the residuals or the previous feature, so it is cleared to let each
        // curve show one feature alone.
        std::fill(work.begin() + (s - 1), work.begin() + e, 0.0f);
        vso_1dfeature(block.x_pixel_size, k, 0, parameters, model.info.data(), model.num_params,
                      c.xmaxdat, a, b, block.polynomial_order, block.polynomial_xmin,
                      block.polynomial_xmax, c.x_axis, work.data(), status);
        dg_polyline(b - a + 1, &c.x_axis[a - 1], &work[a - 1], status);
      }
      gs_linestyle(1, 1.0f, blue, status);
      dg_polyline(b - a + 1, &c.x_axis[a - 1], &model_row[a - 1], status);
    }
    dg_clip(false, status);
    gs_set_background(fill, fill_colour, status);
  }
  // From here the restoring calls run even when bad variances suppressed the graphs.
  gs_set_errorbars(x_errors, y_errors, status);
  gs_set_gpp(x1, y1, x2, y2, status);
  // Left at the upper graph's rectangle, although the line above returns the page area to its full
  // height.
  gs_set_dgpp(x1, y1 + 0.3f * (y2 - y1), x2, y2, status);
  gs_set_curvestyle(1, line, markers, boxes, status);
  if (drawn) draw_lines(lines, x1, y1, x2, status);
}
