// Powder rings drawn into images for a flat, possibly tilted detector. A
// pixel's offset (dx, dy) from the beam centre goes into the tilt plane,
// u = dx cos R + dy sin R, v = dy cos R - dx sin R, and its scattering angle
// obeys tan 2theta = sqrt(u^2 cos^2 T + v^2) / (D + u sin T).
#pragma once

#include "services/geometry_record.h"
#include "diffraction/simulation/pattern_simulation.h"
#include "services/data_set.h"

// The image an ideal powder gives from a 2-theta scan (row ystrelm of
// `current`, elements xstrelm..xendelm, X values in degrees, increasing):
// each pixel of the memory's output region takes the scan at its own
// 2-theta (linear interpolation, the end values beyond the scan) times
// cos^3 2theta and, optionally, the polarisation factor
// 0.5 ((1 + P) - F cos(2 psi) (1 - P)), P = cos^2 2theta. The output region
// and pixel sizes (the memory's are offered), the polarisation, and the
// geometry's distance, beam centre and tilt are edited in a form first;
// "CANCEL" changes nothing, and so does a reversed output region. Errors
// 110001 / 110002 dimensions.
void vso_2thetatorings(VsoGeometry& geometry, bool& polarisation, float& polarisation_factor,
                       const VsoDataSet& current, VsoDataSet& memory, int& status);

// vso_addpowderring, a ring of Gaussian radial profile added to an image,
// is declared with the other simulated features in
// diffraction/simulation/pattern_simulation.h.
