// The display commands of the keyboard interface: image display menu, graphs
// and views of the region of interest, printing and display dialogues.
// The commands on the data take the two data-set records
// (services/data_set.h); the mask is drawn when current.mask is not null.
#pragma once

#include <string>

#include "display/intensity_scaling.h"
#include "display/zoom.h"
#include "services/data_set.h"

// Interactive 3-D surface view of the region; sets the graphics type.
void vso_3dsurface(std::string& graphics_type, VsoDataSet& current, VsoDataSet& memory,
                   int& status);

// "ASPECT RATIO": square pixels or not.
void vso_aspectratio(int& status);
// Its question's help and error, which the OPTIONS menu and the cake screen
// ask too.
extern const std::string vso_aspect_help[4];
extern const std::string vso_aspect_error[1];

// "DISPLAY LIMITS": most pixels shown per direction.
void vso_displaylimits(int& status);

// The interactive image display menu; may change the region of interest and
// sets the graphics type of what it drew.
void vso_image(bool gui, std::string& graphics_type, VsoDataSet& current, VsoDataSet& memory,
               int& status);

// Click a pixel and print its coordinates and values.
void vso_peep(VsoDataSet& current, VsoDataSet& memory, int& status);

// "POSTSCRIPT OPTIONS".
void vso_postscript(int& status);

// Draws the graphics named by the graphics type again into a PostScript file.
void vso_print(bool gui, std::string& graphics_type, VsoDataSet& current, VsoDataSet& memory,
               int& status);

// Interactive rotation of the colour table.
void vso_rotatelut(VsoDataSet& current, VsoDataSet& memory, int& status);

// One row as an x/y graph with error bars.
void vso_xygraph(bool flag, VsoDataSet& current, VsoDataSet& memory, int& status);

// "Z-SCALE": the image intensity scaling.
void vso_zscale(int& status);

// A click in the graphics area of a menu at x, y: the colour bar gives the
// intensity-scaling menu, the data the click-information box. The two flags
// say what the caller must draw again.
void vso_click(float x, float y, bool& draw_data, bool& draw_menu, VsoDataSet& current,
               VsoDataSet& memory, int& status);

// The "DISPLAY" menu of the display tools of an interface.
void vso_display(std::string& graphics_type, VsoDataSet& current, VsoDataSet& memory, int& status);

// The display OPTIONS sub-menu.
void vso_options(std::string& graphics_type, VsoDataSet& current, VsoDataSet& memory, int& status);

// The MASK menu: edits current.mask; it draws the data again itself.
void vso_mask(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status);
