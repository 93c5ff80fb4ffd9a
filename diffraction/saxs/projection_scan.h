// PROJECTION: a rectangle about a line through the beam centre re-binned
// into a 1-D scan of radial distance, 2-theta, Q or D-spacing, left in the
// memory.
#pragma once

#include "services/geometry_record.h"
#include "services/data_set.h"

// The region input (one end of the line; the other is its mirror image
// through the beam centre), the geometry form, the control form (scan type,
// summation, geometrical correction, maximum D-spacing; kept in the keys
// "SCAN_TYPE", "MAXIMUM_D", "SCAN_SUMMATION", "GEOMETRICAL_CORRECTION"),
// the bin-size form, then the scan into the memory: n x 1 values with the
// axis, the title "<title>: ... Projection" and the X label. With
// use_mask masked pixels are left out. A cancel gives the escape status
// and leaves the memory as it was; the geometry values are the caller's
// own and follow the geometry form. Refuses dimensions below 1 (110001 /
// 110002), pixel sizes not above 0 (110021 / 110022) and missing memory
// arrays (a warning, nothing done).
void vso_gui_projection(bool use_mask, VsoGeometry& geometry, VsoDataSet& current,
                        VsoDataSet& memory, int& status);
