// "CAKE": the interactive screen that defines a sector of the detector on
// the displayed current data, keeps its outline drawn, and re-bins it to
// an azimuth against radial distance, 2-theta, Q or D-spacing image.
#pragma once

#include "services/geometry_record.h"
#include "services/data_set.h"

// Runs the screen until "EXIT" or a bad status. The sector is defined
// graphically the first time in the run (an escape there leaves at once)
// and kept for later entries; on a normal exit it is written to the keys
// "CAKE_START_AZIMUTH", "CAKE_END_AZIMUTH", "CAKE_INNER_LIMIT" and
// "CAKE_OUTER_LIMIT". After "INTEGRATE" the cake is the current data and
// the image the memory. The geometry (beam centre in pixels), the
// corrections and the two mask-shown flags are the caller's. `gui` FALSE:
// called from the keyboard interface (help on the terminal; a closing
// prompt says control is back there). Bad dimensions 110001 / 110002.
void vso_cake(bool gui, VsoGeometry& geometry, bool& polarisation, float& polarisation_factor,
              int& correction_type, bool& mask_shown,
              bool& memory_mask_shown, VsoDataSet& current, VsoDataSet& memory, int& status);

// The screen's help text: in the message window with `gui`, else paged on
// the terminal.
void vso_cakehelp(bool gui, int& status);

// Forgets what the screen keeps for the run (the sector, its first
// definition), as at program start.
void vso_reset_cake();
