// The state of image display: the image display region, square pixels,
// intensity scaling, display limits, mask colour and colour-bar flags.
#pragma once

// The world rectangle the displayed pixels cover (pixel i lies between
// i - 1 and i); x1 <= x2 (140013), y1 <= y2 (140014).
void gs_set_idr(float x1, float y1, float x2, float y2, int& status);
// Images keep square pixels.
void gs_set_iaspect(bool square, int& status);
// Intensity scaling mode 0..4 (140017) and its limits; in mode 1 the
// minimum not above the maximum (140013).
void gs_set_imagescale(int mode, float minimum, float maximum, int& status);
void gs_def_imagescale(int& status);
void gs_def_pixellimits(int& status);
void gs_def_maskcolour(int& status);
// Draw the colour bar, and the second colour-bar flag.
void gs_set_lut(bool colour_bar, bool second, int& status);

// Mask colour number, and whether the pixel-value view writes the values.
struct GsComMaskpixels {
  int colour = 0;
  bool write_values = false;
};
extern GsComMaskpixels gs_com_maskpixels;
