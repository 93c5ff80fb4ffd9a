// The fit control form and the parameter state form of the fitting
// interfaces.
#pragma once

#include <span>
#include <string>

// The fit control settings ("SET-UP"): information level 0..2, iterations
// per parameter 0.9..10000, display frequency of at least 1, model
// evolution and, only when variance arrays exist, weighted fitting. Values
// are written back only after "O.K."; "CANCEL" gives the user-escape status.
void vso_koftsetup(bool variances_exist, int unused, int& info_level, float& iters_per_param,
                   int& display_frequency, bool& weighted, bool& evolution, int& status);

// The parameter states ("CONSTRAINTS"): pages of at most 12 parameters,
// each a YES (held fixed) / NO switch under its number and name, edited in
// place. A cancelled page ends the form; earlier pages keep their changes.
void vso_1dconstraints(int unused_max, int num_params, std::span<const std::string> names,
                       std::span<bool> constraints, std::span<const float> unused_values,
                       int& status);
