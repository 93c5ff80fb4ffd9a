#include "fitting/feature_tiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "maths/peaks_2d.h"
#include "maths/region_check.h"
#include "services/row_blocks.h"
#include "services/status.h"

namespace {

constexpr float cutoff = 4.0f;
constexpr int chebyshev_capacity = 40;

// One tile: the box of a primitive within the target region, in elements.
struct Box {
  int x0, y0, x1, y1;
  bool empty() const { return x1 < x0 || y1 < y0; }
};

// Elements first..last of start..end whose axis values lie within low..high,
// widened by one element either side so that rounding at the cut-off never
// leaves out an element the maths routine would reach.
void element_span(const float* axis, int start, int end, bool increasing, float low, float high,
                  int& first, int& last) {
  if (!increasing || !(low <= high)) {
    first = start;
    last = end;
    return;
  }
  const float* begin = axis + (start - 1);
  const float* stop = axis + end;
  first = static_cast<int>(std::lower_bound(begin, stop, low) - axis) + 1;
  last = static_cast<int>(std::upper_bound(begin, stop, high) - axis);
  first = std::max(start, first - 1);
  last = std::min(end, last + 1);
}

bool increasing(const float* axis, int start, int end) {
  for (int i = start; i < end; ++i)
    if (!(axis[i] > axis[i - 1])) return false;
  return true;
}

// Data-coordinate box of the annular sector a polar Gaussian reaches.
void sector_box(const VsoPrimitive& p, float& xlow, float& ylow, float& xhigh, float& yhigh) {
  const float xc = p.v[3], yc = p.v[4];
  const float px = p.v[1] - xc, py = p.v[2] - yc;
  const float radius = std::sqrt(px * px + py * py);
  float azimuth = radius > 0.0f ? std::atan2(py, px) : 0.0f;
  const float c = std::min(cutoff, 6.0f);
  const float rmax = radius + c * p.v[5], rmin = std::max(0.0f, radius - c * p.v[5]);
  const double half_range = static_cast<double>(c) * p.v[6];
  if (half_range >= std::numbers::pi / 2.0 || rmin <= 0.0f) {
    xlow = xc - rmax;
    xhigh = xc + rmax;
    ylow = yc - rmax;
    yhigh = yc + rmax;
    return;
  }
  xlow = ylow = ma_big;
  xhigh = yhigh = -ma_big;
  const double lo = azimuth - half_range, hi = azimuth + half_range;
  constexpr double quarter = std::numbers::pi / 2.0;
  for (int k = static_cast<int>(std::ceil(lo / quarter)); k <= static_cast<int>(std::floor(hi / quarter)); ++k) {
    switch (((k % 4) + 4) % 4) {
      case 0: xhigh = xc + rmax; break;
      case 1: yhigh = yc + rmax; break;
      case 2: xlow = xc - rmax; break;
      default: ylow = yc - rmax; break;
    }
  }
  for (const double phi : {lo, hi}) {
    const float cp = static_cast<float>(std::cos(phi)), sp = static_cast<float>(std::sin(phi));
    for (const float r : {rmax, rmin}) {
      xlow = std::min(xlow, xc + r * cp);
      xhigh = std::max(xhigh, xc + r * cp);
      ylow = std::min(ylow, yc + r * sp);
      yhigh = std::max(yhigh, yc + r * sp);
    }
  }
}

Box primitive_box(const VsoPrimitive& p, const VsoTarget& t, bool x_increasing,
                  bool y_increasing) {
  Box b{t.xstrelm, t.ystrelm, t.xendelm, t.yendelm};
  float xlow, ylow, xhigh, yhigh;
  switch (p.kind) {
    case VsoPrimitiveKind::chebyshev:
      return b;
    case VsoPrimitiveKind::gaussian: {
      const float half = cutoff * std::max(p.v[3], p.v[4]);
      xlow = p.v[1] - half;
      xhigh = p.v[1] + half;
      ylow = p.v[2] - half;
      yhigh = p.v[2] + half;
      break;
    }
    default:
      // Nothing to add: an empty tile.
      if (p.v[5] == 0.0f || p.v[6] == 0.0f) return Box{1, 1, 0, 0};
      sector_box(p, xlow, ylow, xhigh, yhigh);
      break;
  }
  element_span(t.x_axis, t.xstrelm, t.xendelm, x_increasing, xlow, xhigh, b.x0, b.x1);
  element_span(t.y_axis, t.ystrelm, t.yendelm, y_increasing, ylow, yhigh, b.y0, b.y1);
  return b;
}

// T0..Tk at the normalised positions of axis values first..last, with the
// term of degree 0 halved as in the library's series: out[k * n + m].
void chebyshev_basis(const float* axis, int first, int last, float low, float high, int order,
                     std::vector<float>& out) {
  const int n = last - first + 1;
  out.resize(static_cast<std::size_t>(order + 1) * n);
  for (int m = 0; m < n; ++m) {
    const float x = axis[first - 1 + m];
    const float t = std::clamp(((x - low) - (high - x)) / (high - low), -1.0f, 1.0f);
    float previous = 1.0f, current = t;
    out[static_cast<std::size_t>(m)] = 0.5f;
    for (int k = 1; k <= order; ++k) {
      out[static_cast<std::size_t>(k) * n + m] = current;
      const float next = 2.0f * t * current - previous;
      previous = current;
      current = next;
    }
  }
}

// The Chebyshev surface over elements xstart..xend of rows ystart..yend,
// replacing or adding: f = sum_i a_i(y) X_i(x) with a_i(y) = sum_j c(j, i)
// Y_j(y), the X and Y terms of degree 0 halved. A function of each
// element's own axis values, so any split of the rows gives the same
// numbers. Domain faults as the library's evaluation: 20013 (X), 20014 (Y).
void chebyshev_rows(const VsoPrimitive& p, bool add, int xmaxdat, int, int xstart, int ystart,
                    int xend, int yend, const float* x_axis, const float* y_axis, float* array,
                    int& status) {
  static constexpr const char* position = "Subroutine MA_CAL_2DCHEBYSHEV V0.4";
  if (status != st_good_value) return;
  if (!(p.xmin < p.xmax)) return ma_fail(ma_bad_xrelation, position, status);
  if (!(p.ymin < p.ymax) && !(p.ymin == p.ymax && p.ky == 0))
    return ma_fail(ma_bad_xrelation + 1, position, status);
  const int n = xend - xstart + 1;
  std::vector<float> xb, yb, row_sum(add ? static_cast<std::size_t>(n) : 0);
  chebyshev_basis(x_axis, xstart, xend, p.xmin, p.xmax, p.kx, xb);
  std::vector<float> a(static_cast<std::size_t>(p.kx + 1));
  for (int y = ystart; y <= yend; ++y) {
    // A single row of points leaves ymin = ymax: its series is the constant.
    if (p.ymin < p.ymax)
      chebyshev_basis(y_axis, y, y, p.ymin, p.ymax, p.ky, yb);
    else
      yb.assign(1, 0.5f);
    for (int i = 0; i <= p.kx; ++i) {
      float sum = 0.0f;
      for (int j = 0; j <= p.ky; ++j)
        sum += p.coefficients[static_cast<std::size_t>(j + chebyshev_capacity * i)] *
               yb[static_cast<std::size_t>(j)];
      a[static_cast<std::size_t>(i)] = sum;
    }
    float* row = array + ma_index(xmaxdat, xstart, y);
    float* out = add ? row_sum.data() : row;
    const float a0 = a[0];
    for (int m = 0; m < n; ++m) out[m] = a0 * xb[static_cast<std::size_t>(m)];
    for (int i = 1; i <= p.kx; ++i) {
      const float ai = a[static_cast<std::size_t>(i)];
      const float* b = xb.data() + static_cast<std::size_t>(i) * n;
      for (int m = 0; m < n; ++m) out[m] += ai * b[m];
    }
    if (add)
      for (int m = 0; m < n; ++m) row[m] += row_sum[static_cast<std::size_t>(m)];
  }
}

// Status of several blocks: the first bad one in block order.
int first_bad(int a, int b) { return a != st_good_value ? a : b; }

constexpr int surface_block_rows = 32;

// Features that may differ from the base before a whole evaluation (which
// becomes the new base) is cheaper: a parameter that moves a shared centre
// moves its dependants with it.
constexpr std::size_t most_moved = 3;

// Evaluates the primitive into its own tile (allocated here, zero outside
// what the maths routine adds).
void evaluate_tile(VsoPrimitive& p, const VsoTarget& t, bool x_increasing, bool y_increasing,
                   bool spread_rows, int& status) {
  const Box b = primitive_box(p, t, x_increasing, y_increasing);
  p.x0 = b.x0;
  p.y0 = b.y0;
  p.x1 = b.x1;
  p.y1 = b.y1;
  if (b.empty()) {
    p.tile.clear();
    return;
  }
  const int w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
  const float* xa = t.x_axis + (b.x0 - 1);
  const float* ya = t.y_axis + (b.y0 - 1);
  // The surface sets every element of its tile; the peaks add into zeros.
  if (p.kind == VsoPrimitiveKind::chebyshev)
    p.tile.resize(static_cast<std::size_t>(w) * h);
  else
    p.tile.assign(static_cast<std::size_t>(w) * h, 0.0f);
  switch (p.kind) {
    case VsoPrimitiveKind::gaussian:
      ma_2dgaussian(w, h, 1, 1, w, h, xa, ya, p.v[0], p.v[1], p.v[2], p.v[3], p.v[4], p.v[5],
                    cutoff, p.mode, p.tile.data(), status);
      break;
    case VsoPrimitiveKind::polar:
      ma_2dpolargau(w, h, 1, 1, w, h, xa, ya, p.v[0], p.v[1], p.v[2], p.v[3], p.v[4], p.v[5],
                    p.v[6], cutoff, p.mode, p.tile.data(), status);
      break;
    case VsoPrimitiveKind::chebyshev: {
      if (status != st_good_value) return;
      float* tile = p.tile.data();
      auto rows = [&](int r0, int r1) {
        int s = st_good_value;
        chebyshev_rows(p, false, w, h, 1, r0, w, r1, xa, ya, tile, s);
        return s;
      };
      status = spread_rows ? reduce_row_blocks<int>(
                                 1, h, surface_block_rows, st_good_value,
                                 [&](int r0, int r1) { return rows(r0, r1); },
                                 [](int a, int b) { return first_bad(a, b); })
                           : rows(1, h);
      break;
    }
  }
}

// Evaluates the tiles of all primitives: surfaces with their rows spread,
// the rest one primitive per block.
void evaluate_tiles(std::vector<VsoPrimitive*>& primitives, const VsoTarget& t, int& status) {
  if (status != st_good_value) return;
  const bool xi = increasing(t.x_axis, t.xstrelm, t.xendelm);
  const bool yi = increasing(t.y_axis, t.ystrelm, t.yendelm);
  std::vector<VsoPrimitive*> peaks;
  for (VsoPrimitive* p : primitives) {
    if (p->kind == VsoPrimitiveKind::chebyshev)
      evaluate_tile(*p, t, xi, yi, true, status);
    else
      peaks.push_back(p);
  }
  if (peaks.empty() || status != st_good_value) return;
  status = reduce_row_blocks<int>(
      0, static_cast<int>(peaks.size()) - 1, 1, st_good_value,
      [&](int k0, int k1) {
        int s = st_good_value;
        for (int k = k0; k <= k1; ++k) evaluate_tile(*peaks[static_cast<std::size_t>(k)], t, xi, yi, false, s);
        return s;
      },
      [](int a, int b) { return first_bad(a, b); });
}

// Sets the elements of the boxes to the ordered sum of the tiles that cover
// them. Boxes may overlap: an element summed twice gets the same value.
void sum_tiles(const std::vector<const VsoPrimitive*>& order, const std::vector<Box>& boxes,
               const VsoTarget& t, float* model, int& status) {
  if (boxes.empty()) return;
  int first_row = t.yendelm, last_row = t.ystrelm;
  std::int64_t area = 0;
  for (const Box& b : boxes) {
    first_row = std::min(first_row, b.y0);
    last_row = std::max(last_row, b.y1);
    area += static_cast<std::int64_t>(b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1);
  }
  // A surface evaluated straight into the model starts every element.
  const VsoPrimitive* first =
      !order.empty() && order.front()->direct ? order.front() : nullptr;
  // The primitives that reach each box, in order.
  std::vector<std::vector<const VsoPrimitive*>> reach(boxes.size());
  for (std::size_t k = 0; k < boxes.size(); ++k)
    for (const VsoPrimitive* p : order)
      if (!p->tile.empty() && p->x0 <= boxes[k].x1 && p->x1 >= boxes[k].x0 &&
          p->y0 <= boxes[k].y1 && p->y1 >= boxes[k].y0)
        reach[k].push_back(p);
  auto rows = [&](int r0, int r1) {
    int s = st_good_value;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      const Box& b = boxes[k];
      if (first != nullptr && std::max(r0, b.y0) <= std::min(r1, b.y1))
        chebyshev_rows(*first, false, t.xmaxdat, t.ymaxdat, b.x0, std::max(r0, b.y0), b.x1,
                       std::min(r1, b.y1), t.x_axis, t.y_axis, model, s);
      for (int y = std::max(r0, b.y0); y <= std::min(r1, b.y1); ++y) {
        float* row = model + ma_index(t.xmaxdat, 1, y);
        if (first == nullptr) std::fill(row + (b.x0 - 1), row + b.x1, 0.0f);
        for (const VsoPrimitive* p : reach[k]) {
          if (y < p->y0 || y > p->y1) continue;
          const int xs = std::max(b.x0, p->x0), xe = std::min(b.x1, p->x1);
          const float* tile = p->tile.data() +
                              static_cast<std::size_t>(y - p->y0) * (p->x1 - p->x0 + 1) -
                              p->x0;
          for (int x = xs; x <= xe; ++x) row[x - 1] += tile[x];
        }
      }
    }
    return s;
  };
  // Small boxes are not worth the threads.
  if (area < 65536) {
    status = first_bad(status, rows(first_row, last_row));
    return;
  }
  status = first_bad(
      status, reduce_row_blocks<int>(first_row, last_row, surface_block_rows, st_good_value,
                                     [&](int r0, int r1) { return rows(r0, r1); },
                                     [](int a, int b) { return first_bad(a, b); }));
}

Box whole(const VsoTarget& t) { return Box{t.xstrelm, t.ystrelm, t.xendelm, t.yendelm}; }

void add_boxes(const std::vector<VsoPrimitive>& primitives, std::vector<Box>& boxes) {
  for (const VsoPrimitive& p : primitives)
    if (!p.tile.empty() || p.direct) boxes.push_back(Box{p.x0, p.y0, p.x1, p.y1});
}

bool same_values(const VsoFeatureValues& a, const VsoFeatureValues& b) {
  if (a.type != b.type || a.has_first != b.has_first || a.highest != b.highest) return false;
  return std::memcmp(a.p.data(), b.p.data(), sizeof(float) * (static_cast<std::size_t>(a.highest) + 1)) == 0;
}

bool shared_centre(int type) {
  return type == vso_type_polar_shared || type == vso_type_twin_shared;
}

bool same_frame(const VsoTarget& a, const VsoTarget& b) {
  return a.xmaxdat == b.xmaxdat && a.ymaxdat == b.ymaxdat && a.xstrelm == b.xstrelm &&
         a.ystrelm == b.ystrelm && a.xendelm == b.xendelm && a.yendelm == b.yendelm &&
         a.x_axis == b.x_axis && a.y_axis == b.y_axis;
}

// The shape and geometry an evaluation was made with.
struct Frame {
  VsoFitShape shape;
  float x_pixel_size = 0.0f, y_pixel_size = 0.0f, distance = 0.0f;
};

bool same_shape(const Frame& a, const Frame& b) {
  const VsoFitShape &p = a.shape, &q = b.shape;
  return p.number_features == q.number_features && p.x_order == q.x_order &&
         p.y_order == q.y_order && p.x_min_poly == q.x_min_poly &&
         p.y_min_poly == q.y_min_poly && p.x_max_poly == q.x_max_poly &&
         p.y_max_poly == q.y_max_poly && a.x_pixel_size == b.x_pixel_size &&
         a.y_pixel_size == b.y_pixel_size && a.distance == b.distance;
}

void build_feature(const VsoFeatureValues& f, const Frame& frame, std::array<float, 2> centre,
                   std::vector<VsoPrimitive>& out, int& status) {
  out.clear();
  const VsoFitShape& s = frame.shape;
  vso_feature_primitives(f, frame.x_pixel_size, frame.y_pixel_size, s.x_order, s.y_order,
                         s.x_min_poly, s.y_min_poly, s.x_max_poly, s.y_max_poly, frame.distance,
                         centre[0], centre[1], out, status);
}

}  // namespace

VsoPrimitive vso_gaussian_primitive(float height, float x, float y, float sigma1, float sigma2,
                                    float angle) {
  VsoPrimitive p;
  p.kind = VsoPrimitiveKind::gaussian;
  p.v = {height, x, y, sigma1, sigma2, angle, 0.0f};
  return p;
}

VsoPrimitive vso_polar_primitive(float height, float x_peak, float y_peak, float x_centre,
                                 float y_centre, float sigma_radial, float sigma_angular) {
  VsoPrimitive p;
  p.kind = VsoPrimitiveKind::polar;
  p.v = {height, x_peak, y_peak, x_centre, y_centre, sigma_radial, sigma_angular};
  return p;
}

VsoPrimitive vso_chebyshev_primitive(int kx, int ky, float xmin, float ymin, float xmax,
                                     float ymax) {
  VsoPrimitive p;
  p.kind = VsoPrimitiveKind::chebyshev;
  p.kx = kx;
  p.ky = ky;
  p.xmin = xmin;
  p.ymin = ymin;
  p.xmax = xmax;
  p.ymax = ymax;
  p.coefficients.assign(static_cast<std::size_t>(chebyshev_capacity) * chebyshev_capacity, 0.0f);
  return p;
}

void vso_add_primitive(const VsoPrimitive& p, const VsoTarget& t, float* array, int& status) {
  switch (p.kind) {
    case VsoPrimitiveKind::gaussian:
      ma_2dgaussian(t.xmaxdat, t.ymaxdat, t.xstrelm, t.ystrelm, t.xendelm, t.yendelm, t.x_axis,
                    t.y_axis, p.v[0], p.v[1], p.v[2], p.v[3], p.v[4], p.v[5], cutoff, p.mode,
                    array, status);
      break;
    case VsoPrimitiveKind::polar:
      ma_2dpolargau(t.xmaxdat, t.ymaxdat, t.xstrelm, t.ystrelm, t.xendelm, t.yendelm, t.x_axis,
                    t.y_axis, p.v[0], p.v[1], p.v[2], p.v[3], p.v[4], p.v[5], p.v[6], cutoff,
                    p.mode, array, status);
      break;
    case VsoPrimitiveKind::chebyshev:
      chebyshev_rows(p, true, t.xmaxdat, t.ymaxdat, t.xstrelm, t.ystrelm, t.xendelm, t.yendelm,
                     t.x_axis, t.y_axis, array, status);
      break;
  }
}

// What one fit keeps: the tiles of every feature at the base values, and
// those of the features that differed from the base in the last call.
struct VsoFeatureCache::Kept {
  bool valid = false;
  float* model = nullptr;
  VsoTarget target{};
  Frame frame;
  std::vector<VsoFeatureValues> values;
  std::vector<std::array<float, 2>> centres;  // entering each feature
  std::vector<std::vector<VsoPrimitive>> tiles;
  // Features whose tiles in the model are not the base ones, with theirs.
  std::vector<std::size_t> moved;
  std::vector<std::vector<VsoPrimitive>> moved_tiles;
  std::vector<ma_model_box> written;
  Counts counts;
};

VsoFeatureCache::VsoFeatureCache() : kept_(std::make_unique<Kept>()) {}

bool VsoFeatureCache::reach(int feature, std::vector<ma_model_box>& boxes) const {
  boxes.clear();
  const Kept& k = *kept_;
  const auto n = k.tiles.size();
  if (!k.valid || feature < 1 || static_cast<std::size_t>(feature) > n) return false;
  auto add = [&boxes](const std::vector<VsoPrimitive>& list) {
    for (const VsoPrimitive& p : list)
      if (!p.tile.empty() || p.direct) boxes.push_back(ma_model_box{p.x0, p.y0, p.x1, p.y1});
  };
  const std::size_t f = static_cast<std::size_t>(feature - 1);
  add(k.tiles[f]);
  // A centre it defines moves the features that share it.
  const int type = k.values[f].type;
  if (type == vso_type_polar || type == vso_type_twin || type == vso_type_rowline)
    for (std::size_t g = f + 1; g < n && shared_centre(k.values[g].type); ++g) add(k.tiles[g]);
  return true;
}
VsoFeatureCache::~VsoFeatureCache() = default;
const std::vector<ma_model_box>& VsoFeatureCache::written() const { return kept_->written; }
VsoFeatureCache::Counts VsoFeatureCache::counts() const { return kept_->counts; }

void vso_centre_after(const VsoFeatureValues& f, float& x_centre, float& y_centre) {
  if (f.type == vso_type_polar || f.type == vso_type_twin) {
    x_centre = f.p[1];
    y_centre = f.p[2];
  } else if (f.type == vso_type_rowline) {
    x_centre = f.p[3];
    y_centre = f.p[4];
  }
}

void vso_evaluate_features(const std::vector<VsoFeatureValues>& features, const VsoFitShape& shape,
                           float x_pixel_size, float y_pixel_size, float distance,
                           float x_centre, float y_centre, const VsoTarget& target, float* model,
                           VsoFeatureCache* cache, int& status) {
  if (status != st_good_value) return;
  const Frame frame{shape, x_pixel_size, y_pixel_size, distance};
  const std::size_t n = features.size();
  std::vector<std::array<float, 2>> centres(n);
  for (std::size_t f = 0; f < n; ++f) {
    centres[f] = {x_centre, y_centre};
    vso_centre_after(features[f], x_centre, y_centre);
  }

  VsoFeatureCache::Kept* kept = cache != nullptr ? &cache->kept() : nullptr;
  // Another array or region than the base's: evaluated whole, the base kept.
  const bool other = kept != nullptr && kept->valid &&
                     (kept->model != model || !same_frame(kept->target, target));
  const bool reuse = kept != nullptr && kept->valid && !other && same_shape(kept->frame, frame) &&
                     kept->values.size() == n;
  std::vector<std::size_t> moved;
  if (reuse) {
    for (std::size_t f = 0; f < n && moved.size() <= most_moved; ++f)
      if (!same_values(features[f], kept->values[f]) ||
          (shared_centre(features[f].type) && centres[f] != kept->centres[f]))
        moved.push_back(f);
  }

  if (!reuse || moved.size() > most_moved) {
    // The whole model; with a cache it becomes the base.
    const bool keep = kept != nullptr && !other;
    std::vector<std::vector<VsoPrimitive>> tiles(n);
    std::vector<VsoPrimitive*> all;
    for (std::size_t f = 0; f < n && status == st_good_value; ++f) {
      build_feature(features[f], frame, centres[f], tiles[f], status);
      // A new base takes over the storage of the old one's tiles.
      if (keep && kept->tiles.size() == n)
        for (std::size_t i = 0; i < tiles[f].size() && i < kept->tiles[f].size(); ++i)
          tiles[f][i].tile = std::move(kept->tiles[f][i].tile);
      for (VsoPrimitive& p : tiles[f]) all.push_back(&p);
    }
    // A surface ahead of every other primitive needs no tile: 0 + v is v,
    // and it gives every element the same value over whatever box it is
    // evaluated, so the kept base re-evaluates it where it re-sums.
    std::vector<VsoPrimitive*> evaluated = all;
    if (!all.empty() && all.front()->kind == VsoPrimitiveKind::chebyshev) {
      const Box b = whole(target);
      VsoPrimitive& surface = *all.front();
      surface.direct = true;
      surface.x0 = b.x0;
      surface.y0 = b.y0;
      surface.x1 = b.x1;
      surface.y1 = b.y1;
      evaluated.erase(evaluated.begin());
    }
    evaluate_tiles(evaluated, target, status);
    if (status != st_good_value) {
      if (kept != nullptr && !other) kept->valid = false;
      return;
    }
    std::vector<const VsoPrimitive*> order(all.begin(), all.end());
    sum_tiles(order, {whole(target)}, target, model, status);
    if (kept == nullptr) return;
    if (other) {
      ++kept->counts.whole;
      return;
    }
    kept->valid = status == st_good_value;
    kept->model = model;
    kept->target = target;
    kept->frame = frame;
    kept->values = features;
    kept->centres = centres;
    kept->tiles = std::move(tiles);
    kept->moved.clear();
    kept->moved_tiles.clear();
    const Box b = whole(target);
    kept->written = {ma_model_box{b.x0, b.y0, b.x1, b.y1}};
    ++kept->counts.whole;
    return;
  }

  // A few features differ from the base: re-sum the elements that their
  // tiles, and those of the features that differed last time, cover.
  std::vector<std::vector<VsoPrimitive>> now_tiles(moved.size());
  std::vector<VsoPrimitive*> some;
  for (std::size_t k = 0; k < moved.size() && status == st_good_value; ++k) {
    const std::size_t f = moved[k];
    build_feature(features[f], frame, centres[f], now_tiles[k], status);
    // A moved surface ahead of every other primitive needs no tile.
    bool ahead = true;
    for (std::size_t g = 0; g < f; ++g) ahead = ahead && kept->tiles[g].empty();
    std::vector<VsoPrimitive>& list = now_tiles[k];
    if (ahead && list.size() == 1 && list[0].kind == VsoPrimitiveKind::chebyshev) {
      const Box b = whole(target);
      list[0].direct = true;
      list[0].x0 = b.x0;
      list[0].y0 = b.y0;
      list[0].x1 = b.x1;
      list[0].y1 = b.y1;
      continue;
    }
    for (VsoPrimitive& p : list) some.push_back(&p);
  }
  evaluate_tiles(some, target, status);
  if (status != st_good_value) {
    kept->valid = false;
    return;
  }
  std::vector<Box> boxes;
  for (std::size_t k = 0; k < kept->moved.size(); ++k) {
    add_boxes(kept->tiles[kept->moved[k]], boxes);
    add_boxes(kept->moved_tiles[k], boxes);
  }
  for (std::size_t k = 0; k < moved.size(); ++k) {
    if (std::find(kept->moved.begin(), kept->moved.end(), moved[k]) == kept->moved.end())
      add_boxes(kept->tiles[moved[k]], boxes);
    add_boxes(now_tiles[k], boxes);
  }
  kept->moved = std::move(moved);
  kept->moved_tiles = std::move(now_tiles);
  std::vector<const VsoPrimitive*> order;
  for (std::size_t f = 0, k = 0; f < n; ++f) {
    const bool alternative = k < kept->moved.size() && kept->moved[k] == f;
    const auto& list = alternative ? kept->moved_tiles[k++] : kept->tiles[f];
    for (const VsoPrimitive& p : list) order.push_back(&p);
  }
  // A surface that moved covers the whole region once.
  for (const Box& b : boxes)
    if (b.x0 == target.xstrelm && b.x1 == target.xendelm && b.y0 == target.ystrelm &&
        b.y1 == target.yendelm) {
      boxes = {b};
      break;
    }
  sum_tiles(order, boxes, target, model, status);
  if (status != st_good_value) kept->valid = false;
  kept->written.clear();
  for (const Box& b : boxes) kept->written.push_back(ma_model_box{b.x0, b.y0, b.x1, b.y1});
  ++kept->counts.single;
}
