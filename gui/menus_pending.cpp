// PENDING: menus are not drawn yet and take no clicks. While input comes
// from a macro or the command stream, or while the graphics window is open,
// the choice is read as a typed word from that input (the terminal, with a
// window open); otherwise no choice ever arrives (input type -1).
#include "graphics/devices.h"
#include "gui/menus.h"
#include "services/io_state.h"
#include "services/menu_choice.h"
#include "services/status.h"
#include "services/terminal_output.h"

void gs_fmenu(io_lines, io_lines, int& status) { st_bad("Subroutine GS_FMENU V0.6", status); }

void gs_menu(io_lines, io_lines, float, float, float, float, int& status) {
  st_bad("Subroutine GS_MENU V0.9", status);
}

void gs_inp_menuchoice(io_lines items, int, int& input_type, std::string& choice, float&, float&,
                       int& status) {
  if (st_bad("Subroutine GS_INP_MENUCHOICE V0.5", status)) return;
  const bool window_open = dg_find_slot(1) >= 0;
  if (!io_dbdb.inmacro && !window_open) {
    input_type = -1;
    return;
  }
  const std::string error_line[1] = {"Command not known"};
  const int num_items = static_cast<int>(items.size());
  io_menu(true, "MENU CHOICE (GRAPHICAL INPUT)", items, error_line, items, num_items, choice,
          status);
  if (status == st_noanswer_value) {
    status = st_good_value;
    io_write("INFO: Control returned to graphics window", status);
    input_type = -1;
    return;
  }
  input_type = 1;
}
