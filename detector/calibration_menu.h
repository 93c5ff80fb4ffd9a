// The keyboard calibration sub-menu of detector calibration and correction.
#pragma once

#include <string>

#include "services/data_set.h"

// Calculates or applies calibration functions; may change either data set.
void vso_calibration(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status);
