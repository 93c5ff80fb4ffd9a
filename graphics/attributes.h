// Attributes of the kernel's primitives. A setter compares the new value
// with the one in force and sends nothing when they are equal, so every
// active workstation is told a value only when it changes. A value out of
// range gives 130017 (a text height not above 0: 130021) and changes nothing.
#pragma once

// Line style 0..4: 0, 1 solid, 2 dashed, 3 dotted, 4 dash-dot.
void dg_linestyle(int style, int& status);
// Line width as a factor of the standard width.
void dg_linewidth(float width, int& status);
// Line colour index 0..255, or -1 for inverse drawing (X11 only).
void dg_linecolour(int index, int& status);
// Fill colour index 0..255.
void dg_fillcolour(int index, int& status);
// Marker type 1..5: dot, plus, star, circle, cross.
void dg_markertype(int type, int& status);
// Marker size and line width as factors of the standard ones.
void dg_markerscale(float scale, int& status);
void dg_markerwidth(float width, int& status);
// Marker colour index 1..255.
void dg_markercolour(int index, int& status);
// Text font 1 proportional, 2 fixed pitch.
void dg_textfont(int font, int& status);
// Text colour index 0..255.
void dg_textcolour(int index, int& status);
// Text height in data units; kept in page units, at least 0.005.
void dg_textheight(float height, int& status);
// Horizontal and vertical alignment codes of the back ends.
void dg_textalignment(int horizontal, int vertical, int& status);
// Text angle in degrees, anticlockwise.
void dg_textangle(float degrees, int& status);
