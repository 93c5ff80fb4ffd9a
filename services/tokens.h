// Tokens and text utilities.
//
// Texts are std::string. The used length of a text is its length without
// trailing blanks, NUL, TAB, LF and CR; positions are 1-based.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

// Used length of a text.
int slen(std::string_view text);

// The used part of a text (a view into it).
std::string_view used_part(std::string_view text);

// The used part of a text as a string of its own.
std::string used_text(std::string_view text);

// Position (counted in the whole text) of the first occurrence of `search`,
// all of it, at or after `start`; 0 when there is none or when `start` lies
// beyond the used length of the text.
int sindex(std::string_view text, int start, std::string_view search);

// The used part of a text with "a".."z" turned to "A".."Z"; other bytes as
// they are.
std::string io_upper(std::string_view text);

// The used part of a text with "A".."Z" turned to "a".."z".
std::string io_lower(std::string_view text);

// True for "0" to "9" only.
bool io_isdigit(char c);

// How many of the first n characters of the text equal c (0 when n < 1).
int io_occurences(char c, int n, std::string_view text);

// The separator table: the first io_separators characters of io_cseparators
// divide tokens. Runs of separators of any length divide, so no token is
// empty.
inline constexpr int io_max_separators = 256;
extern int io_separators;
extern std::array<char, io_max_separators> io_cseparators;

// Sets the separator table to blank, comma, TAB.
void io_def_separators(int& status);

// The next token at or after `start`: found is true, the token is copied and
// end_position is the position of its last character (go on from
// end_position + 1). Nothing is left: found is false, the rest untouched.
void io_token(std::string_view text, int start, bool& found, std::string& token,
              int& end_position, int& status);

// Splits the whole text into tokens (each cut to 132 characters), storing at
// most max_tokens of them in tokens[0 ..]; elements beyond num_tokens are left
// as they were. all_returned is false when tokens were left over. Refuses
// max_tokens below 1, or above the size of `tokens`, with 10001.
void io_tokens(std::string_view text, int max_tokens, bool& all_returned, int& num_tokens,
               std::span<std::string> tokens, int& status);

// One step of the apostrophe state of a scan over a quoted text: call it at
// each apostrophe met at `position` of a text of `length` characters; both
// flags start false at the beginning of every scan. A doubled apostrophe
// inside a quoted text stands for one apostrophe: the first of the pair sets
// `doubled` (the text goes on), the second clears it.
void io_eval_string(int length, std::string_view text, int position, bool& doubled,
                    bool& inside);

// Unquotes the first `length` characters of a text that begins and ends with
// an apostrophe: the text becomes what lies between them, a doubled
// apostrophe giving one and a single one dropped; `length` becomes its
// length. Any other text is left unchanged.
void io_quotedstring(int& length, std::string& text, int& status);

// Parses "keyword = value", "keyword(i) = value" or "keyword(i, j) = value";
// absent subscripts are 0. found is false for a line shorter than 3
// characters, without "=", with an unclosed bracket or a subscript that is no
// integer.
void io_parsekeywordvalue(std::string_view text, bool& found, std::string& keyword,
                          int& subscript1, int& subscript2, std::string& value, int& status);
