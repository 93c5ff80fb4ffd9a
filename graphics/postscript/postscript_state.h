// The PostScript back end's state: the one file that can be open, its page
// region and device transform, and whether its image prologue is written;
// with the line writers every part of the back end shares.
#pragma once

#include <string>
#include <string_view>

// Landscape and colour flags of the open file.
struct DgPsFormat {
  int landscape = 0;  // 1 landscape (the page set-up turns user space by 90 degrees)
  int colour = 0;     // 1 colour, 0 grey
};

// The page region in 0.1 point and the device transform: a data point
// (x, y) lands at x_offset + x * x_scale, y_offset + y * y_scale.
struct DgPsRegion {
  int x_min = 180, y_min = 230, x_max = 5690, y_max = 8100;
  int width = 5511, height = 7871;
  int size = 7871;  // S, the larger of width and height: 0.1 point in one page unit
  float x_offset = 0, y_offset = 0, x_scale = 1, y_scale = 1;
};

extern int dg_ps_io;             // I/O unit of the open file
extern DgPsFormat dg_ps_format;
extern DgPsRegion dg_ps_region;
extern bool dg_ps_functions;     // the image prologue is written

// The image prologue takes "ca" for its cell-array operator; the page clear
// keeps its operator under this name from then on.
inline constexpr char ps_page_clear[] = "pg_clear";

// One line of the file (trailing blanks dropped; a blank line holds one blank).
void ps_line(std::string_view text, int& status);

// An integer right-justified in `width` columns; one too long for them is
// written whole after one blank, so that it never runs into the text before.
std::string ps_field(int value, int width);

// Device coordinates (0.1 point) of data coordinates: the product is
// truncated before the offset is added, and the sum truncated again.
int ps_device_x(float x);
int ps_device_y(float y);

// An integer of a real in 0.1 point, limited to what int arithmetic survives.
int ps_integer(float v);

// A colour component or grey level of 0 to 1 with at most 4 decimals,
// trailing zeros and a trailing point removed ("0", "0.5", "0.3333", "1").
std::string ps_level(float value);
