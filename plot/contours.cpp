// Contour plots: ten levels at the centres of ten equal bins of the data
// range, traced by splitting every cell between four pixel centres into four
// triangles round its centre, each giving at most one straight segment per
// level. Segments that continue one another go to the kernel as one line.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>
#include <string>

#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "maths/region_extremes.h"
#include "plot/axes.h"
#include "plot/background.h"
#include "plot/graph_texts.h"
#include "plot/graphs.h"
#include "plot/gs_codes.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/status.h"

namespace {

constexpr int contour_levels = 10;
constexpr int max_levels = 200;
constexpr int band_rows = 32;

bool region_ok(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
               const char* position, int& status) {
  if (xmaxdat < 1) return st_set(gs_bad_size, position, status), false;
  if (ymaxdat < 1) return st_set(gs_bad_size + 1, position, status), false;
  if (xstrelm < 1 || xstrelm >= xendelm || xendelm > xmaxdat)
    return st_set(gs_bad_count, position, status), false;
  if (ystrelm < 1 || ystrelm >= yendelm || yendelm > ymaxdat)
    return st_set(gs_bad_count2, position, status), false;
  return true;
}

// The line being built, sent to the kernel when it ends or fills its room.
class Polylines {
 public:
  explicit Polylines(int& status) : status_(status) {}
  ~Polylines() { flush(); }
  Polylines(const Polylines&) = delete;
  Polylines& operator=(const Polylines&) = delete;

  // The next point of the line being built.
  void add_point(float x, float y) { append(x, y); }
  void flush() {
    if (last_ - first_ >= 2) dg_polyline(last_ - first_, xs_ + first_, ys_ + first_, status_);
    first_ = last_ = middle;
  }

 private:
  // A line that fills its room goes out, and goes on from its end.
  void restart_at(int keep) {
    const float kx = xs_[keep], ky = ys_[keep];
    flush();
    xs_[last_] = kx;
    ys_[last_] = ky;
    ++last_;
  }
  void append(float x, float y) {
    if (last_ == room) restart_at(last_ - 1);
    xs_[last_] = x;
    ys_[last_] = y;
    ++last_;
  }
  static constexpr int room = 2048;
  static constexpr int middle = 0;
  float xs_[room];
  float ys_[room];
  int first_ = middle, last_ = middle;
  int& status_;
};

// The segments of one level, stitched into lines where they share an end
// (both crossings of a shared side are computed alike, so they are equal).
// At most `cap` segments are held; a level with more goes out in parts.
class Stitcher {
 public:
  explicit Stitcher(Polylines& lines) : lines_(lines) {}
  ~Stitcher() { flush(); }
  Stitcher(const Stitcher&) = delete;
  Stitcher& operator=(const Stitcher&) = delete;

  void add(float xa, float ya, float xb, float yb) {
    segments_.push_back({xa, ya, xb, yb});
    if (segments_.size() >= cap) flush();
  }
  void flush() {
    const std::size_t n = segments_.size();
    if (n == 0) return;
    std::size_t capacity = 16;
    while (capacity < 4 * n) capacity *= 2;
    ends_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    for (std::size_t k = 0; k < n; ++k) {
      link(key(segments_[k].xa, segments_[k].ya), static_cast<int>(2 * k));
      link(key(segments_[k].xb, segments_[k].yb), static_cast<int>(2 * k + 1));
    }
    used_.assign(n, false);
    std::vector<int> back;
    for (std::size_t k = 0; k < n; ++k) {
      if (used_[k]) continue;
      used_[k] = true;
      // Walk back from the first end, then draw forward through the second.
      back.clear();
      for (int next = partner(static_cast<int>(2 * k)); next >= 0; next = partner(next ^ 1)) {
        used_[static_cast<std::size_t>(next / 2)] = true;
        back.push_back(next);
      }
      lines_.flush();
      // The walk back ends at a segment end that is the line's start.
      for (auto it = back.rbegin(); it != back.rend(); ++it) {
        const int e = *it ^ 1;
        lines_.add_point(end_x(e), end_y(e));
      }
      lines_.add_point(segments_[k].xa, segments_[k].ya);
      lines_.add_point(segments_[k].xb, segments_[k].yb);
      for (int next = partner(static_cast<int>(2 * k + 1)); next >= 0;
           next = partner(next ^ 1)) {
        used_[static_cast<std::size_t>(next / 2)] = true;
        const int far = next ^ 1;
        lines_.add_point(end_x(far), end_y(far));
      }
    }
    lines_.flush();
    segments_.clear();
  }

 private:
  struct Segment {
    float xa, ya, xb, yb;
  };
  // Open addressing over the end points: each slot a point and the (at
  // most two) segment ends on it.
  static constexpr std::uint64_t empty = ~std::uint64_t{0};
  struct Slot {
    std::uint64_t key = empty;
    int first = -1, second = -1;
  };
  std::size_t slot_of(std::uint64_t k) const {
    std::size_t i = static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
    while (ends_[i].key != empty && ends_[i].key != k) i = (i + 1) & mask_;
    return i;
  }
  static std::uint64_t key(float x, float y) {
    std::uint32_t bx = 0, by = 0;
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    return (static_cast<std::uint64_t>(bx) << 32) | by;
  }
  void link(std::uint64_t k, int end) {
    Slot& e = ends_[slot_of(k)];
    e.key = k;
    if (e.first < 0)
      e.first = end;
    else if (e.second < 0)
      e.second = end;
  }
  float end_x(int e) const {
    const Segment& s = segments_[static_cast<std::size_t>(e / 2)];
    return (e & 1) ? s.xb : s.xa;
  }
  float end_y(int e) const {
    const Segment& s = segments_[static_cast<std::size_t>(e / 2)];
    return (e & 1) ? s.yb : s.ya;
  }
  // The unused segment end that meets end `e`, or -1.
  int partner(int e) const {
    const Slot& slot = ends_[slot_of(key(end_x(e), end_y(e)))];
    const int other = slot.first == e ? slot.second : slot.first;
    if (other < 0 || used_[static_cast<std::size_t>(other / 2)]) return -1;
    return other;
  }
  static constexpr std::size_t cap = 1 << 20;
  Polylines& lines_;
  std::vector<Segment> segments_;
  std::vector<Slot> ends_;
  std::size_t mask_ = 0;
  std::vector<bool> used_;
};

inline int sign_class(float h) { return h > 0.0f ? 1 : (h < 0.0f ? -1 : 0); }

// The case of a triangle with sign classes s1, s2, s3 (vertex 1 a corner,
// vertex 2 the centre, vertex 3 the next corner).
int triangle_case(int s1, int s2, int s3) {
  const int zeros = (s1 == 0) + (s2 == 0) + (s3 == 0);
  if (zeros == 3) return 3;
  if (zeros == 2) {
    if (s1 == 0 && s2 == 0) return 1;
    if (s2 == 0 && s3 == 0) return 2;
    return 3;
  }
  if (zeros == 1) {
    if (s1 == 0) return s2 == -s3 ? 4 : 0;
    if (s2 == 0) return s1 == -s3 ? 5 : 0;
    return s1 == -s2 ? 6 : 0;
  }
  if (s1 == s3 && s2 != s1) return 7;
  if (s1 == s2 && s3 != s1) return 8;
  if (s2 == s3 && s1 != s2) return 9;
  return 0;
}

}  // namespace

void gs_2dcontlines(int xmaxdat, int ymaxdat, const float* data, const float* x_axis,
                    const float* y_axis, int xstrelm, int ystrelm, int xendelm, int yendelm,
                    int max_levels_given, const float* levels, int num_levels, int& status) {
  static constexpr char position[] = "Subroutine GS_2DCONTLINES V0.1";
  if (st_bad(position, status)) return;
  if (max_levels_given < 1) return st_set(gs_bad_size, position, status);
  if (!region_ok(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, position, status)) return;
  if (num_levels < 0 || num_levels > max_levels_given)
    return st_set(gs_bad_count, position, status);
  gs_linestyle(1, 1.0f, 1, status);
  if (status != st_good_value) return;

  Polylines lines(status);
  Stitcher stitched(lines);
  for (int level = 0; level < num_levels && status == st_good_value; ++level) {
    stitched.flush();
    const float z = levels[level];
    for (int j = ystrelm; j < yendelm && status == st_good_value; ++j) {
      // Lines are stitched over bands of rows, which keeps the end points
      // being matched few and close in memory.
      if ((j - ystrelm) % band_rows == 0) stitched.flush();
      const float y0 = y_axis[j - 1], y1 = y_axis[j];
      const float* row0 = data + static_cast<std::ptrdiff_t>(j - 1) * xmaxdat;
      const float* row1 = row0 + xmaxdat;
      for (int i = xstrelm; i < xendelm; ++i) {
        const float d1 = row0[i - 1], d2 = row0[i], d3 = row1[i], d4 = row1[i - 1];
        const float dmin = std::min(std::min(d1, d2), std::min(d3, d4));
        const float dmax = std::max(std::max(d1, d2), std::max(d3, d4));
        if (!(dmin <= z && z <= dmax)) continue;
        const float x0 = x_axis[i - 1], x1 = x_axis[i];
        // Corners 1 to 4 and the centre (index 0).
        const float px[5] = {(x0 + x1) / 2.0f, x0, x1, x1, x0};
        const float py[5] = {(y0 + y1) / 2.0f, y0, y0, y1, y1};
        const float h[5] = {0.25f * (d1 + d2 + d3 + d4) - z, d1 - z, d2 - z, d3 - z, d4 - z};
        int s[5];
        for (int k = 0; k < 5; ++k) s[k] = sign_class(h[k]);
        for (int m = 1; m <= 4; ++m) {
          const int v[3] = {m, 0, m == 4 ? 1 : m + 1};
          const int kind = triangle_case(s[v[0]], s[v[1]], s[v[2]]);
          if (kind == 0) continue;
          // Crossing of the level on the side from vertex a to vertex b.
          const auto cross = [&](int a, int b, float& cx, float& cy) {
            const int p = v[a], q = v[b];
            cx = (h[q] * px[p] - h[p] * px[q]) / (h[q] - h[p]);
            cy = (h[q] * py[p] - h[p] * py[q]) / (h[q] - h[p]);
          };
          const auto vertex = [&](int a, float& cx, float& cy) {
            cx = px[v[a]];
            cy = py[v[a]];
          };
          float xa = 0, ya = 0, xb = 0, yb = 0;
          switch (kind) {
            case 1: vertex(0, xa, ya); vertex(1, xb, yb); break;
            case 2: vertex(1, xa, ya); vertex(2, xb, yb); break;
            case 3: vertex(2, xa, ya); vertex(0, xb, yb); break;
            case 4: vertex(0, xa, ya); cross(1, 2, xb, yb); break;
            case 5: vertex(1, xa, ya); cross(2, 0, xb, yb); break;
            case 6: vertex(2, xa, ya); cross(0, 1, xb, yb); break;
            case 7: cross(0, 1, xa, ya); cross(1, 2, xb, yb); break;
            case 8: cross(1, 2, xa, ya); cross(2, 0, xb, yb); break;
            default: cross(2, 0, xa, ya); cross(0, 1, xb, yb); break;
          }
          stitched.add(xa, ya, xb, yb);
        }
      }
    }
  }
}

void gs_2dcontour(int xmaxdat, int ymaxdat, const float* data, const float* x_axis,
                  const float* y_axis, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  const std::string& title, const std::string& xlabel, const std::string& ylabel,
                  const std::string&, int& status) {
  static constexpr char position[] = "Subroutine GS_2DCONTOUR V0.3";
  if (st_bad(position, status)) return;
  if (!region_ok(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, position, status)) return;
  // With the graphics off there is nothing to draw on, and nothing fails.
  if (dg_db_system.open != 1) return;
  gs_image_frame(x_axis, y_axis, xstrelm, ystrelm, xendelm, yendelm, status);
  float minimum = 0, maximum = 0;
  ma_rminmax(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, minimum, maximum,
             status);
  float levels[max_levels];
  const float step = (maximum - minimum) / static_cast<float>(contour_levels);
  for (int k = 1; k <= contour_levels; ++k)
    levels[k - 1] = minimum + (static_cast<float>(k) - 0.5f) * step;
  gs_background(status);
  gs_axisframe(status);
  gs_2dcontlines(xmaxdat, ymaxdat, data, x_axis, y_axis, xstrelm, ystrelm, xendelm, yendelm,
                 max_levels, levels, contour_levels, status);
  gs_grid(status);
  gs_title(title, status);
  gs_xlabel(xlabel, status);
  gs_ylabel(ylabel, status);
  gs_atext(status);
  gs_arrows(status);
  gs_alabels(status);
}
