// The fit model file (".mdl", default "venso.mdl"): a 2-D fit model as
// readable text, one "KEYWORD = value" line per setting and five indexed
// lines per parameter, written after the header line
// "! VENSO Fit Model Parameter File". Each routine offers the name last
// entered at its own prompt.
#pragma once

#include "fitting/fit_model.h"

// Asks for the name and writes the model (background orders and domain,
// weighting, accuracy, iterations per parameter, the counts and every
// parameter's name, code, value, constraint and scale). A file that cannot
// be opened is not written; the status stays good.
void vso_savemodel(const VsoFitModel& model, const VsoLsqInc& block, int& status);

// Asks for the name and reads a model file. Keys the file does not hold keep
// their values; later lines override earlier ones; an indexed entry outside
// 1..200 or a value that does not convert is ignored. The whole file is read
// into a copy, which replaces the model only when its counts are sound (at
// most 200 parameters, 99 features, orders 0..39 within 99 coefficients);
// otherwise "WARNING: File is not a VENSO model parameter file" and nothing
// changes. Missing file: "WARNING: File not found".
void vso_loadmodel(VsoFitModel& model, VsoLsqInc& block, bool& loaded, int& status);
