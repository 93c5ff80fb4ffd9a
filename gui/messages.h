// Message and warning boxes of the GUI region.
#pragma once

#include "services/line_input.h"

// Shows the lines in the scrollable message window until its "O.K.".
void gs_message(io_lines lines, int& status);

// Shows a warning box of the lines and waits until it is acknowledged.
void gs_fwarning(io_lines lines, int& status);
