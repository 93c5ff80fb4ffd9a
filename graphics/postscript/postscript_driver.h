// The PostScript back end as the graphics kernel calls it: one A4 text file
// of vector graphics and images, in 0.1 point after the prologue's
// "0.1 0.1 scale". Every routine takes the kernel's status last and, entered
// with a bad one, records its position and writes nothing; a failed write
// (11010) stops the rest of the file. Coordinates are data coordinates;
// colours are red, green, blue from 0 to 1.
//
// The owner of the file (the printing layer) opens it on an I/O unit, opens
// the PostScript workstation through the kernel, draws, ends the page with
// dg_update, closes the workstation, and writes dg_ps_end_line last.
#pragma once

#include <cstdint>
#include <string_view>

// The closing line of every PostScript file, written by its owner.
inline constexpr char dg_ps_end_line[] = "% End of PostScript file";

// --- File, prologue and pages ------------------------------------------------

// Starts the file on the open I/O unit: the header, the prologue, the first
// page's set-up (landscape pages are turned by 90 degrees) and the kernel's
// current attributes. keep_region 0 uses the default page region, 18 to
// 569 points across and 23 to 810 up.
void dg_ps_open(int unit, int keep_region, int landscape, int colour, int& status);
// The data window and viewport that map data onto the page; limits not
// increasing give 130013 (x, tested first) or 130014 (y).
void dg_ps_transform(float x1, float y1, float x2, float y2, float vx1, float vy1, float vx2,
                     float vy2, int& status);
// Font 1 Times-Roman, 2 Courier, at the current size.
void dg_ps_textfont(int font, int& status);
// Clears the page region to white.
void dg_ps_clear(int& status);
// Ends the page ("showpage") and sets up the next.
void dg_ps_update(int& status);

// --- Primitives --------------------------------------------------------------

// Polyline of n points (at least 2, else 130017), written in pieces of at
// most 200 points that share their end points.
void dg_ps_pl(int n, const float* x, const float* y, int& status);
// n markers (at least 1) of the current type.
void dg_ps_pm(int n, const float* x, const float* y, int& status);
// Filled polygon of n points (at least 3).
void dg_ps_fa(int n, const float* x, const float* y, int& status);
// Text (trailing blanks ignored) with its reference point at (x, y).
void dg_ps_text(float x, float y, std::string_view text, int& status);
// Clipping to the rectangle (on) or none (off); x2 must exceed x1 (130013)
// and y2 exceed y1 (130014).
void dg_ps_clip(bool on, float x1, float y1, float x2, float y2, int& status);

// --- Attributes; each writes its line -------------------------------------------
//
// Out of range gives 130021 and writes nothing: a style outside 0..4, a
// marker type outside 1..5, a width or scale not above 0, a text height
// not in (0, 1], a colour component outside 0..1.

void dg_ps_linestyle(int style, int& status);
void dg_ps_linewidth(float width, int& status);
void dg_ps_linecolour(float red, float green, float blue, int& status);
void dg_ps_fillcolour(float red, float green, float blue, int& status);
void dg_ps_markertype(int type, int& status);
void dg_ps_markerscale(float scale, int& status);
void dg_ps_markerwidth(float width, int& status);
void dg_ps_markercolour(float red, float green, float blue, int& status);
void dg_ps_textcolour(float red, float green, float blue, int& status);
// Height in page units; a size below 0.5 units of 0.1 point gives 139999.
void dg_ps_textheight(float height, int& status);
void dg_ps_textalignment(int horizontal, int vertical, int& status);
void dg_ps_textangle(float degrees, int& status);

// A width or scale factor that the writers accept: one not above 0 (or not
// a number) becomes the thinnest, written as 0.
float dg_ps_usable_size(float factor);
// A text height that the writers accept: one not above 0 becomes the
// default 1/60 of the page, one above 1 the page height.
float dg_ps_usable_height(float page_height);

// --- Images ------------------------------------------------------------------
//
// Cell arrays over the rectangle x1, y1 .. x2, y2 (data coordinates) of the
// region nx x ny from (xstrelm, ystrelm) of an array with rows of xmaxdat
// elements (1-based; ymaxdat is not read). Regions larger than the
// resolution (dg_set_resolution) are averaged in blocks. Colour files carry
// the colour table with each image; grey files grey levels. xmaxdat below 1
// gives 130001.

// Colour indices (colour bars).
void dg_ps_ca(float x1, float y1, float x2, float y2, int xmaxdat, int ymaxdat, int xstrelm,
              int ystrelm, int nx, int ny, const int* array, int& status);
// A real image scaled between minimum and maximum onto the image colours,
// linearly or by the decimal logarithm (a minimum below 0 or a maximum not
// above it then gives 131004); a cell with a masked element (use_mask) takes
// the mask colour, NaN the first image colour.
void dg_ps_rmca(bool use_mask, float x1, float y1, float x2, float y2, int xmaxdat, int ymaxdat,
                int xstrelm, int ystrelm, int nx, int ny, const float* image, const bool* mask,
                float minimum, float maximum, int mask_colour, int& status);
// The raster's colour-index bytes, every element.
void dg_ps_bca(float x1, float y1, float x2, float y2, int xmaxdat, int ymaxdat, int xstrelm,
               int ystrelm, int nx, int ny, const std::uint8_t* raster, int& status);
// The image prologue, written once per file before its first image.
void dg_ps_wca(int& status);
