// Reflection positions of a fibre specimen (crystallites turned at random
// about the fibre axis Z, normal to the beam X) on a flat detector normal to
// the beam. Each reciprocal axis is a length (inverse Angstroms) with its
// angle theta from Z and its azimuth phi from X about Z:
//   axis = length (sin theta cos phi, sin theta sin phi, cos theta).
#pragma once

// Every reflection h, k, l of the index ranges (h outermost), first side then
// opposite side, that falls inside the drawn data range: all of them in
// column 1 of x and y (num_points), those with l = 0 also in column 2
// (num_equator). Columns hold max_points each; appending stops when a
// column is full. Geometry from the experimental geometry record.
void vso_diffraction(float x_pixel_size, float y_pixel_size, float a_star, float theta_a,
                     float phi_a, float b_star, float theta_b, float phi_b, float c_star,
                     float theta_c, float phi_c, int h_min, int h_max, int k_min, int k_max,
                     int l_min, int l_max, int max_points, int& num_points, int& num_equator,
                     float* x, float* y, int& status);

// The pixel position of one reflection (wavelength in Angstroms); valid
// false when it cannot reach the Ewald sphere, or when it would scatter
// backwards (cosine of the scattering angle not above 0).
void vso_peakxy(float x_beam, float y_beam, float sample_distance, float x_pixel_size,
                float y_pixel_size, float wavelength, float detector_rotation, float a_star,
                float theta_a, float phi_a, float b_star, float theta_b, float c_star,
                float phi_b, float theta_c, float phi_c, int h, int k, int l, bool opposite_side,
                bool& valid, float& x, float& y, int& status);

// Cylindrical coordinates of g = h a* + k b* + l c*: R from the fibre axis,
// Z along it.
void vso_peakrz(float a_star, float theta_a, float phi_a, float b_star, float theta_b,
                float c_star, float phi_b, float theta_c, float phi_c, int h, int k, int l,
                float& r, float& z, int& status);
