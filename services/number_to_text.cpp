#include "services/number_to_text.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string_view>

#include "services/status.h"
#include "services/tokens.h"

namespace {

struct Form {
  bool scientific;
  int width;
  int decimals;
};

std::string right_aligned(std::string text, int width) {
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

// Fixed form without the zero before the point.
std::string fixed_digits(double value, int decimals) {
  std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, value)),
                   ' ');
  std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
  const std::size_t zero = text[0] == '-' ? 1 : 0;
  if (text.compare(zero, 2, "0.") == 0) text.erase(zero, 1);
  return text;
}

std::string scientific_digits(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*E", decimals, value);
  return buffer;
}

std::string formatted(double value, const Form& form) {
  return right_aligned(form.scientific ? scientific_digits(value, form.decimals)
                                       : fixed_digits(value, form.decimals),
                       form.width);
}

// A value class of the compact forms: positive values take the first band
// they lie below, negative values the first band they lie at or above.
struct Band {
  float limit;
  Form form;
};

constexpr float infinity = std::numeric_limits<float>::infinity();

constexpr Band real_positive[] = {
    {0.0999999f, {true, 12, 6}}, {9.99999f, {false, 8, 6}}, {99.9999f, {false, 8, 5}},
    {999.999f, {false, 8, 4}},   {9999.99f, {false, 8, 3}}, {99999.9f, {false, 8, 2}},
    {infinity, {true, 12, 6}},
};
constexpr Band real_negative[] = {
    {-0.0999f, {true, 13, 6}},   {-0.9999f, {false, 9, 6}},  {-9.999f, {false, 9, 6}},
    {-99.99f, {false, 9, 5}},    {-999.99f, {false, 9, 4}},  {-9999.99f, {false, 9, 3}},
    {-99999.9f, {false, 9, 2}},  {-infinity, {true, 13, 6}},
};
constexpr Band double_positive[] = {
    {0.1f, {true, 14, 7}},   {10.0f, {false, 11, 9}}, {100.0f, {false, 11, 8}},
    {1000.0f, {false, 11, 7}}, {infinity, {true, 14, 7}},
};
constexpr Band double_negative[] = {
    {-0.099f, {true, 14, 7}},  {-0.999f, {false, 13, 9}}, {-9.99f, {false, 12, 8}},
    {-99.9f, {false, 11, 7}},  {-999.9f, {false, 12, 7}}, {-infinity, {true, 14, 7}},
};

std::string compact(double value, std::span<const Band> positive,
                    std::span<const Band> negative) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0.0";
  if (value > 0) {
    for (const Band& b : positive)
      if (value < b.limit) return formatted(value, b.form);
  } else {
    for (const Band& b : negative)
      if (value >= b.limit) return formatted(value, b.form);
  }
  return {};  // not reached: the last bands are unbounded
}

// 10 to an integer power as a float (infinite above the float range).
float power_of_ten(int exponent) {
  if (exponent > std::numeric_limits<float>::max_exponent10) return infinity;
  return static_cast<float>(std::pow(10.0, exponent));
}

// The power of ten of the leading digit of a non-zero finite value.
int decimal_exponent(double value) {
  const std::string text = scientific_digits(value, 20);
  return std::stoi(text.substr(text.find('E') + 1));
}

// The value moved away from zero by `amount`; in double precision, so that
// the largest floats do not overflow.
double nudged(float value, double amount) { return value < 0 ? value - amount : value + amount; }

// Cuts a text after its point and `decimals` more characters; with
// drop_zeros, trailing zeros go too (the point stops this).
std::string kept_digits(const std::string& text, int decimals, bool drop_zeros) {
  const std::size_t point = text.find('.');
  std::string kept = text.substr(0, point + 1 + static_cast<std::size_t>(decimals));
  if (drop_zeros)
    while (!kept.empty() && kept.back() == '0') kept.pop_back();
  return kept;
}

// Zeros before the point where there is room, and no negative zero.
void final_touches(std::string& text, int max_chars, int decimals) {
  if (slen(text) == 0) text = "0";
  if (text[0] == '.' && max_chars - decimals >= 2) text.insert(0, "0");
  else if (text.starts_with("-.") && max_chars - decimals >= 3) text.insert(1, "0");
  if (text == "." || text == "-") text = "0";
  for (std::string_view zero : {"-0.", "-0", "-0.0", "-0.00"})
    if (text == zero) text.erase(0, 1);
}

}  // namespace

std::string io_itoc(int value) { return std::to_string(value); }

std::string io_ltoc(bool value) { return value ? ".TRUE." : ".FALSE."; }

std::string io_rtoc(float value) { return compact(value, real_positive, real_negative); }

std::string io_dtoc(double value) { return compact(value, double_positive, double_negative); }

void io_vtoc(float value, int max_chars, int decimals, bool keep_point, bool drop_zeros,
             bool exponent_allowed, bool& converted, std::string& text, int& status) {
  constexpr std::string_view position = "Subroutine IO_VTOC V0.1";
  if (st_bad(position, status)) return;
  if (max_chars < 1 || decimals < 0) {
    st_set(io_bad_xinteger, position, status);
    return;
  }
  if (decimals > max_chars) {
    st_set(io_bad_xrelation, position, status);
    return;
  }
  if (max_chars > io_vtoc_max_length) {
    st_set(io_bad_xlimit, position, status);
    return;
  }

  int integer_digits = decimals == 0 && !keep_point ? max_chars : max_chars - decimals - 1;
  if (value < 0) --integer_digits;
  const float magnitude = std::fabs(value);
  const bool fixed =
      (power_of_ten(-decimals) <= magnitude && magnitude <= power_of_ten(integer_digits) - 1) ||
      magnitude < 1.0e-31f || !exponent_allowed;

  if (!std::isfinite(value)) {
    converted = false;
  } else if (fixed) {
    converted = true;
    const double moved = nudged(value, 0.499 * std::pow(10.0, -decimals));
    text = kept_digits(fixed_digits(moved, 20), decimals, drop_zeros);
    if (!keep_point && !text.empty() && text.back() == '.') text.pop_back();
  } else {
    // The exponent is taken after the nudge, which may carry into the next
    // power of ten (999999 with two decimals is 1.00E6).
    const double moved =
        nudged(value, 0.4999 * std::pow(10.0, decimal_exponent(magnitude) - decimals));
    const int exponent = decimal_exponent(moved);
    const std::string exponent_text = io_itoc(exponent);
    const int needed = decimals + 2 + 1 + static_cast<int>(exponent_text.size()) + (value < 0);
    if (needed > max_chars) {
      converted = false;
    } else {
      converted = true;
      text = kept_digits(scientific_digits(moved, 20), decimals, drop_zeros) + "E" +
             exponent_text;
    }
  }
  final_touches(text, max_chars, decimals);
}
