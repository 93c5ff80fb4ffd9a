// Numbers as the texts of messages and fixed-width fields. Two kinds: the
// "text" routines right-align in at least `width` characters and grow when
// the number needs more (printf's "%*d" way); the "field" routines keep the
// width and fill it with asterisks when the number does not fit (the
// Fortran edit way).
#pragma once

#include <string>

// An integer right-aligned in at least `width` characters ("%*lld").
std::string io_integer_text(long long value, int width);

// `decimals` digits after the point, right-aligned in at least `width`
// characters ("%*.*f"; at most 63 characters).
std::string io_fixed_text(double value, int width, int decimals);

// One digit before the point, `decimals` after and the exponent, as
// 1.23450E-02, right-aligned in at least `width` characters ("%*.*E"; at
// most 63 characters).
std::string io_scientific_text(double value, int width, int decimals);

// An integer in exactly `width` characters, or `width` asterisks.
std::string io_integer_field(long long value, int width);

// Fixed point with `decimals` decimals in exactly `width` characters, or
// `width` asterisks.
std::string io_fixed_field(double value, int width, int decimals);
