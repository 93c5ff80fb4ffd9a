// Row and column normalisation: the region of the current data divided by
// its relative mean profile along X (horizontal) or Y (vertical), into the
// memory.
#pragma once

// Asks "HORIZONTAL NORMALISATION" (the answer kept for the run). The profile
// of a column (row) is the mean of its unmasked values divided by the
// largest such mean, 1.0 for one without unmasked values; every element of
// the region becomes data / profile in `output` (variances / profile^2 when
// variances exist). Work arrays shorter than the positions: a warning and
// nothing done; so for a largest mean that is not above 0 (the profile
// would divide by 0 or turn the sign). `done` tells that output was written.
// Refuses xmaxdat < 1 (110001), ymaxdat < 1 (110002), a bad X region
// (110005), a bad Y region (110006).
void vso_uninormalise(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                      int yendelm, bool variances_exist, const float* data, const bool* mask,
                      const float* variances, int work_length, int* counts, float* sums,
                      float* output, float* output_variances, bool& done, int& status);
