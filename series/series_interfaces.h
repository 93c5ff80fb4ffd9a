// The graphical interfaces of file series and on-line crystallography.
// Each interface takes the file name offered for input and output and the
// two data-set records (services/data_set.h), changes them in place and
// returns when the user leaves it.
#pragma once

#include <string>

#include "services/data_set.h"

// FILE SERIES: operations on a whole series of files.
void vso_gui_fs(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status);

// ON-LINE CRYSTALLOGRAPHY: live input, display and statistics.
void vso_gui_xtallography(std::string& file_name, VsoDataSet& current, VsoDataSet& memory,
                          int& status);

// RECIPROCAL SPACE MAPPING: transform of a series of diffraction images.
void vso_gui_reciprocal(std::string& file_name, VsoDataSet& current, VsoDataSet& memory,
                        int& status);
