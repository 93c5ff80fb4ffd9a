// Text-to-number conversion: the number readers of the command language.
//
// Each reads one token up to its used length and sets found true with the
// value, or found false (value untouched) when the token is not a value of
// its kind; failure never touches the status.
#pragma once

#include <string_view>

// An integer field: leading blanks, an optional sign, decimal digits, within
// the 4-byte signed range.
void io_tokti(std::string_view token, bool& found, int& value, int& status);
