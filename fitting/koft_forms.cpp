// The fit control and parameter state forms.
#include "fitting/koft_forms.h"

#include <algorithm>
#include <array>
#include <string>

#include "gui/forms.h"
#include "services/status.h"

void vso_koftsetup(bool variances_exist, int, int& info_level, float& iters_per_param,
                   int& display_frequency, bool& weighted, bool& evolution, int& status) {
  if (st_bad("Subroutine VSO_KOFTSETUP V0.3", status)) return;
  const std::string title[] = {"FITTING CONTROL PARAMETERS"};
  const std::string help[] = {"This size form allows you to adjustaspects",
                              "of the fit and graphical display of", "results."};
  const int n = variances_exist ? 5 : 4;
  std::array<std::string, 10> labels = {"INFO. LEVEL", "ITER / PAR", "DIS. FREQ.", "EVOLUTION",
                                        "WEIGHTED"};
  const std::array<int, 5> types = {gs_form_integer, gs_form_real, gs_form_integer,
                                    gs_form_logical, gs_form_logical};
  const std::string descriptions[5] = {"LEVEL OF FITTING INFORMATION",
                                       "No. OF ITERATIONS PER PARAMETER",
                                       "DISPLAY FREQUENCY OF RESULTS",
                                       "ALLOW FIT PARAMETER VALUES TO EVOLVE", "WEIGHTED FITTING"};
  std::array<std::string, 10> prompts = {
      "Fitting information level: 0 = minimum, 2 = maximum",
      "Enter maximum number of iterations per fit parameter",
      "Enter number of rows bewteen graphical display of fitted results",
      "Yes to allow the fitted values ofone fit to be used for the next",
      "Select fitted weighted by varianceexists or not"};
  // The row fits divide by the display frequency, and the interface puts
  // back an iteration count outside these limits on its next entry.
  const std::array<bool, 5> limited = {true, true, true, false, false};
  const std::array<int, 5> ilower = {0, 0, 1, 0, 0}, iupper = {2, 0, 1000000, 0, 0};
  const std::array<float, 5> rlower = {0, 0.9f, 0, 0, 0}, rupper = {0, 10000.0f, 0, 0, 0};
  std::array<int, 5> integers = {info_level, 0, std::max(display_frequency, 1), 0, 0};
  std::array<bool, 5> logicals = {false, false, false, evolution, weighted};
  std::array<float, 5> reals = {0, std::clamp(iters_per_param, 0.9f, 10000.0f), 0, 0, 0};
  std::array<std::string, 5> texts{};
  int result = 0;
  gs_form(title, help, n, std::span(labels).first(static_cast<std::size_t>(n) + 5), types,
          descriptions, std::span(prompts).first(static_cast<std::size_t>(n) + 5), limited,
          ilower, iupper, rlower, rupper, integers, logicals, reals, texts, result, status);
  if (status != st_good_value) return;
  if (result == -1) {
    status = st_escape_value;
    return;
  }
  info_level = integers[0];
  iters_per_param = reals[1];
  display_frequency = std::max(integers[2], 1);
  evolution = logicals[3];
  if (variances_exist) weighted = logicals[4];
}

void vso_1dconstraints(int, int num_params, std::span<const std::string> names,
                       std::span<bool> constraints, std::span<const float>, int& status) {
  if (st_bad("Subroutine VSO_1DCONSTRAINTS V0.2", status)) return;
  const std::string title[] = {"FIT PARAMETERS STATES:", "constrained (YES) or unconstrained (NO)"};
  const std::string help[18] = {"This size form allows you to constrain",
                                "or unconstrain fit model parameters.",
                                "The \"buttons\" show the number of the",
                                "parameter, whilst the text box shows",
                                "the type of model feature and parameter:",
                                "GAU = Gaussian, LOR = Lorentzian,",
                                "VOI = Voigtian peak.",
                                "POS = Central position, MAX = Maximum",
                                "peak intensity, SD = Standard deviation",
                                "width of a Gaussian peak or component,",
                                "HWHM = Half-Width Half-Maximum of",
                                "a Lorentzian peak or component.",
                                "POL = Chebyshev polynomial coefficient,",
                                "followed by the order of the coefficient."};
  constexpr int page = 12;
  for (int start = 0; start < num_params; start += page) {
    const int n = std::min(page, num_params - start);
    std::array<std::string, page + 5> labels{}, prompts{};
    std::array<std::string, page> descriptions{};
    std::array<int, page> types{}, ints{};
    std::array<bool, page> limited{}, logicals{};
    std::array<float, page> reals{};
    std::array<std::string, page> texts{};
    for (int k = 0; k < n; ++k) {
      // The button shows the number alone: typed answers name it without
      // leading blanks.
      labels[k] = std::to_string(start + k + 1);
      descriptions[k] = names[start + k];
      prompts[k] = names[start + k];
      types[k] = gs_form_logical;
      logicals[k] = constraints[start + k];
    }
    int result = 0;
    gs_form(title, help, n, std::span(labels).first(static_cast<std::size_t>(n) + 5),
            std::span(types).first(static_cast<std::size_t>(n)),
            std::span(descriptions).first(static_cast<std::size_t>(n)),
            std::span(prompts).first(static_cast<std::size_t>(n) + 5), limited, ints, ints,
            reals, reals, ints, logicals, reals, texts, result, status);
    if (status != st_good_value || result == -1) return;
    for (int k = 0; k < n; ++k) constraints[start + k] = logicals[k];
  }
}
