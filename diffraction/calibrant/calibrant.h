// Refinement of the experimental geometry from an image of a calibrant
// powder pattern: beam centre, sample-to-detector distance, wavelength,
// tilt-plane rotation and tilt angle, and on request the polarisation.
#pragma once

#include "services/geometry_record.h"
#include "services/data_set.h"

// The calibrant is chosen, the control form confirmed and three or more
// points clicked on the first ring of the table; then the refinement
// (calibrant_refinement.h) finds and fits the rings in passes of 4 (7, 11)
// and up to 15 rings, and the record takes the result. The displayed
// region of `current` is searched; masked pixels are never used.
// Lengths in metres (the beam centre is its pixel coordinate times the
// pixel size), angles in radians. distance and wavelength are replaced by
// the record's on entry; the pixel sizes come back as edited in the form,
// the centre then in metres of the edited sizes (the same pixel position).
// Refined values reach the arguments only when the refinement ends; a
// cancel, too few clicks, clicks that do not define the first ring or a
// start too far off (the distance estimated from the first ring not within
// 0.8..1.2 of the given one) keep them.
// Refuses xmaxdat < 1 (110001), ymaxdat < 1 (110002), a bad region
// (110005, 110006).
void vso_calibrant(bool unused, VsoDataSet& current, VsoDataSet& memory, float& x_pixel_size,
                   float& y_pixel_size, float detector_gain, float& distance,
                   float& polarisation, float& x_beam, float& y_beam, float& wavelength,
                   float& tilt_rotation, float& tilt_angle, int& status);

// The same on an interface's record (beam centre in pixels, the pixel sizes
// those of `current`). The centre is taken back only while both pixel sizes
// are usable, so a zero size never turns it into a division by zero.
void vso_calibrant(VsoDataSet& current, VsoDataSet& memory, VsoGeometry& geometry,
                   float detector_gain, float& polarisation, int& status);
