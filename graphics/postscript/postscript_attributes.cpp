// PostScript attributes: one line per call, setting the prologue variables
// that the primitives draw with. Sizes are factors of the prologue's own
// (S / 1500 for widths, S / 150 for the marker half-size); colours are
// components of 0 to 1, or in a grey file the level
//   grey = 0.5 red + 0.39 green + 0.11 blue.
#include <cmath>
#include <string>

#include "graphics/kernel_state.h"
#include "graphics/postscript/postscript_driver.h"
#include "graphics/postscript/postscript_state.h"
#include "services/number_to_text.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr int dg_bad_value = dg_bad_xreal;

// Refuses a value outside its range with 130021.
bool accepted(bool in_range, const char* position, int& status) {
  // False records 130021 at the caller's position and tells the writer to put out no line.
  if (in_range) return true;
  st_set(dg_bad_value, position, status);
  return false;
}

// A factor of S / divisor, truncated: "<size> <op>".
void write_scaled(float factor, float divisor, const char* op, const char* position,
                  int& status) {
  // An earlier bad status is tested first, so that 130021 does not replace it; a NaN factor fails
  // the comparison and is refused as well.
  if (st_bad(position, status) || !accepted(factor > 0.0f, position, status)) return;
  // With the default region S is 7871: a line width factor of 1 gives 5.247, written as 5 (0.5
  // point), while 0.1 gives 0.52, written as 0, which PostScript draws as its thinnest line.
  const float size = factor * static_cast<float>(dg_ps_region.size) / divisor;
  ps_line(io_itoc(ps_integer(size)) + " " + op, status);
}

void write_integer(int value, int lo, int hi, const char* op, const char* position, int& status) {
  if (st_bad(position, status) || !accepted(value >= lo && value <= hi, position, status)) return;
  ps_line(io_itoc(value) + " " + op, status);
}

bool unit_range(float v) { return v >= 0.0f && v <= 1.0f; }

void write_colour(float red, float green, float blue, const char* op, const char* position,
                  int& status) {
  if (st_bad(position, status) ||
      !accepted(unit_range(red) && unit_range(green) && unit_range(blue), position, status))
    return;
  if (dg_ps_format.colour == 1) {
    ps_line(ps_level(red) + " " + ps_level(green) + " " + ps_level(blue) + " " + op, status);
    return;
  }
  // The weights add up to 1, so white comes out at about 1, pure red at 0.5 and pure green at
  // 0.39.
  float grey = green * 0.39f;
  grey += red * 0.5f;
  grey += blue * 0.11f;
  ps_line(ps_level(grey) + " " + op, status);
}

}  // namespace

void dg_ps_linestyle(int style, int& status) {
  // In the prologue's l_type, styles 0 and 1 are both solid, 2 is dashed, 3 dotted and 4 dash-dot.
  write_integer(style, 0, 4, "pt", "Function DG_PS_LINESTYLE V0.1", status);
}

void dg_ps_linewidth(float width, int& status) {
  write_scaled(width, 1500.0f, "pw", "Function DG_PS_LINEWIDTH V0.1", status);
}

void dg_ps_markerwidth(float width, int& status) {
  write_scaled(width, 1500.0f, "mw", "Function DG_PS_MARKERWIDTH V0.1", status);
}

void dg_ps_markerscale(float scale, int& status) {
  write_scaled(scale, 150.0f, "ms", "Function DG_PS_MARKERSCALE V0.1", status);
}

void dg_ps_markertype(int type, int& status) {
  // The prologue's pm draws type 1 as a dot, 2 as a plus, 3 as a star, 4 as a circle and 5 as a
  // cross.
  write_integer(type, 1, 5, "mt", "Function DG_PS_MARKERTYPE V0.1", status);
}

void dg_ps_textheight(float height, int& status) {
  static constexpr char position[] = "Function DG_PS_TEXTHEIGHT V0.3";
  if (st_bad(position, status) || !accepted(height > 0.0f && height <= 1.0f, position, status))
    return;
  // Rounded to the nearest 0.1 point, unlike the truncated widths: 1/60 of S = 7871 is 131.18 and
  // gives 131.
  const int size = static_cast<int>(height * static_cast<float>(dg_ps_region.size) + 0.5f);
  // The height is above 0 here, so this catches one that rounds down to nothing, such as 0.00005 *
  // 7871 = 0.39.
  if (size < 1) {
    io_write("WARNING: Attempt to set zero or negative height text characters", status);
    st_set(dg_other, position, status);
    return;
  }
  // Kept because tf takes size and font together: dg_ps_textfont repeats this size when only the
  // font changes.
  dg_db_textatts.ps_font_size = size;
  ps_line(io_itoc(size) + " " + io_itoc(dg_db_textatts.font) + " tf", status);
}

void dg_ps_textalignment(int horizontal, int vertical, int& status) {
  if (st_bad("Function DG_PS_TEXTALIGNMENT V0.2", status)) return;
  ps_line(io_itoc(horizontal) + " " + io_itoc(vertical) + " ta", status);
}

void dg_ps_textangle(float degrees, int& status) {
  if (st_bad("Function DG_PS_TEXTANGLE V0.1", status)) return;
  // ps_integer cuts towards zero, so the half is added away from zero: -12.5 becomes -13 and -12.3
  // becomes -12.
  const float rounded = degrees >= 0.0f ? degrees + 0.5f : degrees - 0.5f;
  ps_line(io_itoc(ps_integer(rounded)) + " td", status);
}

void dg_ps_linecolour(float red, float green, float blue, int& status) {
  write_colour(red, green, blue, "pc", "Function DG_PS_LINECOLOUR V0.2", status);
}

void dg_ps_fillcolour(float red, float green, float blue, int& status) {
  write_colour(red, green, blue, "fc", "Function DG_PS_FILLCOLOUR V0.2", status);
}

void dg_ps_textcolour(float red, float green, float blue, int& status) {
  write_colour(red, green, blue, "tc", "Function DG_PS_TEXTCOLOUR V0.2", status);
}

void dg_ps_markercolour(float red, float green, float blue, int& status) {
  write_colour(red, green, blue, "mc", "Function DG_PS_MARKERCOLOUR V0.1", status);
}
