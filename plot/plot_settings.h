// The graph frame state: where the next graph goes on the page, the data
// range it shows, what the last one covered, and the styles of its frame,
// texts, ticks, numbering and grids. Each group has an inquiry returning
// all its fields and a setter taking them in the same order; a setter
// checks them all first and on a refusal stores nothing of the group.
// Positions are page coordinates, ranges data coordinates; colours are
// colour numbers 1..15, fonts 1 or 2, line types 1..4.
#pragma once

// Defaults of every plotting state group, in one fixed order; run once when
// the graphics open.
void gs_def_attributes(int& status);

// Graph page position of the next graph; the setter also makes it the
// drawn position. x1 < x2 (140013), y1 < y2 (140014).
void gs_inq_gpp(float& x1, float& y1, float& x2, float& y2, int& status);
void gs_set_gpp(float x1, float y1, float x2, float y2, int& status);
void gs_def_gpp(int& status);
// Graph page position of the last graph or image drawn.
void gs_inq_dgpp(float& x1, float& y1, float& x2, float& y2, int& status);
void gs_set_dgpp(float x1, float y1, float x2, float y2, int& status);

// Data display range wanted for the next x/y graph; x1 <= x2 (140013),
// y1 <= y2 (140014).
void gs_inq_ddr(float& x1, float& y1, float& x2, float& y2, int& status);
void gs_set_ddr(float x1, float y1, float x2, float y2, int& status);
// Sides of the range taken from the data instead.
void gs_inq_autoddr(bool& x_min, bool& y_min, bool& x_max, bool& y_max, int& status);
void gs_set_autoddr(bool x_min, bool y_min, bool x_max, bool y_max, int& status);
// The world window of the last graph or image drawn; as gs_set_ddr.
void gs_inq_dddr(float& x1, float& y1, float& x2, float& y2, int& status);
void gs_set_dddr(float x1, float y1, float x2, float y2, int& status);

// Linear (true) or logarithmic data and axes; error bars drawn.
void gs_inq_dataloglin(bool& x_linear, bool& y_linear, int& status);
void gs_set_dataloglin(bool x_linear, bool y_linear, int& status);
void gs_inq_axesloglin(bool& x_linear, bool& y_linear, int& status);
void gs_set_axesloglin(bool x_linear, bool y_linear, int& status);
void gs_inq_errorbars(bool& x_errors, bool& y_errors, int& status);
void gs_set_errorbars(bool x_errors, bool y_errors, int& status);

// Page background: filled or not, and its colour (140017).
void gs_inq_background(bool& fill, int& colour, int& status);
void gs_set_background(bool fill, int colour, int& status);

// Gaps in page units: y numbering, x numbering, y label, x label, title.
void gs_inq_graphlayout(float& y_numbers, float& x_numbers, float& y_label, float& x_label,
                        float& title, int& status);
void gs_set_graphlayout(float y_numbers, float x_numbers, float y_label, float x_label,
                        float title, int& status);

// Title and axis-label styles: draw flag, font, colour, character height,
// width and spacing factors. Height or width not above 0: 140021; font or
// colour out of range: 140017.
void gs_inq_titlestyle(bool& draw, int& font, int& colour, float& height, float& width,
                       float& spacing, int& status);
void gs_set_titlestyle(bool draw, int font, int colour, float height, float width, float spacing,
                       int& status);
void gs_inq_xlabelstyle(bool& draw, int& font, int& colour, float& height, float& width,
                        float& spacing, int& status);
void gs_set_xlabelstyle(bool draw, int font, int colour, float height, float width, float spacing,
                        int& status);
void gs_inq_ylabelstyle(bool& draw, int& font, int& colour, float& height, float& width,
                        float& spacing, int& status);
void gs_set_ylabelstyle(bool draw, int font, int colour, float height, float width, float spacing,
                        int& status);
// 1 rotated vertical, 2 horizontal.
void gs_inq_ylabelorientation(int& orientation, int& status);
void gs_set_ylabelorientation(int orientation, int& status);

// Horizontal and vertical axes: line type (140017), width factor (above 0,
// 140021), colour (140017), large and small tick sizes, small ticks between
// two large ones.
void gs_inq_haxesstyle(int& line_type, float& width, int& colour, float& large_tick,
                       float& small_tick, int& small_ticks, int& status);
void gs_set_haxesstyle(int line_type, float width, int colour, float large_tick, float small_tick,
                       int small_ticks, int& status);
void gs_inq_vaxesstyle(int& line_type, float& width, int& colour, float& large_tick,
                       float& small_tick, int& small_ticks, int& status);
void gs_set_vaxesstyle(int line_type, float width, int colour, float large_tick, float small_tick,
                       int small_ticks, int& status);
// Opposite axes: 0 drawn and numbered, 1 none, 2 drawn without numbers;
// x 0..2 (140017), y 0..2 (140018).
void gs_inq_axesstyle(int& x_style, int& y_style, int& status);
void gs_set_axesstyle(int x_style, int y_style, int& status);
// Tick directions: x inside, x outside, y inside, y outside.
void gs_inq_framestyle(bool& x_inside, bool& x_outside, bool& y_inside, bool& y_outside,
                       int& status);
void gs_set_framestyle(bool x_inside, bool x_outside, bool y_inside, bool y_outside, int& status);

// Large ticks: automatic, first position, interval, number.
void gs_inq_xlticks(bool& automatic, float& first, float& interval, int& count, int& status);
void gs_set_xlticks(bool automatic, float first, float interval, int count, int& status);
void gs_inq_ylticks(bool& automatic, float& first, float& interval, int& count, int& status);
void gs_set_ylticks(bool automatic, float first, float interval, int count, int& status);

// Axis numbering: draw, font, colour, height, width, spacing, field length
// (above 0, 140017), fraction length (below the field, 140013), automatic
// shortening, constant length. Height or width not above 0: 140021.
void gs_inq_xaxisenum(bool& draw, int& font, int& colour, float& height, float& width,
                      float& spacing, int& field, int& fraction, bool& shorten, bool& constant,
                      int& status);
void gs_set_xaxisenum(bool draw, int font, int colour, float height, float width, float spacing,
                      int field, int fraction, bool shorten, bool constant, int& status);
void gs_inq_yaxisenum(bool& draw, int& font, int& colour, float& height, float& width,
                      float& spacing, int& field, int& fraction, bool& shorten, bool& constant,
                      int& status);
void gs_set_yaxisenum(bool draw, int font, int colour, float height, float width, float spacing,
                      int field, int fraction, bool shorten, bool constant, int& status);

// Grids drawn: horizontal coarse, vertical coarse, horizontal fine,
// vertical fine; and each grid's line type, width factor and colour
// (checked as the axes lines).
void gs_inq_grid(bool& h_coarse, bool& v_coarse, bool& h_fine, bool& v_fine, int& status);
void gs_set_grid(bool h_coarse, bool v_coarse, bool h_fine, bool v_fine, int& status);
void gs_inq_hcoarsegrid(int& line_type, float& width, int& colour, int& status);
void gs_set_hcoarsegrid(int line_type, float width, int colour, int& status);
void gs_inq_vcoarsegrid(int& line_type, float& width, int& colour, int& status);
void gs_set_vcoarsegrid(int line_type, float width, int colour, int& status);
void gs_inq_hfinegrid(int& line_type, float& width, int& colour, int& status);
void gs_set_hfinegrid(int line_type, float width, int colour, int& status);
void gs_inq_vfinegrid(int& line_type, float& width, int& colour, int& status);
void gs_set_vfinegrid(int line_type, float width, int colour, int& status);
