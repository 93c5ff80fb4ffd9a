// The "MATHS" sub-menu of the interfaces: arithmetic with scalars and with
// the memory element by element, logarithm, normalisation, statistics,
// threshold, power and scaled subtraction.
#pragma once

#include "services/data_set.h"

// Every operation works in place on the region of interest of the current
// data (and its variances where they exist); the memory is only read.
void vso_gui_maths(VsoDataSet& current, VsoDataSet& memory, int& status);

// Interactive subtraction of a multiple of the memory from the region of
// the current data: the factor is stepped while the difference is shown,
// "O.K." applies it (and keeps the factor in "MATHS_SUB_SCALE_FACTOR"),
// "CANCEL" leaves the data as it was. The caller makes sure the memory
// covers the region.
void vso_gui_scaledsub(VsoDataSet& current, VsoDataSet& memory, int& status);

// out(i - xstrelm + 1, j - ystrelm + 1) = data(i, j) - factor * memory(i, j)
// over the region, into an nx by ny array; an empty region writes nothing.
void vso_scaledbis(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   float factor, const float* data, const float* memory, int nx, int ny,
                   float* out);

// The help text of the scaled subtraction: in the message window with
// `gui`, else on the terminal.
void vso_gui_scaledsubhelp(bool gui, int& status);
