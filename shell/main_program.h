// The main program: start-up, one interface loop, shut-down.
#pragma once

#include <string>

#include "shell/shell_state.h"

// The program's version text: "V", two digits, a point and three digits.
inline constexpr const char* vso_version = "V00.100";

// Runs VENSO; returns the process exit code: 0 for a clean run, 1 when the
// run ended on an error that was not reset (NO to the question, or no input
// left to answer it), after a macro or the command stream was stopped by an
// error, or when the program arrays could not be made.
int venso(int argc, char** argv);

// Applies the display settings stored in the internal database; returns the
// pixel sizes (the given values are the defaults).
void vso_inp_datastore(bool graphics, float& x_pixel_size, float& y_pixel_size, int& status);

// Writes the closing text; a run that is not clean (its input stopped, an
// error left, no arrays) says it ended after an error.
void vso_trailer(const std::string& version, bool clean, int& status);
