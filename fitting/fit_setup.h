// The fit set-up sub-menu ("SET UP" of the keyboard fit sub-menu): shows and
// changes the twelve fit-control values, which the caller keeps.
#pragma once

// Runs "FITTING SETUP SUB-MENU: ENTER COMMAND" until EXIT; every value is
// changed in place. Prompts refuse answers outside their ranges.
void vso_setup(bool& poisson, bool& maximum_likelihood, bool& apply_weights, float& accuracy,
               float& iters_per_param, bool& model_evolve, int& display_frequency,
               int& continuation, bool& reverse_order, bool& fast_display, int& halt_criterion,
               float& halt_value, int& status);
