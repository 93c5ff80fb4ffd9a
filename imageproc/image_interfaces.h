// The graphical interfaces of image processing.
// Each interface takes the file name offered for input and output and the
// two data-set records (services/data_set.h), changes them in place and
// returns when the user leaves it.
#pragma once

#include <string>

#include "services/data_set.h"

// IMAGE PROCESSING (GENERAL): image input, display and manipulation.
void vso_gui_ip(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status);

// The help text of IMAGE PROCESSING (GENERAL): in the message window with
// `gui`, else on the terminal.
void vso_gui_iphelp(bool gui, int& status);

// TEST: testing and simulation.
void vso_gui_test(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status);
