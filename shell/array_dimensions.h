// The check of the declared program-array dimensions at the entry of the
// shell's loops and data-set operations.
#pragma once

#include <string_view>

// Sets 110001 when xmaxdat is below 1, else 110002 when ymaxdat is, and
// records the position; a good status stays good otherwise.
void vso_check_dimensions(int xmaxdat, int ymaxdat, std::string_view position, int& status);
