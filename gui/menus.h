// Menus of buttons drawn in the menu region, and the choice from them.
#pragma once

#include <string>

#include "services/line_input.h"

// Layout of the next menus: flag 0 or 1 and three positive counts; other
// values give 140017.
void gs_set_menulayout(int layout, int first, int second, int third, int& status);

// Draws a menu of buttons with its title lines.
void gs_fmenu(io_lines title, io_lines items, int& status);

// Waits for a choice from the menu drawn last. input_type 1: an item chosen
// (its text in `choice`); 0 a click outside the items at x, y; 2 the menu
// must be drawn again; -1 or -2 no event or control back from a macro.
void gs_inp_menuchoice(io_lines items, int mode, int& input_type, std::string& choice, float& x,
                       float& y, int& status);
