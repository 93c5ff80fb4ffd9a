// The cake: the unmasked pixels of the region of interest inside the cake
// region, re-binned to an image of radial bins (radial distance, 2-theta,
// Q or D-spacing; first index) against azimuthal bins (second index).
#pragma once

#include "diffraction/integration/scan_request.h"
#include "services/data_set.h"
#include "services/geometry_record.h"

// The geometry form, then the cake control form (sector, scan type, bin
// counts, corrections) filling the request of vso_cake_into_memory, which
// re-bins `current` into `memory` with its axes, title and labels. return_code -1: a form was left without a result and
// nothing was re-binned (an escape of the geometry form leaves the status
// good); 0: the cake is in the memory. The sector (radians, metres), the
// geometry record (its pixel sizes are current's) and the corrections are
// the caller's and come back as edited. "SCAN_TYPE", "MAXIMUM_D" and
// "CAKE_DEFAULT_1_DEGREE" are read and written. Bad dimensions 110001 /
// 110002, a bad region 110005 / 110006.
void vso_cal_cake(VsoGeometry& geometry, bool& polarisation, float& polarisation_factor,
                  int& correction_type, float& start_azimuth,
                  float& end_azimuth, float& inner_limit, float& outer_limit, int& return_code,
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
