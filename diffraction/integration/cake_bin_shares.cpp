// The shares of a chunk of pixels over the bins of the cake kernel, eight
// pixels at a time where the processor offers AVX2 and one at a time
// otherwise: the same operations in each lane, none fused, so the same bits
// either way.
#include <algorithm>
#include <cstdint>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "diffraction/integration/cake_bin_shares.h"
#include "diffraction/integration/cake_kept_geometry.h"

namespace vso_cake_detail {

namespace {

// x held to -1..n as the lanes hold it (a NaN goes to n): bin_of(x) is
// trunc of this + 1.
inline float held(float x, float n) {
  // The order of each comparison matters: a NaN fails `x < n` and so becomes n, just as the second
  // operand of _mm256_min_ps is returned for a NaN. After the caller's + 1, anything at or below
  // -1 is bin 0 and anything at or above n is bin n + 1, so the conversion to int cannot overflow.
  const float below = x < n ? x : n;
  return below > -1.0f ? below : -1.0f;
}

// One pixel's shares; the lanes below run the same operations eight at a
// time.
// Whether its radial extent is usual.
template <bool given>
inline bool share_lane(float s, float e, float in, const float* p, float bins, int nr,
                       ChunkShares& out, int m) {
  const float value = p != nullptr ? in / *p : in;
  // An extent of no width gives an infinite r, which the caps below absorb: s = e = 2.5 lies in
  // bin 3, a = 0.5 * infinity, and f0 becomes 1, the whole value in one bin.
  const float r = 1.0f / (e - s);
  const int i1 = static_cast<int>(held(s, bins)) + 1;
  const int i2 = static_cast<int>(held(e, bins)) + 1;
  const int n = i2 - i1;
  const float k = static_cast<float>(i1);
  // Bin i covers i - 1 to i, so k is the upper edge of the first bin. For s = 0.5, e = 2.5: r =
  // 0.5, i1 = 1, i2 = 3, n = 2, giving a = 0.25 for bin 1, r = 0.5 for the fully covered bin 2 and
  // c = 0.25 for bin 3, together 1.
  const float a = (k - s) * r, b = (e - k) * r, c = (e - (k + 1.0f)) * r;
  const float f0 = a < 1.0f ? a : 1.0f;
  const float f1 = n == 1 ? (b < 1.0f ? b : 1.0f) : n == 2 ? (r < 1.0f ? r : 1.0f) : 0.0f;
  const float f2 = n == 2 ? (c < 1.0f ? c : 1.0f) : 0.0f;
  out.value[m] = value;
  out.f0[m] = f0;
  out.f1[m] = f1;
  out.f2[m] = f2;
  // The test is more than a shortcut: an infinite or NaN value times a part of 0 would be NaN and
  // spoil the sum, where this gives +0. The product is rounded in single precision before it is
  // widened, and the lanes do the same.
  out.d0[m] = f0 > 0.0f ? double(value * f0) : 0.0;
  out.d1[m] = f1 > 0.0f ? double(value * f1) : 0.0;
  out.d2[m] = f2 > 0.0f ? double(value * f2) : 0.0;
  out.i1[m] = i1;
  // An extent ending exactly on the last edge is not usual: with nr = 10 and e = 10, i2 is 11. For
  // n above 2 the parts stored above do not cover the extent, so the road has to send the pixel to
  // the general rule.
  const bool usual = i1 >= 1 && i2 <= nr && n <= 2;
  if constexpr (given) {
    // The index moves before the road changes, because the test is for exactly `whole`; the other
    // way round, a whole pixel of unusual extent would keep its index at bin 0. A split pixel's
    // index points to its azimuthal extent and must stay.
    if (out.road[m] == whole) out.index[m] += i1;
    // Setting the bit of value 2 turns whole (0) into whole_general (2) and split (1) into
    // split_general (3), so the azimuthal kind survives.
    if (!usual) out.road[m] |= whole_general;
  } else {
    out.road[m] = usual ? whole : whole_general;
  }
  return usual;
}

// share_lane over pixels from..count - 1, folding whether every extent is
// usual and whether any has a third part into `usual` and `third`.
template <bool given>
inline void share_lanes(const float* lo, const float* hi, const float* in, const float* divisor,
                        int from, int count, int nr, ChunkShares& out, bool& usual, bool& third) {
  const float bins = static_cast<float>(nr);
  for (int m = from; m < count; ++m) {
    usual &= share_lane<given>(lo[m], hi[m], in[m], divisor != nullptr ? divisor + m : nullptr,
                               bins, nr, out, m);
    third |= out.f2[m] > 0.0f;
  }
}

#if defined(__x86_64__)
// value x part where the part is above 0, else +0, into eight doubles.
__attribute__((target("avx2"))) inline void store_shares(__m256 value, __m256 part, double* out) {
  // The ordered comparison is false for a NaN part, as the scalar `>` is, so such a lane also
  // stores +0.
  const __m256 keep = _mm256_cmp_ps(part, _mm256_setzero_ps(), _CMP_GT_OQ);
  const __m256 share = _mm256_and_ps(_mm256_mul_ps(value, part), keep);
  _mm256_store_pd(out, _mm256_cvtps_pd(_mm256_castps256_ps128(share)));
  _mm256_store_pd(out + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(share, 1)));
}

// share_lane eight pixels at a time (the chunk's arrays are aligned; the
// pixels' terms need not be).
template <bool given>
__attribute__((target("avx2"))) bool chunk_shares_avx2(const float* lo, const float* hi,
                                                       const float* in, const float* divisor,
                                                       int count, int nr, ChunkShares& out) {
  const float bins = static_cast<float>(nr);
  const __m256 one = _mm256_set1_ps(1.0f), low = _mm256_set1_ps(-1.0f);
  const __m256 top = _mm256_set1_ps(bins);
  const __m256i ione = _mm256_set1_epi32(1), itwo = _mm256_set1_epi32(2);
  const __m256i inr = _mm256_set1_epi32(nr), izero = _mm256_setzero_si256();
  __m256i any_outside = izero;
  __m256 any_third = _mm256_setzero_ps();
  int m = 0;
  for (; m + 8 <= count; m += 8) {
    const __m256 s = _mm256_loadu_ps(lo + m), e = _mm256_loadu_ps(hi + m);
    __m256 v = _mm256_loadu_ps(in + m);
    if (divisor != nullptr) v = _mm256_div_ps(v, _mm256_loadu_ps(divisor + m));
    const __m256 r = _mm256_div_ps(one, _mm256_sub_ps(e, s));
    // Operand order carries the NaN rule of `held`: the minimum must have `top` second, or a NaN
    // would pass through to the integer conversion.
    const __m256 sc = _mm256_max_ps(_mm256_min_ps(s, top), low);
    const __m256 ec = _mm256_max_ps(_mm256_min_ps(e, top), low);
    const __m256i i1 = _mm256_add_epi32(_mm256_cvttps_epi32(sc), ione);
    const __m256i i2 = _mm256_add_epi32(_mm256_cvttps_epi32(ec), ione);
    const __m256i n = _mm256_sub_epi32(i2, i1);
    const __m256 k = _mm256_cvtepi32_ps(i1);
    // Subtraction and multiplication stay separate steps, as in share_lane; a fused form would
    // round once instead of twice and could change the last bit.
    const __m256 a = _mm256_mul_ps(_mm256_sub_ps(k, s), r);
    const __m256 b = _mm256_mul_ps(_mm256_sub_ps(e, k), r);
    const __m256 c = _mm256_mul_ps(_mm256_sub_ps(e, _mm256_add_ps(k, one)), r);
    const __m256 n1 = _mm256_castsi256_ps(_mm256_cmpeq_epi32(n, ione));
    const __m256 n2 = _mm256_castsi256_ps(_mm256_cmpeq_epi32(n, itwo));
    const __m256 f0 = _mm256_min_ps(a, one);
    // Where n is 1 the blend takes the capped b; elsewhere it takes the capped r masked by n == 2,
    // which leaves 0 for every other n.
    const __m256 f1 =
        _mm256_blendv_ps(_mm256_and_ps(n2, _mm256_min_ps(r, one)), _mm256_min_ps(b, one), n1);
    const __m256 f2 = _mm256_and_ps(n2, _mm256_min_ps(c, one));
    const __m256i outside =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi32(ione, i1), _mm256_cmpgt_epi32(i2, inr)),
                        _mm256_cmpgt_epi32(n, itwo));
    any_outside = _mm256_or_si256(any_outside, outside);
    any_third = _mm256_or_ps(any_third, _mm256_cmp_ps(f2, _mm256_setzero_ps(), _CMP_GT_OQ));
    __m256i* road = reinterpret_cast<__m256i*>(out.road + m);
    if constexpr (given) {
      __m256i* index = reinterpret_cast<__m256i*>(out.index + m);
      const __m256i was = _mm256_load_si256(road);
      // The test uses the road as loaded, before the general bit is stored, which keeps the order
      // of share_lane. Lanes that are not whole add 0 to their index.
      const __m256i is_whole = _mm256_cmpeq_epi32(was, izero);
      _mm256_store_si256(
          index, _mm256_add_epi32(_mm256_load_si256(index), _mm256_and_si256(is_whole, i1)));
      _mm256_store_si256(road, _mm256_or_si256(was, _mm256_and_si256(outside, itwo)));
    } else {
      _mm256_store_si256(road, _mm256_and_si256(outside, itwo));
    }
    _mm256_store_ps(out.value + m, v);
    _mm256_store_ps(out.f0 + m, f0);
    _mm256_store_ps(out.f1 + m, f1);
    _mm256_store_ps(out.f2 + m, f2);
    store_shares(v, f0, out.d0 + m);
    store_shares(v, f1, out.d1 + m);
    store_shares(v, f2, out.d2 + m);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.i1 + m), i1);
  }
  bool usual = _mm256_testz_si256(any_outside, any_outside) != 0;
  // This test looks at sign bits only, which is enough because the comparison results gathered
  // here are all ones or all zeros in each lane.
  bool third = _mm256_testz_ps(any_third, any_third) == 0;
  // The last count % 8 pixels go through the scalar lane, which folds into the same two flags: for
  // 20 pixels the loop does 16 and this does 4.
  share_lanes<given>(lo, hi, in, divisor, m, count, nr, out, usual, third);
  out.third = third;
  return usual;
}
#endif

template <bool given>
bool shares_one_at_a_time(const float* lo, const float* hi, const float* in, const float* divisor,
                          int count, int nr, ChunkShares& out) {
  // These starting values make an empty chunk come back as usual with no third part.
  bool usual = true, third = false;
  share_lanes<given>(lo, hi, in, divisor, 0, count, nr, out, usual, third);
  out.third = third;
  return usual;
}

// The build of the shares the processor offers, chosen once.
using SharesRoutine = bool (*)(const float*, const float*, const float*, const float*, int, int,
                               ChunkShares&);
template <bool given>
SharesRoutine shares_routine() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return chunk_shares_avx2<given>;
#endif
  return shares_one_at_a_time<given>;
}
// Set during this unit's static initialisation, as are the other two routine pointers; a call from
// another unit's static initialiser may come too early and find a null pointer.
const SharesRoutine shares_of_chunk = shares_routine<true>();
const SharesRoutine fresh_shares_of_chunk = shares_routine<false>();

// Shares an azimuthal extent over bin j1 and the next, k being the edge between them. For s2 =
// 3.75, e2 = 4.75: j1 = 4, j2 = 5, fa0 = 0.25 and fa1 = 0.75. The parts are written even when the
// extent does not fit two bins, so they mean something only where `usual` is 1.
inline void split_lane(float s2, float e2, float bins, int na, SplitParts& out, int t) {
  const int j1 = static_cast<int>(held(s2, bins)) + 1;
  const int j2 = static_cast<int>(held(e2, bins)) + 1;
  const float r2 = 1.0f / (e2 - s2);
  const float k = static_cast<float>(j1);
  const float a = (k - s2) * r2, b = (e2 - k) * r2;
  out.fa0[t] = a < 1.0f ? a : 1.0f;
  out.fa1[t] = b < 1.0f ? b : 1.0f;
  out.j1[t] = j1;
  out.usual[t] = j1 >= 1 && j2 == j1 + 1 && j2 <= na ? 1 : 0;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void split_parts_avx2(const float* az, int count, int na,
                                                      SplitParts& out) {
  const float bins = static_cast<float>(na);
  const __m256 one = _mm256_set1_ps(1.0f), low = _mm256_set1_ps(-1.0f);
  const __m256 top = _mm256_set1_ps(bins);
  const __m256i ione = _mm256_set1_epi32(1), ina = _mm256_set1_epi32(na);
  int t = 0;
  for (; t + 8 <= count; t += 8) {
    // Eight (s2, e2) pairs apart into the eight s2 and the eight e2.
    const __m256 a = _mm256_loadu_ps(az + 2 * t), b = _mm256_loadu_ps(az + 2 * t + 8);
    // The shuffle works within 128-bit halves and leaves the starts as 0 1 4 5 2 3 6 7; the
    // permutation swaps the middle pairs back into pixel order. The ends below go the same way.
    const __m256 s = _mm256_castpd_ps(
        _mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(a, b, 0x88)), 0xd8));
    const __m256 e = _mm256_castpd_ps(
        _mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(a, b, 0xdd)), 0xd8));
    const __m256i j1 =
        _mm256_add_epi32(_mm256_cvttps_epi32(_mm256_max_ps(_mm256_min_ps(s, top), low)), ione);
    const __m256i j2 =
        _mm256_add_epi32(_mm256_cvttps_epi32(_mm256_max_ps(_mm256_min_ps(e, top), low)), ione);
    const __m256 r2 = _mm256_div_ps(one, _mm256_sub_ps(e, s));
    const __m256 k = _mm256_cvtepi32_ps(j1);
    const __m256 fa0 = _mm256_min_ps(_mm256_mul_ps(_mm256_sub_ps(k, s), r2), one);
    const __m256 fa1 = _mm256_min_ps(_mm256_mul_ps(_mm256_sub_ps(e, k), r2), one);
    // The first operand of andnot is inverted, so a lane is good when neither bin is out of range
    // and j2 follows j1.
    const __m256i good = _mm256_andnot_si256(
        _mm256_or_si256(_mm256_cmpgt_epi32(ione, j1), _mm256_cmpgt_epi32(j2, ina)),
        _mm256_cmpeq_epi32(j2, _mm256_add_epi32(j1, ione)));
    _mm256_store_ps(out.fa0 + t, fa0);
    _mm256_store_ps(out.fa1 + t, fa1);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.j1 + t), j1);
    // The all-ones mask is cut down to 1 so that the flag matches what split_lane stores.
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.usual + t), _mm256_and_si256(good, ione));
  }
  for (; t < count; ++t) split_lane(az[2 * t], az[2 * t + 1], bins, na, out, t);
}
#endif

using SplitRoutine = void (*)(const float*, int, int, SplitParts&);
SplitRoutine split_routine() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return split_parts_avx2;
#endif
  return split_parts_one_at_a_time;
}
const SplitRoutine parts_of_splits = split_routine();

}  // namespace

bool chunk_shares_one_at_a_time(const float* lo, const float* hi, const float* in,
                                const float* divisor, int count, int nr, ChunkShares& out) {
  return shares_one_at_a_time<true>(lo, hi, in, divisor, count, nr, out);
}

bool chunk_shares_fresh_one_at_a_time(const float* lo, const float* hi, const float* in,
                                      const float* divisor, int count, int nr, ChunkShares& out) {
  return shares_one_at_a_time<false>(lo, hi, in, divisor, count, nr, out);
}

void split_parts_one_at_a_time(const float* az, int count, int na, SplitParts& out) {
  const float bins = static_cast<float>(na);
  for (int t = 0; t < count; ++t) split_lane(az[2 * t], az[2 * t + 1], bins, na, out, t);
}

// Fill `out.road` and `out.index` anew before each call: both are updated in place, and a second
// call on the same chunk would move the index of a still whole pixel by i1 again.
bool chunk_shares(const float* lo, const float* hi, const float* in, const float* divisor,
                  int count, int nr, ChunkShares& out) {
  return shares_of_chunk(lo, hi, in, divisor, count, nr, out);
}

bool chunk_shares_fresh(const float* lo, const float* hi, const float* in, const float* divisor,
                        int count, int nr, ChunkShares& out) {
  return fresh_shares_of_chunk(lo, hi, in, divisor, count, nr, out);
}

void split_parts(const float* az, int count, int na, SplitParts& out) {
  parts_of_splits(az, count, na, out);
}

}  // namespace vso_cake_detail
