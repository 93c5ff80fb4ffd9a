// SPHERICAL MOD: I' = I * |sin(azimuth - meridian)| about the beam centre,
// so that intensity along the meridian is removed and across it kept.
#pragma once

#include <string>

// Multiplies every element of the region of interest in place by
// |sin(a - meridian_angle)|, a = atan2(j - 0.5 - y_beam, i - 0.5 - x_beam)
// in pixel units (a pixel on the beam centre takes a = -meridian_angle).
// The mask is not consulted. Refuses dimensions below 1 (110001 / 110002)
// and a region reaching outside the arrays (110005 / 110006); an empty
// region (end before start) changes nothing.
void vso_cal_spherical_mod(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                           int yendelm, float x_beam, float y_beam, float meridian_angle,
                           float* data, int& status);

// The clicked meridian, then the modulation of the current data above. The
// point is asked with a rubber band from the marked beam centre (pixel
// coordinates); its angle is written to standard output. A cancel, or a
// point on the beam centre (with a warning), leaves the data unchanged.
void vso_spherical_mod(int xmaxdat, int ymaxdat, const std::string& title,
                       const std::string& xlabel, const std::string& ylabel,
                       const std::string& zlabel, int xnumdat, int ynumdat, const float* x_axis,
                       const float* y_axis, int xstrelm, int ystrelm, int xendelm, int yendelm,
                       float x_beam, float y_beam, float* data, int& status);
