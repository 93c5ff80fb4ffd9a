// Fixed-width text fields of the text formats: an integer in w characters
// (Iw), fixed point with d decimals (Fw.d, d = 0 giving the rounded whole
// number and a point), scientific with one digit before the point (1PEw.d),
// and the general form (Gw.d, or 1PGw.d). Each is right-aligned in its width;
// a value that does not fit is written as w asterisks. The appenders add to
// `out` without allocating beyond its growth.
#pragma once

#include <cstdint>
#include <string>

void fio_append_i(std::string& out, std::int64_t value, int width);
void fio_append_f(std::string& out, double value, int width, int decimals);
void fio_append_e(std::string& out, double value, int width, int decimals);
// scale_one: the 1P form (one digit before the point in the scientific case).
void fio_append_g(std::string& out, double value, int width, int digits, bool scale_one);

// The same, as a fresh text.
std::string fio_field_i(std::int64_t value, int width);
std::string fio_field_f(double value, int width, int decimals);
std::string fio_field_e(double value, int width, int decimals);
std::string fio_field_g(double value, int width, int digits, bool scale_one);

// Rounds half away from zero (2.5 to 3, -2.5 to -3).
double fio_round_half_away(double value);
