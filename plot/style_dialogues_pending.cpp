// PENDING: the plotting subsystem is not built yet. Each dialogue writes that
// it is not available and leaves the status good.
#include "plot/style_dialogues.h"

#include <string>
#include <string_view>

#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Answers each style dialogue with a one-line notice that names the routine called. Every entry
// point hands its own upper-case name to one shared helper, which uses it both in the position
// text for st_bad and in the notice. When st_bad reports that the incoming status is already bad,
// the helper returns without writing, so an earlier error is not followed by an unrelated notice.
// No state is kept between calls, so they may come in any order.
void not_available(std::string_view routine, int& status) {
  if (st_bad("Subroutine " + std::string(routine) + " V0.0", status)) return;
  io_write("NOTE: This command is not available yet (" + std::string(routine) + ")", status);
}

}  // namespace

void gs_inp_alabels(int& status) { not_available("GS_INP_ALABELS", status); }

void gs_inp_alabelstyles(int& status) { not_available("GS_INP_ALABELSTYLES", status); }

void gs_inp_arrowstyles(int& status) { not_available("GS_INP_ARROWSTYLES", status); }

void gs_inp_axesstyles(int& status) { not_available("GS_INP_AXESSTYLES", status); }

void gs_inp_background(int& status) { not_available("GS_INP_BACKGROUND", status); }

void gs_inp_enumerationstyle(int& status) { not_available("GS_INP_ENUMERATIONSTYLE", status); }

void gs_inp_acolours(int& status) { not_available("GS_INP_ACOLOURS", status); }

void gs_inp_gridstyle(int& status) { not_available("GS_INP_GRIDSTYLE", status); }

void gs_inp_layout(int& status) { not_available("GS_INP_LAYOUT", status); }

void gs_inp_lticks(int& status) { not_available("GS_INP_LTICKS", status); }

void gs_inp_titlestyle(int& status) { not_available("GS_INP_TITLESTYLE", status); }

void gs_inp_xlabelstyle(int& status) { not_available("GS_INP_XLABELSTYLE", status); }

void gs_inp_ylabelstyle(int& status) { not_available("GS_INP_YLABELSTYLE", status); }

void gs_inp_font(int& status) { not_available("GS_INP_FONT", status); }

void gs_inp_grid(int& status) { not_available("GS_INP_GRID", status); }

void gs_inp_gpp(int& status) { not_available("GS_INP_GPP", status); }

// The flag has no name because the notice is the same for either value.
void gs_inp_curvestyles(bool, int& status) { not_available("GS_INP_CURVESTYLES", status); }
