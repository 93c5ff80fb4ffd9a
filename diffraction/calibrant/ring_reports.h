// Reports of ring fits on the terminal (and the log file): each length in
// millimetres and in pixels, each angle in degrees.
#pragma once

// An ellipse fitted to the points of one ring. The error lines need more
// than 5 points; otherwise the error is reported as undetermined.
void vso_tiltinfo(float x_pixel_size, float y_pixel_size, int num_coordinates, float x_centre,
                  float y_centre, float radius_1, float radius_2, float angle,
                  float position_error, int& status);

// One solution of the powder-ring fit: centre, the 2-theta angle of every
// cone, tilt-plane rotation and tilt. An undetermined error (negative) is
// reported as such, never as a length.
void vso_tilt2info(float x_pixel_size, float y_pixel_size, int unused, int num_rings,
                   float x_beam, float y_beam, const float* two_thetas, float tilt_rotation,
                   float tilt_angle, float position_error, int& status);
