// X11 attributes of lines, fill areas and markers. Each setter sends
// nothing when its value is already in force.
#include <cmath>

#include "graphics/x11/x11_driver.h"
#include "graphics/x11/x11_state.h"

namespace {

// Sets a context's foreground to the pixel of a colour index, once per change.
void set_colour(int index, int& remembered, GC gc, int& result) {
  result = 0;
  if (index == remembered) return;
  // The index is remembered before the display is tested, so the cache changes even without a
  // connection; dg_x11_open resets the caches for its new contexts.
  remembered = index;
  if (dg_x11_db.display == nullptr) return;
  XSetForeground(dg_x11_db.display, gc, dg_x11_pixel(index));
}

// A width factor changed by 0.1 or more becomes the context's pixel width.
void set_width(float width, float& stored, GC gc, int& result) {
  result = 0;
  // The comparison is with the last width taken over, not the last one asked for, so small steps
  // add up: from 1.0, 1.06 is ignored, but a following 1.12 is applied.
  if (std::fabs(width - stored) < 0.1f) return;
  stored = width;
  if (dg_x11_db.display == nullptr) return;
  XGCValues v{};
  v.line_width = dg_x11_pixel_width(width);
  XChangeGC(dg_x11_db.display, gc, GCLineWidth, &v);
}

}  // namespace

int dg_x11_pixel_width(float width) {
  // Widths scale with the larger window side. Factor 1 on 3000 pixels gives 2 + 0.5, cut to 2; on
  // 1000 pixels it gives 1.17, cut to 1.
  const float pixels = width * static_cast<float>(dg_x11_db.max_pixels) / 1500.0f + 0.5f;
  // The negated test also catches NaN, which would make the conversion to int undefined. The upper
  // bound does the same for huge factors.
  if (!(pixels >= 1.0f)) return 1;
  return pixels > 10000.0f ? 10000 : static_cast<int>(pixels);
}

void dg_x11_linecolour(int index, int& result) {
  DgX11Db& s = dg_x11_db;
  result = 0;
  if (index == s.line_colour) return;
  s.line_colour = index;
  if (s.display == nullptr) return;
  // Index -1 draws by inverting what is on the window, so no foreground is needed. The next
  // ordinary index must set GXcopy again, or its lines would go on inverting.
  if (index == -1) {
    XSetFunction(s.display, s.gc_polyline, GXinvert);
    return;
  }
  XSetFunction(s.display, s.gc_polyline, GXcopy);
  XSetForeground(s.display, s.gc_polyline, dg_x11_pixel(index));
}

void dg_x11_fillcolour(int index, int& result) {
  set_colour(index, dg_x11_db.fill_colour, dg_x11_db.gc_fillarea, result);
}

void dg_x11_markercolour(int index, int& result) {
  set_colour(index, dg_x11_db.marker_colour, dg_x11_db.gc_marker, result);
}

void dg_x11_linestyle(int style, int& result) {
  DgX11Db& s = dg_x11_db;
  result = 0;
  if (style == s.line_style) return;
  s.line_style = style;
  if (s.display == nullptr) return;
  static const char dashed[] = {6, 6};
  static const char dotted[] = {1, 2};
  static const char dash_dot[] = {6, 2, 1, 2};
  struct Pattern {
    const char* dashes;
    int count;
    int offset;
  };
  // Styles 2, 3 and 4 pick entries 0, 1 and 2; other values draw solid. The offset is the start
  // within the pattern: 3 into a 6-pixel dash leaves 3 pixels of it at the line's beginning.
  static const Pattern patterns[] = {{dashed, 2, 3}, {dotted, 2, 0}, {dash_dot, 4, 3}};
  XGCValues v{};
  v.line_style = LineSolid;
  if (style >= 2 && style <= 4) {
    const Pattern& p = patterns[style - 2];
    XSetDashes(s.display, s.gc_polyline, p.offset, p.dashes, p.count);
    v.line_style = LineOnOffDash;
  }
  XChangeGC(s.display, s.gc_polyline, GCLineStyle, &v);
}

void dg_x11_linewidth(float width, int& result) {
  set_width(width, dg_x11_db.line_width, dg_x11_db.gc_polyline, result);
}

void dg_x11_markerwidth(float width, int& result) {
  set_width(width, dg_x11_db.marker_width, dg_x11_db.gc_marker, result);
}

void dg_x11_markertype(int type, int& result) {
  // Type and scale are not attributes of a graphics context, so they are only stored.
  dg_x11_db.marker_type = type;
  result = 0;
}

void dg_x11_markerscale(float scale, int& result) {
  dg_x11_db.marker_scale = scale;
  result = 0;
}
