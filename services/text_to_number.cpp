#include "services/text_to_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include "services/status.h"
#include "services/tokens.h"

namespace {

std::string_view without_leading_blanks(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : field.substr(first);
}

std::string_view take_digits(std::string_view& text) {
  std::size_t n = 0;
  while (n < text.size() && io_isdigit(text[n])) ++n;
  const std::string_view digits = text.substr(0, n);
  text.remove_prefix(n);
  return digits;
}

// A real field as the parts of its value.
struct RealField {
  bool negative = false;
  std::string_view integer;
  std::string_view fraction;
  bool exponent_negative = false;
  std::string_view exponent;
};

// Parses a real field: leading blanks, an optional sign, digits with an
// optional point (at least one digit), then optionally "E" or "D" (either
// case) with a signed or unsigned integer, or a sign directly followed by an
// integer. Blanks inside the field are refused.
std::optional<RealField> parse_real_field(std::string_view field) {
  std::string_view rest = without_leading_blanks(field);
  RealField f;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    f.negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  f.integer = take_digits(rest);
  if (!rest.empty() && rest.front() == '.') {
    rest.remove_prefix(1);
    f.fraction = take_digits(rest);
  }
  if (f.integer.empty() && f.fraction.empty()) return std::nullopt;
  if (rest.empty()) return f;
  const char marker = rest.front();
  if (marker == 'E' || marker == 'e' || marker == 'D' || marker == 'd') rest.remove_prefix(1);
  else if (marker != '+' && marker != '-') return std::nullopt;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    f.exponent_negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  f.exponent = take_digits(rest);
  if (f.exponent.empty() || !rest.empty()) return std::nullopt;
  return f;
}

// True when a value out of range is too small rather than too large: the
// decimal order of its leading digit is negative.
bool underflows(const RealField& f) {
  long long exponent = 0;
  for (char c : f.exponent) exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
  if (f.exponent_negative) exponent = -exponent;
  const std::size_t integer_first = f.integer.find_first_not_of('0');
  if (integer_first != std::string_view::npos)
    return exponent + static_cast<long long>(f.integer.size() - integer_first) <= 0;
  const std::size_t fraction_first = f.fraction.find_first_not_of('0');
  if (fraction_first == std::string_view::npos) return true;
  return exponent - static_cast<long long>(fraction_first) <= 0;
}

template <typename Real>
std::optional<Real> convert(const RealField& f) {
  std::string text(f.integer.empty() ? std::string_view("0") : f.integer);
  text += '.';
  text += f.fraction;
  if (!f.exponent.empty()) {
    text += f.exponent_negative ? "e-" : "e";
    text += f.exponent;
  }
  Real value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    if (!underflows(f)) return std::nullopt;
    value = 0;
  } else if (error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return f.negative ? -value : value;
}

// A float field of up to 14 characters is read straight into a float; a
// longer one at double precision and then rounded (the last bit may differ).
constexpr std::size_t single_field_limit = 14;

template <typename Real>
std::optional<Real> read_real_field(std::string_view field) {
  const std::optional<RealField> parsed = parse_real_field(field);
  if (!parsed) return std::nullopt;
  if constexpr (std::is_same_v<Real, float>) {
    if (field.size() <= single_field_limit) return convert<float>(*parsed);
    const std::optional<double> wide = convert<double>(*parsed);
    if (!wide || std::fabs(*wide) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*wide);
  } else {
    return convert<double>(*parsed);
  }
}

// The second form: a mantissa and an exponent split at the first "E", else
// the first "D", else "*10^" or "*10**"; a "%" ending the mantissa scales by
// 0.01, and the mantissa "PI" is 3.1415926.
template <typename Real>
std::optional<Real> read_real_words(std::string_view token, bool has_point) {
  const std::string copy = io_upper(token);
  std::string mantissa = copy;
  std::string exponent;
  bool has_exponent = false;
  const std::size_t e = copy.find('E');
  const std::size_t d = copy.find('D');
  const std::size_t star = copy.find('*');
  const std::size_t split = e != std::string::npos ? e : d;
  if (split != std::string::npos) {
    mantissa = copy.substr(0, split);
    exponent = copy.substr(split + 1);
    has_exponent = !exponent.empty();
  } else if (star != std::string::npos) {
    std::size_t marker_length = 0;
    if (copy.compare(star, 4, "*10^") == 0) marker_length = 4;
    else if (copy.compare(star, 5, "*10**") == 0) marker_length = 5;
    else return std::nullopt;
    mantissa = copy.substr(0, star);
    exponent = copy.substr(star + marker_length);
    // An exponent marker with nothing after it is an unfinished number.
    if (exponent.empty()) return std::nullopt;
    has_exponent = true;
  }
  const bool percent = !mantissa.empty() && mantissa.back() == '%';
  if (percent) mantissa.pop_back();
  if (mantissa == "PI") mantissa = "3.1415926";
  else if (!has_point && !mantissa.empty()) mantissa += '.';
  const std::string text = has_exponent ? mantissa + "e" + exponent : mantissa;
  if (text.empty()) return std::nullopt;
  std::optional<Real> value = read_real_field<Real>(text);
  if (value && percent) *value *= static_cast<Real>(0.01);
  return value;
}

template <typename Real>
void read_real(std::string_view token, bool& found, Real& value) {
  found = false;
  const std::string_view used = used_part(token);
  if (used.empty()) return;
  const bool has_point = used.find('.') != std::string_view::npos;
  std::optional<Real> result;
  if (has_point) result = read_real_field<Real>(used);
  if (!result) result = read_real_words<Real>(used, has_point);
  if (!result) return;
  value = *result;
  found = true;
}

struct LogicalWord {
  const char* word;
  bool value;
};

constexpr LogicalWord logical_words[] = {
    {"Y", true},      {"YES", true},    {"\"YES\"", true},  {"T", true},      {"TRUE", true},
    {"1", true},      {".TRUE.", true}, {"OUI", true},      {"YA", true},     {"N", false},
    {"NO", false},    {"NON", false},   {"\"NO\"", false},  {"F", false},     {"FALSE", false},
    {".FALSE.", false}, {"0", false},   {"NEIN", false},
};

// Logical words are compared over their first ten characters.
constexpr std::size_t logical_compare_length = 10;

}  // namespace

void io_tokti(std::string_view token, bool& found, int& value, int& status) {
  if (st_bad("Subroutine IO_TOKTI V0.1", status)) return;
  found = false;
  std::string_view field = without_leading_blanks(used_part(token));
  // from_chars takes a "-" but not a "+".
  if (!field.empty() && field.front() == '+') {
    field.remove_prefix(1);
    if (!field.empty() && field.front() == '-') return;
  }
  if (field.empty()) return;
  int result = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), result);
  if (error != std::errc{} || end != field.data() + field.size()) return;
  value = result;
  found = true;
}

void io_toktr(std::string_view token, bool& found, float& value, int& status) {
  if (st_bad("Subroutine IO_TOKTR V0.1", status)) return;
  read_real(token, found, value);
}

void io_toktd(std::string_view token, bool& found, double& value, int& status) {
  if (st_bad("Subroutine IO_TOKTD V0.1", status)) return;
  read_real(token, found, value);
}

void io_toktl(std::string_view token, bool& found, bool& value, int& status) {
  if (st_bad("Subroutine IO_TOKTL V0.1", status)) return;
  found = false;
  const std::string upper = io_upper(token);
  const std::string_view head = std::string_view(upper).substr(0, logical_compare_length);
  const std::string_view word = head.substr(0, static_cast<std::size_t>(slen(head)));
  for (const LogicalWord& w : logical_words) {
    if (word == w.word) {
      value = w.value;
      found = true;
      return;
    }
  }
}
