// Complex arithmetic of the Fourier transforms, shared by the 1-D passes and
// the transforms along Y of the 2-D FFT. Internal to the maths library.
#pragma once

#include <bit>
#include <cstdint>

namespace ma_fft_kernels {

constexpr float r2 = 0.70710677f;  // 1 / sqrt 2
constexpr float c8 = 0.9238795f;   // cos(pi / 8)
constexpr float s8 = 0.38268343f;  // sin(pi / 8)

// One complex value, of reals (T float) or of eight series side by side
// (T Lanes8), with the same operations lane by lane.
template <typename T>
struct Cx {
  T re, im;
};
using C = Cx<float>;
template <typename T>
inline Cx<T> operator+(Cx<T> a, Cx<T> b) {
  return {a.re + b.re, a.im + b.im};
}
template <typename T>
inline Cx<T> operator-(Cx<T> a, Cx<T> b) {
  return {a.re - b.re, a.im - b.im};
}

// Product with a table entry in three multiplications: cps = c + s and
// smc = s - c are formed once per entry.
struct Twiddle {
  float c, cps, smc;
  static Twiddle of(float c, float s) { return {c, c + s, s - c}; }
  static Twiddle conjugate(float c, float s) { return {c, c - s, -s - c}; }
  template <typename T>
  Cx<T> apply(Cx<T> z) const {
    const T t = c * (z.re + z.im);
    return {t - z.im * cps, t + z.re * smc};
  }
};

// Eight-point transform in place with the kernel w_8^(+-pj): the sign is +
// for analysis, - for synthesis (no scaling).
template <bool synthesis, typename T>
inline void dft8(Cx<T> z[8]) {
  using Z = Cx<T>;
  auto by_i = [](Z a) { return synthesis ? Z{a.im, -a.re} : Z{-a.im, a.re}; };
  auto by_w1 = [](Z a) {
    return synthesis ? Z{r2 * (a.re + a.im), r2 * (a.im - a.re)}
                     : Z{r2 * (a.re - a.im), r2 * (a.re + a.im)};
  };
  auto by_w3 = [](Z a) {
    return synthesis ? Z{r2 * (a.im - a.re), -r2 * (a.re + a.im)}
                     : Z{-r2 * (a.re + a.im), r2 * (a.re - a.im)};
  };
  const Z a0 = z[0] + z[4], a1 = z[1] + z[5], a2 = z[2] + z[6], a3 = z[3] + z[7];
  const Z b0 = z[0] - z[4], b1 = by_w1(z[1] - z[5]), b2 = by_i(z[2] - z[6]),
          b3 = by_w3(z[3] - z[7]);
  const Z c0 = a0 + a2, c1 = a0 - a2, c2 = a1 + a3, c3 = by_i(a1 - a3);
  const Z g0 = b0 + b2, g1 = b0 - b2, g2 = b1 + b3, g3 = by_i(b1 - b3);
  z[0] = c0 + c2;
  z[4] = c0 - c2;
  z[2] = c1 + c3;
  z[6] = c1 - c3;
  z[1] = g0 + g2;
  z[5] = g0 - g2;
  z[3] = g1 + g3;
  z[7] = g1 - g3;
}

// (b0(k), b1(k)) := (b0(k) + b1(k), b0(k) - b1(k)), k = 0 .. n - 1: the
// radix-2 pass of either direction.
template <typename T>
[[gnu::always_inline]] inline void r2tr(int n, T* b0, T* b1) {
#pragma GCC ivdep
  for (int k = 0; k < n; ++k) {
    const T a = b0[k], b = b1[k];
    b0[k] = a + b;
    b1[k] = a - b;
  }
}

// Four-point transform in place with the kernel (+-i)^(pj), in natural order.
template <bool synthesis>
inline void dft4(C z[4]) {
  const C a0 = z[0] + z[2], a1 = z[0] - z[2], a2 = z[1] + z[3], d = z[1] - z[3];
  const C a3 = synthesis ? C{d.im, -d.re} : C{-d.im, d.re};
  z[0] = a0 + a2;
  z[2] = a0 - a2;
  z[1] = a1 + a3;
  z[3] = a1 - a3;
}

// The reversal of the `digits` low bits of j, for j = 0 .. 2^digits - 1
// (digits 0 .. 20), built once per length and kept; safe to ask from
// several threads.
const std::uint32_t* reversal_table(int digits);

// log2 of a power of two.
inline int log2_of(int n) { return std::countr_zero(static_cast<unsigned>(n)); }

// Eight series side by side: lane q of element n is element n of series q.
using Lanes8 = float __attribute__((vector_size(32)));

// ma_ffa8 (synthesis false) or ma_ffs8 of the n elements from rows[q] for
// q = 0 .. 7 at once, with the same bits; `buffer` holds rows8_buffer(n)
// floats. No checks.
inline constexpr int rows8_buffer(int n) { return 8 * n + 16; }
void fft_rows8(bool synthesis, int n, const float* table, bool order, float* const rows[8],
               float* buffer);

// The slot of output j of an eight-point butterfly written in place in
// bit-reversed order (so that whole transforms end in plain bit reversal).
inline constexpr int reversed8[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace ma_fft_kernels
