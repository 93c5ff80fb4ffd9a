// "LEARN HOLE PROFILE": the average grid peak, over-sampled.
#pragma once

#include "services/data_set.h"

// Asks the profile size P (input pixels) and the over-sampling S (both kept
// for the run, first 11 and 5), then averages the neighbourhood of every
// found peak into an N x N image, N = P S, in the memory: output element
// (c, r) of a peak whose centre lies in sub-pixel (kx, ky) takes the input
// element (floor((kx - h + c - 1) / S) + 1, floor((ky - h + r - 1) / S) + 1),
// h = (N + 1) / 2, when it lies in the region of interest. The memory takes
// the size, region 1..N, axes c - 0.5, title and labels and is marked
// defined. A profile larger than the arrays, an escape at a prompt, or no
// found peak write at most a warning and change nothing.
void vso_learnprofile(const VsoDataSet& current, int max_xpeaks, int max_ypeaks, int nx, int ny,
                      const float* x_peaks, const float* y_peaks, VsoDataSet& memory,
                      int& status);
