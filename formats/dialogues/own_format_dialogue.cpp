// The questions of the own format: the input file name at the keyboard, the
// output file name (proposed in the GUI, asked at the keyboard) kept for the
// run.
#include <string>

#include "formats/codecs/formats_kept.h"
#include "formats/codecs/output_names.h"
#include "formats/codecs/own_format.h"
#include "formats/dialogues/format_readers.h"
#include "gui/file_selection.h"
#include "gui/value_input.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Settles the file name for reading or writing the own format, then hands the name and the data to
// the codec. Input asks for the name at the keyboard or takes the one given by the GUI, and
// carries the view filled by the codec back into the data set. Output starts from a name kept
// between calls, which the GUI offers for confirmation and the keyboard asks for. Typed input
// names and every output name pass through path translation before the codec sees them.
std::string& saved_output_name() { return vso_formats_kept().own_output_name; }

}  // namespace

void fio_in_venso(FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_VENSO V0.9";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);

  // A local copy, because the translated path replaces it further down while read.file_name must
  // keep the name as typed.
  std::string name = read.file_name;
  if (!read.gui) {
    const std::string help[] = {"Name of input file containing data"};
    const std::string errors[] = {"Unacceptable input"};
    io_inpc(true, "INPUT FILE NAME", help, errors, 11, name, status);
    if (status != st_good_value) return;
    read.file_name = name;
    int translated = 0;
    std::string path;
    io_trans_path(name, translated, path, status);
    // A path that cannot be translated ends the call with its code in retstat and no message from
    // here, so callers must check retstat as well as status.
    if (translated != 0) {
      read.retstat = translated;
      return;
    }
    name = path;
  }
  // The codec works on this view, and what it changes there reaches the set through fio_take_view.
  // That step runs without testing status or retstat.
  FioImageView view = fio_image_view(set);
  fio_read_venso_file(name, view, read.retstat, set.x_pixel_size, set.y_pixel_size, read.overload,
                      status);
  fio_take_view(view, set);
}

void fio_out_venso(bool gui, const std::string& input_file, const FioWriteView& view, int& retstat,
                   int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_VENSO V0.7";
  if (st_bad(position, status)) return;
  if (view.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (view.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  // Set ahead of the questions, so leaving any of them early reads as "not written". The checks
  // above return before this and report through status alone.
  retstat = 1;

  if (gui) {
    // Has to come first, since the help text and the prompt below both quote the name it leaves.
    io_outfile(false, input_file, ".vso", "venso.vso", saved_output_name(), status);
    const std::string help[] = {saved_output_name(),
                                "is the default file for output in VENSO format.",
                                "If this file is appropriate enter \"YES\". If you want",
                                "to use a different file, enter \"NO\"."};
    const std::string errors[] = {"Enter \"YES\" or \"NO\""};
    // Starts as YES, so the proposed file is the default answer.
    bool use_it = true;
    gs_inpl(false, false, true, true, fio_use_prompt("USE ", saved_output_name(), 76), help, errors,
            use_it, status);
    if (status != st_good_value) return;
    if (!use_it) {
      const std::string titles[] = {"SELECT OUTPUT FILE FOR", "VENSO STANDARD FORMAT"};
      const std::string info[] = {"Use the file selection tool to select a directory",
                                  "and an output file to contain the data, storage in",
                                  "VENSO standard format. Normally such a file ends",
                                  "with the extension \".vso\"."};
      int selected = 0;
      // Writes straight into the kept name, so the file picked here is also the starting point of
      // the next output.
      gs_fileselection(titles, info, 3, 0, selected, saved_output_name(), status);
      if (status != st_good_value) return;
      if (selected != 0) {
        // Passes on the tool's own code, which need not be 1.
        retstat = selected;
        return;
      }
    }
  } else {
    const std::string help[] = {"Name of file to contain output data"};
    const std::string errors[] = {"Unacceptable input"};
    // The kept name is both the proposal and the place of the answer, so the last name used is
    // offered again.
    io_inpc(true, "OUTPUT FILE NAME", help, errors, 11, saved_output_name(), status);
    if (status != st_good_value) return;
  }

  int translated = 0;
  std::string name;
  // The kept name stays untranslated; the path is worked out anew for each write.
  io_trans_path(saved_output_name(), translated, name, status);
  if (translated != 0) {
    io_write("WARNING: Problem with file directory path (directory doesn't exist ?)", status);
    retstat = translated;
    return;
  }
  // The codec wants a separate flag for variances, and it is derived from the pointer: a view with
  // null variances is written as having none.
  fio_write_venso_file(name, view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm, view.xendelm,
                       view.yendelm, view.x_axis, view.y_axis, view.data, view.variances,
                       view.title, view.xlabel, view.ylabel, view.zlabel,
                       view.variances != nullptr, view.x_pixel_size, view.y_pixel_size, retstat,
                       status);
}
