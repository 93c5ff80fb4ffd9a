// "ON-LINE CRYSTALLOGRAPHY": watching a growing series of images as they
// are collected, with the peak search of each new image. The entry is
// vso_gui_xtallography (series/series_interfaces.h).
#pragma once

#include <string>

// Size in bytes of a file, -1 when it does not exist.
long long vso_xtal_file_size(const std::string& file_name);

// The interface's help text: in a message box with `gui`, else on the terminal.
void vso_gui_xtalhelp(bool gui, int& status);
