// The axes scales command.
#pragma once

// Asks for the start and increment of the X and Y axes and writes elements
// 1..xnumdat and 1..ynumdat of the axis arrays. `gui` chooses the graphical
// prompts.
void vso_axesscales(bool gui, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, int xstrelm,
                    int ystrelm, int xendelm, int yendelm, float* x_axis, float* y_axis,
                    int& status);
