#include "maths/row_kernels.h"

#include <bit>
#include <cstring>

#include "maths/region_check.h"

// The vector helpers below are inlined inside this file only; no vector
// crosses a call between differently built code.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// Lanes of the explicit partial results: wide enough for two AVX2 vectors.
constexpr int lanes = 16;

// Vectors of the compiler's generic extension: v8f one AVX2 register or two
// SSE ones, v8d one AVX-512 register, two AVX2 or four SSE ones, with the
// same lane-by-lane arithmetic in every build.
using v8f = float __attribute__((vector_size(32)));
using v8d = double __attribute__((vector_size(64)));

// Results go out through references: a 32-byte vector passed by value would
// change the calling convention between the baseline and the AVX2 build.
[[gnu::always_inline]] inline void load8(v8f& v, const float* p) { std::memcpy(&v, p, sizeof v); }

[[gnu::always_inline]] inline void splat8(v8f& v, float x) { v = v8f{x, x, x, x, x, x, x, x}; }

}  // namespace

MA_CLONES std::uint32_t ma_row_divide(const float* a1, float* a2, int n) {
  // Branch-free, so that the loop vectorises: the quotient is formed for
  // every element and replaced through a bit mask where the divisor is 0.
  constexpr std::uint32_t divzero_bits = std::bit_cast<std::uint32_t>(ma_divzero);
  std::uint32_t zeros = 0;
  for (int i = 0; i < n; ++i) {
    const float divisor = a1[i];
    const float quotient = a2[i] / divisor;
    const std::uint32_t zero = 0u - static_cast<std::uint32_t>(divisor == 0.0f);
    zeros -= zero;
    a2[i] = std::bit_cast<float>((std::bit_cast<std::uint32_t>(quotient) & ~zero) |
                                 (divzero_bits & zero));
  }
  return zeros;
}

MA_CLONES void ma_row_extremes(const float* a, int n, float& low, float& high) {
  v8f lo0, hi0;
  splat8(lo0, low);
  splat8(hi0, high);
  v8f lo1 = lo0, hi1 = hi0;
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    v8f v0, v1;
    load8(v0, a + i);
    load8(v1, a + i + 8);
    lo0 = v0 < lo0 ? v0 : lo0;
    lo1 = v1 < lo1 ? v1 : lo1;
    hi0 = v0 > hi0 ? v0 : hi0;
    hi1 = v1 > hi1 ? v1 : hi1;
  }
  for (; i < n; ++i) {
    const float v = a[i];
    low = v < low ? v : low;
    high = v > high ? v : high;
  }
  for (int k = 0; k < 8; ++k) {
    low = lo0[k] < low ? lo0[k] : low;
    low = lo1[k] < low ? lo1[k] : low;
    high = hi0[k] > high ? hi0[k] : high;
    high = hi1[k] > high ? hi1[k] : high;
  }
}

MA_CLONES double ma_row_sum(const float* a, int n) {
  double s[lanes] = {};
  int i = 0;
  for (; i + lanes <= n; i += lanes)
    for (int k = 0; k < lanes; ++k) s[k] += static_cast<double>(a[i + k]);
  for (int k = 0; i < n; ++i, ++k) s[k] += static_cast<double>(a[i]);
  double total = 0.0;
  for (int k = 0; k < lanes; ++k) total += s[k];
  return total;
}

MA_CLONES double ma_row_dot(const float* a, const float* b, int n) {
  double s[lanes] = {};
  int i = 0;
  for (; i + lanes <= n; i += lanes)
    for (int k = 0; k < lanes; ++k) s[k] += static_cast<double>(a[i + k]) * b[i + k];
  for (int k = 0; i < n; ++i, ++k) s[k] += static_cast<double>(a[i]) * b[i];
  double total = 0.0;
  for (int k = 0; k < lanes; ++k) total += s[k];
  return total;
}

// Lane k of each sum takes the elements i + k; one 8-lane double vector is
// one AVX-512 register or two AVX2 ones, the same sums either way.
MA_CLONES_WIDE void ma_row_moments(const float* a, int n, MaMoments& m) {
  v8f lo, hi;
  splat8(lo, m.minimum);
  splat8(hi, m.maximum);
  v8d s1 = {}, s2 = {}, s3 = {};
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    v8f v;
    load8(v, a + i);
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
    const v8d d = __builtin_convertvector(v, v8d);
    const v8d q = d * d;
    s1 += d;
    s2 += q;
    s3 += q * d;
  }
  double t1 = 0.0, t2 = 0.0, t3 = 0.0;
  for (int k = 0; k < 4; ++k) {
    t1 += s1[k];
    t1 += s1[k + 4];
    t2 += s2[k];
    t2 += s2[k + 4];
    t3 += s3[k];
    t3 += s3[k + 4];
  }
  for (int k = 0; k < 8; ++k) {
    m.minimum = lo[k] < m.minimum ? lo[k] : m.minimum;
    m.maximum = hi[k] > m.maximum ? hi[k] : m.maximum;
  }
  for (; i < n; ++i) {
    const float v = a[i];
    m.minimum = v < m.minimum ? v : m.minimum;
    m.maximum = v > m.maximum ? v : m.maximum;
    const double d = v, d2 = d * d;
    t1 += d;
    t2 += d2;
    t3 += d2 * d;
  }
  m.s1 += t1;
  m.s2 += t2;
  m.s3 += t3;
}
