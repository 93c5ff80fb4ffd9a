// The GEOMETRIC sub-menu of the image processing interface and its
// rotation form.
#pragma once

#include "services/data_set.h"

// EXTEND and FLIP in place; RE-BIN, REFLECT, TRANSFORM and TRANSPOSE into
// the memory, then exchanged into view.
void vso_gui_geometric(VsoDataSet& current, VsoDataSet& memory, int& status);

// The rotation form: the region of the current data turned about a centre
// (pixel coordinates), shifted (pixels) and re-binned by area into the
// output region of the memory. result 0 when the memory holds the result;
// a cancel gives the user escape, an output region that ends before it
// starts a warning, and both leave the memory alone.
void vso_transform(bool gui, int& result, VsoDataSet& current, VsoDataSet& memory, int& status);
