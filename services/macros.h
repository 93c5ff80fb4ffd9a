// Macro files: recording of input lines (unit 41) and their replay as input
// (unit 42).
#pragma once

#include <string>

// The next input line of the input macro open on `unit`; at its end the
// status becomes 11001 with a blank line.
void io_read_macro(int unit, std::string& line, int& status);

// Ends the replay of the input macro.
void io_close_inmacro(int& status);

// `inmacro` receives whether input comes from an input macro.
void io_inq_inmacro(bool& inmacro, int& status);

// Moves the output macro back by one line: the last line recorded is
// dropped, so that the next line written takes its place.
void io_backspace_outmacro(int& status);
