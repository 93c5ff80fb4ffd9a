// PENDING: the GUI menus are not built yet. The layout is checked and kept,
// nothing is drawn, and no choice ever arrives (input type -1).
#include "gui/menus.h"

#include "services/status.h"

void gs_set_menulayout(int layout, int first, int second, int third, int& status) {
  static constexpr const char* position = "Subroutine GS_SET_MENULAYOUT V0.2";
  if (st_bad(position, status)) return;
  if ((layout != 0 && layout != 1) || first < 1 || second < 1 || third < 1)
    st_set(st_mod_gs + st_argcode(st_kind_integer, 1), position, status);
}

void gs_fmenu(io_lines, io_lines, int& status) { st_bad("Subroutine GS_FMENU V0.6", status); }

void gs_inp_menuchoice(io_lines, int, int& input_type, std::string&, float&, float&,
                       int& status) {
  if (st_bad("Subroutine GS_INP_MENUCHOICE V0.5", status)) return;
  input_type = -1;
}
