// The grid peak arrays shared by the grid calibration tools.
//
// X and Y centres (and the X and Y distortions beside them) are arrays of
// max_xpeaks by max_ypeaks reals, X peak number fastest: element (i, j) is
// the i-th peak from the left and the j-th from the bottom, used over
// 1..nx by 1..ny. A peak that was not found holds the missing-peak marker
// in its X centre (its Y centre means nothing) and 0.0 distortions; only the
// X centre is ever tested.
#pragma once

#include <bit>
#include <cstddef>

// -1.7e38, by its bits.
inline constexpr float vso_missing_peak = std::bit_cast<float>(0xFEFFC99Eu);

inline bool vso_peak_found(float x_centre) { return x_centre > vso_missing_peak; }

// Offset of peak (i, j), both counted from 1.
constexpr std::ptrdiff_t vso_peak_index(int max_xpeaks, int i, int j) {
  return static_cast<std::ptrdiff_t>(j - 1) * max_xpeaks + (i - 1);
}
