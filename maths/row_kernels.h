// Inner loops of the region arithmetic and reductions, one row at a time.
//
// Each is compiled for the baseline and for AVX2 (the moments for AVX-512
// too) and chosen when the program starts. The order of every sum is fixed
// by the code (explicit lanes, added in a fixed order at the end), not by the
// vector width, and no operation is fused, so every build gives the same bits.
#pragma once

#include <cstdint>

// Marks a function to be built for the baseline and for AVX2, the build
// chosen when the program starts. GCC only: clang 14 does not resolve clones
// called from other files, and both builds give the same bits anyway.
#if defined(__x86_64__) && defined(__has_attribute) && !defined(__clang__)
#if __has_attribute(target_clones)
#define MA_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef MA_CLONES
#define MA_CLONES
#endif

// The same with an AVX-512 build as well, for kernels whose working values
// fit its 32 registers and not the 16 of AVX2.
#if defined(__x86_64__) && defined(__has_attribute) && !defined(__clang__)
#if __has_attribute(target_clones)
#define MA_CLONES_WIDE __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
#endif
#ifndef MA_CLONES_WIDE
#define MA_CLONES_WIDE
#endif

// a2[i] /= a1[i], with ma_divzero where a1[i] is 0; returns the zero count.
std::uint32_t ma_row_divide(const float* a1, float* a2, int n);

// Folds the row into the running extremes; a NaN is passed over.
void ma_row_extremes(const float* a, int n, float& low, float& high);

// Sum of the row in double precision.
double ma_row_sum(const float* a, int n);

// Sum of a[i] * b[i] over the row in double precision.
double ma_row_dot(const float* a, const float* b, int n);

// Running extremes and the sums of v, v^2 and v^3 in double precision.
struct MaMoments {
  float minimum, maximum;
  double s1, s2, s3;
};
void ma_row_moments(const float* a, int n, MaMoments& m);
