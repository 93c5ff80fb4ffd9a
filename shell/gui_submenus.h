// The macros / log file menu and the set-up menu of the GUI.
#pragma once

#include <string>

#include "services/data_set.h"

// "MACROS / LOG FILE": runs the menu until "EXIT" or an error.
void vso_gui_macros(int& status);

// "SET-UP": runs the menu with the interface arguments until "EXIT" or an
// error.
void vso_gui_setup(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status);
