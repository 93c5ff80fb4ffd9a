// Parameter forms: a group of typed variables shown with their values and
// changed in any order until "O.K." or "CANCEL".
#pragma once

#include <span>
#include <string>

#include "services/line_input.h"

// Form variable types.
inline constexpr int gs_form_integer = 1;
inline constexpr int gs_form_logical = 2;
inline constexpr int gs_form_real = 3;
inline constexpr int gs_form_text = 4;

// Runs the form of `num_variables` variables (1 to 20). The per-variable
// arrays hold at least num_variables + 5 entries (their size is the maximum
// of items): the form writes its control buttons behind the variables.
// Values are edited in place; `result` is 0 after "O.K." and -1 after
// "CANCEL" (the values are then as given).
void gs_form(io_lines title, io_lines help, int num_variables, std::span<std::string> labels,
             std::span<const int> types, io_lines descriptions, std::span<std::string> prompts,
             std::span<const bool> range_flags, std::span<const int> integer_lower,
             std::span<const int> integer_upper, std::span<const float> real_lower,
             std::span<const float> real_upper, std::span<int> integer_values,
             std::span<bool> logical_values, std::span<float> real_values,
             std::span<std::string> text_values, int& result, int& status);
