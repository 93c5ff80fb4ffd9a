// The message window, warning boxes, and the message region they take.
#pragma once

#include "services/line_input.h"

// Shows the lines in the scrollable message window until its "O.K.".
void gs_message(io_lines lines, int& status);

// Shows a warning box of the lines and waits until it is acknowledged.
void gs_fwarning(io_lines lines, int& status);

// The message region of the page (default the whole portrait page 0, 0 to
// 0.7071, 1); the setter refuses x1 >= x2 (140013) and y1 >= y2 (140014).
void gs_inq_message(float& x1, float& y1, float& x2, float& y2, int& status);
void gs_set_message(float x1, float y1, float x2, float y2, int& status);
void gs_def_message(int& status);

// The message window's style (no setter): frame colour, window fill, panel
// fill, font, text colour, automatic size, character height, width factor,
// spacing factor, line spacing factor.
void gs_inq_messagestyle(int& frame_colour, int& window_fill, int& panel_fill, int& font,
                         int& text_colour, bool& automatic_size, float& height, float& width,
                         float& spacing, float& line_spacing, int& status);
void gs_def_messagestyle(int& status);
