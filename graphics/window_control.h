// Control of the X11 window through the kernel.
#pragma once

#include <string_view>

// Names the X11 window (its title bar): the title without trailing blanks,
// at most 136 characters; an all-blank title changes nothing, and so does
// a call while no X11 workstation is open. 130001 when the window cannot
// take the name.
void dg_window_title(std::string_view title, int& status);

// Looks, without waiting, for an exposure, mapping or resize event of the
// workstation's window: TRUE when there was one; an id that is not open
// answers FALSE.
bool dg_inp_resize(int id, int& status);
