// The diffraction commands of the keyboard interface: the experimental
// geometry and its file, the crystallographic calculators, the cake
// outline and the simulated patterns.
#pragma once

#include <string>

#include "services/geometry_record.h"
#include "services/data_set.h"

// Bragg's law calculator.
void vso_bragg(int& status);

// Real and reciprocal unit-cell calculator.
void vso_reciprocal(int& status);

// Enters or changes the experimental geometry; `gui` TRUE asks in a form,
// FALSE with prompts.
void vso_geometry(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status);

// Reads the experimental geometry file; may change the region of interest
// and the pixel sizes.
void vso_loadgeometry(VsoDataSet& current, VsoDataSet& memory, int& status);

// Writes the experimental geometry file.
void vso_savegeometry(VsoDataSet& current, VsoDataSet& memory, int& status);

// The form of the geometry over-ride values, the given values offered as
// its defaults.
void vso_def_geometry(float sample_distance, float wavelength, float x_pixel_size,
                      float y_pixel_size, int& status);

// "DRAW CAKE": the cake region outline, as the settings keys hold it, over
// the current graphics.
void vso_draw_cake_cmd(VsoDataSet& current, VsoDataSet& memory, int& status);

// "DIFFRACTION PATTERN": the spots of a fibre pattern of the reciprocal
// cell asked for, predicted and drawn over the displayed data.
void vso_difpattern(VsoDataSet& current, VsoDataSet& memory, int& status);

// "RING (ADD POWDER RING)": a powder ring of the geometry and opening angle
// asked for added to the region of the current data.
void vso_powderring(VsoDataSet& current, VsoDataSet& memory, int& status);
