// Whether program arrays of a size can be declared: the size asked for at
// start-up or by a command that re-creates the arrays.
#pragma once

// True when program arrays of xmaxdat x ymaxdat can be declared: both at
// least 1, each below the top of int (the region loops count up to them),
// and their element count within int (and so every byte count within 64
// bits).
bool vso_dimensions_fit(long long xmaxdat, long long ymaxdat);
