// The displayed part of the current data is its region of interest: ZOOM IN
// narrows it by two clicked corners, FULL widens it to the whole data.
#pragma once

#include "services/data_set.h"

// Two clicked opposite corners give the new region of interest of
// `current`; for a region of one row or column (an x/y graph) the corners
// set the graph's display range and the region follows its x range. An
// escape from the clicks changes nothing and is not an error.
void vso_zoomin(VsoDataSet& current, VsoDataSet& memory, int& status);

// The region of interest becomes the whole defined data. A graph zoomed in
// is first widened along the graph with its automatic range on; the next
// FULL shows the whole data.
void vso_full(VsoDataSet& current, VsoDataSet& memory, int& status);
