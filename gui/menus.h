// Menus of buttons drawn in the menu region, the choice from them, and the
// page regions and layout they are drawn with.
#pragma once

#include <string>
#include <string_view>

#include "services/line_input.h"

// The GUI region of the page (prompts, value boxes, warnings) and the
// standard menu region; the setters refuse x1 >= x2 (140013) and y1 >= y2
// (140014). Defaults: both the band 0, 0 to 0.7071, 0.15 across the bottom.
void gs_inq_guiregion(float& x1, float& y1, float& x2, float& y2, int& status);
void gs_set_guiregion(float x1, float y1, float x2, float y2, int& status);
void gs_def_guiregion(int& status);
void gs_inq_menuregion(float& x1, float& y1, float& x2, float& y2, int& status);
void gs_set_menuregion(float x1, float y1, float x2, float y2, int& status);
void gs_def_menuregion(int& status);

// Layout of the next menus: fill order (0 by rows, 1 by columns), button
// columns, title width and item width in characters (counts above 0);
// anything else gives 140017. Default 0, 1, 40, 20.
void gs_inq_menulayout(int& fill_order, int& columns, int& title_width, int& item_width,
                       int& status);
void gs_set_menulayout(int fill_order, int columns, int title_width, int item_width, int& status);
void gs_def_menulayout(int& status);

// Menu colours and fonts: region outline, region fill, button outline,
// button fill, title text, title font, button text, button font. Always
// the defaults 1, 5, 1, 6, 2, 1, 5, 1.
void gs_inq_menustyle(int& region_outline, int& region_fill, int& button_outline,
                      int& button_fill, int& title_colour, int& title_font, int& text_colour,
                      int& text_font, int& status);
void gs_def_menustyle(int& status);

// Draws a menu of buttons with its title lines (at most 10, else 140005)
// and items (at most 100, else 140005) in the standard menu region, with
// the current layout, and records where each button went. Without a
// graphics window nothing is drawn.
void gs_fmenu(io_lines title, io_lines items, int& status);

// The same in the page region x1, y1 to x2, y2 (x1 > x2 140013, y1 > y2
// 140014).
void gs_menu(io_lines title, io_lines items, float x1, float y1, float x2, float y2, int& status);

// One button outline in the current line and fill styles: raised for a
// depth above 0, pressed otherwise; x1 >= x2 140013, y1 >= y2 140014.
void gs_button(float x1, float y1, float x2, float y2, float depth, int& status);
// The button with a text in the middle of its face, in the current text style.
void gs_stringbutton(float x1, float y1, float x2, float y2, float depth, std::string_view text,
                     int& status);

// The last menu drawn: its page region, its buttons and their text height.
struct GsDrawnMenu {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int num_items = 0;
  int fill_order = 0;
  float bx1[100]{}, by1[100]{}, bx2[100]{}, by2[100]{};
  float depth = 0;
  float text_height = 0;
  int num_titles = 0;
};
extern GsDrawnMenu gs_drawn_menu;

// Where a position in the current data coordinates falls in the last menu
// drawn: inside its region or not, and the first button holding it (0 none).
void gs_cal_menuchoice(float x, float y, bool& in_region, int& item, int& status);

// Waits for a choice from the menu drawn last. input_type 1: an item chosen
// (its text in `choice`); 0 a click outside the items at x, y; 2 the menu
// must be drawn again; -1 or -2 no event or control back from a macro. On
// entry `choice` holds the default offered when the answer is typed.
void gs_inp_menuchoice(io_lines items, int mode, int& input_type, std::string& choice, float& x,
                       float& y, int& status);

// The choice of an interface's menu loop (mode 2). False when the loop must
// give way: nothing more can be read (the status is reset, so that the run
// can end), or there is no pointer and no typed input answers.
bool gs_interface_choice(io_lines items, int& input_type, std::string& choice, float& x,
                         float& y, int& status);
