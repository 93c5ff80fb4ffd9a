// The curve styles dialogue: a range of curves, which of line, markers and
// error boxes they draw, and the style of each element drawn, asked in
// parameter forms or prompt by prompt. The first curve's styles are shown;
// what is accepted goes to every curve of the range.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "gui/form_rows.h"
#include "gui/messages.h"
#include "plot/colours.h"
#include "plot/curve_styles.h"
#include "plot/plot_kept.h"
#include "plot_dialogues/style_dialogues.h"
#include "services/prompts.h"
#include "services/status.h"

namespace {

// Working copy of one curve's styles. The inquiries fill it from the first curve of the range, the
// forms or prompts change it, and the setters then write it to the whole range.
struct Styles {
  bool line = true, markers = false, errors = false;
  int line_type = 1, line_colour = 1, interpolation = 0;
  float line_width = 1.0f;
  bool closed = false;
  int marker_type = 1, marker_colour = 1, fill_colour = 1;
  float marker_size = 1.0f, marker_width = 1.0f;
  bool fill = false;
  int box_type = 0, box_line_type = 1, box_colour = 1;
  float box_width = 1.0f;
};

// One parameter form of at most six variables, a row per variable.
class Form {
 public:
  Form(std::vector<std::string> title, std::vector<std::string> info)
      : title_(std::move(title)), info_(std::move(info)) {}

  // Each add function returns the row's index, which the caller keeps and gives to the reading
  // function of the same kind after show has succeeded.
  int add_integer(const char* label, const char* description, const char* help, int lower,
                  int upper, int value) {
    return add(gs_integer_row(label, description, help, true, lower, upper, value));
  }
  int add_real(const char* label, const char* description, const char* help, float lower,
               float upper, float value) {
    return add(gs_real_row(label, description, help, true, lower, upper, value));
  }
  int add_logical(const char* label, const char* description, const char* help, bool value) {
    return add(gs_logical_row(label, description, help, value));
  }
  // A colour is an integer row with its limits switched off and the colour kind set, so its answer
  // is read with integer().
  int add_colour(const char* label, const char* description, const char* help, int value) {
    return add(gs_integer_row(label, description, help, false, 0, 0, value, gs_form_colour));
  }

  // True after "O.K."; "CANCEL" sets the user escape.
  bool show(int& status) {
    int result = 0;
    // The rows go in with the values to show and hold the answers afterwards, which is why the
    // reading functions look into rows_.
    gs_form_rows(title_, info_, rows_, result, status);
    if (status != st_good_value) return false;
    if (result == -1) {
      status = st_escape_value;
      return false;
    }
    return true;
  }
  // The index is not checked, so it must come from an add call on this same form.
  int integer(int k) const { return rows_[static_cast<std::size_t>(k)].integer_value; }
  float real(int k) const { return rows_[static_cast<std::size_t>(k)].real_value; }
  bool logical(int k) const { return rows_[static_cast<std::size_t>(k)].logical_value; }

 private:
  int add(GsFormRow row) {
    rows_.push_back(std::move(row));
    // Rows are added at the end and not removed, so an index stays valid for the life of the form.
    return static_cast<int>(rows_.size()) - 1;
  }
  std::vector<std::string> title_, info_;
  std::vector<GsFormRow> rows_;
};

// The control form until its range is accepted; false after "CANCEL".
bool control_form(int n, Styles& s, int& status) {
  // A reference to the kept range, so an accepted range is offered again the next time the
  // dialogue is opened.
  VsoPlotKept::CurveRange& r = vso_plot_kept().curve_range;
  // A rejected range builds a new form. It shows the flags as just entered, but the range as last
  // accepted, because r has not been changed.
  while (status == st_good_value) {
    Form f({"CURVES OUTPUT STYLES", "CONTROL FORM"},
           {"Curve Output Styles", "",
            "The output styles of many curves may be set individually or",
            "together in a block of curves. The range of curves whose style",
            "is set is given with the \"FIRST CURVE\" and \"LAST CURVE\"",
            "buttons; a range of one curve sets that curve only.",
            "For each curve of the range you may choose to draw:",
            "  a line through the data coordinates,",
            "  markers at the data coordinates,",
            "  error boxes centred on the data points (where errors",
            "  are defined).",
            "The styles of each element are then set in their own forms."});
    const int first = f.add_integer("FIRST CURVE", "FIRST CURVE TO SET OUTPUT STYLE",
                                    "Enter number of first curve in range of curves to set output style",
                                    1, n, r.first);
    const int last = f.add_integer("LAST CURVE", "LAST CURVE TO SET OUTPUT STYLE",
                                   "Enter number of last curve in range of curves to set output style",
                                   1, n, r.last);
    const int line = f.add_logical("DRAW LINE", "OUTPUT LINE THROUGH COORDINATES",
                                   "Enter \"YES\" to set output of lines through coordinates", s.line);
    const int markers = f.add_logical("DRAW MARKERS", "DRAW MARKERS AT COORDINATE POINTS",
                                      "Enter \"YES\" to set output of markers at coordinates",
                                      s.markers);
    const int errors = f.add_logical("DRAW ERRORS", "DRAW ERRORS BOXES (IF ERRORS DEFINED)",
                                     "Enter \"YES\" to set output of error boxes coordinates",
                                     s.errors);
    if (!f.show(status)) return false;
    // The flags are taken over before the range is checked, so they are not lost when the form has
    // to be shown again.
    s.line = f.logical(line);
    s.markers = f.logical(markers);
    s.errors = f.logical(errors);
    // One curve, with first equal to last, is accepted. First 5 and last 3 brings the warning and
    // another round, and the kept range is written only once the order is right.
    if (f.integer(last) >= f.integer(first)) {
      r = {f.integer(first), f.integer(last)};
      return true;
    }
    const std::string warning[] = {"\"LAST CURVE\" CANNOT BE SMALLER", "THAN \"FIRST CURVE\""};
    gs_fwarning(warning, status);
  }
  // Reached when the status turns bad, for example during the warning; the caller must then set
  // nothing.
  return false;
}

// Shows the line style held in s and copies the answers back only after "O.K.", so a cancelled
// form leaves s as it was. The marker and error box forms work the same way.
bool line_form(Styles& s, int& status) {
  Form f({"LINE OUTPUT STYLE", "CONTROL FORM"},
         {"Control of style of line output", "",
          "The type of line may be chosen: solid, dashed, dotted or",
          "dash-dot, and its colour and width.", "",
          "A curve may be closed by a line drawn from its last point",
          "back to the first.", "",
          "Smooth lines may be drawn through the points by a choice of",
          "interpolation methods: cubic spline or piecewise monotonic",
          "curves."});
  const int type = f.add_integer("LINE TYPE", "LINE TYPE FOR DRAWING THROUGH POINTS",
                                 "Enter style used for drawing lines(1 = solid, 2 = dashed, 3 = dotted, 4 = dot-dash)",
                                 1, 4, s.line_type);
  const int colour = f.add_colour("COLOUR", "COLOUR OF LINES TO DRAW", "Enter colour to draw lines",
                                  s.line_colour);
  // The form accepts nothing below a tenth of the normal width, while the prompts go down to
  // 0.001.
  const int width = f.add_real("WIDTH", "SCALE FACTOR FOR LINE WIDTHS",
                               "Enter scale factor for line widths e.g. 2 = double thickness lines",
                               0.1f, 100.0f, s.line_width);
  const int closed = f.add_logical("CLOSE", "CLOSE LOOPS FROM LAST POINT TO FIRST",
                                   "Enter \"YES\" to close figures by drawing at line from the last to first point",
                                   s.closed);
  // The limits match the methods that gs_xycurve tells apart: 0 joins the points directly, 1 calls
  // gs_csline and 2 calls gs_pmline. Another method needs a change in both places.
  const int interpolation = f.add_integer("INTERPOLATION", "TYPE OF INTERPOLATION METHOD",
                                          "Enter interpolation type: 0 = Linear, 1 = Cubic Spline, 2 = Piecewise monotonic",
                                          0, 2, s.interpolation);
  if (!f.show(status)) return false;
  s.line_type = f.integer(type);
  s.line_colour = f.integer(colour);
  s.line_width = f.real(width);
  s.closed = f.logical(closed);
  s.interpolation = f.integer(interpolation);
  return true;
}

// Type, colour and size go to one setter afterwards and width, fill and fill colour to another,
// but the user sees them as one form.
bool marker_form(Styles& s, int& status) {
  Form f({"MARKERS OUTPUT STYLE", "CONTROL FORM"},
         {"Control of style of marker output", "",
          "The type of marker may be chosen, its colour, its size and the",
          "width of the lines that draw it. Markers with an interior may",
          "have it filled with a chosen colour.", "", "The marker types are:",
          "1 = . (not scaled), 2 = X, 3 = *,", "4 = o, 5 = +,", "6 = square,",
          "7 = Rotated square (kite),", "8 = triangle,", "9 = upside down triangle,",
          "10 = six-pointed star,", "11 = Convolution sign", "(circle with diagonal cross),",
          "12 = Circle with horizontal cross,", "13 = * (Two coloured cross)", "",
          "Filled markers are drawn in the fill colour."});
  // The upper limit must agree with the list of types in the information text above and in the
  // prompt's help in gs_inp_curvestyles.
  const int type = f.add_integer("MARKER", "MARKER TYPE FOR DRAWING COORDINATES",
                                 "1 = ., 2 = X, 3 = *, 4 = o, 5 = +, 6 = square, 7 = kite, 8 = triangle, 9 = upside down triangle, 10 = star, 11 = Convolu",
                                 1, 13, s.marker_type);
  const int colour = f.add_colour("COLOUR", "COLOUR OF MARKERS TO DRAW",
                                  "Enter colour to draw markers", s.marker_colour);
  const int size = f.add_real("SIZE", "SCALE FACTOR FOR MARKER SIZES",
                              "Enter scale factor for marker sizese.g. 2 = twice as large as default",
                              0.1f, 100.0f, s.marker_size);
  const int width = f.add_real("WIDTH", "LINE WIDTH FOR DRAWING MARKERS",
                               "Enter scale factor for width of lines used to draw the markers",
                               0.1f, 100.0f, s.marker_width);
  const int filled = f.add_logical("FILLED", "FILL INTERIOR OF MARKERS",
                                   "Enter \"YES\", if the interior of markers (when existent) is to be filled",
                                   s.fill);
  // The fill colour is in the form whether or not filling is chosen, since the rows are fixed
  // before the user answers. The prompts ask for it only after a yes to filling.
  const int fill_colour = f.add_colour("FILL COLOUR", "FILL COLOUR FOR MARKER INTERIORS",
                                       "Enter colour used to fill interior of markers (when existent)",
                                       s.fill_colour);
  if (!f.show(status)) return false;
  s.marker_type = f.integer(type);
  s.marker_colour = f.integer(colour);
  s.marker_size = f.real(size);
  s.marker_width = f.real(width);
  s.fill = f.logical(filled);
  s.fill_colour = f.integer(fill_colour);
  return true;
}

// The line type and width here belong to the boxes alone; the curve's own line keeps separate
// values in Styles.
bool error_box_form(Styles& s, int& status) {
  Form f({"ERROR BOXES OUTPUT", "STYLE CONTROL FORM"},
         {"Control of style of error box output", "",
          "The type of error boxes may be chosen: cross-hair, kite or",
          "rectangle, with the colour, the line type and the width of",
          "the lines that draw them."});
  // The type is handed on unchanged by gs_xycurve to the routine that draws the boxes.
  const int type = f.add_integer("BOX TYPE", "ERROR BOX TYPE FOR COORDINATES",
                                 "Error box type: 0 = Cross hair, 1 = Kite, 2 = Rectangle", 0, 2,
                                 s.box_type);
  const int line_type = f.add_integer("LINE TYPE", "LINE TYPE FOR DRAWING ERROR BOXES",
                                      "Error box line type: 1 = solid, 2 = dashed, 3 = dotted, 4 = dot-dash",
                                      1, 4, s.box_line_type);
  const int colour = f.add_colour("COLOUR", "COLOUR OF ERROR BOXES TO DRAW",
                                  "Enter colour in which the error boxes are drawn", s.box_colour);
  const int width = f.add_real("WIDTH", "LINE WIDTH FOR DRAWING ERROR BOXES",
                               "Enter scale factor for width of lines used to draw the error boxes",
                               0.1f, 100.0f, s.box_width);
  if (!f.show(status)) return false;
  s.box_type = f.integer(type);
  s.box_line_type = f.integer(line_type);
  s.box_colour = f.integer(colour);
  s.box_width = f.real(width);
  return true;
}

// The error messages are arrays of one line because the prompt routines take their texts as lines.
const std::string integer_error[] = {"Enter a valid integer within given range"};
const std::string real_error[] = {"Enter a valid real number"};
const std::string yes_no_error[] = {"Enter YES or NO"};
// Widths and sizes must be above 0 for their setters.
constexpr float above_zero = 0.001f;

// The variable passed as value supplies the present setting and receives the answer. This form
// takes several lines of help; the next one wraps a single line and calls it.
void ask_integer(const char* prompt, int lower, int upper, io_lines help, int& value,
                 int& status) {
  io_inpi(true, lower, upper, true, prompt, help, integer_error, value, status);
}
void ask_integer(const char* prompt, int lower, int upper, const char* help, int& value,
                 int& status) {
  // The array must outlive the call below, which is given a view of its lines or a copy; as a
  // local it lasts until the function returns.
  const std::string lines[] = {help};
  ask_integer(prompt, lower, upper, lines, value, status);
}
// Shared by the widths and scale factors, so they all have the same limits, 0.001 to 100.
void ask_real(const char* prompt, const char* help, float& value, int& status) {
  const std::string lines[] = {help};
  io_inpr(true, above_zero, 100.0f, true, prompt, lines, real_error, value, status);
}
void ask_yes_no(const char* prompt, const char* help, bool& value, int& status) {
  const std::string lines[] = {help};
  io_inpl(true, false, true, true, prompt, lines, yes_no_error, value, status);
}

}  // namespace

// Asks first for the range and then, element by element, for the styles, writing each element's
// answers to the range before the next element is asked. The flags that say which elements are
// drawn are written last. A cancelled form therefore keeps the element styles already set but does
// not reach the flags.
void gs_inp_curvestyles(bool gui, int& status) {
  if (st_bad("Subroutine GS_INP_CURVESTYLES V0.4", status)) return;
  // Stands as the upper curve number unless the inquiry replaces it.
  int n = 40;
  gs_inq_maxcurves(n, status);
  // A reference, so the prompts below write the kept range directly, while the control form writes
  // it only after checking it.
  VsoPlotKept::CurveRange& r = vso_plot_kept().curve_range;
  Styles s;
  // The control form needs flags to show before a range is known, so they come from the first
  // curve of the range used last.
  gs_inq_curvestyle(r.first, s.line, s.markers, s.errors, status);

  // Range and element flags.
  if (gui) {
    // After "CANCEL" the status already holds the user escape, so the caller can tell it from a
    // finished dialogue.
    if (!control_form(n, s, status)) return;
  } else {
    ask_integer("NUMBER OF FIRST CURVE", 1, n, "Enter first curve in range to set style of curves",
                r.first, status);
    // Brings the default for the last curve into the limits of the next prompt: after a kept range
    // of 2 to 4 and a new first curve of 10, the old 4 would lie below the lower limit.
    r.last = r.first;
    ask_integer("NUMBER OF LAST CURVE", r.first, n,
                "Enter last curve in range to set style of curves", r.last, status);
    // Asked again because the first curve may have changed since the inquiry above. The form path
    // does not do this, as it would overwrite the flags the user has just entered.
    gs_inq_curvestyle(r.first, s.line, s.markers, s.errors, status);
    // The prompts for markers and error boxes come later, just before their own styles; the
    // control form asks all three at once.
    ask_yes_no("DRAW LINE", "Enter YES for a line drawn between data values", s.line, status);
  }
  // A failed or abandoned prompt ends here, before any curve has been changed.
  if (status != st_good_value) return;
  const int first = r.first, last = r.last;

  // An element that is switched off is not asked about, and its stored style stays as it is on
  // each curve.
  if (s.line) {
    // The first curve's values are the ones offered. Accepting them unchanged still writes them to
    // the rest of the range, so differences between those curves are lost.
    gs_inq_curveline(first, s.line_type, s.line_colour, s.line_width, s.closed, s.interpolation,
                     status);
    if (gui) {
      if (!line_form(s, status)) return;
    } else {
      ask_integer("LINE TYPE", 1, 4, "1 = solid, 2 = dashed, 3 = dotted, 4 = dot-dash",
                  s.line_type, status);
      gs_inp_colour("LINE COLOUR", true, s.line_colour, status);
      ask_real("LINE WIDTH SCALE FACTOR", "Scale factor for thickness of line", s.line_width,
               status);
      ask_yes_no("LINE CLOSED", "YES: if the end points are to be joined", s.closed, status);
      ask_integer("INTERPOLATION METHOD", 0, 2,
                  "0 = Straight line, 1 = Cubic Spline, 2 = Piecewise monotonic", s.interpolation,
                  status);
    }
    // The range is inclusive at both ends, so a range of 3 to 3 sets curve 3 alone.
    for (int c = first; c <= last; ++c)
      gs_set_curveline(c, s.line_type, s.line_colour, s.line_width, s.closed, s.interpolation,
                       status);
  }

  if (!gui) ask_yes_no("DRAW MARKERS", "Enter YES to draw markers at data values", s.markers, status);
  // The status is tested as well because the prompt just above may have failed and left the old
  // flag in place.
  if (s.markers && status == st_good_value) {
    // The marker style is stored in two groups, so it takes two inquiries here and two setters
    // below.
    gs_inq_curvemarkers(first, s.marker_type, s.marker_colour, s.marker_size, status);
    gs_inq_curvesoftmarkers(first, s.marker_width, s.fill, s.fill_colour, status);
    if (gui) {
      if (!marker_form(s, status)) return;
    } else {
      // Several lines of help, so this prompt uses the form of ask_integer that takes lines.
      const std::string types_help[] = {
          "Marker types are:", "1 = . (not scaled), 2 = X, 3 = *, 4 = o, 5 = +, 6 = square",
          "7 = Rotated square (kite), 8 = triangle, 9 = upside down triangle,",
          "10 = six-pointed star, 11 = Convolution sign (circle with diagonal cross),",
          "12 = Circle with horizontal cross, 13 = * (Two coloured)"};
      ask_integer("MARKER TYPE", 1, 13, types_help, s.marker_type, status);
      gs_inp_colour("MARKER COLOUR", true, s.marker_colour, status);
      ask_real("MARKER SCALE FACTOR", "Scale factor for size of marker", s.marker_size, status);
      ask_real("MARKER LINE WIDTH SCALE FACTOR", "Scale factor for line width used to draw marker",
               s.marker_width, status);
      ask_yes_no("MARKER FILL AREA", "YES if area enclosing markers are to be filled", s.fill,
                 status);
      // Without filling, the colour read from the first curve stays in s and is written to the
      // range with the rest.
      if (s.fill) gs_inp_colour("MARKER FILL COLOUR", true, s.fill_colour, status);
    }
    for (int c = first; c <= last; ++c) {
      gs_set_curvemarkers(c, s.marker_type, s.marker_colour, s.marker_size, status);
      gs_set_curvesoftmarkers(c, s.marker_width, s.fill, s.fill_colour, status);
    }
  }

  // In forms this flag was already set on the control form; the prompts ask for it only now, after
  // the marker styles are done.
  if (!gui)
    ask_yes_no("DRAW ERROR BOXES", "Enter YES to draw error boxes around data values", s.errors,
               status);
  if (s.errors && status == st_good_value) {
    // Read here and not at the start, so the defaults in Styles are replaced only for an element
    // that is going to be set.
    gs_inq_curveerrors(first, s.box_type, s.box_line_type, s.box_colour, s.box_width, status);
    if (gui) {
      if (!error_box_form(s, status)) return;
    } else {
      ask_integer("ERROR BOX TYPE", 0, 2, "0 = Cross hair, 1 = Kite, 2 = Rectangle", s.box_type,
                  status);
      ask_integer("ERROR BOX LINE TYPE", 1, 4, "1 = solid, 2 = dashed, 3 = dotted, 4 = dot-dash",
                  s.box_line_type, status);
      gs_inp_colour("ERROR BOX COLOUR", true, s.box_colour, status);
      ask_real("ERROR BOX LINE WIDTH SCALE FACTOR",
               "Scale factor for thickness of line for error boxes", s.box_width, status);
    }
    // The styles take effect on a graph only if the graph-wide error flags are on too, as
    // gs_xycurve tests both.
    for (int c = first; c <= last; ++c)
      gs_set_curveerrors(c, s.box_type, s.box_line_type, s.box_colour, s.box_width, status);
  }

  // Written for the whole range even when all three elements are off, which is how a curve is made
  // to draw nothing.
  for (int c = first; c <= last; ++c) gs_set_curvestyle(c, s.line, s.markers, s.errors, status);
}
