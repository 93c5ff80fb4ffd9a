// The description code of a fit parameter (MODEL_PARAMETERS_INFO), shared by
// the 2-D and the multiple 1-D models, read by decimal digits from the right:
//   2-1 feature number 1..99, 4-3 feature type, 6-5 parameter number within
//   the feature 1..99, 7 the constraint digit of the 2-D parameter file,
//   8 the output unit of a 1-D fitted value.
// A sound code lies within 0..99999999; the files refuse any other.
#pragma once

#include <cstdint>

inline constexpr int vso_code_highest = 99999999;

// Digits low_digit .. low_digit + count - 1 (1 = units) of a code, read from
// its magnitude.
inline int vso_code_digits(int code, int low_digit, int count) {
  std::int64_t v = code < 0 ? -static_cast<std::int64_t>(code) : code;
  for (int i = 1; i < low_digit; ++i) v /= 10;
  std::int64_t scale = 1;
  for (int i = 0; i < count; ++i) scale *= 10;
  return static_cast<int>(v % scale);
}

inline int vso_code_feature(int code) { return vso_code_digits(code, 1, 2); }
inline int vso_code_type(int code) { return vso_code_digits(code, 3, 2); }
inline int vso_code_parameter(int code) { return vso_code_digits(code, 5, 2); }
inline int vso_code_unit(int code) { return vso_code_digits(code, 8, 1); }

inline bool vso_code_sound(int code) { return code >= 0 && code <= vso_code_highest; }
