// The display OPTIONS of the interfaces (vso_options, in
// display_commands.h) and its sub-menus: grid lines and the page position
// of graphs and images; colour tables are in colour_tables.h.
#pragma once

#include "services/data_set.h"

// Draws the region of interest of `current` (no mask) when there is a
// window to draw in.
void vso_draw_region(const VsoDataSet& current, int& status);

// The GRID OPTIONS menu: the four grid-line kinds on and off, stored in the
// plotting state on "UPDATE" and on leaving.
void vso_gui_grid(VsoDataSet& current, VsoDataSet& memory, int& status);

// The page position of the next graphs and images from two clicked
// corners. Two corners on one line are refused with a warning and change
// nothing.
void vso_position(int& status);
