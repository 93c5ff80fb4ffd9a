// The state of image display: the image display region, square pixels,
// intensity scaling, display limits, mask colour and colour-bar flags.
#pragma once

// The world rectangle the displayed pixels cover; x1 <= x2 (140013), y1 <=
// y2 (140014), a refusal also reported on the terminal.
void gs_set_idr(float x1, float y1, float x2, float y2, int& status);
void gs_inq_idr(float& x1, float& y1, float& x2, float& y2, int& status);
// Images keep square pixels.
void gs_set_iaspect(bool square, int& status);
void gs_inq_iaspect(bool& square, int& status);

// Intensity scaling mode and its limits. Modes: 0 automatic, 1 user, 2 user
// minimum, 3 user maximum, 4 automatic for weak peaks. Mode 0..4 (140017);
// in mode 1 the minimum not above the maximum (140013).
void gs_set_imagescale(int mode, float minimum, float maximum, int& status);
void gs_inq_imagescale(int& mode, float& minimum, float& maximum, int& status);
void gs_def_imagescale(int& status);

// Display limit 1..4000 (the cells per direction written to PostScript)
// and second display limit 1..2000 (the 3-D surface); else 140017.
void gs_set_pixellimits(int limit, int second_limit, int& status);
void gs_inq_pixellimits(int& limit, int& second_limit, int& status);
void gs_def_pixellimits(int& status);

// Colour number (1..15, else 140017) of masked elements.
void gs_set_maskcolour(int colour, int& status);
void gs_inq_maskcolour(int& colour, int& status);
void gs_def_maskcolour(int& status);

// Draw the colour bar, and the second colour-bar flag.
void gs_set_lut(bool colour_bar, bool second, int& status);
void gs_inq_lut(bool& colour_bar, bool& second, int& status);

// Mask colour number, and whether the pixel-value view writes the values.
struct GsComMaskpixels {
  int colour = 0;
  bool write_values = false;
};
extern GsComMaskpixels gs_com_maskpixels;
