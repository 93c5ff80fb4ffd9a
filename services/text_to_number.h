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

// A real: a field of leading blanks, optional sign, digits with or without a
// point and an optional exponent ("E" or "D" and an integer, or a sign and an
// integer as in "1.5+3"); else a mantissa with "E", "D", "*10^" or "*10**"
// and an integer exponent, a mantissa ending in "%" (hundredths) or the word
// "PI" (3.1415926). A value beyond the range of a float is refused; one too
// small for it becomes 0.
void io_toktr(std::string_view token, bool& found, float& value, int& status);

// The same forms at double precision.
void io_toktd(std::string_view token, bool& found, double& value, int& status);

// A yes or no word, any case: Y YES "YES" T TRUE 1 .TRUE. OUI YA are true,
// N NO NON "NO" F FALSE .FALSE. 0 NEIN false.
void io_toktl(std::string_view token, bool& found, bool& value, int& status);
