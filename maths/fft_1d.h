// Real fast Fourier transform of one series of power-of-two length, in place.
//
// A radix-8 scheme for real series after Bergland: one radix-2 or radix-4
// pass when log2 N is not a multiple of 3, radix-8 passes for the rest, then
// a reordering in two stages. Twiddle factors come from the caller's table
// (no sine or cosine during a transform); complex products use three real
// multiplications. Neither direction scales: the inverse of the forward
// transform returns N times the series.
//
// expnt_table: 2N reals holding w(k) = exp(+2 pi i k / N), k = 0 .. N - 1,
// as pairs (cosine, sine); built once by ma_expnt for one length.
//
// Packed spectrum (the forward result with the order flag true), elements
// counted from 1: element 1 holds S(0) = sum x(n), element 2 holds
// S(N/2) = sum x(n) (-1)^n, elements 2k + 1 and 2k + 2 (k = 1 .. N/2 - 1)
// the real and imaginary parts of S(k) = sum x(n) exp(+2 pi i n k / N).
// With the order flag false, pair j >= 1 (elements 2j + 1, 2j + 2) holds
// S(r(j)), r reversing the log2(N) - 1 binary digits of j; the inverse with
// the flag false takes that order.
#pragma once

// Builds the table of length L = 2N reals, every `interval`-th entry of the
// first quadrant evaluated and the ones between by rotation (carried in
// double precision), the rest by symmetry. Table dimension below 1: 20001; L above it: 20005; interval
// below 1: 20017.
void ma_expnt(int table_dimension, int table_length, int interval, float* table, int& status);

// Forward transform of data(1..n) into the packed spectrum. Checks: data
// dimension below 1 or table dimension below 2 (20001), n above the data
// dimension (20005), 2n above the table dimension (20013), n not a power of
// two or above 2^20 (20025). On a fault nothing changes.
void ma_ffa8(int data_dimension, int n, int table_dimension, const float* table, bool order,
             float* data, int& status);

// Inverse transform of a packed spectrum: y(n) = P(1) + P(2) (-1)^n +
// 2 sum_k [P(2k + 1) cos(2 pi n k / N) + P(2k + 2) sin(2 pi n k / N)].
// The same checks as ma_ffa8.
void ma_ffs8(int data_dimension, int n, int table_dimension, const float* table, bool order,
             float* data, int& status);

// The passes the transforms are made of; no status, no checks. b0 .. b7
// address elements 1, INT + 1, .. 7 INT + 1 of the data.

// (b0(k), b1(k)) := (b0(k) + b1(k), b0(k) - b1(k)), k = 1 .. INT.
void ma_r2tr(int int_length, float* b0, float* b1);

// The radix-4 analysis pass: r0 = b0 + b2, r1 = b1 + b3; b2 := b0 - b2;
// b3 := b1 - b3; b0 := r0 + r1; b1 := r0 - r1.
void ma_r4tr(int int_length, float* b0, float* b1, float* b2, float* b3);

// The radix-4 synthesis pass: t0 = b0 + b1, t1 = b0 - b1, t2 = 2 b2,
// t3 = 2 b3; b0 := t0 + t2; b2 := t0 - t2; b1 := t1 + t3; b3 := t1 - t3.
void ma_r4syn(int int_length, float* b0, float* b1, float* b2, float* b3);

// One radix-8 analysis pass of span nn (the number of blocks after it): each
// block of 8 INT values becomes eight blocks of INT. The groups are reached
// from b0; the other addresses, passed twice, are fixed by it and INT.
void ma_frr8(int int_length, int nn, float* b0, float* b1, float* b2, float* b3, float* b4,
             float* b5, float* b6, float* b7, float* c0, float* c1, float* c2, float* c3,
             float* c4, float* c5, float* c6, float* c7, const float* table, int n);

// The radix-8 synthesis pass of span nn: 8 times the inverse of ma_frr8.
void ma_ihr8(int int_length, int nn, float* b0, float* b1, float* b2, float* b3, float* b4,
             float* b5, float* b6, float* b7, float* c0, float* c1, float* c2, float* c3,
             float* c4, float* c5, float* c6, float* c7, const float* table, int n);

// First reordering stage: in each block of pairs 2^s .. 2^(s+1) - 1 the
// imaginary parts stand in reverse order; this puts them beside their real
// parts (its own inverse).
void ma_ord1(int n, float* data);

// Second reordering stage: exchanges pair j (elements 2j + 1, 2j + 2) with
// pair r(j), r reversing the m - 1 binary digits (n = 2^m, at most 2^20).
void ma_ord2(int n, int n_again, int m, float* data);

// The longest series the transforms take (the reordering covers 20 digits).
inline constexpr int ma_fft_max_length = 1 << 20;

// True when n is a positive power of two (the length test of the transforms).
bool ma_power_of_two(int n);
