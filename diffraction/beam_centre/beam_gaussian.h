// The direct-beam mark fitted by a rotated elliptical 2-D Gaussian on a flat
// background:
//   I(x, y) = B + A g(u / s1) g(v / s2),  g(t) = exp(-t^2 / 2),
//   u = dx cos t + dy sin t,  v = dy cos t - dx sin t,
// (dx, dy) the pixel centre minus (X0, Y0), cut to B beyond 4.5 sigma.
// Parameters in order: X0, Y0 (pixel coordinates: pixel i spans i - 1 to i),
// A, s1, s2 (pixels), t (radians from +X towards +Y), B.
#pragma once

// From the clicked element (x_pixel, y_pixel), grows a box until it holds
// the peak (the box maximum stands more than 1.5 times as high above the
// box minimum as anything on the box border), estimates start values and
// fits. result 0: fitted, the centre returned in pixel coordinates; 1: no
// box holds a peak within the region, nothing returned; otherwise the
// engine's positive fit_result. Refuses xmaxdat < 1 (110001), ymaxdat < 1
// (110002), a region outside the arrays (110005, 110006).
void vso_beamgaussian(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                      int xendelm, int yendelm, int x_pixel, int y_pixel, int& result,
                      float& x_centre, float& y_centre, int& status);

// Fits the seven parameters over elements first_x..last_x by
// first_y..last_y: four fits of all seven, then one of the centre alone.
// mean_squares is the last sum of squares over the number of pixels.
void vso_lsqgaussian(int xmaxdat, int ymaxdat, const float* data, int first_x, int first_y,
                     int last_x, int last_y, float& x_centre, float& y_centre, float& intensity,
                     float& sigma_1, float& sigma_2, float& angle, float& background,
                     int& fit_result, float& mean_squares, int& status);

// Model function of the fit: the model over the region, model (1, 1) at its
// first pixel.
void vso_fungaussian(bool mask_flag, int xmaxdat, int ymaxdat, const float* data,
                     const bool* mask, int xstrelm, int ystrelm, int xendelm, int yendelm,
                     void* argument1, void* argument2, void* argument3, void* argument4, int npar,
                     const float* parameters, int xmaxmod, int ymaxmod, bool model_in_data_pixels,
                     int& termination, float* model, int& status);
