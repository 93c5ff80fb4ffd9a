// The fit control and parameter state forms.
#include "fitting/koft_forms.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "gui/form_rows.h"
#include "services/status.h"

// Builds two forms from GsFormRow rows, hands them to gs_form_rows and copies the edited values
// back into the caller's variables. The control form copies back once, after it is accepted; the
// parameter form does so page by page, so a page accepted earlier stands when a later one is left.
// Both take a result of -1 as a cancel, but only the control form turns it into a status. Nothing
// is kept between calls: the settings and switches belong to the caller.
void vso_koftsetup(bool variances_exist, int, int& info_level, float& iters_per_param,
                   int& display_frequency, bool& weighted, bool& evolution, int& status) {
  if (st_bad("Subroutine VSO_KOFTSETUP V0.3", status)) return;
  const std::string title[] = {"FITTING CONTROL PARAMETERS"};
  const std::string help[] = {"This size form allows you to adjustaspects",
                              "of the fit and graphical display of", "results."};
  // The WEIGHTED row stands last so that passing only the first n rows leaves it out when there
  // are no variances.
  const int n = variances_exist ? 5 : 4;
  // The row fits divide by the display frequency, and the interface puts
  // back an iteration count outside these limits on its next entry.
  GsFormRow rows[] = {
      gs_integer_row("INFO. LEVEL", "LEVEL OF FITTING INFORMATION",
                     "Fitting information level: 0 = minimum, 2 = maximum", true, 0, 2,
                     info_level),
      gs_real_row("ITER / PAR", "No. OF ITERATIONS PER PARAMETER",
                  "Enter maximum number of iterations per fit parameter", true, 0.9f, 10000.0f,
                  std::clamp(iters_per_param, 0.9f, 10000.0f)),
      gs_integer_row("DIS. FREQ.", "DISPLAY FREQUENCY OF RESULTS",
                     "Enter number of rows bewteen graphical display of fitted results", true, 1,
                     1000000, std::max(display_frequency, 1)),
      gs_logical_row("EVOLUTION", "ALLOW FIT PARAMETER VALUES TO EVOLVE",
                     "Yes to allow the fitted values ofone fit to be used for the next",
                     evolution),
      gs_logical_row("WEIGHTED", "WEIGHTED FITTING",
                     "Select fitted weighted by varianceexists or not", weighted),
  };
  int result = 0;
  gs_form_rows(title, help, std::span(rows).first(static_cast<std::size_t>(n)), result, status);
  if (status != st_good_value) return;
  if (result == -1) {
    status = st_escape_value;
    return;
  }
  // The rows are read back by position, so these indexes must follow the order of the array above.
  info_level = rows[0].integer_value;
  iters_per_param = rows[1].real_value;
  display_frequency = std::max(rows[2].integer_value, 1);
  evolution = rows[3].logical_value;
  // Without variances the row was not offered, and the caller's flag keeps its earlier value.
  if (variances_exist) weighted = rows[4].logical_value;
}

// The buttons count parameters from 1 while the spans are indexed from 0, and both spans must hold
// at least num_params entries. With num_params 0 the loop does not run and no form appears.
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
    // The last page takes what is left: 30 parameters give pages starting at 0, 12 and 24 with 12,
    // 12 and 6 rows.
    const int n = std::min(page, num_params - start);
    std::vector<GsFormRow> rows;
    for (int k = 0; k < n; ++k)
      // The button shows the number alone: typed answers name it without
      // leading blanks.
      rows.push_back(gs_logical_row(std::to_string(start + k + 1), names[start + k],
                                    names[start + k], constraints[start + k]));
    int result = 0;
    gs_form_rows(title, help, rows, result, status);
    // A cancel leaves the status good here, so the caller cannot tell it from a completed form.
    if (status != st_good_value || result == -1) return;
    for (int k = 0; k < n; ++k) constraints[start + k] = rows[k].logical_value;
  }
}
