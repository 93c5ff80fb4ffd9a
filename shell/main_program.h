// The main program: start-up, one interface loop, shut-down.
#pragma once

#include <string>

#include "shell/shell_state.h"

// The program's version text: "V", two digits, a point and three digits.
inline constexpr const char* vso_version = "V00.100";

// Runs VENSO; returns the process exit code: 0 for a clean run, 1 when the
// run ended on an error that was not reset (NO to the question, or no input
// left to answer it), after a macro or the command stream was stopped or ran
// out inside a command, or when the program arrays could not be made; 2 when
// it finished but lost an output, an input file or a file to load.
int venso(int argc, char** argv);

// Applies the display settings stored in the internal database; returns the
// pixel sizes (the given values are the defaults).
void vso_inp_datastore(bool graphics, float& x_pixel_size, float& y_pixel_size, int& status);

// Writes the closing text, which says how the run ended (its exit status).
void vso_trailer(const std::string& version, int exit_status, int& status);

// The run's closing line (to the terminal and the log): its exit status,
// why, and the count and names of what it lost; returns the exit status
// (run_outcome.h).
int vso_closing_line(int& status);
