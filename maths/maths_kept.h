// What the mathematics routines keep for the run between calls: the state
// of the random number generator and the arguments of the last polygon
// set-up. One record, so a test (or a fresh start) can put them back with
// one reset.
#pragma once

#include <array>
#include <cstdint>

struct VsoMathsKept {
  // The generator of the whole run, and the seed of the Poisson draws.
  struct Random {
    bool initialised = false;
    int i1 = 0, i2 = 0, i3 = 0;
    std::array<float, 97> table{};
    int poisson_seed = 1;
  } random;
  // The arguments of the last polygon set-up or test, for ma_ga05c.
  struct Ga05Last {
    int n = 0, mode = 1, iw = 0, lnd = 0;
    const float* w = nullptr;
    const std::int16_t* lw = nullptr;
    const float *x = nullptr, *y = nullptr, *curve_a = nullptr, *curve_b = nullptr,
                *curve_c = nullptr;
  } ga05_last;
};

// The record of the run.
VsoMathsKept& vso_maths_kept();

// Every kept value back to its value at the start of the run.
void vso_maths_kept_reset();
