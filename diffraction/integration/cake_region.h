// The cake region: the sector of the detector between a start and an end
// azimuth about the beam centre (radians, anticlockwise from +X; end =
// start + 2 pi is the whole circle) and between an inner and an outer
// distance from it in the detector plane (metres). Its graphical
// definition and its outline over the displayed image.
#pragma once

#include <string>

#include "services/data_set.h"
#include "services/line_input.h"

// Azimuth of a point (data coordinates) seen from the beam centre, taken on
// the detector in metres as the re-binning takes it:
// atan2(ysize (y - yb), xsize (x - xb)).
float vso_cake_azimuth(float x, float y, float x_beam, float y_beam, float x_pixel_size,
                       float y_pixel_size);

// Distance of a point from the beam centre in metres:
// sqrt((xsize (x - xb))^2 + (ysize (y - yb))^2).
float vso_cake_radius(float x, float y, float x_beam, float y_beam, float x_pixel_size,
                      float y_pixel_size);

// The help of the four clicks that define the sector, here and in the cake
// menu's new definition of it.
extern const std::string vso_cake_start_help[6];
extern const std::string vso_cake_end_help[5];
extern const std::string vso_cake_inner_help[6];
extern const std::string vso_cake_outer_help[2];

// One click of the sector's definition on the current data: true with a
// coordinate in x, y, false when the prompt box was clicked. Input that has
// run out cannot answer the sector: it leaves the escape status.
bool vso_cake_click(VsoDataSet& current, bool mask_shown, const char* prompt, io_lines help,
                    int wanted, float& x, float& y, int& status);

// The first definition of the sector with the pointer, on the current data
// as displayed: beam centre (the beam-centre menu; pixels in and out),
// start and end azimuth, inner and outer limit, each kept in its argument
// as soon as it is given. Writes the four "CAKE_" keys only when the whole
// sector is given. An escape returns at once with the escape status.
// Bad dimensions 110001 / 110002, a bad region 110005 / 110006.
void vso_inp_cake(float& x_beam, float& y_beam, float& start_azimuth, float& end_azimuth,
                  float& inner_limit, float& outer_limit, VsoDataSet& current, int& status);

// Draws the sector outline (inverse colour, so that drawing it again
// removes it) over the image drawn last, clipped to it, and marks the beam
// centre. With `erase` the outline drawn by the previous call is removed
// first. Beam centre in pixels, azimuths in radians, limits in metres.
void vso_draw_cake(bool erase, float x_pixel_size, float y_pixel_size, float x_beam,
                   float y_beam, float start_azimuth, float end_azimuth, float inner_limit,
                   float outer_limit, int& status);

// What the outline drawn last holds (for the display command and tests).
struct VsoCakeOutline {
  bool drawn = false;
  float x_pixel_size = 0, y_pixel_size = 0, x_beam = 0, y_beam = 0;
  float start_azimuth = 0, end_azimuth = 0, inner_limit = 0, outer_limit = 0;
};
VsoCakeOutline vso_inq_cake_outline();
