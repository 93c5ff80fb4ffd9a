// Tokens and text utilities.
//
// Texts are std::string. The used length of a text is its length without
// trailing blanks, NUL, TAB, LF and CR; positions are 1-based.
#pragma once

#include <string>
#include <string_view>

// Used length of a text.
int slen(std::string_view text);

// Sets the separator table to blank, comma, TAB.
void io_def_separators(int& status);
