// Graphical value boxes: the GUI forms of the terminal prompts.
#pragma once

#include <string_view>

#include "services/line_input.h"

// A yes/no question with "CANCEL", "HELP", "YES" and "NO"; "CANCEL" leaves
// the value and sets the user escape. Arguments as io_inpl.
void gs_inpl(bool range_check, bool lower, bool upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, bool& value, int& status);

// A real value box; arguments as io_inpr.
void gs_inpr(bool range_check, float lower, float upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, float& value, int& status);
