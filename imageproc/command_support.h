// Shared pieces of the image processing commands: the argument checks, the
// prompts and warnings that go to the GUI or the terminal by a flag, and the
// fixed-width number fields of the printed lines.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "services/data_set.h"
#include "services/line_input.h"
#include "services/status.h"

// Status values of the image processing commands.
inline constexpr int vso_bad_one_row = vso_bad_xinteger;

// The data-set checks (vso_dimensions_ok, vso_region_ok, vso_full_region_ok)
// are in services/data_set.h.

// The memory arrays a result is written into; without them a warning and
// false (nothing is written, the status stays good).
bool vso_memory_arrays_ok(const VsoDataSet& memory, int& status);

// Marks the memory defined with a result over the region xs..xe by ys..ye
// and the title and labels of `current`; the caller sets the defined size,
// axes and pixel sizes.
void vso_frame_memory(const VsoDataSet& current, int xs, int ys, int xe, int ye,
                      VsoDataSet& memory);

// Prompts and warnings: with `gui` the graphical forms, else the terminal.
void vso_ask_real(bool gui, bool range_check, float lower, float upper, std::string_view prompt,
                  io_lines help, io_lines errors, float& value, int& status);
void vso_ask_integer(bool gui, bool range_check, int lower, int upper, std::string_view prompt,
                     io_lines help, io_lines errors, int& value, int& status);
void vso_ask_logical(bool gui, std::string_view prompt, io_lines help, io_lines errors,
                     bool& value, int& status);
void vso_warn(bool gui, io_lines lines, int& status);

// A line straight to the terminal, past the log file and the pager, whatever
// the status.
void vso_put_line(const std::string& line);

// Number fields: a value that does not fit the width is w asterisks.
// Iw: integer right-aligned.
std::string vso_field_i(long long value, int width);
// Fw.d: fixed point with d decimals.
std::string vso_field_f(double value, int width, int decimals);
// Ew.d: 0.d...dE+ee; with `scaled` (1P) one digit before the point and d
// after it.
std::string vso_field_e(double value, int width, int decimals, bool scaled = false);
// Gw.d: F(w-4).(d-k) and four blanks for 0.1 <= |x| < 10^d (k digits before
// the point after rounding), zero included; otherwise Ew.d (1P: scaled).
std::string vso_field_g(double value, int width, int decimals, bool scaled = false);
