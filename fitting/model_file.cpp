#include "fitting/model_file.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "fitting/fitting_kept.h"
#include "fitting/parameter_codes.h"
#include "formats/fixed_fields.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

constexpr int unit = 17;
constexpr char header[] = "! VENSO Fit Model Parameter File";

std::string index_text(int i) { return i < 100 ? fio_field_i(i, 2) : std::to_string(i); }

std::string real_text(float v) { return fio_field_g(v, 12, 5, false); }

std::string name_text(const std::string& name) {
  std::string n = name.substr(0, 10);
  n.resize(10, ' ');
  return n;
}

bool read_integer(const std::string& text, int& value) {
  bool valid = false;
  int v = 0, status = st_good_value;
  io_tokti(text, valid, v, status);
  if (valid) value = v;
  return valid;
}

bool read_real(const std::string& text, float& value) {
  bool valid = false;
  float v = 0.0f;
  int status = st_good_value;
  io_toktr(text, valid, v, status);
  if (valid) value = v;
  return valid;
}

// Counts a model can be evaluated and listed with.
bool counts_sound(const VsoFitModel& m) {
  const VsoFitShape& b = m.shape;
  return m.total_params >= 0 && m.total_params <= vso_max_parameters &&
         b.number_features >= 0 && b.number_features <= 99 && b.x_order >= 0 &&
         b.x_order < 40 && b.y_order >= 0 && b.y_order < 40 &&
         (b.x_order + 1) * (b.y_order + 1) <= 99;
}

bool within(float v, float low, float high) { return std::isfinite(v) && v >= low && v <= high; }

}  // namespace

bool vso_model_fault(const VsoFitModel& m, VsoModelFault& fault) {
  fault = VsoModelFault{};
  const VsoFitShape& b = m.shape;
  auto fail = [&fault](std::string key, std::string what) {
    fault.key = std::move(key);
    fault.what = std::move(what);
    return true;
  };
  if (!counts_sound(m)) {
    fault.counts = true;
    return fail("NUMBER_OF_PARAMETERS", "beyond the capacity");
  }
  if (!within(m.iters_per_param, vso_least_iterations, vso_most_iterations))
    return fail("ITERATIONS_PER_PARAMETER", "not within 0.1 to 200");
  if (!within(m.accuracy, vso_least_accuracy, vso_most_accuracy))
    return fail("ALPHA", "not within 1e-07 to 100");
  if (!(std::isfinite(b.x_min_poly) && std::isfinite(b.x_max_poly) && b.x_min_poly < b.x_max_poly))
    return fail("X_MIN_POLY", "not below X_MAX_POLY");
  // One row of points leaves a Y domain of no height for a series of order 0.
  if (!(std::isfinite(b.y_min_poly) && std::isfinite(b.y_max_poly) &&
        (b.y_min_poly < b.y_max_poly || (b.y_min_poly == b.y_max_poly && b.y_order == 0))))
    return fail("Y_MIN_POLY", "not below Y_MAX_POLY");
  for (int i = 1; i <= m.total_params; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    const std::string at = "(" + index_text(i) + ")";
    if (!vso_code_sound(m.descriptions[k]))
      return fail("MODEL_PARAMETERS_INFO" + at, "not within 0 to 99999999");
    if (!std::isfinite(m.values[k])) return fail("MODEL_PARAMETERS" + at, "not a finite number");
    if (!std::isfinite(m.scales[k])) return fail("SCALE_FACTORS" + at, "not a finite number");
  }
  return false;
}

void vso_savemodel(const VsoFitModel& model, int& status) {
  std::string& save_name = vso_fitting_kept().model_save_name;
  if (st_bad("Subroutine VSO_SAVEMODEL V0.3", status)) return;
  const std::string help[1] = {"Enter Name of file to save model parameters"};
  const std::string error[1] = {"Unacceptable input"};
  io_inpc(true, "MODEL PARAMETERS FILE NAME", help, error, 11, save_name, status);
  if (status != st_good_value) return;
  std::string name = save_name;
  int result = 0;
  io_open_asciifile(false, "WRITE", unit, name, result, status);
  if (status != st_good_value) return;
  if (result != 0) return io_write("WARNING: Error in opening file: the model is not saved", status);
  const VsoFitShape& block = model.shape;
  // Lines keep their trailing blanks (the names and reals fill their fields).
  std::FILE* file = io_unit_file(unit);
  bool written = true;
  auto put = [&](const std::string& line) {
    written = written && std::fputs(line.c_str(), file) >= 0 && std::fputc('\n', file) != EOF;
  };
  put(header);
  put(" ");
  put("X_ORDER = " + fio_field_i(block.x_order, 10));
  put("Y_ORDER = " + fio_field_i(block.y_order, 10));
  put("X_MIN_POLY = " + real_text(block.x_min_poly));
  put("Y_MIN_POLY = " + real_text(block.y_min_poly));
  put("X_MAX_POLY = " + real_text(block.x_max_poly));
  put("Y_MAX_POLY = " + real_text(block.y_max_poly));
  put(std::string("WEIGHTED_FIT = ") + (model.apply_weights ? "True" : "False"));
  put("ALPHA = " + real_text(model.accuracy));
  put("ITERATIONS_PER_PARAMETER = " + real_text(model.iters_per_param));
  put("NUMBER_OF_FUNCTIONS = " + fio_field_i(block.number_features, 10));
  put("NUMBER_OF_PARAMETERS = " + fio_field_i(model.total_params, 10));
  for (int i = 1; i <= model.total_params && i <= vso_max_parameters; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    const std::string at = "(" + index_text(i) + ") = ";
    put("PARAMETER_NAMES" + at + name_text(model.names[k]));
    put("MODEL_PARAMETERS_INFO" + at + fio_field_i(model.descriptions[k], 10));
    put("MODEL_PARAMETERS" + at + real_text(model.values[k]));
    put("PARAMETER_CONSTRAINTS" + at + (model.constraints[k] ? "True" : "False"));
    put("SCALE_FACTORS" + at + real_text(model.scales[k]));
  }
  written = std::fflush(file) == 0 && written;
  io_close_unit(unit);
  if (!written) io_write("WARNING: Problem writing the model file: it is incomplete", status);
}

void vso_loadmodel(VsoFitModel& model, bool& loaded, int& status) {
  std::string& load_name = vso_fitting_kept().model_load_name;
  if (st_bad("Subroutine VSO_LOADMODEL V0.4", status)) return;
  const std::string help[1] = {"Enter name of a file written by SAVE MODEL"};
  const std::string error[1] = {"Unacceptable input"};
  int length = 0;
  io_inps(true, "MODEL PARAMETERS FILE NAME", help, error, 11, length, load_name, status);
  if (status != st_good_value) return;
  std::string name = load_name;
  int result = 0;
  io_open_asciifile(false, "READ", unit, name, result, status);
  if (status != st_good_value) return;
  if (result != 0) return io_write("WARNING: File not found", status);

  std::string line;
  int read_status = st_good_value;
  io_read_file(unit, line, read_status);
  // The end of the file is no error here.
  if (read_status != st_good_value) st_def_system(read_status);
  if (line.empty() || used_text(line) != header) {
    io_close_unit(unit);
    return io_write("WARNING: File is not a VENSO model parameter file", status);
  }
  VsoFitModel m = model;
  VsoFitShape& b = m.shape;
  for (;;) {
    io_read_file(unit, line, read_status);
    if (read_status != st_good_value) {
      st_def_system(read_status);
      break;
    }
    bool found = false;
    std::string keyword, value;
    int i = 0, j = 0, parse_status = st_good_value;
    io_parsekeywordvalue(line, found, keyword, i, j, value, parse_status);
    if (!found || parse_status != st_good_value) continue;
    value = used_text(value);
    const bool indexed = i >= 1 && i <= vso_max_parameters;
    const auto k = static_cast<std::size_t>(i - 1);
    if (keyword == "X_ORDER") read_integer(value, b.x_order);
    else if (keyword == "Y_ORDER") read_integer(value, b.y_order);
    else if (keyword == "NUMBER_OF_FUNCTIONS") read_integer(value, b.number_features);
    else if (keyword == "NUMBER_OF_PARAMETERS") read_integer(value, m.total_params);
    else if (keyword == "X_MIN_POLY") read_real(value, b.x_min_poly);
    else if (keyword == "Y_MIN_POLY") read_real(value, b.y_min_poly);
    else if (keyword == "X_MAX_POLY") read_real(value, b.x_max_poly);
    else if (keyword == "Y_MAX_POLY") read_real(value, b.y_max_poly);
    else if (keyword == "ALPHA") read_real(value, m.accuracy);
    else if (keyword == "ITERATIONS_PER_PARAMETER") read_real(value, m.iters_per_param);
    else if (keyword == "WEIGHTED_FIT") m.apply_weights = value == "True";
    else if (!indexed) continue;
    else if (keyword == "MODEL_PARAMETERS") read_real(value, m.values[k]);
    else if (keyword == "MODEL_PARAMETERS_INFO") read_integer(value, m.descriptions[k]);
    else if (keyword == "SCALE_FACTORS") read_real(value, m.scales[k]);
    else if (keyword == "PARAMETER_NAMES") m.names[k] = name_text(value);
    else if (keyword == "PARAMETER_CONSTRAINTS") m.constraints[k] = value == "True";
  }
  io_close_unit(unit);
  VsoModelFault fault;
  if (vso_model_fault(m, fault)) {
    if (fault.counts) {
      io_write("WARNING: The model counts (parameters, features or orders) are beyond the",
               status);
      return io_write("         capacity or inconsistent: the model is not loaded", status);
    }
    return io_write("WARNING: " + fault.key + " of the model file is " + fault.what +
                        ": the model is not loaded",
                    status);
  }
  model = m;
  loaded = true;
}
