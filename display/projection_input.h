// Graphical input of a projection region: a rectangle at any orientation,
// given by a projection line and the extent across it.
#pragma once

#include "services/data_set.h"

// How the region is asked: over the mask or not, and the centre through
// which one end of the line mirrors the other, when it is given (data
// coordinates).
struct VsoProjectionAsk {
  bool mask_shown = false;
  bool centre_given = false;
  float x_centre = 0.0f;
  float y_centre = 0.0f;
};

// Over the region of interest of `shown`, asks for the projection line (its
// two ends, or with `centre_given` one end,
// the other mirrored through the centre, data coordinates), then for two
// points whose distances from the line bound the region, draws the
// rectangle and asks for confirmation; "NO" draws the data again and asks
// anew. Returns the corners C1..C5 (C5 = C1) in pixel coordinates, C1 -> C2
// along the line: C1 = L1 + d1, C2 = L2 + d1, C3 = L2 + d2, C4 = L1 + d2.
// The corner arrays hold at least 5 elements. A cancelled input gives the
// user-escape status; xmaxdat < 1 110001, ymaxdat < 1 110002.
void vso_inp_projection(const VsoDataSet& shown, const VsoProjectionAsk& how, float* x_corners,
                        float* y_corners, int& status);
