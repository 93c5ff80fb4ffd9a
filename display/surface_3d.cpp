// The 3-D surface viewer of the region of interest and its style menu.
//
// The view looks at the region's centre from 30 R (R the larger half-size
// of the region in data units) with the height scale S chosen so that the
// intensity range spans R:
//   S = R / (zmax - zmin), or with logarithmic scaling
//   S = R / (log10(max(zmax, 1)) - log10(max(zmin, 0.1))).
// A range of no extent takes S = 1.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "display/display_commands.h"
#include "display/display_kept.h"
#include "display/display_tools.h"
#include "display/interface_items.h"
#include "graphics/colour_table.h"
#include "gui/graphics_open.h"
#include "gui/interface_driver.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "plot/colours.h"
#include "plot/graphs.h"
#include "plot/image_display.h"
#include "plot/view_3d.h"
#include "services/io_state.h"
#include "services/pi.h"
#include "services/status.h"

namespace {

// Runs two menus over a drawn 3-D surface: the viewer and, from its STYLE item, the style menu.
// Each entry function gathers the current settings into a visit object, hands it to the pass and
// starts the driver; the menu actions fetch that object back from the pass. Actions that alter the
// view leave the drawing to the screen's draw function, except the full turn, which draws its own
// steps. Angles and mode live in the kept display state and outlast a visit, while centre, size
// and height scale start afresh. The viewer gives back the caller's colours when it ends.
constexpr float degree = vso_pi_nearest / 180.0f;
constexpr float two_pi = vso_two_pi_nearest;
// The output pixel limit of the surface in FAST mode; NORMAL goes back to the kept limit.
constexpr int fast_limit = 50;

using SurfaceKept = VsoDisplayKept::Surface;

constexpr int num_items = 21;
// These are positions in SurfaceMenu::items counted from 0, so they must move with the table when
// an item is added or removed before them.
constexpr int log_item = 17, fast_item = 18;
void view_step(GsPass& p, int& status);
void default_view(GsPass& p, int& status);
void full_turn(GsPass& p, int& status);
void angle(GsPass& p, int& status);
void log_scaling(GsPass& p, int& status);
void fast_or_normal(GsPass& p, int& status);
void style(GsPass& p, int& status);
void print(GsPass& p, int& status);

// LOG / LINEAR and FAST / NORMAL change their names and help lines; each
// visit has a menu of its own, named from the state it starts with.
struct SurfaceMenu {
  // The actions tell the items apart by the name text, so a name changed here must also be changed
  // in the comparisons of view_step, log_scaling or fast_or_normal.
  std::array<GsItem, num_items> items{{
      {"EXIT", "EXIT: Exit 3-D surface viewing graphical menu", gs_item_exit, false, true},
      {"+ROT.", "+ROT.: Increase longitude angle of viewer", view_step, false, false},
      {"+ELEV.", "+ELEV.: Increase elevation angle of viewer", view_step, false, false},
      {"+ZOOM", "+ZOOM: Increase size of object", view_step, false, false},
      {"LEFT", "LEFT: View further to the left of the object", view_step, false, false},
      {"UP", "UP: View further above the object", view_step, false, false},
      {"STEEPER", "STEEPER: Increase importance of Z-dimension", view_step, false, false},
      {"?", "?: View this help text (explanation of options)", gs_item_list, false, false},
      {"-ROT.", "-ROT.: Decrease longitude angle of viewer", view_step, false, false},
      {"-ELEV.", "-ELEV.: Decrease elevation angle of viewer", view_step, false, false},
      {"-ZOOM", "-ZOOM: Decrease size of object", view_step, false, false},
      {"RIGHT", "RIGHT: View further to the right of the object", view_step, false, false},
      {"DOWN", "DOWN: View further below the object", view_step, false, false},
      {"FLATTER", "FLATTER: Decrease importance of Z-dimension", view_step, false, false},
      {"PRINT", "PRINT: Output displayed 3-D surface to graphics file", print, false, true},
      {"ANGLE", "ANGLE: Keyboard entry of arbitrary viewing angle", angle, false, false},
      {"DEFAULT", "DEFAULT: Re-set default view", default_view, false, false},
      {"LOG", "LOG: Logarithmic (or linear) image intensity scaling", log_scaling, false,
       false},
      {"FAST", "FAST: Fast mode updating, low resolution, few colours", fast_or_normal, false,
       false},
      {"STYLE", "STYLE: Control of 3-D surface display diagram style", style, false, true},
      {"360", "360: 360 degree rotation in longitude, in 10 degree steps", full_turn, false,
       false},
  }};
};

constexpr int num_style_items = 9;
void limits(GsPass& p, int& status);
void toggle(GsPass& p, int& status);
// The toggles (from the fifth item) show the form that changes the style;
// each visit has a menu of its own.
struct StyleMenu {
  // The toggles start without help text and get both name and help from set_style_item before the
  // menu is shown.
  std::array<GsItem, num_style_items> items{{
      {"EXIT", "EXIT: Exit 3-D surface viewing graphical menu", gs_item_exit, false, true},
      {"?", "?: View this help text (explanation of options)", gs_item_list, false, false},
      {"HELP", "HELP: Help text", gs_item_list, false, false},
      {"LIMITS", "LIMITS: Set output pixel resolution limit and number of colours", limits,
       false, false},
      {"LINES", "", toggle, false, false},
      {"FILL", "", toggle, false, false},
      {"AXES", "", toggle, false, false},
      {"TOP IMAGE", "", toggle, false, false},
      {"LOW IMAGE", "", toggle, false, false},
  }};
};

// The two forms of each style toggle: the plain form while it is off.
struct Toggle {
  // An item names what choosing it will do, so on_item, shown while the style is on, is the name
  // that turns it off: "NO LINES" appears while lines are drawn.
  const char* on_item;
  const char* on_help;
  const char* off_item;
  const char* off_help;
};
// The order is that of the last five items of StyleMenu, and the index 0 to 4 given to
// set_style_item counts in it. The names are also compared in toggle, so both places must agree.
const Toggle style_toggles[5] = {
    {"NO LINES", "NO LINES: No lines drawn around the re-binned pixels", "LINES",
     "LINES: Draw lines around the re-binned pixels"},
    {"NO FILL", "NO FILL: No area filling of coloured polygons", "FILL",
     "FILL: Fill areas of surface with colour or Z-colours"},
    {"NO AXES", "NO AXES: Don't draw enumerated axes around the surface", "AXES",
     "AXES: Draw enumerated axis around the surface"},
    {"NO TOP", "NO TOP: Don't display upper 3-D projected image", "TOP IMAGE",
     "TOP IMAGE: Add 3-D projected image above 3-D surface"},
    {"NO LOWER", "NO LOWER: Don't display lower 3-D projected image", "LOW IMAGE",
     "LOW IMAGE: Add 3-D projected image below 3-D surface"}};

const std::string real_error[1] = {"Enter valid real"};
const std::string integer_error[1] = {"Enter valid integer"};

// Like the style toggles, the item shows the scaling it would switch to. chosen affects only the
// wording of the help line: false on entry, true after a switch.
void set_log_item(SurfaceMenu& menu, bool logarithmic, bool chosen) {
  GsItem& item = menu.items[log_item];
  if (logarithmic) {
    item.name = "LINEAR";
    item.help = chosen ? "LINEAR: Linear (or logarithmic) intensity scaling"
                       : "LINEAR: Linear (or logarithmic) image intensity scaling";
  } else {
    item.name = "LOG";
    item.help = chosen ? "LOG: Logarithmic (or linear) intensity scaling"
                       : "LOG: Logarithmic (or linear) image intensity scaling";
  }
}

void set_fast_item(SurfaceMenu& menu, bool normal_mode) {
  GsItem& item = menu.items[fast_item];
  // The name is the mode that choosing the item brings, the opposite of the present one.
  item.name = normal_mode ? "FAST" : "NORMAL";
  item.help = normal_mode ? "FAST: Fast mode updating, low resolution, few colours"
                          : "NORMAL: Normal updating, resolution, and number of colours";
}

// The span of intensities the height scale covers.
float z_span(bool logarithmic, float zmin, float zmax) {
  // The lower bounds of 1 and 0.1 keep the logarithms defined for zero or negative intensities: a
  // range of 0 to 1000 gives 3 - (-1) = 4 decades.
  const float span = logarithmic ? std::log10(std::max(zmax, 1.0f)) - std::log10(std::max(zmin, 0.1f))
                                 : zmax - zmin;
  // Zero stands for every range without a usable extent: equal or reversed limits, infinities and
  // NaN. Callers test for it before they divide.
  return std::isfinite(span) && span > 0.0f ? span : 0.0f;
}

float height_scale(bool logarithmic, float r, float zmin, float zmax) {
  const float span = z_span(logarithmic, zmin, zmax);
  // With r = 100 and a linear range of 0 to 500 the scale is 0.2, so the full range rises as high
  // as r.
  return span > 0.0f ? r / span : 1.0f;
}

// The image colours cut to at most `colours`, with as many levels.
void limit_colours(int first, int last, int choice, int levels, int colours, int& status) {
  // Both ends of the colour range are included, hence the -1: from first = 20, ten colours end at
  // 29, or at last if that comes sooner.
  dg_set_imagerange(first, std::min(first + colours - 1, last), status);
  gs_set_lutchoice(choice, std::min(colours, levels), status);
  gs_colours(status);
}

void draw_surface(const VsoDataSet& c, int& status) {
  gs_3dsurface(c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm, c.xendelm,
               c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
  gs_update(status);
}

void set_style_item(StyleMenu& menu, int k, bool on) {
  // The five toggles follow four fixed items, so toggle k sits at position k + 4.
  GsItem& item = menu.items[static_cast<std::size_t>(k) + 4];
  const Toggle& t = style_toggles[k];
  item.name = on ? t.on_item : t.off_item;
  item.help = on ? t.on_help : t.off_help;
}

// The styles of one visit, as inquired on entry and changed since.
struct StyleVisit {
  // The plot setters take their settings in groups, so a visit keeps whole groups: to change lines
  // alone, the colours, width and fill must be passed back as they were inquired. The menu is held
  // by reference and must outlive the visit.
  StyleMenu& menu;
  bool normal_mode;
  bool lines = false, fill = false, height_colours = false;
  int line_colour = 1, fill_colour = 1;
  float line_width = 1.0f;
  bool box = false, walls = false, numbering = false;
  bool low_image = false, top_image = false;
  int first = 0, last = 0, choice = 0, levels = 0, image_limit = 0, surface_limit = 0;
};

void limits(GsPass& p, int& status) {
  static const std::string limit_help[1] = {"Enter maximum number of pixels"};
  static const std::string levels_help[1] = {"Enter number of colour levels"};
  StyleVisit& v = gs_kept<StyleVisit>(p);
  // Both questions work on local copies, and nothing is stored until both are answered, so a
  // cancel at the second also drops the first answer.
  int limit = v.surface_limit;
  gs_inpi(true, 10, 1000, true, "MAXIMUM OUTPUT DIMENSION", limit_help, integer_error, limit,
          status);
  int wanted = vso_display_kept().surface.colour_levels;
  // The upper bound is the number of colours in the range, held to at least 1 so that the bounds
  // of the question stay in order.
  gs_inpi(true, 1, std::max(1, v.last - v.first + 1), true, "COLOUR LEVELS", levels_help,
          integer_error, wanted, status);
  if (status != st_good_value) return;
  vso_display_kept().surface.colour_levels = wanted;
  // In FAST mode the limits and colours in use stay as they are; the kept number of colour levels
  // is already updated by then.
  if (!v.normal_mode) return;
  v.surface_limit = limit;
  gs_set_pixellimits(v.image_limit, limit, status);
  // This is the limit that NORMAL brings back after a spell in FAST mode, also on a later visit.
  vso_display_kept().surface.normal_limit = limit;
  dg_set_imagerange(v.first, std::min(v.first + wanted - 1, v.last), status);
  gs_set_lutchoice(v.choice, std::min(wanted, v.levels), status);
  gs_colours(status);
}

void toggle(GsPass& p, int& status) {
  StyleVisit& v = gs_kept<StyleVisit>(p);
  // The new state follows from the chosen name and not from flipping a flag. Each branch then
  // renames its item, so that the next choice is the opposite one.
  const std::string& c = p.choice;
  if (c == "LINES" || c == "NO LINES") {
    v.lines = c == "LINES";
    set_style_item(v.menu, 0, v.lines);
    gs_set_3dstyle(v.lines, v.line_colour, v.line_width, v.fill, v.height_colours,
                   v.fill_colour, status);
  } else if (c == "FILL" || c == "NO FILL") {
    v.fill = c == "FILL";
    set_style_item(v.menu, 1, v.fill);
    gs_set_3dstyle(v.lines, v.line_colour, v.line_width, v.fill, v.height_colours,
                   v.fill_colour, status);
  } else if (c == "AXES" || c == "NO AXES") {
    // Only the walls follow this toggle; box and numbering are passed back as inquired.
    v.walls = c == "AXES";
    set_style_item(v.menu, 2, v.walls);
    gs_set_3daxes(v.box, v.walls, v.numbering, status);
  } else if (c == "TOP IMAGE" || c == "NO TOP") {
    v.top_image = c == "TOP IMAGE";
    set_style_item(v.menu, 3, v.top_image);
    gs_set_3dsimage(v.low_image, v.top_image, status);
  } else if (c == "LOW IMAGE" || c == "NO LOWER") {
    v.low_image = c == "LOW IMAGE";
    set_style_item(v.menu, 4, v.low_image);
    gs_set_3dsimage(v.low_image, v.top_image, status);
  }
}

void no_redraw(GsPass& p, int&) { p.draw_data = p.draw_menu = false; }

void draw_style(GsPass& p, int& status) {
  // The surface is drawn first and the menu is then requested again, since it has to appear over
  // the new picture.
  draw_surface(p.current, status);
  p.draw_menu = true;
}

// The surface shown stays under the menu; a bad status is reported and ends it.
// A bad status leaves the menu; the caller reports it, once.
const GsScreen style_screen{{1, 1, 0, 3, 19, 7}, draw_style, no_redraw, false, false, true};

// The view of one visit: what the caller's region gives on entry, and the
// colours to give back.
struct SurfaceVisit {
  // The references reach the menu of this visit and the graphics type of the viewer's caller, so a
  // name set while drawing is seen by the caller as well.
  SurfaceMenu& menu;
  std::string& graphics_type;
  // The entry values are never changed during the visit; DEFAULT copies them back into the working
  // values that follow.
  float entry_cx, entry_cy, entry_r;
  float cx, cy, cz, r, s;
  bool logarithmic;
  float zmin, zmax;
  // The full colour range and table as found on entry. The mode switch cuts down from these and
  // not from the colours in use, so NORMAL can widen again what FAST has narrowed.
  int first, last, choice, levels, image_limit;
};

// The cast is right only for a pass built by vso_3dsurface; the pass of the style menu carries a
// StyleVisit.
SurfaceVisit& visit(GsPass& p) { return gs_kept<SurfaceVisit>(p); }

void view(GsPass& p, int& status) {
  SurfaceVisit& v = visit(p);
  const SurfaceKept& kept = vso_display_kept().surface;
  // r sets both the viewing distance and the four limits of the view, so a smaller r shows the
  // object larger from the same direction.
  gs_set_3dview(v.cx, v.cy, v.cz, kept.longitude, kept.elevation, 30.0f * v.r, -v.r, -v.r, v.r,
                v.r, v.s, status);
  draw_surface(p.current, status);
  v.graphics_type = "3-d surface";
}

void draw_view(GsPass& p, int& status) {
  view(p, status);
  p.draw_menu = true;
}

void turn(float step) {
  // One wrap in the direction of the step is enough for steps of 10 degrees: 355 goes up to 5, and
  // 5 goes down to 355. A negative angle typed at the keyboard is left negative by an upward step,
  // so -90 becomes -80.
  float& longitude = vso_display_kept().surface.longitude;
  longitude += step;
  if (step > 0.0f && longitude >= two_pi) longitude -= two_pi;
  if (step < 0.0f && longitude < 0.0f) longitude += two_pi;
}

// Changes numbers only and draws nothing. Sideways and vertical moves are a fifth of r, a tenth of
// the width 2 r, so they look equally large at any zoom. Plus and minus zoom undo each other, and
// two STEEPER steps double the height, as the factor is the root of 2.
void view_step(GsPass& p, int&) {
  SurfaceVisit& v = visit(p);
  SurfaceKept& kept = vso_display_kept().surface;
  const std::string& c = p.choice;
  // Rotation wraps round, but elevation stops at straight up or down: from 85 degrees, +ELEV.
  // gives 90 and stays there.
  if (c == "+ROT.")
    turn(10.0f * degree);
  else if (c == "-ROT.")
    turn(-10.0f * degree);
  else if (c == "+ELEV.")
    kept.elevation = std::min(kept.elevation + 10.0f * degree, 90.0f * degree);
  else if (c == "-ELEV.")
    kept.elevation = std::max(kept.elevation - 10.0f * degree, -90.0f * degree);
  else if (c == "+ZOOM")
    v.r /= 1.2f;
  else if (c == "-ZOOM")
    v.r *= 1.2f;
  else if (c == "LEFT")
    v.cx += 0.2f * v.r;
  else if (c == "RIGHT")
    v.cx -= 0.2f * v.r;
  else if (c == "UP")
    v.cz -= 0.2f * v.r;
  else if (c == "DOWN")
    v.cz += 0.2f * v.r;
  else if (c == "STEEPER")
    v.s *= 1.414214f;
  else if (c == "FLATTER")
    v.s /= 1.414214f;
}

void default_view(GsPass& p, int&) {
  SurfaceVisit& v = visit(p);
  // Centre and size return to the entry values, but the angles go to fixed ones, which may differ
  // from those the visit began with, as it starts from the kept angles.
  v.cx = v.entry_cx;
  v.cy = v.entry_cy;
  v.cz = 0.0f;
  v.r = v.entry_r;
  vso_display_kept().surface.longitude = 30.0f * degree;
  vso_display_kept().surface.elevation = 60.0f * degree;
  // The scale is worked out again and not copied from entry, because LOG or LINEAR may have been
  // chosen since.
  v.s = height_scale(v.logarithmic, v.r, v.zmin, v.zmax);
}

void full_turn(GsPass& p, int& status) {
  // 36 steps of 10 degrees end where they began, apart from rounding. Each position is drawn here,
  // since the screen's own draw function would show just the last one; a bad status stops the
  // turn.
  for (int k = 0; k < 36 && status == st_good_value; ++k) {
    turn(10.0f * degree);
    view(p, status);
  }
}

void angle(GsPass&, int& status) {
  static const std::string rotation_help[1] = {"Enter view rotation angle, around image"};
  static const std::string elevation_help[1] = {"Enter view elevation angle"};
  SurfaceKept& kept = vso_display_kept().surface;
  // The questions are in degrees and the kept angles in radians. Both answers are needed before
  // either is stored, so a cancel leaves the view as it was.
  float longitude = kept.longitude / degree, elevation = kept.elevation / degree;
  gs_inpr(true, -360.0f, 360.0f, true, "VIEW ROTATION ANGLE", rotation_help, real_error,
          longitude, status);
  gs_inpr(true, -90.0f, 90.0f, true, "VIEW ELEVATION ANGLE", elevation_help, real_error,
          elevation, status);
  if (status != st_good_value) return;
  kept.longitude = longitude * degree;
  kept.elevation = elevation * degree;
}

// The steepness relative to the default scale is kept.
void log_scaling(GsPass& p, int& status) {
  SurfaceVisit& v = visit(p);
  const float span_before = z_span(v.logarithmic, v.zmin, v.zmax);
  // k is the steepness relative to the default scale. For r = 100 and a linear range of 0 to 1000
  // the default is 0.1; two STEEPER steps make it 0.2, so k = 2. The logarithmic span is 4, and
  // the new scale becomes 100 * 2 / 4 = 50.
  const float k = span_before > 0.0f ? v.s * span_before / v.r : 1.0f;
  v.logarithmic = p.choice == "LOG";
  dg_set_logzscaling(v.logarithmic, status);
  set_log_item(v.menu, v.logarithmic, true);
  const float span_after = z_span(v.logarithmic, v.zmin, v.zmax);
  // Without a span the default scale is 1, so k itself is the scale.
  v.s = span_after > 0.0f ? v.r * k / span_after : k;
}

void fast_or_normal(GsPass& p, int& status) {
  SurfaceVisit& v = visit(p);
  SurfaceKept& kept = vso_display_kept().surface;
  // The mode is kept beyond this visit, and the next one names its menu item from it.
  kept.normal_mode = p.choice == "NORMAL";
  if (kept.normal_mode) {
    gs_set_pixellimits(v.image_limit, kept.normal_limit, status);
    limit_colours(v.first, v.last, v.choice, v.levels, kept.normal_colours, status);
    gs_cal_colours(status);
  } else {
    // FAST lowers only the surface limit and passes the image limit back as found; the colours are
    // cut to ten at most.
    gs_set_pixellimits(v.image_limit, fast_limit, status);
    limit_colours(v.first, v.last, v.choice, v.levels, 10, status);
  }
  set_fast_item(v.menu, kept.normal_mode);
}

void style(GsPass& p, int& status) {
  // The mode goes along because the LIMITS item of the style menu applies its answers at once only
  // in NORMAL mode.
  vso_3dstyle(vso_display_kept().surface.normal_mode, p.current, status);
}

// The surface has no mask or variances to print.
void print(GsPass& p, int& status) {
  // The fields are cleared in a copy, so the caller's data set keeps its mask and variances.
  VsoDataSet shown = p.current;
  shown.mask = nullptr;
  shown.variances = nullptr;
  shown.variances_exist = false;
  vso_print(true, visit(p).graphics_type, shown, p.memory, status);
}

// Every pass with a bad status reports it and ends the viewer.
// A bad status leaves the viewer; the caller reports it, once.
const GsScreen surface_screen{{1, 1, 0, 7, 30, 7}, draw_view, no_redraw, true, false, true};

}  // namespace

// The menu is filled from the styles in force, so that each toggle starts with the right name.
// Changes reach the plot settings as they are made and stay after the menu closes; nothing is put
// back here.
void vso_3dstyle(bool normal_mode, VsoDataSet& current, int& status) {
  constexpr const char* position = "Subroutine VSO_3DSTYLE V0.4";
  if (!vso_region_ok(position, current, status)) return;
  StyleMenu menu;
  StyleVisit v{menu, normal_mode};
  gs_inq_3dstyle(v.lines, v.line_colour, v.line_width, v.fill, v.height_colours, v.fill_colour,
                 status);
  gs_inq_3daxes(v.box, v.walls, v.numbering, status);
  gs_inq_3dsimage(v.low_image, v.top_image, status);
  dg_inq_imagerange(v.first, v.last, status);
  gs_inq_lutchoice(v.choice, v.levels, status);
  gs_inq_pixellimits(v.image_limit, v.surface_limit, status);
  int& colour_levels = vso_display_kept().surface.colour_levels;
  // A kept count that is unset or too large for the present range is replaced by the table's
  // levels cut to fit: 64 levels in a range of ten colours give 10. The inner max keeps the bounds
  // of clamp in order, which it requires.
  if (colour_levels < 1 || colour_levels > v.last - v.first + 1)
    colour_levels = std::clamp(v.levels, 1, std::max(1, v.last - v.first + 1));
  set_style_item(v.menu, 0, v.lines);
  set_style_item(v.menu, 1, v.fill);
  set_style_item(v.menu, 2, v.walls);
  set_style_item(v.menu, 3, v.top_image);
  set_style_item(v.menu, 4, v.low_image);
  // The style actions use neither a file name nor a memory, so empty ones complete the pass.
  std::string no_file;
  VsoDataSet no_memory;
  GsPass pass(no_file, current, no_memory, menu.items, &v);
  pass.titles = {"3-D SURFACE STYLE"};
  gs_interface(style_screen, pass, status);
}

void vso_3dsurface(std::string& graphics_type, VsoDataSet& current, VsoDataSet& memory,
                   int& status) {
  constexpr const char* position = "Subroutine VSO_3DSURFACE V0.9";
  VsoDataSet& c = current;
  if (!vso_region_ok(position, c, status)) return;
  SurfaceKept& kept = vso_display_kept().surface;
  bool logarithmic = false;
  dg_inq_logzscaling(logarithmic, status);
  SurfaceMenu menu;
  set_log_item(menu, logarithmic, false);
  set_fast_item(menu, kept.normal_mode);

  int first = 0, last = 0, choice = 0, levels = 0;
  // The colours are read before limit_colours narrows them; these four values are what the end of
  // the function gives back.
  dg_inq_imagerange(first, last, status);
  gs_inq_lutchoice(choice, levels, status);
  limit_colours(first, last, choice, levels, kept.normal_colours, status);

  // Region limits count from 1 and the axis arrays from 0, hence the -1.
  const float x1 = c.x_axis[c.xstrelm - 1], x2 = c.x_axis[c.xendelm - 1];
  const float y1 = c.y_axis[c.ystrelm - 1], y2 = c.y_axis[c.yendelm - 1];
  // The view takes the centre with its sign reversed: a region from 10 to 90 has its centre at 50
  // and gives -50, with a half-size of 40.
  const float entry_cx = -(x1 + x2) / 2.0f, entry_cy = -(y1 + y2) / 2.0f;
  const float entry_r = std::max((x2 - x1) / 2.0f, (y2 - y1) / 2.0f);
  int mode = 0;
  float zmin = 0.0f, zmax = 1.0f;
  gs_inq_imagescale(mode, zmin, zmax, status);
  int image_limit = 0, surface_limit = 0;
  gs_inq_pixellimits(image_limit, surface_limit, status);
  // In FAST mode the limit just read may be the lowered one, so it must not replace the kept
  // normal limit, unless none has been kept yet.
  if (kept.normal_mode || kept.normal_limit < 1) kept.normal_limit = surface_limit;
  const int nx = c.xendelm - c.xstrelm + 1, ny = c.yendelm - c.ystrelm + 1;
  // The division rounds up, so the binned region fits the limit: 1000 pixels with a limit of 300
  // give 999 / 300 + 1 = 4, hence 250 bins, while exactly 300 pixels give 1. The inner max
  // prevents a division by zero.
  const int binning = (std::max(nx, ny) - 1) / std::max(surface_limit, 1) + 1;
  gs_cal_zrange(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, binning,
                mode, zmin, zmax, status);
  // The values follow the order of the fields: the entry centre and size first, then the same
  // again as the working view, with a height offset of 0.
  SurfaceVisit v{menu, graphics_type, entry_cx, entry_cy, entry_r, entry_cx, entry_cy, 0.0f,
                 entry_r, height_scale(logarithmic, entry_r, zmin, zmax), logarithmic, zmin,
                 zmax, first, last, choice, levels, image_limit};
  std::string no_file;
  GsPass pass(no_file, current, memory, menu.items, &v);
  gs_interface(surface_screen, pass, status);

  // The caller's colours come back; angles, mode and limits stay as left.
  int restore = st_good_value;
  // A fresh status is used so that the colours come back even when the viewer ended with a bad
  // one, which stays in status for the caller.
  dg_set_imagerange(first, last, restore);
  gs_set_lutchoice(choice, levels, restore);
  gs_colours(restore);
  gs_cal_colours(restore);
}
