// The powder scan of an image corrected on the fly for spatial distortion:
// each pixel centre is moved by the X and Y displacements (pixels) of a
// distortion spline function, at its data coordinates, before the sharing of
// the tilted-detector scan (diffraction/integration/tilted_radial.h). The pixel
// sizes are those of the corrected grid, from the spline file.
#pragma once

#include "detector/spline/distortion_function.h"
#include "services/geometry_record.h"
#include "diffraction/integration/scan_request.h"

// Asks for the spline file (name, over-loaded value and rows per block are
// kept between calls) and forms the scan over the part of the region inside
// the spline's valid region. A file that was not read writes its warning
// and gives no bins with a good status. The geometry and the request as for
// vso_tiltradial, but for the pixel sizes; errors as vso_tiltradial.
void vso_sradial(const VsoGeometry& geometry, const VsoScanRequest& scan, int xmaxdat,
                 int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* x_axis, const float* y_axis, const float* data, const bool* mask,
                 int max_bins, int& num_bins, float* x_values, float* values, float* variances,
                 float* weights, int& status);

// The scan over the used region x_lo..x_hi by y_lo..y_hi (inside the region
// of interest), the distortion evaluated `block_rows` rows at a time, each
// block starting on the last row of the one before. The B-spline basis of
// every column and every row is worked out once. The pixel sizes are the
// function's (the geometry's are not used). An empty column range with rows
// to treat gives 20005.
void vso_corr2_radial(const VsoGeometry& geometry, const VsoScanRequest& scan,
                      const VsoDistortionFunction& function, int x_lo, int y_lo, int x_hi,
                      int y_hi, int block_rows, float overload_value, int xmaxdat, int ymaxdat,
                      int xstrelm, int ystrelm, int xendelm, int yendelm, const float* x_axis,
                      const float* y_axis, const float* data, const bool* mask, int max_bins,
                      int& num_bins, float* x_values, float* values, float* variances,
                      float* weights, int& status);

// How often the last call evaluated a block of distortion rows, and the
// first row of each block (for checking the block advance).
struct VsoDistortionBlocks {
  int count = 0;
  int first_rows[64] = {};
};
VsoDistortionBlocks vso_inq_distortion_blocks();
