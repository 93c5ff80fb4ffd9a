// The parameter dialogues of the keyboard fit sub-menu: constraints, scale
// factors, and the choice of where a model comes from.
#pragma once

#include "fitting/fit_model.h"
#include "services/data_set.h"

// "CONSTRAIN": lists parameters with their state and value, and fixes,
// frees or sets to one value a run of consecutive parameters.
void vso_constrain(VsoFitModel& model, int& status);

// "CHANGE SCALE": lists every parameter with its value and scale factor and
// changes the scale of one.
void vso_scale(VsoFitModel& model, int& status);

// "INPUT PARAMETERS": "Input method" FILE (the parameter file reader) or
// GRAPHICALLY (the graphical model entry, which leaves the data minus the
// model in `work`). Without the graphics window FILE is offered, and
// GRAPHICALLY says once that it needs the window. `defined` becomes true
// when a model was read or entered; `residuals_written` when the entry
// wrote into `work`. xmaxdat below 1: 110001; ymaxdat below 1: 110002.
void vso_parameters(float x_beam, float y_beam, VsoDataSet& current, VsoFitModel& model,
                    bool& defined, float* work, bool& residuals_written, int& status);
