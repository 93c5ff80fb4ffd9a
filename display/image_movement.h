// Panning the displayed region of an image larger than what is shown.
#pragma once

#include <string_view>

// The region xs..xe by ys..ye after the movement named by a menu item
// ("LEFT", "R-TOP", "CENTRE", ...) within the defined size nx by ny. False,
// and the region untouched, for a text that names no movement.
bool vso_move_region(std::string_view item, int nx, int ny, int& xs, int& ys, int& xe, int& ye);
