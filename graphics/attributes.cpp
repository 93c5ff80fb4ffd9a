/*
 * Keeps the current line, fill, marker and text settings in the shared records dg_db_rastermode
 * and dg_db_textatts and passes changes on to the active devices. A setter first gives way to an
 * earlier bad status, then refuses values outside its range if it has one, and then hands the
 * value to set_attribute with a small function that calls the matching device entry. Text
 * alignment compares and dispatches by itself, because its two codes change as a pair. Text height
 * is first converted through dg_db_transform, so it depends on the transform in force at the call.
 */
#include "graphics/attributes.h"

#include <algorithm>
#include <cstdio>

#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Stores a changed value and sends it to every active workstation; an
// unchanged value sends nothing, and a diverted one (raster mode) is only kept.
template <typename T, typename Send>
void set_attribute(T value, T& current, bool diverted, const char* x11_position, int& status,
                   Send send) {
  // The comparison is exact, for the float settings too, so the slightest difference is sent.
  if (value == current) return;
  // Stored before the sending, so the kept value is the new one whatever the devices answer.
  current = value;
  if (diverted) return;
  dg_dispatch(dg_state_active, dg_failed, x11_position, status, send);
}

// Refuses a value outside lo..hi with 130017; true when it is inside.
bool in_range(int value, int lo, int hi, const char* position, int& status) {
  if (value >= lo && value <= hi) return true;
  st_set(dg_bad_xinteger, position, status);
  return false;
}

void show_value(const char* format, int value) {
  // Printing uses a status of its own, so the message neither depends on the caller's status nor
  // changes it.
  int said = st_good_value;
  io_put(io_format(format, value), said);
}

}  // namespace

void dg_linestyle(int style, int& status) {
  static constexpr char position[] = "Subroutine DG_LINESTYLE V0.2";
  // st_bad must come first: the short circuit keeps a range error from replacing an error already
  // in status.
  if (st_bad(position, status) || !in_range(style, 0, 4, position, status)) return;
  set_attribute(style, dg_db_rastermode.line_style, false, position, status,
                [style](const DgDevice& d, int& s) { return d.linestyle(style, s); });
}

void dg_linewidth(float width, int& status) {
  static constexpr char position[] = "Subroutine DG_LINEWIDTH V0.2";
  if (st_bad(position, status)) return;
  set_attribute(width, dg_db_rastermode.line_width, false, position, status,
                [width](const DgDevice& d, int& s) { return d.linewidth(width, s); });
}

void dg_linecolour(int index, int& status) {
  static constexpr char position[] = "Subroutine DG_LINECOLOUR V0.4";
  if (st_bad(position, status) || !in_range(index, -1, 255, position, status)) return;
  // Only the line and fill colours pass the raster flag; the other settings go to the devices in
  // raster mode as well.
  set_attribute(index, dg_db_rastermode.line_colour, dg_db_rastermode.raster_mode,
                "Subroutine DG_X11_LINECOLOUR V0.4", status,
                [index](const DgDevice& d, int& s) { return d.linecolour(index, s); });
}

void dg_fillcolour(int index, int& status) {
  static constexpr char position[] = "Subroutine DG_FILLCOLOUR V0.4";
  if (st_bad(position, status)) return;
  // Tested here and not through in_range so that the refused index can be printed. It must also
  // precede the cast to a byte below, where 256 would wrap to 0.
  if (index < 0 || index > 255) {
    show_value("Error: colour_index = %10d\n", index);
    st_set(dg_bad_xinteger, position, status);
    return;
  }
  // The raster's fill byte may have been written directly since; it takes
  // the colour even when the kernel's is unchanged.
  if (dg_db_rastermode.raster_mode) dg_db_brastermode = static_cast<std::uint8_t>(index);
  if (index == dg_db_rastermode.fill_colour) return;
  set_attribute(index, dg_db_rastermode.fill_colour, dg_db_rastermode.raster_mode,
                "Function DG_FILLCOLOUR V0.4", status,
                [index](const DgDevice& d, int& s) { return d.fillcolour(index, s); });
}

void dg_markertype(int type, int& status) {
  static constexpr char position[] = "Subroutine DG_MARKERTYPE V0.1";
  // Types start at 1, so 0 is refused here although it is a valid line style.
  if (st_bad(position, status) || !in_range(type, 1, 5, position, status)) return;
  set_attribute(type, dg_db_rastermode.marker_type, false, position, status,
                [type](const DgDevice& d, int& s) { return d.markertype(type, s); });
}

void dg_markerscale(float scale, int& status) {
  static constexpr char position[] = "Subroutine DG_MARKERSCALE V0.2";
  if (st_bad(position, status)) return;
  set_attribute(scale, dg_db_rastermode.marker_scale, false, position, status,
                [scale](const DgDevice& d, int& s) { return d.markerscale(scale, s); });
}

void dg_markerwidth(float width, int& status) {
  static constexpr char position[] = "Subroutine DG_MARKERWIDTH V0.2";
  if (st_bad(position, status)) return;
  set_attribute(width, dg_db_rastermode.marker_width, false, position, status,
                [width](const DgDevice& d, int& s) { return d.markerwidth(width, s); });
}

void dg_markercolour(int index, int& status) {
  static constexpr char position[] = "Subroutine DG_MARKERCOLOUR V0.2";
  // Index 0 is refused for markers, while fill and text accept it.
  if (st_bad(position, status) || !in_range(index, 1, 255, position, status)) return;
  set_attribute(index, dg_db_rastermode.marker_colour, false, position, status,
                [index](const DgDevice& d, int& s) { return d.markercolour(index, s); });
}

void dg_textfont(int font, int& status) {
  static constexpr char position[] = "Subroutine DG_TEXTFONT V0.2";
  if (st_bad(position, status)) return;
  if (font < 1 || font > 2) {
    show_value("font_index = %6d\n", font);
    st_set(dg_bad_xinteger, position, status);
    return;
  }
  set_attribute(font, dg_db_textatts.font, false, "Subroutine DG_X11_TEXTFONT V0.2", status,
                [font](const DgDevice& d, int& s) { return d.textfont(font, s); });
}

void dg_textcolour(int index, int& status) {
  static constexpr char position[] = "Subroutine DG_TEXTCOLOUR V0.3";
  if (st_bad(position, status)) return;
  if (index < 0 || index > 255) {
    show_value("colour_index = %6d\n", index);
    st_set(dg_bad_xinteger, position, status);
    return;
  }
  set_attribute(index, dg_db_textatts.colour, false, "Function DG_X11_TEXTCOLOUR V0.3", status,
                [index](const DgDevice& d, int& s) { return d.textcolour(index, s); });
}

void dg_textheight(float height, int& status) {
  static constexpr char position[] = "Subroutine DG_TEXTHEIGHT V0.3";
  if (st_bad(position, status)) return;
  // Written as a negation so that a NaN is refused as well; height <= 0 would let it through.
  if (!(height > 0.0f)) {
    st_set(dg_bad_xreal, position, status);
    return;
  }
  const DgDbTransform& t = dg_db_transform;
  // Scales by viewport height over window height. With a viewport of 0.1 to 0.9 and a window of 0
  // to 100, a height of 2 becomes 2 * 0.8 / 100 = 0.016, and 0.5 becomes 0.004, which is raised to
  // 0.005.
  const float page = std::max(height * (t.vy2 - t.vy1) / (t.wy2 - t.wy1), 0.005f);
  // The page value is what is compared, so the same data height is sent again once the transform
  // has changed its page size. Two small heights that both end at 0.005 count as equal.
  set_attribute(page, dg_db_textatts.height, false, "Subroutine DG_X11_TEXTHEIGHT V0.3", status,
                [page](const DgDevice& d, int& s) { return d.textheight(page, s); });
}

void dg_textalignment(int horizontal, int vertical, int& status) {
  static constexpr char position[] = "Subroutine  DG_TEXTALIGNMENT V0.3";
  if (st_bad(position, status)) return;
  DgDbTextatts& text = dg_db_textatts;
  // Returns only when both codes are unchanged; a change in one sends the two together.
  if (horizontal == text.horizontal && vertical == text.vertical) return;
  text.horizontal = horizontal;
  text.vertical = vertical;
  dg_dispatch(dg_state_active, dg_failed, "Subroutine DG_X11_TEXTALIGNMENT V0.3", status,
              [&](const DgDevice& d, int& s) { return d.textalignment(horizontal, vertical, s); });
}

void dg_textangle(float degrees, int& status) {
  static constexpr char position[] = "Subroutine DG_TEXTANGLE V0.3";
  if (st_bad(position, status)) return;
  // Angles are not reduced to one turn: 0 and 360 are different values, and going from one to the
  // other is sent.
  set_attribute(degrees, dg_db_textatts.angle, false, "Subroutine DG_X11_TEXTANGLE V0.3", status,
                [degrees](const DgDevice& d, int& s) { return d.textangle(degrees, s); });
}
