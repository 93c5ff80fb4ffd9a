// Fixed-width number fields of the calibration tools' messages and files.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "services/number_text.h"

// Integer right-aligned in `width` characters.
inline std::string vso_int_field(int value, int width) { return io_integer_text(value, width); }

// Fixed point with `decimals` decimals in `width` characters.
inline std::string vso_fixed_field(float value, int width, int decimals) {
  return io_fixed_text(value, width, decimals);
}

// One digit before the point and `digits` after, as 1.23450E-02.
inline std::string vso_sci_field(float value, int width, int digits) {
  return io_scientific_text(value, width, digits);
}

// "0." and `digits` significant digits, as 0.12345E-01 (-0.12345E-01).
inline std::string vso_exp_field(float value, int width, int digits) {
  char text[64];
  if (!std::isfinite(value)) {
    std::snprintf(text, sizeof text, "%*s", width, "*");
    return text;
  }
  std::snprintf(text, sizeof text, "%.*E", digits - 1, std::fabs(static_cast<double>(value)));
  const std::string s(text);
  const auto e = s.find('E');
  const int exponent = value == 0.0f ? 0 : std::atoi(s.c_str() + e + 1) + 1;
  const std::string mantissa = s.substr(0, 1) + s.substr(2, e - 2);
  std::string field = std::string(value < 0.0f ? "-" : "") + "0." + mantissa + "E" +
                      (exponent < 0 ? "-" : "+") + (std::abs(exponent) < 10 ? "0" : "") +
                      std::to_string(std::abs(exponent));
  if (static_cast<int>(field.size()) < width)
    field.insert(0, static_cast<std::size_t>(width) - field.size(), ' ');
  return field;
}
