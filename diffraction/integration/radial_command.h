// What the keyboard powder commands (POWDER DIFFRACTION, R/THETA
// RE-BINNING) say and ask about the geometry and the kind of scan before
// they re-bin.
#pragma once

#include "services/data_set.h"
#include "services/geometry_record.h"

namespace powder_detail {

// The five lines of the current beam centre, pixel sizes (microns),
// distance (millimetres), tilt rotation and tilt angle (degrees).
void write_geometry(const VsoGeometry& geometry, int& status);

// The geometry with the data's pixel sizes reported, then "CHANGE BEAM
// CENTRE AND/OR TILT VALUES" (the answer in `change`, kept by the caller as
// the next default) and on YES the beam centre, pixel sizes, distance and
// tilt prompts at the terminal, all on copies. When they end well the
// geometry goes to `geometry`, its pixel sizes to the data, the answer to
// `change`: true. A cancel or a failure changes none of them: false.
bool ask_data_geometry(bool& change, VsoGeometry& geometry, VsoDataSet& current, int& status);

// "PRODUCE EQUAL ANGLE PIXEL SCAN": YES for bins of equal 2-theta, NO for
// bins of equal radial distance; the answer (and the next default) in
// `equal_angle`.
void ask_equal_angle(bool& equal_angle, int& status);

}  // namespace powder_detail
