// Prompted typed input: the prompt shows the range and default, "?" or
// "HELP" shows the help lines, bad answers are refused and asked again, and
// a user escape returns with the escape status.
#pragma once

#include <string>
#include <string_view>

#include "services/line_input.h"

void io_inpi(bool range_check, int lower, int upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, int& value, int& status);

void io_inpr(bool range_check, float lower, float upper, bool show_default,
             std::string_view prompt, io_lines help, io_lines errors, float& value, int& status);

void io_inpd(bool range_check, double lower, double upper, bool show_default,
             std::string_view prompt, io_lines help, io_lines errors, double& value, int& status);

// Logical answer YES or NO; the limits do not restrict the answer.
void io_inpl(bool range_check, bool lower, bool upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, bool& value, int& status);

// One line of text. `mode` digit by digit: units 0 lower case, 1 as typed,
// 2 upper case; tens 1 "?"/"HELP" show the help; hundreds 0 translated,
// 1 literal. `length` is the used length of the answer.
void io_inps(bool show_default, std::string_view prompt, io_lines help, io_lines errors, int mode,
             int& length, std::string& value, int& status);

void io_inpc(bool show_default, std::string_view prompt, io_lines help, io_lines errors, int mode,
             std::string& value, int& status);

// One token (word) of the input line.
void io_inptoken(bool show_default, std::string_view prompt, io_lines help, io_lines errors,
                 int mode, std::string& value, int& status);
