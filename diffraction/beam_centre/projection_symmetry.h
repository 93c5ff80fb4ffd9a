// The beam centre from the mirror symmetry of a 1-D projection: the image
// is projected onto a drawn line, the smoothed profile is fitted for the
// point s about which it is most symmetric, and s is carried back onto the
// image. Profile positions are pixel coordinates (element i centred at
// i - 0.5).
#pragma once

#include "services/data_set.h"

// The dialogue on the region of interest of `current`: region input,
// projection, 1-D mask, fit, display, and the confirmation of the centre
// (the fit fixes it along the line, the user may set the other coordinate).
// Returns the centre in metres (data coordinates times the pixel sizes);
// an escape or failure returns the status and leaves the centre as it was.
void vso_projectfit(bool mask_shown, const VsoDataSet& current, float& x_beam, float& y_beam,
                    int& status);

// The symmetry point s of profile elements first..last, masked elements
// left out, started from the middle of the range. xmaxdat < 1: 110001.
void vso_lsq1dsymmetry(int xmaxdat, int first, int last, const float* profile, const bool* mask,
                       float& symmetry_point, int& status);

// Model function of that fit: for each unmasked element i the profile minus
// its value interpolated at the mirror m = 2 s - (i - 0.5) between the two
// unmasked elements whose centres bracket m; elements without such a pair,
// and masked ones, take the mean absolute residual of the others (a large
// constant when none has a pair).
void vso_fun1dsymmetry(bool mask_flag, int xmaxdat, int ymaxdat, const float* data,
                       const bool* mask, int xstrelm, int ystrelm, int xendelm, int yendelm,
                       void* argument1, void* argument2, void* argument3, void* argument4,
                       int npar, const float* parameters, int xmaxmod, int ymaxmod,
                       bool model_in_data_pixels, int& termination, float* model, int& status);

// position(i) = 2 s - (i - 0.5) for elements first..last: where each element
// lands when mirrored about s.
void vso_subprojectfit(int xmaxdat, int first, int last, float symmetry_point, float* positions,
                       int& status);
