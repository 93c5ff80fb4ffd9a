// Window filters of a region run in fixed blocks of rows on several cores.
//
// Each block filters the rows its windows reach (its own rows and a halo of
// the window's reach, cut to the region) into a scratch block and keeps its
// own rows, so every output row sees the window it would see in one pass;
// the cut depends only on the region and the window, never on the number of
// threads, so the result is the same for any number of threads.
#pragma once

#include "services/data_set.h"

// The mean of `input` over the box of xbox by ybox elements about each
// element of the region of `set` (cut to the region), into the same
// elements of `output`; both arrays set.xmaxdat by set.ymaxdat.
void vso_box_mean(const VsoDataSet& set, const float* input, int xbox, int ybox, float* output,
                  int& status);

// The median over the same windows (the mean of the two middle values for
// an even count).
void vso_box_median(const VsoDataSet& set, const float* input, int xbox, int ybox, float* output,
                    int& status);
