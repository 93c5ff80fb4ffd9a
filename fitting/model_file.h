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

// The first fault that keeps a model from being loaded: counts beyond what
// the fit takes (at most 200 parameters, 99 features, orders 0..39 within
// 99 coefficients), iterations per parameter or accuracy outside SET UP's
// limits or not finite, an empty polynomial domain, a description code
// outside 0..99999999, a value or scale that is not finite. `key` names
// the model file's key it concerns, `what` says what is wrong (for counts,
// the count and its limit: "249 parameters: at most 200").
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

// Asks for the name and reads a model file into a model built from the
// file alone (the fit controls the file does not hold are kept); later
// lines override earlier ones, an indexed entry outside 1..200 is
// ignored. The logical values are yes or no words of any case ("True",
// "FALSE"). It replaces the model only when the file is whole: the counts
// and the five entries of every parameter present (the background's orders
// and domain too, for a model that has one), every value converted, and no
// fault found by vso_model_fault. Otherwise nothing changes and one warning
// says why: "WARNING: The model file is damaged (line N): the model is not
// loaded" with the line (the last, for an entry missing) and what is wrong
// with it; "WARNING: The model is not loaded: " and the count beyond its
// limit; the fault of vso_model_fault. Missing file: "WARNING: File not
// found"; another kind of file: "WARNING: File is not a VENSO model
// parameter file".
void vso_loadmodel(VsoFitModel& model, bool& loaded, int& status);
