// The questions of "COMPRESSED DIFFRACTION DATA" input and output: the file
// names, remembered for the run.
#include <string>

#include "formats/codecs/cdd_format.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/output_names.h"
#include "formats/dialogues/format_readers.h"
#include "formats/dialogues/format_writers.h"
#include "services/macros.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// These are references into the kept state: an answer typed in ask_name is stored at once and is
// the proposal of the next call.
std::string& saved_input_name() { return vso_formats_kept().cdd_input_name; }
std::string& saved_output_name() { return vso_formats_kept().cdd_output_name; }

// False has two meanings. With a bad status the question itself ended, and with a good one the
// path could not be translated. Both callers test status to tell them apart.
bool ask_name(const char* prompt, const char* help_line, std::string& saved, std::string& path,
              int& status) {
  const std::string help[] = {help_line};
  static const std::string errors[] = {"Unacceptable input"};
  io_inpc(true, prompt, help, errors, 11, saved, status);
  if (status != st_good_value) return false;
  int translated = 0;
  io_trans_path(saved, translated, path, status);
  return translated == 0;
}

}  // namespace

// Has no return code, so the caller learns of a failure through status alone. Region bounds count
// from 1 and include both ends.
void fio_out_cdd(const FioWriteView& view, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_CDD V0.4";
  if (st_bad(position, status)) return;
  if (view.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (view.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  if (view.xstrelm < 1 || view.xendelm > view.xmaxdat || view.xstrelm > view.xendelm)
    return st_set(fio_bad_xregion, position, status);
  if (view.ystrelm < 1 || view.yendelm > view.ymaxdat || view.ystrelm > view.yendelm)
    return st_set(fio_bad_yregion, position, status);

  // A Return keeps every input of the run, and replaces no file unsaid.
  io_unread_output_name("", saved_output_name());
  fio_note_existing_output(saved_output_name(), status);
  std::string path;
  if (!ask_name("OUTPUT FILE NAME", "Name of file to contain output data", saved_output_name(),
                path, status)) {
    // A bad status means the user left the question, which needs no message. Only a path that
    // failed to translate is explained.
    if (status == st_good_value)
      io_write("WARNING: Problem with file directory path (directory doesn't exist ?)", status);
    return;
  }
  fio_write_cdd(path, view.xmaxdat, view.xstrelm, view.ystrelm, view.xendelm, view.yendelm,
                view.data, status);
}

// Asks until a file is read, the question ends with a bad status, or io_retype_name declines
// another try.
void fio_in_cdd(VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_CDD V0.4";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);

  // Declared outside the loop so that io_retype_name gets the same record on each try.
  IoRefusedLine refused;
  while (true) {
    std::string path;
    const bool named = ask_name("DATA FILE NAME", "Name of file containing compressed diffraction data",
                                saved_input_name(), path, status);
    if (status != st_good_value) return;
    // A path that cannot be translated skips the read and ends at the same retype question as a
    // file that does not open.
    if (named) {
      // Each try takes a fresh view and hands it back before the result is tested, so the set is
      // whole again for the next turn.
      FioImageView view = fio_image_view(set);
      const bool opened = fio_read_cdd_file(path, saved_input_name(), view, status);
      fio_take_view(view, set);
      if (opened) return;
    }
    if (!io_retype_name("Error in opening file, Please retype name", "DATA FILE NAME", refused, status)) return;
  }
}
