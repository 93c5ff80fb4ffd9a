// The keyboard R/THETA RE-BINNING command: the region of interest re-binned
// into azimuth (X, 360 degrees in Na bins from the +X axis towards +Y)
// against 2-theta or equivalent radius (Y, Nr bins), every pixel shared over
// the radial and azimuthal bins its extent covers (radial geometry and
// corrections of diffraction/integration/tilted_radial.h).
#pragma once

#include <string>

// Asks for the geometry changes, polarisation, Lorentz type, kind of result,
// bin numbers, outer limit and whether to conserve intensity, and re-bins.
// Na and Nr are in/out: the next defaults (the first call sets its own,
// held to the result arrays). Errors 110001 / 110002 dimensions, 110005 /
// 110006 region.
void vso_rtheta(const std::string& title, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                int xendelm, int yendelm, const float* data, const bool* mask,
                float& x_pixel_size, float& y_pixel_size, int xmaxout, int ymaxout,
                float& sample_distance, bool& polarisation, float& polarisation_factor,
                int& lorentz_type, float& x_beam, float& y_beam, float& tilt_rotation,
                float& tilt_angle, int& num_azimuthal, int& num_radial, float* x_values,
                float* y_values, float* result, float& azimuth_width, float& radial_width,
                std::string& result_title, std::string& result_xlabel,
                std::string& result_ylabel, int& status);

// The re-binning into result(1..Na, 1..Nr) (first dimension xmaxout), with
// weight(Na, Nr) (first dimension xmaxwork) as work space. Conserving: the
// shared sums; otherwise means (weight > 0.01, else 0) and, for equal-angle
// results with Lorentz type 1, row b times 1 / cos^3((b - 1) dr). A pixel so
// near the beam centre that its extent spans a whole turn is spread evenly
// over every azimuth bin. Errors: dimensions 110001 / 110002, region or
// bin numbers beyond the arrays 110005 / 110006, an outer limit, pixel size
// or distance that is not positive 110014, no memory for the geometry of a
// wave of rows 111002. That geometry is worked out on several cores; the
// sharing into the sums keeps the row order of one pass over the pixels, so
// the result does not depend on the number of threads.
void vso_rtheta2(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* data, const bool* mask, bool conserve_intensity, bool equal_angle,
                 float x_beam, float y_beam, float tilt_rotation, float tilt_angle,
                 float x_pixel_size, float y_pixel_size, float sample_distance,
                 bool polarisation, float polarisation_factor, int lorentz_type,
                 float maximum_2theta, float maximum_radius, int xmaxout, int ymaxout,
                 int num_azimuthal, int num_radial, int xmaxwork, int ymaxwork, float* weight,
                 float* result, int& status);
