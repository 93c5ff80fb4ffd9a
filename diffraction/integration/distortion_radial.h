// The powder scan of an image corrected on the fly for spatial distortion:
// each pixel centre is moved by the X and Y displacements (pixels) of a
// distortion spline function, at its data coordinates, before the sharing of
// the tilted-detector scan (diffraction/integration/tilted_radial.h). The pixel
// sizes are those of the corrected grid, from the spline file.
#pragma once

#include "detector/spline/distortion_function.h"

// Asks for the spline file (name, over-loaded value and rows per block are
// kept between calls) and forms the scan over the part of the region inside
// the spline's valid region. A file that was not read writes its warning
// and gives no bins with a good status. Errors as vso_tiltradial.
void vso_sradial(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* x_axis, const float* y_axis, const float* data, const bool* mask,
                 bool variances_wanted, float x_beam, float y_beam, float tilt_rotation,
                 float tilt_angle, float sample_distance, bool polarisation,
                 float polarisation_factor, bool equal_angle, float bin_step, int max_bins,
                 int& num_bins, float* x_values, float* values, float* variances,
                 float* weights, int& status);

// The scan over the used region x_lo..x_hi by y_lo..y_hi (inside the region
// of interest), the distortion evaluated `block_rows` rows at a time, each
// block starting on the last row of the one before. The B-spline basis of
// every column and every row is worked out once. An empty column range with
// rows to treat gives 20005.
void vso_corr2_radial(int x_lo, int y_lo, int x_hi, int y_hi,
                      const VsoDistortionFunction& function, int xmaxdat, int ymaxdat,
                      int xstrelm, int ystrelm, int xendelm, int yendelm, const float* x_axis,
                      const float* y_axis, const float* data, const bool* mask,
                      float overload_value, bool variances_wanted, float x_beam, float y_beam,
                      float tilt_rotation, float tilt_angle, float sample_distance,
                      bool polarisation, float polarisation_factor, bool equal_angle,
                      float bin_step, int max_bins, int& num_bins, int block_rows,
                      float* x_values, float* values, float* variances, float* weights,
                      int& status);

// How often the last call evaluated a block of distortion rows, and the
// first row of each block (for checking the block advance).
struct VsoDistortionBlocks {
  int count = 0;
  int first_rows[64] = {};
};
VsoDistortionBlocks vso_inq_distortion_blocks();
