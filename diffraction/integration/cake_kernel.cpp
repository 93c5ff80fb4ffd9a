// The re-binning kernel: the geometry pass, kept per pixel, and the value
// pass that shares the intensities over the bins.
//
// The geometry follows the single-precision rules of the bin positions
// (truncation towards zero, unclamped first and last bin tests). The sums
// are accumulated in double: a bin of a large image gathers up to millions
// of pixel fractions, which in single precision would keep only a few digits
// and would depend on the order of the additions; in double the fixed block
// order gives the same bits on any number of threads, and rounding to the
// 4-byte result happens once per bin.
#include "diffraction/integration/cake_kernel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>
#include <sys/mman.h>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "services/geometry_record.h"
#include "diffraction/integration/cake_kernel_terms.h"
#include "formats/fixed_fields.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr const char* position = "Subroutine VSO_CAL2_CAKE V0.15";

// Everything the kept geometry depends on.
struct CakeKey {
  int xmaxdat = 0, xstrelm = 0, ystrelm = 0, xendelm = 0, yendelm = 0;
  int scan_type = 0, num_radial = 0, num_azimuthal = 0;
  bool polarisation = false;
  // The geometry record's kernel values, then the scan's own reals: maximum
  // D-spacing, start and end azimuth, inner and outer limit, polarisation
  // factor (0 without the correction).
  std::array<float, 8> geometry{};
  std::array<float, 6> scan{};
  // The reals bit for bit: a kept geometry is reused only for the very
  // values it was built from.
  bool operator==(const CakeKey& o) const {
    return xmaxdat == o.xmaxdat && xstrelm == o.xstrelm && ystrelm == o.ystrelm &&
           xendelm == o.xendelm && yendelm == o.yendelm && scan_type == o.scan_type &&
           num_radial == o.num_radial && num_azimuthal == o.num_azimuthal &&
           polarisation == o.polarisation &&
           std::memcmp(geometry.data(), o.geometry.data(), sizeof geometry) == 0 &&
           std::memcmp(scan.data(), o.scan.data(), sizeof scan) == 0;
  }
};

// Runs of contributing pixels, neighbours in one row, in row order: first
// `whole` pixels each wholly in the azimuth bin `column` (fraction 1), then
// `split` pixels that keep their azimuthal extent pixel by pixel.
struct CakeRun {
  std::int32_t offset;   // data index of the first pixel
  std::uint16_t column;  // (j - 1) of the azimuth bin of the whole ones
  std::uint16_t whole : 12;
  std::uint16_t split : 4;
};
constexpr int most_whole = (1 << 12) - 1, most_split = (1 << 4) - 1;
constexpr int most_column = 0xffff;

// The contributing pixels of one block of rows. What a pixel keeps are the
// ends of its extents in bin units, from which a call computes the bins and
// fractions again: the same operations on the same values as when built, so
// the same bits, in a quarter of the memory of the fractions themselves.
// The block's sums cover only the bins it reaches, a box of radial bins
// ilo..ihi by azimuth bins jlo..jhi.
struct CakeBlock {
  std::vector<CakeRun> runs;
  float* radial = nullptr;       // s1, e1 of every pixel (in the cache's region)
  std::vector<float> azimuthal;  // s2, e2 of every pixel of the runs without a bin
  float* divisor = nullptr;      // p of every pixel, with the polarisation correction
  int ilo = 0, ihi = -1, jlo = 0, jhi = -1;  // 0-based
  std::vector<double> sums;  // this block's share of the bins of its box
  std::vector<double> weight_sums;  // its share of the summed fractions, while built
  std::size_t pixels = 0;
};

// The memory of the per-pixel arrays of the kept geometry: one region
// from the system, asked for in huge pages, since touching fresh memory
// page by page cost more than the whole geometry pass. Kept for the next
// geometry while it is big enough.
class KeptRegion {
 public:
  KeptRegion() = default;
  KeptRegion(KeptRegion&& o) noexcept { swap(o); }
  KeptRegion& operator=(KeptRegion&& o) noexcept {
    KeptRegion gone;
    gone.swap(*this);
    swap(o);
    return *this;
  }
  KeptRegion(const KeptRegion&) = delete;
  KeptRegion& operator=(const KeptRegion&) = delete;
  ~KeptRegion() {
    if (map_ != nullptr) munmap(map_, map_bytes_);
  }
  // Room for at least `floats` values, contents undefined; a region more
  // than twice as big as needed is given back.
  float* room(std::size_t floats) {
    if (floats <= floats_ && floats_ / 2 <= floats) return data_;
    KeptRegion gone;
    gone.swap(*this);  // the old one goes before the new one is asked for
    constexpr std::size_t huge = std::size_t{2} << 20;
    const std::size_t bytes = (floats * sizeof(float) + huge - 1) / huge * huge;
    void* map = mmap(nullptr, bytes + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                     -1, 0);
    if (map == MAP_FAILED) throw std::bad_alloc();
    map_ = map;
    map_bytes_ = bytes + huge;
    const auto at = (reinterpret_cast<std::uintptr_t>(map) + huge - 1) & ~(huge - 1);
    data_ = reinterpret_cast<float*>(at);
    floats_ = bytes / sizeof(float);
#if defined(MADV_HUGEPAGE)
    madvise(data_, bytes, MADV_HUGEPAGE);  // a hint: without it the pages come one by one
#endif
    return data_;
  }
  std::size_t bytes() const { return floats_ * sizeof(float); }

 private:
  void swap(KeptRegion& o) noexcept {
    std::swap(map_, o.map_);
    std::swap(map_bytes_, o.map_bytes_);
    std::swap(data_, o.data_);
    std::swap(floats_, o.floats_);
  }
  void* map_ = nullptr;
  std::size_t map_bytes_ = 0;
  float* data_ = nullptr;
  std::size_t floats_ = 0;
};

// vso_cake_cache: the one kept geometry.
struct CakeCache {
  bool valid = false;
  KeptRegion region;  // the blocks' radial extents and divisors
  CakeKey key;
  std::vector<unsigned char> mask;  // the region's mask bytes it was built with
  int block_rows = 1;
  std::vector<CakeBlock> blocks;
  std::vector<double> weights;  // summed fractions per bin
  bool weighed = false;          // weights summed since the last build
  float minimum_p = 1.7e38f;
  long builds = 0;
};
CakeCache vso_cake_cache;

// The scan variable's set-up: bin width and reference value.
struct ScanFrame {
  float two_theta_in = 0.0f;
  float delta_two_theta = 0.0f;
  float delta = 0.0f;  // scan bin width
  float s0 = 0.0f;     // scan value at the low edge of bin 1
  float q_factor = 0.0f;
  float d_factor = 0.0f;
};

float atan2f_d(float y, float x) { return static_cast<float>(std::atan2(double(y), double(x))); }
float sinf_d(float a) { return static_cast<float>(std::sin(double(a))); }
float cosf_d(float a) { return static_cast<float>(std::cos(double(a))); }

ScanFrame scan_frame(int scan_type, float maximum_d, float distance, float wavelength,
                     float inner, float outer, int nr) {
  ScanFrame f;
  f.two_theta_in = atan2f_d(inner, distance);
  const float two_theta_out = atan2f_d(outer, distance);
  f.delta_two_theta = (two_theta_out - f.two_theta_in) / static_cast<float>(nr);
  f.q_factor = 12.56637f / (wavelength * 1.0e9f);
  f.d_factor = wavelength * 1.0e10f;
  switch (scan_type) {
    case 0:
      f.delta = (outer - inner) / static_cast<float>(nr);
      f.s0 = inner;
      break;
    case 1:
      f.delta = f.delta_two_theta;
      f.s0 = f.two_theta_in;
      break;
    case 2:
      f.s0 = f.q_factor * sinf_d(f.two_theta_in / 2.0f);
      f.delta = (f.q_factor * sinf_d(two_theta_out / 2.0f) - f.s0) / static_cast<float>(nr);
      break;
    default: {
      f.s0 = f.d_factor / (2.0f * sinf_d(two_theta_out / 2.0f));
      float top = f.d_factor / (2.0f * sinf_d(f.two_theta_in / 2.0f));
      if (!(top <= maximum_d)) top = maximum_d;  // infinite at an inner limit of 0
      f.delta = (top - f.s0) / static_cast<float>(nr);
      break;
    }
  }
  return f;
}

// First or last bin of a position in bin units (bin i covers [i - 1, i)),
// trunc(pos) + 1; positions beyond the bins give stand-ins outside 1..n
// that compare as the true values would, so no huge value is converted.
int bin_of(float pos, int n) {
  if (pos >= static_cast<float>(n)) return n + 1;
  if (pos <= -1.0f) return 0;
  return static_cast<int>(pos) + 1;
}

struct Geometry {
  int xmaxdat, xstrelm, xendelm;
  int scan_type, nr, na;
  bool polarisation;
  float factor_p;
  float xsize, ysize, distance, xbeam, ybeam;
  float start_azimuth, azimuth_range, inner, outer;
  float c, s, sin_tau, cos2_tau;
  float rp, delta_phi;
  ScanFrame frame;
};

// The scan position of a 2-theta, in bin units.
float angle_position(const Geometry& g, float two_theta) {
  const ScanFrame& f = g.frame;
  switch (g.scan_type) {
    case 1:
      return (two_theta - f.s0) / f.delta;
    case 2:
      return (f.q_factor * sinf_d(two_theta / 2.0f) - f.s0) / f.delta;
    default:
      return (f.d_factor / (2.0f * sinf_d(two_theta / 2.0f)) - f.s0) / f.delta;
  }
}

// Arctangents of the pixels of one row, in double: each from the last one
// by the difference formula and atan z = z - z^3 / 3 + z^5 / 5 for the small
// step z (under 1e-3, the next term under 2e-22), taken afresh from the
// library every 64 steps and wherever a step is large. The error stays near
// 1e-14, far below the single-precision rounding of the results.
class AngleChain {
 public:
  // atan(u), u >= 0.
  double atan_of(double u) {
    if (steps_ < 64) {
      const double z = (u - last_) / (1.0 + u * last_);
      if (std::fabs(z) < 1.0e-3) return step(z, u);
    }
    return restart(std::atan(u), u);
  }
  // atan2(y, x), y the same along the row.
  double atan2_of(double y, double x) {
    if (steps_ < 64) {
      const double dot = last_ * x + y * y;
      if (dot > 0.0) {
        const double z = y * (last_ - x) / dot;
        if (std::fabs(z) < 1.0e-3) return step(z, x);
      }
    }
    return restart(std::atan2(y, x), x);
  }

 private:
  double step(double z, double at) {
    const double z2 = z * z;
    angle_ += z * (1.0 - z2 * (1.0 / 3.0 - z2 * 0.2));
    last_ = at;
    ++steps_;
    return angle_;
  }
  double restart(double angle, double at) {
    angle_ = angle;
    last_ = at;
    steps_ = 0;
    return angle;
  }
  double angle_ = 0.0, last_ = 0.0;
  int steps_ = 64;  // the first call starts afresh
};

// The 2-theta of the two radial edges of a pixel, atan(r / D) at r = lo and
// r = hi, each rounded to single precision. The arctangent at the centre
// radius and its Taylor series to the fourth power of the step give the
// edges to about 1e-14 while the steps are below 2e-3 of the distance (the
// fifth term is under t^5 / 5); wider pixels take the arctangents directly.
bool narrow_pixel(float radius, float lo, float hi, double inverse) {
  const double ta = (double(lo) - double(radius)) * inverse;  // the differences exact
  const double tb = (double(hi) - double(radius)) * inverse;
  return std::fabs(ta) <= 2.0e-3 && std::fabs(tb) <= 2.0e-3;
}

// The edges of a narrow pixel from `centre`, the arctangent at its radius.
inline void edge_angles_near(float radius, float lo, float hi, double inverse, double centre,
                             float& t_lo, float& t_hi) {
  const double u = double(radius) * inverse;
  const double ta = (double(lo) - double(radius)) * inverse;
  const double tb = (double(hi) - double(radius)) * inverse;
  const double g = 1.0 / (1.0 + u * u);
  const double d1 = g, d2 = -u * g * g, d3 = (u * u - 1.0 / 3.0) * g * g * g;
  const double d4 = u * (1.0 - u * u) * g * g * g * g;
  t_lo = static_cast<float>(centre + ta * (d1 + ta * (d2 + ta * (d3 + ta * d4))));
  t_hi = static_cast<float>(centre + tb * (d1 + tb * (d2 + tb * (d3 + tb * d4))));
}

// cos 2phi of the offset (dx, dy), from the offsets: (dx^2 - dy^2) / r^2,
// the squares exact in double; the azimuth of the centre itself is 0.
// Without a branch, so a loop of them runs on several pixels at once: at
// the centre both terms get 1 (elsewhere + 0 changes nothing).
inline float cos_twice_azimuth(float dx, float dy) {
  const double x2 = double(dx) * double(dx), y2 = double(dy) * double(dy);
  const double r2 = x2 + y2;
  const double centre = r2 == 0.0 ? 1.0 : 0.0;
  return static_cast<float>((x2 - y2 + centre) / (r2 + centre));
}

// Square roots of v[0..n-1] in place, each the one correctly rounded
// operation std::sqrt is, four at a time where the processor offers it.
void square_roots(float* v, int n) {
  int k = 0;
#if defined(__SSE2__)
  for (; k + 4 <= n; k += 4) _mm_storeu_ps(v + k, _mm_sqrt_ps(_mm_loadu_ps(v + k)));
#endif
  for (; k < n; ++k) v[k] = std::sqrt(v[k]);
}

// The parts of a usual pixel, over at most three bins inside the scan:
// bins i1 .. i1 + n, the parts of nothing 0.
struct UsualParts {
  int i1, n;
  float f0, f1, f2;
};

// The parts of the extent [s, e] (bin units, r = 1 / (e - s)) when it is a
// usual one, without branches.
inline bool usual_parts(float s, float e, float r, int nr, UsualParts& u) {
  const int i1 = bin_of(s, nr), i2 = bin_of(e, nr);
  if (!(i1 >= 1 && i2 <= nr && i2 - i1 <= 2)) return false;
  const int n = i2 - i1;
  const float k = static_cast<float>(i1);
  u.i1 = i1;
  u.n = n;
  u.f0 = std::min(1.0f, (k - s) * r);
  u.f1 = n == 1 ? std::min(1.0f, (e - k) * r) : n == 2 ? std::min(1.0f, r) : 0.0f;
  u.f2 = n == 2 ? std::min(1.0f, (e - (k + 1.0f)) * r) : 0.0f;
  return true;
}

// Adds the parts of a usual pixel; a part of nothing adds 0 to the first
// bin (the sums start at +0 and are never -0, so that changes no bit).
template <bool weights>
inline void add_usual(double* row, double* wrow, int first, float value, const UsualParts& u) {
  double* at = row + (u.i1 - 1 - first);
  const int a1 = u.n >= 1 ? 1 : 0, a2 = u.n;
  at[0] += u.f0 > 0.0f ? double(value * u.f0) : 0.0;
  at[a1] += u.f1 > 0.0f ? double(value * u.f1) : 0.0;
  at[a2] += u.f2 > 0.0f ? double(value * u.f2) : 0.0;
  if constexpr (weights) {
    double* wat = wrow + (u.i1 - 1 - first);
    wat[0] += u.f0 > 0.0f ? double(u.f0) : 0.0;
    wat[a1] += u.f1 > 0.0f ? double(u.f1) : 0.0;
    wat[a2] += u.f2 > 0.0f ? double(u.f2) : 0.0;
  }
}

// Shares `value` over the radial bins of the extent [s, e] (bin units) into
// `row`, the sums of one azimuth bin from radial bin `first` + 1 on; with
// `weights`, the fractions themselves into `wrow` too.
template <bool weights>
inline void spread(double* row, double* wrow, int first, float value, float s, float e, int nr) {
  const float r = 1.0f / (e - s);
  UsualParts u{};
  if (usual_parts(s, e, r, nr, u)) return add_usual<weights>(row, wrow, first, value, u);
  const int i1 = bin_of(s, nr), i2 = bin_of(e, nr);
  const int ilo = std::max(1, i1), ihi = std::min(nr, i2);
  for (int i = ilo; i <= ihi; ++i) {
    const float f = vso_bin_part(i, i1, i2, s, e, r);
    if (!(f > 0.0f)) continue;
    row[i - 1 - first] += double(value * f);
    if constexpr (weights) wrow[i - 1 - first] += double(f);
  }
}

// The same for a pixel over several azimuth bins: the fractions are the
// products of the radial and the azimuthal ones. `sums` (and `wsums`) are
// indexed by (j - 1 - jlo) * stride + (i - 1 - ilo).
template <bool weights>
void spread_2d(double* sums, double* wsums, std::ptrdiff_t stride, int ilo0, int jlo0,
               float value, const float* radial, const float* azimuthal, int nr, int na) {
  const float s1 = radial[0], e1 = radial[1], s2 = azimuthal[0], e2 = azimuthal[1];
  const float r = 1.0f / (e1 - s1), r2 = 1.0f / (e2 - s2);
  const int i1 = bin_of(s1, nr), i2 = bin_of(e1, nr);
  const int j1 = bin_of(s2, na), j2 = bin_of(e2, na);
  const int ilo = std::max(1, i1), ihi = std::min(nr, i2);
  const int jlo = std::max(1, j1), jhi = std::min(na, j2);
  float fr[8];
  const bool few = ihi - ilo < 8;
  if (few)
    for (int i = ilo; i <= ihi; ++i) fr[i - ilo] = vso_bin_part(i, i1, i2, s1, e1, r);
  for (int j = jlo; j <= jhi; ++j) {
    const float f_a = vso_bin_part(j, j1, j2, s2, e2, r2);
    double* row = sums + (j - 1 - jlo0) * stride;
    double* wrow = weights ? wsums + (j - 1 - jlo0) * stride : nullptr;
    for (int i = ilo; i <= ihi; ++i) {
      const float f_r = few ? fr[i - ilo] : vso_bin_part(i, i1, i2, s1, e1, r);
      const float f = f_r * f_a;
      if (!(f > 0.0f)) continue;
      row[i - 1 - ilo0] += double(value * f);
      if constexpr (weights) wrow[i - 1 - ilo0] += double(f);
    }
  }
}

// The box of bins a pixel reaches, 0-based: radial and azimuthal.
struct Reach {
  int ilo, ihi, jlo, jhi;
};

// Sums over every bin, nr by na, zero between uses: where a block being
// built shares its values before its box of bins is known.
struct SpreadGrid {
  std::vector<double> sums, weights;
};

// Builds the pixels of the rows y0..y1 into `block` and shares the values
// of `data` and the fractions over its sums and weight sums, in the order
// and by the operations a later call's value pass uses, so with the same
// bits; returns the least p.
float build_block(const Geometry& g, const bool* mask, const float* data, int y0, int y1,
                  CakeBlock& block, SpreadGrid* grid) {
  // The arrays of an earlier geometry are reused: memory the kernel has
  // touched once is not taken from the system again.
  block.runs.clear();
  block.azimuthal.clear();
  block.pixels = 0;
  float* radial = block.radial;
  float* divisor = block.divisor;
  Reach reach{g.nr, -1, g.na, -1};
  float minimum_p = 1.7e38f;
  const double inverse = 1.0 / double(g.distance);
  const float d2 = g.distance * g.distance;
  // One azimuth bin much wider than the circle (INTEGRATE's 0 to 360): a
  // pixel whose half-width h = r_p / R lies within these bounds is wholly in
  // it whatever its azimuth (a in 0..6.3, so (a - h) / dphi > -1 and
  // (a + h) / dphi < 1, and far enough apart to differ), and its azimuth
  // is not needed. The bounds are tested on R, sparing the division; their
  // margins are far wider than its rounding.
  const bool one_wide_bin = g.na == 1 && g.azimuth_range >= 6.3f && g.delta_phi > 7.0f;
  const float h_low = g.delta_phi * 1.0e-6f + 1.0e-5f;
  const float h_high = (g.delta_phi - 6.3f) * 0.99f;
  const int nr = g.nr;
  double* sums = grid != nullptr ? grid->sums.data() : nullptr;
  double* wsums = grid != nullptr ? grid->weights.data() : nullptr;
  // A row goes in passes, each a short loop the processor overlaps from
  // pixel to pixel (the plain ones on several pixels at once): the radii of
  // every pixel; the angle chains over the pixels inside the limits, in
  // column order, as one pass over the row would call them; their extents
  // and polarisation; then the bins of those, their runs and their shares.
  // The geometry in locals: the stores to the rows cannot change them.
  const float xsize = g.xsize, xbeam = g.xbeam, c = g.c, sn = g.s, sin_tau = g.sin_tau;
  const float cos2_tau = g.cos2_tau, distance = g.distance, rp = g.rp;
  const float inner = g.inner, outer = g.outer, s0 = g.frame.s0, delta = g.frame.delta;
  const float start_azimuth = g.start_azimuth, azimuth_range = g.azimuth_range;
  const float delta_phi = g.delta_phi, factor_p = g.factor_p;
  const int xstrelm = g.xstrelm, scan_type = g.scan_type;
  const int width = g.xendelm - g.xstrelm + 1;
  const auto cells = static_cast<std::size_t>(width);
  std::vector<float> radii(cells), dxs(cells), rads(cells), t_los(cells), t_his(cells);
  std::vector<float> azimuths_of(cells), near_los(cells), near_his(cells), divisors(cells);
  std::vector<float> wide_los(cells), wide_his(cells), inverse_widths(cells), values(cells);
  std::vector<double> centres(cells);
  std::vector<int> wides(cells);  // as wide as the angles, for the selection
  std::vector<unsigned char> in_ones(cells), inside(cells);
  std::vector<int> columns(cells);
  struct Extent {
    float s1, e1, s2, e2, p;
  };
  std::vector<Extent> extents(cells);
  for (int y = y0; y <= y1; ++y) {
    const std::size_t row = static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(g.xmaxdat);
    const float dy = g.ysize * (static_cast<float>(y) - 0.5f - g.ybeam);
    float* radius_of = radii.data();
    for (int n = 0; n < width; ++n) {
      const float dx = xsize * (static_cast<float>(xstrelm + n) - 0.5f - xbeam);
      float xr, yr;
      vso_tilt_plane(c, sn, dx, dy, xr, yr);
      radius_of[n] = vso_radius_ratio_squared(xr, yr, cos2_tau, sin_tau, distance);
    }
    square_roots(radius_of, width);
    for (int n = 0; n < width; ++n) radius_of[n] = distance * radius_of[n];
    int count = 0;
    for (int n = 0; n < width; ++n) {
      const float radius = radii[static_cast<std::size_t>(n)];
      if (mask != nullptr && mask[row + static_cast<std::size_t>(xstrelm - 1 + n)]) continue;
      if (!(radius >= inner && radius <= outer)) continue;
      if (scan_type == 3 && !(radius - rp > 0.0f)) continue;
      columns[static_cast<std::size_t>(count++)] = n;
    }

    AngleChain angles, azimuths;
    for (int m = 0; m < count; ++m) {
      const auto at = static_cast<std::size_t>(m);
      const int n = columns[at];
      const float radius = radii[static_cast<std::size_t>(n)];
      const float dx = xsize * (static_cast<float>(xstrelm + n) - 0.5f - xbeam);
      rads[at] = radius;
      dxs[at] = dx;
      if (scan_type != 0) {
        wides[at] = 0;
        centres[at] = 0.0;
        if (narrow_pixel(radius, radius - rp, radius + rp, inverse)) {
          centres[at] = angles.atan_of(double(radius) * inverse);
        } else {
          wides[at] = 1;
          wide_los[at] = atan2f_d(radius - rp, distance);
          wide_his[at] = atan2f_d(radius + rp, distance);
        }
      }
      const bool in_one = one_wide_bin && rp >= h_low * radius && rp <= h_high * radius;
      in_ones[at] = in_one ? 1 : 0;
      inside[at] = 1;
      azimuths_of[at] = 0.0f;
      if (!in_one) {
        float a = 0.0f;
        if (!(std::fabs(dx) < 1.0e-8f && std::fabs(dy) < 1.0e-8f)) {
          a = static_cast<float>(azimuths.atan2_of(double(dy), double(dx))) - start_azimuth;
          if (a < 0.0f) a += vso_two_pi;
        }
        azimuths_of[at] = a;
        inside[at] = a > azimuth_range ? 0 : 1;
      }
    }

    // The radial extents.
    Extent* ext = extents.data();
    const float* rad = rads.data();
    if (scan_type == 0) {
      for (int m = 0; m < count; ++m) {
        ext[m].s1 = (rad[m] - rp - inner) / delta;
        ext[m].e1 = (rad[m] + rp - inner) / delta;
      }
    } else {
      const double* centre = centres.data();
      const int* wide = wides.data();
      float* t_lo = t_los.data();
      float* t_hi = t_his.data();
      float* near_lo = near_los.data();
      float* near_hi = near_his.data();
      for (int m = 0; m < count; ++m)
        edge_angles_near(rad[m], rad[m] - rp, rad[m] + rp, inverse, centre[m], near_lo[m],
                         near_hi[m]);
      const float* wide_lo = wide_los.data();
      const float* wide_hi = wide_his.data();
      for (int m = 0; m < count; ++m) {
        t_lo[m] = wide[m] != 0 ? wide_lo[m] : near_lo[m];
        t_hi[m] = wide[m] != 0 ? wide_hi[m] : near_hi[m];
      }
      if (scan_type == 1) {
        for (int m = 0; m < count; ++m) {
          ext[m].s1 = (t_lo[m] - s0) / delta;
          ext[m].e1 = (t_hi[m] - s0) / delta;
        }
      } else {
        for (int m = 0; m < count; ++m) {
          if (scan_type == 3) {
            ext[m].s1 = angle_position(g, t_hi[m]);
            ext[m].e1 = angle_position(g, t_lo[m]);
          } else {
            ext[m].s1 = angle_position(g, t_lo[m]);
            ext[m].e1 = angle_position(g, t_hi[m]);
          }
        }
      }
    }
    // The azimuthal extents; pixels beyond the azimuth range get an empty
    // one and are left out.
    for (int m = 0; m < count; ++m) {
      ext[m].s2 = 0.0f;
      ext[m].e2 = 1.0f;
      if (in_ones[static_cast<std::size_t>(m)] != 0) continue;
      if (inside[static_cast<std::size_t>(m)] == 0) {
        ext[m].s2 = ext[m].e2 = 0.0f;
        continue;
      }
      const float h = rp / rad[m];
      const float a = azimuths_of[static_cast<std::size_t>(m)];
      ext[m].s2 = (a - h) / delta_phi;
      ext[m].e2 = (a + h) / delta_phi;
    }
    if (g.polarisation) {
      const float* dxm = dxs.data();
      float* p = divisors.data();
      for (int m = 0; m < count; ++m) {
        p[m] = vso_polarisation_divisor(vso_cos2_two_theta(d2, rad[m]),
                                        cos_twice_azimuth(dxm[m], dy), factor_p);
      }
      for (int m = 0; m < count; ++m) {
        ext[m].p = p[m];
        if (inside[static_cast<std::size_t>(m)] != 0) minimum_p = std::min(minimum_p, p[m]);
      }
    }

    // The reciprocal widths and the corrected values, several at once.
    {
      float* inverse_w = inverse_widths.data();
      for (int m = 0; m < count; ++m) inverse_w[m] = 1.0f / (ext[m].e1 - ext[m].s1);
      float* value = values.data();
      const float* in = data + row + (xstrelm - 1);
      for (int m = 0; m < count; ++m) value[m] = in[columns[static_cast<std::size_t>(m)]];
      if (g.polarisation) {
        const float* p = divisors.data();
        for (int m = 0; m < count; ++m) value[m] = value[m] / p[m];
      }
    }
    int last_column = -2;  // the column of the last pixel kept, in this row
    for (int m = 0; m < count; ++m) {
      const int n = columns[static_cast<std::size_t>(m)];
      const Extent& ex = extents[static_cast<std::size_t>(m)];
      const std::size_t k = row + static_cast<std::size_t>(g.xstrelm - 1 + n);
      const float s1 = ex.s1, e1 = ex.e1, s2 = ex.s2, e2 = ex.e2;
      const bool in_one = in_ones[static_cast<std::size_t>(m)] != 0;
      // Positions that are not finite (a pixel centred on the beam, a
      // D-spacing at the edge) and empty extents give nothing.
      const float w = e1 - s1;
      const float w2 = e2 - s2;
      if (!std::isfinite(s1) || !std::isfinite(e1) || !std::isfinite(s2) ||
          !std::isfinite(e2) || !(w > 0.0f) || !(w2 > 0.0f))
        continue;
      const int i1 = bin_of(s1, nr), i2 = bin_of(e1, nr);
      const int j1 = in_one ? 1 : bin_of(s2, g.na), j2 = in_one ? 1 : bin_of(e2, g.na);
      const int ilo = std::max(1, i1), ihi = std::min(nr, i2);
      const int jlo = std::max(1, j1), jhi = std::min(g.na, j2);
      if (ilo > ihi || jlo > jhi) continue;

      // A pixel with no part above 0 is left out.
      const float r = inverse_widths[static_cast<std::size_t>(m)];
      const float fa_first = in_one ? 1.0f : vso_bin_part(jlo, j1, j2, s2, e2, 1.0f / w2);
      const bool whole = jlo == jhi && fa_first == 1.0f && jlo - 1 <= most_column;
      UsualParts usual{};
      const bool is_usual = whole && usual_parts(s1, e1, r, nr, usual);
      bool any = false;
      if (is_usual) {
        any = usual.f0 > 0.0f || usual.f1 > 0.0f || usual.f2 > 0.0f;
      } else {
        const float r2 = 1.0f / w2;
        for (int j = jlo; j <= jhi && !any; ++j) {
          const float f_a = in_one ? 1.0f : vso_bin_part(j, j1, j2, s2, e2, r2);
          for (int i = ilo; i <= ihi && !any; ++i)
            any = vso_bin_part(i, i1, i2, s1, e1, r) * f_a > 0.0f;
        }
      }
      if (!any) continue;
      reach.ilo = std::min(reach.ilo, ilo - 1);
      reach.ihi = std::max(reach.ihi, ihi - 1);
      reach.jlo = std::min(reach.jlo, jlo - 1);
      reach.jhi = std::max(reach.jhi, jhi - 1);

      const auto column = static_cast<std::uint16_t>(whole ? jlo - 1 : 0);
      CakeRun* last = last_column == n - 1 ? &block.runs.back() : nullptr;
      last_column = n;
      if (whole && last != nullptr && last->split == 0 && last->column == column &&
          last->whole < most_whole) {
        ++last->whole;
      } else if (!whole && last != nullptr && last->split < most_split) {
        ++last->split;
      } else {
        CakeRun run{static_cast<std::int32_t>(k), column, 0, 0};
        if (whole)
          run.whole = 1;
        else
          run.split = 1;
        block.runs.push_back(run);
      }
      *radial++ = s1;
      *radial++ = e1;
      if (!whole) {
        block.azimuthal.push_back(s2);
        block.azimuthal.push_back(e2);
      }
      if (g.polarisation) *divisor++ = ex.p;
      ++block.pixels;

      if (grid == nullptr) continue;
      const float value = values[static_cast<std::size_t>(m)];
      if (whole) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(column) * nr;
        if (is_usual)
          add_usual<true>(sums + at, wsums + at, 0, value, usual);
        else
          spread<true>(sums + at, wsums + at, 0, value, s1, e1, nr);
      } else {
        const float pair[4] = {s1, e1, s2, e2};
        spread_2d<true>(sums, wsums, nr, 0, 0, value, pair, pair + 2, nr, g.na);
      }
    }
  }
  block.ilo = reach.ilo;
  block.ihi = reach.ihi;
  block.jlo = reach.jlo;
  block.jhi = reach.jhi;
  // The few pixels over several azimuth bins grew this one.
  block.azimuthal.shrink_to_fit();
  // The block's box of sums out of the grid, which is left zero.
  block.sums.clear();
  block.weight_sums.clear();
  if (grid == nullptr) {
    const std::size_t box = reach.ihi < reach.ilo
                                ? 0
                                : static_cast<std::size_t>(reach.ihi - reach.ilo + 1) *
                                      static_cast<std::size_t>(reach.jhi - reach.jlo + 1);
    block.sums.resize(box);  // zeroed by each call
  } else if (reach.ihi >= reach.ilo) {
    const std::size_t cols = static_cast<std::size_t>(reach.ihi - reach.ilo + 1);
    block.sums.reserve(cols * static_cast<std::size_t>(reach.jhi - reach.jlo + 1));
    block.weight_sums.reserve(block.sums.capacity());
    for (int j = reach.jlo; j <= reach.jhi; ++j) {
      double* in = sums + static_cast<std::ptrdiff_t>(j) * nr + reach.ilo;
      double* win = wsums + static_cast<std::ptrdiff_t>(j) * nr + reach.ilo;
      block.sums.insert(block.sums.end(), in, in + cols);
      block.weight_sums.insert(block.weight_sums.end(), win, win + cols);
      std::fill(in, in + cols, 0.0);
      std::fill(win, win + cols, 0.0);
    }
  }
  return minimum_p;
}

// Shares the pixels' values over the block's sums; with `weights`, their
// fractions over its weight sums too.
template <bool weights>
void spread_block(CakeBlock& b, const float* data, bool polarisation, int nr, int na) {
  std::fill(b.sums.begin(), b.sums.end(), 0.0);
  if (b.ihi < b.ilo) return;
  const std::ptrdiff_t stride = b.ihi - b.ilo + 1;
  const float* radial = b.radial;
  const float* azimuthal = b.azimuthal.data();
  const float* divisor = b.divisor;
  for (const CakeRun& run : b.runs) {
    const float* in = data + run.offset;
    const int whole = run.whole, split = run.split;
    if (whole > 0) {
      const std::ptrdiff_t at = (run.column - b.jlo) * stride;
      double* row = b.sums.data() + at;
      double* wrow = weights ? b.weight_sums.data() + at : nullptr;
      for (int n = 0; n < whole; ++n, radial += 2) {
        float value = in[n];
        if (polarisation) value = value / *divisor++;
        spread<weights>(row, wrow, b.ilo, value, radial[0], radial[1], nr);
      }
    }
    for (int n = whole; n < whole + split; ++n, radial += 2, azimuthal += 2) {
      float value = in[n];
      if (polarisation) value = value / *divisor++;
      spread_2d<weights>(b.sums.data(), weights ? b.weight_sums.data() : nullptr, stride, b.ilo,
                         b.jlo, value, radial, azimuthal, nr, na);
    }
  }
}

// Rows per block: at most 64 blocks, fewer when the blocks' bin sums would
// take much memory (each block's cover only the bins it reaches, for a cake
// about a quarter of them). A fixed function of the sizes only.
int block_rows_for(int rows, int bins) {
  const std::size_t per_block = static_cast<std::size_t>(bins) * sizeof(double);
  const std::size_t budget = std::size_t{24} << 20;
  const int most = static_cast<int>(std::clamp<std::size_t>(budget / per_block, 1, 64));
  const int count = std::min(most, std::max(1, rows / 8));
  return (rows + count - 1) / count;
}

// The mask is kept only where one was given with a pixel set.
bool mask_clear(const bool* mask, const CakeKey& key) {
  if (mask == nullptr) return true;
  const std::size_t cols = static_cast<std::size_t>(key.xendelm - key.xstrelm + 1);
  for (int y = key.ystrelm; y <= key.yendelm; ++y) {
    const bool* row = mask + static_cast<std::size_t>(y - 1) * key.xmaxdat + (key.xstrelm - 1);
    if (std::any_of(row, row + cols, [](bool m) { return m; })) return false;
  }
  return true;
}

bool mask_unchanged(const CakeCache& cache, const bool* mask, const CakeKey& key) {
  if (cache.mask.empty()) return mask_clear(mask, key);
  if (mask == nullptr) return false;  // the kept one has a pixel set
  const std::size_t cols = static_cast<std::size_t>(key.xendelm - key.xstrelm + 1);
  std::size_t at = 0;
  for (int y = key.ystrelm; y <= key.yendelm; ++y, at += cols) {
    const bool* row = mask + static_cast<std::size_t>(y - 1) * key.xmaxdat + (key.xstrelm - 1);
    if (std::memcmp(row, cache.mask.data() + at, cols) != 0) return false;
  }
  return true;
}

void keep_mask(CakeCache& cache, const bool* mask, const CakeKey& key) {
  cache.mask.clear();
  if (mask_clear(mask, key)) {
    cache.mask.shrink_to_fit();
    return;
  }
  const std::size_t cols = static_cast<std::size_t>(key.xendelm - key.xstrelm + 1);
  const std::size_t rows = static_cast<std::size_t>(key.yendelm - key.ystrelm + 1);
  cache.mask.assign(cols * rows, 0);
  std::size_t at = 0;
  for (int y = key.ystrelm; y <= key.yendelm; ++y, at += cols) {
    const bool* row = mask + static_cast<std::size_t>(y - 1) * key.xmaxdat + (key.xstrelm - 1);
    std::memcpy(cache.mask.data() + at, row, cols);
  }
}

// Adds the blocks' sums bin by bin in block order, one azimuth bin at a
// time, and hands each row of totals (nr bins) to finish(j - 1, row);
// azimuth bins split over the cores.
template <typename Finish>
void add_blocks(const CakeCache& cache, std::vector<double> CakeBlock::*sums, int nr, int na,
                Finish&& finish) {
  const int rows_per = std::max(1, 4096 / nr);
  // A row of totals for each group of rows, taken before any is handed on.
  std::vector<double> rows(static_cast<std::size_t>((na + rows_per - 1) / rows_per) * nr);
  for_row_blocks(0, na - 1, rows_per, [&](int j0, int j1) {
    double* out = rows.data() + static_cast<std::ptrdiff_t>(j0 / rows_per) * nr;
    for (int j = j0; j <= j1; ++j) {
      std::fill(out, out + nr, 0.0);
      for (const CakeBlock& b : cache.blocks) {
        if (j < b.jlo || j > b.jhi) continue;
        const std::ptrdiff_t stride = b.ihi - b.ilo + 1;
        const double* in = (b.*sums).data() + (j - b.jlo) * stride;
        for (int i = b.ilo; i <= b.ihi; ++i) out[i] += in[i - b.ilo];
      }
      finish(j, static_cast<const double*>(out));
    }
  });
}

// The grids of the blocks being built, one a thread at most, for one call.
class GridPool {
 public:
  explicit GridPool(std::size_t bins) : bins_(bins) {}
  std::unique_ptr<SpreadGrid> take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        std::unique_ptr<SpreadGrid> grid = std::move(free_.back());
        free_.pop_back();
        return grid;
      }
    }
    auto grid = std::make_unique<SpreadGrid>();
    grid->sums.assign(bins_, 0.0);
    grid->weights.assign(bins_, 0.0);
    return grid;
  }
  void give(std::unique_ptr<SpreadGrid> grid) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(grid));
  }

 private:
  std::size_t bins_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<SpreadGrid>> free_;
};

// Builds the kept geometry and, for up to `most_shared_bins` bins, shares
// this call's values and fractions over the blocks' sums on the way (more
// bins would take each thread a grid of fresh memory, dearer than a second
// pass); returns whether it did.
constexpr int most_shared_bins = 1 << 14;
bool build_cache(CakeCache& cache, const Geometry& g, const bool* mask, const float* data,
                 const CakeKey& key) {
  cache.valid = false;
  cache.key = key;
  keep_mask(cache, mask, key);
  const int rows = key.yendelm - key.ystrelm + 1;
  const int bins = g.nr * g.na;
  cache.block_rows = block_rows_for(rows, bins);
  const int count = (rows + cache.block_rows - 1) / cache.block_rows;
  cache.blocks.resize(static_cast<std::size_t>(count));
  // Each block's slice of the region holds as many pixels as its rows.
  const auto width = static_cast<std::size_t>(key.xendelm - key.xstrelm + 1);
  const std::size_t pixels = width * static_cast<std::size_t>(rows);
  const std::size_t per_pixel = g.polarisation ? 3 : 2;
  float* region = cache.region.room(per_pixel * pixels);
  for (int k = 0; k < count; ++k) {
    const std::size_t before = width * static_cast<std::size_t>(k) * cache.block_rows;
    CakeBlock& b = cache.blocks[static_cast<std::size_t>(k)];
    b.radial = region + 2 * before;
    b.divisor = g.polarisation ? region + 2 * pixels + before : nullptr;
  }
  std::vector<float> minima(static_cast<std::size_t>(count), 1.7e38f);
  const int first_row = key.ystrelm;
  const int block_rows = cache.block_rows;
  const bool shared = bins <= most_shared_bins;
  GridPool grids(static_cast<std::size_t>(bins));
  for_row_blocks(key.ystrelm, key.yendelm, block_rows, [&](int y0, int y1) {
    const std::size_t k = static_cast<std::size_t>((y0 - first_row) / block_rows);
    if (!shared) {
      minima[k] = build_block(g, mask, data, y0, y1, cache.blocks[k], nullptr);
      return;
    }
    std::unique_ptr<SpreadGrid> grid = grids.take();
    minima[k] = build_block(g, mask, data, y0, y1, cache.blocks[k], grid.get());
    grids.give(std::move(grid));
  });
  cache.minimum_p = *std::min_element(minima.begin(), minima.end());
  cache.weights.assign(static_cast<std::size_t>(bins), 0.0);
  cache.weighed = false;
  ++cache.builds;
  cache.valid = true;
  return shared;
}

// Shares the values over the bins: each block into its own sums, then the
// sums added bin by bin in block order and handed on by rows as in
// add_blocks. The first call on a new geometry sums the fractions in the
// same pass; `spread` false: the build has shared this call's values already.
template <typename Finish>
void rebin(CakeCache& cache, const float* data, bool polarisation, bool spread,
           Finish&& finish) {
  const int count = static_cast<int>(cache.blocks.size());
  const int nr = cache.key.num_radial, na = cache.key.num_azimuthal;
  const bool weigh = !cache.weighed;
  if (spread) for_row_blocks(0, count - 1, 1, [&](int k0, int k1) {
    for (int k = k0; k <= k1; ++k) {
      CakeBlock& b = cache.blocks[static_cast<std::size_t>(k)];
      if (weigh) {
        b.weight_sums.assign(b.sums.size(), 0.0);
        spread_block<true>(b, data, polarisation, nr, na);
      } else {
        spread_block<false>(b, data, polarisation, nr, na);
      }
    }
  });
  if (weigh) {
    add_blocks(cache, &CakeBlock::weight_sums, nr, na, [&](int j, const double* row) {
      std::copy(row, row + nr, cache.weights.begin() + static_cast<std::ptrdiff_t>(j) * nr);
    });
    for (CakeBlock& b : cache.blocks) std::vector<double>().swap(b.weight_sums);
    cache.weighed = true;
  }
  add_blocks(cache, &CakeBlock::sums, nr, na, finish);
}

void progress_lines(int rows, int& status) {
  for (int done = 300; done <= rows; done += 300) {
    const int percent = static_cast<int>(static_cast<long long>(done) * 100 / rows);
    io_write("INFO: Number of rows treated = " + fio_field_i(done, 6) + " (" +
                 fio_field_i(percent, 3) + "%)",
             status);
  }
}

}  // namespace

void vso_cal2_cake(const VsoGeometry& geometry, int xmaxdat, int ymaxdat, int xstrelm,
                   int ystrelm, int xendelm, int yendelm, const float* data, const bool* mask,
                   bool conserve_intensity, int scan_type, float maximum_d, float start_azimuth,
                   float end_azimuth, float inner_limit, float outer_limit, int num_radial,
                   int num_azimuthal, bool polarisation, float polarisation_factor,
                   int geometrical_correction, int xmaxout, int ymaxout, int xmaxwork,
                   int ymaxwork, float& azimuth_bin_width, float& scan_bin_width,
                   float& scan_start, float* weight, float* output, int& status) {
  if (st_bad(position, status)) return;
  const float x_pixel_size = geometry.x_pixel_size, y_pixel_size = geometry.y_pixel_size;
  const float sample_distance = geometry.distance, wavelength = geometry.wavelength;
  const float x_beam = geometry.x_beam, y_beam = geometry.y_beam;
  const float tilt_rotation = geometry.tilt_rotation, tilt_angle = geometry.tilt_angle;
  auto fail = [&](int code) { st_set(st_mod_vso + code, position, status); };
  const int nr = num_radial, na = num_azimuthal;
  if (vso_rebin_region_refused(position, std::min({xmaxdat, xmaxout, xmaxwork}),
                               std::min({ymaxdat, ymaxout, ymaxwork}), xmaxdat, ymaxdat, xstrelm,
                               ystrelm, xendelm, yendelm, status))
    return;
  if (nr < 1 || nr > xmaxwork || nr > xmaxdat || nr > xmaxout) return fail(5);
  if (!(start_azimuth >= -vso_pi && start_azimuth <= vso_pi)) return fail(45);
  if (!(start_azimuth <= end_azimuth)) return fail(13);
  if (na < 1 || na > ymaxwork || na > ymaxdat || na > ymaxout) return fail(6);
  if (scan_type < 0 || scan_type > 3) return fail(17);

  const ScanFrame frame = scan_frame(scan_type, maximum_d, sample_distance, wavelength,
                                     inner_limit, outer_limit, nr);
  const float delta_phi = (end_azimuth - start_azimuth) / static_cast<float>(na);
  // A bin width of 0 or below (a maximum D-spacing under the D-spacing at
  // the outer limit, limits in the wrong order, an empty azimuth range)
  // would give a meaningless result.
  if (!(frame.delta > 0.0f) || !std::isfinite(frame.delta) || !(delta_phi > 0.0f))
    return fail(14);
  azimuth_bin_width = delta_phi;
  scan_bin_width = frame.delta;
  scan_start = frame.two_theta_in;

  Geometry g{};
  g.xmaxdat = xmaxdat;
  g.xstrelm = xstrelm;
  g.xendelm = xendelm;
  g.scan_type = scan_type;
  g.nr = nr;
  g.na = na;
  g.polarisation = polarisation;
  g.factor_p = polarisation_factor;
  g.xsize = x_pixel_size;
  g.ysize = y_pixel_size;
  g.distance = sample_distance;
  g.xbeam = x_beam;
  g.ybeam = y_beam;
  g.start_azimuth = start_azimuth;
  g.azimuth_range = end_azimuth - start_azimuth;
  g.inner = inner_limit;
  g.outer = outer_limit;
  g.c = cosf_d(-tilt_rotation);
  g.s = sinf_d(-tilt_rotation);
  g.sin_tau = sinf_d(tilt_angle);
  const float cos_tau = cosf_d(tilt_angle);
  g.cos2_tau = cos_tau * cos_tau;
  g.rp = vso_pixel_disc_radius(x_pixel_size, y_pixel_size);
  g.delta_phi = delta_phi;
  g.frame = frame;

  CakeKey key;
  key.xmaxdat = xmaxdat;
  key.xstrelm = xstrelm;
  key.ystrelm = ystrelm;
  key.xendelm = xendelm;
  key.yendelm = yendelm;
  key.scan_type = scan_type;
  key.num_radial = nr;
  key.num_azimuthal = na;
  key.polarisation = polarisation;
  key.geometry = vso_geometry_kernel_values(geometry);
  key.scan = {maximum_d,   start_azimuth, end_azimuth,
              inner_limit, outer_limit,   polarisation ? polarisation_factor : 0.0f};

  io_write("INFO: Starting to transform active data region (this may take some time)", status);
  CakeCache& cache = vso_cake_cache;
  const bool correct = !conserve_intensity && geometrical_correction == 1 &&
                       (scan_type == 1 || scan_type == 2);
  // The flat-detector correction of each radial bin, at its low edge.
  std::vector<float> correction;
  // Each row of totals goes to the output as it is complete.
  auto put_row = [&](int j0, const double* total) {
    const std::size_t b0 = static_cast<std::size_t>(j0) * nr;
    float* w = weight + static_cast<std::size_t>(j0) * xmaxwork;
    float* o = output + static_cast<std::size_t>(j0) * xmaxout;
    for (int i = 0; i < nr; ++i) {
      const double sum = cache.weights[b0 + i];
      const float wsum = static_cast<float>(sum);
      w[i] = wsum;
      if (conserve_intensity) {
        o[i] = static_cast<float>(total[i]);
      } else if (wsum > 0.01f) {
        o[i] = static_cast<float>(total[i] / sum);
      } else {
        o[i] = 0.0f;
      }
      if (correct) o[i] *= correction[static_cast<std::size_t>(i)];
    }
  };
  try {
    const bool kept = cache.valid && cache.key == key && mask_unchanged(cache, mask, key);
    const bool shared = !kept && build_cache(cache, g, mask, data, key);
    if (correct) {
      correction.resize(static_cast<std::size_t>(nr));
      for (int i = 1; i <= nr; ++i) {
        const float angle =
            frame.two_theta_in + static_cast<float>(i - 1) * frame.delta_two_theta;
        correction[static_cast<std::size_t>(i - 1)] = vso_flat_lorentz(cosf_d(angle));
      }
    }
    rebin(cache, data, polarisation, !shared, put_row);
  } catch (const std::bad_alloc&) {
    const long builds = cache.builds;
    cache = CakeCache{};
    cache.builds = builds;
    return st_set(vso_no_memory, position, status);
  }
  progress_lines(yendelm - ystrelm + 1, status);
  if (polarisation) {
    io_write("", status);
    io_write("INFO: Minimum fractional intensity decrease owing to polarisation = " +
                 fio_field_f(cache.minimum_p, 7, 4),
             status);
    io_write("INFO: (The reciprocal value is applied to the data.)", status);
  }
  if (scan_type == 2 || scan_type == 3) scan_start = frame.s0;
}

void vso_cal2_cake(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* data, const bool* mask, bool conserve_intensity, int scan_type,
                   float maximum_d, float x_pixel_size, float y_pixel_size,
                   float sample_distance, float wavelength, float x_beam, float y_beam,
                   float start_azimuth, float end_azimuth, float inner_limit, float outer_limit,
                   float tilt_rotation, float tilt_angle, int num_radial, int num_azimuthal,
                   bool polarisation, float polarisation_factor, int geometrical_correction,
                   int xmaxout, int ymaxout, int xmaxwork, int ymaxwork,
                   float& azimuth_bin_width, float& scan_bin_width, float& scan_start,
                   float* weight, float* output, int& status) {
  VsoGeometry g;
  g.x_pixel_size = x_pixel_size;
  g.y_pixel_size = y_pixel_size;
  g.distance = sample_distance;
  g.wavelength = wavelength;
  g.x_beam = x_beam;
  g.y_beam = y_beam;
  g.tilt_rotation = tilt_rotation;
  g.tilt_angle = tilt_angle;
  vso_cal2_cake(g, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, mask,
                conserve_intensity, scan_type, maximum_d, start_azimuth, end_azimuth,
                inner_limit, outer_limit, num_radial, num_azimuthal, polarisation,
                polarisation_factor, geometrical_correction, xmaxout, ymaxout, xmaxwork,
                ymaxwork, azimuth_bin_width, scan_bin_width, scan_start, weight, output, status);
}

VsoCakeCacheInfo vso_inq_cake_cache() {
  VsoCakeCacheInfo info;
  const CakeCache& c = vso_cake_cache;
  info.builds = c.builds;
  if (!c.valid) return info;
  std::size_t bytes =
      c.region.bytes() + c.mask.capacity() + c.weights.capacity() * sizeof(double);
  for (const CakeBlock& b : c.blocks) {
    bytes += b.runs.capacity() * sizeof(CakeRun) + b.azimuthal.capacity() * sizeof(float) +
             b.sums.capacity() * sizeof(double);
    info.pixels += b.pixels;
  }
  info.bytes = bytes;
  return info;
}

void vso_clear_cake_cache() { vso_cake_cache.valid = false; }
