// Reflection positions of a fibre specimen (crystallites turned at random
// about the fibre axis Z, normal to the beam X) on a flat detector normal to
// the beam. Each reciprocal axis is a length (inverse Angstroms) with its
// angle theta from Z and its azimuth phi from X about Z:
//   axis = length (sin theta cos phi, sin theta sin phi, cos theta).
#pragma once

#include "diffraction/simulation/pattern_simulation.h"

// vso_diffraction, the positions of every reflection of the index ranges
// within the drawn data range, is declared with the other simulated
// features in diffraction/simulation/pattern_simulation.h. Appending stops
// when a list is full; reflections scattered backwards are left out.

// The pixel position of one reflection on the geometry record (beam centre,
// distance, wavelength, detector rotation, pixel sizes); valid false when
// it cannot reach the Ewald sphere, or when it would scatter backwards
// (cosine of the scattering angle not above 0).
void vso_peakxy(const VsoGeometry& geometry, const VsoFibreAxes& axes, int h, int k, int l,
                bool opposite_side, bool& valid, float& x, float& y, int& status);

// Cylindrical coordinates of g = h a* + k b* + l c*: R from the fibre axis,
// Z along it.
void vso_peakrz(const VsoFibreAxes& axes, int h, int k, int l, float& r, float& z, int& status);
