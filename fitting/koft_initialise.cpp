// The menu "ENTER MODEL FEATURE": the multiple 1-D fit model built by clicks
// on one row.
#include "fitting/koft_initialise.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "display/interface_items.h"
#include "display/zoom.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/interface_driver.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "maths/chebyshev.h"
#include "maths/plane_geometry.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Runs a menu on one data row in which two clicks become the starting values of a feature, which
// is appended to the model. Each new feature is evaluated alone and subtracted from a residual row
// in the memory, so the polynomial, fitted to that residual, sees only what the earlier features
// leave. The handlers share one InitKept through the pass, and each appended feature must push one
// baseline, as the drawing indexes baselines by feature number. The entry function prepares the
// residual, runs the menu and then describes the memory as a one-row data set.
constexpr int koft_blue = 5;

// What one initialisation works on.
struct InitKept {
  // The model belongs to the caller and the residual row to the memory data set; neither is owned
  // or freed here.
  VsoKoftModel* model;
  float* residual;               // row 1 of the memory
  std::vector<float> drawing;    // one row of scratch
  std::vector<float> baselines;  // per feature, the level it is drawn on
  // The model block has room for one polynomial order and one X range, so a second polynomial is
  // refused once this is set.
  bool polynomial = false;
  // Keeps the warning about the missing window to one per initialisation instead of one per
  // redraw.
  bool no_window_said = false;
};

// The contribution of feature f alone over elements a..b, into the scratch row.
void feature_only(GsPass& p, InitKept& k, int f, int a, int b, int& status) {
  // The scratch row still holds the previous feature, with a baseline added if it was drawn, so
  // all of it is cleared before this one is evaluated.
  std::fill(k.drawing.begin(), k.drawing.end(), 0.0f);
  const VsoKoftBlock& blk = k.model->block;
  // The start values are used, because nothing has been fitted while the model is being built.
  vso_1dfeature(1.0f, f, 0, k.model->initial.data(), k.model->info.data(), k.model->num_params,
                p.current.xmaxdat, a, b, blk.polynomial_order, blk.polynomial_xmin,
                blk.polynomial_xmax, p.current.x_axis, k.drawing.data(), status);
}

// The new feature taken away from the residual row over the region.
void subtract_feature(GsPass& p, InitKept& k, int f, int& status) {
  const VsoDataSet& c = p.current;
  feature_only(p, k, f, c.xstrelm, c.xendelm, status);
  // Elements are numbered from 1 and both ends belong to the region: 101..200 changes indexes 100
  // to 199.
  for (int i = c.xstrelm; i <= c.xendelm; ++i) k.residual[i - 1] -= k.drawing[i - 1];
}

// Plots the row and then lays each feature over it separately, raised by its own baseline, so that
// a peak appears at the level where it was clicked and not down at zero.
void draw(GsPass& p, int& status) {
  InitKept& k = gs_kept<InitKept>(p);
  const VsoDataSet& c = p.current;
  // Returning without setting an error lets the menu go on without a window.
  if (!dg_window_drawable()) {
    if (!k.no_window_said)
      io_write("WARNING: Drawing the row needs the graphics window: the clicks are typed",
               status);
    k.no_window_said = true;
    return;
  }
  gs_mplot(true, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm,
           c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
  if (status != st_good_value) return;
  float x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  // The limits are asked for after the plot, so they are those of the graph just drawn; clipping
  // to them cuts off a feature that reaches beyond the axes.
  gs_inq_dddr(x1, y1, x2, y2, status);
  dg_clipwindow(x1, y1, x2, y2, status);
  dg_clip(true, status);
  gs_linestyle(1, 1.0f, koft_blue, status);
  const int n = c.xendelm - c.xstrelm + 1;
  // A line needs two points, so a region of one element draws no features.
  for (int f = 1; f <= k.model->num_features && n >= 2; ++f) {
    feature_only(p, k, f, c.xstrelm, c.xendelm, status);
    // The baseline serves the drawing only. It goes into the scratch row, which is cleared before
    // its next use, and so never reaches the residual.
    for (int i = c.xstrelm; i <= c.xendelm; ++i) k.drawing[i - 1] += k.baselines[f - 1];
    dg_polyline(n, &c.x_axis[c.xstrelm - 1], &k.drawing[c.xstrelm - 1], status);
  }
  dg_clip(false, status);
}

// One click on the drawn row: pixel coordinate along the row and intensity.
bool click(GsPass& p, const std::string& title, const std::string& instruction, float& x,
           float& y, int& status) {
  const VsoDataSet& c = p.current;
  const std::string help[1] = {instruction};
  int n = 0;
  float xd = 0.0f, yd = 0.0f;
  gs_inps_fcoordinates(c, {.spyglass = false, .prompt = title, .help = help, .max_points = 1}, n,
                       &xd, &yd, status);
  // A click that was not given is no error: the result is false and the command ends without
  // changing the model.
  if (status != st_good_value || n < 1) return false;
  // The position is turned from axis units into pixels, so the positions and widths given to the
  // model are in pixels, while the height stays an intensity.
  ma_dc2pixc(c.xmaxdat, c.xnumdat, c.x_axis, xd, x, status);
  y = yd;
  return status == st_good_value;
}

// Only warns and sets no error of its own, so the menu stays open after a refused feature.
void refuse(const std::string& text, int& status) {
  const std::string lines[1] = {text};
  gs_fwarning(lines, status);
}

// The prompts of one feature in the order of its clicks. The pointers own nothing and are set from
// string literals.
struct TwoClicks {
  const char* title1;
  const char* instruction1;
  const char* title2;
  const char* instruction2;
};

constexpr TwoClicks peak_clicks = {"CLICK ON PEAK TOP", "Place cursor on centre and top",
                                   "CLICK ON PEAK AT HALF HEIGHT",
                                   "Place cursor on edge of peak at half its height"};

// Adds a feature from its values and scales, or says why not.
void add(GsPass& p, int type, const float* values, const float* scales, float baseline,
         int& status) {
  InitKept& k = gs_kept<InitKept>(p);
  // The append comes first: when the model is full, neither a baseline nor a subtraction follows,
  // and the two lists stay in step.
  if (!vso_koft_append_feature(*k.model, type, values, scales))
    return refuse("The fit model is full: no more features can be added", status);
  k.baselines.push_back(baseline);
  // After the append the feature count is also the number of the new feature, as features count
  // from 1.
  subtract_feature(p, k, k.model->num_features, status);
}

// True only when both clicks were given and differ in height and in position, so the callers can
// derive a nonzero height and width without testing again.
bool two_clicks(GsPass& p, const TwoClicks& t, float& x1, float& y1, float& x2, float& y2,
                int& status) {
  if (!click(p, t.title1, t.instruction1, x1, y1, status)) return false;
  if (!click(p, t.title2, t.instruction2, x2, y2, status)) return false;
  // Only equal heights are refused. A second click above the first passes and gives a negative
  // height, which describes a dip.
  if (y1 == y2) {
    refuse("The two clicks are at one height: the feature would have no height", status);
    return false;
  }
  if (x1 == x2) {
    refuse("The two clicks are at one position: the feature would have no width", status);
    return false;
  }
  return true;
}

// The second click lies at half height, so the full height is twice the drop and d is the half
// width at half maximum. Clicks at pixel 100 with intensity 500 and pixel 104 with intensity 300
// give h = 400, d = 4 and a baseline of 500 - 400 = 100.
void peak(GsPass& p, int type, int& status) {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!two_clicks(p, peak_clicks, x1, y1, x2, y2, status)) return;
  const float h = 2.0f * (y1 - y2), d = std::fabs(x1 - x2);
  // The height may be negative for a dip, so its size is taken before the root.
  const float root = std::sqrt(std::fabs(h));
  if (type == vso_koft_voigtian) {
    // Both components start with half the clicked half width. A Gaussian's full width at half
    // maximum is 2.35482 standard deviations, so d = 4 gives a deviation of about 1.70 beside a
    // Lorentzian half width of 2.
    const float v[4] = {x1, h, d / 2.35482f, d * 0.5f}, s[4] = {1.0f, root, 0.5f, 0.5f};
    return add(p, type, v, s, y1 - h, status);
  }
  // A Gaussian is described by its standard deviation, so the full width 2d is divided by 2.35482:
  // d = 4 gives about 3.40. A Lorentzian takes the half width d as it is.
  const float width = type == vso_koft_gaussian ? 2.0f * d / 2.35482f : d;
  const float v[3] = {x1, h, width}, s[3] = {1.0f, root, 0.5f};
  add(p, type, v, s, y1 - h, status);
}

// The menu table calls a handler with the pass and status alone, so each peak type needs its own
// small function to supply the type.
void gaussian(GsPass& p, int& status) { peak(p, vso_koft_gaussian, status); }
void lorentzian(GsPass& p, int& status) { peak(p, vso_koft_lorentzian, status); }
void voigtian(GsPass& p, int& status) { peak(p, vso_koft_voigtian, status); }

// The first click gives the start and the top, the second the distance at which half the height is
// left. Clicks at pixel 50 with intensity 900 and pixel 62 with intensity 500 give a start of 50,
// a height of 800, a half-height distance of 12 and a baseline of 100.
void decay(GsPass& p, int& status) {
  const TwoClicks t = {"CLICK ON MAXIMUM AND START OF DECAY",
                       "Place cursor on decay start and maximum",
                       "CLICK ON DECAY SLOPE AT HALF HEIGHT",
                       "Place cursor on decay slope at half height"};
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!two_clicks(p, t, x1, y1, x2, y2, status)) return;
  const float max = 2.0f * (y1 - y2);
  const float v[3] = {x1, max, std::fabs(x2 - x1)}, s[3] = {1.0f, std::sqrt(std::fabs(max)), 1.0f};
  add(p, vso_koft_exp_decay, v, s, y1 - max, status);
}

// A maximum and the adjacent minimum are half a period and two amplitudes apart. Clicks at pixel
// 20 with intensity 700 and pixel 35 with intensity 300 give an amplitude of 200, a period of 30
// and a middle level of 500.
void sinusoid(GsPass& p, int& status) {
  const TwoClicks t = {"CLICK ON MAXIMUM OF SINUSOIDAL FUNCTION",
                       "Place cursor on maximum of sinusoidal function",
                       "CLICK ON ADJACENT MINIMUM", "Place cursor on adjacent minimum"};
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!two_clicks(p, t, x1, y1, x2, y2, status)) return;
  const float amp = (y1 - y2) / 2.0f;
  const float v[3] = {x1, amp, 2.0f * std::fabs(x2 - x1)},
              s[3] = {1.0f, std::sqrt(std::fabs(amp)), 1.0f};
  add(p, vso_koft_sinusoid, v, s, y1 - amp, status);
}

void polynomial(GsPass& p, int& status) {
  InitKept& k = gs_kept<InitKept>(p);
  if (k.polynomial) return refuse("The polynomial is already defined", status);
  const VsoDataSet& c = p.current;
  // The order is bounded by the two-digit parameter number and by the room
  // left in the model.
  const int room = vso_koft_max_parameters - k.model->num_params - 1;
  // A polynomial of order n has n + 1 coefficients, hence the 1 taken off the room: 5 free
  // parameters allow order 4 at most, and no free parameter gives -1, which is refused below.
  const int highest = std::min(vso_koft_max_polynomial_order, room);
  if (highest < 0 || k.model->num_features >= vso_koft_max_features - 1)
    return refuse("The fit model is full: no more features can be added", status);
  const std::string help[1] = {"Order of polynomial function"};
  const std::string bounds[1] = {"Must be within specified bounds"};
  int order = 0;
  gs_inpi(true, 0, highest, true, "POLYNOMIAL ORDER", help, bounds, order, status);
  const std::string help2[1] = {"Order of initialisation polynomial function "};
  int init_order = order;
  // The upper bound is the order just entered, so the starting fit never yields more coefficients
  // than the model will keep.
  gs_inpi(true, 0, order, true, "INITIALISATION POLYNOMIAL ORDER", help2, bounds, init_order,
          status);
  // One test serves both prompts, since nothing in the model has changed yet.
  if (status != st_good_value) return;
  const int n = c.xendelm - c.xstrelm + 1;
  std::vector<float> coefficients(static_cast<std::size_t>(vso_koft_max_polynomial_order) + 1,
                                  0.0f);
  float xmin = 0.0f, xmax = 0.0f, spread = 0.0f;
  // The starting fit has a status of its own, so that its failure becomes a warning and does not
  // end the menu.
  int indicator = 0, fit_status = st_good_value;
  // Only the region's part of the residual row is fitted: the pointers start at its first element
  // and n points follow. The X range that comes back belongs to the coefficients and has to be
  // stored with them.
  ma_1dchebyshev(false, true, 0, n, n, &c.x_axis[c.xstrelm - 1], &k.residual[c.xstrelm - 1],
                 nullptr, vso_koft_max_polynomial_order + 1, init_order, xmin, xmax, indicator,
                 coefficients.data(), spread, fit_status);
  if (fit_status != st_good_value) return refuse("Failed to fit polynomial coefficients", status);
  // With order 5 and initialisation order 2, coefficients 3 to 5 are set to 0 here and are still
  // parameters of the model.
  std::fill(coefficients.begin() + init_order + 1, coefficients.end(), 0.0f);
  std::vector<float> scales(static_cast<std::size_t>(order) + 1);
  // The floor keeps a scale above zero when a coefficient is small or zero: 200 gives 4, while 0
  // gives 0.1.
  for (int j = 0; j <= order; ++j) scales[j] = std::max(coefficients[j] / 50.0f, 0.1f);
  if (!vso_koft_append_polynomial(*k.model, order, coefficients.data(), scales.data()))
    return refuse("The fit model is full: no more features can be added", status);
  // The order and X range must be in the block before the subtraction below, which evaluates the
  // polynomial from them.
  VsoKoftBlock& blk = k.model->block;
  blk.polynomial_order = order;
  blk.polynomial_xmin = xmin;
  blk.polynomial_xmax = xmax;
  k.polynomial = true;
  // The polynomial is itself the background, so it is drawn at its own level.
  k.baselines.push_back(0.0f);
  subtract_feature(p, k, k.model->num_features, status);
}

void unzoom(GsPass& p, int& status) {
  // The whole row; the initialisation stays on its one row.
  p.current.xstrelm = 1;
  p.current.xendelm = p.current.xnumdat;
  bool x_min = true, y_min = true, x_max = true, y_max = true;
  // The current flags are read first so that the two Y flags can be handed back unchanged while
  // the X ones are set.
  gs_inq_autoddr(x_min, y_min, x_max, y_max, status);
  gs_set_autoddr(true, y_min, true, y_max, status);
}

void help(GsPass&, int& status) { vso_1dinithelp(true, status); }

const GsItem init_items[] = {
    {"EXIT", "EXIT: No more peaks to define, exit model defining menu", gs_item_exit, false,
     true},
    {"?", "?: This help text", gs_item_list, false, false},
    {"HELP", "HELP: Advice on defining an initial fit model", help, false, false},
    {"EXP. DECAY", "EXP. DECAY: Add exponential decay function to fit model", decay, false,
     false},
    {"GAUSSIAN", "GAUSSIAN: Add Gaussian peak function to fit model", gaussian, false, false},
    {"LORENTZIAN", "LORENTZIAN: Add Lorentzian peak function to fit model", lorentzian, false,
     false},
    {"POLYNOMIAL", "POLYNOMIAL: Add \"background\" Chebyshev polynomial to fit model",
     polynomial, false, false},
    {"SINUSOIDAL", "SINUSOIDAL: Add cosine/sine function to fit model", sinusoid, false, false},
    {"VOIGTIAN", "VOIGTIAN: Add (true) Voigtain peak function to fit model", voigtian, false,
     false},
    {"UN-ZOOM", "UN-ZOOM: Define larger graphical display region (and ADR)", unzoom, false,
     false},
    {"ZOOM IN", "ZOOM IN: Define smaller graphical display region (and ADR)", vso_item_zoom_in,
     false, false},
};

const GsScreen init_screen{{1, 1, 1, 3, 20, 10}, draw, vso_click_always};

const std::string init_help[] = {
    "           ENTER MODEL FEATURE",
    "",
    "The fit model is built on the row shown, one",
    "feature at a time, and is then fitted to every",
    "row of the region by \"OPTIMISE\".",
    "",
    "Peaks (GAUSSIAN, LORENTZIAN, VOIGTIAN) are",
    "added by two clicks: first on the centre and",
    "top of the peak, then on one side of the peak",
    "at half its height above the background. The",
    "Voigtian starts with equal Gaussian and",
    "Lorentzian half widths.",
    "",
    "EXP. DECAY: click on the start and maximum of",
    "the decay, then on its slope at half height.",
    "",
    "SINUSOIDAL: click on a maximum, then on the",
    "adjacent minimum.",
    "",
    "POLYNOMIAL: a background polynomial is only",
    "part of the model when it is chosen here, even",
    "a polynomial of order 0. It is fitted to the",
    "data less the features already entered, so it",
    "is best entered after the peaks. The",
    "initialisation order may be lower than the",
    "order fitted later; the higher coefficients",
    "then start at 0.",
    "",
    "ZOOM IN limits every later operation, the fit",
    "included, to the region zoomed into, until",
    "UN-ZOOM.",
    "",
    "EXIT ends the model; the data less the model",
    "entered is left in the memory.",
};

}  // namespace

void vso_1dinithelp(bool gui, int& status) {
  if (st_bad("Subroutine VSO_1DINITHELP V0.1", status)) return;
  gs_help_message(gui, init_help, status);
}

void vso_1dinitialise(VsoDataSet& current, VsoDataSet& memory, int row, VsoKoftModel& model,
                      int& status) {
  static constexpr const char* position = "Subroutine VSO_1DINITIALISE V0.4";
  VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  if (c.xstrelm < 1 || c.xendelm < c.xstrelm || c.xendelm > c.xmaxdat || row < 1 ||
      row > c.ymaxdat || memory.data == nullptr)
    return st_set(vso_bad_xregion, position, status);
  // This test must stay ahead of the model's reset below, or a refused call would lose the old
  // model.
  if (c.xendelm <= c.xstrelm) {
    const std::string lines[3] = {"The data is only 1 column wide !",
                                  "If the data is a vertical column, use",
                                  "\"TRANSPOSE\" to create a 1-D row"};
    return gs_fwarning(lines, status);
  }
  io_write(" ", status);
  io_write("NOTE: Unlike the program KOFT you need to click on \"POLYNOMIAL\"", status);
  io_write("      for a background polynomial, including a zero order polynomial,", status);
  io_write("      to be included in the fit model", status);
  io_write(" ", status);

  // The scratch row has the full row length because features are stored at their absolute element
  // numbers and UN-ZOOM can widen the region while the menu runs.
  InitKept kept{&model, memory.data, std::vector<float>(static_cast<std::size_t>(c.xmaxdat)), {}};
  // Rows lie xmaxdat elements apart however many are in use: with xmaxdat 1000, row 3 starts at
  // index 2000. The cast makes the product in the wider type.
  const float* data_row = c.data + static_cast<std::size_t>(row - 1) * c.xmaxdat;
  // The whole row is copied and not just the region, so that elements brought in by UN-ZOOM have
  // data in the residual.
  std::copy(data_row, data_row + c.xnumdat, memory.data);
  model = VsoKoftModel{};
  model.initialisation_row = row;

  // The menu works on the one row; the caller's Y region comes back after.
  const int ystrelm = c.ystrelm, yendelm = c.yendelm;
  c.ystrelm = c.yendelm = row;
  std::string file_name;
  GsPass pass(file_name, c, memory, init_items, &kept);
  pass.titles = {"ENTER MODEL FEATURE"};
  gs_interface(init_screen, pass, status);
  // No return stands between the menu and these lines, so the Y region is put back even when the
  // menu ends with an error.
  c.ystrelm = ystrelm;
  c.yendelm = yendelm;

  // Leaving the menu without a feature gives an undefined model, which OPTIMISE and CONSTRAINTS
  // then refuse.
  model.defined = model.num_params > 0;
  for (int j = 0; j < model.num_params; ++j) model.constraints[j] = false;
  memory.defined = true;
  // The row is described up to the end of the region, so element numbers agree with the data: a
  // region of 101..200 gives 200 elements, of which the first 100 lie outside the region.
  memory.xnumdat = c.xendelm;
  memory.xstrelm = c.xstrelm;
  memory.xendelm = c.xendelm;
  memory.title = "RESIDUALS OF INTITIAL FIT MODEL";
  memory.xlabel = c.xlabel;
  memory.zlabel = c.zlabel;
  std::copy(c.x_axis, c.x_axis + c.xendelm, memory.x_axis);
  // The memory holds the residual row alone.
  memory.ynumdat = memory.ystrelm = memory.yendelm = 1;
  memory.y_axis[0] = 0.5f;
}
