// Graphical value boxes: the GUI forms of the terminal prompts. Each takes
// the arguments of its terminal twin (io_inpl, io_inpi, ...) with the same
// meanings; "CANCEL" leaves the value and sets the user escape. While input
// comes from a macro the answer is read from it as text instead.
#pragma once

#include <string>
#include <string_view>

#include "services/line_input.h"

// A yes/no question with "CANCEL", "HELP", "YES" and "NO".
void gs_inpl(bool range_check, bool lower, bool upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, bool& value, int& status);

// An integer value box.
void gs_inpi(bool range_check, int lower, int upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, int& value, int& status);

// A real value box.
void gs_inpr(bool range_check, float lower, float upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, float& value, int& status);

// A text box; the text and its used length are returned.
void gs_inps(bool show_default, std::string_view prompt, io_lines help, io_lines errors, int mode,
             int& length, std::string& value, int& status);

// A text box for a character value.
void gs_inpc(bool show_default, std::string_view prompt, io_lines help, io_lines errors, int mode,
             std::string& value, int& status);
