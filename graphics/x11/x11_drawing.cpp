// X11 drawing: the pixel transform, polylines, markers, fill areas,
// clipping, clearing and flushing.
//
// X11 carries coordinates as 16-bit integers. Points of a zoomed graph may
// lie far outside the window, so lines and polygons are clipped to a guard
// box (the window with one page width around it) before they are narrowed;
// inside the box every point is converted exactly as
//   X = trunc(x * x_scale + x_offset),  Y = trunc(y_pixels - (y * y_scale + y_offset)).
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "graphics/x11/x11_driver.h"
#include "graphics/x11/x11_state.h"

namespace {

// Pixel position of a data point before truncation (single precision).
struct PixelPoint {
  float x, y;
};

// Page y grows upwards from the bottom edge while window rows grow downwards, so y is subtracted
// from the window height.
PixelPoint to_pixel(float x, float y) {
  const DgX11Db& s = dg_x11_db;
  return {x * s.x_scale + s.x_offset,
          static_cast<float>(s.y_pixels) - (y * s.y_scale + s.y_offset)};
}

struct GuardBox {
  double x_min, y_min, x_max, y_max;
  // A NaN coordinate fails these comparisons, so such a point never counts as inside.
  bool holds(PixelPoint p) const {
    return p.x >= x_min && p.x <= x_max && p.y >= y_min && p.y <= y_max;
  }
};

// With max_pixels 800 and a window of 800 x 600, the box runs from -800 to 1600 across and from
// -800 to 1400 down. The lower bound of 1 keeps the box larger than the window even when
// max_pixels is 0.
GuardBox guard_box() {
  const DgX11Db& s = dg_x11_db;
  const double margin = std::max(s.max_pixels, 1);
  return {-margin, -margin, s.x_pixels + margin, s.y_pixels + margin};
}

bool finite(PixelPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Truncation goes towards zero, so -0.5 becomes 0. The caller must have brought the values into
// the range of a short first, since converting a larger one is undefined.
XPoint narrow(double x, double y) {
  return {static_cast<short>(std::trunc(x)), static_cast<short>(std::trunc(y))};
}

// Liang-Barsky: clips the segment a-b to the box; t0, t1 are the parameters
// of the visible part (0 and 1 when the ends lie inside).
bool clip_segment(PixelPoint a, PixelPoint b, const GuardBox& box, double& t0, double& t1) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  // For each side, p is negative when the segment heads inwards across it and positive when it
  // heads outwards; q is the distance of a from that side, negative when a lies beyond it.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.x_min, box.x_max - a.x, a.y - box.y_min, box.y_max - a.y};
  t0 = 0.0;
  t1 = 1.0;
  for (int k = 0; k < 4; ++k) {
    // The segment runs parallel to this side: it is either wholly beyond it or not limited by it.
    // A segment of zero length takes this branch for all four sides, so it survives exactly when
    // its point is in the box.
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double r = q[k] / p[k];
    // Inward crossings raise t0, outward ones lower t1, and nothing is visible once they pass each
    // other. From x = -2000 to 2000 in a box of -800 to 1600, the left side gives t0 = 1200 / 4000
    // = 0.3 and the right side t1 = 3600 / 4000 = 0.9.
    if (p[k] < 0.0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  return true;
}

// Unclipped ends are converted from their own coordinates, because interpolating could round them
// into a neighbouring pixel. The exact comparisons work because clip_segment leaves 0 and 1
// untouched when a side does not cut.
XPoint point_at(PixelPoint a, PixelPoint b, double t) {
  if (t == 0.0) return narrow(a.x, a.y);
  if (t == 1.0) return narrow(b.x, b.y);
  return narrow(a.x + t * (static_cast<double>(b.x) - a.x), a.y + t * (static_cast<double>(b.y) - a.y));
}

// Collects one connected run of a polyline and draws it in calls of at most
// 200 points; a call after the first repeats the previous call's last point.
class LineRun {
 public:
  void add(XPoint p) {
    // The full buffer is sent when a further point arrives, not when it fills, so a run of exactly
    // 200 points takes one call. With 201 points, the first call draws 200 and the second joins
    // points 200 and 201.
    if (n_ == x11_max_points) {
      draw();
      points_[0] = points_[x11_max_points - 1];
      n_ = 1;
    }
    points_[static_cast<std::size_t>(n_++)] = p;
  }
  // With no point or a single one this draws nothing and just empties the buffer, so dg_x11_pl can
  // call it before starting a run as well as after finishing one.
  void end() {
    draw();
    n_ = 0;
  }

 private:
  void draw() {
    const DgX11Db& s = dg_x11_db;
    if (n_ >= 2) XDrawLines(s.display, s.win, s.gc_polyline, points_.data(), n_, CoordModeOrigin);
  }
  std::array<XPoint, x11_max_points> points_{};
  int n_ = 0;
};

// Sutherland-Hodgman against one side of the guard box.
template <typename Inside, typename Cross>
void clip_polygon_side(const std::vector<PixelPoint>& in, std::vector<PixelPoint>& out,
                       Inside inside, Cross cross) {
  out.clear();
  for (std::size_t k = 0; k < in.size(); ++k) {
    // For k = 0 the predecessor is the last vertex, which closes the polygon. An empty input never
    // enters the loop, so the modulus is not taken by zero.
    const PixelPoint a = in[(k + in.size() - 1) % in.size()], b = in[k];
    const bool a_in = inside(a), b_in = inside(b);
    // An edge coming in adds the crossing and then b, one going out adds just the crossing, and
    // one wholly outside adds nothing. A polygon entirely beyond the side therefore becomes empty.
    if (b_in) {
      if (!a_in) out.push_back(cross(a, b));
      out.push_back(b);
    } else if (a_in) {
      out.push_back(cross(a, b));
    }
  }
}

// Four passes, one for each side, swap the two vectors as input and output, so after the even
// number of passes the result is back in `polygon`. It can hold more points than came in, or none.
std::vector<XPoint> clip_polygon(std::vector<PixelPoint> polygon, const GuardBox& box) {
  std::vector<PixelPoint> next;
  auto at_x = [](double edge) {
    return [edge](PixelPoint a, PixelPoint b) {
      // The crossing is computed only for edges whose ends lie on different sides of `edge`, so
      // the divisor cannot be zero. The edge value itself is stored as the coordinate, which keeps
      // rounding from moving the point off the side.
      const double t = (edge - a.x) / (static_cast<double>(b.x) - a.x);
      return PixelPoint{static_cast<float>(edge), static_cast<float>(a.y + t * (b.y - a.y))};
    };
  };
  auto at_y = [](double edge) {
    return [edge](PixelPoint a, PixelPoint b) {
      const double t = (edge - a.y) / (static_cast<double>(b.y) - a.y);
      return PixelPoint{static_cast<float>(a.x + t * (b.x - a.x)), static_cast<float>(edge)};
    };
  };
  clip_polygon_side(polygon, next, [&](PixelPoint p) { return p.x >= box.x_min; }, at_x(box.x_min));
  clip_polygon_side(next, polygon, [&](PixelPoint p) { return p.x <= box.x_max; }, at_x(box.x_max));
  clip_polygon_side(polygon, next, [&](PixelPoint p) { return p.y >= box.y_min; }, at_y(box.y_min));
  clip_polygon_side(next, polygon, [&](PixelPoint p) { return p.y <= box.y_max; }, at_y(box.y_max));
  std::vector<XPoint> points;
  points.reserve(polygon.size());
  for (PixelPoint p : polygon) points.push_back(narrow(p.x, p.y));
  return points;
}

// A pixel column or row, limited to [lo, hi] before it is made an integer.
int limited(float v, int lo, int hi) {
  // The negated comparison also catches NaN, which gives lo instead of an undefined conversion to
  // int.
  if (!(v >= static_cast<float>(lo))) return lo;
  if (!(v <= static_cast<float>(hi))) return hi;
  return static_cast<int>(v);
}

// The result of a call drawing n points: 2 for fewer than `least`, 1 without
// a display; 0 when drawing can go ahead.
int points_result(int n, int least) {
  if (n < least) return 2;
  return dg_x11_db.display == nullptr ? 1 : 0;
}

}  // namespace

// Both axes are scaled by max_pixels, so a page unit is equally long across and up. With a
// viewport of 0.1 to 0.9, data from 0 to 10 and max_pixels 1000, x_scale is 80 and x_offset 100,
// which puts x = 5 at pixel 500.
void Dg_x11_settransform() {
  DgX11Db& s = dg_x11_db;
  const float m = static_cast<float>(s.max_pixels);
  s.x_scale = (s.x_max_uc - s.x_min_uc) * m / (s.x_max_wc - s.x_min_wc);
  s.y_scale = (s.y_max_uc - s.y_min_uc) * m / (s.y_max_wc - s.y_min_wc);
  s.x_offset = s.x_min_uc * m - s.x_min_wc * s.x_scale;
  s.y_offset = s.y_min_uc * m - s.y_min_wc * s.y_scale;
}

// The limit of 30000 fits a 16-bit coordinate and leaves some room for small offsets added to it.
// A NaN position gives -30000.
int dg_x11_column(float x) {
  return limited(x * dg_x11_db.x_scale + dg_x11_db.x_offset, -30000, 30000);
}

int dg_x11_row(float y) {
  const DgX11Db& s = dg_x11_db;
  return limited(static_cast<float>(s.y_pixels) - (y * s.y_scale + s.y_offset), -30000, 30000);
}

void dg_x11_transform(float x1, float y1, float x2, float y2, float vx1, float vy1, float vx2,
                      float vy2, int& result) {
  DgX11Db& s = dg_x11_db;
  s.x_min_wc = x1;
  s.y_min_wc = y1;
  s.x_max_wc = x2;
  s.y_max_wc = y2;
  s.x_min_uc = vx1;
  s.y_min_uc = vy1;
  s.x_max_uc = vx2;
  s.y_max_uc = vy2;
  // The scales are derived from the fields stored above, so this must come last.
  Dg_x11_settransform();
  result = 0;
}

void dg_x11_pl(int n, const float* x, const float* y, int& result) {
  // Checked before x[0] and y[0] are read below, so a count of zero never touches the arrays.
  result = points_result(n, 2);
  if (result != 0) return;
  const GuardBox box = guard_box();
  LineRun run;
  bool joined = false;  // the run ends at the previous point, unclipped
  PixelPoint a = to_pixel(x[0], y[0]);
  for (int k = 1; k < n; ++k) {
    const PixelPoint b = to_pixel(x[k], y[k]);
    double t0 = 0.0, t1 = 1.0;
    // A point that is not finite drops both segments touching it, and the line resumes with the
    // next pair of finite points.
    if (!finite(a) || !finite(b) || !clip_segment(a, b, box, t0, t1)) {
      if (joined) run.end();
      joined = false;
      a = b;
      continue;
    }
    // A start point is added only for a new run; otherwise the run already ends at a. Keeping
    // connected segments in one run lets the server join them and carry a dash pattern across the
    // corners.
    if (!joined || t0 > 0.0) {
      run.end();
      run.add(point_at(a, b, t0));
    }
    run.add(point_at(a, b, t1));
    // A t1 below 1 means the line left the box before reaching b, so the run stops at the crossing
    // and the next visible segment starts afresh.
    joined = t1 == 1.0;
    if (!joined) run.end();
    a = b;
  }
  run.end();
}

void dg_x11_pm(int n, const float* x, const float* y, int& result) {
  const DgX11Db& s = dg_x11_db;
  result = points_result(n, 1);
  if (result != 0) return;
  const GuardBox box = guard_box();
  if (s.marker_type == 1) {
    std::array<XPoint, x11_max_points> dots{};
    int count = 0;
    for (int k = 0; k < n; ++k) {
      const PixelPoint p = to_pixel(x[k], y[k]);
      if (finite(p) && box.holds(p)) dots[static_cast<std::size_t>(count++)] = narrow(p.x, p.y);
      // This test stands outside the check on the point, so the dots collected so far are still
      // sent when the last point is skipped.
      if (count == x11_max_points || (k == n - 1 && count > 0)) {
        XDrawPoints(s.display, s.win, s.gc_marker, dots.data(), count, CoordModeOrigin);
        count = 0;
      }
    }
    return;
  }
  // Half-size in pixels, bounded so that a marker stays within 16 bits.
  const int half = limited(s.marker_scale * static_cast<float>(s.max_pixels) / 150.0f, 0, 8000);
  // About 1 / sqrt(2), which makes the diagonal arms as long as the upright ones: a half-size of
  // 10 gives 7.07 across and down.
  const double d = half * 0.707;
  for (int k = 0; k < n; ++k) {
    const PixelPoint p = to_pixel(x[k], y[k]);
    if (!finite(p) || !box.holds(p)) continue;
    const int cx = static_cast<int>(p.x), cy = static_cast<int>(p.y);
    auto seg = [](double x1, double y1, double x2, double y2) {
      return XSegment{static_cast<short>(x1), static_cast<short>(y1), static_cast<short>(x2),
                      static_cast<short>(y2)};
    };
    const XSegment plus[2] = {seg(cx - half, cy, cx + half, cy), seg(cx, cy - half, cx, cy + half)};
    // The two diagonals come first because type 5 draws just the first two segments of this array.
    const XSegment star[4] = {seg(cx - d, cy - d, cx + d, cy + d), seg(cx - d, cy + d, cx + d, cy - d),
                              plus[0], plus[1]};
    switch (s.marker_type) {
      case 2:
        XDrawSegments(s.display, s.win, s.gc_marker, const_cast<XSegment*>(plus), 2);
        break;
      case 3:
        XDrawSegments(s.display, s.win, s.gc_marker, const_cast<XSegment*>(star), 4);
        break;
      case 4:
        // Xlib counts angles in 64ths of a degree, so 360 * 64 is the full circle.
        XDrawArc(s.display, s.win, s.gc_marker, cx - half, cy - half,
                 static_cast<unsigned>(2 * half), static_cast<unsigned>(2 * half), 0, 360 * 64);
        break;
      case 5:
        XDrawSegments(s.display, s.win, s.gc_marker, const_cast<XSegment*>(star), 2);
        break;
      default:
        break;
    }
  }
}

void dg_x11_fa(int n, const float* x, const float* y, int& result) {
  const DgX11Db& s = dg_x11_db;
  result = n > x11_max_points ? 1 : points_result(n, 2);
  if (result != 0) return;
  const GuardBox box = guard_box();
  std::array<XPoint, x11_max_points> points{};
  std::vector<PixelPoint> far;
  bool inside = true;
  for (int k = 0; k < n; ++k) {
    const PixelPoint p = to_pixel(x[k], y[k]);
    // Once one point fails, the flag stays false and the remaining points are not narrowed; the
    // array is then abandoned for the clipped path below.
    inside = inside && finite(p) && box.holds(p);
    points[static_cast<std::size_t>(k)] = inside ? narrow(p.x, p.y) : XPoint{};
  }
  if (inside) {
    XFillPolygon(s.display, s.win, s.gc_fillarea, points.data(), n, Complex, CoordModeOrigin);
    return;
  }
  for (int k = 0; k < n; ++k) {
    const PixelPoint p = to_pixel(x[k], y[k]);
    // Points that are not finite are left out, so their neighbours become joined directly.
    if (finite(p)) far.push_back(p);
  }
  if (far.size() < 2) return;
  std::vector<XPoint> clipped = clip_polygon(std::move(far), box);
  // Clipping may leave nothing, as when the whole area lies beyond the guard box; result stays 0.
  if (clipped.size() >= 2)
    XFillPolygon(s.display, s.win, s.gc_fillarea, clipped.data(), static_cast<int>(clipped.size()),
                 Complex, CoordModeOrigin);
}

void dg_x11_clip(int on, float x1, float y1, float x2, float y2, int& result) {
  DgX11Db& s = dg_x11_db;
  if (!dg_x11_connected(result)) return;
  // The cross-hair and cursor contexts are not in this list, so clipping does not affect what is
  // drawn with them.
  GC contexts[4] = {s.gc_polyline, s.gc_fillarea, s.gc_marker, s.gc_text};
  s.clip_on = on != 0;
  if (!s.clip_on) {
    for (GC gc : contexts) XSetClipMask(s.display, gc, None);
    return;
  }
  // The rectangle from its lower left and upper right corners, limited to
  // the window before it is narrowed.
  const int w = s.x_pixels, h = s.y_pixels;
  // One pixel beyond each window edge is enough to leave the window itself unrestricted on that
  // side.
  const int left = limited(x1 * s.x_scale + s.x_offset, -1, w + 1);
  const int right = limited(x2 * s.x_scale + s.x_offset, -1, w + 1);
  const int bottom = limited(y1 * s.y_scale + s.y_offset, -1, h + 1);
  const int top = limited(y2 * s.y_scale + s.y_offset, -1, h + 1);
  XRectangle rect{};
  rect.x = static_cast<short>(left);
  // Rows are turned to count from the top. With h = 600, bottom = 100 and top = 400, the rectangle
  // starts at row 200 and is 301 high, reaching row 500. Both edges belong to it, hence the + 1;
  // corners given in reverse can end as size 0, which hides all output.
  rect.y = static_cast<short>(h - top);
  rect.width = static_cast<unsigned short>(std::max(right - left + 1, 0));
  rect.height = static_cast<unsigned short>(std::max(top - bottom + 1, 0));
  s.clip_rect = rect;
  for (GC gc : contexts) XSetClipRectangles(s.display, gc, 0, 0, &s.clip_rect, 1, Unsorted);
}

void dg_x11_clear(int& result) {
  DgX11Db& s = dg_x11_db;
  if (!dg_x11_connected(result)) return;
  XClearWindow(s.display, s.win);
  // Clearing wipes these figures too, so their flags must drop with it; an inverted figure drawn
  // again to erase it would otherwise appear anew.
  s.crosshair_drawn = 0;
  s.rubberband_drawn = 0;
}

void dg_x11_update() {
  // XSync waits for the server, where XFlush would only send; False keeps the events already
  // queued.
  if (dg_x11_db.display != nullptr) XSync(dg_x11_db.display, False);
}

// Needs the display, window and screen number to be set in the shared state; the font may still be
// null.
void Dg_x11_gc() {
  DgX11Db& s = dg_x11_db;
  Display* d = s.display;
  const unsigned long black = BlackPixel(d, s.screen_num), white = WhitePixel(d, s.screen_num);
  // Solid lines with round caps and joins.
  auto line_context = [&](unsigned long foreground, int width, int function) {
    XGCValues v{};
    v.foreground = foreground;
    v.line_width = width;
    v.line_style = LineSolid;
    v.cap_style = CapRound;
    v.join_style = JoinRound;
    v.function = function;
    return XCreateGC(d, s.win,
                     GCForeground | GCLineWidth | GCLineStyle | GCCapStyle | GCJoinStyle | GCFunction,
                     &v);
  };
  // GXinvert flips the pixels already there, so drawing the same line twice restores the picture
  // beneath.
  s.gc_crosshair = line_context(white, 0, GXinvert);

  XGCValues v{};
  v.foreground = white;
  v.background = black;
  v.function = GXcopy;
  s.gc_cursor = XCreateGC(d, s.win, GCForeground | GCBackground | GCFunction, &v);

  s.gc_polyline = line_context(black, 1, GXcopy);

  v = XGCValues{};
  v.foreground = white;
  v.fill_style = FillSolid;
  s.gc_fillarea = XCreateGC(d, s.win, GCForeground | GCFillStyle, &v);

  s.gc_marker = line_context(black, 1, GXcopy);

  v = XGCValues{};
  v.foreground = black;
  s.gc_text = XCreateGC(d, s.win, GCForeground, &v);

  // Only these two contexts get the font; without one they keep the server's default.
  if (s.font_info != nullptr) {
    XSetFont(d, s.gc_text, s.font_info->fid);
    XSetFont(d, s.gc_cursor, s.font_info->fid);
  }
}
