/*
 * Turns integers and reals into text fields of a given width, right-aligned, with asterisks where
 * a value does not fit or is not finite. The append functions do the work and extend the caller's
 * string, so a line can be built field by field; the field functions return one field as a new
 * string. Digits are made by snprintf in a local buffer, and put then aligns them.
 */
#include "formats/codecs/fixed_fields.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Right-aligns `text` (length n) in `width`, or fills the width with
// asterisks when it does not fit.
void put(std::string& out, const char* text, int n, int width) {
  if (n > width) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  out.append(static_cast<std::size_t>(width - n), ' ');
  out.append(text, static_cast<std::size_t>(n));
}

// Scientific digits: "d.dddE+xx"; a three-digit exponent loses its "E" as
// the fields of fixed width do.
int scientific(char* buffer, std::size_t size, double value, int decimals) {
  int n = std::snprintf(buffer, size, "%.*E", decimals, value);
  char* e = std::strchr(buffer, 'E');
  // "E+05" has four characters and "E+100" five, so only the longer form is changed: 1.5E+100
  // becomes 1.5+100. The move takes the terminating NUL along.
  if (e != nullptr && std::strlen(e) > 4) {
    std::memmove(e, e + 1, std::strlen(e));
    --n;
  }
  return n;
}

}  // namespace

double fio_round_half_away(double value) { return std::round(value); }

void fio_append_i(std::string& out, std::int64_t value, int width) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  put(out, buffer, n, width);
}

void fio_append_f(std::string& out, double value, int width, int decimals) {
  // The largest double has 309 digits before the point, hence the size.
  char buffer[400];
  if (!std::isfinite(value)) return out.append(static_cast<std::size_t>(width), '*'), void();
  // With no decimals, printf would round 2.5 to the even 2; rounding first gives 3, and "#" keeps
  // the point, as in "3.".
  const int n = decimals == 0
                    ? std::snprintf(buffer, sizeof buffer, "%#.0f", std::round(value))
                    : std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  put(out, buffer, n, width);
}

void fio_append_e(std::string& out, double value, int width, int decimals) {
  char buffer[64];
  if (!std::isfinite(value)) return out.append(static_cast<std::size_t>(width), '*'), void();
  put(out, buffer, scientific(buffer, sizeof buffer, value, decimals), width);
}

void fio_append_g(std::string& out, double value, int width, int digits, bool scale_one) {
  char buffer[400];
  // This must come first: an infinity prints without an "E", and the search for the exponent below
  // would return null.
  if (!std::isfinite(value)) return out.append(static_cast<std::size_t>(width), '*'), void();
  // The value rounded to `digits` significant digits decides the form.
  int exponent = 0;
  if (value != 0.0) {
    // Reading the exponent from the rounded text matters at a power of ten: 9.9996 with 4 digits
    // gives 1.000E+01, so it is written as 10.00 and not 10.000.
    std::snprintf(buffer, sizeof buffer, "%.*E", digits - 1, value);
    exponent = std::atoi(std::strchr(buffer, 'E') + 1);
  }
  const int before = exponent + 1;  // digits before the point in fixed form
  if (value == 0.0 || (before >= 0 && before <= digits)) {
    const int decimals = value == 0.0 ? digits - 1 : digits - before;
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    if (width < 4) return put(out, buffer, n, width);
    // The last four columns stay blank where the other form has its exponent: 10.00 in width 12
    // has three blanks before it and four after.
    put(out, buffer, n, width - 4);
    if (static_cast<int>(out.size()) > 0 && out.back() == '*' && n > width - 4) {
      out.append(4, '*');
      return;
    }
    out.append(4, ' ');
    return;
  }
  if (scale_one) return put(out, buffer, scientific(buffer, sizeof buffer, value, digits), width);
  // 0.ddddE+xx: the mantissa below one.
  char digits_text[64];
  // One decimal fewer, since the leading digit moves behind the point: 12345678 with 4 digits
  // gives 1.235E+07, then 0.1235E+08.
  scientific(digits_text, sizeof digits_text, value, digits - 1);
  std::string text = value < 0 ? "-0." : "0.";
  for (const char* p = digits_text; *p != 'E' && *p != '\0'; ++p)
    if (*p >= '0' && *p <= '9') text += *p;
  const int e = exponent + 1;
  char tail[16];
  // Either tail is four characters long, chosen after the shift by one: an exponent of 99 becomes
  // "+100".
  std::snprintf(tail, sizeof tail, std::abs(e) >= 100 ? "%+04d" : "E%+03d", e);
  text += tail;
  put(out, text.data(), static_cast<int>(text.size()), width);
}

std::string fio_field_i(std::int64_t value, int width) {
  std::string out;
  fio_append_i(out, value, width);
  return out;
}
std::string fio_field_f(double value, int width, int decimals) {
  std::string out;
  fio_append_f(out, value, width, decimals);
  return out;
}
std::string fio_field_e(double value, int width, int decimals) {
  std::string out;
  fio_append_e(out, value, width, decimals);
  return out;
}
std::string fio_field_g(double value, int width, int digits, bool scale_one) {
  std::string out;
  fio_append_g(out, value, width, digits, scale_one);
  return out;
}
