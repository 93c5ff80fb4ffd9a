// Image moves: a region moved into a separate output array by a rotation
// about a centre followed by a shift.
//
// Positions are pixel coordinates of the input: pixel (x, y) covers x - 1 to
// x and y - 1 to y. A point P goes to C + rotation(P - C) + shift; the angle
// is in radians, anticlockwise positive. Pixel sizes px, py (any one unit)
// enter only as py / px. Every routine except the copying translation
// clears the output region to 0.0 first (ma_rvalue, which tests it: 20005,
// 20006) and adds intensity into it; what falls outside is dropped.
//
// Checks: an X dimension of the input or the output below 1 (20001), a Y
// dimension of either below 1 (20002), the input region (20005, 20006). On a
// fault nothing is written.
#pragma once

// Centre, angle and shift that take the input points (x1, y1), (x2, y2) onto
// (x3, y3), (x4, y4): the centre is the midpoint of the input pair, the
// angle the change of direction (between -3.1415925 and 6.283185), the shift
// moves the midpoints onto each other; `error` is half the difference of the
// two pairs' lengths.
void ma_cal_2dtransformation(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                             float y4, float& xc, float& yc, float& angle, float& xshift,
                             float& yshift, float& error, int& status);

// Checks the arguments and moves the region by the fitting method: a pure
// translation for |angle| <= 0.00001, a quarter-turn rotation when the
// angle (reduced to 0 .. 2 pi) lies within a small tolerance above a whole
// number of quarter turns, otherwise the area-exact rotation. The tolerance
// is 0.001, reduced so that it never moves the farthest corner of the
// region by more than 0.05 pixel.
void ma_2dtransform(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                    int xendelm, int yendelm, float xc, float yc, float angle, float xshift,
                    float yshift, float x_pixel_size, float y_pixel_size, int xmaxout,
                    int ymaxout, int xstrout, int ystrout, int xendout, int yendout, float* out,
                    int& status);

// Rotation by the nearest whole number of quarter turns. With whole shifts
// and a centre on the half-pixel grid each value is copied into the output
// pixel containing its rotated centre (a centre on an edge goes to the pixel
// above it); otherwise each value is shared bilinearly over four pixels,
// with the same weights for every pixel. Pixels that are not square (py / px
// differing from 1 by 0.0001 or more) turn through ma_sub2drot90; a turn of
// no quarters is then a translation.
void ma_2drotate90(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, float xc, float yc, float angle, float xshift,
                   float yshift, float x_pixel_size, float y_pixel_size, int xmaxout,
                   int ymaxout, int xstrout, int ystrout, int xendout, int yendout, float* out,
                   int& status);

// Rotation by any angle, each pixel's image (a parallelogram; the output has
// square pixels of the input's X size) re-binned area-exactly as two
// triangles. Triangles spanning more than three output pixels are lost and
// counted in a warning on the terminal.
void ma_2drotate(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                 int xendelm, int yendelm, float xc, float yc, float angle, float xshift,
                 float yshift, float x_pixel_size, float y_pixel_size, int xmaxout, int ymaxout,
                 int xstrout, int ystrout, int xendout, int yendout, float* out, int& status);

// Quarter turns (1 to 3, else 20017) of pixels that are not square: the
// output keeps the input's pixel sizes, so a pixel's footprint becomes
// py / px output pixels in X and px / py in Y, each span starting half an
// output pixel before the rotated centre and shared by overlap. A half turn
// keeps the footprint and shares bilinearly.
void ma_sub2drot90(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, float xc, float yc, int quarter_turns, float xshift,
                   float yshift, float x_pixel_size, float y_pixel_size, int xmaxout,
                   int ymaxout, int xstrout, int ystrout, int xendout, int yendout, float* out,
                   int& status);

// Translation by the shift. Whole shifts (within max(v / 1e6, 1e-30) of the
// nearest integer) copy: every output pixel of the output region takes the
// input pixel the shift brings onto it, or 0.0. Other shifts share each
// value over the four pixels its shifted square overlaps. The output region
// is tested in both cases. The pixel sizes are not used.
void ma_2dtranslate(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                    int xendelm, int yendelm, float xshift, float yshift, float x_pixel_size,
                    float y_pixel_size, int xmaxout, int ymaxout, int xstrout, int ystrout,
                    int xendout, int yendout, float* out, int& status);
