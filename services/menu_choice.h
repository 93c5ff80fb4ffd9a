// Menu choice and command matching: a word is chosen from a table by a
// unique abbreviation, "?" lists the helps, "$" goes to the command shell.
#pragma once

#include <string>
#include <string_view>

#include "services/line_input.h"

// `choices` is the declared table; the first num_choices are offered.
// `command` holds the default on entry and the choice on return.
void io_menu(bool show_default, std::string_view prompt, io_lines help, io_lines errors,
             io_lines choices, int num_choices, std::string& command, int& status);

// Matches an entered text against the offered choices.
void io_command(std::string_view entered, io_lines choices, int num_choices, int& match_code,
                std::string& matched, int& status);
