// Review of the grid peaks before the fit: viewing, destroying and saving
// peaks, and making a false peak in the grid image from a neighbour.
#pragma once

#include <string>

// Shows chosen peaks (peak by peak, then whole rows or columns) until the
// X peak number 0 and then NO. Changes nothing. The peak tools' faults:
// max_xpeaks, max_ypeaks below 1 110001, 110002; nx, ny outside their arrays
// 110005, 110006.
void vso_view2dpeaks(int max_xpeaks, int max_ypeaks, int nx, int ny, const float* x_peaks,
                     const float* y_peaks, const float* x_distortions,
                     const float* y_distortions, int& status);

// Shows chosen peaks and, on confirmation, makes a found one missing: X
// centre the missing-peak marker, both distortions 0.0.
void vso_destroypeaks(int max_xpeaks, int max_ypeaks, int nx, int ny, float* x_peaks,
                      const float* y_peaks, float* x_distortions, float* y_distortions,
                      int& status);

// Writes every peak of the grid in use, found or not, to a text file whose
// name it asks for (kept for the run, first "peaks.dat").
void vso_save2dpeaks(int max_xpeaks, int max_ypeaks, int nx, int ny, const float* x_peaks,
                     const float* y_peaks, const float* x_distortions,
                     const float* y_distortions, int& status);

// Adds to the data a copy of the peak clicked first (A), at the grid
// position beyond it on the side away from the second click (B), less the
// background at the third click (C). Clicks are taken as pixel coordinates.
// An escape at a click ends with a good status and the data unchanged; a
// background click outside the region of interest is refused.
void vso_falsepeak(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* x_axis, const float* y_axis, const std::string& title,
                   const std::string& xlabel, const std::string& ylabel,
                   const std::string& zlabel, float* data, int& status);
