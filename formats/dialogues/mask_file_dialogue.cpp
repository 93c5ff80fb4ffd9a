// The questions of the mask file: the file chosen in the file selection tool
// or named at the keyboard, then read or written by the mask codec.
#include <string>

#include "formats/codecs/mask_file.h"
#include "formats/codecs/stream_io.h"
#include "gui/file_selection.h"
#include "gui/messages.h"
#include "services/macros.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Chooses and opens the file; false with the return state set when the call
// ends without a file.
bool open_mask_file(bool gui, bool reading, std::string& file_name, int& retstat, int& status) {
  // The loop comes round again only at the keyboard, where a name that cannot be opened may be
  // retyped. With the GUI a failed open ends the call with retstat 1.
  const char* mode = reading ? "READ" : "WRITE";
  // Declared outside the loop so that it lasts from one refused name to the next.
  IoRefusedLine refused;
  while (true) {
    std::string name;
    if (gui) {
      const std::string title[] = {reading ? "CLICK ON FILE CONTAINING MASK DATA"
                                           : "ENTER NAME OR CLICK ON FILE TO CONTAIN MASK DATA"};
      const std::string read_info[] = {"Select file containing mask data.",
                                       "Mask files usually have type \".msk\"",
                                       "The file selection tool will help you to",
                                       "search directories and find the required file."};
      // Must have as many lines as read_info. With equal lengths the conditional below yields an
      // array whose size is still known; with unequal lengths it would decay to a bare pointer.
      const std::string write_info[] = {"Chose file to contain mask data.",
                                        "Mask files usually have type \".msk\"",
                                        "The file selection tool will help you to",
                                        "change directory if required."};
      int selected = 0;
      gs_fileselection(title, reading ? read_info : write_info, reading ? 1 : 3, 0, selected,
                       file_name, status);
      if (status == st_escape_value) {
        st_def_system(status);
        // An escape is treated like giving up in the tool: the status becomes good again and the
        // caller learns of it through retstat 1.
        selected = 1;
      }
      // For other errors the caller has to look at status, because retstat is not touched here.
      if (status != st_good_value) return false;
      if (selected != 0) {
        retstat = 1;
        return false;
      }
      // The name from the tool is used as it is; path translation is done for typed names.
      name = file_name;
    } else {
      const std::string help[] = {reading ? "Name of file containing mask data"
                                          : "Name of file to contain mask data"};
      const std::string errors[] = {"Unacceptable input"};
      io_inpc(true, "MASK FILE NAME", help, errors, 11, file_name, status);
      if (status == st_escape_value) {
        st_def_system(status);
        retstat = 1;
        return false;
      }
      if (status != st_good_value) return false;
      int translated = 0;
      // The translated path goes into name, while file_name keeps what the user typed and is what
      // the next round of the question starts from.
      io_trans_path(file_name, translated, name, status);
      if (translated != 0) {
        // The translation's own code is handed on, so a caller can meet values other than 1 here.
        retstat = translated;
        return false;
      }
    }
    int opened = 0, stream = 0;
    fio_fileopen(name, mode, opened, stream, status);
    if (status != st_good_value) return false;
    // Zero means opened. The stream number is not passed on, so the codec call has to follow while
    // this file is the open one.
    if (opened == 0) return true;
    // Never a silent failure: the user would take the mask for saved.
    io_write("WARNING: Error in opening file: " + name, status);
    io_write("         " + fio_open_failure(), status);
    if (gui) {
      retstat = 1;
      return false;
    }
    if (!io_retype_name("Error in opening file, Please retype name", "MASK FILE NAME", refused,
                        status)) {
      retstat = 1;
      return false;
    }
  }
}

}  // namespace

// On return from the keyboard road file_name holds the name as typed, not the translated path.
void fio_in_mask(bool gui, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat,
                 std::string& file_name, int& retstat, bool* mask, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_MASK V0.3";
  if (st_bad(position, status)) return;
  // Sizes are checked before any question, so the user is not asked for a file that could not be
  // used.
  if (fio_bad_mask_size(position, xmaxdat, ymaxdat, xnumdat, ynumdat, status)) return;
  if (!open_mask_file(gui, true, file_name, retstat, status)) return;
  // Gets neither name nor stream, so it depends on open_mask_file having just succeeded.
  fio_read_mask(xmaxdat, ymaxdat, xnumdat, ynumdat, retstat, mask, status);
  // A mask of another size is a warning, not an error status; retstat stays at -2 so the caller
  // can tell this case apart.
  if (retstat == -2) {
    const std::string warning[] = {"WARNING: The mask is not the same size as the current data"};
    gs_fwarning(warning, status);
  }
}

void fio_out_mask(bool gui, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat,
                  std::string& file_name, int& retstat, const bool* mask, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_MASK V0.3";
  if (st_bad(position, status)) return;
  if (fio_bad_mask_size(position, xmaxdat, ymaxdat, xnumdat, ynumdat, status)) return;
  // False covers both giving up and failure, with the reason in retstat or status, and nothing is
  // written then.
  if (!open_mask_file(gui, false, file_name, retstat, status)) return;

  fio_write_mask(xmaxdat, ymaxdat, xnumdat, ynumdat, file_name, retstat, mask, status);
}
