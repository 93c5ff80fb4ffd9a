// The graphical entry of a 2-D fit model: the "PEAK TYPE:" menu that
// measures features by clicks on the displayed data, and the build of the
// model's parameter list from what was measured.
#include "fitting/fitting_kept.h"
#include "fitting/model_entry.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "display/display_commands.h"
#include "fitting/chebyshev_surface.h"
#include "formats/codecs/fixed_fields.h"
#include "gui/coordinate_input.h"
#include "gui/interface_driver.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "maths/chebyshev.h"
#include "maths/peaks_2d.h"
#include "maths/plane_geometry.h"
#include "plot/graphs.h"
#include "plot/page_control.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// A half width at half maximum measured by clicks, as a standard deviation.
constexpr float me_hwhm_to_sigma = 0.8496f;
// Both peak shapes are drawn with this one value, when subtracted and when put back, so REMOVE
// LAST PEAK covers the same elements that the entry changed.
constexpr float me_cutoff = 4.0f;

// What the handlers share during one visit. The residual starts as a copy of the data and has each
// entered peak and the polynomial taken out of it, so the next feature is measured on what is
// left. The sketch records the same features, and the two must change together.
struct EntryVisit {
  VsoModelSketch& sketch;
  float* residual;
  // Lasts for one visit only. A twin peak asks for the symmetry centre just when none has been
  // clicked yet, while a polar peak asks each time.
  bool centre_clicked = false;
};

EntryVisit& entry(GsPass& p) { return gs_kept<EntryVisit>(p); }

void me_warn(const char* text, int& status) {
  const std::string lines[] = {text};
  gs_fwarning(lines, status);
}

// One clicked position in data coordinates; false when none was given.
bool me_click(GsPass& p, const char* prompt, const char* help, float& x, float& y,
              int& status) {
  const VsoDataSet& c = p.current;
  const std::string help_lines[] = {help};
  // Goes in as 1 and is tested after the call together with the status, so x and y are written
  // only for a real click.
  int given = 1;
  float px[1] = {0.0f}, py[1] = {0.0f};
  gs_inps_fcoordinates(c,
                       {.mask_display = true,
                        .spyglass = false,
                        .prompt = prompt,
                        .help = help_lines,
                        .max_points = 1},
                       given, px, py, status);
  if (status != st_good_value || given < 1) return false;
  x = px[0];
  y = py[0];
  return true;
}

// The mean of the residual copy over the clicked element and its
// neighbours, cut at element 1 and at the end of the region.
float me_box_mean(const VsoDataSet& c, const float* residual, float x, float y, int& status) {
  float px = 0.0f, py = 0.0f;
  ma_dc2pixc(c.xmaxdat, c.xendelm, c.x_axis, x, px, status);
  ma_dc2pixc(c.ymaxdat, c.yendelm, c.y_axis, y, py, status);
  // Truncation gives the element before the clicked one, so the box runs from ix to ix + 2: a
  // pixel coordinate of 10.4 lies in element 11 and averages 10 to 12. At 0.4 the box is cut to
  // elements 1 and 2.
  const int ix = static_cast<int>(px), iy = static_cast<int>(py);
  const int x1 = std::max(1, ix), x2 = std::min(c.xendelm, ix + 2);
  const int y1 = std::max(1, iy), y2 = std::min(c.yendelm, iy + 2);
  double sum = 0.0;
  int count = 0;
  for (int j = y1; j <= y2; ++j)
    for (int i = x1; i <= x2; ++i) {
      sum += residual[static_cast<std::size_t>(j - 1) * c.xmaxdat + (i - 1)];
      ++count;
    }
  // A click beyond the end of the region leaves no elements, and the mean is then 0 instead of a
  // division by zero. Masked elements count like the others, as the mask is not looked at.
  return count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

float me_radius(const VsoModelSketch& s, int k) {
  return std::hypot(s.x_centre[k] - s.x_symmetry, s.y_centre[k] - s.y_symmetry);
}

// Adds peak k of the sketch, times `sign`, into the residual copy.
void me_draw_peak(const VsoDataSet& c, const VsoModelSketch& s, int k, float sign,
                  float* residual, int& status) {
  // The sketch keeps clicked distances, the drawing routines take standard deviations: a half
  // width of 10 becomes 8.496.
  const float sigma1 = me_hwhm_to_sigma * s.width1[k], sigma2 = me_hwhm_to_sigma * s.width2[k];
  if (s.kind[k] == vso_sketch_gaussian) {
    ma_2dgaussian(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.x_axis,
                  c.y_axis, sign * s.intensity[k], s.x_centre[k], s.y_centre[k], sigma1, sigma2,
                  s.angle[k], me_cutoff, 1, residual, status);
    return;
  }
  // The second width of a polar peak is a distance, turned into an angle in radians by the radius:
  // 8.496 at radius 100 gives 0.08496. The floor keeps the division defined at radius 0.
  const float angular = sigma2 / std::max(me_radius(s, k), 1.0e-30f);
  ma_2dpolargau(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.x_axis,
                c.y_axis, sign * s.intensity[k], s.x_centre[k], s.y_centre[k], s.x_symmetry,
                s.y_symmetry, sigma1, angular, me_cutoff, 1, residual, status);
  if (s.kind[k] != vso_sketch_twin) return;
  // The twin is the first peak mirrored through the symmetry centre: with the centre at (500,
  // 500), a peak at (600, 450) has its twin at (400, 550). The radius is the same, so the same
  // angular width serves both.
  ma_2dpolargau(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.x_axis,
                c.y_axis, sign * s.twin_intensity[k], 2.0f * s.x_symmetry - s.x_centre[k],
                2.0f * s.y_symmetry - s.y_centre[k], s.x_symmetry, s.y_symmetry, sigma1, angular,
                me_cutoff, 1, residual, status);
}

// Collects all the clicks in local variables and adds the peak only when they are complete and
// valid, so giving up halfway adds no peak. A symmetry centre already clicked is kept, though. The
// order of the clicks fixes their meaning: the first half height position gives the radial width
// of a polar peak, the second the angular one.
void me_peak(GsPass& p, int kind, int& status) {
  EntryVisit& v = entry(p);
  VsoModelSketch& s = v.sketch;
  const VsoDataSet& c = p.current;
  // A full sketch ignores the choice without a message, which keeps the index k below within the
  // arrays.
  if (s.num_peaks >= vso_sketch_peaks) return;
  const bool polar = kind != vso_sketch_gaussian;
  if (kind == vso_sketch_polar || (kind == vso_sketch_twin && !v.centre_clicked)) {
    float x = 0.0f, y = 0.0f;
    if (!me_click(p, "CLICK ON SYMMETRY CENTRE", "Place cursor on centre of polar symmetry", x, y,
                  status))
      return;
    s.x_symmetry = x;
    s.y_symmetry = y;
    v.centre_clicked = true;
  }
  float xc = 0.0f, yc = 0.0f, x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  if (!me_click(p, "CLICK ON PEAK CENTRE", "Place cursor on centre of peak to be defined", xc, yc,
                status))
    return;
  // Read from the residual and not from the data, so a peak on the flank of an earlier one is
  // measured without that one's share.
  const float centre = me_box_mean(c, v.residual, xc, yc, status);
  if (!me_click(p, "CLICK ON FIRST (OR RADIAL) HALF HEIGHT COORDINATE",
                "Place cursor on first half height position", x1, y1, status))
    return;
  const float first = me_box_mean(c, v.residual, x1, y1, status);
  if (!me_click(p, "CLICK ON SECOND (OR ANGULAR) HALF HEIGHT COORDINATE",
                "Place cursor on second half height position", x2, y2, status))
    return;
  const float second = me_box_mean(c, v.residual, x2, y2, status);
  float twin = 0.0f;
  // Only the height is measured for a twin. Its place and widths follow from the first peak.
  if (kind == vso_sketch_twin) {
    float xt = 0.0f, yt = 0.0f;
    if (!me_click(p, "CLICK ON TWIN PEAK CENTRE", "Place cursor on centre of twin peak", xt, yt,
                  status))
      return;
    twin = me_box_mean(c, v.residual, xt, yt, status);
  }
  // The box means can set the status too without stopping the clicks, so it is tested once more
  // before anything is stored.
  if (status != st_good_value) return;
  const float w1 = std::hypot(x1 - xc, y1 - yc), w2 = std::hypot(x2 - xc, y2 - yc);
  // Widths of 0 have no shape, and a polar peak on its centre no direction.
  if (!(w1 > 0.0f) || !(w2 > 0.0f))
    return me_warn("The half height positions must differ from the peak centre", status);
  // The angular width is divided by this radius when the peak is drawn and when the model is
  // built, so 0 is refused here.
  if (polar && !(std::hypot(xc - s.x_symmetry, yc - s.y_symmetry) > 0.0f))
    return me_warn("The peak centre must differ from the symmetry centre", status);
  const int k = s.num_peaks;
  s.kind[k] = kind;
  s.x_centre[k] = xc;
  s.y_centre[k] = yc;
  // Twice the centre less the two half heights cancels a level background: a peak of 100 on a
  // background of 10 reads 110, 60 and 60, and 220 - 120 gives 100.
  s.intensity[k] = 2.0f * centre - first - second;
  // The direction from the peak centre to the first half height click, in radians: a click
  // straight towards higher y gives about 1.571. Only the Gaussian kind uses it in the drawing and
  // in the model.
  s.angle[k] = std::atan2(y1 - yc, x1 - xc);
  s.width1[k] = w1;
  s.width2[k] = w2;
  s.twin_intensity[k] = twin;
  s.num_peaks = k + 1;
  // Takes the new peak out of the residual, so that the clicks for the next feature do not see it.
  me_draw_peak(c, s, k, -1.0f, v.residual, status);
}

void me_gaussian(GsPass& p, int& status) { me_peak(p, vso_sketch_gaussian, status); }
void me_polar(GsPass& p, int& status) { me_peak(p, vso_sketch_polar, status); }
void me_twin(GsPass& p, int& status) { me_peak(p, vso_sketch_twin, status); }

void me_remove(GsPass& p, int& status) {
  EntryVisit& v = entry(p);
  VsoModelSketch& s = v.sketch;
  if (s.num_peaks < 1) return;
  // Must come before the count goes down, since the peak is drawn from its entry in the sketch.
  // Peaks come off last first; the polynomial and the row-line are not touched.
  me_draw_peak(p.current, s, s.num_peaks - 1, 1.0f, v.residual, status);
  --s.num_peaks;
}

void me_order_prompt(const char* prompt, const char* help, int upper, int& value,
                     int& status) {
  const std::string help_lines[] = {help};
  const std::string errors[] = {"Must be within specified bounds"};
  // The offered value is brought into 0 to upper first, so the prompt never starts from a default
  // it would itself refuse.
  value = std::clamp(value, 0, upper);
  gs_inpi(true, 0, upper, true, prompt, help_lines, errors, value, status);
}

// The background: a surface of the initialisation orders fitted to the
// residual copy, held in a block of the full orders and subtracted.
void me_polynomial(GsPass& p, int& status) {
  EntryVisit& v = entry(p);
  VsoModelSketch& s = v.sketch;
  const VsoDataSet& c = p.current;
  if (s.polynomial) return me_warn("The 2-D polynomial is already defined", status);
  int x_order = 0, y_order = 0, x_init = 0, y_init = 0;
  me_order_prompt("2-D POLYNOMIAL X ORDER", "Order of polynomial function in X-direction",
                  vso_sketch_coefficients - 1, x_order, status);
  // One feature holds at most 99 parameters.
  const int y_upper = std::min(vso_sketch_coefficients - 1, 99 / (x_order + 1) - 1);
  // The limit depends on the x order, which is why x is asked first: with x order 10 it is 99 / 11
  // - 1 = 8, and 11 times 9 coefficients make 99. The coefficient array may set a lower limit.
  me_order_prompt("POLYNOMIAL Y ORDER", "Order of polynomial function in Y-direction", y_upper,
                  y_order, status);
  // The offered initialisation orders are the full ones. Lower answers fit a smoother surface now,
  // while the model still gets parameters up to the full orders.
  x_init = x_order;
  y_init = y_order;
  me_order_prompt("INITIALISATION POLYNOMIAL X ORDER",
                  "Order of initialisation polynomial function in X-direction", x_order, x_init,
                  status);
  me_order_prompt("INITIALISATION POLYNOMIAL Y ORDER",
                  "Order of initialisation polynomial function in Y-direction", y_order, y_init,
                  status);
  if (status != st_good_value) return;
  // Starts at 0 so that coefficients the fit does not set enter the model as 0.
  std::vector<float> block(s.coefficients.size(), 0.0f);
  // Counts as failed until the fit reports 0.
  int result = 1;
  float xmin = 0.0f, ymin = 0.0f, xmax = 1.0f, ymax = 1.0f;
  vso_fitchebyshev(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, v.residual,
                   c.x_axis, c.y_axis, c.mask, vso_sketch_coefficients, vso_sketch_coefficients,
                   x_init, y_init, result, xmin, ymin, xmax, ymax, block.data(), status);
  if (status != st_good_value) return;
  if (result != 0) return me_warn("Failed to fit polynomial coefficients", status);
  // The sketch changes only from here on, so after a failed fit the polynomial can be chosen
  // again.
  s.polynomial = true;
  s.x_order = x_order;
  s.y_order = y_order;
  s.x_min = xmin;
  s.y_min = ymin;
  s.x_max = xmax;
  s.y_max = ymax;
  s.coefficients = block;
  // Negated after the copy into the sketch: the model keeps the fitted signs, and evaluating the
  // negated block into the residual takes the surface away.
  for (float& value : block) value = -value;
  const int rows = c.yendelm - c.ystrelm + 1;
  // The work arrays follow the sizes passed below: x order 2 over 500 rows needs 3 and 1500
  // values.
  std::vector<float> row_work(x_order + 1), column_work(static_cast<std::size_t>(x_order + 1) * rows);
  ma_cal_2dchebyshev(true, xmin, ymin, xmax, ymax, vso_sketch_coefficients,
                     vso_sketch_coefficients, block.data(), x_order, y_order, c.xmaxdat,
                     c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, x_order + 1, rows,
                     c.x_axis, c.y_axis, v.residual, column_work.data(), row_work.data(),
                     status);
}

void me_rowline(GsPass& p, int& status) {
  EntryVisit& v = entry(p);
  VsoModelSketch& s = v.sketch;
  if (s.rowline_defined) return me_warn("A \"row-line\" is already defined (1 maximum)", status);
  vso_inputrowline(p.current, v.residual, s.x_symmetry, s.y_symmetry, s.rowline, status);
  // An abandoned or failed entry leaves the flag unset, so the row-line can be tried again and
  // stays out of the model.
  if (status == st_good_value) s.rowline_defined = true;
}

// The polynomial fit and the redraw both use the mask of the same data set, so regions masked here
// count for a polynomial entered afterwards.
void me_mask(GsPass& p, int& status) {
  VsoDataSet no_memory;
  vso_mask(true, p.current, no_memory, status);
}

// Draws the data and not the residual: features already entered stay visible although they no
// longer count in the heights measured.
void me_draw(GsPass& p, int& status) {
  const VsoDataSet& c = p.current;
  gs_2dmimage(true, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis, c.xstrelm,
              c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
}

// Clicks off the menu do nothing here, and clearing both flags avoids a needless redraw of the
// data and the menu.
void me_no_click(GsPass& p, int&) { p.draw_data = p.draw_menu = false; }

const GsItem me_items[] = {
    {"EXIT", "EXIT: No more peaks to define, exit model defining menu", gs_item_exit, false, true},
    {"?", "?: This help text", gs_item_list, false, false},
    {"2-D POLYNOMIAL", "2-D POLYNOMIAL: Define general \"background\" polynomial", me_polynomial,
     false, true},
    {"GAUSSIAN", "GAUSSIAN: Add 2-D Gaussian peak parameters to fit model", me_gaussian, false,
     true},
    {"MASK", "MASK: Mask-off or un-mask regions of the data", me_mask, false, true},
    {"POLAR GAUSSIAN", "POLAR GAUSSIAN: Add 2-D polar Gaussian parameters to model", me_polar,
     false, true},
    {"ROW-LINE", "ROW-LINE: Add a \"row-line\" of peaks to the fit model", me_rowline, false,
     true},
    {"REMOVE LAST PEAK", "REMOVE LAST PEAK: Remove previous peak from model", me_remove, false,
     true},
    {"TWIN POLAR GAUSSIAN", "TWIN POLAR GAUSSIAN: Add symmetric polar Gaussians to model",
     me_twin, false, true},
};

// The data is on the screen when the menu starts; any bad status, an
// escape too, ends the menu and goes back to the caller.
const GsScreen me_screen{{1, 1, 0, 3, 12, 20}, me_draw, me_no_click, false, false, true};

// ---- The model from the sketch.

std::string me_int(int value, int width) { return fio_field_i(value, width); }

// The scale grows with the square root of the size: 400 with factor 0.5 gives 10, while 4 gives 1
// and is raised to a least value of 2. The absolute value admits negative coefficients, and the
// floor keeps the scale of a zero value above 0.
float me_scale(float value, float factor, float least) {
  return std::max(factor * std::sqrt(std::fabs(value)), least);
}

// Appends features to the model's parallel arrays. room has to be asked for a whole feature before
// its first add or result, as those two write without checking a limit.
struct ModelBuild {
  VsoFitModel& model;
  int max_parameters;
  int max_results;
  int features = 0;

  // Tests the parameters and results of a feature before any is written, so a feature enters whole
  // or not at all. A refusal is written out but does not set the status: with 396 of 400
  // parameters held, 6 more are refused, and a later feature of 4 would still go in.
  bool room(int parameters, int results, int& status) {
    auto beyond = [](int held, int more, const char* what, int most) {
      return "         " + std::to_string(held) + " " + what + " and " + std::to_string(more) +
             " more: at most " + std::to_string(most);
    };
    std::string limit;
    if (parameters > 99)
      limit = "         " + std::to_string(parameters) + " parameters in one feature: at most 99";
    else if (model.total_params + parameters > max_parameters)
      limit = beyond(model.total_params, parameters, "parameters", max_parameters);
    else if (model.number_results + results > max_results)
      limit = beyond(model.number_results, results, "results", max_results);
    if (limit.empty()) return true;
    io_write("WARNING: Parameter array full, not enough room to store feature parameters",
             status);
    io_write(limit, status);
    return false;
  }
  void add(const std::string& name, float value, int code, float scale, bool held = false) {
    // One index serves all five arrays, so a parameter's name, value, code, scale and constraint
    // stay aligned.
    const int n = model.total_params++;
    model.names[n] = name;
    model.values[n] = value;
    model.descriptions[n] = code;
    model.scales[n] = scale;
    model.constraints[n] = held;
  }
  void result(const std::string& name) { model.result_names[model.number_results++] = name; }
};

}  // namespace

void vso_sketch_to_model(const VsoModelSketch& s, int max_parameters, int max_results,
                         VsoFitModel& model, int& status) {
  if (st_bad("Subroutine VSO_SKETCH_TO_MODEL V0.1", status)) return;
  // The counts restart at 0, so the sketch replaces the earlier parameters instead of adding to
  // them.
  model.total_params = 0;
  model.number_results = 0;
  ModelBuild b{model, std::min(max_parameters, vso_max_parameters),
               std::min(max_results, vso_max_results)};
  if (s.polynomial && b.room((s.x_order + 1) * (s.y_order + 1), 0, status)) {
    const int f = ++b.features;
    int n = 0;
    for (int j = 0; j <= s.y_order; ++j)
      for (int i = 0; i <= s.x_order; ++i) {
        ++n;
        // The coefficient block runs fastest in y, the parameter list fastest in x. With x order
        // 2, the term x 1, y 2 is read at 2 + vso_sketch_coefficients and becomes parameter 8.
        const float value = s.coefficients[j + vso_sketch_coefficients * i];
        b.add("PCH" + me_int(i, 2) + "X" + me_int(j, 2) + "Y", value,
              n * 10000 + vso_type_chebyshev * 100 + f, me_scale(value, 4.0f, 0.2f));
      }
    // These orders and limits belong to the stored coefficients, so they are set only when the
    // polynomial found room.
    VsoFitShape& shape = model.shape;
    shape.x_order = s.x_order;
    shape.y_order = s.y_order;
    shape.x_min_poly = s.x_min;
    shape.y_min_poly = s.y_min;
    shape.x_max_poly = s.x_max;
    shape.y_max_poly = s.y_max;
  }
  int gaussians = 0, polars = 0, twins = 0;
  // The symmetry centre is stored once among the peaks. The first polar or twin peak with room
  // brings it as two parameters, and later ones take the shared types that go without.
  bool centre_stored = false;
  for (int k = 0; k < s.num_peaks; ++k) {
    // Twice the half width is the full width, and dividing by 2.354 gives the standard deviation:
    // 10 becomes 8.496, in step with the drawing.
    const float sd1 = 2.0f * s.width1[k] / 2.354f, sd2 = 2.0f * s.width2[k] / 2.354f;
    if (s.kind[k] == vso_sketch_gaussian) {
      if (!b.room(6, 1, status)) continue;
      // Feature and peak numbers are drawn only after room has agreed, so a refused peak leaves no
      // gap in the codes or the names.
      const int f = ++b.features;
      const std::string g = "GAU" + me_int(++gaussians, 2);
      // A code is the parameter number times 10000, plus the type times 100, plus the feature
      // number. MAX, the third parameter, is 30000 + t.
      const int t = vso_type_gaussian * 100 + f;
      b.add(g + " XCe", s.x_centre[k], 10000 + t, 1.0f);
      b.add(g + " YCe", s.y_centre[k], 20000 + t, 1.0f);
      b.add(g + " MAX", s.intensity[k], 30000 + t, me_scale(s.intensity[k], 0.5f, 2.0f));
      b.add(g + " 1SD", sd1, 40000 + t, 1.0f);
      b.add(g + " 2SD", sd2, 50000 + t, 1.0f);
      b.add(g + " ANG", s.angle[k], 60000 + t, 0.17477f);
      b.result(g + " INT");
      continue;
    }
    const bool twin = s.kind[k] == vso_sketch_twin;
    const int type = twin ? (centre_stored ? vso_type_twin_shared : vso_type_twin)
                          : (centre_stored ? vso_type_polar_shared : vso_type_polar);
    // A first twin needs 8 parameters and a later one 6; a first polar peak needs 7 and a later
    // one 5.
    const int needed = (twin ? 6 : 5) + (centre_stored ? 0 : 2);
    if (!b.room(needed, twin ? 2 : 1, status)) continue;
    const int f = ++b.features;
    const int t = type * 100 + f;
    int p = 0;
    if (!centre_stored) {
      // The number is raised in each call, so XCe below is parameter 3 in the peak that carries
      // the centre and parameter 1 in the others. Reordering these lines would change the codes.
      b.add("X-CEN SYM", s.x_symmetry, ++p * 10000 + t, 1.0f);
      b.add("Y-CEN SYM", s.y_symmetry, ++p * 10000 + t, 1.0f);
      centre_stored = true;
    }
    // Only the chosen branch runs, so twins and polar peaks are numbered separately, each from 1.
    const std::string name = twin ? "TPG" + me_int(++twins, 2) : "PGa" + me_int(++polars, 2);
    const float radius = std::max(me_radius(s, k), 1.0e-30f);
    b.add(name + " XCe", s.x_centre[k], ++p * 10000 + t, 1.0f);
    b.add(name + " YCe", s.y_centre[k], ++p * 10000 + t, 1.0f);
    b.add(name + " MAX", s.intensity[k], ++p * 10000 + t, me_scale(s.intensity[k], 0.5f, 5.0f));
    b.add(name + " RAD", sd1, ++p * 10000 + t, 1.0f);
    // Stored as an angle in radians, unlike the radial width before it: 8.496 at radius 100 gives
    // 0.08496.
    b.add(name + " ANG", sd2 / radius, ++p * 10000 + t, 0.17477f);
    if (twin) {
      b.add(name + " MX2 ", s.twin_intensity[k], ++p * 10000 + t,
            me_scale(s.twin_intensity[k], 0.5f, 5.0f));
      b.result(name + " In1");
      b.result(name + " In2");
    } else {
      b.result(name + " INT");
    }
  }
  if (s.rowline_defined) {
    const VsoRowLine& r = s.rowline;
    // Both ends count: orders -2 to 3 are 6 intensities and take 18 parameters with the 12 fixed
    // in number.
    const int orders = r.highest - r.lowest + 1;
    // The order limits are tested before the intensities are indexed with them, and room comes
    // last so that its warning appears only for a row-line that could be stored. One with no
    // orders, or orders out of bounds, is left out silently.
    if (orders >= 1 && r.lowest >= -vso_sketch_max_order && r.highest <= vso_sketch_max_order &&
        b.room(12 + orders, 0, status)) {
      const int f = ++b.features;
      const std::string name = "ROW" + me_int(1, 2);
      // The last six digits follow the layout of the other codes, with 5000 in the place of the
      // type: 1025000 is parameter 2 and 105000 parameter 10. The two order limits are held, with
      // scale 0, because they decide how many intensities follow.
      b.add(name + " LOW ", static_cast<float>(r.lowest), 1015000 + f, 0.0f, true);
      b.add(name + " HIG ", static_cast<float>(r.highest), 1025000 + f, 0.0f, true);
      // The row-line carries its own centre parameters, even when a polar peak has already stored
      // the centre.
      b.add("X-CEN SYM", s.x_symmetry, 20035000 + f, 1.0f);
      b.add("Y-CEN SYM", s.y_symmetry, 20045000 + f, 1.0f);
      b.add(name + " XCe", r.x_centre, 20055000 + f, 1.0f);
      b.add(name + " YCe", r.y_centre, 20065000 + f, 1.0f);
      b.add(name + " ANG", r.rotation, 50075000 + f, 0.017477f);
      b.add(name + " PPa", r.spacing, 10085000 + f, 0.0017477f);
      b.add(name + " PSh", r.zero_distance, 10095000 + f, 0.0017477f);
      b.add(name + " Rat", r.ratio, 105000 + f, 0.1f);
      b.add(name + " SDR", r.sigma_radial, 10115000 + f, 1.0f);
      b.add(name + " SDA", r.sigma_angular, 50125000 + f, 0.0017477f);
      for (int k = r.lowest; k <= r.highest; ++k) {
        // The array is offset so that negative orders have a place. With lowest order -2, order -2
        // is parameter 13 and order 3 is parameter 18.
        const float value = r.intensities[k + vso_sketch_max_order];
        b.add(name + "I" + me_int(k, 3), value, (13 + k - r.lowest) * 10000 + 5000 + f,
              me_scale(value, 0.5f, 5.0f));
      }
    }
  }
  // Counts the features stored, which can be fewer than were sketched when room refused some.
  model.shape.number_features = b.features;
}

void vso_inputmodel(VsoDataSet& current, float* residual, VsoModelSketch& sketch, int& status) {
  static constexpr const char* position = "Subroutine VSO_INPUTMODEL V0.6";
  const VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  // An X start below 1 is an X fault even when the Y region is faulty too.
  if (c.xstrelm < 1) return st_set(vso_bad_xregion, position, status);
  if (!vso_full_region_ok(position, c, status)) return;
  // Clearing the flags and the count is enough to start afresh, as older entries are read only
  // through them. The symmetry centre is left as the caller set it.
  sketch.polynomial = false;
  sketch.num_peaks = 0;
  sketch.rowline_defined = false;
  EntryVisit v{sketch, residual};
  std::string no_file;
  VsoDataSet no_memory;
  GsPass pass(no_file, current, no_memory, me_items, &v);
  pass.titles = {"PEAK TYPE:"};
  gs_interface(me_screen, pass, status);
}

void vso_gui_parameters(bool gui, float x_beam, float y_beam, VsoDataSet& current,
                        VsoFitModel& model, float* work, bool& entered,
                        int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_PARAMETERS V0.7";
  // Cleared before the status test, so the caller has a defined answer on every early return.
  entered = false;
  if (st_bad(position, status)) return;
  const VsoDataSet& c = current;
  if (c.xstrelm < 1 || c.xendelm < c.xstrelm || c.xendelm > c.xmaxdat)
    return st_set(vso_bad_xregion, position, status);
  if (c.ystrelm < 1 || c.yendelm < c.ystrelm || c.yendelm > c.ymaxdat)
    return st_set(vso_bad_yregion, position, status);
  // Only without the graphical interface are the notes written and the data drawn here; otherwise
  // the data must be on the screen already.
  if (!gui) {
    static const char* const notes[] = {
        "",
        "NOTE: The definition of model 2-D polynomials has been changed to",
        "      Chebyshev form. User input has also been changed.",
        "",
        "INFO: As you input model features the model is built up. The intensity",
        "      values used to initialise features are based on the data minus the",
        "      current model value. It is recommended to select the most intense",
        "      features first, followed by the next intense features, etc. If the",
        "      background is large and is to fitted with a 2-D polynomial, this",
        "      should be selected first, but initialised with a low order",
        "      polynomial so not to fit too much to the other features",
        "",
        "INFO: Control passed to graphics window"};
    for (const char* line : notes) io_write(line, status);
    gs_mplot(true, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis, c.xstrelm,
             c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
  }
  if (status != st_good_value) return;
  // The residual copy is the caller's work array only once a model came of
  // it: an escape leaves the array as it was.
  std::vector<float> residual(c.data, c.data + static_cast<std::size_t>(c.xmaxdat) * c.ymaxdat);
  VsoModelSketch& sketch = vso_fitting_kept().sketch;
  // The beam centre is the starting symmetry centre. A row-line entered before any centre click is
  // given this one.
  sketch.x_symmetry = x_beam;
  sketch.y_symmetry = y_beam;
  vso_inputmodel(current, residual.data(), sketch, status);
  if (!gui) {
    float x1 = 0.0f, y1 = 0.0f, x2 = 1.0f, y2 = 1.0f;
    // The closing prompt has a status of its own, so it appears even after an escape and cannot
    // hide or replace the status the entry ended with.
    int drawing = st_good_value;
    gs_inq_guiregion(x1, y1, x2, y2, drawing);
    const std::string returned[] = {"CONTROL RETURNED TO TERMINAL WINDOW"};
    gs_prompt(true, returned, x1, y1, x2, y2, drawing);
    gs_update(drawing);
  }
  if (status != st_good_value) return;
  // Built in a copy, so a bad status leaves the caller's model whole, and what the build does not
  // set carries over from it.
  VsoFitModel built = model;
  vso_sketch_to_model(sketch, vso_max_parameters, vso_max_results, built, status);
  if (status != st_good_value) return;
  model = std::move(built);
  // An exit without a stored feature still replaces the model, by one without parameters, but
  // reports false and leaves the work array alone.
  entered = model.total_params > 0;
  if (!entered || work == nullptr) return;
  for (int j = 1; j <= c.ynumdat; ++j) {
    const std::size_t row = static_cast<std::size_t>(j - 1) * c.xmaxdat;
    // Copies the first xnumdat elements of the first ynumdat rows, and the rest of the work array
    // keeps its contents. Both arrays have rows of xmaxdat, so one offset serves both.
    std::copy(residual.begin() + row, residual.begin() + row + c.xnumdat, work + row);
  }
}
