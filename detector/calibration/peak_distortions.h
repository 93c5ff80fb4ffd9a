// Peak distortions from the measured grid peaks: pixel sizes and grid
// rotation estimated from the peaks, and the shift of every found peak from
// an ideal square lattice anchored on one reference hole.
#pragma once

// Reports the mean and RMS pixel sizes and the row, column and overall
// rotations, asks the ideal pixel sizes (microns), the rotation (degrees)
// and the reference hole, and writes distortion = ideal - measured for
// every found peak (0.0 for a missing one). The pixel sizes (metres) change
// only when every answer was given; an escape leaves them and the
// distortions as they were.
void vso_2ddistortion(int max_xpeaks, int max_ypeaks, int nx, int ny, const float* x_peaks,
                      const float* y_peaks, float grid_spacing, float& x_pixel_size,
                      float& y_pixel_size, float* x_distortions, float* y_distortions,
                      int& status);

// Turns the mapping round: every found centre moves by its distortion, and
// the distortion changes sign. Twice restores all four arrays.
void vso_idealspace(int max_xpeaks, int max_ypeaks, int nx, int ny, float* x_peaks,
                    float* y_peaks, float* x_distortions, float* y_distortions, int& status);
