// The drawing layer between the whole graphics system and the kernel: style
// setters that take colour numbers (1..15, else 140017) instead of device
// colour indices, and shapes in data coordinates drawn on every active
// workstation. Outline and fill flags choose what a closed shape draws; the
// fill comes first, so the outline is on top. Except gs_mark and gs_text,
// the shapes leave the current attributes as they were.
#pragma once

#include <span>
#include <string>

// Line type (checked by the kernel), width factor (above 0, 140021), colour.
void gs_linestyle(int line_type, float width, int colour, int& status);
// Fill style 0..4 (140017; every area is filled solid) and colour.
void gs_fillstyle(int style, int colour, int& status);
// Marker type (checked by the kernel), size factor (above 0, 140021), colour.
void gs_markerstyle(int type, float size, int colour, int& status);
// Text font, colour, character height (above 0, else a message and 140021),
// width and spacing factors and path (not used), alignments, and the up
// vector: the text angle is atan2(up y, up x) - 90 degrees, 0 for (0, 0).
void gs_textstyle(int font, int colour, float height, float width, float spacing, int path,
                  int horizontal, int vertical, float up_x, float up_y, int& status);

void gs_line(float x1, float y1, float x2, float y2, int& status);
// The rectangle of opposite corners (x1, y1) and (x2, y2).
void gs_rectangle(float x1, float y1, float x2, float y2, bool outline, bool fill, int& status);
void gs_triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline,
                 bool fill, int& status);
// The quadrilateral A, B, A', B' of two corners and their reflections
// through the centre.
void gs_kite(float xc, float yc, float xa, float ya, float xb, float yb, bool outline, bool fill,
             int& status);
// An axis-parallel ellipse as a polygon of n vertices (3..199, else 140009)
// from angle pi, clockwise; radii not below 0 (140021, 140022). One zero
// radius gives the flat figure x = xc + rx cos t, y = yc + ry sin t; two
// draw nothing.
void gs_ellipse(float xc, float yc, float x_radius, float y_radius, bool outline, bool fill,
                int n, int& status);
// The same ellipse turned by `angle` (radians, anticlockwise) about its centre.
void gs_rellipse(float xc, float yc, float x_radius, float y_radius, float angle, bool outline,
                 bool fill, int n, int& status);
// An elliptical arc of n segments (2..199, else 140009) anticlockwise from
// the start to the end angle; equal angles give the whole ellipse. The fill
// is closed by the chord; the outline is open.
void gs_arcellipse(float xc, float yc, float x_radius, float y_radius, float start_angle,
                   float end_angle, bool outline, bool fill, int n, int& status);
// An arrow from (x2, y2) to its tip (x1, y1); the head (style 0 two lines,
// 1 a filled triangle, else 140017) is 0.01 x length factor long and
// 0.005 x width factor wide on each side, in page units. Ends at one page
// position give no direction: only the shaft is drawn.
void gs_arrow(float x1, float y1, float x2, float y2, int head_style, float length_factor,
              float width_factor, int& status);
// A plus in colour 1 under a diagonal cross in colour 2 at (x, y); size not
// above 0: 140021. Leaves the marker attributes set.
void gs_mark(float x, float y, float size, int& status);
// The first n of `lines` one under the other, fitted into the rectangle;
// max_lines below 1 (140001), n outside 0..max_lines (140005), x1 > x2
// (140013), y1 > y2 (140014). Leaves line style (1, 1.0, BLUE), fill style
// (1, WHITE), the text height and left-top alignment set.
void gs_text(int max_lines, int n, std::span<const std::string> lines, float x1, float y1,
             float x2, float y2, int& status);
