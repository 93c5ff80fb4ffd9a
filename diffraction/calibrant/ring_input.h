// The clicks that start a tilt refinement on the displayed image of the
// current data: a first beam centre and the first powder ring with the
// half-width of the search band about the rings, then the other rings. The
// clicked data coordinates are multiplied by the pixel sizes given, so
// every result is in metres from the data origin, as the beam centre is.
#pragma once

#include "services/data_set.h"

// The beam-centre menu (its GUI form, masked pixels shown) gives X0, Y0
// (metres, in and out). A method that gives only a centre is followed by a
// click on the first ring, which becomes a circle through it; the circle
// and ellipse methods give the ring themselves. Then one click sets the
// half-width w = |distance of the click from the centre - radius_1|.
// `cancel` is -1 when the menu failed or was left without a centre, or no
// point was given, and 0 otherwise; a bad status after a click (an escape
// too) is returned as it is. Refuses xmaxdat < 1 (110001), ymaxdat < 1
// (110002), a bad region (110005, 110006).
void vso_inp_ellipse(bool full_info, const VsoDataSet& current, float x_pixel_size,
                     float y_pixel_size, int& cancel, float& x_beam, float& y_beam,
                     float& radius_1, float& radius_2, float& angle, float& half_width,
                     int& status);

// Up to min(14, max_rings - 1) clicks on other rings, each a circle about
// the centre through the click: N = clicks + 1, radii[0] = radius_1 and
// radii[k] the distance of click k. The first ring and its band are drawn
// first. Refuses max_rings < 1 (110001), radius_1 not above 0 (110021).
void vso_inpradia(const VsoDataSet& current, bool full_info, float x_pixel_size,
                  float y_pixel_size, float x_beam, float y_beam, float radius_1,
                  float radius_2, float angle, float half_width, int max_rings, int& num_rings,
                  float* radii, int& status);
