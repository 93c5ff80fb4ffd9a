// The shares of a pixel over the bins of the cake kernel, the same in the
// geometry pass (which shares the first call's values on the way) and the
// re-binning pass: bin k of an extent [s, e] in bin units gets the part
// min(1, overlap / (e - s)) of the value, vso_bin_part's rule.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "diffraction/integration/cake_kept_geometry.h"
#include "diffraction/integration/cake_kernel_terms.h"

namespace vso_cake_detail {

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
               float value, float s1, float e1, float s2, float e2, int nr, int na) {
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

// Pixels whose shares are worked out together, at most.
constexpr int chunk = 256;

// What a pixel does with its shares: a whole pixel (in one azimuth bin) or
// a split one (over two), with a usual radial extent (within the scan and
// over at most three bins) or not; the general roads are vso_bin_part's.
enum Road : std::int32_t { whole = 0, split = 1, whole_general = 2, split_general = 3 };

// The shares of a chunk of pixels. In: each pixel's road as the runs tell
// it (whole or split) and its index: for a whole pixel that of bin 0 of
// its azimuth bin in the sums (bin i lies at index + i), for a split one
// that of its azimuthal extent. Out, as usual_parts has them: the value to
// share (I / p with the polarisation correction), the first bin i1
// (1-based), the parts f0, f1, f2 of bins i1, i1 + 1, i1 + 2 (0 where the
// extent has none), the shares of the value in the sums (d0, d1, d2: value
// x part in single precision, then in double; +0 where the part is 0, which
// changes no sum), a whole pixel's index moved to its first bin, the road
// made general where the radial extent is not usual, and whether any pixel
// has a part in a third bin (f2 above 0; else every d2 is +0 and needs no
// adding).
struct ChunkShares {
  alignas(32) float value[chunk];
  alignas(32) float f0[chunk];
  alignas(32) float f1[chunk];
  alignas(32) float f2[chunk];
  alignas(32) double d0[chunk];
  alignas(32) double d1[chunk];
  alignas(32) double d2[chunk];
  alignas(32) std::int32_t i1[chunk];
  alignas(32) std::int32_t index[chunk];
  alignas(32) std::int32_t road[chunk];
  bool third = true;
};

// The shares of `count` pixels (at most a chunk): the radial extents
// lo..hi, the values `in` and, with the polarisation correction, the
// divisors; `out.road` and `out.index` are read first (see ChunkShares).
// Eight pixels at a time where the processor offers it; the bits are those
// of the one-at-a-time road. Returns whether every radial extent is usual.
bool chunk_shares(const float* lo, const float* hi, const float* in, const float* divisor,
                  int count, int nr, ChunkShares& out);
bool chunk_shares_one_at_a_time(const float* lo, const float* hi, const float* in,
                                const float* divisor, int count, int nr, ChunkShares& out);
// The same for a caller that keeps the pixels' kinds itself: nothing is
// read first, `out.index` is left as it was and `out.road` says only
// whether a radial extent is usual (whole) or not (whole_general).
bool chunk_shares_fresh(const float* lo, const float* hi, const float* in, const float* divisor,
                        int count, int nr, ChunkShares& out);
bool chunk_shares_fresh_one_at_a_time(const float* lo, const float* hi, const float* in,
                                      const float* divisor, int count, int nr, ChunkShares& out);

// The azimuthal parts of a chunk's split pixels, from their extents
// (s2, e2 in turn): the first bin j1 = bin_of(s2), the parts
// min(1, (j1 - s2) / w2) and min(1, (e2 - j1) / w2) of bins j1 and j1 + 1,
// as vso_bin_part gives them, and whether the extent lies over exactly
// those two bins of the scan.
struct SplitParts {
  alignas(32) float fa0[chunk];
  alignas(32) float fa1[chunk];
  alignas(32) std::int32_t j1[chunk];
  alignas(32) std::int32_t usual[chunk];
};

// The parts of `count` split pixels (at most a chunk) from their azimuthal
// extents `az` (s2, e2 in turn) over Na bins; the same two ways.
void split_parts(const float* az, int count, int na, SplitParts& out);
void split_parts_one_at_a_time(const float* az, int count, int na, SplitParts& out);

// Without a branch (which parts a pixel has changes from pixel to pixel):
// value x f in double where f is above 0, else +0.
inline double part_of(float value, float f) {
  const std::uint64_t keep = 0 - static_cast<std::uint64_t>(f > 0.0f);
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(double(value * f)) & keep);
}
inline double weight_of(float f) {
  const std::uint64_t keep = 0 - static_cast<std::uint64_t>(f > 0.0f);
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(double(f)) & keep);
}

}  // namespace vso_cake_detail
