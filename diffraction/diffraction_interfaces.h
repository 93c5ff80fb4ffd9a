// The graphical interfaces of diffraction geometry and integration.
// Each interface takes the file name offered for input and output and the
// two data-set records (services/data_set.h), changes them in place and
// returns when the user leaves it.
#pragma once

#include <string>

#include "services/data_set.h"

// POWDER DIFFRACTION (2-D): tilt determination and integration.
void vso_gui_pd(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status);

// SAXS / GISAXS: small angle scattering and grazing incidence.
void vso_gui_saxs(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status);
