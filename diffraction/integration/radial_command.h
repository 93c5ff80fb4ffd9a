// What the keyboard powder commands (POWDER DIFFRACTION, R/THETA
// RE-BINNING) say and ask about the geometry before they re-bin.
#pragma once

namespace powder_detail {

// The five lines of the current beam centre, pixel sizes (microns),
// distance (millimetres), tilt rotation and tilt angle (degrees).
void write_geometry(float x_beam, float y_beam, float x_pixel_size, float y_pixel_size,
                    float sample_distance, float tilt_rotation, float tilt_angle, int& status);

// "CHANGE BEAM CENTRE AND/OR TILT VALUES" (the answer in `change`, kept by
// the caller as the next default); on YES the beam centre, pixel sizes,
// distance and tilt prompts at the terminal, each of which returns on a
// bad status. False, with nothing more asked, when the question failed.
bool ask_geometry_change(bool& change, float& x_beam, float& y_beam, float& x_pixel_size,
                         float& y_pixel_size, float& sample_distance, float& tilt_rotation,
                         float& tilt_angle, int& status);

}  // namespace powder_detail
