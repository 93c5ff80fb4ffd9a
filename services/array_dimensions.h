// The check of the declared program-array dimensions at the entry of the
// shell's loops and data-set operations.
#pragma once

#include <string_view>

// Sets 110001 when xmaxdat is below 1, else 110002 when ymaxdat is, and
// records the position; a good status stays good otherwise.
void vso_check_dimensions(int xmaxdat, int ymaxdat, std::string_view position, int& status);

// True when program arrays of xmaxdat x ymaxdat can be declared: both at
// least 1, each below the top of int (the region loops count up to them),
// and their element count within int (and so every byte count within 64
// bits).
bool vso_dimensions_fit(long long xmaxdat, long long ymaxdat);
