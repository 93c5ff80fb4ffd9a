// Graphical building of the multiple 1-D fit model on one row of the data:
// features added by clicks on characteristic points of the drawn row, the
// background polynomial by its order and a fit to what the features leave.
#pragma once

#include <string>

#include "fitting/koft_model.h"
#include "services/data_set.h"

// Builds a new model on row `row` of the current data over its X region
// (which ZOOM IN and UN-ZOOM change) through the menu "ENTER MODEL
// FEATURE". The data minus the features entered (the residual row) is kept
// in row 1 of the memory, which is left defined, one row high, over the X region, titled
// "RESIDUALS OF INTITIAL FIT MODEL". A feature of zero height or zero width
// (two clicks at one height or one position), or beyond the model's
// capacity, is refused with a warning. Data one column wide is refused with
// a warning box and the old model stays. Needs the memory arrays.
// Refuses xmaxdat below 1 (110001), ymaxdat (110002), a bad X region (110005).
void vso_1dinitialise(VsoDataSet& current, VsoDataSet& memory, int row, VsoKoftModel& model,
                      int& status);

// The help of the menu, in a message box (`gui`) or on the terminal.
void vso_1dinithelp(bool gui, int& status);
