// The keyboard RADIAL PROFILE command: the radial profile of the unmasked
// pixels of the region about an entered centre, in the data coordinates of
// the axis values (no experimental geometry), shared linearly between the
// two nearest bins.
#pragma once

// Asks for the spacing (offered 1.0 every call; it must be above 0) and the
// centre (no default), and fills xmaxdat profile points. Errors are those
// of the profile routine (20001, 20002, 20005, 20006).
void vso_radial(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                const float* x_axis, const float* y_axis, const float* data, const bool* mask,
                bool variances_wanted, float* x_values, float* values, float* variances,
                int& status);
