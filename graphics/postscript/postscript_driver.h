// The PostScript back end as the graphics kernel calls it. Every routine
// takes the kernel's status last and, entered with a bad one, records its
// position and writes nothing. Coordinates are data coordinates; colours
// are red, green, blue from 0 to 1.
#pragma once

#include <string_view>

// Starts the file on the open I/O unit: header, prologue, first page and
// the kernel's current attributes. keep_region 0 uses the default page region.
void dg_ps_open(int unit, int keep_region, int landscape, int colour, int& status);
// The data window and viewport that map data onto the page.
void dg_ps_transform(float x1, float y1, float x2, float y2, float vx1, float vy1, float vx2,
                     float vy2, int& status);
// Clears the page region.
void dg_ps_clear(int& status);
// Ends the page and sets up the next.
void dg_ps_update(int& status);
// Clipping to the rectangle (on) or none (off).
void dg_ps_clip(bool on, float x1, float y1, float x2, float y2, int& status);

// Output primitives.
void dg_ps_pl(int n, const float* x, const float* y, int& status);
void dg_ps_pm(int n, const float* x, const float* y, int& status);
void dg_ps_fa(int n, const float* x, const float* y, int& status);
void dg_ps_text(float x, float y, std::string_view text, int& status);

// Attributes; each writes its line.
void dg_ps_linestyle(int style, int& status);
void dg_ps_linewidth(float width, int& status);
void dg_ps_linecolour(float red, float green, float blue, int& status);
void dg_ps_fillcolour(float red, float green, float blue, int& status);
void dg_ps_markertype(int type, int& status);
void dg_ps_markerscale(float scale, int& status);
void dg_ps_markerwidth(float width, int& status);
void dg_ps_markercolour(float red, float green, float blue, int& status);
void dg_ps_textfont(int font, int& status);
void dg_ps_textcolour(float red, float green, float blue, int& status);
void dg_ps_textheight(float height, int& status);
void dg_ps_textalignment(int horizontal, int vertical, int& status);
void dg_ps_textangle(float degrees, int& status);
