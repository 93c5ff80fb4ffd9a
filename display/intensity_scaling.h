// The image intensity scaling chosen by the user: the "INTENSITY SCALING"
// menu of the interfaces (and of a click on the colour bar). The keyboard
// "Z-SCALE" (display_commands.h) sets the same state by prompts. Both leave
// the mode, limits and logarithmic flag in the settings keys
// "Z_SCALING_MODE", "Z_SCALING_MINIMUM", "Z_SCALING_MAXIMUM", "Z_SCALING_LOG".
#pragma once

#include "services/data_set.h"

// The menu over the region of interest of `current`, which it draws again
// (with the mask when mask_shown) whenever the scaling changes. Entered with
// colour_bar true from a click on the colour bar at page position
// (first_x, first_y): a second click on the bar then takes the range between
// the two clicks, a click elsewhere fully automatic scaling. The working
// state is one for the run, shared by an entry nested through a click.
void vso_gui_zscale(bool mask_shown, bool colour_bar, float first_x, float first_y,
                    VsoDataSet& current, VsoDataSet& memory, int& status);

// Logarithmic image scaling goes with a logarithmic y axis of graphs (the x
// axis left as it is).
void vso_set_graph_zlog(bool logarithmic, int& status);

// The y range of x/y graphs after the image scaling mode: 0 automatic,
// 1 minimum to maximum, 2 from the minimum up, 3 up to the maximum (the
// other end automatic, the x range always so); mode 4 and others leave it.
void vso_set_graph_zrange(int mode, float minimum, float maximum, int& status);

// The intensity range picked from the colour bar between page x positions
// a and b of a bar from bar_x1 to bar_x2, over the current minimum and
// maximum (in: the range shown; out: the new one). Logarithmic scaling
// interpolates in decades after making the range usable for logarithms.
void vso_cal_barrange(bool logarithmic, float a, float b, float bar_x1, float bar_x2,
                      float& minimum, float& maximum);
