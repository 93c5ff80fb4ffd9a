/*
 * Writes the fit model and the data mask to a file of named items, and reads such a file back.
 * Writing first brings the constraint digit of the description codes up to date, since the
 * constraints have no item of their own. Reading fills a ParameterFileRead, not the caller's
 * model: the items are checked and read, the file is closed, the result is judged, and then model,
 * mask and extents are replaced together. Faults found on the way clear one flag, `sound`, and the
 * refusal is written at the end.
 */
#include "fitting/parameter_file.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fitting/model_file.h"
#include "formats/codecs/fff_readers.h"
#include "formats/codecs/fff_records.h"
#include "formats/codecs/record_files.h"
#include "services/byte_order.h"
#include "services/file_names.h"
#include "services/macros.h"
#include "services/prompts.h"
#include "services/run_outcome.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Reading and writing share this one unit, so a parameter file must be closed before the next is
// opened.
constexpr int unit = 21;
constexpr int constraint_digit = 1000000;

// Looks at the seventh digit from the right: 1020301 / 1000000 is 1, so it is constrained; 20301
// gives 0, so it is free. The % 10 drops an eighth digit, so 21020301 counts as constrained as
// well.
bool constrained_digit(int code) { return (code / constraint_digit) % 10 == 1; }

// On false the caller has nothing to close. Either the status is bad or a message has been written
// and the status was good up to then, so callers return without a message of their own.
bool open_file(const std::string& name, const char* mode, int& status) {
  int failed = 0;
  std::string path;
  io_trans_path(name, failed, path, status);
  if (status != st_good_value) return false;
  const bool writing = std::string(mode) == "WRITE";
  if (failed != 0) {
    if (writing) {
      // The name failed before any open was tried, so the error for the report is supplied here by
      // hand.
      io_note_write_error(ENOENT);
      io_report_failed_write(name, status);
    } else {
      io_write("WARNING: Error in opening file", status);
    }
    return false;
  }
  // Starts as a failure: a call that leaves it untouched does not count as an opened file.
  int opened = 1;
  fio_open_recordfile(path, mode, fff_record_length, unit, opened, status);
  if (status != st_good_value) return false;
  if (opened != 0) {
    if (writing)
      io_report_failed_write(name, status);
    else
      io_write("WARNING: Error in opening file", status);
    return false;
  }
  return true;
}

// The items a parameter file holds, each once.
constexpr std::array<const char*, 27> known_items = {
    "$FFF_START",        "$BIG_ENDIAN",       "header",           "data_mask",
    "total_params",      "number_features",   "number_results",   "x_order",
    "y_order",           "x_min_poly",        "y_min_poly",       "x_max_poly",
    "y_max_poly",        "apply_weights",     "accuracy",         "iters_per_param",
    "model_evolve",      "display_frequency", "fast_display",     "halt_criterion",
    "halt_value",        "parameter_values",  "parameter_descriptions",
    "parameter_scales",  "parameter_names",   "result_names",     "$FFF_END"};

// Walks the item headers up to the end item as the item search does and
// names, by record, an item this kind of file does not hold and one given
// a second time: the readers take the first of a name and pass over the
// rest, so either would load a model other than the one written.
void item_faults(int unit, std::vector<std::string>& faults) {
  std::vector<char> r(fff_record_length);
  std::vector<std::pair<std::string, std::int64_t>> seen;
  // Records are numbered from 1, and the numbers in the messages follow that.
  std::int64_t record = 1;
  const std::int64_t last = fio_record_count(unit);
  while (record <= last && fio_read_records(unit, record, 1, r.data()) == 1) {
    // A header starts with a backslash; other records are passed over. After one that starts with
    // a zero byte, fio_next_data_record says where to go on, so a long empty stretch is not walked
    // here record by record.
    if (r[0] != '\\') {
      record = r[0] == '\0' ? fio_next_data_record(unit, record + 1) : record + 1;
      continue;
    }
    // The search begins at byte 2, so a name has at least one character, and ends at byte 502,
    // which leaves room for the eight count digits up to byte 510.
    const char* colon = static_cast<const char*>(std::memchr(r.data() + 2, ':', 501));
    std::size_t end = 1;
    if (colon != nullptr)
      end = static_cast<std::size_t>(colon - r.data());
    else
      while (end < r.size() && r[end] != ' ' && r[end] != '\n' && r[end] != '\0') ++end;
    // For "\x_order:" the colon is byte 8, so the name is the 7 bytes from byte 1. Without a colon
    // the name is cut at a blank, newline or zero and serves the message alone, as such an item
    // cannot be known.
    std::string name(r.data() + 1, std::min<std::size_t>(end - 1, 40));
    const std::string where = " at record " + std::to_string(record);
    const bool known =
        colon && std::any_of(known_items.begin(), known_items.end(),
                             [&](const char* k) { return name == k; });
    const auto first = std::find_if(seen.begin(), seen.end(),
                                    [&](const auto& s) { return s.first == name; });
    if (!known)
      faults.push_back("WARNING: Item \"" + name + "\"" + where +
                       " is not an item of a parameter file");
    else if (first != seen.end())
      faults.push_back("WARNING: Item \"" + name + "\"" + where + " is given twice (first at record " +
                       std::to_string(first->second) + ")");
    else
      seen.emplace_back(name, record);
    // The walk ends at the first end item; what follows it is not examined.
    if (known && name == "$FFF_END") return;
    std::int64_t count = 0;
    // The eight hexadecimal digits after the colon count the records that belong to the item: with
    // 0000000A at record 5 the next header is sought at record 16. The floor of 0 below makes the
    // walk advance by at least one record, so it ends even on a bad count.
    if (colon != nullptr) count = io_hextoi(std::string_view(colon + 1, 8));
    record += 1 + std::max<std::int64_t>(0, count);
  }
}

}  // namespace

// The model is not const because its description codes are brought into line with its constraints
// before the file name is asked for; that change stays even if no file is written.
void vso_out_parameters(int xmaxdat, int ymaxdat, int mask_x, int mask_y, const bool* mask,
                        VsoFitModel& model, int& status) {
  if (st_bad("Subroutine VSO_OUT_PARAMETERS V0.5", status)) return;
  const VsoFitShape& block = model.shape;
  // A constrained parameter with code 20301 becomes 1020301, and goes back to 20301 once it is
  // freed. Testing the digit first keeps a second save from adding it again.
  for (int i = 0; i < model.total_params; ++i) {
    int& code = model.descriptions[static_cast<std::size_t>(i)];
    const bool digit = constrained_digit(code);
    if (model.constraints[static_cast<std::size_t>(i)] && !digit) code += constraint_digit;
    if (!model.constraints[static_cast<std::size_t>(i)] && digit) code -= constraint_digit;
  }
  const std::string help[1] = {"Name of file to contain output data"};
  const std::string error[1] = {"Unacceptable input"};
  std::string name = "venso.par";
  io_inpc(true, "OUTPUT FILE NAME", help, error, 11, name, status);
  if (status != st_good_value) return;
  if (!open_file(name, "WRITE", status)) return;

  // The record position is passed from call to call, so the order of the calls is the order of the
  // items. The start item must come first and the end item last.
  int r = 1;
  const int n = model.total_params;
  io_fwrite_string(unit, "$FFF_START", "VENSO Parameter File", r, status);
  // The byte order of the writing machine; the reader compares it with its own to decide whether
  // the arrays need swapping.
  io_fwrite_string(unit, "$BIG_ENDIAN", io_big_endian(status) ? "TRUE " : "FALSE", r, status);
  io_fwrite_string(unit, "header", "VENSO parameter file", r, status);
  io_fwrite_l1array(unit, "data_mask", xmaxdat, ymaxdat, 1, 1, mask_x, mask_y, mask, r, status);
  io_fwrite_integer(unit, "total_params", n, r, status);
  io_fwrite_integer(unit, "number_features", block.number_features, r, status);
  io_fwrite_integer(unit, "number_results", model.number_results, r, status);
  io_fwrite_integer(unit, "x_order", block.x_order, r, status);
  io_fwrite_integer(unit, "y_order", block.y_order, r, status);
  io_fwrite_real(unit, "x_min_poly", block.x_min_poly, r, status);
  io_fwrite_real(unit, "y_min_poly", block.y_min_poly, r, status);
  io_fwrite_real(unit, "x_max_poly", block.x_max_poly, r, status);
  io_fwrite_real(unit, "y_max_poly", block.y_max_poly, r, status);
  // Logical values go out as 1 or 0, and the reader takes 1 alone as true.
  io_fwrite_integer(unit, "apply_weights", model.apply_weights ? 1 : 0, r, status);
  io_fwrite_real(unit, "accuracy", model.accuracy, r, status);
  io_fwrite_real(unit, "iters_per_param", model.iters_per_param, r, status);
  io_fwrite_integer(unit, "model_evolve", model.model_evolve ? 1 : 0, r, status);
  io_fwrite_integer(unit, "display_frequency", model.display_frequency, r, status);
  io_fwrite_integer(unit, "fast_display", model.fast_display ? 1 : 0, r, status);
  io_fwrite_integer(unit, "halt_criterion", model.halt_criterion, r, status);
  io_fwrite_real(unit, "halt_value", model.halt_value, r, status);
  // The arrays are dimensioned for the most parameters a model can have, but entries 1..n are the
  // region written.
  io_fwrite_rarray(unit, "parameter_values", vso_max_parameters, 1, 1, 1, n, 1,
                   model.values.data(), r, status);
  io_fwrite_iarray(unit, "parameter_descriptions", vso_max_parameters, 1, 1, 1, n, 1,
                   model.descriptions.data(), r, status);
  io_fwrite_rarray(unit, "parameter_scales", vso_max_parameters, 1, 1, 1, n, 1,
                   model.scales.data(), r, status);
  io_fwrite_carray(unit, "parameter_names", vso_max_parameters, 1, n, model.names, r, status);
  // Without results the item is left out; the reader asks for it under the same condition.
  if (model.number_results > 0)
    io_fwrite_carray(unit, "result_names", vso_max_results, 1, model.number_results,
                     model.result_names, r, status);
  io_fwrite_string(unit, "$FFF_END", "End of parameter data", r, status);
  // Noted before closing, so a failed close is reported only if the writes had gone well. The
  // close stands first in the condition because it must happen in either case.
  const bool written = status == st_good_value;
  if (!fio_close_recordfile(unit) && written) io_report_failed_write(name, status);
}

namespace {

// What a parameter file held, read into copies of the model and the mask:
// the caller takes them over only when the whole file was sound.
struct ParameterFileRead {
  VsoFitModel model;
  int mask_x = 0, mask_y = 0;
  std::vector<char> mask;
  std::vector<std::string> messages;  // told when the model is taken
  std::vector<std::string> faults;    // the items the file should not hold
  // Starts true and is only ever cleared, so one fault anywhere is enough to refuse the file.
  bool sound = true;
  int held = 0;  // parameters the file holds, before the arrays are cut
};

// The four arrays of one entry per parameter each and the result names,
// with the counts the file states held against what the arrays hold.
void read_parameter_arrays(bool swap, int declared, ParameterFileRead& r, int& status) {
  VsoFitModel& m = r.model;
  bool& sound = r.sound;
  int& held = r.held;
  std::vector<std::string>& messages = r.messages;
  // -1 means that no array has been counted yet.
  int length = -1;
  // Called after each of the four arrays. States 0 and -1 (cut because too big) are accepted; any
  // other state, or a length that differs from the array before, makes the file unsound. Twelve
  // values beside eleven codes are refused this way.
  auto count = [&](int s, int stored) {
    if (s != 0 && s != -1) {
      sound = false;
      return;
    }
    if (length >= 0 && stored != length) sound = false;
    length = stored;
    m.total_params = std::min(stored, vso_max_parameters);
  };
  int s = 0, xn = 0, yn = 0;
  std::int64_t xsize = 0, ysize = 0;
  // The size is asked for before reading because the reading cuts the array to the model's limit.
  // The larger count is kept in `held`, bounded before the cast to int, so that the refusal can
  // name it.
  fio_fread_arraysize(unit, "parameter_values", s, xsize, ysize, status);
  if (s == 0 && xsize > held) held = static_cast<int>(std::min<std::int64_t>(xsize, 1 << 30));
  const std::int64_t values_held = s == 0 ? xsize * std::max<std::int64_t>(ysize, 1) : -1;
  fio_fread_rarray(unit, swap, "parameter_values", vso_max_parameters, 1, s, xn, yn,
                   m.values.data(), status);
  count(s, xn);
  fio_fread_iarray(unit, swap, "parameter_descriptions", vso_max_parameters, 1, s, xn, yn,
                   m.descriptions.data(), status);
  count(s, xn);
  fio_fread_rarray(unit, swap, "parameter_scales", vso_max_parameters, 1, s, xn, yn,
                   m.scales.data(), status);
  count(s, xn);
  int strings = 0;
  fio_fread_carray(unit, "parameter_names", vso_max_parameters, 10, s, strings,
                   std::span<std::string>(m.names), status);
  count(s, strings);
  // The counts the file states must be what its arrays hold: a count that
  // differs names a file written wrong or changed since.
  const std::int64_t arrays_hold = length < vso_max_parameters ? length : values_held;
  if (sound && declared >= 0 && arrays_hold >= 0 && arrays_hold != declared) {
    sound = false;
    messages.push_back("WARNING: The file states " + std::to_string(declared) +
                       " parameters but its parameter arrays hold " + std::to_string(arrays_hold));
  }
  // Kept before the clamp, which would hide a negative count from the check at the end.
  const int results_stated = m.number_results;
  m.number_results = std::clamp(m.number_results, 0, vso_max_results);
  if (m.number_results > 0) {
    fio_fread_carray(unit, "result_names", vso_max_results, 10, s, strings,
                     std::span<std::string>(m.result_names), status);
    if (s == 0 || s == -1)
      m.number_results = std::min({m.number_results, strings, vso_max_results});
    else
      m.number_results = 0;
    const int named = s == 0 || s == -1 ? strings : 0;
    // The stated count is limited first, so a file with more results than the model can hold is
    // not refused for the names that were cut.
    if (sound && named < std::min(results_stated, vso_max_results)) {
      sound = false;
      messages.push_back("WARNING: The file states " + std::to_string(results_stated) +
                         " results but names " + std::to_string(named));
    }
  } else if (sound && results_stated < 0) {
    sound = false;
    messages.push_back("WARNING: The file states " + std::to_string(results_stated) +
                       " results");
  }
}

// Reads the open parameter file into `r` (its model and mask set by the
// caller to what they replace) and closes it. False when the read stopped
// on a bad status or a file it cannot read at all, whose reason it wrote.
bool read_parameter_file(int xmaxdat, int ymaxdat, ParameterFileRead& r, int& status) {
  VsoFitModel& m = r.model;
  VsoFitShape& b = m.shape;
  int& mx = r.mask_x;
  int& my = r.mask_y;
  const int mask_x = mx, mask_y = my;
  std::vector<char>& mask_copy = r.mask;
  mask_copy.assign(static_cast<std::size_t>(xmaxdat) * ymaxdat, 0);
  std::vector<std::string>& messages = r.messages;
  bool& sound = r.sound;
  // Gives the early exits one form, return finish(), that closes the unit first. The normal end
  // calls it for the closing alone and ignores its value.
  auto finish = [&] {
    fio_close_recordfile(unit);
    return false;
  };

  int state = 0;
  std::string text;
  fio_fread_string(unit, "$FFF_START", 80, state, text, status);
  if (status != st_good_value) return finish();
  if (state != 0) {
    finish();
    io_write("WARNING: This is not a Flexible File Format (FFF) file and cannot be read", status);
    return false;
  }
  // A file cut short has lost its end item.
  fio_fread_string(unit, "$FFF_END", 80, state, text, status);
  if (status != st_good_value) return finish();
  if (state != 0 && state != -1) sound = false;
  fio_fread_string(unit, "$BIG_ENDIAN", 80, state, text, status);
  // A file without this item is taken as little-endian.
  const bool file_big = state == 0 && text == "TRUE";
  const bool swap = file_big != io_big_endian(status);
  std::vector<std::string>& faults = r.faults;
  // Walked only if the end item was found, since that is where the walk is meant to stop.
  if (sound) item_faults(unit, faults);
  if (!faults.empty()) sound = false;

  {
    // The array reader needs a plain bool pointer, which std::vector<bool> cannot give.
    // make_unique clears the elements, so those the file does not fill stay unmasked.
    const auto bits = std::make_unique<bool[]>(static_cast<std::size_t>(xmaxdat) * ymaxdat);
    fio_fread_l1array(unit, swap, "data_mask", xmaxdat, ymaxdat, state, mx, my, bits.get(),
                      status);
    // States 1 and 2 mean that there is no mask item: the extents go back to the caller's and the
    // mask copy stays all clear. State -1 keeps the part that fitted, and any other state but 0
    // counts as damage.
    if (state == 1 || state == 2) {
      messages.push_back("WARNING: Data mask not found setting mask to zero (no mask)");
      mx = mask_x;
      my = mask_y;
    } else if (state == -1) {
      messages.push_back("WARNING: Not all of the mask data could be input (too big)");
    } else if (state != 0) {
      sound = false;
    }
    if (state == 0 || state == -1)
      for (std::size_t i = 0; i < mask_copy.size(); ++i) mask_copy[i] = bits[i] ? 1 : 0;
  }
  // In this helper and the two after it state 3 makes the file unsound, while other states pass
  // without a fault.
  auto integer = [&](const char* item, int& value) {
    int s = 0;
    fio_fread_integer(unit, item, s, value, status);
    if (s == 3) sound = false;
  };
  auto real = [&](const char* item, float& value, bool& present) {
    int s = 0;
    fio_fread_real(unit, item, s, value, status);
    present = s == 0;
    if (s == 3) sound = false;
  };
  auto logical = [&](const char* item, bool& value) {
    int v = value ? 1 : 0, s = 0;
    fio_fread_integer(unit, item, s, v, status);
    if (s == 0) value = v == 1;
    if (s == 3) sound = false;
  };
  int stated = 0;
  fio_fread_integer(unit, "total_params", stated, m.total_params, status);
  if (stated == 3) sound = false;
  // What the file holds, before the arrays are cut to what the fit takes.
  int& held = r.held;
  held = m.total_params;
  // -1 stands for a count the file does not give, which switches off the comparison with the
  // arrays.
  const int declared = stated == 0 ? m.total_params : -1;
  integer("number_features", b.number_features);
  integer("number_results", m.number_results);
  integer("x_order", b.x_order);
  integer("y_order", b.y_order);
  bool present = false;
  real("x_min_poly", b.x_min_poly, present);
  if (status != st_good_value) return finish();
  // This item tells an old file from a present one, so its absence ends the reading with the
  // escape status, unlike the refusals that write a warning alone. In a file already found unsound
  // the reading goes on, and the refusal for damage follows.
  if (!present && sound) {
    finish();
    io_write(" ", status);
    io_write("ERROR: Old parameter file: not compatible with new polynomial fitting", status);
    io_write(" ", status);
    status = st_escape_value;
    return false;
  }
  real("y_min_poly", b.y_min_poly, present);
  real("x_max_poly", b.x_max_poly, present);
  real("y_max_poly", b.y_max_poly, present);
  logical("apply_weights", m.apply_weights);
  real("accuracy", m.accuracy, present);
  real("iters_per_param", m.iters_per_param, present);
  logical("model_evolve", m.model_evolve);
  integer("display_frequency", m.display_frequency);
  logical("fast_display", m.fast_display);
  integer("halt_criterion", m.halt_criterion);
  real("halt_value", m.halt_value, present);

  read_parameter_arrays(swap, declared, r, status);
  finish();
  return true;
}

// Whether the model read may be taken; the reasons it may not are written.
bool parameter_file_accepted(const ParameterFileRead& r, int& status) {
  const VsoFitModel& m = r.model;
  // Tested first because the arrays have been cut to the limit by now; `held` still has the full
  // number to report.
  if (r.held > vso_max_parameters) {
    io_write("WARNING: The model is not loaded: " + std::to_string(r.held) +
                 " parameters: at most " + std::to_string(vso_max_parameters),
             status);
    return false;
  }
  // The fit controls SET UP edits, within its limits.
  VsoModelFault fault;
  // vso_model_fault judges the model itself; the display frequency (0..1024), the halt criterion
  // (0 or 1) and a finite halt value are tested here in addition.
  if (!r.sound || vso_model_fault(m, fault) || m.display_frequency < 0 ||
      m.display_frequency > vso_most_display_frequency || m.halt_criterion < 0 || m.halt_criterion > 1 ||
      !std::isfinite(m.halt_value)) {
    // The reasons the reading named, then the refusal.
    for (const std::string& line : r.faults) io_write(line, status);
    // Of the messages, those about stated counts explain a refusal; the notes on the mask concern
    // a model that is taken. They are told apart by these opening words, so the texts in
    // read_parameter_arrays must keep them.
    for (const std::string& line : r.messages)
      if (line.rfind("WARNING: The file states", 0) == 0) io_write(line, status);
    io_write("WARNING: The parameter file is damaged: the model is not loaded", status);
    return false;
  }
  return true;
}

}  // namespace

void vso_inp_parameters(int xmaxdat, int ymaxdat, int& mask_x, int& mask_y, bool* mask,
                        VsoFitModel& model, bool& loaded, int& status) {
  if (st_bad("Subroutine VSO_INP_PARAMETERS V0.6", status)) return;
  const std::string help[1] = {"Name of input file containing fit parameters"};
  const std::string error[1] = {"Unacceptable input"};
  std::string name = "venso.par";
  io_inpc(true, "PARAMETER FILE NAME", help, error, 11, name, status);
  if (status != st_good_value) return;
  // Set together with `loaded` on the last line, so it is still false at each early return.
  bool taken = false;
  const IoLoadCheck check("Parameter file", name, taken, status);
  if (!open_file(name, "READ", status)) return;

  ParameterFileRead r;
  r.model = model;
  r.mask_x = mask_x;
  r.mask_y = mask_y;
  if (!read_parameter_file(xmaxdat, ymaxdat, r, status)) return;
  // A second test is needed because read_parameter_file returns true once it has gone through the
  // items, even if the status turned bad on the way.
  if (status != st_good_value) return;
  if (!parameter_file_accepted(r, status)) return;

  VsoFitModel& m = r.model;
  for (const std::string& line : r.messages) io_write(line, status);
  // The reverse of what vso_out_parameters does: the constraint is taken from the seventh digit of
  // the code, which stays in the code.
  for (int i = 0; i < m.total_params; ++i)
    m.constraints[static_cast<std::size_t>(i)] =
        constrained_digit(m.descriptions[static_cast<std::size_t>(i)]);
  // Brings each name to exactly 10 characters, padded with blanks or cut, including the entries
  // past total_params.
  for (std::string& n : m.names) n.resize(10, ' ');
  model = m;
  // The whole xmaxdat by ymaxdat mask is replaced, not merged: elements the file left clear become
  // unmasked.
  for (std::size_t i = 0; i < r.mask.size(); ++i) mask[i] = r.mask[i] != 0;
  mask_x = r.mask_x;
  mask_y = r.mask_y;
  loaded = taken = true;
}
