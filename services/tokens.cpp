/*
 * Splits command text into tokens and does the text work around that: trimming, case mapping,
 * searching, unquoting and parsing assignments. slen decides where a text ends for most of it, and
 * next_token does the splitting for both io_token and io_tokens, reading the shared separator
 * table. Indexes are 0-based inside and positions 1-based at the interface, so conversions by one
 * sit at the edges. Routines that take a status return at once when st_bad reports it bad, leaving
 * their outputs as they were.
 */
#include "services/tokens.h"

#include <algorithm>

#include "services/line_input.h"
#include "services/status.h"
#include "services/text_to_number.h"

// Filled before the status set-up runs too, so tokens can be taken at any time.
int io_separators = 3;
std::array<char, io_max_separators> io_cseparators{' ', ',', '\t'};

namespace {

constexpr std::size_t max_token_length = 132;

// Searches only the table entries in use. The clamp keeps the search inside the array whatever
// count the public io_separators holds; with 0 in use nothing separates, and the whole used text
// is one token.
bool is_separator(char c) {
  const auto in_use = io_cseparators.begin() + std::clamp(io_separators, 0, io_max_separators);
  return std::find(io_cseparators.begin(), in_use, c) != in_use;
}

char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The used part of a text with each byte mapped.
template <typename Map>
std::string mapped(std::string_view text, Map map) {
  std::string result(text.substr(0, static_cast<std::size_t>(slen(text))));
  std::transform(result.begin(), result.end(), result.begin(), map);
  return result;
}

// The 0-based index range [first, last) of the next token at or after the
// 0-based index `from`, within the used length n; first == last when none.
struct TokenRange {
  std::size_t first;
  std::size_t last;
};

// Skips separators, then runs to the next one or to n. In "a,, b" from index 1 it passes indexes 1
// to 3 and returns {4, 5}; with only separators left both ends equal n.
TokenRange next_token(std::string_view text, std::size_t from, std::size_t n) {
  std::size_t first = from;
  while (first < n && is_separator(text[first])) ++first;
  std::size_t last = first;
  while (last < n && !is_separator(text[last])) ++last;
  return {first, last};
}

// The used part of text[first, last).
std::string_view trimmed(std::string_view text, std::size_t first, std::size_t last) {
  if (first >= last) return {};
  const std::string_view part = text.substr(first, last - first);
  return part.substr(0, static_cast<std::size_t>(slen(part)));
}

}  // namespace

int slen(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0) {
    const char c = text[n - 1];
    if (c != ' ' && c != '\0' && c != '\t' && c != '\n' && c != '\r') break;
    --n;
  }
  return static_cast<int>(n);
}

std::string_view used_part(std::string_view text) {
  return text.substr(0, static_cast<std::size_t>(slen(text)));
}

std::string used_text(std::string_view text) { return std::string(used_part(text)); }

int sindex(std::string_view text, int start, std::string_view search) {
  const int from = std::max(start, 1);
  // Only the start is held to the used length; the search runs over the whole text, so a match may
  // take in trailing blanks: "B " is found at 3 in "A B  ".
  if (from > slen(text)) return 0;
  const std::size_t at = text.find(search, static_cast<std::size_t>(from - 1));
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string io_upper(std::string_view text) { return mapped(text, to_upper); }

std::string io_lower(std::string_view text) { return mapped(text, to_lower); }

bool io_isdigit(char c) { return c >= '0' && c <= '9'; }

int io_occurences(char c, int n, std::string_view text) {
  if (n < 1) return 0;
  const std::string_view part = text.substr(0, std::min(static_cast<std::size_t>(n), text.size()));
  return static_cast<int>(std::count(part.begin(), part.end(), c));
}

void io_def_separators(int& status) {
  if (st_bad("Subroutine IO_DEF_SEPARATORS V0.1", status)) return;
  io_cseparators.fill(' ');
  io_cseparators[0] = ' ';
  io_cseparators[1] = ',';
  io_cseparators[2] = '\t';
  io_separators = 3;
}

void io_token(std::string_view text, int start, bool& found, std::string& token,
              int& end_position, int& status) {
  if (st_bad("Subroutine IO_TOKEN V0.1", status)) return;
  found = false;
  const auto n = static_cast<std::size_t>(slen(text));
  const auto from = static_cast<std::size_t>(std::max(start, 1) - 1);
  if (from >= n) return;
  const TokenRange range = next_token(text, from, n);
  if (range.first == range.last) return;
  token.assign(text.substr(range.first, range.last - range.first));
  // The 0-based index past the token equals the 1-based position of its last character: CD in
  // "AB,CD" spans {3, 5}, giving 5.
  end_position = static_cast<int>(range.last);
  found = true;
}

void io_tokens(std::string_view text, int max_tokens, bool& all_returned, int& num_tokens,
               std::span<std::string> tokens, int& status) {
  if (st_bad("Subroutine IO_TOKENS V0.1", status)) return;
  if (max_tokens < 1 || static_cast<std::size_t>(max_tokens) > tokens.size()) {
    st_set(io_bad_xdim, "Subroutine IO_TOKENS V0.1", status);
    return;
  }
  num_tokens = 0;
  all_returned = true;
  const auto n = static_cast<std::size_t>(slen(text));
  std::size_t from = 0;
  while (from < n) {
    // Looked up before the limit is tested, so separators at the end are not taken for a leftover
    // token: "A,B," with a limit of 2 still reports all returned.
    const TokenRange range = next_token(text, from, n);
    if (range.first == range.last) break;
    if (num_tokens == max_tokens) {
      all_returned = false;
      break;
    }
    tokens[static_cast<std::size_t>(num_tokens++)].assign(
        text.substr(range.first, std::min(range.last - range.first, max_token_length)));
    // Goes on from the real end of the token, so what was cut off beyond 132 characters does not
    // come back as another token.
    from = range.last;
  }
}

void io_eval_string(int length, std::string_view text, int position, bool& doubled,
                    bool& inside) {
  // The order of the tests matters: a pending pair must be completed before the next character is
  // looked at, or the second apostrophe of three in a row would start a new pair. `position` is
  // 1-based, so text[position] is the character after the apostrophe.
  if (!inside) {
    inside = true;
  } else if (doubled) {
    doubled = false;
  } else if (position >= length) {
    inside = false;
  } else if (static_cast<std::size_t>(position) < text.size() &&
             text[static_cast<std::size_t>(position)] == '\'') {
    doubled = true;
  } else {
    inside = false;
  }
}

void io_quotedstring(int& length, std::string& text, int& status) {
  if (st_bad("Subroutine IO_QUOTEDSTRING V0.1", status)) return;
  const int n = std::min(length, static_cast<int>(text.size()));
  if (n < 1 || text[0] != '\'' || text[static_cast<std::size_t>(n - 1)] != '\'') return;
  bool doubled = false;
  bool inside = false;
  io_eval_string(n, text, 1, doubled, inside);
  std::string unquoted;
  // Visits what lies between the outer apostrophes. In 'IT''S' (length 7) the one at 4 sets
  // doubled and is kept, the one at 5 clears it and is dropped, giving IT'S and length 4.
  for (int p = 2; p < n; ++p) {
    const char c = text[static_cast<std::size_t>(p - 1)];
    if (c != '\'') {
      unquoted += c;
      continue;
    }
    io_eval_string(n, text, p, doubled, inside);
    if (doubled) unquoted += c;
  }
  text = std::move(unquoted);
  length = static_cast<int>(text.size());
}

void io_parsekeywordvalue(std::string_view text, bool& found, std::string& keyword,
                          int& subscript1, int& subscript2, std::string& value, int& status) {
  if (st_bad("Subroutine IO_PARSEKEYWORDVALUE V0.1", status)) return;
  found = false;
  const auto n = static_cast<std::size_t>(slen(text));
  const std::size_t equals = text.substr(0, n).find('=');
  if (n < 3 || equals == std::string_view::npos) return;

  const int start = io_start(text);
  const std::size_t key_first = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
  const std::size_t value_first = text.find_first_not_of(' ', equals + 1);
  // npos is the largest index value, so the test against n also covers a "=" with nothing but
  // blanks after it, which gives an empty value.
  value.assign(value_first < n ? text.substr(value_first, n - value_first) : std::string_view{});
  subscript1 = 0;
  subscript2 = 0;

  // Brackets count only before the first "=", so those in the value are left alone.
  const std::string_view before = text.substr(0, equals);
  const std::size_t open = before.find('(');
  if (open == std::string_view::npos) {
    keyword.assign(trimmed(text, key_first, equals));
    found = true;
    return;
  }
  keyword.assign(trimmed(text, key_first, open));
  const std::size_t close = before.find(')', open + 1);
  if (close == std::string_view::npos) return;
  const std::size_t comma = before.substr(0, close).find(',', open + 1);
  if (comma == std::string_view::npos) {
    io_tokti(text.substr(open + 1, close - open - 1), found, subscript1, status);
    return;
  }
  // "AXIS(2, 7) = 5" passes "2" and then " 7", whose leading blank io_tokti accepts. found ends as
  // the result of the last subscript read; keyword and value are already written even when it is
  // false.
  io_tokti(text.substr(open + 1, comma - open - 1), found, subscript1, status);
  if (found) io_tokti(text.substr(comma + 1, close - comma - 1), found, subscript2, status);
}
