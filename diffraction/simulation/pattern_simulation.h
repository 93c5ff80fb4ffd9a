// Simulated diffraction features: the spots of a fibre pattern and powder
// rings added to an image.
#pragma once

#include "services/geometry_record.h"

// Adds to each element of the region max * exp(-d^2 / 2), d the distance of
// the element centre (x - 0.5, y - 0.5) from the ring of opening angle
// two_theta in widths (sigma, metres), measured in the detector plane tilted
// by `tilt` in the plane at `tilt_rotation`; elements further than 5 widths
// are not changed. 20001, 20002, 20005, 20006 for the arrays and region,
// 20021 for a pixel size or width not above 0.
void vso_addpowderring(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                       int yendelm, float x_pixel_size, float y_pixel_size, float x_beam,
                       float y_beam, float distance, float two_theta, float maximum, float sigma,
                       float tilt_rotation, float tilt, float* data, int& status);

// The reciprocal axes a*, b*, c* of a fibre specimen: each a length
// (inverse Angstroms), its polar angle theta from the fibre axis and its
// azimuth phi from the beam about that axis (radians).
struct VsoFibreAxes {
  float length[3] = {};
  float theta[3] = {};
  float phi[3] = {};
};

// The detector positions (pixel coordinates) of the reflections h, k, l of a
// fibre pattern within the drawn data range, both sides of the pattern, on
// the geometry record (beam centre, distance, wavelength, detector rotation
// and pixel sizes): all of them in x[0..], y[0..] (count_all), those with
// l = 0 also in x[max_points..], y[max_points..] (count_equator).
// max_points must be at least 2 x (number of h, k, l triples).
void vso_diffraction(const VsoGeometry& geometry, const VsoFibreAxes& axes, int h_min,
                     int h_max, int k_min, int k_max, int l_min, int l_max, long long max_points,
                     long long& count_all, long long& count_equator, float* x, float* y,
                     int& status);
