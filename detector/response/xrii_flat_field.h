// The image-intensifier model: two concentric spheres of finite thickness,
// an inner detection layer (outer radius Rd, thickness t) and an outer
// vacuum vessel (outer radius Rv), the source on the axis at distance D in
// front of the vessel, at (Rv + D, 0) with the spheres' centre the origin.
// A point of the detection sphere at angle phi is (Rd cos phi, Rd sin phi).
#pragma once

// "XRII FLAT-FIELD": asks the model (kept for the run, with the centre) and
// the pixel sizes (metres, replaced by the answers; 150 microns offered when
// both are 0) and checks the ray geometry out to the largest radius of the
// region. The data are not changed.
void vso_xriiflatfield(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                       int yendelm, float& x_pixel_size, float& y_pixel_size, const float* data,
                       int& status);

// Traces, for phi = i * p / Rd, i = 0..min(n, trunc(pi / (p / Rd))), the
// ray from the source to the detection sphere and intersects it with the
// inner surface (radius Rd - t). Writes an error line and stops at a source
// on the detection sphere or a ray that misses the inner surface; returns
// whether every ray was found. n below 1: status 1.
bool vso_calabsorption(float detection_radius, float detection_thickness, float vacuum_radius,
                       float distance, float x_pixel_size, int n, int& status);
