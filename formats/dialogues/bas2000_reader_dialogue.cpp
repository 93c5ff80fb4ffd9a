// The questions of BAS-2000 input: the header file name, the pixel file when
// it is not beside the header, and the warnings and progress, as boxes on the
// GUI road and terminal lines otherwise.
#include <string>

#include "formats/codecs/detector_headers.h"
#include "formats/codecs/reader_common.h"
#include "formats/dialogues/format_readers.h"
#include "formats/dialogues/reader_dialogue.h"
#include "gui/file_selection.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// One warning, as a box on the GUI road and a terminal line otherwise.
void warn(bool gui, const std::string& box, const std::string& line, int& status) {
  // Both texts come ready made from the header reader's FioBasWarning, one worded for the box and
  // one for the terminal, so only the road is chosen here.
  if (gui) {
    const std::string lines[] = {box};
    gs_fwarning(lines, status);
  } else {
    io_write(line, status);
  }
}

// Works like warn, but with a prompt in place of a warning box. gs_update follows gs_fprompt so
// that the message is drawn before the caller starts the long read, rather than after it.
void progress(bool gui, const char* box, const char* line, int& status) {
  if (gui) {
    const std::string lines[] = {box};
    gs_fprompt(lines, status);
    gs_update(status);
  } else {
    io_write(line, status);
  }
}

// The pixel file beside the header file, else the one the user names; empty
// when the user gave up.
std::string pixel_file(bool gui, const std::string& header_name, int& retstat, int& status) {
  // The same string goes to the search and then to the question, so whatever the search leaves in
  // it is what the user is offered.
  std::string name;
  const std::string found = fio_bas_pixel_file(header_name, name, status);
  if (!found.empty()) return found;
  if (gui) {
    const std::string prompt[] = {"THE MATCHING .IMG FILE HAS NOT BEEN FOUND",
                                  "PLEASE SELECT THE BINARY FILE"};
    int result = 0;
    gs_fileselection(prompt, prompt, 1, 0, result, name, status);
    // A cancel passes its own result on as retstat. A bad status with result 0 would otherwise
    // look like success, so it becomes 1.
    if (status != st_good_value || result != 0) {
      retstat = result != 0 ? result : 1;
      return {};
    }
    return name;
  }
  const std::string help[] = {"Name of file containing the binary data"};
  const std::string errors[] = {"Unacceptable input"};
  io_inpc(true, "BINARY DATA FILE NAME (.img file)", help, errors, 11, name, status);
  // Giving up at the keyboard is no error for the run: status is made good again, and the empty
  // name with retstat 1 is what stops fio_in_bas2000.
  if (status != st_good_value) {
    status = st_good_value;
    retstat = 1;
    return {};
  }
  return name;
}

}  // namespace

// Reads the header first, then finds and opens the pixel file, then fills the set through a view.
// The pixel file can only be opened after the header, since fio_open_bas_pixels needs the values
// in h.
void fio_in_bas2000(FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_BAS2000 V0.10";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);

  if (read.gui) {
    if (fio_open_input(read.file_name, "READ_ASCII", status) != 0) {
      read.retstat = 1;
      return;
    }
  } else {
    const std::string help[] = {"Name of file containing file header"};
    const int opened = fio_ask_open_input("DATA FILE NAME (.inf file)", help,
                                          "WARNING: Error in opening  header file, Please "
                                          "retype name",
                                          "READ_ASCII", read.file_name, status);
    if (opened != 0) {
      read.retstat = 1;
      return;
    }
  }
  // Failure is assumed from here on, so the early returns below need not set retstat. It becomes 0
  // only once the pixels are in and status is still good.
  read.retstat = 1;
  FioBasHeader h;
  const bool header_read = fio_read_bas_header(h, status);
  // Warnings are shown even when the header could not be read, as they may tell why. The header
  // file is then closed before either way out.
  for (const FioBasWarning& w : h.warnings) warn(read.gui, w.box, w.line, status);
  fio_close_input();
  if (!header_read) {
    io_write("WARNING: Problem reading from .inf file", status);
    return;
  }
  if (!fio_bas_header_usable(h, set.xmaxdat, set.ymaxdat, status)) return;

  std::string name = read.file_name;
  int translated = 0;
  std::string path;
  io_trans_path(name, translated, path, status);
  // If the path cannot be translated, the name as given is kept for the pixel file search.
  if (translated == 0) name = path;
  const std::string binary = pixel_file(read.gui, name, read.retstat, status);
  if (binary.empty() || status != st_good_value) return;
  if (!fio_open_bas_pixels(h, binary, read.retstat, status)) return;
  progress(read.gui, "INPUTTING DATA FROM FILE", "INFO: Inputting data from file", status);
  FioImageView view = fio_image_view(set);
  fio_read_bas_pixels(h, view, status);
  if (status == st_good_value) {
    progress(read.gui, "LINEARISING DATA", "INFO: Linearising data", status);
    fio_finish_image(view, status);
    // The title comes from the header file's name, not from the pixel file that was read.
    io_nodirpath(read.file_name, view.title, status);
    set.x_pixel_size = h.x_pixel;
    set.y_pixel_size = h.y_pixel;
    read.retstat = 0;
  }
  // The view is handed back after a failed read too, so the set and the view never part company.
  fio_take_view(view, set);
}
