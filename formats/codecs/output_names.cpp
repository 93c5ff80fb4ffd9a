/*
 * Chooses the name an output proposes and words the warning when a file of that name exists. A
 * command on a numbered series stores a combined name with the title of its data in the kept GUI
 * state; a later proposal takes that name only while the title still matches, and the input file
 * otherwise. The existence checks only shape text and create or remove nothing.
 */
#include "formats/codecs/output_names.h"

#include <filesystem>
#include <system_error>

#include "formats/codecs/formats_kept.h"
#include "services/file_names.h"
#include "services/numbered_file_names.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

std::string fio_use_prompt(std::string_view lead, const std::string& name, std::size_t width) {
  // Only the displayed name is cut; the existence test uses the whole name.
  std::string prompt = std::string(lead) + name.substr(0, width);
  // The file written is the one the name stands for once a leading "~" is
  // translated.
  std::string path = name;
  // A status of its own keeps a failed translation from the caller; the name is then tested as
  // given.
  int translated = 0, status = st_good_value;
  io_trans_path(name, translated, path, status);
  if (translated != 0 || status != st_good_value) path = name;
  std::error_code error;
  // With the error_code argument a file system error is not thrown, so it cannot break off the
  // question.
  if (!path.empty() && std::filesystem::exists(path, error)) prompt += " (exists, will be replaced)";
  return prompt;
}

void fio_propose_series_output(const std::string& first_file, const std::string& last_file,
                               const std::string& title) {
  int status = st_good_value, result = -1, start = 0, end = 0, step = 0, digits = 0;
  bool variable_width = false;
  std::string prefix, postfix, extension;
  io_filesequence(used_part(first_file), used_part(last_file), result, start, end, step, prefix,
                  variable_width, digits, postfix, extension, status);
  // Kept as the proposal when the names form no series or hold no number.
  std::string name(used_part(first_file));
  if (status == st_good_value && result == 0 && (variable_width || digits > 0)) {
    std::string last_number, joined;
    int built = 0;
    // The last number is formatted alone, then joined to the tail: 50 with 4 digits gives "0050",
    // the rest "-0050.tif", and prefix "scan_" with start 10 "scan_0010-0050.tif".
    io_filename("", end, !variable_width, digits, "", built, last_number, status);
    const std::string rest = "-" + std::string(used_part(last_number)) +
                             std::string(used_part(postfix)) + std::string(used_part(extension));
    io_filename(prefix, start, !variable_width, digits, rest, built, joined, status);
    if (status == st_good_value && built == 0) name = used_part(joined);
  }
  VsoFormatsKept::GuiOutputState& state = vso_formats_kept().gui_output;
  state.series_name = name;
  state.series_title = title;
}

const std::string& fio_output_proposal(const std::string& input_file, const std::string& title) {
  // The result refers to the kept state or to the caller's input_file, so it must not outlive
  // either.
  const VsoFormatsKept::GuiOutputState& state = vso_formats_kept().gui_output;
  return !state.series_name.empty() && title == state.series_title ? state.series_name
                                                                    : input_file;
}

void fio_unread_offers() {
  VsoFormatsKept& k = vso_formats_kept();
  // Pointers, so that the kept names themselves are changed. A writer that keeps a new output name
  // needs an entry here.
  for (std::string* name :
       {&k.own_output_name, &k.tiff_output.file_name, &k.binary_output.file_name,
        &k.keyboard_output.output_file, &k.gui_output.output_file, &k.ascii_out.file_name,
        &k.cdd_output_name, &k.denzo_name, &k.cam_name, &k.mca_name, &k.pds_output_name,
        &k.huffman.output_name})
    io_unread_output_name("", *name);
}

void fio_note_existing_output(const std::string& name, int& status) {
  std::string path = name;
  int translated = 0, trans_status = st_good_value;
  io_trans_path(name, translated, path, trans_status);
  if (translated != 0 || trans_status != st_good_value) path = name;
  std::error_code error;
  if (path.empty() || !std::filesystem::exists(path, error)) return;
  io_write("NOTE: " + std::string(used_part(name)) + " exists and is replaced if it is kept",
           status);
}
