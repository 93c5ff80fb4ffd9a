// Progress of a ring calibration drawn over the displayed image: rings as
// ellipses and the found points as marks. Metres are turned into the pixel
// coordinates of the image by dividing by the pixel sizes (both above 0).
#pragma once

// The ellipse of semi-axes radius_1, radius_2 (metres) about (x_centre,
// y_centre), axis 1 at `angle` (radians from +X towards +Y), solid in the
// colour. With unequal pixel sizes the axes are scaled per direction and
// drawn perpendicular in pixel coordinates. It is cut at the displayed
// data range.
void vso_ellipse(float x_pixel_size, float y_pixel_size, float x_centre, float y_centre,
                 float radius_1, float radius_2, float angle, int colour, int& status);

// A mark at every found point of rings 1..num_rings. Refuses max_points < 1
// (110001), max_rings < 1 (110002), num_rings outside 1..max_rings (110006).
void vso_tiltdisplay(float x_pixel_size, float y_pixel_size, int max_points, int max_rings,
                     int num_rings, const int* counts, const float* x, const float* y,
                     int& status);
