// PENDING: the GUI menus are not built yet. The layout is checked and kept,
// nothing is drawn; while input comes from a macro or the command stream the
// choice is taken from the input line, otherwise no choice ever arrives
// (input type -1).
#include "gui/menus.h"

#include "services/io_state.h"
#include "services/menu_choice.h"
#include "services/status.h"
#include "services/terminal_output.h"

void gs_set_menulayout(int layout, int first, int second, int third, int& status) {
  static constexpr const char* position = "Subroutine GS_SET_MENULAYOUT V0.2";
  if (st_bad(position, status)) return;
  if ((layout != 0 && layout != 1) || first < 1 || second < 1 || third < 1)
    st_set(st_mod_gs + st_argcode(st_kind_integer, 1), position, status);
}

void gs_fmenu(io_lines, io_lines, int& status) { st_bad("Subroutine GS_FMENU V0.6", status); }

void gs_menu(io_lines, io_lines, float, float, float, float, int& status) {
  st_bad("Subroutine GS_MENU V0.9", status);
}

void gs_inp_menuchoice(io_lines items, int, int& input_type, std::string& choice, float&, float&,
                       int& status) {
  if (st_bad("Subroutine GS_INP_MENUCHOICE V0.5", status)) return;
  if (!io_dbdb.inmacro) {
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

void gs_inq_guiregion(float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Subroutine GS_INQ_GUIREGION V0.1", status)) return;
  x1 = 0.0f;
  y1 = 0.0f;
  x2 = 1.0f;
  y2 = 0.08f;
}

void gs_inq_message(float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Subroutine GS_INQ_MESSAGE V0.1", status)) return;
  x1 = 0.05f;
  y1 = 0.1f;
  x2 = 0.95f;
  y2 = 0.65f;
}
