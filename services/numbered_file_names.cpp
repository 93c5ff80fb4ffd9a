#include "services/numbered_file_names.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "services/directories.h"
#include "services/file_names.h"
#include "services/status.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

// The longest number text that is read.
constexpr std::size_t max_number_text = 20;

// Decimal text of a value with zeros put after its sign until it has at
// least `width` characters.
std::string padded_number(std::int64_t value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  const std::size_t sign = value < 0 ? 1 : 0;
  if (width > 0 && digits.size() + sign < static_cast<std::size_t>(width))
    digits.insert(0, static_cast<std::size_t>(width) - sign - digits.size(), '0');
  return (sign != 0 ? "-" : "") + digits;
}

bool read_number(std::string_view text, int& value, int& status) {
  bool found = false;
  io_tokti(text.substr(0, max_number_text), found, value, status);
  return found;
}

// Splits an ending at its first ".": what precedes it, and the rest.
void split_ending(std::string_view ending, std::string& postfix, std::string& extension) {
  const std::size_t dot = ending.find('.');
  postfix = std::string(ending.substr(0, dot));
  extension = dot == std::string_view::npos ? std::string() : std::string(ending.substr(dot));
}

}  // namespace

void io_filesequence(std::string_view first_name, std::string_view last_name, int& result,
                     int& start, int& end, int& step, std::string& prefix, bool& variable_width,
                     int& num_digits, std::string& postfix, std::string& extension, int& status) {
  if (st_bad("Subroutine IO_FILESEQUENCE V0.3", status)) return;
  const std::string_view f = used_part(first_name);
  const std::string_view g = used_part(last_name);
  result = -1;
  if (f.empty() || g.empty()) return;

  if (f == g) {
    // A series of one file.
    const std::size_t dot = f.find('.');
    prefix = std::string(f.substr(0, dot));
    extension = dot == std::string_view::npos || dot + 1 == f.size() ? std::string()
                                                                     : std::string(f.substr(dot));
    start = end = step = 1;
    postfix.clear();
    variable_width = false;
    num_digits = 0;
    result = 0;
    return;
  }

  // 1-based character access, as the positions below are counted.
  const auto F = [&](std::size_t k) { return f[k - 1]; };
  const auto G = [&](std::size_t k) { return g[k - 1]; };
  const auto digit = [](char c) { return io_isdigit(c); };
  const std::size_t m = f.size();
  const std::size_t n = g.size();
  const std::size_t shorter = std::min(m, n);

  // P shared leading characters, S shared trailing characters.
  std::size_t p = 0;
  while (p < shorter && F(p + 1) == G(p + 1)) ++p;
  std::size_t s = 0;
  while (s < shorter && F(m - s) == G(n - s)) ++s;

  if (p + s < m) {
    // Digits at the start of the shared ending belong to the number.
    while (s > 0 && digit(F(m - s + 1))) --s;
  } else if (s > 0) {
    // The shared parts overlap in the first name: the ending starts after
    // the digits that follow the prefix in both names.
    std::size_t k = p + 1;
    while (k <= m && k + n > m && F(k) == G(k + n - m) && digit(F(k))) ++k;
    s = m - k + 1;
  }
  // Digits at the end of the shared beginning belong to the number; the
  // first character always stays in the prefix.
  while (p > 1 && digit(F(p)) && digit(G(p))) --p;

  // Both names must keep a number part between prefix and ending.
  if (p + s >= m || p + s >= n) return;
  const std::string_view start_text = f.substr(p, m - s - p);
  const std::string_view end_text = g.substr(p, n - s - p);
  int first_number = 0;
  int last_number = 0;
  if (!read_number(start_text, first_number, status)) return;
  if (!read_number(end_text, last_number, status)) return;

  prefix = std::string(f.substr(0, p));
  start = first_number;
  end = last_number;
  step = start > end ? -1 : 1;
  if (start_text.size() == end_text.size()) {
    variable_width = false;
    num_digits = static_cast<int>(start_text.size());
  } else {
    variable_width = true;
  }
  split_ending(f.substr(m - s), postfix, extension);
  result = 0;
}

void io_filename(std::string_view prefix, int number, bool fixed_width, int num_digits,
                 std::string_view postfix, int& result, std::string& file_name, int& status) {
  static constexpr const char* position = "Subroutine IO_FILENAME V0.2";
  if (st_bad(position, status)) return;
  if (fixed_width && num_digits < 0) {
    st_set(io_bad_xinteger, position, status);
    return;
  }
  std::string number_text;
  if (!fixed_width) {
    number_text = padded_number(number, 0);
  } else if (num_digits > 0) {
    number_text = padded_number(number, num_digits);
    if (number_text.size() > static_cast<std::size_t>(num_digits)) {
      result = -1;
      return;
    }
  }
  file_name = std::string(used_part(prefix)) + number_text + std::string(used_part(postfix));
  result = 0;
}

void io_newfilename(std::string_view file_name, int increment, int existence_mode, int& result,
                    std::string& new_file_name, int& status) {
  if (st_bad("Subroutine IO_NEWFILENAME V0.4", status)) return;
  std::string directory;
  std::string file_part;
  io_dirpath(file_name, directory, status);
  io_nodirpath(file_name, file_part, status);
  // A name without any "." is all base name; otherwise the base and the
  // extension lie either side of its last ".".
  std::string base = file_part;
  std::string extension;
  if (file_part.find('.') != std::string::npos) {
    io_noextension(file_part, base, status);
    io_extension(file_part, extension, status);
  }
  if (base.size() < 2) {
    result = 2;
    return;
  }

  // The last run of digits that does not begin the base name.
  std::size_t run_end = base.size();
  while (run_end > 1 && !io_isdigit(base[run_end - 1])) --run_end;
  std::size_t run_start = run_end;
  while (run_start > 0 && io_isdigit(base[run_start - 1])) --run_start;
  if (run_end <= 1 || run_start == 0) {
    result = 3;
    return;
  }
  const std::string_view number_text =
      std::string_view(base).substr(run_start, run_end - run_start);
  int value = 0;
  if (!read_number(number_text, value, status) || number_text.size() > max_number_text) {
    result = 4;
    return;
  }
  const std::int64_t new_value = static_cast<std::int64_t>(value) + increment;
  if (new_value < std::numeric_limits<int>::min() || new_value > std::numeric_limits<int>::max()) {
    result = 4;
    return;
  }
  // Leading zeros make the width fixed: 007 keeps three characters.
  const bool fixed =
      number_text.size() > std::to_string(std::abs(static_cast<std::int64_t>(value))).size();
  const std::string new_number =
      padded_number(new_value, fixed ? static_cast<int>(number_text.size()) : 0);

  new_file_name = directory;
  if (!new_file_name.empty() && new_file_name.back() != io_path_separator())
    new_file_name += io_path_separator();
  new_file_name += base.substr(0, run_start) + new_number + base.substr(run_end);
  if (!extension.empty()) new_file_name += "." + extension;

  result = 0;
  if (existence_mode == 1 || existence_mode == 2 || existence_mode == 4) {
    bool exists = false;
    int kind = 0;
    int exist_result = 0;
    io_fileexist(new_file_name, exists, kind, exist_result, status);
    if (exists != (existence_mode != 4)) result = 7;
  }
}
