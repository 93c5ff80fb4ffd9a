// The intensity-scaling menu and the keyboard "Z-SCALE": both set the mode
// and limits of the image display, logarithmic or linear scaling, the range
// of x/y graphs that follows from the mode, and the four settings keys.
// With them the click information, which a click on the colour bar turns
// into the intensity-scaling menu and which that menu shows for a click on
// the data: the two call each other, so they share one file.
#include "display/intensity_scaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "display/display_commands.h"
#include "display/display_kept.h"
#include "graphics/colour_table.h"
#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "graphics/window_control.h"
#include "graphics/workstations.h"
#include "gui/graphics_open.h"
#include "gui/interface_driver.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "maths/plane_geometry.h"
#include "plot/colour_bar.h"
#include "plot/graphs.h"
#include "plot/image_display.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/geometry_record.h"
#include "services/io_state.h"
#include "services/number_to_text.h"
#include "services/pi.h"
#include "services/prompts.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

using ZscaleState = VsoDisplayKept::ZscaleMenu;
ZscaleState& zscale_state() { return vso_display_kept().zscale_menu; }

// One entry's own: through the colour bar, and the first click on it.
struct ZscaleVisit {
  bool bar_mode = false;
  float first_x = 0.0f;
};

using ZscaleCommand = VsoDisplayKept::ZscaleCommand;
ZscaleCommand& zscale_command() { return vso_display_kept().zscale_command; }

const std::string min_help[1] = {"Enter lowest data value in display range"};
const std::string max_help[1] = {"Enter highest data value in display range"};
const std::string real_error[1] = {"Enter valid real"};
constexpr char min_prompt[] = "MINIMUM DISPLAY VALUE";
constexpr char max_prompt[] = "MAXIMUM DISPLAY VALUE";

bool kernel_open() { return dg_db_system.open == dg_state_open; }

}  // namespace

void vso_set_graph_zlog(bool logarithmic, int& status) {
  bool x_linear = true, y_linear = true;
  gs_inq_dataloglin(x_linear, y_linear, status);
  gs_set_dataloglin(x_linear, !logarithmic, status);
}

void vso_set_graph_zrange(int mode, float minimum, float maximum, int& status) {
  if (status != st_good_value) return;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_ddr(x1, y1, x2, y2, status);
  switch (mode) {
    case 0:
      gs_set_autoddr(true, true, true, true, status);
      break;
    case 1:
      gs_set_autoddr(true, false, true, false, status);
      gs_set_ddr(x1, minimum, x2, maximum, status);
      break;
    case 2:
      gs_set_autoddr(true, false, true, true, status);
      gs_set_ddr(x1, minimum, x2, minimum + 1.0f, status);
      break;
    case 3:
      gs_set_autoddr(true, true, true, false, status);
      gs_set_ddr(x1, maximum - 1.0f, x2, maximum, status);
      break;
    default:
      break;
  }
}

namespace {

void apply_scale(int& status) {
  const ZscaleState& s = zscale_state();
  gs_set_imagescale(s.mode, s.minimum, s.maximum, status);
  vso_set_graph_zrange(s.mode, s.minimum, s.maximum, status);
}

void store_keys(int mode, float minimum, float maximum, bool logarithmic, int& status) {
  int result = 0;
  io_set_ikeyvalue("Z_SCALING_MODE", mode, result, status);
  io_set_rkeyvalue("Z_SCALING_MINIMUM", minimum, result, status);
  io_set_rkeyvalue("Z_SCALING_MAXIMUM", maximum, result, status);
  io_set_lkeyvalue("Z_SCALING_LOG", logarithmic, result, status);
}

std::string trimmed(std::string_view text) { return std::string(used_part(text)); }

// Without a window (graphics off, answers typed) there is nothing to draw in.
void draw(bool mask_shown, const VsoDataSet& c, int& status) {
  if (!dg_window_open()) return;
  gs_mplot(mask_shown, c.xmaxdat, c.ymaxdat, c.data, mask_shown ? c.mask : nullptr, c.x_axis,
           c.y_axis, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel,
           c.zlabel, status);
}

// The limits asked for the mode (mode 1 until the minimum is below the
// maximum); false when the status went bad.
bool ask_limits(bool gui, int mode, float& minimum, float& maximum, int& status) {
  const auto ask = gui ? gs_inpr : io_inpr;
  while (status == st_good_value) {
    if (mode == 1 || mode == 2)
      ask(false, 0.0f, 0.0f, true, min_prompt, io_lines(min_help), io_lines(real_error), minimum, status);
    if (mode == 1 || mode == 3)
      ask(false, 0.0f, 0.0f, true, max_prompt, io_lines(max_help), io_lines(real_error), maximum, status);
    if (status != st_good_value) return false;
    if (mode != 1 || minimum < maximum) return true;
    if (gui) {
      static const std::string lines[2] = {
          "WARNING: The minimum of the range has been set greater than or equal to the",
          "         maximum of the display range. You must reset the values."};
      gs_message(lines, status);
    } else {
      io_write("WARNING: The minimum of the range has been set greater than or equal to the",
               status);
      io_write("WARNING: maximum of the display range. You must reset the values.", status);
      return false;
    }
  }
  return false;
}

// The menu.

// The menu drawn again comes with the data, and after the drawing the limits
// it used are read back.
void draw_zscale(GsPass& p, int& status) {
  ZscaleState& s = zscale_state();
  draw(p.current_mask_shown, p.current, status);
  p.draw_menu = true;
  gs_inq_imagescale(s.mode, s.minimum, s.maximum, status);
  gs_inq_dlutpc(s.bar_drawn, s.bar_x1, s.bar_y1, s.bar_x2, s.bar_y2, status);
}

void fully_automatic(GsPass&, int&) { zscale_state().mode = 0; }
void weak_peaks(GsPass&, int&) { zscale_state().mode = 4; }

// A step of the range's maximum or minimum, up by a ninth (so that a step
// down by a tenth of the new range restores it), or down by a tenth.
void step_limit(GsPass& p, int&) {
  ZscaleState& s = zscale_state();
  const float range = s.maximum - s.minimum;
  s.mode = 1;
  if (p.choice == "+ MAXIMUM") s.maximum += 0.1111111f * range;
  if (p.choice == "- MAXIMUM") s.maximum -= 0.1f * range;
  if (p.choice == "+ MINIMUM") s.minimum += 0.1111111f * range;
  if (p.choice == "- MINIMUM") s.minimum -= 0.1f * range;
}

// Values given before an escape are not applied: the next drawing reads
// back the limits it used.
void user_limits(int mode, int& status) {
  ZscaleState& s = zscale_state();
  s.mode = mode;
  float minimum = s.minimum, maximum = s.maximum;
  if (ask_limits(true, s.mode, minimum, maximum, status)) {
    s.minimum = minimum;
    s.maximum = maximum;
  }
}
void user_min_max(GsPass&, int& status) { user_limits(1, status); }
void user_minimum(GsPass&, int& status) { user_limits(2, status); }
void user_maximum(GsPass&, int& status) { user_limits(3, status); }

void to_log(GsPass& p, int& status);
void to_linear(GsPass& p, int& status);

// The menu with its last item, the logarithmic toggle, in one of its forms.
constexpr std::array<GsItem, 12> zscale_items(GsItem scale) {
  return {{
      {"EXIT", "EXIT: Exit from this sub-menu", gs_item_exit, false, true},
      {"?", "?: Display list of commands with short description", gs_item_list, false, false},
      {"FULLY AUTOMATIC", "FULLY AUTOMATIC: Full range automatic scaling", fully_automatic,
       false, false},
      {"WEAK PEAKS", "WEAK PEAKS: Automatic scaling for weak diffraction peaks", weak_peaks,
       false, false},
      {"+ MAXIMUM", "+ MAXIMUM: Increase maximum display level by 11% of range", step_limit,
       false, false},
      {"- MAXIMUM", "- MAXIMUM: Decrease maximum display level by 10% of range", step_limit,
       false, false},
      {"+ MINIMUM", "+ MINIMUM: Increase minimum display level by 11% of range", step_limit,
       false, false},
      {"- MINIMUM", "- MINIMUM: Decrease minimum display level by 10% of range", step_limit,
       false, false},
      {"USER MIN/MAX", "USER MIN/MAX: User set minimum and maximum limits", user_min_max, false,
       false},
      {"USER MINIMUM", "USER MINIMUM: User set minimum, automatic full maximum", user_minimum,
       false, false},
      {"USER MAXIMUM", "USER MAXIMUM: User set maximum, automatic full minimum", user_maximum,
       false, false},
      scale,
  }};
}
// The toggle's help on entry differs from the one it has once used.
constexpr auto log_on_entry = zscale_items(
    {"LOG SCALE", "LOG SCALE: Logarithmic (or linear) image intensity scaling", to_log, false,
     false});
constexpr auto linear_on_entry = zscale_items(
    {"LINEAR SCALE", "LINEAR SCALE: Linear (or logarithmic) image intensity scaling", to_linear,
     false, false});
constexpr auto log_toggled = zscale_items(
    {"LOG SCALE", "LOG SCALE: Logarithmic or linear image intensity scaling", to_log, false,
     false});
constexpr auto linear_toggled = zscale_items(
    {"LINEAR SCALE", "LINEAR SCALE: Logarithmic or linear image intensity scaling", to_linear,
     false, false});

void set_logarithmic(GsPass& p, bool logarithmic, int& status) {
  ZscaleState& s = zscale_state();
  s.logarithmic = logarithmic;
  if (kernel_open()) dg_set_logzscaling(logarithmic, status);
  s.items = logarithmic ? std::span<const GsItem>(linear_toggled)
                        : std::span<const GsItem>(log_toggled);
  p.items = s.items;
  vso_set_graph_zlog(logarithmic, status);
}
void to_log(GsPass& p, int& status) { set_logarithmic(p, true, status); }
void to_linear(GsPass& p, int& status) { set_logarithmic(p, false, status); }

// The menu ends with the data drawn again.
void end_drawn(GsPass& p) {
  zscale_state().draw_at_end = true;
  p.carry_on = false;
  p.draw_menu = false;
}

// Entered through the colour bar, a second click on the bar takes the range
// between the two clicks and one elsewhere fully automatic scaling; else a
// click gives the click information, which a click on the colour bar turns
// into this menu again.
void click_zscale(GsPass& p, int& status) {
  ZscaleState& s = zscale_state();
  const ZscaleVisit& v = gs_kept<ZscaleVisit>(p);
  const float xp = dg_wc2pc(true, p.x, status);
  const float yp = dg_wc2pc(false, p.y, status);
  const bool on_bar = v.bar_mode && s.bar_drawn && xp >= s.bar_x1 && xp <= s.bar_x2 &&
                      yp >= s.bar_y1 && yp <= s.bar_y2;
  if (on_bar) {
    vso_cal_barrange(s.logarithmic, v.first_x, xp, s.bar_x1, s.bar_x2, s.minimum, s.maximum);
    s.mode = 1;
    end_drawn(p);
  } else if (v.bar_mode) {
    s.mode = 0;
    end_drawn(p);
  } else {
    const int entries = s.entries;
    vso_click(p.x, p.y, p.draw_data, p.draw_menu, p.current, p.memory, status);
    // The menu nested through the colour bar drew itself over this one: the
    // data follows what it left, and so does the toggle's form.
    if (s.entries != entries) {
      p.draw_data = s.draw_at_end;
      s.draw_at_end = false;
      p.items = s.items;
    }
  }
}

// After every choice taken with a good status, whatever it was: the scaling
// takes effect, and the colour bar stays the answer only for the list and
// a change of the window.
void after_choice(GsPass& p, int& status) {
  if (!p.dispatched) return;
  ZscaleVisit& v = gs_kept<ZscaleVisit>(p);
  // A typed answer that is no item, or no event, draws everything again.
  if (p.choice.empty() && p.input_type != 0) p.draw_data = p.draw_menu = true;
  if (status == st_good_value) apply_scale(status);
  if (v.bar_mode && p.input_type != 2 && p.choice != "?") {
    int off = st_good_value;
    dg_set_rubberband(1, 0, 0.0f, 0.0f, off);
    v.bar_mode = false;
  }
}

GsScreen make_zscale_screen() {
  GsScreen s{{1, 1, 0, 3, 19, 15}, draw_zscale, click_zscale, false};
  s.after_pass = after_choice;
  return s;
}
const GsScreen zscale_screen = make_zscale_screen();

}  // namespace

void vso_cal_barrange(bool logarithmic, float a, float b, float bar_x1, float bar_x2,
                      float& minimum, float& maximum) {
  const float lo = std::min(a, b), hi = std::max(a, b);
  const float width = bar_x2 - bar_x1;
  if (!(width > 0.0f)) return;
  const float f_lo = (lo - bar_x1) / width, f_hi = (hi - bar_x1) / width;
  if (!logarithmic) {
    const float range = maximum - minimum;
    const float old_minimum = minimum;
    minimum = old_minimum + f_lo * range;
    maximum = old_minimum + f_hi * range;
    return;
  }
  if (maximum <= 0.0f) {
    minimum = 1.0e-10f;
    maximum = 1.0e-9f;
  } else if (minimum < 1.0e-5f) {
    minimum = maximum > 10000.0f ? 0.1f
              : maximum > 1000.0f ? 0.01f
              : maximum > 100.0f  ? 0.001f
              : maximum > 10.0f   ? 1.0e-4f
              : maximum > 1.0f    ? 1.0e-5f
              : maximum > 0.1f    ? 1.0e-6f
              : maximum > 0.01f   ? 1.0e-7f
                                  : maximum / 10000.0f;
  } else if (minimum == maximum) {
    minimum *= 0.5f;
    maximum *= 2.0f;
  }
  const float low = std::log10(minimum), high = std::log10(maximum);
  minimum = std::pow(10.0f, low + f_lo * (high - low));
  maximum = std::pow(10.0f, low + f_hi * (high - low));
}

void vso_gui_zscale(bool mask_shown, bool colour_bar, float first_x, float first_y,
                    VsoDataSet& current, VsoDataSet& memory, int& status) {
  if (st_bad("Subroutine VSO_GUI_ZSCALE V0.9", status)) return;
  ZscaleState& s = zscale_state();
  ++s.entries;
  s.draw_at_end = false;
  ZscaleVisit visit{colour_bar, first_x};
  if (visit.bar_mode) {
    const float x = dg_pc2wc(true, first_x, status);
    const float y = dg_pc2wc(false, first_y, status);
    dg_set_rubberband(1, 1, x, y, status);
  }
  if (kernel_open()) dg_inq_logzscaling(s.logarithmic, status);
  s.items = s.logarithmic ? std::span<const GsItem>(linear_on_entry)
                          : std::span<const GsItem>(log_on_entry);
  gs_inq_imagescale(s.mode, s.minimum, s.maximum, status);
  gs_inq_dlutpc(s.bar_drawn, s.bar_x1, s.bar_y1, s.bar_x2, s.bar_y2, status);
  std::string no_file;
  GsPass pass(no_file, current, memory, s.items, &visit);
  pass.titles = {"INTENSITY SCALING"};
  pass.current_mask_shown = mask_shown;
  if (status == st_good_value) gs_interface(zscale_screen, pass, status);
  if (visit.bar_mode) {
    int off = st_good_value;
    dg_set_rubberband(1, 0, 0.0f, 0.0f, off);
  }
  if (status != st_good_value) return;
  // Given way with nothing more to come (end of input, no event): as after EXIT.
  if (pass.carry_on) apply_scale(status);
  if (s.draw_at_end) draw(mask_shown, current, status);
  store_keys(s.mode, s.minimum, s.maximum, s.logarithmic, status);
}

void vso_zscale(int& status) {
  if (st_bad("Subroutine VSO_ZSCALE V0.6", status)) return;
  ZscaleCommand& k = zscale_command();
  gs_inq_imagescale(k.mode, k.minimum, k.maximum, status);
  static const std::string mode_help[6] = {
      "Enter scaling mode for Z-axis (intensity) of 2-D data:",
      " 0 = Automatic full data range",
      " 1 = User set minimum and maximum",
      " 2 = User set minimum, but automatic maximum",
      " 3 = Automatic minimum, and user set maximum",
      " 4 = Automatic \"weak diffraction peak\" scaling"};
  static const std::string mode_error[1] = {"Enter integer in given range"};
  while (status == st_good_value) {
    io_inpi(true, 0, 4, true, "IMAGE Z-SCALING MODE", mode_help, mode_error, k.mode, status);
    if (status != st_good_value) break;
    if (ask_limits(false, k.mode, k.minimum, k.maximum, status)) break;
  }
  // Without the graphics the flag is kept here and reaches the display
  // through the settings key at the next start.
  if (kernel_open()) dg_inq_logzscaling(k.logarithmic, status);
  static const std::string log_help[4] = {
      "The false colour image display may use either linear intensity scaling",
      "(the default), or logarithmic intensity scaling. Here you can choose",
      "which to use. Enter \"YES\" for logarithmic scaling, \"NO\" for linear",
      "scaling."};
  static const std::string log_error[1] = {"Enter \"YES\" or \"NO\""};
  bool logarithmic = k.logarithmic;
  io_inpl(false, false, false, true, "LOGARITHMIC IMAGE SCALING", log_help, log_error,
          logarithmic, status);
  if (status != st_good_value) return;
  k.logarithmic = logarithmic;
  if (kernel_open()) dg_set_logzscaling(logarithmic, status);
  vso_set_graph_zlog(logarithmic, status);
  gs_set_imagescale(k.mode, k.minimum, k.maximum, status);
  vso_set_graph_zrange(k.mode, k.minimum, k.maximum, status);
  store_keys(k.mode, k.minimum, k.maximum, k.logarithmic, status);
}

// Click information.

namespace {

constexpr int white = 2, blue = 5;
constexpr char two_theta_label[] = "2-Theta Angle (Degrees)";

// The pixel holding a data coordinate through axis values 1..n. A click on
// the far edge (or beyond, where the conversion stops at n) names pixel n,
// never one past the region.
int pixel_of(int dimension, int n, const float* axis, float coordinate, int& status) {
  float pixel = 0.0f;
  ma_dc2pixc(dimension, n, axis, coordinate, pixel, status);
  const int element = static_cast<int>(pixel) + 1;
  return element > n ? n : element < 1 ? 1 : element;
}

std::string d_spacing_text(float d) {
  return std::isfinite(d) ? "  d = " + io_rtoc(d) : std::string("  d = (beam centre)");
}

}  // namespace

void vso_click(float x, float y, bool& draw_data, bool& draw_menu, VsoDataSet& current,
               VsoDataSet& memory, int& status) {
  constexpr const char* position = "Subroutine VSO_CLICK V0.9";
  const VsoDataSet& c = current;
  if (!vso_region_ok(position, c, status)) return;
  draw_data = false;
  draw_menu = false;

  float mx1 = 0, my1 = 0, mx2 = 0, top = 1;
  gs_inq_message(mx1, my1, mx2, top, status);
  float wx1 = 0, wy1 = 0, wx2 = 1, wy2 = 1;
  gs_inq_dddr(wx1, wy1, wx2, wy2, status);
  float px1 = 0, py1 = 0, px2 = 1, py2 = 1;
  gs_inq_dgpp(px1, py1, px2, py2, status);
  bool bar = false;
  float bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
  gs_inq_dlutpc(bar, bx1, by1, bx2, by2, status);
  const float xp = dg_wc2pc(true, x, status);
  const float yp = dg_wc2pc(false, y, status);
  if (status != st_good_value) return;

  if (bar && xp >= bx1 && xp <= bx2 && yp >= by1 && yp <= by2) {
    vso_gui_zscale(false, true, xp, yp, current, memory, status);
    draw_menu = true;
    return;
  }
  if (!(x >= std::fmin(wx1, wx2) && x <= std::fmax(wx1, wx2) && y >= std::fmin(wy1, wy2) &&
        y <= std::fmax(wy1, wy2)))
    return;

  dg_datawindow(0.0f, 0.0f, 1.0f, 1.0f, status);
  dg_viewport(0.0f, 0.0f, 1.0f, 1.0f, status);
  // Without keys the d-spacings take 0.1 m and 1 Angstrom.
  VsoGeometry geometry;
  geometry.distance = 0.1f;
  geometry.wavelength = 1.0e-10f;
  vso_geometry_load(geometry, status);
  const bool two_d = c.xendelm > c.xstrelm && c.yendelm > c.ystrelm;
  gs_fillstyle(1, white, status);
  if (two_d) {
    const int ix = pixel_of(c.xmaxdat, c.xendelm, c.x_axis, x, status);
    const int iy = pixel_of(c.ymaxdat, c.yendelm, c.y_axis, y, status);
    gs_rectangle(0.0f, top - (geometry.defined ? 0.09f : 0.07f), 0.16f, top, false, true, status);
    gs_textstyle(1, blue, 0.018f, 1.0f, 1.0f, 0, 0, 0, 0.0f, 1.0f, status);
    if (status != st_good_value) return;
    const float value = c.data[static_cast<std::size_t>(iy - 1) * c.xmaxdat + (ix - 1)];
    dg_text(0.0f, top - 0.02f, " X = " + io_itoc(ix), status);
    dg_text(0.0f, top - 0.04f, " Y = " + io_itoc(iy), status);
    dg_text(0.0f, top - 0.06f, "  I = " + io_rtoc(value), status);
    if (geometry.defined) {
      const float dx = (x - geometry.x_beam) * c.x_pixel_size;
      const float dy = (y - geometry.y_beam) * c.y_pixel_size;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float two_theta = std::atan(r / geometry.distance);
      const float d = geometry.wavelength / (2.0f * std::sin(two_theta / 2.0f)) * 1.0e10f;
      dg_text(0.0f, top - 0.08f, d_spacing_text(d), status);
    }
  } else {
    bool x_linear = true, y_linear = true;
    gs_inq_dataloglin(x_linear, y_linear, status);
    const float shown_x = x_linear ? x : std::pow(10.0f, x);
    const float shown_y = y_linear ? y : std::pow(10.0f, y);
    gs_rectangle(0.0f, top - 0.07f, 0.14f, top, false, true, status);
    gs_textstyle(1, blue, 0.018f, 1.0f, 1.0f, 0, 0, 0, 0.0f, 1.0f, status);
    dg_text(0.0f, top - 0.02f, " X = " + io_rtoc(shown_x), status);
    dg_text(0.0f, top - 0.04f, " Y = " + io_rtoc(shown_y), status);
    if (geometry.defined && trimmed(c.xlabel) == two_theta_label) {
      const float d =
          geometry.wavelength / (2.0f * std::sin(shown_x / 2.0f * vso_pi / 180.0f)) * 1.0e10f;
      dg_text(0.0f, top - 0.06f, d_spacing_text(d), status);
    }
  }
  gs_update(status);
  dg_datawindow(wx1, wy1, wx2, wy2, status);
  dg_viewport(px1, py1, px2, py2, status);
}
