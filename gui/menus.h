// Menus of buttons drawn in the menu region, the choice from them, and the
// page regions they are drawn in.
#pragma once

#include <string>

#include "services/line_input.h"

// Layout of the next menus: flag 0 or 1 and three positive counts (fill
// order, columns, title width, item width); other values give 140017.
void gs_set_menulayout(int layout, int first, int second, int third, int& status);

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

// The GUI region of the page (prompts, input lines, warnings).
void gs_inq_guiregion(float& x1, float& y1, float& x2, float& y2, int& status);

// The page region for message windows.
void gs_inq_message(float& x1, float& y1, float& x2, float& y2, int& status);
