/*
 * Tests whether the memory can take a result, gives it a region and texts, sends questions and
 * warnings to the GUI or the terminal, and turns numbers into fixed-width text. The question
 * functions choose by a flag and pass the caller's value and status straight on. In the number
 * fields, significant does the rounding, exponent_text writes the exponent and fitted sets the
 * width. Nothing is kept between calls.
 */
#include "imageproc/command_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/messages.h"
#include "gui/value_input.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

// Variances are not tested, since a result can do without them; a caller that writes them must
// test that pointer itself.
bool vso_memory_arrays_ok(const VsoDataSet& memory, int& status) {
  if (memory.data != nullptr && memory.x_axis != nullptr && memory.y_axis != nullptr) return true;
  io_write("WARNING: The memory arrays do not exist; nothing was written into the memory", status);
  return false;
}

// Changes the description only. The caller must fill the region itself, as the memory counts as
// defined from here on.
void vso_frame_memory(const VsoDataSet& current, int xs, int ys, int xe, int ye,
                      VsoDataSet& memory) {
  memory.xstrelm = xs;
  memory.ystrelm = ys;
  memory.xendelm = xe;
  memory.yendelm = ye;
  memory.title = current.title;
  memory.xlabel = current.xlabel;
  memory.ylabel = current.ylabel;
  memory.zlabel = current.zlabel;
  memory.defined = true;
}

void vso_ask_real(bool gui, bool range_check, float lower, float upper, std::string_view prompt,
                  io_lines help, io_lines errors, float& value, int& status) {
  if (gui)
    gs_inpr(range_check, lower, upper, true, prompt, help, errors, value, status);
  else
    io_inpr(range_check, lower, upper, true, prompt, help, errors, value, status);
}

void vso_ask_integer(bool gui, bool range_check, int lower, int upper, std::string_view prompt,
                     io_lines help, io_lines errors, int& value, int& status) {
  if (gui)
    gs_inpi(range_check, lower, upper, true, prompt, help, errors, value, status);
  else
    io_inpi(range_check, lower, upper, true, prompt, help, errors, value, status);
}

void vso_ask_logical(bool gui, std::string_view prompt, io_lines help, io_lines errors,
                     bool& value, int& status) {
  if (gui)
    gs_inpl(false, false, true, true, prompt, help, errors, value, status);
  else
    io_inpl(false, false, true, true, prompt, help, errors, value, status);
}

void vso_warn(bool gui, io_lines lines, int& status) {
  if (gui) {
    gs_fwarning(lines, status);
    return;
  }
  for (const std::string& line : lines) io_write(line, status);
}

void vso_put_line(const std::string& line) {
  // A local good status stands in for the caller's, so an earlier error is not passed on and a
  // failed write is not reported.
  int said = st_good_value;
  io_put(line + "\n", said);
}

namespace {

std::string fitted(const std::string& text, int width) {
  // Asterisks keep the columns aligned without showing a cut number: 12345 in width 3 gives ***,
  // while 42 in width 5 gets three leading blanks.
  if (static_cast<int>(text.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// Digits of |value| rounded to `digits` significant figures and the decimal
// exponent e of the rounded value (d.ddd x 10^e).
void significant(double value, int digits, std::string& mantissa, int& exponent) {
  char buffer[64];
  // Rounding comes before the exponent is read, so a carry is counted: 9.996 to 3 digits prints as
  // 1.00e+01, giving digits 100 and exponent 1.
  std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, std::fabs(value));
  const std::string text = buffer;
  const std::size_t e = text.find('e');
  mantissa.clear();
  for (std::size_t i = 0; i < e; ++i)
    if (text[i] != '.') mantissa += text[i];
  exponent = std::atoi(text.c_str() + e + 1);
}

std::string exponent_text(int exponent) {
  char buffer[16];
  // Both forms take four characters, so the layout holds: 5 gives E+05, while 100 gives +100
  // without the E.
  if (std::abs(exponent) <= 99)
    std::snprintf(buffer, sizeof buffer, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  else
    std::snprintf(buffer, sizeof buffer, "%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return buffer;
}

}  // namespace

std::string vso_field_i(long long value, int width) { return fitted(std::to_string(value), width); }

std::string vso_field_f(double value, int width, int decimals) {
  if (!std::isfinite(value)) return fitted(std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf", width);
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // A negative value that rounds to zero is written without its sign.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return fitted(text, width);
}

std::string vso_field_e(double value, int width, int decimals, bool scaled) {
  if (!std::isfinite(value)) return fitted(std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf", width);
  std::string text = value < 0.0 ? "-" : "";
  std::string digits;
  int exponent = 0;
  if (scaled) {
    significant(value, decimals + 1, digits, exponent);
    if (value == 0.0) exponent = 0;
    text += digits.substr(0, 1) + "." + digits.substr(1) + exponent_text(exponent);
  } else {
    significant(value, decimals, digits, exponent);
    // Moving the point in front of the first digit raises the exponent by one: 1234 with 4
    // decimals becomes 0.1234E+04. Zero keeps E+00.
    text += "0." + digits + exponent_text(value == 0.0 ? 0 : exponent + 1);
  }
  return fitted(text, width);
}

std::string vso_field_g(double value, int width, int decimals, bool scaled) {
  if (!std::isfinite(value)) return fitted(std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf", width);
  int before = 1;  // digits before the point in the fixed form
  if (value != 0.0) {
    std::string digits;
    int exponent = 0;
    significant(value, decimals, digits, exponent);
    // Taken from the rounded value: 0.09996 with 3 decimals rounds to 0.100, so before is 0 and
    // the fixed form is used.
    before = exponent + 1;
  }
  // Digits before the point come off the decimals, so the significant figures stay the same: 12.34
  // with width 12 and 4 decimals has before = 2 and becomes F8.2 plus four blanks.
  if (value == 0.0 || (before >= 0 && before <= decimals))
    return vso_field_f(value, width - 4, decimals - (value == 0.0 ? 1 : before)) + "    ";
  return vso_field_e(value, width, decimals, scaled);
}
