#include "maths/fft_1d.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "maths/fft_kernels.h"
#include "maths/region_check.h"
#include "maths/row_kernels.h"
#include "services/pi.h"

// Layout between the passes. After the first pass and each radix-8 pass the
// series stands as NN blocks of INT = N / NN values; block b holds, for
// n1 = 0 .. INT - 1, the partial transforms
//   Y_c(n1) = sum over n2 of x(n1 + INT n2) w_NN^(n2 c)
// of the residues c of the harmonics modulo NN, still to be twiddled by
// w_N^(n1 c) and transformed over n1: block 0 holds Y_0 and block 1
// Y_NN/2 (both real); for P = 1, 2, .. NN/4 and t = 0 .. P - 1, block
// 2P + 2t holds the real and block 4P - 1 - 2t the imaginary part of Y_c
// with c = the reversal of the log2(NN) - 1 digits of P + t (the residues
// above NN/2 are the conjugates). A radix-8 pass splits each group (block
// 0, block 1, or the two blocks of one complex residue) into eight residues
// modulo 8 NN, twiddling first, and lays them out by the same rule in the
// group's own sub-blocks. At INT = 1 this is the order that ma_ord1 and
// ma_ord2 turn into the packed spectrum.

namespace {

using namespace ma_fft_kernels;

// exp(i p pi / 8), p = 0 .. 7: the twiddles of the group of residue NN / 2.
constexpr C half_step[8] = {{1.0f, 0.0f}, {c8, s8}, {r2, r2},   {s8, c8},
                            {0.0f, 1.0f}, {-s8, c8}, {-r2, r2}, {-c8, s8}};

// The sub-blocks of one group: slot p of the group whose first block is b
// lies at block 8 b + p.
template <typename T>
struct Slots {
  T* s[8];
  Slots(T* base, int block, int int_length) {
    for (int p = 0; p < 8; ++p)
      s[p] = base + (static_cast<std::size_t>(8) * block + p) * static_cast<std::size_t>(int_length);
  }
};

// Group of residue 0: a real series, transformed with no twiddle. Its eight
// residues: 0 and NN/2 real in slots 0 and 1, then (re, im) of residue
// NN/4 in slots 2, 3, of NN/8 in slots 4, 7 and of 3 NN/8 in slots 6, 5.
template <typename T>
[[gnu::always_inline]] inline void analyse_real(const Slots<T>& g, int int_length) {
  T* const* s = g.s;
#pragma GCC ivdep
  for (int n = 0; n < int_length; ++n) {
    Cx<T> z[8];
    for (int p = 0; p < 8; ++p) z[p] = {s[p][n], T{}};
    dft8<false>(z);
    s[0][n] = z[0].re;
    s[1][n] = z[4].re;
    s[2][n] = z[2].re;
    s[3][n] = z[2].im;
    s[4][n] = z[1].re;
    s[7][n] = z[1].im;
    s[6][n] = z[3].re;
    s[5][n] = z[3].im;
  }
}

template <typename T>
[[gnu::always_inline]] inline void synthesise_real(const Slots<T>& g, int int_length) {
  T* const* s = g.s;
#pragma GCC ivdep
  for (int n = 0; n < int_length; ++n) {
    const Cx<T> z2{s[2][n], s[3][n]}, z1{s[4][n], s[7][n]}, z3{s[6][n], s[5][n]};
    Cx<T> z[8] = {{s[0][n], T{}}, z1, z2, z3, {s[1][n], T{}}, {z3.re, -z3.im}, {z2.re, -z2.im},
                  {z1.re, -z1.im}};
    dft8<true>(z);
    for (int p = 0; p < 8; ++p) s[p][n] = z[p].re;
  }
}

// Group of residue NN/2: a real series twiddled by exp(i p pi / 8), whose
// residues pair off as conjugates (j with 7 - j); residues j = 0, 2, 1, 3
// go to the (re, im) slots (0, 7), (2, 5), (4, 3), (6, 1).
template <typename T>
[[gnu::always_inline]] inline void analyse_half(const Slots<T>& g, int int_length) {
  T* const* s = g.s;
#pragma GCC ivdep
  for (int n = 0; n < int_length; ++n) {
    Cx<T> z[8];
    for (int p = 0; p < 8; ++p) z[p] = {s[p][n] * half_step[p].re, s[p][n] * half_step[p].im};
    dft8<false>(z);
    s[0][n] = z[0].re;
    s[7][n] = z[0].im;
    s[2][n] = z[2].re;
    s[5][n] = z[2].im;
    s[4][n] = z[1].re;
    s[3][n] = z[1].im;
    s[6][n] = z[3].re;
    s[1][n] = z[3].im;
  }
}

template <typename T>
[[gnu::always_inline]] inline void synthesise_half(const Slots<T>& g, int int_length) {
  T* const* s = g.s;
#pragma GCC ivdep
  for (int n = 0; n < int_length; ++n) {
    const Cx<T> z0{s[0][n], s[7][n]}, z2{s[2][n], s[5][n]}, z1{s[4][n], s[3][n]},
        z3{s[6][n], s[1][n]};
    Cx<T> z[8] = {z0, z1, z2, z3, {z3.re, -z3.im}, {z2.re, -z2.im}, {z1.re, -z1.im},
                  {z0.re, -z0.im}};
    dft8<true>(z);
    for (int p = 0; p < 8; ++p)
      s[p][n] = z[p].re * half_step[p].re + z[p].im * half_step[p].im;
  }
}

// Group of a complex residue, real parts in the slots of block `re`, imaginary
// parts in those of block `im`. Residues j = 0 .. 3 keep their sign, 4 .. 7
// are stored as conjugates; (re, im) of j go to the slots
//   j: 0       1       2       3       4       5       6       7
//      re0 im7 re4 im3 re2 im5 re6 im1 im6 re1 im2 re5 im4 re3 im0 re7
// (the imaginary parts of 4 .. 7 negated).
template <typename T>
[[gnu::always_inline]] inline void analyse_complex(const Slots<T>& re, const Slots<T>& im,
                                              const Twiddle* w, int int_length) {
  T* const* a = re.s;
  T* const* b = im.s;
#pragma GCC ivdep
  for (int n = 0; n < int_length; ++n) {
    Cx<T> z[8];
    z[0] = {a[0][n], b[0][n]};
    for (int p = 1; p < 8; ++p) z[p] = w[p].apply(Cx<T>{a[p][n], b[p][n]});
    dft8<false>(z);
    a[0][n] = z[0].re;
    b[7][n] = z[0].im;
    a[4][n] = z[1].re;
    b[3][n] = z[1].im;
    a[2][n] = z[2].re;
    b[5][n] = z[2].im;
    a[6][n] = z[3].re;
    b[1][n] = z[3].im;
    b[6][n] = z[4].re;
    a[1][n] = -z[4].im;
    b[2][n] = z[5].re;
    a[5][n] = -z[5].im;
    b[4][n] = z[6].re;
    a[3][n] = -z[6].im;
    b[0][n] = z[7].re;
    a[7][n] = -z[7].im;
  }
}

template <typename T>
[[gnu::always_inline]] inline void synthesise_complex(const Slots<T>& re, const Slots<T>& im,
                                              const Twiddle* w, int int_length) {
  T* const* a = re.s;
  T* const* b = im.s;
#pragma GCC ivdep
  for (int n = 0; n < int_length; ++n) {
    Cx<T> z[8] = {{a[0][n], b[7][n]},  {a[4][n], b[3][n]},  {a[2][n], b[5][n]},
                  {a[6][n], b[1][n]},  {b[6][n], -a[1][n]}, {b[2][n], -a[5][n]},
                  {b[4][n], -a[3][n]}, {b[0][n], -a[7][n]}};
    dft8<true>(z);
    a[0][n] = z[0].re;
    b[0][n] = z[0].im;
    for (int p = 1; p < 8; ++p) {
      const Cx<T> u = w[p].apply(z[p]);
      a[p][n] = u.re;
      b[p][n] = u.im;
    }
  }
}

// One radix-8 pass in either direction over the groups of the old layout of
// nn / 8 blocks of 8 INT values.
template <bool synthesis, typename T>
[[gnu::always_inline]] inline void radix8_pass(int int_length, int nn, T* data,
                                               const float* table) {
  const int groups = nn / 8;
  if (synthesis)
    synthesise_real(Slots<T>(data, 0, int_length), int_length);
  else
    analyse_real(Slots<T>(data, 0, int_length), int_length);
  if (groups >= 2) {
    if (synthesis)
      synthesise_half(Slots<T>(data, 1, int_length), int_length);
    else
      analyse_half(Slots<T>(data, 1, int_length), int_length);
  }
  const std::uint32_t* reversed = groups >= 4 ? reversal_table(log2_of(groups) - 1) : nullptr;
  for (int p_old = 1; 4 * p_old <= groups; p_old *= 2)
    for (int t = 0; t < p_old; ++t) {
      const int c = static_cast<int>(reversed[p_old + t]);
      Twiddle w[8];
      for (int p = 1; p < 8; ++p) {
        const std::size_t k = static_cast<std::size_t>(p) * c * int_length;
        w[p] = synthesis ? Twiddle::conjugate(table[2 * k], table[2 * k + 1])
                         : Twiddle::of(table[2 * k], table[2 * k + 1]);
      }
      const Slots<T> re(data, 2 * p_old + 2 * t, int_length),
          im(data, 4 * p_old - 1 - 2 * t, int_length);
      if (synthesis)
        synthesise_complex(re, im, w, int_length);
      else
        analyse_complex(re, im, w, int_length);
    }
}

// Checks of the two transforms; true when they may go on.
bool transform_args_ok(const char* position, int data_dimension, int n, int table_dimension,
                       int& status) {
  if (st_bad(position, status)) return false;
  int value = 0;
  if (data_dimension < 1 || table_dimension < 2)
    value = ma_bad_xdim;
  else if (n > data_dimension)
    value = ma_bad_xregion;
  else if (2 * static_cast<std::int64_t>(n) > table_dimension)
    value = ma_bad_xrelation;
  else if (!ma_power_of_two(n) || n > ma_fft_max_length)
    value = ma_bad_xpower2;
  if (value == 0) return true;
  ma_fail(value, position, status);
  return false;
}

template <typename T>
[[gnu::always_inline]] inline void r4tr(int int_length, T* b0, T* b1, T* b2, T* b3) {
#pragma GCC ivdep
  for (int k = 0; k < int_length; ++k) {
    const T r0 = b0[k] + b2[k], r1 = b1[k] + b3[k];
    b2[k] = b0[k] - b2[k];
    b3[k] = b1[k] - b3[k];
    b0[k] = r0 + r1;
    b1[k] = r0 - r1;
  }
}

template <typename T>
[[gnu::always_inline]] inline void r4syn(int int_length, T* b0, T* b1, T* b2, T* b3) {
#pragma GCC ivdep
  for (int k = 0; k < int_length; ++k) {
    const T t0 = b0[k] + b1[k], t1 = b0[k] - b1[k], t2 = 2.0f * b2[k], t3 = 2.0f * b3[k];
    b0[k] = t0 + t2;
    b2[k] = t0 - t2;
    b1[k] = t1 + t3;
    b3[k] = t1 - t3;
  }
}

template <typename T>
[[gnu::always_inline]] inline void ord1(int n, T* data) {
  // Elements counted from 1, as J and K run.
  for (int j = 4, k = 4, kl = 2; j <= n; j += 2) {
    if (k > j) std::swap(data[j - 1], data[k - 1]);
    k -= 2;
    if (k <= kl) {
      k = 2 * j;
      kl = j;
    }
  }
}

template <typename T>
[[gnu::always_inline]] inline void ord2(int n, int m, T* data) {
  const int pairs = n / 2;
  const std::uint32_t* reversed = reversal_table(m - 1);
  for (int j = 1; j < pairs; ++j) {
    const int r = static_cast<int>(reversed[j]);
    if (j < r) {
      std::swap(data[2 * j], data[2 * r]);
      std::swap(data[2 * j + 1], data[2 * r + 1]);
    }
  }
}

// The whole transforms, arguments already checked.
template <typename T>
[[gnu::always_inline]] inline void analyse(int n, const float* table, bool order, T* data) {
  const int m = log2_of(n);
  int nn = 1;
  if (m % 3 == 1) {
    r2tr(n / 2, data, data + n / 2);
    nn = 2;
  } else if (m % 3 == 2) {
    const int q = n / 4;
    r4tr(q, data, data + q, data + 2 * q, data + 3 * q);
    nn = 4;
  }
  for (int pass = 0; pass < m / 3; ++pass) {
    nn *= 8;
    radix8_pass<false>(n / nn, nn, data, table);
  }
  ord1(n, data);
  if (order) ord2(n, m, data);
}

template <typename T>
[[gnu::always_inline]] inline void synthesise(int n, const float* table, bool order, T* data) {
  const int m = log2_of(n);
  if (order) ord2(n, m, data);
  ord1(n, data);
  for (int nn = n, pass = 0; pass < m / 3; ++pass, nn /= 8)
    radix8_pass<true>(n / nn, nn, data, table);
  if (m % 3 == 2) {
    const int q = n / 4;
    r4syn(q, data, data + q, data + 2 * q, data + 3 * q);
  } else if (m % 3 == 1) {
    r2tr(n / 2, data, data + n / 2);
  }
}

// Transposes the 8 x 8 block v in place: v[j][q] becomes v[q][j].
[[gnu::always_inline]] inline void transpose8(Lanes8 v[8]) {
  Lanes8 t[8], u[8];
  for (int q = 0; q < 8; q += 2) {
    t[q] = __builtin_shufflevector(v[q], v[q + 1], 0, 8, 1, 9, 4, 12, 5, 13);
    t[q + 1] = __builtin_shufflevector(v[q], v[q + 1], 2, 10, 3, 11, 6, 14, 7, 15);
  }
  for (int q = 0; q < 8; q += 4)
    for (int h = 0; h < 2; ++h) {
      u[q + 2 * h] = __builtin_shufflevector(t[q + h], t[q + h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
      u[q + 2 * h + 1] =
          __builtin_shufflevector(t[q + h], t[q + h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    }
  for (int j = 0; j < 4; ++j) {
    v[j] = __builtin_shufflevector(u[j], u[j + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    v[j + 4] = __builtin_shufflevector(u[j], u[j + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

}  // namespace

bool ma_power_of_two(int n) { return n > 0 && std::has_single_bit(static_cast<unsigned>(n)); }

void ma_expnt(int table_dimension, int table_length, int interval, float* table, int& status) {
  constexpr char position[] = "Subroutine MA_EXPNT V0.1";
  if (st_bad(position, status)) return;
  if (table_dimension < 1) return ma_fail(ma_bad_xdim, position, status);
  if (table_length > table_dimension) return ma_fail(ma_bad_xregion, position, status);
  if (interval < 1) return ma_fail(ma_bad_xinteger, position, status);
  const int n = table_length / 2, half = n / 2, quarter = n / 4;
  float* w = table;  // entry k at elements 2k, 2k + 1 (from 0)
  w[0] = 1.0f;
  w[1] = 0.0f;
  // The entries between the exact ones come by rotation, carried in double
  // so that its rounding never builds up over the interval.
  const float theta = vso_two_pi_nearest / static_cast<float>(n);
  const double c = std::cos(static_cast<double>(theta)), s = std::sin(static_cast<double>(theta));
  for (int k = 1; k <= quarter; k += interval) {
    const float angle = theta * static_cast<float>(k);
    double a = std::cos(angle), b = std::sin(angle);
    w[2 * k] = static_cast<float>(a);
    w[2 * k + 1] = static_cast<float>(b);
    for (int j = k + 1; j <= k + interval - 1 && 2 * j <= half; ++j) {
      const double t = c * (a + b);
      const double a_next = t - b * (c + s), b_next = t + a * (s - c);
      a = a_next;
      b = b_next;
      w[2 * j] = static_cast<float>(a);
      w[2 * j + 1] = static_cast<float>(b);
    }
  }
  for (int q = 1; q < quarter; ++q) {
    w[2 * (quarter + q)] = -w[2 * (quarter - q)];
    w[2 * (quarter + q) + 1] = w[2 * (quarter - q) + 1];
  }
  if (n >= 2)
    for (int i = 0; i < n; ++i) table[n + i] = -table[i];
}

// Built for AVX2 and AVX-512 too, as the passes below: the same operations on
// the same lanes.
MA_CLONES_WIDE void ma_ffa8(int data_dimension, int n, int table_dimension, const float* table,
                            bool order, float* data, int& status) {
  if (!transform_args_ok("Subroutine MA_FFA8 V0.2", data_dimension, n, table_dimension, status))
    return;
  analyse(n, table, order, data);
}

MA_CLONES_WIDE void ma_ffs8(int data_dimension, int n, int table_dimension, const float* table,
                            bool order, float* data, int& status) {
  if (!transform_args_ok("Subroutine MA_FFS8 V0.2", data_dimension, n, table_dimension, status))
    return;
  synthesise(n, table, order, data);
}

void ma_r2tr(int int_length, float* b0, float* b1) { r2tr(int_length, b0, b1); }

void ma_r4tr(int int_length, float* b0, float* b1, float* b2, float* b3) {
  r4tr(int_length, b0, b1, b2, b3);
}

void ma_r4syn(int int_length, float* b0, float* b1, float* b2, float* b3) {
  r4syn(int_length, b0, b1, b2, b3);
}

MA_CLONES_WIDE void ma_frr8(int int_length, int nn, float* b0, float*, float*, float*, float*,
                            float*, float*, float*, float*, float*, float*, float*, float*,
                            float*, float*, float*, const float* table, int /*n*/) {
  radix8_pass<false>(int_length, nn, b0, table);
}

MA_CLONES_WIDE void ma_ihr8(int int_length, int nn, float* b0, float*, float*, float*, float*,
                            float*, float*, float*, float*, float*, float*, float*, float*,
                            float*, float*, float*, const float* table, int /*n*/) {
  radix8_pass<true>(int_length, nn, b0, table);
}

namespace ma_fft_kernels {

const std::uint32_t* reversal_table(int digits) {
  constexpr int most = 20;  // log2 of ma_fft_max_length
  static std::once_flag built[most + 1];
  static std::vector<std::uint32_t> tables[most + 1];
  if (digits < 0 || digits > most) return nullptr;
  std::call_once(built[digits], [digits] {
    std::vector<std::uint32_t>& t = tables[digits];
    t.assign(std::size_t{1} << digits, 0u);
    // Each entry from the one of half its index: one shift and one bit.
    for (std::size_t j = 1; j < t.size(); ++j)
      t[j] = (t[j >> 1] >> 1) | (static_cast<std::uint32_t>(j & 1u) << (digits - 1));
  });
  return tables[digits].data();
}

// The eight series go through the very operations of one, each in its own
// lane, so the passes are vectors even where a pass of one series is too
// short for them. n is a power of two, at least 8.
MA_CLONES_WIDE void fft_rows8(bool synthesis, int n, const float* table, bool order,
                              float* const rows[8], float* space) {
  // Aligned here: the alignment of a vector type differs between the builds.
  void* start = space;
  std::size_t bytes = static_cast<std::size_t>(rows8_buffer(n)) * sizeof(float);
  Lanes8* buffer = static_cast<Lanes8*>(std::align(32, sizeof(Lanes8) * n, start, bytes));
  Lanes8 v[8];
  for (int i = 0; i < n; i += 8) {
    for (int q = 0; q < 8; ++q) std::memcpy(&v[q], rows[q] + i, sizeof v[q]);
    transpose8(v);
    for (int j = 0; j < 8; ++j) buffer[i + j] = v[j];
  }
  if (synthesis)
    synthesise(n, table, order, buffer);
  else
    analyse(n, table, order, buffer);
  for (int i = 0; i < n; i += 8) {
    for (int j = 0; j < 8; ++j) v[j] = buffer[i + j];
    transpose8(v);
    for (int q = 0; q < 8; ++q) std::memcpy(rows[q] + i, &v[q], sizeof v[q]);
  }
}

}  // namespace ma_fft_kernels

void ma_ord1(int n, float* data) { ord1(n, data); }

void ma_ord2(int n, int /*n_again*/, int m, float* data) { ord2(n, m, data); }
