// The key, annotation text, label and arrow groups, and the multi-setters
// that write across all the plotting groups.
#include "plot/annotations.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "plot/plot_state.h"
#include "services/status.h"

// Keeps the one shared record of the key, annotation text, labels and arrows, with the functions
// that read, change and reset it. A setter tests the status and its arguments before its first
// store, so a refusal leaves the old values whole; an inquiry copies the stored values out through
// its references. The entry number of a label, arrow or curve is turned by gs_entry into the array
// index used for the access. The multi-setters at the end also write to gs_graph and gs_curves,
// assigning fields directly instead of going through the setters.
GsAnnotations gs_annotations;

// Gives every stored text the same length: a longer one loses its tail, a shorter one gains
// trailing blanks, and an empty one becomes all blanks. With a length of 256, a text of 300
// characters keeps its first 256 and one of 5 gets 251 blanks. The result is a new string, so the
// caller's text need not outlive the call.
std::string gs_fixed_text(std::string_view text) {
  std::string fixed(text.substr(0, std::min<std::size_t>(text.size(), gs_text_length)));
  fixed.resize(gs_text_length, ' ');
  return fixed;
}

namespace {

// Another name for the shared record, not a copy: an assignment through it changes what other
// users of gs_annotations see.
GsAnnotations& a = gs_annotations;

// Returns the first fault found, or 0 if there is none. Sizes are tested before font and colour,
// so a zero height together with a bad font gives gs_bad_real. The negated comparisons also refuse
// NaN, which a test for height <= 0 would let through.
int text_fault(int font, int colour, float height, float width) {
  if (!(height > 0.0f) || !(width > 0.0f)) return gs_bad_real;
  if (!gs_font_ok(font) || !gs_colour_ok(colour)) return gs_bad_integer;
  return 0;
}

}  // namespace

// When the status test ends the call early, the output arguments keep whatever the caller had in
// them; the other inquiries behave the same way.
void gs_inq_key(bool& output, float& x1, float& y1, float& x2, float& y2, bool& frame,
                int& status) {
  if (st_bad("Subroutine GS_INQ_KEY V0.1", status)) return;
  output = a.key_output;
  x1 = a.key.x1;
  y1 = a.key.y1;
  x2 = a.key.x2;
  y2 = a.key.y2;
  frame = a.key_frame;
}

void gs_set_key(bool output, float x1, float y1, float x2, float y2, bool frame, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_KEY V0.1";
  if (st_bad(position, status)) return;
  // The x order is judged first, so a rectangle wrong in both directions reports gs_bad_x_order.
  // Equal edges are refused as well, as x1 = x2 = 0.2 shows, and so is a NaN edge, because the
  // comparison is then false.
  const int fault = !(x1 < x2) ? gs_bad_x_order : !(y1 < y2) ? gs_bad_y_order : 0;
  if (gs_refused(fault, position, status)) return;
  a.key_output = output;
  a.key = {x1, y1, x2, y2};
  a.key_frame = frame;
}

void gs_inq_keystyle(int& font, int& colour, float& height, float& width, float& spacing,
                     int& frame_line_type, float& frame_width, int& frame_colour, int& status) {
  if (st_bad("Subroutine GS_INQ_KEYSTYLE V0.1", status)) return;
  const GsKeyStyle& s = a.key_style;
  font = s.font;
  colour = s.colour;
  height = s.height;
  width = s.width;
  spacing = s.spacing;
  frame_line_type = s.frame_line_type;
  frame_width = s.frame_width;
  frame_colour = s.frame_colour;
}

void gs_set_keystyle(int font, int colour, float height, float width, float spacing,
                     int frame_line_type, float frame_width, int frame_colour, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_KEYSTYLE V0.2";
  if (st_bad(position, status)) return;
  // Each later test runs only while fault is still 0, so the first fault is the one reported: a
  // bad frame line type with a frame width of 0 gives gs_bad_integer. The spacing is not tested
  // and is stored as given.
  int fault = text_fault(font, colour, height, width);
  if (fault == 0 && !gs_linetype_ok(frame_line_type)) fault = gs_bad_integer;
  if (fault == 0 && !(frame_width > 0.0f)) fault = gs_bad_real;
  if (fault == 0 && !gs_colour_ok(frame_colour)) fault = gs_bad_integer;
  if (gs_refused(fault, position, status)) return;
  a.key_style = {font, colour, height, width, spacing, frame_line_type, frame_width, frame_colour};
}

void gs_inq_keylabel(int n, std::string& label, int& status) {
  std::size_t i = 0;
  if (!gs_entry(n, gs_bad_integer, i, "Subroutine GS_INQ_KEYLABEL V0.1", status)) return;
  label = a.key_labels[i];
}

// Rewrites the labels of all gs_max_curves curves, replacing any text they held.
void gs_def_keylabels(int& status) {
  if (st_bad("Subroutine GS_DEF_KEYLABELS V0.1", status)) return;
  for (int n = 1; n <= gs_max_curves; ++n) {
    char text[24];  // room for any int, so the format never cuts
    // The number is right-aligned in three places, so curve 7 has two padding blanks before its
    // digit and curve 40 has one, and both texts are 9 characters long before gs_fixed_text pads
    // them.
    std::snprintf(text, sizeof text, "Curve %3d", n);
    a.key_labels[static_cast<std::size_t>(n - 1)] = gs_fixed_text(text);
  }
}

// num_lines reports the lines in use, not the lines copied, so a caller can tell that its buffer
// was too short. With 5 lines in use, max_lines 3 and room for 10, num_lines is 5 and three lines
// are written; the remaining elements stay untouched.
void gs_inq_atext(int max_lines, int& num_lines, std::span<std::string> lines, int& status) {
  constexpr std::string_view position = "Subroutine GS_INQ_ATEXT V0.1";
  if (st_bad(position, status)) return;
  // This must come before the cast to std::size_t below, where a negative max_lines would turn
  // into a huge value and no longer limit the copy.
  if (max_lines < 1) return st_set(gs_bad_size, position, status);
  num_lines = a.atext_lines;
  const std::size_t n = std::min({static_cast<std::size_t>(a.atext_lines),
                                  static_cast<std::size_t>(max_lines), lines.size()});
  for (std::size_t i = 0; i < n; ++i) lines[i] = a.atext[i];
}

void gs_def_atext(int& status) {
  if (st_bad("Subroutine GS_DEF_ATEXT V0.1", status)) return;
  a.atext.fill(std::string(gs_text_length, ' '));
  a.atext_lines = 0;
}

void gs_inq_atextstyle(bool& output, float& x, float& y, int& font, int& colour, float& height,
                       float& width, float& spacing, float& line_spacing, int& status) {
  if (st_bad("Subroutine GS_INQ_ATEXTSTYLE V0.1", status)) return;
  const GsAtextStyle& s = a.atext_style;
  output = s.draw;
  x = s.x;
  y = s.y;
  font = s.font;
  colour = s.colour;
  height = s.height;
  width = s.width;
  spacing = s.spacing;
  line_spacing = s.line_spacing;
}

void gs_set_atextstyle(bool output, float x, float y, int font, int colour, float height,
                       float width, float spacing, float line_spacing, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_ATEXTSTYLE V0.2";
  if (st_bad(position, status)) return;
  if (gs_refused(text_fault(font, colour, height, width), position, status)) return;
  // The values are matched to the fields by position, and here x and y come before the drawn flag,
  // unlike in the parameter list.
  a.atext_style = {x, y, output, font, colour, height, width, spacing, line_spacing};
}

void gs_inq_alabel(int k, bool& data_coordinates, float& x, float& y, std::string& text,
                   int& num_labels, int& status) {
  std::size_t i = 0;
  if (!gs_entry(k, gs_bad_count, i, "Subroutine GS_INQ_ALABEL V0.1", status)) return;
  data_coordinates = a.label_data[i];
  x = a.label_x[i];
  y = a.label_y[i];
  text = a.labels[i];
  num_labels = a.num_labels;
}

// Stores one label and also replaces the count shared by all labels. The count is independent of
// k: storing label 5 with num_labels 3 keeps the text but leaves 3 labels in use, and the count
// given by the last successful call stands.
void gs_set_alabel(int k, bool data_coordinates, float x, float y, std::string_view text,
                   int num_labels, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_ALABEL V0.2";
  if (st_bad(position, status)) return;
  if (num_labels < 0 || num_labels > gs_max_curves) return st_set(gs_bad_integer, position, status);
  std::size_t i = 0;
  // Both k and the count must have passed before the first store below, or a refused call would
  // leave a half-changed label.
  if (!gs_entry(k, gs_bad_integer, i, position, status)) return;
  a.label_data[i] = data_coordinates;
  a.label_x[i] = x;
  a.label_y[i] = y;
  a.labels[i] = gs_fixed_text(text);
  a.num_labels = num_labels;
}

void gs_def_alabels(int& status) {
  if (st_bad("Subroutine GS_DEF_ALABELS V0.1", status)) return;
  a.num_labels = 0;
  a.label_data.fill(true);
  a.label_x.fill(0.0f);
  a.label_y.fill(0.0f);
  a.labels.fill(std::string(gs_text_length, ' '));
}

void gs_inq_alabelstyle(int k, int& font, int& colour, float& height, float& width,
                        float& spacing, float& angle, int& status) {
  std::size_t i = 0;
  if (!gs_entry(k, gs_bad_integer, i, "Subroutine GS_INQ_ALABELSTYLE V0.1", status)) return;
  const GsLabelStyle& s = a.label_styles[i];
  font = s.font;
  colour = s.colour;
  height = s.height;
  width = s.width;
  spacing = s.spacing;
  angle = s.angle;
}

void gs_set_alabelstyle(int k, int font, int colour, float height, float width, float spacing,
                        float angle, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_ALABELSTYLE V0.2";
  std::size_t i = 0;
  if (!gs_entry(k, gs_bad_integer, i, position, status)) return;
  // Colour is tested ahead of text_fault so that a bad colour wins over a bad size: colour 0 with
  // height 0 gives gs_bad_integer, whereas a bad font with height 0 gives gs_bad_real.
  int fault = gs_colour_ok(colour) ? 0 : gs_bad_integer;
  if (fault == 0) fault = text_fault(font, colour, height, width);
  if (gs_refused(fault, position, status)) return;
  a.label_styles[i] = {font, colour, height, width, spacing, angle};
}

void gs_def_alabelstyles(int& status) {
  if (st_bad("Subroutine GS_DEF_ALABELSTYLES V0.1", status)) return;
  // In field order: font 1, colour 1, height and width factors 1, no extra spacing and angle 0,
  // which is along +x.
  a.label_styles.fill({1, 1, 1.0f, 1.0f, 0.0f, 0.0f});
}

void gs_inq_arrow(int k, bool& data_coordinates, float& head_x, float& head_y, float& tail_x,
                  float& tail_y, int& num_arrows, int& status) {
  std::size_t i = 0;
  if (!gs_entry(k, gs_bad_integer, i, "Subroutine GS_INQ_ARROW V0.1", status)) return;
  data_coordinates = a.arrow_data[i];
  head_x = a.head_x[i];
  head_y = a.head_y[i];
  tail_x = a.tail_x[i];
  tail_y = a.tail_y[i];
  num_arrows = a.num_arrows;
}

// Works like gs_set_alabel: the arrow's ends go into entry k, while num_arrows overwrites the one
// count for all arrows whatever k is.
void gs_set_arrow(int k, bool data_coordinates, float head_x, float head_y, float tail_x,
                  float tail_y, int num_arrows, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_ARROW V0.2";
  if (st_bad(position, status)) return;
  if (num_arrows < 0 || num_arrows > gs_max_curves) return st_set(gs_bad_integer, position, status);
  std::size_t i = 0;
  if (!gs_entry(k, gs_bad_integer, i, position, status)) return;
  a.arrow_data[i] = data_coordinates;
  a.head_x[i] = head_x;
  a.head_y[i] = head_y;
  a.tail_x[i] = tail_x;
  a.tail_y[i] = tail_y;
  a.num_arrows = num_arrows;
}

void gs_def_arrows(int& status) {
  if (st_bad("Subroutine GS_DEF_ARROWS V0.1", status)) return;
  a.num_arrows = 0;
  a.arrow_data.fill(true);
  for (auto* v : {&a.head_x, &a.head_y, &a.tail_x, &a.tail_y}) v->fill(0.0f);
}

void gs_inq_arrowstyle(int k, int& line_type, float& width, int& colour, int& head_style,
                       float& head_length, float& head_width, int& head_fill_colour,
                       int& status) {
  std::size_t i = 0;
  if (!gs_entry(k, gs_bad_integer, i, "Subroutine GS_INQ_ARROWSTYLE V0.1", status)) return;
  const GsArrowStyle& s = a.arrow_styles[i];
  line_type = s.line_type;
  width = s.width;
  colour = s.colour;
  head_style = s.head_style;
  head_length = s.head_length;
  head_width = s.head_width;
  head_fill_colour = s.head_fill_colour;
}

void gs_set_arrowstyle(int k, int line_type, float width, int colour, int head_style,
                       float head_length, float head_width, int head_fill_colour, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_ARROWSTYLE V0.2";
  std::size_t i = 0;
  if (!gs_entry(k, gs_bad_integer, i, position, status)) return;
  // The order of the chain decides which code is reported: a bad line type with width 0 gives
  // gs_bad_integer, as the line type is tested first. Head length and head width are not tested
  // and are stored as given.
  const int fault = !gs_colour_ok(colour)            ? gs_bad_integer
                    : !gs_linetype_ok(line_type)     ? gs_bad_integer
                    : !(width > 0.0f)                ? gs_bad_real
                    : head_style != 0 && head_style != 1 ? gs_bad_integer
                    : !gs_colour_ok(head_fill_colour)    ? gs_bad_integer
                                                         : 0;
  if (gs_refused(fault, position, status)) return;
  a.arrow_styles[i] = {line_type, width, colour, head_style, head_length, head_width,
                       head_fill_colour};
}

void gs_def_arrowstyles(int& status) {
  if (st_bad("Subroutine GS_DEF_ARROWSTYLES V0.1", status)) return;
  // In field order: line type 1, width 1, colour 1, head style 0 (two lines), head length and
  // width 1, fill colour 1.
  a.arrow_styles.fill({1, 1.0f, 1, 0, 1.0f, 1.0f, 1});
}

void gs_mset_font(int font, int& status) {
  constexpr std::string_view position = "Subroutine GS_MSET_FONT V0.2";
  if (st_bad(position, status)) return;
  // This single test stands in for those of the individual setters, which are bypassed below; it
  // has to precede the first assignment so that a bad font changes no group.
  if (!gs_font_ok(font)) return st_set(gs_bad_integer, position, status);
  GsGraphState& g = gs_graph;
  a.key_style.font = a.atext_style.font = font;
  g.title.font = g.xlabel.font = g.ylabel.font = font;
  g.xenum.font = g.yenum.font = font;
  // Every entry is changed, not just those in use, so a label brought into use later has the new
  // font too.
  for (GsLabelStyle& s : a.label_styles) s.font = font;
}

void gs_mset_colours(int colour, int& status) {
  constexpr std::string_view position = "Subroutine GS_MSET_COLOURS V0.2";
  if (st_bad(position, status)) return;
  if (!gs_colour_ok(colour)) return st_set(gs_bad_integer, position, status);
  GsGraphState& g = gs_graph;
  GsCurveStyles& c = gs_curves;
  a.key_style.colour = a.key_style.frame_colour = a.atext_style.colour = colour;
  g.title.colour = g.xlabel.colour = g.ylabel.colour = colour;
  g.xenum.colour = g.yenum.colour = colour;
  g.haxes.colour = g.vaxes.colour = colour;
  g.hcoarse.colour = g.vcoarse.colour = g.hfine.colour = g.vfine.colour = colour;
  for (GsLabelStyle& s : a.label_styles) s.colour = colour;
  for (GsArrowStyle& s : a.arrow_styles) s.colour = s.head_fill_colour = colour;
  // The loop takes pointers so that the arrays themselves are filled, not copies; a further
  // per-curve colour array would have to be added to this list to follow the common colour.
  for (auto* v : {&c.marker_colour, &c.marker_fill_colour, &c.line_colour, &c.error_colour})
    v->fill(colour);
}

void gs_mset_publication(int& status) {
  if (st_bad("Subroutine GS_MSET_PUBLICATION V0.1", status)) return;
  gs_mset_font(1, status);
  // gs_mset_font reports through the same status, so the widths are changed only if the font was
  // accepted.
  if (status != st_good_value) return;
  GsGraphState& g = gs_graph;
  GsCurveStyles& c = gs_curves;
  // Only the axes and the key frame are widened here; the coarse and fine groups that
  // gs_mset_colours recolours keep their widths.
  g.haxes.width = g.vaxes.width = a.key_style.frame_width = 2.0f;
  for (GsArrowStyle& s : a.arrow_styles) s.width = 2.0f;
  for (auto* v : {&c.line_width, &c.error_width, &c.marker_width}) v->fill(2.0f);
}
