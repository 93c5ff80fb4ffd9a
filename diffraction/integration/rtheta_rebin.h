// The keyboard R/THETA RE-BINNING command: the region of interest re-binned
// into azimuth (X, 360 degrees in Na bins from the +X axis towards +Y)
// against 2-theta or equivalent radius (Y, Nr bins), every pixel shared over
// the radial and azimuthal bins its extent covers (radial geometry and
// corrections of diffraction/integration/tilted_radial.h).
#pragma once

#include "services/geometry_record.h"
#include "diffraction/integration/scan_request.h"
#include "services/data_set.h"

// Asks for the geometry changes, polarisation, Lorentz type, kind of result,
// bin numbers, outer limit and whether to conserve intensity, and re-bins
// `current` into `memory` (azimuth along X, 2-theta or radius along Y) with
// its axes, title, labels and bin widths (as its pixel sizes). The geometry
// (its pixel sizes are current's and go back there), the corrections and
// the bin numbers Na, Nr are the caller's and come back as edited; the
// first call in the run offers bins of its own, held to the memory arrays.
// Errors 110001 / 110002 dimensions, 110005 / 110006 region.
void vso_rtheta(VsoGeometry& geometry, bool& polarisation, float& polarisation_factor,
                int& lorentz_type, int& num_azimuthal, int& num_radial, VsoDataSet& current,
                VsoDataSet& memory, int& status);

// The re-binning into result(1..Na, 1..Nr) (first dimension xmaxout), with
// weight(Na, Nr) (first dimension xmaxwork) as work space. The geometry gives
// the beam centre, tilt, pixel sizes and distance; the request its scan type
// (1 equal-angle up to maximum_two_theta, 0 equal-radial up to outer_limit),
// the bins Na (num_azimuthal) and Nr (num_radial), conservation,
// polarisation and Lorentz type. Conserving: the shared sums; otherwise
// means (weight > 0.01, else 0) and, for equal-angle results with Lorentz
// type 1, row b times 1 / cos^3((b - 1) dr). A pixel so near the beam
// centre that its extent spans a whole turn is spread evenly over every
// azimuth bin. Errors: dimensions 110001 / 110002, region or bin numbers
// beyond the arrays 110005 / 110006, an outer limit, pixel size or distance
// that is not positive 110014, a scan type other than 0 or 1 110017, no
// memory for the geometry of a wave of rows 111002. That geometry is worked
// out on several cores; the sharing into the sums keeps the row order of
// one pass over the pixels, so the result does not depend on the number of
// threads.
void vso_rtheta2(const VsoGeometry& geometry, const VsoScanRequest& scan, int xmaxdat,
                 int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* data, const bool* mask, int xmaxout, int ymaxout, int xmaxwork,
                 int ymaxwork, float* weight, float* result, int& status);
