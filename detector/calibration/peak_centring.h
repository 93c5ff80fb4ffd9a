// The three start clicks of a grid-peak search, the zero-sum Gaussian peak
// templates, and the measurement of one peak centre by cross-correlation.
//
// Positions are continuous pixel coordinates: pixel k spans k - 1 to k. On
// a grid of s sub-pixels per pixel, sub-pixel k spans (k - 1) / s to k / s.
#pragma once

#include <string>

// Shows the part of the region `display_size` pixels square about its
// centre and takes three clicks: the starting peak, the next peak to the
// right and the next peak upwards, returned in pixel coordinates. A user
// escape returns at once with the escape status, the positions unconverted.
void vso_initgridsearch(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                        int yendelm, const float* data, const float* x_axis, const float* y_axis,
                        const std::string& title, const std::string& xlabel,
                        const std::string& ylabel, const std::string& zlabel, int display_size,
                        float& x_start, float& y_start, float& x_right, float& y_right,
                        float& x_upper, float& y_upper, int& status);

// Fills elements 1..x_size by 1..y_size of `templ` with a Gaussian of width
// sigma * subpixels centred on the template, scaled to unit sum and then
// shifted to zero sum, so that a constant background correlates to nothing.
// sigma not above 0: 20021, the template left at zero.
void vso_caltemplate(int x_dimension, int y_dimension, int x_size, int y_size, float sigma,
                     int subpixels, float* templ, int& status);

// Measures the peak near (x, y): the best whole pixel of the pixel template
// within d pixels of the pixel holding the position, then a sub-pixel climb
// with the sub-pixel template of at most one pixel. Returns the centre of
// the final sub-pixel, found false when the climb would leave that pixel,
// and the greatest cross-correlation met. Faults: 20001, 20002 (dimensions),
// 20005, 20006 (region), 20017 (s or d below 1); nothing is measured then.
void vso_findcentre(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                    const float* data, int xmaxtemplate, int ymaxtemplate, int x_size, int y_size,
                    const float* pixel_template, int xmaxsub, int ymaxsub, int x_subsize,
                    int y_subsize, int subpixels, const float* sub_template, int distance,
                    float& x, float& y, bool& found, float& peak_value, int& status);
