// The fit model file (".mdl", default "venso.mdl"): a 2-D fit model as
// readable text, one "KEYWORD = value" line per setting and five indexed
// lines per parameter, written after the header line
// "! VENSO Fit Model Parameter File". Each routine offers the name last
// entered at its own prompt.
#pragma once

#include <string>

#include "fitting/fit_model.h"

// The limits SET UP keeps the iterations per parameter, the accuracy and
// the display frequency within.
inline constexpr float vso_least_iterations = 0.1f, vso_most_iterations = 200.0f;
inline constexpr float vso_least_accuracy = 1.0e-7f, vso_most_accuracy = 100.0f;
inline constexpr int vso_most_display_frequency = 1024;

// The first fault that keeps a model from being loaded: counts beyond the
// capacity (at most 200 parameters, 99 features, orders 0..39 within 99
// coefficients), iterations per parameter or accuracy outside SET UP's
// limits or not finite, an empty polynomial domain, a description code
// outside 0..99999999, a value or scale that is not finite. `key` names
// the model file's key it concerns, `what` says what is wrong.
struct VsoModelFault {
  bool counts = false;
  std::string key, what;
};
bool vso_model_fault(const VsoFitModel& model, VsoModelFault& fault);

// Asks for the name and writes the model (background orders and domain,
// weighting, accuracy, iterations per parameter, the counts and every
// parameter's name, code, value, constraint and scale). A file that cannot
// be opened is not written, and says so; the status stays good.
void vso_savemodel(const VsoFitModel& model, int& status);

// Asks for the name and reads a model file. Keys the file does not hold keep
// their values; later lines override earlier ones; an indexed entry outside
// 1..200 or a value that does not convert is ignored. The whole file is read
// into a copy, which replaces the model only when vso_model_fault finds no
// fault; otherwise one warning that names it, and nothing changes. Missing
// file: "WARNING: File not found"; another kind of file: "WARNING: File is
// not a VENSO model parameter file".
void vso_loadmodel(VsoFitModel& model, bool& loaded, int& status);
