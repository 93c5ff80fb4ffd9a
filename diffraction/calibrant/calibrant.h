// Refinement of the experimental geometry from an image of a calibrant
// powder pattern: beam centre, sample-to-detector distance, wavelength,
// tilt-plane rotation and tilt angle, and on request the polarisation.
#pragma once

#include "services/geometry_record.h"
#include "services/data_set.h"

// CALIBRANT on an interface's record: the calibrant is chosen, the control
// form confirmed and three or more points clicked on the first ring of the
// table; then the refinement (calibrant_refinement.h) finds and fits the
// rings in passes of 4 (7, 11) and up to 15 rings, and the record takes the
// result. The displayed region of `current` is searched; masked pixels are
// never used. The record's distance and wavelength are replaced by those
// the settings keys hold on entry and are then edited in the form; its
// pixel sizes are those of `current`, which the form edits; the beam centre
// stays the same pixel position throughout. Refined values reach the record
// (the centre only when it is refined) and the polarisation only when the
// refinement ends well; the record is then stored whole (its seven keys):
// a centre held is the one the geometry was fitted about, and goes with it.
// An outcome that stores nothing is told in its own lines. A cancel, too
// few clicks, clicks that do not
// define the first ring or a start too far off (the distance estimated from
// the first ring not within 0.8..1.2 of the given one) keep them.
// Refuses xmaxdat < 1 (110001), ymaxdat < 1 (110002), a bad region
// (110005, 110006).
void vso_calibrant(VsoDataSet& current, VsoDataSet& memory, VsoGeometry& geometry,
                   float detector_gain, float& polarisation, int& status);
