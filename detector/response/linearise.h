// Intensity linearisation from a calibration table of (raw, linear) pairs.
// The ratio R = linear / raw is fitted as a Chebyshev series in
// L = log10(raw) over Lmin..Lmax (the extreme raw values Rmin, Rmax), and a
// pixel of value v becomes
//   v * R(L)                   for Lmin < L <= Lmax,
//   Rmin * R(Lmin) + v - Rmin  for L <= Lmin,
//   Rmax * R(Lmax) + v - Rmax  for L > Lmax,
// with L = log10(max(v, 1e-10)): unit slope beyond the table, continuous at
// both ends.
#pragma once

// "LINEARISE INTENSITIES": reads and fits the table, then linearises the
// region in place. A raw value not above 1e-37 in the table (divide-by-zero
// or log warnings), a failed read or fit, or an escape leaves the data
// unchanged.
void vso_clinearise(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                    int yendelm, float* data, int& status);

// Applies the fitted ratio series (order, coefficients over lmin..lmax) to
// the region as above.
void vso_linearise_region(float lmin, float lmax, int coefficient_dimension, int order,
                          const float* coefficients, int xmaxdat, int ymaxdat, int xstrelm,
                          int ystrelm, int xendelm, int yendelm, float* data, int& status);
