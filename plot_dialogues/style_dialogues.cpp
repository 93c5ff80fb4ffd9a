// The keyboard dialogues of the graph styles. Each shows the current
// settings as defaults, asks its questions in a fixed order and hands the
// answers to the checking setters; a user escape or a refused value ends
// the dialogue where it happens (the prompts and setters do nothing then).
//
// The prompt ranges are those the setters accept: fonts 1 and 2 only, and
// factors that must be above 0 start at the smallest value offered.
#include "plot/plot_kept.h"
#include "plot_dialogues/style_dialogues.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "plot/annotations.h"
#include "plot/axes.h"
#include "plot/colours.h"
#include "plot/curve_styles.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"
#include "services/pi.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/tokens.h"

namespace {

// The prompts take their messages as io_lines, a list of lines, so even a one-line text is kept as
// an array.
const std::string integer_error[] = {"Enter a valid integer within given range"};
const std::string real_error[] = {"Enter a valid real number"};
const std::string real_range_error[] = {"Enter a valid real within given range"};
const std::string yes_no_error[] = {"Enter YES or NO"};

constexpr float above_zero = 0.001f;  // setters refuse factors of 0
constexpr int first_font = 1, last_font = 2;
constexpr float pi = vso_pi;

// `value` is both the default shown and the place where the answer arrives, so callers fill it
// from an inquiry first. The help text is copied into a named array that lives until the prompt
// returns.
void ask_integer(std::string_view prompt, int lower, int upper, std::string_view help,
                 io_lines errors, int& value, int& status) {
  const std::string lines[] = {std::string(help)};
  io_inpi(true, lower, upper, true, prompt, lines, errors, value, status);
}

// Works as ask_integer does, with both limits checked by the prompt. The caller picks the refusal
// text, either real_error or real_range_error.
void ask_real(std::string_view prompt, float lower, float upper, std::string_view help,
              io_lines errors, float& value, int& status) {
  const std::string lines[] = {std::string(help)};
  io_inpr(true, lower, upper, true, prompt, lines, errors, value, status);
}

// The leading false turns the range check off, so the two zeros are not limits. This suits label
// and arrow coordinates, which may be data coordinates and so have no range known here.
void ask_any_real(std::string_view prompt, std::string_view help, io_lines errors, float& value,
                  int& status) {
  const std::string lines[] = {std::string(help)};
  io_inpr(false, 0.0f, 0.0f, true, prompt, lines, errors, value, status);
}

// This form takes whole lists of lines, for questions such as those of gs_inp_lticks that need two
// lines of help or their own refusal text.
void ask_yes_no(std::string_view prompt, io_lines help, io_lines errors, bool& value, int& status) {
  io_inpl(true, false, true, true, prompt, help, errors, value, status);
}

// The call inside passes five arguments and so reaches the list form above, not this function
// again.
void ask_yes_no(std::string_view prompt, std::string_view help, bool& value, int& status) {
  const std::string lines[] = {std::string(help)};
  ask_yes_no(prompt, lines, yes_no_error, value, status);
}

// The upper limit 4 is written out at each question that uses this text: the grids, the axes and
// the arrows. A further line type would need the text and all of those limits changed together.
const char* const line_types_help = "1 = solid, 2 = dashed, 3 = dotted, 4 = dot-dash";

// Line type, colour and width of a grid, asked under the grid's name.
void ask_grid_line(const std::string& grid, int& line_type, int& colour, float& width,
                   int& status) {
  ask_integer(grid + " LINE TYPE", 1, 4, line_types_help, integer_error, line_type, status);
  gs_inp_colour(grid + " LINE COLOUR", true, colour, status);
  ask_real(grid + " LINE WIDTH SCALE FACTOR", above_zero, 100.0f,
           "Scale factor for thickness of line", real_error, width, status);
}

// The remembered number of the next label or arrow: 1, 2, ..., n, 1.
int next_number(int number, int n) { return number >= n ? 1 : number + 1; }

// Font, colour, height, width and spacing of a text style, asked under its
// name; `colour_prompt` and `spacing_prompt` differ between the styles.
struct TextPrompts {
  // These are complete prompts, not names to be extended. Callers fill them by position in braces,
  // so a changed order here would put prompts on the wrong questions without a compile error.
  std::string font, colour, height, width, spacing;
};

// Only asks: inquiring the old style and setting the new one stay with the caller, because titles,
// axis labels and annotation labels have different setters. The last three values are all float
// references, so swapped arguments would compile unnoticed.
void ask_text_style(const TextPrompts& p, int& font, int& colour, float& height, float& width,
                    float& spacing, int& status) {
  ask_integer(p.font, first_font, last_font, "Enter indice for text font (1 or 2)", integer_error,
              font, status);
  gs_inp_colour(p.colour, true, colour, status);
  ask_real(p.height, above_zero, 100.0f, "Enter scale factor for character height",
           real_range_error, height, status);
  ask_real(p.width, above_zero, 10.0f, "Enter scale factor for character width",
           real_range_error, width, status);
  // Unlike height and width, spacing is not held above zero: 0 and negative values down to -5 are
  // accepted.
  ask_real(p.spacing, -5.0f, 10.0f, "Enter scale factor for spacing between characters",
           real_range_error, spacing, status);
}

}  // namespace

// The horizontal axes are inquired, asked and set completely before the vertical ones begin. An
// escape among the vertical questions therefore leaves the horizontal answers in force.
void gs_inp_axesstyles(int& status) {
  if (st_bad("Subroutine GS_INP_AXESSTYLES V0.1", status)) return;
  for (const bool horizontal : {true, false}) {
    const std::string axes = horizontal ? "HORIZONTAL AXES" : "VERTICAL AXES";
    int line_type = 1, colour = 1, small_ticks = 0;
    float width = 1.0f, large_tick = 0.0f, small_tick = 0.0f;
    // One flag picks both functions, so values read from one pair of axes cannot be written to the
    // other. Both choices need identical parameter lists, or the conditional expressions do not
    // compile.
    const auto inquire = horizontal ? gs_inq_haxesstyle : gs_inq_vaxesstyle;
    const auto set = horizontal ? gs_set_haxesstyle : gs_set_vaxesstyle;
    // Here and in `set` the width stands between line type and colour, although the colour is
    // asked first. In the setter call a swap of the two would compile, since int and float convert
    // silently.
    inquire(line_type, width, colour, large_tick, small_tick, small_ticks, status);
    ask_integer(axes + " LINE TYPE", 1, 4, line_types_help, integer_error, line_type, status);
    gs_inp_colour(axes + " LINE COLOUR", true, colour, status);
    ask_real(axes + " LINE WIDTH SCALE FACTOR", above_zero, 100.0f,
             "Scale factor for thickness of line", real_error, width, status);
    // The tick sizes may be 0, so the lower limit is not above_zero as it is for the line width.
    ask_real(axes + " LARGE TICK SIZE", 0.0f, 1.0f, "Size in page dimensions of large tick marks",
             real_error, large_tick, status);
    ask_real(axes + " SMALL TICK SIZE", 0.0f, 1.0f, "Size in page dimensions of small tick marks",
             real_error, small_tick, status);
    ask_integer(axes + " NUMBER OF SMALL TICKS", 0, 100,
                "Number of small tick marks between each pair of large ticks", integer_error,
                small_ticks, status);
    set(line_type, width, colour, large_tick, small_tick, small_ticks, status);
  }
}

// The colour is asked only for a filled background. After NO the setter still runs and receives
// the inquired colour, so turning the fill off does not replace it.
void gs_inp_background(int& status) {
  if (st_bad("Subroutine GS_INP_BACKGROUND V0.1", status)) return;
  bool fill = false;
  int colour = 1;
  gs_inq_background(fill, colour, status);
  ask_yes_no("FILL BACKGROUND", "Enter YES for filled background", fill, status);
  if (fill) gs_inp_colour("BACKGROUND COLOUR", true, colour, status);
  gs_set_background(fill, colour, status);
}

// Handles the X axes completely, then the Y axes. After NO to the first question the setter still
// runs, with the remaining values just as they were inquired.
void gs_inp_enumerationstyle(int& status) {
  if (st_bad("Subroutine GS_INP_ENUMERATIONSTYLE V0.1", status)) return;
  for (const bool x_axes : {true, false}) {
    const std::string axes = x_axes ? "X-AXES" : "Y-AXES";
    const std::string named = x_axes ? "X-axes" : "Y-axes";  // in the help lines
    bool draw = true, shorten = true, constant = false;
    int font = 1, colour = 1, field = 1, fraction = 0;
    float height = 1.0f, width = 1.0f, spacing = 0.0f;
    const auto inquire = x_axes ? gs_inq_xaxisenum : gs_inq_yaxisenum;
    const auto set = x_axes ? gs_set_xaxisenum : gs_set_yaxisenum;
    inquire(draw, font, colour, height, width, spacing, field, fraction, shorten, constant, status);
    ask_yes_no("OUTPUT " + axes + " ENUMERATION",
               "YES for " + named + " enumerated, NO for no " + named + " enumerated", draw, status);
    // The status is tested as well because `draw` can still hold its old YES when the question was
    // escaped.
    if (draw && status == st_good_value) {
      const std::string e = axes + " ENUMERATION";
      ask_integer(e + " FONT INDICE", first_font, last_font,
                  "Enter indice for text font for " + named + " enumeration", integer_error, font,
                  status);
      gs_inp_colour(e + " COLOUR INDEX", true, colour, status);
      // Of the text measures only the height is asked here. Width and spacing travel unchanged
      // from the inquiry to the setter.
      ask_real(e + " CHARACTER HEIGHT SCALE FACTOR", 0.01f, 100.0f,
               "Enter scale factor for " + named + " enumeration character height",
               real_range_error, height, status);
      // Has to come before the fraction length, whose upper limit is worked out from this answer.
      ask_integer(e + " FIELD LENGTH", 1, 20,
                  "Maximum number of characters for each enumeration number", integer_error,
                  field, status);
      // The fractional part must leave room in the field.
      fraction = std::min(fraction, field - 1);
      // The default was cut first so that it lies inside the range offered. With a field of 6 and
      // an inquired fraction of 8, the default becomes 5 and the range 0 to 5; with a field of 1
      // only 0 is left.
      ask_integer(e + " FRACTION LENGTH", 0, field - 1,
                  "Maximum number of characters in fractional part of each enumeration number",
                  integer_error, fraction, status);
      ask_yes_no(e + " AUTOMATIC SHORTENING",
                 "YES if unnecessary characters should be removed from enumeration numbers",
                 shorten, status);
      ask_yes_no(e + " CONSTANT LENGTH",
                 "YES if all " + named + " numbers should use the same number of characters",
                 constant, status);
    }
    set(draw, font, colour, height, width, spacing, field, fraction, shorten, constant, status);
  }
}

// Both minima are asked before the maxima because they become the lower limits there. The setter
// gets all four values in one call at the end, so an escape on the way leaves the old position as
// a whole.
void gs_inp_gpp(int& status) {
  if (st_bad("Subroutine GS_INP_GPP V0.1", status)) return;
  float x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  gs_inq_gpp(x1, y1, x2, y2, status);
  ask_real("X-MINIMUM VALUE", 0.0f, 1.0f, "Enter minimum X-value for graph page position",
           real_error, x1, status);
  ask_real("Y-MINIMUM VALUE", 0.0f, 1.0f, "Enter minimum Y-value for graph page position",
           real_error, y1, status);
  // Lifts the default into the range of the next question. If the old X range was 0.1 to 0.5 and
  // the new minimum is 0.7, the maximum is offered as 0.7 within 0.7 to 1. Y is treated likewise
  // below.
  x2 = std::max(x2, x1);
  ask_real("X-MAXIMUM VALUE", x1, 1.0f, "Enter maximum X-value for graph page position",
           real_error, x2, status);
  y2 = std::max(y2, y1);
  ask_real("Y-MAXIMUM VALUE", y1, 1.0f, "Enter maximum Y-value for graph page position",
           real_error, y2, status);
  gs_set_gpp(x1, y1, x2, y2, status);
}

// The inquiry, the questions and the setter share one order: coarse horizontal, coarse vertical,
// fine horizontal, fine vertical. All four are plain bools, so the compiler would not notice a
// swap.
void gs_inp_grid(int& status) {
  if (st_bad("Subroutine GS_INP_GRID V0.1", status)) return;
  bool h_coarse = false, v_coarse = false, h_fine = false, v_fine = false;
  gs_inq_grid(h_coarse, v_coarse, h_fine, v_fine, status);
  ask_yes_no("HORIZONTAL COARSE GRID", "Is a horizontal coarse grid required", h_coarse, status);
  ask_yes_no("VERTICAL COARSE GRID", "Is a vertical coarse grid required", v_coarse, status);
  ask_yes_no("HORIZONTAL FINE GRID", "Is a horizontal fine grid required", h_fine, status);
  ask_yes_no("VERTICAL FINE GRID", "Is a vertical fine grid required", v_fine, status);
  gs_set_grid(h_coarse, v_coarse, h_fine, v_fine, status);
}

// Runs the same three questions for each grid in turn and sets it before going on, so an escape in
// the third grid keeps the first two. Whether a grid is switched on is not looked at.
void gs_inp_gridstyle(int& status) {
  if (st_bad("Subroutine GS_INP_GRIDSTYLE V0.1", status)) return;
  using Inquiry = void (*)(int&, float&, int&, int&);
  using Setter = void (*)(int, float, int, int&);
  struct Grid {
    const char* name;
    Inquiry inquire;
    Setter set;
  };
  // Each row must pair the inquiry and setter of the same grid; a mixed row would copy one grid's
  // style onto another. The order of the rows is the order of the questions.
  const Grid grids[] = {
      {"HORIZONTAL COARSE GRID", gs_inq_hcoarsegrid, gs_set_hcoarsegrid},
      {"VERTICAL COARSE GRID", gs_inq_vcoarsegrid, gs_set_vcoarsegrid},
      {"HORIZONTAL FINE GRID", gs_inq_hfinegrid, gs_set_hfinegrid},
      {"VERTICAL FINE GRID", gs_inq_vfinegrid, gs_set_vfinegrid},
  };
  for (const Grid& g : grids) {
    int line_type = 1, colour = 1;
    float width = 1.0f;
    g.inquire(line_type, width, colour, status);
    ask_grid_line(g.name, line_type, colour, width, status);
    g.set(line_type, width, colour, status);
  }
}

// The questions run from the title to the Y enumeration, while the inquiry and the setter take the
// same five floats in exactly the reverse order. Keep the two calls alike when changing either.
void gs_inp_layout(int& status) {
  if (st_bad("Subroutine GS_INP_LAYOUT V0.1", status)) return;
  float y_numbers = 0, x_numbers = 0, y_label = 0, x_label = 0, title = 0;
  gs_inq_graphlayout(y_numbers, x_numbers, y_label, x_label, title, status);
  // The title and the X items are spaced vertically from their axis, the Y items horizontally, and
  // the help text is chosen accordingly.
  const char* const vertical = "Enter vertical distance in page coordinates";
  const char* const horizontal = "Enter horizontal distance in page coordinates";
  ask_real("TITLE TO AXIS GAP", -1.0f, 1.0f, vertical, real_error, title, status);
  ask_real("X-LABEL TO AXIS GAP", -1.0f, 1.0f, vertical, real_error, x_label, status);
  ask_real("Y-LABEL TO AXIS GAP", -1.0f, 1.0f, horizontal, real_error, y_label, status);
  ask_real("X-AXIS ENUMERATION TO AXIS GAP", -1.0f, 1.0f, vertical, real_error, x_numbers, status);
  ask_real("Y-AXIS ENUMERATION TO AXIS GAP", -1.0f, 1.0f, horizontal, real_error, y_numbers,
           status);
  gs_set_graphlayout(y_numbers, x_numbers, y_label, x_label, title, status);
}

// For each direction the user either leaves the large ticks automatic or gives a start, an
// interval and a number. With automatic ticks the inquired numbers go back to the setter
// unchanged.
void gs_inp_lticks(int& status) {
  if (st_bad("Subroutine GS_INP_LTICKS V0.2", status)) return;
  float x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  // The limits of the data region serve twice: as the range for the first tick, and through their
  // difference as the largest interval.
  gs_inq_dddr(x1, y1, x2, y2, status);
  const std::string yes_no_quoted[] = {"Enter \"YES\" or \"NO\""};
  for (const bool x_axes : {true, false}) {
    const std::string axes = x_axes ? "X-AXES" : "Y-AXES";
    const float low = x_axes ? x1 : y1, high = x_axes ? x2 : y2;
    bool automatic = true;
    float first = 0, interval = 1;
    int count = 0;
    (x_axes ? gs_inq_xlticks : gs_inq_ylticks)(automatic, first, interval, count, status);
    const std::string help[] = {
        "Enter \"YES\" to have the positions of the large tick marks calculated",
        "automatically, \"NO\" to give a start, interval and number of tick marks"};
    ask_yes_no(axes + " LARGE TICK POSITIONS AUTOMATIC", help, yes_no_quoted, automatic, status);
    if (!automatic && status == st_good_value) {
      // Works out proposals from the data range, which take the place of the inquired values as
      // defaults for the questions below.
      gs_cal_ticks(low, high, first, interval, count, status);
      const std::string side = std::string("drawn on the ") + (x_axes ? "X-axes" : "Y-axes");
      const std::string first_help[] = {
          "Enter position (in data coordinates) for first large tick mark to be", side};
      io_inpr(true, low, high, true, axes + " FIRST LARGE TICK MARK POSITION", first_help,
              real_range_error, first, status);
      const std::string interval_help[] = {
          "Enter interval (in data coordinates) between large tick marks to be", side};
      // The lower limit is far smaller than above_zero because the interval is in data units, and
      // a narrow data range needs small steps. It also keeps the division below away from zero.
      io_inpr(true, 0.000001f, high - low, true, axes + " LARGE TICK MARK INTERVAL", interval_help,
              real_range_error, interval, status);
      // The default reaches the end of the range.
      if (status == st_good_value && interval > 0.0f)
        count = static_cast<int>(std::trunc((high - first) / interval)) + 1;
      // The default counts the ticks that fit, including the first. With a first tick at 2, an
      // interval of 2.5 and a range ending at 10, 8 / 2.5 = 3.2 is cut to 3 and gives 4 ticks: 2,
      // 4.5, 7 and 9.5.
      ask_integer(axes + " NUMBER OF LARGE TICK MARKS", 0, 100,
                  "Enter number of large tick marks to be " + side, integer_error, count, status);
    }
    (x_axes ? gs_set_xlticks : gs_set_ylticks)(automatic, first, interval, count, status);
  }
}

void gs_inp_acolours(int& status) {
  if (st_bad("Subroutine GS_INP_ACOLOURS V0.1", status)) return;
  // A reference into the kept state, so the answer is itself the remembered value and becomes the
  // default of the next call without being copied back.
  int& colour = vso_plot_kept().general_colour;
  gs_inp_colour("GENERAL LINE / TEXT COLOUR", true, colour, status);
  gs_mset_colours(colour, status);
}

// Nothing is inquired or remembered here: the default is font 1 at every call, whatever fonts the
// single texts have.
void gs_inp_font(int& status) {
  if (st_bad("Subroutine GS_INP_FONT V0.1", status)) return;
  int font = 1;
  ask_integer("TEXT FONT INDICE", first_font, last_font,
              "Enter indice for text font for all text in diagram", integer_error, font, status);
  gs_mset_font(font, status);
}

namespace {

// One scheme for the title and the two axis labels.
enum class GraphText { title, x_label, y_label };

// Inquires, asks and sets one of the three texts; `which` selects the wording and the pair of
// functions. After NO the setter still runs, so the text is switched off with its other style
// values as inquired.
void ask_graph_text(GraphText which, int& status) {
  // `name` goes into the prompts and `what` into the help. In every chain of conditions here the
  // last branch stands for the Y label, so a further enumerator would be treated as the Y label
  // until each chain is extended.
  const std::string name = which == GraphText::title     ? "TITLE"
                           : which == GraphText::x_label ? "X-AXIS LABEL"
                                                         : "Y-AXIS LABEL";
  const std::string what = which == GraphText::title     ? "title"
                           : which == GraphText::x_label ? "X-axis label"
                                                         : "Y-axis label";
  bool draw = true;
  int font = 1, colour = 1;
  float height = 1, width = 1, spacing = 0;
  const auto inquire = which == GraphText::title     ? gs_inq_titlestyle
                       : which == GraphText::x_label ? gs_inq_xlabelstyle
                                                     : gs_inq_ylabelstyle;
  const auto set = which == GraphText::title     ? gs_set_titlestyle
                   : which == GraphText::x_label ? gs_set_xlabelstyle
                                                 : gs_set_ylabelstyle;
  inquire(draw, font, colour, height, width, spacing, status);
  ask_yes_no("OUTPUT " + name, "Enter YES for " + what + " on graph, NO for no " + what, draw,
             status);
  if (draw && status == st_good_value) {
    if (which == GraphText::y_label) {
      // The orientation has its own inquiry and setter and is set at once, before the text style
      // is asked. An escape in the later questions therefore keeps the new orientation.
      int orientation = 1;
      gs_inq_ylabelorientation(orientation, status);
      ask_integer("Y-AXIS LABEL ORIENTATION", 1, 2, "1 = rotated vertical, 2 = horizontal",
                  integer_error, orientation, status);
      gs_set_ylabelorientation(orientation, status);
    }
    ask_text_style({name + " FONT INDICE", name + " COLOUR", name + " CHARACTER HEIGHT SCALE FACTOR",
                    name + " CHARACTER WIDTH SCALE FACTOR", name + " CHARACTER SPACING"},
                   font, colour, height, width, spacing, status);
  }
  set(draw, font, colour, height, width, spacing, status);
}

}  // namespace

// This entry and the two after it differ only in the name given to st_bad and in the text they
// select.
void gs_inp_titlestyle(int& status) {
  if (st_bad("Subroutine GS_INP_TITLESTYLEV0.1", status)) return;
  ask_graph_text(GraphText::title, status);
}

void gs_inp_xlabelstyle(int& status) {
  if (st_bad("Subroutine GS_INP_XLABELSTYLE V0.1", status)) return;
  ask_graph_text(GraphText::x_label, status);
}

void gs_inp_ylabelstyle(int& status) {
  if (st_bad("Subroutine GS_INP_YLABELSTYLE V0.1", status)) return;
  ask_graph_text(GraphText::y_label, status);
}

// Styles one annotation label per call and then moves the remembered number on, so that repeated
// calls go through the labels. With 10 labels, 3 is followed by 4 and 10 by 1.
void gs_inp_alabelstyles(int& status) {
  if (st_bad("Subroutine GS_INP_ALABELSTYLES V0.1", status)) return;
  int& remembered = vso_plot_kept().annotation_label;
  int n = gs_max_curves;
  gs_inq_maxcurves(n, status);
  // The remembered number may lie outside the present range, so it is brought back before it
  // serves as default. std::max keeps the upper bound at 1 or more, because std::clamp is
  // undefined when its bounds are reversed.
  int label = std::clamp(remembered, 1, std::max(n, 1));
  ask_integer("NUMBER OF ANNOTATION LABEL", 1, n, "Enter number of annotation label to set style",
              integer_error, label, status);
  int font = 1, colour = 1;
  float height = 1, width = 1, spacing = 0, angle = 0;
  gs_inq_alabelstyle(label, font, colour, height, width, spacing, angle, status);
  // The kept angle is in radians, the question in degrees: pi / 2 is shown as 90, and an answer of
  // 90 is turned back into about 1.571 for the setter.
  float degrees = angle * 180.0f / pi;
  ask_text_style({"LABEL FONT INDICE", "ANNOTATION LABEL COLOUR",
                  "ANNOTATION LABEL CHARACTER HEIGHT SCALE FACTOR",
                  "ANNOTATION LABEL CHARACTER WIDTH SCALE FACTOR", "LABEL CHARACTER SPACING"},
                 font, colour, height, width, spacing, status);
  ask_real("ANGLE (degrees)", -360.0f, 360.0f, "Enter label direction angle (anti-clockwise)",
           real_range_error, degrees, status);
  gs_set_alabelstyle(label, font, colour, height, width, spacing, degrees * pi / 180.0f, status);
  // Also after an escape or a refusal, so that repeated calls walk on.
  remembered = next_number(label, n);
}

// Follows the same pattern as the annotation label styles, but with a remembered number of its
// own, so walking through the arrows does not move the label number.
void gs_inp_arrowstyles(int& status) {
  if (st_bad("Subroutine GS_INP_ARROWSTYLES V0.1", status)) return;
  int& remembered = vso_plot_kept().arrow;
  int n = gs_max_curves;
  gs_inq_maxcurves(n, status);
  int arrow = std::clamp(remembered, 1, std::max(n, 1));
  ask_integer("NUMBER OF ARROW", 1, n, "Enter number of arrow to set style", integer_error, arrow,
              status);
  int line_type = 1, colour = 1, head_style = 0, fill_colour = 1;
  float width = 1, head_length = 1, head_width = 1;
  gs_inq_arrowstyle(arrow, line_type, width, colour, head_style, head_length, head_width,
                    fill_colour, status);
  ask_integer("ARROW LINE TYPE", 1, 4, line_types_help, integer_error, line_type, status);
  gs_inp_colour("ARROW LINE COLOUR", true, colour, status);
  ask_real("LINE WIDTH SCALE FACTOR", above_zero, 100.0f, "Scale factor for thickness of line",
           real_error, width, status);
  ask_integer("ARROW HEAD STYLE", 0, 1, "0 = two straight lines, 1 = filled triangle",
              integer_error, head_style, status);
  // Head length and width may be 0, unlike the line width, which starts at above_zero.
  ask_real("HEAD LENGTH SCALE FACTOR", 0.0f, 100.0f, "Scale factor for length of arrow head",
           real_error, head_length, status);
  ask_real("HEAD WIDTH SCALE FACTOR", 0.0f, 100.0f, "Scale factor for width of arrow head",
           real_error, head_width, status);
  // Asked and set for both head styles, also for the one drawn as two straight lines.
  gs_inp_colour("ARROW HEAD FILL COLOUR", true, fill_colour, status);
  gs_set_arrowstyle(arrow, line_type, width, colour, head_style, head_length, head_width,
                    fill_colour, status);
  // Reached whatever the status is, so the number moves on after an escape here too.
  remembered = next_number(arrow, n);
}

// Sets the total number of labels, defines one label, and then defines the arrow with the same
// number. Label and arrow are set separately, so an escape in the arrow questions keeps the label.
void gs_inp_alabels(int& status) {
  if (st_bad("Subroutine GS_INP_ALABELS V0.1", status)) return;
  const std::string integer_refusal[] = {"Enter integer in given range"};
  const std::string real_refusal[] = {"Enter value in given range"};
  const std::string text_refusal[] = {"Enter text and return"};
  int n = gs_max_curves;
  gs_inq_maxcurves(n, status);
  bool data_coordinates = true;
  float x = 0, y = 0;
  std::string text;
  int count = 0;
  // Label 1 is inquired mainly for the count. Its other values matter when the total is answered
  // with 0: they then go back to the setter unchanged.
  gs_inq_alabel(1, data_coordinates, x, y, text, count, status);
  // Proposes room for one more label, up to the maximum. With n at 10, a count of 3 offers 4 and a
  // count of 10 stays at 10.
  int labels = std::min(count + 1, n);
  ask_integer("NUMBER OF ANNOTATION LABELS", 0, n, "Enter total number of annotation labels to output",
              integer_refusal, labels, status);
  // Stays 1 when no labels are wanted, so that the setter and the arrow part below still have a
  // valid number.
  int label = 1;
  if (labels > 0 && status == st_good_value) {
    // The last label of the total is offered, which is the new one when the proposed total was
    // accepted. The prompt takes any number up to n, even one above the total.
    label = labels;
    ask_integer("ANNOTATION LABEL NUMBER", 1, n, "Enter number of annotation label to define",
                integer_refusal, label, status);
    // Takes the count that the inquiry also returns, so that the total just entered in `labels` is
    // not overwritten.
    int spare = 0;
    gs_inq_alabel(label, data_coordinates, x, y, text, spare, status);
    ask_yes_no("DATA COORDINATES", "YES if label position is in data coordinates, NO page coordinates",
               data_coordinates, status);
    ask_any_real("X-COORDINATE", "Enter X-coordinate for start of annotation label", real_refusal,
                 x, status);
    ask_any_real("Y-COORDINATE", "Enter Y-coordinate for start of annotation label", real_refusal,
                 y, status);
    // The used part is copied into a string of its own before it replaces `text`, since it may
    // refer to the storage of `text` itself.
    text = std::string(used_part(text));
    const std::string text_help[] = {"Enter text for annotation label"};
    io_inpc(true, "ANNOTATION LABEL TEXT", text_help, text_refusal, 11, text, status);
  }
  // Also runs for a total of 0, since this call is what passes the new total on.
  gs_set_alabel(label, data_coordinates, x, y, text, labels, status);

  bool arrow_data = true;
  float head_x = 0, head_y = 0, tail_x = 0, tail_y = 0;
  int arrows = 0;
  gs_inq_arrow(label, arrow_data, head_x, head_y, tail_x, tail_y, arrows, status);
  // Whether an arrow exists is not kept as a flag: it exists when head and tail differ in at least
  // one coordinate. Head and tail both at (1, 2) make NO the default.
  bool output = head_x != tail_x || head_y != tail_y;
  ask_yes_no("OUTPUT ARROW", "YES if an arrow is to be added", output, status);
  // If YES stands but the status is bad, neither branch runs and the inquired coordinates stay as
  // they are.
  if (output && status == st_good_value) {
    ask_yes_no("DATA COORDINATES", "YES if label position is in data coordinates, NO page coordinates",
               arrow_data, status);
    ask_any_real("ARROW HEAD X-COORDINATE", "Enter X-coordinate for head of arrow", real_refusal,
                 head_x, status);
    ask_any_real("ARROW HEAD Y-COORDINATE", "Enter Y-coordinate for head of arrow", real_refusal,
                 head_y, status);
    ask_any_real("ARROW TAIL X-COORDINATE", "Enter X-coordinate for tail of arrow", real_refusal,
                 tail_x, status);
    ask_any_real("ARROW TAIL Y-COORDINATE", "Enter Y-coordinate for tail of arrow", real_refusal,
                 tail_y, status);
  } else if (!output) {
    // A zero-length arrow is no arrow.
    head_x = head_y = tail_x = tail_y = 0.0f;
  }
  // The number of arrows can grow here but not shrink: arrow 5 with 2 present gives 5, arrow 1
  // with 4 present leaves 4. Removing an arrow therefore zeroes its coordinates and does not lower
  // the count.
  gs_set_arrow(label, arrow_data, head_x, head_y, tail_x, tail_y, std::max(label, arrows), status);
}
