// What a graph carries besides its axes and curves: the key, annotation
// text lines, up to 40 annotation labels and 40 arrows, each with its
// position and its style; and the multi-setters that change one attribute
// across every group. Texts are kept as 256 characters, cut or padded with
// blanks, and come back so. Colours are colour numbers 1..15, fonts 1 or 2,
// line types 1..4; a refused call stores nothing.
#pragma once

#include <span>
#include <string>
#include <string_view>

// Key: drawn, page rectangle (x1 < x2 140013, y1 < y2 140014), framed.
void gs_inq_key(bool& output, float& x1, float& y1, float& x2, float& y2, bool& frame,
                int& status);
void gs_set_key(bool output, float x1, float y1, float x2, float y2, bool frame, int& status);

// Key style: font, text colour, character height, width and spacing factors
// (height or width not above 0: 140021), frame line type, width factor
// (above 0, 140021) and colour.
void gs_inq_keystyle(int& font, int& colour, float& height, float& width, float& spacing,
                     int& frame_line_type, float& frame_width, int& frame_colour, int& status);
void gs_set_keystyle(int font, int colour, float height, float width, float spacing,
                     int frame_line_type, float frame_width, int frame_colour, int& status);

// The key label of curve n (1..40, else 140017): "Curve " and n in three
// characters.
void gs_inq_keylabel(int n, std::string& label, int& status);
void gs_def_keylabels(int& status);

// Annotation text: the number of lines in use, and the first of them, as
// many as `lines` holds (maximum lines, at least 1, else 140001).
void gs_inq_atext(int max_lines, int& num_lines, std::span<std::string> lines, int& status);
void gs_def_atext(int& status);

// Annotation text style: drawn, start x, start y, font, colour, height,
// width and spacing factors (height or width not above 0: 140021), line
// spacing factor.
void gs_inq_atextstyle(bool& output, float& x, float& y, int& font, int& colour, float& height,
                       float& width, float& spacing, float& line_spacing, int& status);
void gs_set_atextstyle(bool output, float x, float y, int font, int colour, float height,
                       float width, float spacing, float line_spacing, int& status);

// Annotation label k (1..40): in data coordinates or page coordinates, its
// start, its text, and the number of labels in use (0..40). The setter
// refuses k or the number out of range with 140017; the inquiry refuses k
// with 140005.
void gs_inq_alabel(int k, bool& data_coordinates, float& x, float& y, std::string& text,
                   int& num_labels, int& status);
void gs_set_alabel(int k, bool data_coordinates, float x, float y, std::string_view text,
                   int num_labels, int& status);
void gs_def_alabels(int& status);

// Style of label k (1..40, 140017): font, colour, height, width and spacing
// factors (height or width not above 0: 140021), direction in radians
// anticlockwise from +x.
void gs_inq_alabelstyle(int k, int& font, int& colour, float& height, float& width,
                        float& spacing, float& angle, int& status);
void gs_set_alabelstyle(int k, int font, int colour, float height, float width, float spacing,
                        float angle, int& status);
void gs_def_alabelstyles(int& status);

// Arrow k (1..40, 140017): in data coordinates or page coordinates, head x,
// head y, tail x, tail y, and the number of arrows in use (0..40, 140017).
void gs_inq_arrow(int k, bool& data_coordinates, float& head_x, float& head_y, float& tail_x,
                  float& tail_y, int& num_arrows, int& status);
void gs_set_arrow(int k, bool data_coordinates, float head_x, float head_y, float tail_x,
                  float tail_y, int num_arrows, int& status);
void gs_def_arrows(int& status);

// Style of arrow k (1..40): line type, width factor (above 0, 140021),
// colour, head style (0 two lines, 1 filled triangle), head length and
// width factors, head fill colour; checked k, colour, line type, width,
// head style, fill colour.
void gs_inq_arrowstyle(int k, int& line_type, float& width, int& colour, int& head_style,
                       float& head_length, float& head_width, int& head_fill_colour, int& status);
void gs_set_arrowstyle(int k, int line_type, float width, int colour, int head_style,
                       float head_length, float head_width, int head_fill_colour, int& status);
void gs_def_arrowstyles(int& status);

// One font (1 or 2, else 140017) for every text of the graph.
void gs_mset_font(int font, int& status);
// One colour number (1..15, else 140017) for every line, text and marker of
// the graph; the background keeps its colour.
void gs_mset_colours(int colour, int& status);
// Publication style: font 1 and line width factor 2 for the axes, the key
// frame, the arrows and every curve's lines, error boxes and markers.
void gs_mset_publication(int& status);
