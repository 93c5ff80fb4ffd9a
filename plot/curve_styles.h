// Output styles of the 40 curves of an x/y graph. Every routine takes the
// curve number n (1..40, else 140017, nothing returned or stored) first;
// setters check the rest in the order listed and on a refusal store nothing
// for that curve. Colours are colour numbers 1..15 (140017).
#pragma once

// The number of curves: 40.
void gs_inq_maxcurves(int& maximum, int& status);

// Line through the points, markers, error boxes.
void gs_inq_curvestyle(int n, bool& line, bool& markers, bool& error_boxes, int& status);
void gs_set_curvestyle(int n, bool line, bool markers, bool error_boxes, int& status);

// Marker type (1..13, 140017), colour, size factor (above 0, 140021);
// checked colour, type, size.
void gs_inq_curvemarkers(int n, int& type, int& colour, float& size, int& status);
void gs_set_curvemarkers(int n, int type, int colour, float size, int& status);

// Line width of the markers (above 0, 140021), filled interior, fill colour.
void gs_inq_curvesoftmarkers(int n, float& width, bool& fill, int& fill_colour, int& status);
void gs_set_curvesoftmarkers(int n, float width, bool fill, int fill_colour, int& status);

// Line type (1..4), colour, width factor (above 0, 140021), closed back to
// the first point, interpolation (0 straight, 1 cubic spline, 2 monotonic);
// checked colour, type, width, interpolation.
void gs_inq_curveline(int n, int& line_type, int& colour, float& width, bool& closed,
                      int& interpolation, int& status);
void gs_set_curveline(int n, int line_type, int colour, float width, bool closed,
                      int interpolation, int& status);

// Error box type (0 cross hair, 1 kite, 2 rectangle), line type, colour,
// width factor; checked colour, box type, line type, width.
void gs_inq_curveerrors(int n, int& box_type, int& line_type, int& colour, float& width,
                        int& status);
void gs_set_curveerrors(int n, int box_type, int line_type, int colour, float width, int& status);

// Defaults of all 40 curves, group by group.
void gs_def_curvestyles(int& status);
void gs_def_curvemarkers(int& status);
void gs_def_curvesoftmarkers(int& status);
void gs_def_curvelines(int& status);
void gs_def_curveerrors(int& status);
