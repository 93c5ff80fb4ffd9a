// Number-to-text conversion: the number writers of the command language.
//
// Fixed form w.d: rounded to d decimals, right-aligned in w characters, no
// zero before the point (0.5 in 8.6 is " .500000"). Scientific form w.d: one
// non-zero digit, the point, d decimals, "E", the exponent's sign and at
// least two digits ("1.500000E-05"). A text that needs more than w characters
// is written whole.
#pragma once

#include <string>

// The decimal digits, with "-" for a negative value.
std::string io_itoc(int value);

// ".TRUE." or ".FALSE.".
std::string io_ltoc(bool value);

// A float in few characters with seven significant digits: "0.0" for zero,
// fixed 8.6 to 8.2 (negative 9.6 to 9.2) chosen by size between 0.1 and
// 1.0E5, else scientific 12.6 (negative 13.6).
std::string io_rtoc(float value);

// A double with eight to ten significant digits: "0.0" for zero, fixed 11.9
// to 11.7 (negative 13.9 to 12.7) chosen by size between 0.1 and 1000, else
// scientific 14.7. The size limits are floats, so 0.1 itself is below 0.1.
std::string io_dtoc(double value);

// The longest text io_vtoc writes into.
inline constexpr int io_vtoc_max_length = 80;

// A float in at most max_chars characters with up to `decimals` decimals, cut
// after 0.499 of the last decimal is added; in scientific form ("5.00E-3")
// only when exponent_allowed and the fixed form does not fit. drop_zeros
// removes trailing zeros, keep_point keeps a point left at the end. converted
// is false (text unchanged) when the scientific form does not fit. Refuses
// max_chars < 1 or decimals < 0 (10017), decimals > max_chars (10013) and
// max_chars > io_vtoc_max_length (10009).
void io_vtoc(float value, int max_chars, int decimals, bool keep_point, bool drop_zeros,
             bool exponent_allowed, bool& converted, std::string& text, int& status);
