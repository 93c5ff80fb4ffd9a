// Boxed texts (prompts) in the page, and the region input.
#pragma once

#include "services/line_input.h"

// A boxed text of the lines in the page region x1, y1 to x2, y2, drawn as a
// raised button when button_look, else as a flat panel.
void gs_prompt(bool button_look, io_lines lines, float x1, float y1, float x2, float y2,
               int& status);

// A boxed text in the GUI region, shown at once.
void gs_fprompt(io_lines lines, int& status);

// Asks for the minimum and maximum X and Y of a region in data coordinates
// and sets the region of interest to the pixel limits through the axes.
void gs_inp_2dregion(int xmaxdat, int xnumdat, const float* x_axis, int ymaxdat, int ynumdat,
                     const float* y_axis, int& xstrelm, int& ystrelm, int& xendelm, int& yendelm,
                     int& status);

// A boxed text filling the page.
void gs_pprompt(io_lines lines, int& status);
