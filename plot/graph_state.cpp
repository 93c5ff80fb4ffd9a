// The graph frame state groups with their inquiries, checking setters and
// the defaults of the whole plotting state.
#include <string_view>

#include "plot/annotations.h"
#include "plot/colour_bar.h"
#include "plot/curve_styles.h"
#include "plot/image_display.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"
#include "plot/view_3d.h"
#include "services/status.h"

// Keeps the settings of the graph frame in one global record and provides the routines that read,
// check and reset them. An inquiry copies a group out through a give overload; a setter for a
// group with rules builds a temporary of the whole group, gets a code from the matching fault
// function and lets store write or refuse it. Groups without rules are assigned directly. Macros
// generate the inquiry and setter pairs of groups that share a type. gs_def_attributes brings the
// whole plotting state to its defaults, calling the setters here and those of the other plot
// modules with one shared status.
GsGraphState gs_graph;

namespace {

GsGraphState& g = gs_graph;

// Stores `value` unless `fault` (a status code, 0 for none) refuses it.
template <typename T>
void store(T& record, const T& value, int fault, std::string_view position, int& status) {
  // The record is replaced in a single assignment, so a refusal leaves all its old fields in
  // place. T is deduced from both record and value, so a setter has to pass exactly the group's
  // own type.
  if (fault != 0) {
    st_set(fault, position, status);
    return;
  }
  record = value;
}

int strict_rect_fault(const GsRect& r) {
  // Equal edges are refused, since a page area needs a real width and height. The negated
  // comparison also refuses a NaN. If both directions are wrong, the x code is the one reported.
  if (!(r.x1 < r.x2)) return gs_bad_x_order;
  if (!(r.y1 < r.y2)) return gs_bad_y_order;
  return 0;
}

int range_fault(const GsRect& r) {
  // Unlike strict_rect_fault this lets equal limits pass, so a data range from 3 to 3 is accepted.
  if (!(r.x1 <= r.x2)) return gs_bad_x_order;
  if (!(r.y1 <= r.y2)) return gs_bad_y_order;
  return 0;
}

int text_style_fault(const GsTextStyle& t) {
  // The sizes are tested before font and colour. The test applies even with draw off, so a hidden
  // text still has a usable style; spacing is free, and the defaults use 0.
  if (!(t.height > 0.0f) || !(t.width > 0.0f)) return gs_bad_real;
  if (!gs_font_ok(t.font) || !gs_colour_ok(t.colour)) return gs_bad_integer;
  return 0;
}

int axes_fault(const GsAxesStyle& a) {
  // The order of the tests decides the code: a bad line type hides a bad width. Tick lengths and
  // the tick count are stored as given.
  if (!gs_linetype_ok(a.line_type)) return gs_bad_integer;
  if (!(a.width > 0.0f)) return gs_bad_real;
  if (!gs_colour_ok(a.colour)) return gs_bad_integer;
  return 0;
}

int enum_fault(const GsAxisEnum& e) {
  if (!(e.height > 0.0f) || !(e.width > 0.0f)) return gs_bad_real;
  if (e.field <= 0) return gs_bad_integer;
  // The fraction has to be smaller than the whole field: the default of 5 and 2 passes, 5 and 5 is
  // refused with the x order code. The test before it has already made sure that field is
  // positive.
  if (e.fraction >= e.field) return gs_bad_x_order;
  if (!gs_font_ok(e.font) || !gs_colour_ok(e.colour)) return gs_bad_integer;
  return 0;
}

int grid_fault(const GsGridLine& l) {
  // The same tests in the same order as axes_fault, for the smaller group of a grid line.
  if (!gs_linetype_ok(l.line_type)) return gs_bad_integer;
  if (!(l.width > 0.0f)) return gs_bad_real;
  if (!gs_colour_ok(l.colour)) return gs_bad_integer;
  return 0;
}

// The type of the group selects the overload, which lets the macros below use one call text
// whatever field they are given.
void give(const GsRect& r, float& x1, float& y1, float& x2, float& y2) {
  x1 = r.x1;
  y1 = r.y1;
  x2 = r.x2;
  y2 = r.y2;
}

// Height, width and spacing are all float references, so swapping two of them here or in a caller
// would compile without complaint and return mixed-up values. The same holds for the other
// overloads with neighbours of one type.
void give(const GsTextStyle& t, bool& draw, int& font, int& colour, float& height, float& width,
          float& spacing) {
  draw = t.draw;
  font = t.font;
  colour = t.colour;
  height = t.height;
  width = t.width;
  spacing = t.spacing;
}

void give(const GsAxesStyle& a, int& line_type, float& width, int& colour, float& large_tick,
          float& small_tick, int& small_ticks) {
  line_type = a.line_type;
  width = a.width;
  colour = a.colour;
  large_tick = a.large_tick;
  small_tick = a.small_tick;
  small_ticks = a.small_ticks;
}

void give(const GsTicks& t, bool& automatic, float& first, float& interval, int& count) {
  automatic = t.automatic;
  first = t.first;
  interval = t.interval;
  count = t.count;
}

void give(const GsAxisEnum& e, bool& draw, int& font, int& colour, float& height, float& width,
          float& spacing, int& field, int& fraction, bool& shorten, bool& constant) {
  draw = e.draw;
  font = e.font;
  colour = e.colour;
  height = e.height;
  width = e.width;
  spacing = e.spacing;
  field = e.field;
  fraction = e.fraction;
  shorten = e.shorten;
  constant = e.constant;
}

void give(const GsGridLine& l, int& line_type, float& width, int& colour) {
  line_type = l.line_type;
  width = l.width;
  colour = l.colour;
}

// Serves the automatic range, frame and grid flags alike. The meaning of each position comes from
// the setter that filled the array, so setter and inquiry must list their arguments in the same
// order.
void give(const std::array<bool, 4>& flags, bool& a, bool& b, bool& c, bool& d) {
  a = flags[0];
  b = flags[1];
  c = flags[2];
  d = flags[3];
}

// A square: 0.6071067 - 0.1 and 0.9 - 0.3928933 are both 0.5071067.
constexpr GsRect default_gpp{0.1f, 0.3928933f, 0.6071067f, 0.9f};

}  // namespace

// Runs through the groups one after another, mostly by way of their public setters, so the
// defaults pass the same tests as values from a caller. The status is handed from call to call,
// and the first refusal makes the following routines return without storing.
void gs_def_attributes(int& status) {
  if (st_bad("Subroutine GS_DEF_ATTRIBUTES V0.4", status)) return;
  gs_set_background(true, 2, status);
  gs_set_graphlayout(0.015f, 0.015f, 0.05f, 0.05f, 0.05f, status);
  gs_set_autoddr(true, true, true, true, status);
  gs_set_errorbars(true, true, status);
  gs_set_dataloglin(true, true, status);
  gs_set_titlestyle(true, 1, 1, 1.0f, 1.0f, 0.0f, status);
  gs_set_xlabelstyle(true, 1, 1, 1.0f, 1.0f, 0.0f, status);
  gs_set_ylabelstyle(true, 1, 1, 1.0f, 1.0f, 0.0f, status);
  gs_set_ylabelorientation(1, status);
  gs_set_atextstyle(true, 0.1f, 0.2928933f, 1, 1, 1.0f, 1.0f, 0.0f, 1.8f, status);
  gs_def_atext(status);
  gs_def_keylabels(status);
  // The first and third numbers repeat the x edges of default_gpp, and 0.2928933 lies 0.1 below
  // its lower edge. A change to that area would have to be carried over here by hand.
  gs_set_key(false, 0.1f, 0.05f, 0.6071067f, 0.2928933f, true, status);
  gs_set_lut(true, false, status);
  gs_set_keystyle(1, 1, 1.0f, 1.0f, 0.0f, 1, 1.0f, 1, status);
  gs_def_alabels(status);
  gs_def_alabelstyles(status);
  gs_def_arrows(status);
  gs_def_arrowstyles(status);
  gs_set_axesloglin(true, true, status);
  gs_set_axesstyle(0, 0, status);
  gs_set_framestyle(false, true, false, true, status);
  // Both axes directions get the same style: large ticks of 0.01, small ones of half that length,
  // and 9 as the small tick count.
  gs_set_haxesstyle(1, 1.0f, 1, 0.01f, 0.005f, 9, status);
  gs_set_vaxesstyle(1, 1.0f, 1, 0.01f, 0.005f, 9, status);
  // With automatic on, first, interval and count are still filled, so the group holds defined
  // values if automatic is turned off later.
  gs_set_xlticks(true, 0.0f, 1.0f, 10, status);
  gs_set_ylticks(true, 0.0f, 1.0f, 10, status);
  gs_set_xaxisenum(true, 1, 1, 1.0f, 1.0f, 0.0f, 5, 2, true, true, status);
  gs_set_yaxisenum(true, 1, 1, 1.0f, 1.0f, 0.0f, 5, 2, true, true, status);
  // Limits of 0 to 1 in both directions satisfy range_fault. The two ranges are separate groups,
  // so each needs its own call.
  gs_set_ddr(0.0f, 0.0f, 1.0f, 1.0f, status);
  gs_set_dddr(0.0f, 0.0f, 1.0f, 1.0f, status);
  gs_set_idr(0.0f, 0.0f, 1.0f, 1.0f, status);
  gs_set_iaspect(true, status);
  gs_set_dlutpc(false, 1.0f, 1.0f, -1.0f, -1.0f, status);
  // Sets gpp and dgpp together, from the constant above.
  gs_def_gpp(status);
  // All grid lines start switched off. Their styles are set all the same, so switching one on
  // later finds a valid line type, width and colour.
  gs_set_grid(false, false, false, false, status);
  gs_set_hcoarsegrid(4, 1.0f, 1, status);
  gs_set_vcoarsegrid(4, 1.0f, 1, status);
  gs_set_hfinegrid(3, 1.0f, 1, status);
  gs_set_vfinegrid(3, 1.0f, 1, status);
  // These five calls cover every group of the curve table, for all curves.
  gs_def_curvestyles(status);
  gs_def_curvemarkers(status);
  gs_def_curvesoftmarkers(status);
  gs_def_curvelines(status);
  gs_def_curveerrors(status);
  gs_set_3dstyle(false, 5, 1.0f, true, true, 1, status);
  gs_set_3dsimage(false, false, status);
  gs_set_3daxes(false, false, false, status);
  // A plain assignment has no status check of its own, so the condition gives it the same
  // behaviour as the calls above: nothing is stored after a failure.
  if (status == st_good_value) gs_com_maskpixels.write_values = true;
}

void gs_inq_gpp(float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Subroutine GS_INQ_GPP V0.1", status)) return;
  give(g.gpp, x1, y1, x2, y2);
}

void gs_set_gpp(float x1, float y1, float x2, float y2, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_GPP V0.2";
  if (st_bad(position, status)) return;
  const GsRect r{x1, y1, x2, y2};
  // If the rectangle is refused, store sets the status and gs_set_dgpp then returns at its own
  // check, so both areas keep their old values.
  store(g.gpp, r, strict_rect_fault(r), position, status);
  // An accepted gpp always resets dgpp to the same rectangle. To give dgpp different edges, call
  // gs_set_dgpp after this routine; a value set before it is lost.
  gs_set_dgpp(x1, y1, x2, y2, status);
}

void gs_def_gpp(int& status) {
  if (st_bad("Subroutine GS_DEF_GPP V0.1", status)) return;
  // Writes both areas without a test, so default_gpp itself must have its edges in ascending
  // order.
  g.gpp = g.dgpp = default_gpp;
}

void gs_inq_dgpp(float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Subroutine GS_INQ_DGPP V0.1", status)) return;
  give(g.dgpp, x1, y1, x2, y2);
}

void gs_set_dgpp(float x1, float y1, float x2, float y2, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_DGPP V0.1";
  if (st_bad(position, status)) return;
  const GsRect r{x1, y1, x2, y2};
  // Changes dgpp alone and leaves gpp as it is. The rectangle is tested for its order, not
  // compared with gpp.
  store(g.dgpp, r, strict_rect_fault(r), position, status);
}

void gs_inq_ddr(float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Subroutine GS_INQ_DDR V0.1", status)) return;
  give(g.ddr, x1, y1, x2, y2);
}

void gs_set_ddr(float x1, float y1, float x2, float y2, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_DDR V0.1";
  if (st_bad(position, status)) return;
  const GsRect r{x1, y1, x2, y2};
  // Uses the lenient test, so data that all share one x or y value still give an acceptable range.
  store(g.ddr, r, range_fault(r), position, status);
}

void gs_inq_autoddr(bool& x_min, bool& y_min, bool& x_max, bool& y_max, int& status) {
  if (st_bad("Subroutine GS_INQ_AUTODDR V0.1", status)) return;
  give(g.autoddr, x_min, y_min, x_max, y_max);
}

void gs_set_autoddr(bool x_min, bool y_min, bool x_max, bool y_max, int& status) {
  if (st_bad("Subroutine GS_SET_AUTODDR V0.1", status)) return;
  // The same sequence as the corners of a GsRect, both lower limits first and then both upper
  // ones.
  g.autoddr = {x_min, y_min, x_max, y_max};
}

void gs_inq_dddr(float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Subroutine GS_INQ_DDDR V0.1", status)) return;
  give(g.dddr, x1, y1, x2, y2);
}

void gs_set_dddr(float x1, float y1, float x2, float y2, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_DDDR V0.1";
  if (st_bad(position, status)) return;
  const GsRect r{x1, y1, x2, y2};
  // Independent of gs_set_ddr: setting one range does not touch the other, unlike the pair gpp and
  // dgpp.
  store(g.dddr, r, range_fault(r), position, status);
}

void gs_inq_dataloglin(bool& x_linear, bool& y_linear, int& status) {
  if (st_bad("Subroutine GS_INQ_DATALOGLIN V0.1", status)) return;
  x_linear = g.x_data_linear;
  y_linear = g.y_data_linear;
}

void gs_set_dataloglin(bool x_linear, bool y_linear, int& status) {
  if (st_bad("Subroutine GS_SET_DATALOGLIN V0.1", status)) return;
  // The flags for the data and those for the axes are separate. Setting this pair leaves the axes
  // flags alone, so a caller that wants both changed calls gs_set_axesloglin as well.
  g.x_data_linear = x_linear;
  g.y_data_linear = y_linear;
}

void gs_inq_axesloglin(bool& x_linear, bool& y_linear, int& status) {
  if (st_bad("Subroutine GS_INQ_AXESLOGLIN V0.1", status)) return;
  x_linear = g.x_axes_linear;
  y_linear = g.y_axes_linear;
}

void gs_set_axesloglin(bool x_linear, bool y_linear, int& status) {
  if (st_bad("Subroutine GS_SET_AXESLOGLIN V0.1", status)) return;
  g.x_axes_linear = x_linear;
  g.y_axes_linear = y_linear;
}

void gs_inq_errorbars(bool& x_errors, bool& y_errors, int& status) {
  if (st_bad("Subroutine GS_INQ_ERRORBARS V0.1", status)) return;
  x_errors = g.x_errors;
  y_errors = g.y_errors;
}

void gs_set_errorbars(bool x_errors, bool y_errors, int& status) {
  if (st_bad("Subroutine GS_SET_ERRORBARS V0.1", status)) return;
  // One pair of flags for the whole graph, whereas curve_styles.cpp holds an error box flag for
  // each curve.
  g.x_errors = x_errors;
  g.y_errors = y_errors;
}

void gs_inq_background(bool& fill, int& colour, int& status) {
  if (st_bad("Subroutine GS_INQ_BACKGROUND V0.1", status)) return;
  fill = g.background_fill;
  colour = g.background_colour;
}

void gs_set_background(bool fill, int colour, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_BACKGROUND V0.2";
  if (st_bad(position, status)) return;
  // The colour has to be valid even when fill is false, so fill can be turned on later without a
  // bad colour in store. The test precedes both assignments.
  if (!gs_colour_ok(colour)) return st_set(gs_bad_integer, position, status);
  g.background_fill = fill;
  g.background_colour = colour;
}

void gs_inq_graphlayout(float& y_numbers, float& x_numbers, float& y_label, float& x_label,
                        float& title, int& status) {
  if (st_bad("Subroutine GS_INQ_GRAPHLAYOUT V0.1", status)) return;
  // The positions 0 to 4 must match the order in which gs_set_graphlayout fills the array; all
  // five are plain floats, so a mix-up would go unnoticed.
  y_numbers = g.layout[0];
  x_numbers = g.layout[1];
  y_label = g.layout[2];
  x_label = g.layout[3];
  title = g.layout[4];
}

void gs_set_graphlayout(float y_numbers, float x_numbers, float y_label, float x_label,
                        float title, int& status) {
  if (st_bad("Subroutine GS_SET_GRAPHLAYOUT V0.1", status)) return;
  g.layout = {y_numbers, x_numbers, y_label, x_label, title};
}

// Generates the inquiry and the checking setter of one text style. UPPER has to be a string
// literal, since it is joined with its neighbours to form the position text, and FIELD names a
// GsTextStyle member of g.
#define GS_TEXT_STYLE(NAME, UPPER, FIELD)                                                        \
  void gs_inq_##NAME(bool& draw, int& font, int& colour, float& height, float& width,          \
                     float& spacing, int& status) {                                             \
    if (st_bad("Subroutine GS_INQ_" UPPER " V0.1", status)) return;                             \
    give(g.FIELD, draw, font, colour, height, width, spacing);                                  \
  }                                                                                             \
  void gs_set_##NAME(bool draw, int font, int colour, float height, float width, float spacing, \
                     int& status) {                                                             \
    constexpr std::string_view position = "Subroutine GS_SET_" UPPER " V0.2";                   \
    if (st_bad(position, status)) return;                                                       \
    const GsTextStyle t{draw, font, colour, height, width, spacing};                            \
    store(g.FIELD, t, text_style_fault(t), position, status);                                   \
  }
// Defines gs_inq_titlestyle and gs_set_titlestyle, both working on g.title. No semicolon follows
// because the macro expands to complete function definitions.
GS_TEXT_STYLE(titlestyle, "TITLESTYLE", title)
GS_TEXT_STYLE(xlabelstyle, "XLABELSTYLE", xlabel)
GS_TEXT_STYLE(ylabelstyle, "YLABELSTYLE", ylabel)
#undef GS_TEXT_STYLE

void gs_inq_ylabelorientation(int& orientation, int& status) {
  if (st_bad("Subroutine GS_INQ_YLABELORIENTATION V0.1", status)) return;
  orientation = g.ylabel_orientation;
}

void gs_set_ylabelorientation(int orientation, int& status) {
  if (st_bad("Subroutine GS_SET_YLABELORIENTATION V0.1", status)) return;
  // Stored without a range test, so whoever reads the value has to deal with any integer.
  g.ylabel_orientation = orientation;
}

// Follows the same pattern for a GsAxesStyle member, with axes_fault as the test.
#define GS_AXES_STYLE(NAME, UPPER, FIELD)                                                      \
  void gs_inq_##NAME(int& line_type, float& width, int& colour, float& large_tick,            \
                     float& small_tick, int& small_ticks, int& status) {                      \
    if (st_bad("Subroutine GS_INQ_" UPPER " V0.1", status)) return;                           \
    give(g.FIELD, line_type, width, colour, large_tick, small_tick, small_ticks);             \
  }                                                                                           \
  void gs_set_##NAME(int line_type, float width, int colour, float large_tick,                \
                     float small_tick, int small_ticks, int& status) {                        \
    constexpr std::string_view position = "Subroutine GS_SET_" UPPER " V0.2";                 \
    if (st_bad(position, status)) return;                                                     \
    const GsAxesStyle a{line_type, width, colour, large_tick, small_tick, small_ticks};       \
    store(g.FIELD, a, axes_fault(a), position, status);                                       \
  }
// The two directions are set separately, so horizontal and vertical axes can differ in line,
// colour and ticks.
GS_AXES_STYLE(haxesstyle, "HAXESSTYLE", haxes)
GS_AXES_STYLE(vaxesstyle, "VAXESSTYLE", vaxes)
#undef GS_AXES_STYLE

void gs_inq_axesstyle(int& x_style, int& y_style, int& status) {
  if (st_bad("Subroutine GS_INQ_AXESSTYLE V0.1", status)) return;
  x_style = g.x_axes_style;
  y_style = g.y_axes_style;
}

void gs_set_axesstyle(int x_style, int y_style, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_AXESSTYLE V0.1";
  if (st_bad(position, status)) return;
  // Two different codes tell the caller which argument was wrong. Both tests come before both
  // stores: x_style 1 with y_style 3 is refused with gs_bad_integer2, and the x style keeps its
  // old value as well.
  if (x_style < 0 || x_style > 2) return st_set(gs_bad_integer, position, status);
  if (y_style < 0 || y_style > 2) return st_set(gs_bad_integer2, position, status);
  g.x_axes_style = x_style;
  g.y_axes_style = y_style;
}

void gs_inq_framestyle(bool& x_inside, bool& x_outside, bool& y_inside, bool& y_outside,
                       int& status) {
  if (st_bad("Subroutine GS_INQ_FRAMESTYLE V0.1", status)) return;
  give(g.frame, x_inside, x_outside, y_inside, y_outside);
}

void gs_set_framestyle(bool x_inside, bool x_outside, bool y_inside, bool y_outside,
                       int& status) {
  if (st_bad("Subroutine GS_SET_FRAMESTYLE V0.1", status)) return;
  // Inside before outside, x before y. The default false, true, false, true therefore turns on the
  // outside flag in both directions.
  g.frame = {x_inside, x_outside, y_inside, y_outside};
}

// Tick settings have no fault function, so the setter assigns the group straight from its
// arguments once the status check has passed. The braces fill GsTicks in the order automatic,
// first, interval, count.
#define GS_TICKS(NAME, UPPER, FIELD)                                                          \
  void gs_inq_##NAME(bool& automatic, float& first, float& interval, int& count,             \
                     int& status) {                                                          \
    if (st_bad("Subroutine GS_INQ_" UPPER " V0.1", status)) return;                          \
    give(g.FIELD, automatic, first, interval, count);                                        \
  }                                                                                          \
  void gs_set_##NAME(bool automatic, float first, float interval, int count, int& status) {  \
    if (st_bad("Subroutine GS_SET_" UPPER " V0.1", status)) return;                          \
    g.FIELD = {automatic, first, interval, count};                                           \
  }
// One independent group for each direction, so x can have automatic ticks while y has fixed ones.
GS_TICKS(xlticks, "XLTICKS", xticks)
GS_TICKS(ylticks, "YLTICKS", yticks)
#undef GS_TICKS

#define GS_AXIS_ENUM(NAME, UPPER, FIELD)                                                      \
  void gs_inq_##NAME(bool& draw, int& font, int& colour, float& height, float& width,        \
                     float& spacing, int& field, int& fraction, bool& shorten, bool& constant, \
                     int& status) {                                                          \
    if (st_bad("Subroutine GS_INQ_" UPPER " V0.1", status)) return;                          \
    give(g.FIELD, draw, font, colour, height, width, spacing, field, fraction, shorten,      \
         constant);                                                                          \
  }                                                                                          \
  void gs_set_##NAME(bool draw, int font, int colour, float height, float width,             \
                     float spacing, int field, int fraction, bool shorten, bool constant,    \
                     int& status) {                                                          \
    constexpr std::string_view position = "Subroutine GS_SET_" UPPER " V0.2";                \
    if (st_bad(position, status)) return;                                                    \
    const GsAxisEnum e{draw,  font,     colour,  height,  width,                             \
                       spacing, field, fraction, shorten, constant};                         \
    store(g.FIELD, e, enum_fault(e), position, status);                                      \
  }
GS_AXIS_ENUM(xaxisenum, "XAXISENUM", xenum)
GS_AXIS_ENUM(yaxisenum, "YAXISENUM", yenum)
#undef GS_AXIS_ENUM

void gs_inq_grid(bool& h_coarse, bool& v_coarse, bool& h_fine, bool& v_fine, int& status) {
  if (st_bad("Subroutine GS_INQ_GRID V0.1", status)) return;
  give(g.grid, h_coarse, v_coarse, h_fine, v_fine);
}

void gs_set_grid(bool h_coarse, bool v_coarse, bool h_fine, bool v_fine, int& status) {
  if (st_bad("Subroutine GS_SET_GRID V0.1", status)) return;
  // Coarse before fine, horizontal before vertical, the order in which the inquiry hands the flags
  // back. These flags say whether a grid is wanted; its look is kept in the four line groups
  // below.
  g.grid = {h_coarse, v_coarse, h_fine, v_fine};
}

// Generates the pair for one grid line style. The setter refuses a bad line type, width or colour
// through grid_fault and then keeps the old style complete.
#define GS_GRID_LINE(NAME, UPPER, FIELD)                                                    \
  void gs_inq_##NAME(int& line_type, float& width, int& colour, int& status) {             \
    if (st_bad("Subroutine GS_INQ_" UPPER " V0.1", status)) return;                        \
    give(g.FIELD, line_type, width, colour);                                               \
  }                                                                                        \
  void gs_set_##NAME(int line_type, float width, int colour, int& status) {                \
    constexpr std::string_view position = "Subroutine GS_SET_" UPPER " V0.2";              \
    if (st_bad(position, status)) return;                                                  \
    const GsGridLine l{line_type, width, colour};                                          \
    store(g.FIELD, l, grid_fault(l), position, status);                                    \
  }
// Direction and fineness each have their own style, so changing the coarse horizontal lines leaves
// the other three as they are.
GS_GRID_LINE(hcoarsegrid, "HCOARSEGRID", hcoarse)
GS_GRID_LINE(vcoarsegrid, "VCOARSEGRID", vcoarse)
GS_GRID_LINE(hfinegrid, "HFINEGRID", hfine)
GS_GRID_LINE(vfinegrid, "VFINEGRID", vfine)
#undef GS_GRID_LINE
