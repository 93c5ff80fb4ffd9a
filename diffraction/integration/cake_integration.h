// The cake: the unmasked pixels of the region of interest inside the cake
// region, re-binned to an image of radial bins (radial distance, 2-theta,
// Q or D-spacing; first index) against azimuthal bins (second index).
#pragma once

#include "diffraction/integration/scan_request.h"
#include "services/data_set.h"
#include "services/geometry_record.h"

// The geometry form, then the cake control form (sector, scan type, bin
// counts, corrections) filling the request on which vso_cake_into_memory
// re-bins `current` into `memory` with its axes, title and labels.
// The request comes with the sector as the caller holds it (azimuths in
// radians, in any turn; limits in metres) and the corrections
// (polarisation, its factor, the flat-detector factor as lorentz_type 0 or
// 1), and goes back with them as edited and the scan type, maximum
// D-spacing, bin counts and conservation the form gave; its azimuths are
// brought to the re-binning's range only for the re-binning. The form's
// own answers are remembered for the run; "SCAN_TYPE", "MAXIMUM_D" and
// "CAKE_DEFAULT_1_DEGREE" are read and written. return_code -1: a form was
// left without a result and nothing was re-binned (an escape of the
// geometry form leaves the status good); 0: the cake is in the memory. The
// geometry record (its pixel sizes are current's) comes back as edited.
// Bad dimensions 110001 / 110002, a bad region 110005 / 110006.
void vso_cal_cake(VsoGeometry& geometry, VsoScanRequest& request, int& return_code,
                  VsoDataSet& current, VsoDataSet& memory, int& status);

// The cake of `current` (its region and mask) on the geometry record and the
// request (scan type 0 to 3, the sector with its start and end azimuths as
// the re-binning takes them, the bin counts, the corrections) into the
// memory: num_radial x num_azimuthal values with the radial axis (mm,
// degrees, inverse nanometres or Angstroms, bin centres), the azimuth axis
// (degrees), the title, labels, region and bin widths. Refuses a memory
// without arrays (111002), bin counts outside its arrays (110005, 110006), a
// scan type outside 0 to 3 (110017), and what vso_cal2_cake refuses, the
// memory unchanged.
void vso_cake_into_memory(const VsoGeometry& geometry, const VsoScanRequest& request,
                          const VsoDataSet& current, VsoDataSet& memory, int& status);

// Forgets the values kept for the run (bin counts, first use), as at
// program start.
void vso_reset_cal_cake();
