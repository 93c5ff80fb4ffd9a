// The keyboard POWDER DIFFRACTION command: a 1-D powder scan of the region
// of interest, equal-angle (degrees) or equal-radial (millimetres), with the
// geometry reported and optionally changed, the polarisation and Lorentz
// corrections, an optional spatial-distortion correction and, for an
// equal-angle scan, an optional "PDS" file.
#pragma once

#include <string>

// The scan goes to x_values / values / variances (1..num_bins) and the
// result texts; the geometry arguments keep any change made at the prompts.
// A region with no unmasked pixel (or a spline file that was not read)
// gives a warning, no bins and a good status.
// Errors: 110001 / 110002 dimensions or maximum bins, 110005 / 110006 region.
void vso_powderdiffraction(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                           int yendelm, const float* x_axis, const float* y_axis,
                           const float* data, const bool* mask, bool variances_wanted,
                           const std::string& title, int max_bins, float& x_pixel_size,
                           float& y_pixel_size, float& sample_distance, bool& polarisation,
                           float& polarisation_factor, int& lorentz_type, float& x_beam,
                           float& y_beam, float& tilt_rotation, float& tilt_angle,
                           float pds_scale, int& num_bins, float* x_values, float* values,
                           float* variances, float& bin_step, std::string& result_title,
                           std::string& result_xlabel, std::string& result_zlabel,
                           int& status);

// Asks whether to correct for polarisation, the polarisation on YES, and the
// Lorentz type (0 "NONE", 1 "PARTIAL POWDER (2-THETA SCAN)"). A Lorentz type
// outside 0..1 on entry gives 110017.
void vso_inp_polarisation(bool& polarisation, float& polarisation_factor, int& lorentz_type,
                          int& status);
