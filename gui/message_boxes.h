// Boxed texts (prompts) in the page, the continue prompt, warnings, and the
// region input. Without a graphics window nothing is drawn and nothing is
// refused; a warning then goes to the terminal instead.
#pragma once

#include "services/line_input.h"

// A boxed text of the lines, centred one under the other, in the page
// region x1, y1 to x2, y2 (x1 >= x2 140013, y1 >= y2 140014): a raised
// yellow button with blue text when button_look, else a white panel framed
// in blue with black text.
void gs_prompt(bool button_look, io_lines lines, float x1, float y1, float x2, float y2,
               int& status);

// A panel of the lines in the GUI region, shown at once.
void gs_fprompt(io_lines lines, int& status);

// A panel of the lines filling the page.
void gs_pprompt(io_lines lines, int& status);

// A button of the lines in the GUI region; waits for the next input event.
void gs_continue(io_lines lines, int& status);

// A red warning box of the lines in the page region (x2 <= x1 140013,
// y2 <= y1 140014), written to the terminal and the log too, that waits for a click on its
// "O.K." (not while input comes from a macro or the command stream). In an
// unattended scope it is given as gs_note gives a warning.
void gs_warning(float x1, float y1, float x2, float y2, io_lines lines, int& status);

// A warning that waits for nobody, for loops that run unattended: each line
// on the terminal (and so in the log file) and, with a window, the lines in
// a panel at the top of the message region (not while the thread's output
// is kept, io_keep_output).
void gs_note(io_lines lines, int& status);

// While one lives, no warning box waits for its "O.K.": a series or an
// automatic input that meets a bad file goes on (scopes nest).
class GsUnattended {
 public:
  GsUnattended();
  ~GsUnattended();
  GsUnattended(const GsUnattended&) = delete;
  GsUnattended& operator=(const GsUnattended&) = delete;
};

// Draws the warning box and gives the page rectangle of its "O.K.".
void gs_draw_warning(float x1, float y1, float x2, float y2, io_lines lines, float& ok_x1,
                     float& ok_y1, float& ok_x2, float& ok_y2, int& status);

// Asks for the minimum and maximum X and Y of a region in data coordinates
// and sets the region of interest to the pixel limits through the axes.
void gs_inp_2dregion(int xmaxdat, int xnumdat, const float* x_axis, int ymaxdat, int ynumdat,
                     const float* y_axis, int& xstrelm, int& ystrelm, int& xendelm, int& yendelm,
                     int& status);
