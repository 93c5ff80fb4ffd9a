/*
 * Each routine prints its number with one snprintf call into a stack buffer. The text routines
 * return what was printed, while the field routines compare the returned length with the width and
 * hand back asterisks when it is larger.
 */
#include "services/number_text.h"

#include <cstddef>
#include <cstdio>

namespace {

std::string asterisks(int width) { return std::string(static_cast<std::size_t>(width), '*'); }

}  // namespace

std::string io_integer_text(long long value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%*lld", width, value);
  return text;
}

std::string io_fixed_text(double value, int width, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

std::string io_scientific_text(double value, int width, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*E", width, decimals, value);
  return text;
}

std::string io_integer_field(long long value, int width) {
  char text[32];
  // For 12345 in width 4 snprintf returns 5, so the result is "****".
  const int n = std::snprintf(text, sizeof text, "%*lld", width, value);
  return n < 0 || n > width ? asterisks(width) : std::string(text);
}

std::string io_fixed_field(double value, int width, int decimals) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return n < 0 || n > width ? asterisks(width) : std::string(text);
}
