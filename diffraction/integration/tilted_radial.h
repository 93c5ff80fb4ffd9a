// The 1-D powder scan of a possibly tilted flat detector, and the partial
// powder Lorentz correction.
//
// Each unmasked pixel is a disc of the area of an average pixel,
// r_p = ((Sx + Sy) / 2) / sqrt(pi), at its equivalent radius on an untilted
// detector,
//   R = D sqrt((cos^2(tau) x'^2 + y'^2) / (D + x' sin(tau))^2),  tan 2theta = R / D,
// (x', y') its offset from the beam centre turned by -rho into the tilt
// plane. Its intensity is shared over the bins its radial extent covers, in
// proportion to the overlap: bin b covers [b - 1, b) steps of equal 2-theta
// (radians) or of equal radius (metres). An optional polarisation
// correction divides by
//   p = 0.5 (1 + cos^2 2theta - P cos(2 phi) (1 - cos^2 2theta)).
// The result is the mean per bin with the scatter variance of the shares.
//
// Errors 1100xx: 01 / 02 dimensions or bin count, 05 / 06 region or point
// count, 14 a pixel size, distance or bin step that is not positive, 17 a
// scan type other than radial or 2-theta.
#pragma once

#include "services/geometry_record.h"
#include "diffraction/integration/scan_request.h"

// Re-bins the region into bins 1..N (N the highest bin an unmasked pixel
// reached, at most max_bins): bin centres in degrees of 2-theta or in
// millimetres, mean values, variances (only when wanted) and weights. The
// geometry gives the beam centre, tilt, pixel sizes and distance; the
// request its scan type (0 equal-radial, 1 equal-angle), bin step,
// polarisation and whether variances are wanted.
void vso_tiltradial(const VsoGeometry& geometry, const VsoScanRequest& scan, int xmaxdat,
                    int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                    const float* data, const bool* mask, int max_bins, int& num_bins,
                    float* x_values, float* values, float* variances, float* weights,
                    int& status);

// Lorentz type 1 (partial powder) multiplies values by 1 / cos^3(2theta) and
// variances by its square, 2theta the X values in degrees; type 0 changes
// nothing. A scan of no points, or more than the array holds, is refused.
void vso_lorentz(int lorentz_type, bool variances_wanted, int array_length, int num_points,
                 const float* x_values, float* values, float* variances, int& status);
