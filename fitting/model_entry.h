// The graphical entry of a 2-D fit model: the features sketched on the
// displayed data become the parameter list, codes, names, scale factors and
// result names of the model.
#pragma once

#include "fitting/fit_model.h"
#include "services/data_set.h"

// With `gui` false called from the keyboard sub-menu. `entered` tells that
// a model was entered (and the data minus the model left in `work`).
void vso_gui_parameters(bool gui, float x_beam, float y_beam, VsoDataSet& current,
                        VsoFitModel& model, VsoLsqInc& block, float* work, bool& entered,
                        int& status);
