// The dispatcher of the keyboard commands.
#pragma once

#include <string>

#include "services/line_input.h"
#include "shell/shell_state.h"

// Carries out the command word chosen at the main prompt. A command whose
// needs are not met does nothing and sets `precondition` to the first missing
// class (the status stays good); otherwise its action runs. On return
// `command` holds the word to offer next. A user escape or a no-answer value
// on entry is reset and "EXIT" offered; any other bad status dispatches
// nothing. `continue_loop` becomes FALSE only after a confirmed exit.
void vso_keysub(io_lines helps, VsoShellState& state, std::string& command,
                std::string& display_command, std::string& graphics_type, int& precondition,
                bool& continue_loop, int& status);
