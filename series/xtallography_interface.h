// "ON-LINE CRYSTALLOGRAPHY": watching a growing series of images as they
// are collected, with the peak search of each new image. The entry is
// vso_gui_xtallography (series/series_interfaces.h).
#pragma once

#include <string>

// The interface's help text: in a message box with `gui`, else on the terminal.
void vso_gui_xtalhelp(bool gui, int& status);
