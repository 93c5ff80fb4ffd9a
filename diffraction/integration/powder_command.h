// The keyboard POWDER DIFFRACTION command: a 1-D powder scan of the region
// of interest, equal-angle (degrees) or equal-radial (millimetres), with the
// geometry reported and optionally changed, the polarisation and Lorentz
// corrections, an optional spatial-distortion correction and, for an
// equal-angle scan, an optional "PDS" file.
#pragma once

#include "services/geometry_record.h"
#include "services/data_set.h"

// Scans `current` into `memory`: the bin centres into its X axis, the
// means into its values and, when current has variances, their scatter
// variances into its variances; its size, region, title, labels and bin
// step (as its X pixel size) are set and it is defined. The geometry (its
// pixel sizes are current's and go back there), the corrections and
// `pds_scale` (the scale of the PDS file's counts) are the caller's and
// keep any change made at the prompts. A region with no unmasked pixel (or
// a spline file that was not read) gives a warning and leaves the memory
// undefined, with a good status. Errors: 110001 / 110002 dimensions,
// 110005 / 110006 region.
void vso_powderdiffraction(VsoGeometry& geometry, bool& polarisation,
                           float& polarisation_factor, int& lorentz_type, float pds_scale,
                           VsoDataSet& current, VsoDataSet& memory, int& status);

// Asks whether to correct for polarisation, the polarisation on YES, and the
// Lorentz type (0 "NONE", 1 "PARTIAL POWDER (2-THETA SCAN)"). A Lorentz type
// outside 0..1 on entry gives 110017.
void vso_inp_polarisation(bool& polarisation, float& polarisation_factor, int& lorentz_type,
                          int& status);
