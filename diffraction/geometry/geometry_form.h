// The experimental geometry form.
#pragma once

#include "services/geometry_record.h"

// The geometry form on the record, in microns, millimetres, Angstroms and
// degrees. After "O.K." the record holds the edited values and the eight
// keys are written; "CANCEL" gives the escape status and changes nothing.
// The detector rotation is not on the form.
void vso_gui_geometry(VsoGeometry& g, int& status);

// The geometry form with loose values, in SI units.
void vso_gui_geometry(float& x_pixel_size, float& y_pixel_size, float& sample_distance,
                      float& wavelength, float& x_beam, float& y_beam, float& tilt_rotation,
                      float& tilt_angle, int& status);
