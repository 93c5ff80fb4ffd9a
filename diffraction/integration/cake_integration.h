// The cake: the unmasked pixels of the region of interest inside the cake
// region, re-binned to an image of radial bins (radial distance, 2-theta,
// Q or D-spacing; first index) against azimuthal bins (second index).
#pragma once

#include "services/geometry_record.h"
#include "services/data_set.h"

// The geometry form, then the cake control form (sector, scan type, bin
// counts, corrections); re-bins `current` into `memory` with its axes,
// title and labels. return_code -1: a form was left without a result and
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

// Forgets the values kept for the run (bin counts, first use), as at
// program start.
void vso_reset_cal_cake();
