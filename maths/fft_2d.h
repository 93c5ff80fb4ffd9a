// Two-dimensional real fast Fourier transform of a region of NX by NY
// elements (both powers of two) at the start of an array, in place.
//
// Forward: the real transform of every row (each row becomes a packed
// spectrum), then one complex transform along Y of every column pair,
// columns 1 and 2 (zero and Nyquist frequency along X) taken together as one
// complex column and separated again afterwards. With
// G(k, l) = sum x(m, n) exp(+2 pi i (m k / NX + n l / NY)), x(m, n) being
// element (m + 1, n + 1), the packed 2-D spectrum (order flag true) holds:
//  - columns 2k + 1, 2k + 2 of row l + 1 (k = 1 .. NX/2 - 1, every l): G(k, l);
//  - row 1: G(0, 0), G(0, NY/2); row NY/2 + 1: G(NX/2, 0), G(NX/2, NY/2);
//  - columns 1, 2 of row l + 1 (l = 1 .. NY/2 - 1): G(0, l); of row
//    NY + 1 - l: G(NX/2, l).
// With the order flag false, column pair p >= 1 of row j + 1 holds
// G(rX(p), rY(j)), rX reversing the log2(NX) - 1 digits of p and rY the
// log2(NY) digits of j. The inverse divides by NX NY, so inverse and
// forward are exact inverses.
//
// Tables: one expnt_table for NX (2 NX reals) and one for NY (2 NY), kept
// by the caller with a tables-ready flag: false makes a transform build the
// tables it needs, every call that ends without fault leaves it true. The
// shorter table is taken from the longer one.
#pragma once

#include <string_view>

// The checks of the transforms, in order: the status on entry, xmaxdat
// below 1 (20001), ymaxdat below 1 (20002), nx outside 1 .. xmaxdat
// (20005), *nrows (when given) outside 0 .. ny (20006), ny outside
// 1 .. ymaxdat (20006), ny not a power of two (20026), nx not a power of two
// or above 2^20 (20025), a region one element wide but more than one high
// (20005: its columns 1 and 2 would lie outside). False when the caller
// must return.
bool ma_fft2d_args_ok(std::string_view position, int xmaxdat, int ymaxdat, int nx, int ny,
                      const int* nrows, int& status);

// Forward transform; only rows 1 .. nrows are transformed along X, the
// rows after them must hold zeros. On a fault nothing changes.
void ma_2dfrfft(int xmaxdat, int ymaxdat, int nx, int ny, int nrows, bool order,
                bool& tables_ready, float* x_table, float* y_table, float* data, int& status);

// Inverse transform of a packed 2-D spectrum; the same checks but nrows.
void ma_2dihfft(int xmaxdat, int ymaxdat, int nx, int ny, bool order, bool& tables_ready,
                float* x_table, float* y_table, float* data, int& status);

// The building blocks; they take no status on entry and check only their
// own length (20025 for nx, 20026 for ny).

// The real transform along X of rows 1 .. num_rows (nothing for below 1).
void ma_frclfft(int xmaxdat, int ymaxdat, int nx, int num_rows, bool order, const float* x_table,
                float* data, int& status);

// Its inverse, unscaled.
void ma_ihclfft(int xmaxdat, int ymaxdat, int nx, int num_rows, bool order,
                const float* x_table, float* data, int& status);

// Every column pair p as the complex sequence z(j) = element (2p + 1, j + 1)
// + i element (2p + 2, j + 1) replaced by sum_j z(j) exp(+2 pi i j l / NY),
// all pairs at once over whole rows. With the order flag false only columns
// 1 and 2 are put in natural order.
void ma_frowfft(int xmaxdat, int ymaxdat, int nx, int ny, bool order, const float* y_table,
                float* data, int& status);

// Its inverse with the kernel exp(-2 pi i j l / NY), unscaled.
void ma_irowfft(int xmaxdat, int ymaxdat, int nx, int ny, bool order, const float* y_table,
                float* data, int& status);
