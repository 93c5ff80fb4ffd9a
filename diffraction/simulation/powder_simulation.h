// Powder rings drawn into images for a flat, possibly tilted detector. A
// pixel's offset (dx, dy) from the beam centre goes into the tilt plane,
// u = dx cos R + dy sin R, v = dy cos R - dx sin R, and its scattering angle
// obeys tan 2theta = sqrt(u^2 cos^2 T + v^2) / (D + u sin T).
#pragma once

#include "services/geometry_record.h"
#include "diffraction/simulation/pattern_simulation.h"
#include "services/data_set.h"

// What a powder image is simulated into: the output region of the memory
// (1-based, within its arrays), the output's pixel sizes (metres) and the
// polarisation factor, when applied.
struct VsoRingsRequest {
  int xstrelm = 1, ystrelm = 1, xendelm = 1, yendelm = 1;
  float x_pixel_size = 1.0e-4f, y_pixel_size = 1.0e-4f;
  bool polarisation = false;
  float polarisation_factor = 0.0f;
};

// The image an ideal powder gives from a 2-theta scan (row ystrelm of
// `current`, elements xstrelm..xendelm, X values in degrees, increasing):
// each pixel of the request's output region of the memory takes the scan at
// its own 2-theta (linear interpolation, the end values beyond the scan)
// times cos^3 2theta and, when asked, the polarisation factor
// 0.5 ((1 + P) - F cos(2 psi) (1 - P)), P = cos^2 2theta, psi the pixel's
// azimuth, on the geometry's distance, beam centre and tilt. The memory
// takes the region, the pixel sizes, pixel-centre axes and the scan's title.
// Refuses a scan region outside `current` or of one point (110005, 110006),
// a memory without arrays (111002) or an output region outside its arrays
// (110005, 110006), a pixel size or distance not above 0 (110021), the
// memory unchanged.
void vso_simulate_powder_rings(const VsoGeometry& geometry, const VsoRingsRequest& request,
                               const VsoDataSet& current, VsoDataSet& memory, int& status);

// The form of the simulation: the output region and pixel sizes (the
// memory's are offered), the polarisation, and the geometry's distance, beam
// centre and tilt are edited, then vso_simulate_powder_rings runs on them.
// A scan not along X is refused with a warning; "CANCEL" changes nothing,
// and so does a reversed output region. Errors 110001 / 110002 dimensions.
void vso_2thetatorings(VsoGeometry& geometry, bool& polarisation, float& polarisation_factor,
                       const VsoDataSet& current, VsoDataSet& memory, int& status);

// vso_addpowderring, a ring of Gaussian radial profile added to an image,
// is declared with the other simulated features in
// diffraction/simulation/pattern_simulation.h.
