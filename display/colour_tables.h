// The false-colour look-up table of images: the COLOURS menu that chooses
// one of the built-in tables (kept in the settings key "COLOUR_TABLE"), its
// help text, and the menu that turns the table round by steps.
#pragma once

#include "services/data_set.h"

// The COLOURS menu; `current` is drawn again on a true-colour display after
// each change.
void vso_colours(VsoDataSet& current, int& status);

// The help text of the COLOURS menu: in the message window with `gui`,
// else on the terminal.
void vso_colourshelp(bool gui, int& status);

// The rotation steps applied since the table was last built (the total that
// "DEFAULT" takes back).
int vso_inq_lutrotation();

// Forgets the rotation: the table has been built again from its control
// points, so there is nothing for "DEFAULT" to take back.
void vso_reset_lutrotation();
