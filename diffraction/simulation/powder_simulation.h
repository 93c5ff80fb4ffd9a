// Powder rings drawn into images for a flat, possibly tilted detector. A
// pixel's offset (dx, dy) from the beam centre goes into the tilt plane,
// u = dx cos R + dy sin R, v = dy cos R - dx sin R, and its scattering angle
// obeys tan 2theta = sqrt(u^2 cos^2 T + v^2) / (D + u sin T).
#pragma once

#include <string>

#include "diffraction/simulation/pattern_simulation.h"

// The image an ideal powder gives from a 2-theta scan (row ystrelm,
// elements xstrelm..xendelm, X values in degrees, increasing): each output
// pixel takes the scan at its own 2-theta (linear interpolation, the end
// values beyond the scan) times cos^3 2theta and, optionally, the
// polarisation factor 0.5 ((1 + P) - F cos(2 psi) (1 - P)), P = cos^2 2theta.
// The output region, pixel sizes, polarisation, distance, beam centre and
// tilt are edited in a form first; "CANCEL" changes nothing, and so does a
// reversed output region. Errors 110001 / 110002 dimensions.
void vso_2thetatorings(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                       int yendelm, const std::string& title, const float* x_axis,
                       const float* data, float& sample_distance, bool& polarisation,
                       float& polarisation_factor, float& x_beam, float& y_beam,
                       float& tilt_rotation, float& tilt_angle, bool& out_defined,
                       std::string& out_title, std::string& out_xlabel,
                       std::string& out_ylabel, int& out_xnumdat, int& out_ynumdat,
                       int& out_xstrelm, int& out_ystrelm, int& out_xendelm, int& out_yendelm,
                       float* out_x_axis, float* out_y_axis, float* out_data,
                       float& x_pixel_size, float& y_pixel_size, int& status);

// vso_addpowderring, a ring of Gaussian radial profile added to an image,
// is declared with the other simulated features in
// diffraction/simulation/pattern_simulation.h.
