// The geometry pass of the cake kernel: each pixel of a block of rows taken
// to its extents in bin units, kept in runs, and (on the call that builds
// it) its value shared on the way.
//
// The positions follow the single-precision rules of the bin positions
// (truncation towards zero, unclamped first and last bin tests); the
// arctangents are taken in double along the row and rounded once.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "services/geometry_record.h"
#include "diffraction/integration/cake_bin_shares.h"
#include "diffraction/integration/cake_kept_geometry.h"
#include "diffraction/integration/cake_kernel_terms.h"

namespace vso_cake_detail {

namespace {

// The scan position of a 2-theta, in bin units: (2theta - s0) / delta,
// (q (sin theta) - s0) / delta with q = 4 pi / lambda, or
// (lambda / (2 sin theta) - s0) / delta.
float angle_position(const CakeFrame& g, float two_theta) {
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

// The box of bins a pixel reaches, 0-based: radial and azimuthal.
struct Reach {
  int ilo, ihi, jlo, jhi;
};

// The terms of one row, one entry a column of the region (`radii`) or a
// contributing pixel (the rest, in column order): among them its extents in
// bin units, radial s1..e1 and azimuthal s2..e2, its polarisation divisor
// p and its value. A row goes in passes, each a short loop the processor
// overlaps from pixel to pixel (the plain ones on several pixels at once).
struct RowTerms {
  explicit RowTerms(std::size_t cells)
      : radii(cells), dxs(cells), rads(cells), t_los(cells), t_his(cells), azimuths(cells),
        near_los(cells), near_his(cells), divisors(cells), wide_los(cells), wide_his(cells),
        values(cells), s1(cells), e1(cells), s2(cells), e2(cells), centres(cells),
        wides(cells), columns(cells), in_ones(cells), inside(cells) {}
  std::vector<float> radii, dxs, rads, t_los, t_his, azimuths, near_los, near_his, divisors;
  std::vector<float> wide_los, wide_his, values;
  std::vector<float> s1, e1, s2, e2;
  std::vector<double> centres;
  std::vector<int> wides;  // as wide as the angles, for the selection
  std::vector<int> columns;
  std::vector<unsigned char> in_ones, inside;
  int count = 0;  // contributing pixels
};

// The tests of one wide azimuth bin (INTEGRATE's 0 to 360), where a pixel
// whose half-width h = r_p / R lies within these bounds is wholly in it
// whatever its azimuth (a in 0..6.3, so (a - h) / dphi > -1 and
// (a + h) / dphi < 1, and far enough apart to differ), and its azimuth is
// not needed. The bounds are tested on R, sparing the division; their
// margins are far wider than its rounding.
struct OneWideBin {
  bool on;
  float h_low, h_high;
  explicit OneWideBin(const CakeFrame& g)
      : on(g.na == 1 && g.azimuth_range >= 6.3f && g.delta_phi > 7.0f),
        h_low(g.delta_phi * 1.0e-6f + 1.0e-5f),
        h_high((g.delta_phi - 6.3f) * 0.99f) {}
  bool holds(float rp, float radius) const {
    return on && rp >= h_low * radius && rp <= h_high * radius;
  }
};

// The equivalent radius of every pixel of row y (offset dy), on the
// untilted detector:
//   R = D sqrt((cos^2(tau) x'^2 + y'^2) / (D + x' sin(tau))^2),
// (x', y') the offset turned by -rho into the tilt plane.
[[gnu::always_inline]] inline void row_radii_loop(const CakeFrame& g, float dy, int width,
                                                  float* radius_of) {
  const float xsize = g.xsize, xbeam = g.xbeam, c = g.c, sn = g.s, sin_tau = g.sin_tau;
  const float cos2_tau = g.cos2_tau, distance = g.distance;
  const int xstrelm = g.xstrelm;
  for (int n = 0; n < width; ++n) {
    const float dx = xsize * (static_cast<float>(xstrelm + n) - 0.5f - xbeam);
    float xr, yr;
    vso_tilt_plane(c, sn, dx, dy, xr, yr);
    radius_of[n] = vso_radius_ratio_squared(xr, yr, cos2_tau, sin_tau, distance);
  }
  square_roots(radius_of, width);
  for (int n = 0; n < width; ++n) radius_of[n] = distance * radius_of[n];
}

// The columns that contribute: unmasked, inner <= R <= outer, and for a
// D-spacing scan R - r_p > 0 (the D-spacing of the centre is infinite).
int contributing_columns(const CakeFrame& g, const bool* mask_row, int width, RowTerms& t) {
  int count = 0;
  const float inner = g.inner, outer = g.outer, rp = g.rp;
  for (int n = 0; n < width; ++n) {
    const float radius = t.radii[static_cast<std::size_t>(n)];
    if (mask_row != nullptr && mask_row[n]) continue;
    if (!(radius >= inner && radius <= outer)) continue;
    if (g.scan_type == 3 && !(radius - rp > 0.0f)) continue;
    t.columns[static_cast<std::size_t>(count++)] = n;
  }
  return count;
}

// The angles of the contributing pixels by the chains along the row, in
// column order: for the angle scans 2theta = atan(R / D) at the centre of a
// narrow pixel (its edges follow in radial_extents) or at both edges,
// atan2(R -+ r_p, D), of a wide one; the azimuth
// a = atan2(dy, dx) - start, in 0..2 pi, and whether it lies in the range.
void pixel_angles(const CakeFrame& g, float dy, double inverse, const OneWideBin& one,
                  RowTerms& t) {
  AngleChain angles, azimuths;
  const float xsize = g.xsize, xbeam = g.xbeam, distance = g.distance, rp = g.rp;
  for (int m = 0; m < t.count; ++m) {
    const auto at = static_cast<std::size_t>(m);
    const int n = t.columns[at];
    const float radius = t.radii[static_cast<std::size_t>(n)];
    const float dx = xsize * (static_cast<float>(g.xstrelm + n) - 0.5f - xbeam);
    t.rads[at] = radius;
    t.dxs[at] = dx;
    if (g.scan_type != 0) {
      t.wides[at] = 0;
      t.centres[at] = 0.0;
      if (narrow_pixel(radius, radius - rp, radius + rp, inverse)) {
        t.centres[at] = angles.atan_of(double(radius) * inverse);
      } else {
        t.wides[at] = 1;
        t.wide_los[at] = atan2f_d(radius - rp, distance);
        t.wide_his[at] = atan2f_d(radius + rp, distance);
      }
    }
    const bool in_one = one.holds(rp, radius);
    t.in_ones[at] = in_one ? 1 : 0;
    t.inside[at] = 1;
    t.azimuths[at] = 0.0f;
    if (!in_one) {
      float a = 0.0f;
      if (!(std::fabs(dx) < 1.0e-8f && std::fabs(dy) < 1.0e-8f)) {
        a = static_cast<float>(azimuths.atan2_of(double(dy), double(dx))) - g.start_azimuth;
        if (a < 0.0f) a += vso_two_pi;
      }
      t.azimuths[at] = a;
      t.inside[at] = a > g.azimuth_range ? 0 : 1;
    }
  }
}

// The radial extents in bin units: (R -+ r_p - inner) / delta for a radial
// scan; for the angle scans the scan position of the edge angles (a
// D-spacing falls as the angle rises, so its extent starts at the outer
// edge).
[[gnu::always_inline]] inline void radial_extents_loop(const CakeFrame& g, double inverse,
                                                       RowTerms& t) {
  float* s1 = t.s1.data();
  float* e1 = t.e1.data();
  const float* rad = t.rads.data();
  const float rp = g.rp, inner = g.inner, s0 = g.frame.s0, delta = g.frame.delta;
  const int count = t.count;
  if (g.scan_type == 0) {
    for (int m = 0; m < count; ++m) {
      s1[m] = (rad[m] - rp - inner) / delta;
      e1[m] = (rad[m] + rp - inner) / delta;
    }
    return;
  }
  const double* centre = t.centres.data();
  const int* wide = t.wides.data();
  float* t_lo = t.t_los.data();
  float* t_hi = t.t_his.data();
  float* near_lo = t.near_los.data();
  float* near_hi = t.near_his.data();
  for (int m = 0; m < count; ++m)
    edge_angles_near(rad[m], rad[m] - rp, rad[m] + rp, inverse, centre[m], near_lo[m],
                     near_hi[m]);
  const float* wide_lo = t.wide_los.data();
  const float* wide_hi = t.wide_his.data();
  for (int m = 0; m < count; ++m) {
    t_lo[m] = wide[m] != 0 ? wide_lo[m] : near_lo[m];
    t_hi[m] = wide[m] != 0 ? wide_hi[m] : near_hi[m];
  }
  if (g.scan_type == 1) {
    for (int m = 0; m < count; ++m) {
      s1[m] = (t_lo[m] - s0) / delta;
      e1[m] = (t_hi[m] - s0) / delta;
    }
    return;
  }
  for (int m = 0; m < count; ++m) {
    if (g.scan_type == 3) {
      s1[m] = angle_position(g, t_hi[m]);
      e1[m] = angle_position(g, t_lo[m]);
    } else {
      s1[m] = angle_position(g, t_lo[m]);
      e1[m] = angle_position(g, t_hi[m]);
    }
  }
}

// The azimuthal extents (a -+ h) / dphi, h = r_p / R the half-width of the
// pixel's disc seen from the centre; pixels in the one wide bin get 0..1,
// pixels beyond the azimuth range an empty extent, which leaves them out.
[[gnu::always_inline]] inline void azimuthal_extents_loop(const CakeFrame& g, RowTerms& t) {
  float* s2 = t.s2.data();
  float* e2 = t.e2.data();
  const float* rad = t.rads.data();
  for (int m = 0; m < t.count; ++m) {
    const auto at = static_cast<std::size_t>(m);
    s2[m] = 0.0f;
    e2[m] = 1.0f;
    if (t.in_ones[at] != 0) continue;
    if (t.inside[at] == 0) {
      s2[m] = e2[m] = 0.0f;
      continue;
    }
    const float h = g.rp / rad[m];
    const float a = t.azimuths[at];
    s2[m] = (a - h) / g.delta_phi;
    e2[m] = (a + h) / g.delta_phi;
  }
}

// The polarisation divisors p = 0.5 (1 + cos^2 2theta - P cos 2phi sin^2 2theta),
// cos^2 2theta = D^2 / (D^2 + R^2); the least p of the pixels in the range
// joins `minimum_p`.
[[gnu::always_inline]] inline void polarisation_divisors_loop(const CakeFrame& g, float dy,
                                                             RowTerms& t, float& minimum_p) {
  const float d2 = g.distance * g.distance;
  const float* rad = t.rads.data();
  const float* dxm = t.dxs.data();
  float* p = t.divisors.data();
  for (int m = 0; m < t.count; ++m) {
    p[m] = vso_polarisation_divisor(vso_cos2_two_theta(d2, rad[m]),
                                    cos_twice_azimuth(dxm[m], dy), g.factor_p);
  }
  // The least in a local: through the reference every pixel would store it.
  float least = minimum_p;
  for (int m = 0; m < t.count; ++m)
    if (t.inside[static_cast<std::size_t>(m)] != 0) least = std::min(least, p[m]);
  minimum_p = least;
}

// The four loops above, built for one target.
struct GeometryLoops {
  void (*row_radii)(const CakeFrame&, float, int, float*);
  void (*radial_extents)(const CakeFrame&, double, RowTerms&);
  void (*azimuthal_extents)(const CakeFrame&, RowTerms&);
  void (*polarisation_divisors)(const CakeFrame&, float, RowTerms&, float&);
};

#define VSO_CAKE_LOOPS(target_attribute, name)                                                 \
  target_attribute void name##_row_radii(const CakeFrame& g, float dy, int width, float* r) {  \
    row_radii_loop(g, dy, width, r);                                                           \
  }                                                                                            \
  target_attribute void name##_radial_extents(const CakeFrame& g, double inverse,              \
                                              RowTerms& t) {                                   \
    radial_extents_loop(g, inverse, t);                                                        \
  }                                                                                            \
  target_attribute void name##_azimuthal_extents(const CakeFrame& g, RowTerms& t) {            \
    azimuthal_extents_loop(g, t);                                                              \
  }                                                                                            \
  target_attribute void name##_polarisation_divisors(const CakeFrame& g, float dy,             \
                                                     RowTerms& t, float& minimum_p) {          \
    polarisation_divisors_loop(g, dy, t, minimum_p);                                           \
  }                                                                                            \
  constexpr GeometryLoops name##_loops{name##_row_radii, name##_radial_extents,                \
                                       name##_azimuthal_extents, name##_polarisation_divisors};

VSO_CAKE_LOOPS(, baseline)
#if VSO_CAKE_AVX2
VSO_CAKE_LOOPS(__attribute__((target("avx2"))), avx2)
#endif
#undef VSO_CAKE_LOOPS

// The AVX2 loops where this build has them and the processor offers AVX2,
// else null.
const GeometryLoops* avx2_offered() {
#if VSO_CAKE_AVX2
  if (__builtin_cpu_supports("avx2")) return &avx2_loops;
#endif
  return nullptr;
}

const GeometryLoops* chosen_loops() {
  static const GeometryLoops* const chosen =
      avx2_offered() != nullptr ? avx2_offered() : &baseline_loops;
  return chosen;
}

// Set by tests only, never while a pass runs.
const GeometryLoops* forced_loops = nullptr;

// The values of the contributing pixels, in their order.
void pixel_values(const float* data_row, RowTerms& t) {
  float* value = t.values.data();
  for (int m = 0; m < t.count; ++m) value[m] = data_row[t.columns[static_cast<std::size_t>(m)]];
}

// Where the next kept pixel's terms go, and the box its block reaches.
struct BlockWriter {
  CakeBlock& block;
  float* lo;
  float* hi;
  float* divisor;
  Reach reach;
  double* sums;   // the grid of a building call, or null
  double* wsums;
  int last_column = -2;  // the column of the last pixel kept, in this row

  // Bins ilo..ihi by jlo..jhi (1-based) join the box.
  void reach_bins(int ilo, int ihi, int jlo, int jhi) {
    reach.ilo = std::min(reach.ilo, ilo - 1);
    reach.ihi = std::max(reach.ihi, ihi - 1);
    reach.jlo = std::min(reach.jlo, jlo - 1);
    reach.jhi = std::max(reach.jhi, jhi - 1);
  }

  // Keeps the pixel in column n (data index k) in the runs: a whole one
  // extends a run of whole ones of its azimuth bin, a split one the run
  // before it, else it starts a run.
  void keep(int n, std::size_t k, bool whole, std::uint16_t column, float s1, float e1,
            const float* p) {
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
    *lo++ = s1;
    *hi++ = e1;
    if (p != nullptr) *divisor++ = *p;
    ++block.pixels;
  }

  // A usual pixel's shares and fractions into the grid, from bin `at`.
  void share_usual(std::ptrdiff_t at, const ChunkShares& shares, int c) {
    double* bin = sums + at;
    double* wbin = wsums + at;
    bin[0] += shares.d0[c];
    bin[1] += shares.d1[c];
    bin[2] += shares.d2[c];
    wbin[0] += weight_of(shares.f0[c]);
    wbin[1] += weight_of(shares.f1[c]);
    wbin[2] += weight_of(shares.f2[c]);
  }
};

// Keeps the pixels of the row that reach a bin with a part above 0, in
// runs (see CakeRun), and with a grid shares their values. Pixels whose
// positions are not finite (a pixel centred on the beam, a D-spacing at the
// edge) and empty extents give nothing. The radial shares are those of the
// value pass, worked out a chunk of pixels at a time.
void keep_pixels(const CakeFrame& g, std::size_t row, const RowTerms& t, BlockWriter& w,
                 ChunkShares& shares) {
  const int nr = g.nr;
  w.last_column = -2;
  for (int m0 = 0; m0 < t.count; m0 += chunk) {
    const int count = std::min(chunk, t.count - m0);
    std::fill_n(shares.road, count, whole);
    std::fill_n(shares.index, count, 0);
    chunk_shares(t.s1.data() + m0, t.e1.data() + m0, t.values.data() + m0,
                 g.polarisation ? t.divisors.data() + m0 : nullptr, count, nr, shares);
    for (int c = 0; c < count; ++c) {
      const int m = m0 + c;
      const int n = t.columns[static_cast<std::size_t>(m)];
      const std::size_t k = row + static_cast<std::size_t>(g.xstrelm - 1 + n);
      const float s1 = t.s1[static_cast<std::size_t>(m)], e1 = t.e1[static_cast<std::size_t>(m)];
      const bool in_one = t.in_ones[static_cast<std::size_t>(m)] != 0;
      if (in_one && shares.road[c] == Road::whole) {
        // The usual pixel of one wide bin (INTEGRATE's nearly every one): a
        // usual extent is finite and within the scan, so the general tests
        // below come to these.
        if (!(e1 - s1 > 0.0f) ||
            !(shares.f0[c] > 0.0f || shares.f1[c] > 0.0f || shares.f2[c] > 0.0f))
          continue;
        const int i1 = shares.i1[c];
        w.reach_bins(i1, bin_of(e1, nr), 1, 1);
        w.keep(n, k, true, 0, s1, e1, g.polarisation ? &t.divisors[static_cast<std::size_t>(m)]
                                                      : nullptr);
        if (w.sums != nullptr) w.share_usual(i1 - 1, shares, c);
        continue;
      }
      const float s2 = t.s2[static_cast<std::size_t>(m)], e2 = t.e2[static_cast<std::size_t>(m)];
      const float width = e1 - s1;
      const float w2 = e2 - s2;
      if (!std::isfinite(s1) || !std::isfinite(e1) || !std::isfinite(s2) ||
          !std::isfinite(e2) || !(width > 0.0f) || !(w2 > 0.0f))
        continue;
      const int i1 = bin_of(s1, nr), i2 = bin_of(e1, nr);
      const int j1 = in_one ? 1 : bin_of(s2, g.na), j2 = in_one ? 1 : bin_of(e2, g.na);
      const int ilo = std::max(1, i1), ihi = std::min(nr, i2);
      const int jlo = std::max(1, j1), jhi = std::min(g.na, j2);
      if (ilo > ihi || jlo > jhi) continue;

      // A pixel with no part above 0 is left out.
      const float fa_first = in_one ? 1.0f : vso_bin_part(jlo, j1, j2, s2, e2, 1.0f / w2);
      const bool whole = jlo == jhi && fa_first == 1.0f && jlo - 1 <= most_column;
      const bool is_usual = whole && shares.road[c] == Road::whole;
      bool any = false;
      if (is_usual) {
        any = shares.f0[c] > 0.0f || shares.f1[c] > 0.0f || shares.f2[c] > 0.0f;
      } else {
        const float r = 1.0f / width, r2 = 1.0f / w2;
        for (int j = jlo; j <= jhi && !any; ++j) {
          const float f_a = in_one ? 1.0f : vso_bin_part(j, j1, j2, s2, e2, r2);
          for (int i = ilo; i <= ihi && !any; ++i)
            any = vso_bin_part(i, i1, i2, s1, e1, r) * f_a > 0.0f;
        }
      }
      if (!any) continue;
      w.reach_bins(ilo, ihi, jlo, jhi);
      const auto column = static_cast<std::uint16_t>(whole ? jlo - 1 : 0);
      w.keep(n, k, whole, column, s1, e1,
             g.polarisation ? &t.divisors[static_cast<std::size_t>(m)] : nullptr);
      if (!whole) {
        w.block.azimuthal.push_back(s2);
        w.block.azimuthal.push_back(e2);
      }

      if (w.sums == nullptr) continue;
      if (is_usual) {
        w.share_usual(static_cast<std::ptrdiff_t>(column) * nr + (i1 - 1), shares, c);
      } else if (whole) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(column) * nr;
        spread<true>(w.sums + at, w.wsums + at, 0, shares.value[c], s1, e1, nr);
      } else {
        spread_2d<true>(w.sums, w.wsums, nr, 0, 0, shares.value[c], s1, e1, s2, e2, nr, g.na);
      }
    }
  }
}

// The block's box of sums: zeroed for the value pass, or, when the block
// shared its values on a grid, taken out of the grid, which is left zero.
void take_box(const CakeFrame& g, const Reach& reach, SpreadGrid* grid, CakeBlock& block) {
  block.ilo = reach.ilo;
  block.ihi = reach.ihi;
  block.jlo = reach.jlo;
  block.jhi = reach.jhi;
  block.sums.clear();
  block.weight_sums.clear();
  if (grid == nullptr) {
    const std::size_t box = reach.ihi < reach.ilo
                                ? 0
                                : static_cast<std::size_t>(reach.ihi - reach.ilo + 1) *
                                      static_cast<std::size_t>(reach.jhi - reach.jlo + 1);
    block.sums.resize(box == 0 ? 0 : box + 2);  // each call's merge leaves it zero
    return;
  }
  if (reach.ihi < reach.ilo) return;
  const int nr = g.nr;
  const std::size_t cols = static_cast<std::size_t>(reach.ihi - reach.ilo + 1);
  block.sums.reserve(cols * static_cast<std::size_t>(reach.jhi - reach.jlo + 1) + 2);
  block.weight_sums.reserve(block.sums.capacity());
  for (int j = reach.jlo; j <= reach.jhi; ++j) {
    double* in = grid->sums.data() + static_cast<std::ptrdiff_t>(j) * nr + reach.ilo;
    double* win = grid->weights.data() + static_cast<std::ptrdiff_t>(j) * nr + reach.ilo;
    block.sums.insert(block.sums.end(), in, in + cols);
    block.weight_sums.insert(block.weight_sums.end(), win, win + cols);
    std::fill(in, in + cols, 0.0);
    std::fill(win, win + cols, 0.0);
  }
  block.sums.insert(block.sums.end(), 2, 0.0);
  block.weight_sums.insert(block.weight_sums.end(), 2, 0.0);
}

}  // namespace

bool set_geometry_road(GeometryRoad road) {
  switch (road) {
    case GeometryRoad::chosen:
      forced_loops = nullptr;
      return true;
    case GeometryRoad::baseline:
      forced_loops = &baseline_loops;
      return true;
    case GeometryRoad::avx2:
      if (avx2_offered() == nullptr) return false;
      forced_loops = avx2_offered();
      return true;
  }
  return false;
}

float build_block(const CakeFrame& g, const bool* mask, const float* data, int y0, int y1,
                  CakeBlock& block, SpreadGrid* grid) {
  const GeometryLoops& loops = forced_loops != nullptr ? *forced_loops : *chosen_loops();
  // The arrays of an earlier geometry are reused: memory the kernel has
  // touched once is not taken from the system again.
  block.runs.clear();
  block.azimuthal.clear();
  block.pixels = 0;
  BlockWriter w{block, block.lo, block.hi, block.divisor, Reach{g.nr, -1, g.na, -1},
                grid != nullptr ? grid->sums.data() : nullptr,
                grid != nullptr ? grid->weights.data() : nullptr};
  float minimum_p = 1.7e38f;
  const double inverse = 1.0 / double(g.distance);
  const OneWideBin one(g);
  const int width = g.xendelm - g.xstrelm + 1;
  RowTerms t(static_cast<std::size_t>(width));
  ChunkShares shares;
  for (int y = y0; y <= y1; ++y) {
    const std::size_t row = static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(g.xmaxdat);
    const std::size_t first = row + static_cast<std::size_t>(g.xstrelm - 1);
    const float dy = g.ysize * (static_cast<float>(y) - 0.5f - g.ybeam);
    loops.row_radii(g, dy, width, t.radii.data());
    t.count = contributing_columns(g, mask != nullptr ? mask + first : nullptr, width, t);
    pixel_angles(g, dy, inverse, one, t);
    loops.radial_extents(g, inverse, t);
    loops.azimuthal_extents(g, t);
    if (g.polarisation) loops.polarisation_divisors(g, dy, t, minimum_p);
    pixel_values(data + first, t);
    keep_pixels(g, row, t, w, shares);
  }
  // The few pixels over several azimuth bins grew this one.
  block.azimuthal.shrink_to_fit();
  take_box(g, w.reach, grid, block);
  return minimum_p;
}

}  // namespace vso_cake_detail
