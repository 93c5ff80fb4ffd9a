// Element limits from real coordinates.
#pragma once

// Integer part of v (truncation towards zero), held to +-2^30 so that a far
// or non-finite coordinate cannot overflow the conversion; NaN gives 0. The
// callers clip the result to their regions.
inline int ma_truncate(float v) {
  constexpr float limit = 1073741824.0f;
  if (!(v == v)) return 0;
  if (v > limit) return static_cast<int>(limit);
  if (v < -limit) return -static_cast<int>(limit);
  return static_cast<int>(v);
}
