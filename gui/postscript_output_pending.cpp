// PENDING: no PostScript output file can be opened yet. The colour and
// open flags are kept; closing finds no file and does nothing.
#include "gui/graphics_open.h"
#include "gui/postscript_output.h"
#include "services/status.h"

namespace {
bool gs_postscript_colour = false;
bool gs_psfile_open = false;
}  // namespace

void gs_inq_postscript(bool& colour, int& status) {
  if (st_bad("Subroutine GS_INQ_POSTSCRIPT V0.1", status)) return;
  colour = gs_postscript_colour;
}

void gs_set_postscript(bool colour, int& status) {
  if (st_bad("Subroutine GS_SET_POSTSCRIPT V0.1", status)) return;
  gs_postscript_colour = colour;
}

void gs_def_postscript(int& status) { gs_set_postscript(true, status); }

void gs_inq_psfile(bool& open, int& status) {
  if (st_bad("Subroutine GS_INQ_PSFILE V0.1", status)) return;
  open = gs_psfile_open;
}

void gs_set_psfile(bool open, int& status) {
  if (st_bad("Subroutine GS_SET_PSFILE V0.1", status)) return;
  gs_psfile_open = open;
}

void gs_def_psfile(int& status) { gs_set_psfile(false, status); }

void gs_close_ps(int& status) { st_bad("Subroutine GS_CLOSE_PS V0.1", status); }
