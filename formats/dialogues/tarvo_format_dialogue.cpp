// The questions of "TARVO" input and output: the file names, the image
// number (kept for the run, the first image of the file in the GUI) and the
// proposed output name.
#include <string>

#include "formats/codecs/formats_kept.h"
#include "formats/codecs/output_names.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tarvo_format.h"
#include "formats/dialogues/format_readers.h"
#include "formats/dialogues/format_writers.h"
#include "gui/file_selection.h"
#include "gui/value_input.h"
#include "services/macros.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// The wanted image number is offered again at the next read of the run.
int& tarvo_wanted_image() { return vso_formats_kept().tarvo_wanted_image; }

// The result of the close is dropped: this is called when the read is already being abandoned, and
// the status that caused it is what the caller should see.
void close_input() {
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
}

}  // namespace

// Both roads must arrive at the read with the file open on the input stream and the wanted image
// number set. The GUI makes one attempt with the name it was given; the keyboard asks until a file
// opens, checks its head and then asks for the image.
void fio_in_tarvo(FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_TARVO V0.22";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);

  int opened = 0, stream = 0;
  if (read.gui) {
    fio_fileopen(read.file_name, "READ", opened, stream, status);
    if (status != st_good_value) return;
    if (opened != 0) {
      read.retstat = opened;
      return;
    }
    // This overwrites the kept number, so a later keyboard read in the same run is offered 1.
    tarvo_wanted_image() = 1;
  } else {
    const std::string help[] = {"Name of file containing \"TARVO\" (KRIV sub-set) format data"};
    const std::string errors[] = {"Unacceptable input"};
    IoRefusedLine refused;
    while (true) {
      io_inpc(true, "\"TARVO\" (limited KRIV) DATA FILE NAME", help, errors, 11, read.file_name,
              status);
      if (status != st_good_value) return;
      int translated = 0;
      std::string path;
      io_trans_path(read.file_name, translated, path, status);
      if (translated == 0) {
        // The translated path replaces the typed name before the open, so after a failed open the
        // question comes back with that path as its default.
        read.file_name = path;
        fio_fileopen(read.file_name, "READ", opened, stream, status);
        if (status != st_good_value) return;
        // A name that cannot be translated and a file that cannot be opened both fall through to
        // the same retype question.
        if (opened == 0) break;
      }
      if (!io_retype_name("Error in opening file, Please retype name",
                          "\"TARVO\" (limited KRIV) DATA FILE NAME", refused, status))
        return;
    }
    // The head is examined before the image number is asked, so that the user is not questioned
    // about a file that is refused anyway.
    if (fio_tarvo_refuse_head(read.retstat, status)) return;
    const std::string image_help[] = {"Index number of required image"};
    const std::string image_errors[] = {"Enter valid integer within given range"};
    io_inpi(true, 0, 99999, true, "IMAGE NUMBER", image_help, image_errors, tarvo_wanted_image(),
            status);
    // The file is open by now, so leaving here has to close it; the returns inside the loop above
    // come before a successful open and have nothing to close.
    if (status != st_good_value) return close_input();
  }

  FioImageView view = fio_image_view(set);
  fio_read_tarvo(read.gui, tarvo_wanted_image(), read.file_name, view, read.retstat, read.overload,
                 status);
  // The view is handed back to the data set without a check of status or retstat, so the caller
  // has to look at those before using the data.
  fio_take_view(view, set);
}

// The output name goes back to the caller through output_file, whichever way it was settled. An
// escape or a bad status during the questions returns before the writer is called.
void fio_out_tarvo(bool gui, const std::string& input_file, const FioWriteView& view,
                   std::string& output_file, int& retstat, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_TARVO V0.2";
  if (st_bad(position, status)) return;
  if (fio_bad_region(position, view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm, view.xendelm,
                     view.yendelm, status))
    return;

  if (gui) {
    io_outfile(false, input_file, ".kdf", "data.kdf", output_file, status);
    // The first help line shows the proposed name itself, cut to 80 characters.
    const std::string help[] = {output_file.substr(0, 80),
                                "is the default file for output in \"Tarvo\" format.",
                                "If this file is appropriate enter \"YES\". If you want",
                                "to use a different file, enter \"NO\"."};
    const std::string errors[] = {"Enter \"YES\" or \"NO\""};
    bool use_it = true;
    // The default answer is YES, so accepting the prompt writes to the proposed name; NO leads to
    // the file selection.
    gs_inpl(false, false, true, true, fio_use_prompt("USE:  ", output_file, 74), help, errors, use_it,
            status);
    if (status != st_good_value) return;
    if (!use_it) {
      const std::string titles[] = {"SELECT OUTPUT FILE FOR", "\"TARVO\" FORMAT"};
      const std::string info[] = {"Use the file selection tool to select a directory",
                                  "and an output file to contain the data, storage in",
                                  "\"Tarvo\" format. Normally such a file ends",
                                  "with the extension \".kdf\""};
      int selected = 0;
      gs_fileselection(titles, info, 3, 0, selected, output_file, status);
      if (status != st_good_value) return;
      // A non-zero selection result becomes retstat, and nothing is written.
      if (selected != 0) {
        retstat = selected;
        return;
      }
    }
  } else {
    const std::string help[] = {"Name of file to contain image data in \"Tarvo\" format"};
    const std::string errors[] = {"Unacceptable input"};
    io_inpc(true, "NAME OF \"Tarvo\" format OUTPUT FILE", help, errors, 11, output_file, status);
    if (status != st_good_value) return;
  }

  fio_write_tarvo_file(output_file, view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm,
                       view.xendelm, view.yendelm, view.data, retstat, status);
}
