// The keyboard calibration sub-menu of detector calibration and correction.
#pragma once

#include <string>

#include "services/data_set.h"

// Runs the sub-menu's own command loop until "EXIT" or "QUIT": calculates or
// applies calibration functions; may change either data set. Its state (the
// held distortion function, the peak arrays, the last answers) lasts for
// the run, across entries.
void vso_calibration(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status);

// Pages the sub-menu's help text.
void vso_help_calibrate(int& status);
