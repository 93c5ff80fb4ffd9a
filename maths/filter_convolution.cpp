// The kernel filter's rows: several output vectors stay in registers over
// all the taps, each tap one broadcast coefficient times a shifted load.
// Columns whose taps all lie in the region take the vector road; the few at
// either end sum only the taps inside, one element at a time.
#include "maths/filter_convolution.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "maths/region_check.h"

namespace {

// One output element, the taps outside the region left out. Inlined into
// each road, so that the wide roads call no baseline code (see row_avx2).
[[gnu::always_inline]] inline float element(const MaConvolution& c, int x, int y) {
  float sum = 0.0f;
  for (int j = 1; j <= c.ky; ++j) {
    const int yy = y - c.ly + j - 1;
    if (yy < c.ystrelm || yy > c.yendelm) continue;
    const float* in = c.input + ma_index(c.xmaxdat, 1, yy);
    const float* krow = c.kernel + ma_index(c.xmaxkernel, 1, j);
    for (int i = 1; i <= c.kx; ++i) {
      const int xx = x + i - 1 - c.lx;
      if (xx < c.xstrelm || xx > c.xendelm) continue;
      sum += krow[i - 1] * in[xx - 1];
    }
  }
  return sum;
}

// Vectors of 4, 8 and 16 reals; each width's operations compile to the
// instructions of the function they are used in. (Declared here: GCC drops
// the attribute on a type that depends on a template argument.)
using float4 = float __attribute__((vector_size(16)));
using float8 = float __attribute__((vector_size(32)));
using float16 = float __attribute__((vector_size(64)));

// Outputs from column x (1-based) on, A vectors, every tap inside the
// region.
template <typename vec, int A>
[[gnu::always_inline]] inline void strip(const MaConvolution& c, int x, int y, float* out) {
  constexpr int W = sizeof(vec) / sizeof(float);
  vec sum[A];
  for (int a = 0; a < A; ++a) sum[a] = vec{};
  for (int j = 1; j <= c.ky; ++j) {
    const int yy = y - c.ly + j - 1;
    if (yy < c.ystrelm || yy > c.yendelm) continue;
    const float* in = c.input + ma_index(c.xmaxdat, x - c.lx, yy);
    const float* krow = c.kernel + ma_index(c.xmaxkernel, 1, j);
    for (int i = 0; i < c.kx; ++i) {
      const vec k = vec{} + krow[i];
      for (int a = 0; a < A; ++a) {
        vec v;
        std::memcpy(&v, in + i + a * W, sizeof v);
        sum[a] += k * v;
      }
    }
  }
  std::memcpy(out + (x - 1), sum, sizeof sum);
}

template <typename vec>
[[gnu::always_inline]] inline void convolve_row(const MaConvolution& c, int y, float* out) {
  constexpr int W = sizeof(vec) / sizeof(float), A = 8;
  // Columns first..last have every tap inside the region.
  const int first = c.xstrelm + c.lx, last = c.xendelm - (c.kx - 1 - c.lx);
  int x = c.xstrelm;
  for (; x <= c.xendelm && x < first; ++x) out[x - 1] = element(c, x, y);
  for (; x + A * W - 1 <= last; x += A * W) strip<vec, A>(c, x, y, out);
  for (; x + W - 1 <= last; x += W) strip<vec, 1>(c, x, y, out);
  for (; x <= c.xendelm; ++x) out[x - 1] = element(c, x, y);
}

void row_baseline(const MaConvolution& c, int y, float* out) { convolve_row<float4>(c, y, out); }

#if defined(__x86_64__)
// The wide roads clear the upper halves of the vector registers on leaving:
// the rest of the program is baseline code, whose instructions run several
// times slower while those halves are dirty, and GCC 12 leaves them dirty
// on some exits.
[[gnu::target("avx2")]] void row_avx2(const MaConvolution& c, int y, float* out) {
  convolve_row<float8>(c, y, out);
  __builtin_ia32_vzeroupper();
}
[[gnu::target("avx512f")]] void row_avx512(const MaConvolution& c, int y, float* out) {
  convolve_row<float16>(c, y, out);
  __builtin_ia32_vzeroupper();
}
#endif

using RowFunction = void (*)(const MaConvolution&, int, float*);

// The widest vectors the processor has, in elements.
int widest_lanes() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return 16;
  if (__builtin_cpu_supports("avx2")) return 8;
#endif
  return 4;
}

RowFunction row_of(int lanes) {
#if defined(__x86_64__)
  if (lanes >= 16) return row_avx512;
  if (lanes >= 8) return row_avx2;
#endif
  return row_baseline;
}

// The row function in force.
std::atomic<RowFunction>& road() {
  static std::atomic<RowFunction> row{row_of(widest_lanes())};
  return row;
}

}  // namespace

void ma_convolve_row(const MaConvolution& c, int y, float* out) {
  road().load(std::memory_order_relaxed)(c, y, out);
}

int ma_convolution_lanes(int lanes) {
  const int widest = widest_lanes();
  const int now = lanes <= 0 ? widest : lanes >= 16 ? std::min(16, widest)
                                      : lanes >= 8  ? std::min(8, widest)
                                                    : 4;
  road().store(row_of(now), std::memory_order_relaxed);
  return now;
}
