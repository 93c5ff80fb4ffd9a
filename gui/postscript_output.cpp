// PostScript output: a file opened as the second workstation of the
// kernel, output moved from the window to it for a picture and back.
#include <cerrno>
#include <cstdio>
#include <string>

#include "graphics/postscript/postscript_driver.h"
#include "graphics/workstations.h"
#include "gui/graphics_open.h"
#include "gui/postscript_output.h"
#include "gui/value_input.h"
#include "plot/gs_codes.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/tokens.h"

namespace {

constexpr int x11_id = 1;
constexpr int ps_id = 2;
// Readers of several formats take unit 17 for their one file; the print
// file stays open between pages, so it has a unit of its own.
constexpr int ps_unit = 18;

struct GsPostscript {
  bool colour = true;
} gs_postscript;

bool gs_psfile = false;

// The name last typed, offered by no prompt but kept for the run.
std::string gs_ps_name;

}  // namespace

void gs_open_ps(const std::string& file_name, int& status) {
  constexpr const char* position = "Subroutine GS_OPEN_PS V0.3";
  if (st_bad(position, status)) return;
  if (used_text(file_name).empty()) return st_set(gs_bad_name, position, status);
  if (gs_psfile) return;
  int format = 0;
  gs_inq_windowformat(format, status);
  const bool landscape = format == 1 || format == 3;
  const int device_type = gs_postscript.colour ? (landscape ? 22 : 21) : (landscape ? 24 : 23);
  std::string name = used_text(file_name);
  int result = 1;
  errno = 0;
  // Written as it goes: pages are added while the file stays open.
  io_open_asciifile(false, "DIRECT", ps_unit, name, result, status);
  if (status != st_good_value) return;
  if (result != 0) {
    const int io_status = errno;
    io_write(" ", status);
    io_write("ERROR: Failed to open ASCII text file. May be you do not", status);
    io_write("       have write permission.", status);
    io_write(" ", status);
    char line[64];
    std::snprintf(line, sizeof line, "       I/O status value = %8d", io_status);
    io_write(line, status);
    io_write("       (This value is system dependent; see system documentation.)", status);
    io_write(" ", status);
    return st_set(io_open_failed, position, status);
  }
  dg_open_wk(ps_id, ps_unit, device_type, status);
  if (status != st_good_value) {
    io_close_unit(ps_unit);
    return;
  }
  gs_psfile = true;
}

void gs_on_print(bool ask_in_window, bool& open, int& status) {
  constexpr const char* position = "Subroutine GS_ON_PRINT V0.4";
  if (st_bad(position, status)) return;
  if (!gs_psfile) {
    static const std::string help[1] = {"File to store graphics"};
    static const std::string errors[1] = {"Enter <RETURN> for no file storage"};
    constexpr char prompt[] = "Enter name of PostScript output file or <RETURN>";
    std::string name;
    int length = 0;
    if (ask_in_window)
      gs_inps(false, prompt, help, errors, 11, length, name, status);
    else
      io_inps(false, prompt, help, errors, 11, length, name, status);
    if (status != st_good_value) {
      open = false;
      return;
    }
    if (!used_text(name).empty()) {
      gs_ps_name = used_text(name);
      gs_open_ps(gs_ps_name, status);
    }
  }
  open = gs_psfile;
  if (!open || status != st_good_value) return;
  io_write("INFO: Writing graphics file: Please wait", status);
  dg_deactivate_wk(x11_id, status);
  dg_activate_wk(ps_id, status);
}

void gs_off_print(int& status) {
  if (st_bad("Subroutine GS_OFF_PRINT V0.2", status)) return;
  if (!gs_psfile) return;
  dg_update(ps_id, 0, status);
  dg_deactivate_wk(ps_id, status);
  dg_activate_wk(x11_id, status);
}

void gs_close_ps(int& status) {
  if (st_bad("Subroutine GS_CLOSE_PS V0.2", status)) return;
  if (!gs_psfile) return;
  // The set-up of the page after the last one stays: every page end is
  // followed by the set-up of the next page.
  dg_close_wk(ps_id, status);
  io_write_file(ps_unit, dg_ps_end_line, status);
  io_close_unit(ps_unit);
  gs_psfile = false;
}

void gs_inq_postscript(bool& colour, int& status) {
  if (st_bad("Subroutine GS_INQ_POSTSCRIPT V0.1", status)) return;
  colour = gs_postscript.colour;
}

void gs_set_postscript(bool colour, int& status) {
  if (st_bad("Subroutine GS_SET_POSTSCRIPT V0.1", status)) return;
  gs_postscript.colour = colour;
}

void gs_def_postscript(int& status) { gs_set_postscript(true, status); }

void gs_inq_psfile(bool& open, int& status) {
  if (st_bad("Subroutine GS_INQ_PSFILE V0.1", status)) return;
  open = gs_psfile;
}

void gs_set_psfile(bool open, int& status) {
  if (st_bad("Subroutine GS_SET_PSFILE V0.1", status)) return;
  gs_psfile = open;
}

void gs_def_psfile(int& status) { gs_set_psfile(false, status); }
