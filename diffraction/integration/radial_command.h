// What the keyboard powder commands (POWDER DIFFRACTION, R/THETA
// RE-BINNING) say and ask about the geometry and the kind of scan before
// they re-bin.
#pragma once

#include "services/geometry_record.h"

namespace powder_detail {

// The five lines of the current beam centre, pixel sizes (microns),
// distance (millimetres), tilt rotation and tilt angle (degrees).
void write_geometry(const VsoGeometry& geometry, int& status);

// "CHANGE BEAM CENTRE AND/OR TILT VALUES" (the answer in `change`, kept by
// the caller as the next default); on YES the beam centre, pixel sizes,
// distance and tilt prompts at the terminal, each of which returns on a
// bad status. False, with nothing more asked, when the question failed.
bool ask_geometry_change(bool& change, VsoGeometry& geometry, int& status);

// "PRODUCE EQUAL ANGLE PIXEL SCAN": YES for bins of equal 2-theta, NO for
// bins of equal radial distance; the answer (and the next default) in
// `equal_angle`.
void ask_equal_angle(bool& equal_angle, int& status);

}  // namespace powder_detail
