// Menus of buttons drawn in the menu region, the choice from them, and the
// page regions and layout they are drawn with.
#pragma once

#include <string>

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

// Draws a menu of buttons with its title lines in the standard menu region.
void gs_fmenu(io_lines title, io_lines items, int& status);

// The same in the page region x1, y1 to x2, y2.
void gs_menu(io_lines title, io_lines items, float x1, float y1, float x2, float y2, int& status);

// Waits for a choice from the menu drawn last. input_type 1: an item chosen
// (its text in `choice`); 0 a click outside the items at x, y; 2 the menu
// must be drawn again; -1 or -2 no event or control back from a macro. On
// entry `choice` holds the default offered when the answer is typed.
void gs_inp_menuchoice(io_lines items, int mode, int& input_type, std::string& choice, float& x,
                       float& y, int& status);
