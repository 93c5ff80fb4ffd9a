// Inside test of points against a closed polygon, by horizontal bands.
//
// ma_ga05a cuts the polygon once into pieces that are monotone in Y and lie
// within one band between consecutive Y levels of its turning vertices;
// ma_ga05b then tests a point by visiting only the pieces of the point's
// band. The polygon is x(1..n), y(1..n) with vertex n repeating vertex 1.
//
// Work arrays, filled by the set-up and read by every test:
//  - real, iw values in four parts of iw / 4: the levels ascending, the
//    parameter t of each split point (vertex k at t = k), the largest and
//    the smallest X of each piece;
//  - integer, lnd pairs of 16-bit values: pair 1 holds (-levels, pieces),
//    or (error code, ...) after a failed set-up; pair b + 1 heads the list
//    of band b; an entry is (+-piece, next pair or 0), + when Y increases
//    along the piece.
// These routines take no status; the set-up reports its faults through its
// result and the first integer, and writes two lines straight to standard
// output. They keep the arguments of their last call (for ma_ga05c) and are
// not re-entrant.
#pragma once

#include <cstdint>

// Result of a point test on whose horizontal line no boundary lies.
inline constexpr float ma_ga05_none = -1.0e38f;

// Set-up faults.
inline constexpr int ma_ga05_short_real = 1;  // iw / 4 below the turning vertices or split points
inline constexpr int ma_ga05_short_int = 2;   // lnd below 1 + the band-list entries
inline constexpr int ma_ga05_open = 3;        // x(n), y(n) differ from x(1), y(1)

// Builds the band structure of the polygon. Only straight edges are built
// (mode 1); any other mode is taken as 1. The three trailing arrays are not
// read. Returns 0 when the set-up is usable, else its fault code, which also
// stands in the first integer. A failed set-up makes every later test give
// ma_ga05_none.
[[nodiscard]] int ma_ga05a(int n, int mode, float* w, int iw, std::int16_t* lw, int lnd,
                           const float* x, const float* y, const float* curve_a,
                           const float* curve_b, const float* curve_c);

// Tests (px, py) against the polygon set up with the same arguments:
// result > 0 inside (even-odd rule), < 0 outside, 0.0 on the boundary; its
// size is the horizontal distance to the nearest boundary on the line (or a
// lower bound, the distance to the nearest piece's X extent). A line above
// or below every vertex gives ma_ga05_none.
void ma_ga05b(float px, float py, float& result, int n, int mode, const float* w, int iw,
              const std::int16_t* lw, int lnd, const float* x, const float* y,
              const float* curve_a, const float* curve_b, const float* curve_c);

// The same test on the polygon and arrays of the last ma_ga05a or ma_ga05b
// call; ma_ga05_none before any.
void ma_ga05c(float px, float py, float& result);

// Sorts a(1..n) ascending by exchanges of neighbours; equal values are never
// exchanged.
void kb01a(float* a, int n);

// A real function of one real argument, taken by reference.
using ma_real_function = float (*)(const float&);

// Bisection for a zero of f in [a, b], moving from the end where f is
// negative. flag: 1 no sign change (x unchanged), 2 converged (f = 0 met or
// the step below tolerance), 3 max_evaluations used up (x the last point with
// f <= 0, or the starting end). The two end values count as evaluations.
void nb01a(int& flag, float a, float b, ma_real_function f, float& x, float tolerance,
           int max_evaluations);
