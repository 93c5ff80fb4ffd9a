// The row fits of the multiple 1-D fit: one row through the engine, the
// order of the rows, and what each successful row leaves behind.
#include "fitting/koft_row_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fitting/koft_display.h"
#include "fitting/parameter_codes.h"
#include "graphics/workstations.h"
#include "gui/messages.h"
#include "maths/least_squares.h"
#include "maths/levenberg_marquardt.h"
#include "maths/profiles_1d.h"
#include "services/number_text.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// Fits the multiple 1-D model to the rows of a data set and stores values, derived results and a
// failure flag per row. vso_koftoptimise checks the request, then either fits the rows together in
// vso_koft_fit_rows and reports them afterwards, or alternates fit and report when rows build on
// each other or progress output is wanted. Both ways use vso_koft_fit_row for the fit and
// report_row for its outcome. Run carries the shared state. The order of reports matters, because
// a successful one replaces model.fitted, the start values of fit_and_report.
constexpr float koft_pi = 3.1415925f;
constexpr float root_two_pi = 2.50663f;

std::vector<int> constraint_codes(const VsoKoftModel& model) {
  // At least one element is allocated, so data() points at something even for a model without
  // parameters. A held parameter becomes 1, a free one 0.
  std::vector<int> c(static_cast<std::size_t>(std::max(model.num_params, 1)), 0);
  for (int j = 0; j < model.num_params; ++j) c[static_cast<std::size_t>(j)] = model.constraints[j];
  return c;
}

// What one run needs, by address, for the per-row steps.
struct Run {
  bool gui;
  VsoKoftModel& model;
  const VsoKoftSettings& settings;
  const VsoDataSet& current;
  VsoDataSet& memory;
  VsoKoftVectors& vectors;
  VsoKoftResults& results;
  std::string& graphics_type;
  // A copy of the model's block, so the pixel size can be set for this data without changing the
  // model.
  VsoKoftBlock block;
  std::vector<int> constraints;
  // Holds the standard deviations of one row and is reused by the next, which works because
  // fit_and_report handles one row at a time.
  std::vector<float> sigma;
  // At least 1, since row distances are divided by it.
  int frequency;
  std::vector<int> failed_rows;  // in the order they were fitted
};

// The row display and the warning boxes need the window.
bool drawing(bool gui) { return gui && dg_window_drawable(); }

void warn(bool gui, const std::string& text, int& status) {
  io_write(text, status);
  if (drawing(gui)) {
    // Cuts off the nine characters "WARNING: " for the box, so a text passed here must start with
    // them; a shorter one would make substr throw.
    const std::string lines[1] = {text.substr(9)};
    gs_fwarning(lines, status);
  }
}

// Vector number (0-based) of the row flag: after the parameters and results.
int flag_vector(const VsoKoftModel& m) { return m.num_params + m.num_results; }

// The report of one fitted row: results, vectors, quality lines, display.
// A row whose engine stopped short or whose fitted values leave a feature
// out of the model has failed: its samples keep their values, the row flag
// is 1 there, and the working values stay those of the last row that did
// not fail, for the next row to start from.
void report_row(Run& run, int row, const float* parameters, const VsoKoftFitOutcome& outcome,
                bool display, int& status) {
  if (status != st_good_value) return;
  // Output held back while rows were fitted together is written here, so the log follows the order
  // of the reports and not the order in which the fits ended.
  io_put_kept(outcome.output, status);
  const VsoDataSet& c = run.current;
  VsoKoftModel& m = run.model;
  const int s = c.xstrelm, e = c.xendelm;
  const std::size_t offset = static_cast<std::size_t>(row - 1) * c.xmaxdat;
  const float* data = c.data + offset;
  const bool* mask = c.mask != nullptr ? c.mask + offset : nullptr;
  const float* model_row = run.memory.data + offset;
  std::array<float, vso_koft_max_parameters> values{};
  std::copy(parameters, parameters + m.num_params, values.begin());
  for (int j = 0; j < m.num_params; ++j) {
    const int type = vso_code_type(m.info[j]);
    // A negative Voigtian width was evaluated at the tiny floor, so it is recorded as 0.
    // vso_koft_derived compares the widths with exactly 0 to choose the plain Gaussian or
    // Lorentzian area.
    const int number = vso_code_parameter(m.info[j]);
    if (type == vso_koft_voigtian && (number == 3 || number == 4) && values[j] < 0.0f)
      values[j] = 0.0f;
  }
  const std::vector<VsoKoftVanished> gone = vso_koft_vanished(m, values.data());
  // A peak whose height its error cannot tell from 0 is no peak: the row
  // holds noise there.
  std::vector<std::string> absent;
  for (int j = 0; j < m.num_params && gone.empty(); ++j) {
    // Parameter 2 is the height of a peak. A held height was not fitted and has no error to be
    // judged by.
    if (vso_code_parameter(m.info[j]) != 2 || m.constraints[j]) continue;
    const int type = vso_code_type(m.info[j]);
    if (type != vso_koft_gaussian && type != vso_koft_lorentzian && type != vso_koft_voigtian)
      continue;
    const auto k = static_cast<std::size_t>(j);
    // Without errors, as after a fit that varied nothing, the error counts as 0 and any finite
    // height passes.
    const float error = k < outcome.errors.size() ? outcome.errors[k] : 0.0f;
    // With an error of 2 a height of 5 is below 6 and the peak is absent, while 7 passes. The
    // negated form also catches a height that is not a number, and fabs lets a negative height be
    // judged by its size.
    if (!(std::fabs(parameters[j]) >= 3.0f * error)) {
      std::string name = m.names[j].substr(0, 5);
      name.erase(name.find_last_not_of(' ') + 1);
      absent.push_back(name);
    }
  }
  const bool failed = outcome.fit_result >= 1 || !gone.empty() || !absent.empty();
  VsoKoftVectors& v = run.vectors;
  // The vectors lie one after the other, max_values apart. With 3 parameters and 1 result the flag
  // is vector 4 counted from 0, and row 10 is at 4 * max_values + 9. It is written on success too,
  // which clears a 1 left by an earlier run.
  v.values[static_cast<std::size_t>(flag_vector(m)) * v.max_values + (row - 1)] =
      failed ? 1.0f : 0.0f;
  if (failed) {
    run.failed_rows.push_back(row);
    warn(run.gui, "WARNING: Problem fitting the model to the data of row " + std::to_string(row),
         status);
    // The features it lost, under the row's warning (the engine's message
    // stays just before it).
    for (const VsoKoftVanished& g : gone)
      io_write("         " + g.feature + " has " + g.what + " <= 0: it is not in the fitted model",
               status);
    for (const std::string& name : absent)
      io_write("         " + name + " has a height below 3 times its error: no peak in the row",
               status);
  } else {
    // From here the next row of an evolving fit takes its start values. A failed row never gets
    // here, so its bad values are not passed on.
    m.fitted = values;
    const float x0 = c.x_axis[s - 1];
    // The step is taken from the first element of the region to its neighbour. If the region
    // starts at the last element the previous one is used, and a row of a single element gets 1.
    const float step = s < c.xmaxdat ? c.x_axis[s] - x0 : (s > 1 ? x0 - c.x_axis[s - 2] : 1.0f);
    std::array<float, vso_koft_max_parameters> out{};
    for (int j = 0; j < m.num_params; ++j)
      out[j] = vso_koft_output_value(m.fitted[j], m.info[j], s, x0, step);
    std::array<float, vso_koft_max_results> derived{};
    // The results are computed from the converted values, so areas and widths come out in X-axis
    // units. The count returned must equal the number of result names, because it also sets where
    // the flag vector lies.
    m.num_results = vso_koft_derived(m, out.data(), derived.data());
    std::copy(derived.begin(), derived.end(), m.result_values.begin());
    for (int j = 0; j < m.num_params; ++j)
      v.values[static_cast<std::size_t>(j) * v.max_values + (row - 1)] = out[j];
    for (int r = 0; r < m.num_results; ++r)
      v.values[static_cast<std::size_t>(m.num_params + r) * v.max_values + (row - 1)] =
          m.result_values[r];
    std::vector<std::string>& lines = run.results.lines;
    // The list is replaced as a whole, so after the run it shows the last row that was reported as
    // fitted.
    lines = {"FITTED PARAMETERS", "", "No Quantity    Value"};
    for (int j = 0; j < m.num_params; ++j) {
      std::string name = m.names[j];
      name.resize(10, ' ');
      lines.push_back(name + " " + io_scientific_text(out[j], 12, 5));
    }
    run.results.defined = true;
    for (int r = 0; r < m.num_results; ++r) {
      std::string name = m.result_names[r];
      name.resize(10, ' ');
      lines.push_back(name + " " + io_scientific_text(m.result_values[r], 10, 3));
    }
    // Remembers where the lines of the row end, so that a later run can cut off the section on
    // failed rows.
    run.results.row_lines = static_cast<int>(lines.size());
  }
  run.results.num_calls = outcome.num_calls;
  // The quality over the elements the fit used.
  int n = 0;
  double misfit = 0.0, total = 0.0;
  for (int i = s; i <= e; ++i) {
    // A true mask value excludes the element. Elements that are not finite are left out as well,
    // since a single one would spoil both sums.
    if (mask != nullptr && mask[i - 1]) continue;
    if (!std::isfinite(data[i - 1])) continue;
    ++n;
    misfit += std::fabs(static_cast<double>(data[i - 1]) - model_row[i - 1]);
    total += std::fabs(static_cast<double>(data[i - 1]));
  }
  char calls[16], rp[32];
  std::snprintf(calls, sizeof calls, "%8d", outcome.num_calls);
  io_write(std::string("INFO: Number of function calls = ") + calls, status);
  io_write("      Sum of squares = " + ma_format_g14(outcome.sum_squares), status);
  const float rms = n > 0 ? std::sqrt(outcome.sum_squares / static_cast<float>(n)) : 0.0f;
  io_write("      RMS mis-fit per data element = " + ma_format_g14(rms), status);
  // The summed misfit as a percentage of the summed data: 5 against 200 gives 2.50. A row of zeros
  // gives 0 instead of a division by zero.
  std::snprintf(rp, sizeof rp, "%7.2f", total > 0.0 ? 100.0 * misfit / total : 0.0);
  io_write(std::string("      R_p = ") + rp + "%", status);
  // The row is drawn with its own values, failed or not.
  if (display && drawing(run.gui)) {
    vso_koftdisplay(c, run.memory.data, s, e, row, s, e, vso_koft_row_title(c.title, row), m,
                    values.data(), run.block, run.results.lines, status);
    run.graphics_type = "optimise";
  }
}

// One row fitted from the working values and reported.
void fit_and_report(Run& run, int row, bool display, int& status) {
  if (status != st_good_value) return;
  const VsoDataSet& c = run.current;
  const std::size_t offset = static_cast<std::size_t>(row - 1) * c.xmaxdat;
  // Weights need both the setting and variances that exist; otherwise the row is fitted unweighted
  // without a message.
  const bool weighted = run.settings.weighted && c.variances_exist && c.variances != nullptr;
  // The fit works on a copy, so model.fitted changes only if report_row accepts the result.
  std::array<float, vso_koft_max_parameters> parameters = run.model.fitted;
  VsoKoftFitOutcome outcome;
  run.block.x_pixel_size = c.x_pixel_size;
  vso_koft_fit_row(run.model, run.block, run.constraints.data(), run.settings.info_level,
                   weighted, run.settings.iters_per_param, c.xmaxdat, c.x_axis,
                   c.data + offset, weighted ? c.variances + offset : nullptr,
                   c.mask != nullptr ? c.mask + offset : nullptr, c.xstrelm, c.xendelm,
                   parameters.data(), run.memory.data + offset, run.sigma.data(), outcome,
                   status);
  report_row(run, row, parameters.data(), outcome, display, status);
}

// "9 to 11, 15": the rows in increasing order, runs joined.
std::string row_list(std::vector<int> rows) {
  // The rows arrive in fitting order, upwards from the start row and then downwards below it, so
  // they must be sorted before neighbours can be joined.
  std::sort(rows.begin(), rows.end());
  std::string text;
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += std::to_string(rows[i]);
    if (j > i) text += " to " + std::to_string(rows[j]);
    // Continues after the run just written. For 9, 10, 11, 15 the first pass covers indices 0 to 2
    // and the second starts at 3.
    i = j + 1;
  }
  return text;
}

// The text cut into lines of at most 80 characters at its blanks, the
// later ones indented by `indent` blanks.
std::vector<std::string> wrapped(const std::string& text, std::size_t indent) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t to = text.find(' ', from);
    if (to == std::string::npos) to = text.size();
    const std::string word = text.substr(from, to - from);
    // The 1 is the blank before the word. Words are not cut, so one longer than 80 characters
    // makes an overlong line.
    if (!line.empty() && line.size() + 1 + word.size() > 80) {
      lines.push_back(line);
      // The new line starts with the indent alone; the test for a non-blank character below keeps
      // a further blank from being put before its first word.
      line = std::string(indent, ' ');
    } else if (!line.empty() && line.find_first_not_of(' ') != std::string::npos) {
      line += ' ';
    }
    line += word;
    from = to + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// After a run with failed rows: which they are, in the log and after the
// result lines.
void report_failed_rows(Run& run, int rows, int& status) {
  if (run.failed_rows.empty() || status != st_good_value) return;
  const std::string list = row_list(run.failed_rows);
  const std::string count =
      "(" + std::to_string(run.failed_rows.size()) + " of " + std::to_string(rows) + "): ";
  for (const std::string& line : wrapped("WARNING: Rows not fitted " + count + list, 9))
    io_write(line, status);
  // The vector number is given counted from 1, hence the + 1.
  io_write("         Their samples keep their earlier values; vector " +
               std::to_string(flag_vector(run.model) + 1) + " (" + vso_koft_flag_name +
               ") is 1 on them",
           status);
  // These lines go after those of the last fitted row and are not counted in row_lines. What
  // exceeds the maximum number of lines is dropped here, but the log has the full list.
  std::vector<std::string>& lines = run.results.lines;
  std::vector<std::string> section = wrapped("ROWS NOT FITTED " + count + list, 4);
  section.insert(section.begin(), "");
  for (const std::string& line : section)
    if (lines.size() < static_cast<std::size_t>(vso_koft_max_result_lines)) lines.push_back(line);
}

bool refused(Run& run, int& status) {
  const VsoKoftModel& m = run.model;
  const VsoDataSet& c = run.current;
  // Vectors are indexed by the row number itself, not by its place in the region: rows 5 to 300
  // need 300 values, not 296.
  if (c.yendelm > run.vectors.max_values) {
    warn(run.gui, "WARNING: More rows than the vectors can hold (" +
                      std::to_string(run.vectors.max_values) + "): fit refused",
         status);
    return true;
  }
  // One vector for each parameter and result, and one more for the flag.
  if (flag_vector(m) + 1 > run.vectors.max_vectors) {
    warn(run.gui, "WARNING: More parameters and results than vectors (" +
                      std::to_string(run.vectors.max_vectors) +
                      ", one of them the row flag): fit refused",
         status);
    return true;
  }
  // A scale is one unit of the optimiser, so a free parameter with scale 0 could not be moved. The
  // negated test also refuses a scale that is not a number; held parameters may have any scale.
  for (int j = 0; j < m.num_params; ++j)
    if (!m.constraints[j] && !(std::fabs(m.scales[j]) > 0.0f)) {
      warn(run.gui, "WARNING: Free parameter " + m.names[j] + " has a scale of 0: fit refused",
           status);
      return true;
    }
  return false;
}

}  // namespace

// Fits one row: parameters holds the start values on entry and the fitted ones on return, and
// model_row receives the model. A successful fit is followed by one more evaluation for the
// errors. Whatever it changes is passed in by the caller, so several rows can be fitted at the
// same time with separate buffers.
void vso_koft_fit_row(const VsoKoftModel& model, const VsoKoftBlock& block,
                      const int* constraints, int info_level, bool weighted,
                      float iters_per_param, int xmaxdat, const float* x_axis,
                      const float* data_row, const float* variance_row, const bool* mask_row,
                      int xstrelm, int xendelm, float* parameters, float* model_row,
                      float* sigma_row, VsoKoftFitOutcome& outcome, int& status) {
  static constexpr const char* position = "Subroutine VSO_LSQKOFT V0.4";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (xstrelm < 1 || xendelm < xstrelm || xendelm > xmaxdat ||
      model.num_params > vso_koft_max_parameters)
    return st_set(vso_bad_xregion, position, status);
  // Computed in double and limited to 1..2e9 before the conversion, so that a large setting cannot
  // overflow an int and a tiny one still allows a call. With 7 parameters and 20 iterations each
  // the limit is 140.
  const double limit = std::round(static_cast<double>(model.num_params) * iters_per_param);
  const int max_calls = static_cast<int>(std::clamp(limit, 1.0, 2.0e9));
  const bool use_weights = weighted && variance_row != nullptr && sigma_row != nullptr;
  if (use_weights)
    for (int i = xstrelm; i <= xendelm; ++i)
      sigma_row[i - 1] = variance_row[i - 1] > 0.0f ? std::sqrt(variance_row[i - 1]) : 0.0f;
  // Local to this call, so rows fitted at the same time do not share it. It must live until the
  // last evaluation below, since the engine gets its address.
  VsoKoftContext context{block, x_axis};
  int npar = model.num_params, max_par = vso_koft_max_parameters;
  // The row is passed as an image of height 1. The const_cast only satisfies the argument type:
  // vso_funkoft reads the codes as const again.
  ma_modelfit_own_units(info_level, vso_funkoft, mask_row != nullptr, use_weights, true,
                        xmaxdat, 1, data_row, mask_row, use_weights ? sigma_row : nullptr,
                        xstrelm, 1, xendelm, 1, 1, max_calls, 1.0e-5f, 100.0f, 5.0e-7f, &max_par,
                        &npar, const_cast<int*>(model.info.data()), &context, npar, constraints,
                        model.scales.data(), xmaxdat, 1, true, parameters, model_row,
                        outcome.fit_result, outcome.num_calls, outcome.sum_squares, status);
  // Cleared before the early returns, so a fit that stopped short leaves no errors from an earlier
  // use of the outcome.
  outcome.errors.clear();
  if (status != st_good_value) return;
  if (outcome.fit_result == ma_fit_too_few_data)
    return io_write("WARNING: Fewer data elements than varied parameters", status);
  // Errors are computed only for a finished fit that varied something; in the other cases the list
  // stays empty.
  if (outcome.fit_result > 0 || outcome.fit_result == ma_fit_nothing_varied) return;
  // The errors of the fitted values, and their model in the row.
  ma_tiled_fit point;
  // The fields must describe the same problem as the engine call above, with the same data, mask,
  // weights and scales, or the errors would belong to a different fit.
  point.function = vso_funkoft;
  point.mask_flag = mask_row != nullptr;
  point.weight_flag = use_weights;
  point.xmaxdat = xmaxdat;
  point.ymaxdat = 1;
  point.data = data_row;
  point.mask = mask_row;
  point.weights = use_weights ? sigma_row : nullptr;
  point.xstrelm = xstrelm;
  point.xendelm = xendelm;
  // The same four arguments in the same order as for the engine, because vso_funkoft finds the
  // codes and the context by position.
  point.arguments = {&max_par, &npar, const_cast<int*>(model.info.data()), &context};
  point.npar = npar;
  point.constraints = constraints;
  point.parameter_scales = model.scales.data();
  outcome.errors.assign(static_cast<std::size_t>(std::max(npar, 1)), 0.0f);
  std::int64_t ndata = 0;
  ma_fit_point(point, parameters, model_row, outcome.sum_squares, ndata, outcome.errors.data(),
               status);
}

void vso_koft_fit_rows(const VsoKoftModel& model, const VsoKoftBlock& block, int info_level,
                       bool weighted, float iters_per_param, const VsoDataSet& current,
                       float* memory_data, int xstrelm, int xendelm, int ystrelm, int yendelm,
                       std::vector<float>& parameters, std::vector<VsoKoftFitOutcome>& outcomes,
                       int& status) {
  static constexpr const char* position = "Subroutine VSO_KOFT_FIT_ROWS V0.1";
  if (st_bad(position, status)) return;
  if (ystrelm < 1 || yendelm < ystrelm || yendelm > current.ymaxdat)
    return st_set(vso_bad_yregion, position, status);
  const int rows = yendelm - ystrelm + 1, npar = model.num_params;
  // Row after row, max(npar, 1) values each: with 7 parameters the third row of the region starts
  // at index 14. vso_koftoptimise uses the same spacing to read them.
  parameters.assign(static_cast<std::size_t>(rows) * std::max(npar, 1), 0.0f);
  outcomes.assign(static_cast<std::size_t>(rows), {});
  // Each row has its own status, so one failure neither stops the others nor is written by two
  // blocks at once.
  std::vector<int> statuses(static_cast<std::size_t>(rows), st_good_value);
  const std::vector<int> constraints = constraint_codes(model);
  const bool use_weights = weighted && current.variances_exist && current.variances != nullptr;
  for_row_blocks(ystrelm, yendelm, 1, [&](int y0, int y1) {
    // One buffer per block, shared by the rows within it, which run one after the other.
    std::vector<float> sigma(use_weights ? static_cast<std::size_t>(current.xmaxdat) : 0);
    for (int r = y0; r <= y1; ++r) {
      const std::size_t k = static_cast<std::size_t>(r - ystrelm);
      const std::size_t offset = static_cast<std::size_t>(r - 1) * current.xmaxdat;
      float* p = parameters.data() + k * std::max(npar, 1);
      // Each row starts from the initial values and not from its neighbour's result, which is what
      // makes the rows independent.
      std::copy(model.initial.begin(), model.initial.begin() + npar, p);
      // Nothing shared is written from here: the output is the row's own.
      const io_keep_output keep(outcomes[k].output);
      vso_koft_fit_row(model, block, constraints.data(), info_level, use_weights,
                       iters_per_param, current.xmaxdat, current.x_axis, current.data + offset,
                       use_weights ? current.variances + offset : nullptr,
                       current.mask != nullptr ? current.mask + offset : nullptr, xstrelm,
                       xendelm, p, memory_data + offset, sigma.data(), outcomes[k],
                       statuses[k]);
    }
  });
  // The first faulty row in row order decides the status, whichever was fitted first. If it
  // recorded no position of its own, this subroutine's is used.
  for (std::size_t k = 0; k < statuses.size(); ++k)
    if (statuses[k] != st_good_value) {
      const std::string& at = outcomes[k].output.position;
      st_save(at.empty() ? std::string_view(position) : std::string_view(at));
      status = statuses[k];
      return;
    }
}

std::string vso_koft_row_title(const std::string& title, int row) {
  char number[32];
  // The number is left-justified in 12 places and followed by two blanks, so row 7 and row 1234
  // give titles of the same length.
  std::snprintf(number, sizeof number, "%-12d  ", row);
  std::string t = title.substr(0, static_cast<std::size_t>(slen(title))) + ": Row " + number;
  if (t.size() > 132) t.resize(132);
  return t;
}

int vso_koft_derived(const VsoKoftModel& model, const float* out, float* results) {
  int n = 0;
  for (int f = 1; f <= model.num_features; ++f) {
    std::array<float, 100> p{};
    int type = 0;
    for (int j = 0; j < model.num_params; ++j) {
      // Collects the values of one feature by parameter number, the same way as vso_1dfeature does
      // for the evaluation.
      if (vso_code_feature(model.info[j]) != f) continue;
      const int number = vso_code_parameter(model.info[j]);
      if (number < 1) continue;
      p[number] = out[j];
      if (number == 1) type = vso_code_type(model.info[j]);
    }
    // Leaves room for the two results of a Voigtian, which is the most a feature adds.
    if (n >= vso_koft_max_results - 1) break;
    switch (type) {
      case vso_koft_gaussian:
        // Area from height and standard deviation: height 10 and deviation 2 give about 50.1.
        results[n++] = p[2] * p[3] * root_two_pi;
        break;
      case vso_koft_lorentzian:
        // Area from height and half width at half maximum: 10 and 2 give about 62.8.
        results[n++] = p[2] * p[3] * koft_pi;
        break;
      case vso_koft_voigtian: {
        // The two limiting cases come first: without a Lorentzian width the general formula
        // reduces to the Gaussian area, and without a Gaussian width it would divide by zero.
        if (p[4] == 0.0f) {
          results[n++] = p[2] * p[3] * root_two_pi;
        } else if (p[3] == 0.0f) {
          results[n++] = p[2] * p[4] * koft_pi;
        } else {
          double re = 0.0, im = 0.0;
          int ignored = st_good_value;
          // The real part is the height of the Voigt profile relative to a Gaussian of the same
          // area and sigma. Dividing by it turns the fitted height into the area; it is 1 for p[4]
          // = 0 and falls as the Lorentzian share grows.
          ma_werf(0.0, p[4] / (p[3] * 1.4142135), re, im, ignored);
          results[n++] = static_cast<float>(p[2] * p[3] * root_two_pi / re);
        }
        // Both widths are converted to full widths at half maximum. The fifth root of the sum then
        // gives a close approximation of the combined width: with l = 0 it is exactly g, with g =
        // 0 exactly l.
        const double g = 2.354 * p[3], l = 2.0 * p[4];
        const double sum = std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l +
                           2.42843 * std::pow(g, 3) * l * l + 4.47163 * g * g * std::pow(l, 3) +
                           0.07842 * g * std::pow(l, 4) + std::pow(l, 5);
        results[n++] = static_cast<float>(std::pow(sum, 0.2));
        break;
      }
      default:
        break;
    }
  }
  return n;
}

void vso_koftoptimise(bool gui, VsoKoftModel& model, const VsoKoftSettings& settings,
                      const VsoDataSet& current, VsoDataSet& memory, VsoKoftVectors& vectors,
                      VsoKoftResults& results, std::string& graphics_type, int& status) {
  static constexpr const char* position = "Subroutine VSO_KOFTOPTIMISE V0.5";
  const VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  // Too many parameters, no memory for the results, or an X start below 1
  // is an X fault even when the Y region is faulty too.
  if (c.xstrelm < 1 || model.num_params > vso_koft_max_parameters || memory.data == nullptr)
    return st_set(vso_bad_xregion, position, status);
  if (!vso_full_region_ok(position, c, status)) return;
  Run run{gui, model, settings, current, memory, vectors, results, graphics_type,
          model.block, constraint_codes(model), {}, std::max(settings.display_frequency, 1), {}};
  // A refusal returns before the vectors, the memory or the working values are touched.
  if (refused(run, status)) return;
  run.sigma.assign(static_cast<std::size_t>(c.xmaxdat), 0.0f);
  // The rows not fitted by an earlier run are not this run's.
  results.lines.resize(static_cast<std::size_t>(std::min<std::size_t>(
      results.lines.size(), static_cast<std::size_t>(std::max(results.row_lines, 0)))));
  run.block.x_pixel_size = c.x_pixel_size;
  // Rows are handled upwards from this one and then downwards from the one below it. It may lie
  // outside the region: then one of the two passes is empty and the other covers all rows.
  const int start = model.initialisation_row;
  model.fitted = model.initial;
  if (!settings.evolution && settings.info_level == 0) {
    // Rows are independent: fitted at once, reported in the order of the
    // passes (the engine's progress output, asked for by the info level,
    // needs them one at a time).
    std::vector<float> fitted;
    std::vector<VsoKoftFitOutcome> outcomes;
    vso_koft_fit_rows(model, run.block, settings.info_level, settings.weighted,
                      settings.iters_per_param, c, memory.data, c.xstrelm, c.xendelm, c.ystrelm,
                      c.yendelm, fitted, outcomes, status);
    // Must match the spacing used by vso_koft_fit_rows.
    const std::size_t npar = static_cast<std::size_t>(std::max(model.num_params, 1));
    auto report = [&](int r, int distance) {
      const std::size_t k = static_cast<std::size_t>(r - c.ystrelm);
      // Display depends on the distance from the start row, which is itself shown if it is in the
      // region. With rows 1 to 10, start 4 and frequency 2 the rows shown are 4, 6, 8, 10 and then
      // 2. If the joint fit set a bad status, report_row returns at once.
      report_row(run, r, fitted.data() + k * npar, outcomes[k], distance % run.frequency == 0,
                 status);
    };
    for (int r = std::max(start, c.ystrelm); r <= c.yendelm; ++r) report(r, r - start);
    for (int r = std::min(start - 1, c.yendelm); r >= c.ystrelm; --r) report(r, start - r);
    // Each successful report stored its values in model.fitted, so the start values are put back.
    model.fitted = model.initial;
  } else {
    const bool evolve = settings.evolution;
    for (int r = std::max(start, c.ystrelm); r <= c.yendelm; ++r) {
      fit_and_report(run, r, (r - start) % run.frequency == 0, status);
      // Without evolution the next row starts afresh from the initial values. With it the working
      // values carry over, and the result of the start row becomes the new initial values.
      if (!evolve) model.fitted = model.initial;
      else if (r == start) model.initial = model.fitted;
    }
    // The downward pass begins next to the start row, so it continues from that row's values and
    // not from those of the far end of the upward pass.
    model.fitted = model.initial;
    for (int r = std::min(start - 1, c.yendelm); r >= c.ystrelm; --r) {
      fit_and_report(run, r, (start - r) % run.frequency == 0, status);
      if (!evolve) model.fitted = model.initial;
    }
  }
  results.rows_failed = static_cast<int>(run.failed_rows.size());
  report_failed_rows(run, c.yendelm - c.ystrelm + 1, status);
  // The parameters, the results and the flag, in the order in which report_row filled the vectors.
  const int total = flag_vector(model) + 1;
  for (int k = 0; k < total; ++k) {
    std::string name = k < model.num_params ? model.names[k]
                       : k < total - 1      ? model.result_names[k - model.num_params]
                                            : vso_koft_flag_name;
    name.resize(80, ' ');
    vectors.names[k] = name;
    // The ranges only widen, so rows fitted by earlier runs outside this region stay within them.
    vectors.first[k] = std::min(vectors.first[k], c.ystrelm);
    vectors.last[k] = std::max(vectors.last[k], c.yendelm);
  }
  *vectors.num_vectors = total;
  // Copied from the first element and not from the start of the region, so the axis has no gap
  // before it.
  std::copy(c.x_axis, c.x_axis + c.xendelm, memory.x_axis);
  std::copy(c.y_axis, c.y_axis + c.yendelm, memory.y_axis);
  memory.xstrelm = c.xstrelm;
  memory.xendelm = c.xendelm;
  memory.ystrelm = c.ystrelm;
  memory.yendelm = c.yendelm;
  // The extent of the memory never shrinks, which keeps data stored beyond this region in use.
  memory.xnumdat = std::max(memory.xnumdat, c.xendelm);
  memory.ynumdat = std::max(memory.ynumdat, c.yendelm);
  memory.defined = true;
}
