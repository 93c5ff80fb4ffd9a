// The page regions, layout and style that shape every menu and prompt.
#include <array>
#include <string_view>

#include "gui/menus.h"
#include "plot/gs_codes.h"
#include "services/status.h"

namespace {

// Holds the page regions, the button layout and the menu style as file-level state that prompts
// and menus read back through the inquiry routines. Setters test their values before writing, so a
// refused call leaves the earlier setting in force; the style has no setter, only its defaults.
// The input region is filled from the start, while menu region, layout and style are zero until
// their default or set routine has run, which has to happen before a menu is drawn. A status that
// is already bad makes a routine return without reading or changing anything.
struct Region {
  float x1, y1, x2, y2;
};

// Both default routines copy this one band, so by default prompts and menus cover the same strip
// of the page.
constexpr Region bottom_band{0.0f, 0.0f, 0.7071f, 0.15f};

// Held from the start, so the typed road of the coordinate input (graphics
// off) checks the same region as a session with a window.
Region gs_inputregion = bottom_band;
Region gs_menuregion{};
// Fill order, columns, title width, item width. The zeros are no usable layout, because gs_menu
// divides by the column count.
std::array<int, 4> gs_menulayout{};
std::array<int, 8> gs_menustyle{};

void give(const Region& r, float& x1, float& y1, float& x2, float& y2) {
  x1 = r.x1;
  y1 = r.y1;
  x2 = r.x2;
  y2 = r.y2;
}

// The region is replaced as a whole and only after both tests, so it never mixes old and new
// corners.
void take(Region& r, float x1, float y1, float x2, float y2, std::string_view position,
          int& status) {
  if (st_bad(position, status)) return;
  // Written as a negated "less than" so that a NaN corner is refused along with equal or reversed
  // ones.
  if (!(x1 < x2)) return st_set(gs_bad_x_order, position, status);
  if (!(y1 < y2)) return st_set(gs_bad_y_order, position, status);
  r = {x1, y1, x2, y2};
}

}  // namespace

void gs_inq_guiregion(float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Subroutine GS_INQ_GUIREGION V0.1", status)) return;
  give(gs_inputregion, x1, y1, x2, y2);
}

void gs_set_guiregion(float x1, float y1, float x2, float y2, int& status) {
  take(gs_inputregion, x1, y1, x2, y2, "Subroutine GS_SET_GUIREGION V0.1", status);
}

void gs_def_guiregion(int& status) {
  if (st_bad("Subroutine GS_DEF_GUIREGION V0.1", status)) return;
  gs_inputregion = bottom_band;
}

void gs_inq_menuregion(float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Subroutine GS_INQ_MENUREGION V0.1", status)) return;
  give(gs_menuregion, x1, y1, x2, y2);
}

void gs_set_menuregion(float x1, float y1, float x2, float y2, int& status) {
  take(gs_menuregion, x1, y1, x2, y2, "Subroutine GS_SET_MENUREGION V0.1", status);
}

void gs_def_menuregion(int& status) {
  if (st_bad("Subroutine GS_DEF_MENUREGION V0.1", status)) return;
  gs_menuregion = bottom_band;
}

void gs_inq_menulayout(int& fill_order, int& columns, int& title_width, int& item_width,
                       int& status) {
  if (st_bad("Subroutine GS_INQ_MENULAYOUT V0.1", status)) return;
  fill_order = gs_menulayout[0];
  columns = gs_menulayout[1];
  title_width = gs_menulayout[2];
  item_width = gs_menulayout[3];
}

void gs_set_menulayout(int fill_order, int columns, int title_width, int item_width,
                       int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_MENULAYOUT V0.2";
  if (st_bad(position, status)) return;
  // Columns must be at least 1 because gs_menu divides by them; the two widths limit the letter
  // height there.
  if ((fill_order != 0 && fill_order != 1) || columns < 1 || title_width < 1 || item_width < 1)
    return st_set(gs_bad_integer, position, status);
  gs_menulayout = {fill_order, columns, title_width, item_width};
}

void gs_def_menulayout(int& status) {
  if (st_bad("Subroutine GS_DEF_MENULAYOUT V0.1", status)) return;
  gs_menulayout = {0, 1, 40, 20};
}

void gs_inq_menustyle(int& region_outline, int& region_fill, int& button_outline,
                      int& button_fill, int& title_colour, int& title_font, int& text_colour,
                      int& text_font, int& status) {
  if (st_bad("Subroutine GS_INQ_MENUSTYLE V0.1", status)) return;
  region_outline = gs_menustyle[0];
  region_fill = gs_menustyle[1];
  button_outline = gs_menustyle[2];
  button_fill = gs_menustyle[3];
  title_colour = gs_menustyle[4];
  title_font = gs_menustyle[5];
  text_colour = gs_menustyle[6];
  text_font = gs_menustyle[7];
}

void gs_def_menustyle(int& status) {
  if (st_bad("Subroutine GS_DEF_MENUSTYLE V0.1", status)) return;
  gs_menustyle = {1, 5, 1, 6, 2, 1, 5, 1};
}
