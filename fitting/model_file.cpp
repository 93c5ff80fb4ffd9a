#include "fitting/model_file.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "fitting/fitting_kept.h"
#include "fitting/parameter_codes.h"
#include "formats/codecs/fixed_fields.h"
#include "services/macros.h"
#include "services/prompts.h"
#include "services/run_outcome.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

constexpr int unit = 17;
constexpr char header[] = "! VENSO Fit Model Parameter File";

// The five keys of every parameter.
constexpr int indexed_keys = 5;
constexpr const char* indexed_key[indexed_keys] = {"PARAMETER_NAMES", "MODEL_PARAMETERS_INFO",
                                                  "MODEL_PARAMETERS", "PARAMETER_CONSTRAINTS",
                                                  "SCALE_FACTORS"};

std::string index_text(int i) { return i < 100 ? fio_field_i(i, 2) : std::to_string(i); }

std::string real_text(float v) { return fio_field_g(v, 12, 5, false); }

std::string name_text(const std::string& name) {
  std::string n = name.substr(0, 10);
  n.resize(10, ' ');
  return n;
}

// The value of a line, converted; false (the field untouched) when it
// does not convert.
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
  valid = valid && std::isfinite(v);
  if (valid) value = v;
  return valid;
}

// A yes or no word of any case, as SAVE MODEL's "True" and "False".
bool read_logical(const std::string& text, bool& value) {
  bool valid = false, v = false;
  int status = st_good_value;
  io_toktl(text, valid, v, status);
  if (valid) value = v;
  return valid;
}

// The first count beyond what the fit takes, with the limit it passes;
// empty when every count is within its limit.
std::string count_fault(const VsoFitModel& m) {
  const VsoFitShape& b = m.shape;
  auto beyond = [](int n, const char* what, int most) {
    return std::to_string(n) + " " + what + ": at most " + std::to_string(most);
  };
  if (m.total_params < 0) return std::to_string(m.total_params) + " parameters: not a count";
  if (m.total_params > vso_max_parameters)
    return beyond(m.total_params, "parameters", vso_max_parameters);
  if (b.number_features < 0) return std::to_string(b.number_features) + " features: not a count";
  if (b.number_features > 99) return beyond(b.number_features, "features", 99);
  for (const auto& [order, name] : {std::pair{b.x_order, "X"}, std::pair{b.y_order, "Y"}}) {
    if (order < 0) return std::string(name) + " order " + std::to_string(order) + ": not an order";
    if (order > 39) return std::string(name) + " order " + std::to_string(order) + ": at most 39";
  }
  const int coefficients = (b.x_order + 1) * (b.y_order + 1);
  if (coefficients > 99) return beyond(coefficients, "background coefficients", 99);
  return "";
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
  if (const std::string counts = count_fault(m); !counts.empty()) {
    fault.counts = true;
    return fail("NUMBER_OF_PARAMETERS", counts);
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
  if (result != 0) return (void)io_report_failed_write(name, status);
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
  if (!written) {
    // Told before the new file is removed: the reason is the write's.
    io_report_failed_write(name, status);
    io_abandon_unit(unit);
    return;
  }
  if (!io_close_unit(unit)) io_report_failed_write(name, status);
}

namespace {

// What a model file held: the model, and the lines each key was met on
// (0: not met), the header keys, then the five keys of every parameter;
// the first line at fault and its reason (bad_line 0: none).
struct ModelFileRead {
  VsoFitModel model;
  std::map<std::string, int> met;
  std::array<std::array<int, indexed_keys>, vso_max_parameters> met_indexed{};
  int line_number = 1, bad_line = 0;
  std::string bad;
};

// Reads the lines after the header from the open unit into `r`, noting the
// first line at fault; the unit is left open.
void read_model_lines(ModelFileRead& r) {
  VsoFitModel& m = r.model;
  VsoFitShape& b = m.shape;
  std::map<std::string, int>& met = r.met;
  auto& met_indexed = r.met_indexed;
  int& line_number = r.line_number;
  int& bad_line = r.bad_line;
  std::string& bad = r.bad;
  std::string line;
  int read_status = st_good_value;
  for (;;) {
    io_read_file(unit, line, read_status);
    if (read_status != st_good_value) {
      st_def_system(read_status);
      break;
    }
    ++line_number;
    bool found = false;
    std::string keyword, value;
    int i = 0, j = 0, parse_status = st_good_value;
    io_parsekeywordvalue(line, found, keyword, i, j, value, parse_status);
    // The first fault of the file is the one told.
    auto refuse = [&](const std::string& why) {
      if (bad_line != 0) return;
      bad_line = line_number;
      bad = used_text(line) + ": " + why;
    };
    if (!found || parse_status != st_good_value) {
      // A comment, or a line of no key; a key the parser cannot read is a
      // fault.
      const std::string used = used_text(line);
      const std::size_t first = used.find_first_not_of(' ');
      if (used.find('=') != std::string::npos && first != std::string::npos && used[first] != '!')
        refuse("not a line of a model file");
      continue;
    }
    value = used_text(value);
    // What the value must be, for the message of one that is not.
    enum { text, whole, real, logical } kind = text;
    bool converted = true;
    auto as_integer = [&](int& field) { kind = whole; converted = read_integer(value, field); };
    auto as_real = [&](float& field) { kind = real; converted = read_real(value, field); };
    auto as_logical = [&](bool& field) { kind = logical; converted = read_logical(value, field); };
    int key = -1;
    for (int n = 0; n < indexed_keys; ++n)
      if (keyword == indexed_key[n]) key = n;
    if (key >= 0) {
      // An index beyond the capacity names no parameter.
      if (i < 1 || i > vso_max_parameters || j != 0) {
        refuse("index not within 1 to the number of parameters");
        continue;
      }
      const auto k = static_cast<std::size_t>(i - 1);
      if (const int first = met_indexed[k][static_cast<std::size_t>(key)]; first != 0) {
        refuse("given twice (first on line " + std::to_string(first) + ")");
        continue;
      }
      switch (key) {
        case 0: m.names[k] = name_text(value); break;
        case 1: as_integer(m.descriptions[k]); break;
        case 2: as_real(m.values[k]); break;
        case 3: as_logical(m.constraints[k]); break;
        default: as_real(m.scales[k]); break;
      }
      met_indexed[k][static_cast<std::size_t>(key)] = line_number;
    } else {
      if (keyword == "X_ORDER") as_integer(b.x_order);
      else if (keyword == "Y_ORDER") as_integer(b.y_order);
      else if (keyword == "NUMBER_OF_FUNCTIONS") as_integer(b.number_features);
      else if (keyword == "NUMBER_OF_PARAMETERS") as_integer(m.total_params);
      else if (keyword == "X_MIN_POLY") as_real(b.x_min_poly);
      else if (keyword == "Y_MIN_POLY") as_real(b.y_min_poly);
      else if (keyword == "X_MAX_POLY") as_real(b.x_max_poly);
      else if (keyword == "Y_MAX_POLY") as_real(b.y_max_poly);
      else if (keyword == "ALPHA") as_real(m.accuracy);
      else if (keyword == "ITERATIONS_PER_PARAMETER") as_real(m.iters_per_param);
      else if (keyword == "WEIGHTED_FIT") as_logical(m.apply_weights);
      else {
        refuse("not a key of a model file");
        continue;
      }
      if (i != 0 || j != 0) refuse("a key of no index given one");
      if (const auto at = met.find(keyword); at != met.end())
        refuse("given twice (first on line " + std::to_string(at->second) + ")");
      else
        met[keyword] = line_number;
    }
    // A line cut at the longest line has lost part of its value.
    if ((!converted || io_line_was_cut(unit)) && bad_line == 0) {
      static const char* const expected[] = {"", "not a whole number", "not a finite number",
                                             "neither True nor False"};
      bad_line = line_number;
      bad = used_text(line) + ": " + (converted ? "cut short" : expected[kind]);
    }
  }
}

// The keys a sound file must hold and the parameters its count allows,
// after the lines: the first fault is kept in `r`. Returns the fault of
// the counts ("" when they are sound).
std::string judge_model_file(ModelFileRead& r) {
  const VsoFitModel& m = r.model;
  const std::map<std::string, int>& met = r.met;
  const auto& met_indexed = r.met_indexed;
  const int line_number = r.line_number;
  int& bad_line = r.bad_line;
  std::string& bad = r.bad;
  // A key the file must hold and does not: named at the end of the file.
  auto missing = [&](const std::string& key) {
    if (bad_line != 0) return;
    bad_line = line_number;
    bad = key + " is missing";
  };
  for (const char* key : {"NUMBER_OF_FUNCTIONS", "NUMBER_OF_PARAMETERS"})
    if (met.count(key) == 0) missing(key);
  const std::string counts = count_fault(m);
  // A parameter beyond the count the file gives names no parameter of it:
  // the first line of one is told.
  if (counts.empty() && met.count("NUMBER_OF_PARAMETERS") != 0) {
    int beyond = 0;
    std::string beyond_key;
    for (int i = std::max(m.total_params, 0) + 1; i <= vso_max_parameters; ++i)
      for (int n = 0; n < indexed_keys; ++n) {
        const int at = met_indexed[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(n)];
        if (at != 0 && (beyond == 0 || at < beyond)) {
          beyond = at;
          beyond_key = std::string(indexed_key[n]) + "(" + index_text(i) + ")";
        }
      }
    if (beyond != 0 && (bad_line == 0 || beyond < bad_line)) {
      bad_line = beyond;
      bad = beyond_key + ": index above NUMBER_OF_PARAMETERS (" +
            std::to_string(m.total_params) + ")";
    }
  }
  if (bad_line == 0 && counts.empty()) {
    bool background = false;
    for (int i = 1; i <= m.total_params; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      for (int n = 0; n < indexed_keys; ++n)
        if (met_indexed[k][static_cast<std::size_t>(n)] == 0)
          missing(std::string(indexed_key[n]) + "(" + index_text(i) + ")");
      background = background || vso_code_type(m.descriptions[k]) == vso_type_chebyshev;
    }
    // A background needs its orders and domain.
    if (background)
      for (const char* key : {"X_ORDER", "Y_ORDER", "X_MIN_POLY", "Y_MIN_POLY", "X_MAX_POLY",
                              "Y_MAX_POLY"})
        if (met.count(key) == 0) missing(key);
  }
  return counts;
}

}  // namespace

void vso_loadmodel(VsoFitModel& model, bool& loaded, int& status) {
  std::string& load_name = vso_fitting_kept().model_load_name;
  if (st_bad("Subroutine VSO_LOADMODEL V0.5", status)) return;
  const std::string help[1] = {"Enter name of a file written by SAVE MODEL"};
  const std::string error[1] = {"Unacceptable input"};
  int length = 0;
  io_inps(true, "MODEL PARAMETERS FILE NAME", help, error, 11, length, load_name, status);
  if (status != st_good_value) return;
  std::string name = load_name;
  bool taken = false;
  const IoLoadCheck check("Model file", name, taken, status);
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
  // The model is built from the file alone; only the fit controls the
  // file does not hold stay as SET UP left them.
  ModelFileRead r;
  VsoFitModel& m = r.model;
  m.model_evolve = model.model_evolve;
  m.display_frequency = model.display_frequency;
  m.fast_display = model.fast_display;
  m.halt_criterion = model.halt_criterion;
  m.halt_value = model.halt_value;
  read_model_lines(r);
  io_close_unit(unit);
  const std::string counts = judge_model_file(r);
  if (r.bad_line != 0) {
    io_write("WARNING: The model file is damaged (line " + std::to_string(r.bad_line) +
                 "): the model is not loaded",
             status);
    return io_write("         " + r.bad, status);
  }
  if (!counts.empty()) return io_write("WARNING: The model is not loaded: " + counts, status);
  VsoModelFault fault;
  if (vso_model_fault(m, fault))
    return io_write("WARNING: " + fault.key + " of the model file is " + fault.what +
                        ": the model is not loaded",
                    status);
  model = m;
  loaded = taken = true;
}
