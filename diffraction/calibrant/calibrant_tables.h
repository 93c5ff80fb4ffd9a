// The calibrants: their d-spacings (metres, decreasing, at most 15), the
// menu "CALIBRATION CHOICE" and the user file of d-spacings in Angstroms.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "services/data_set.h"

inline constexpr int vso_max_dspacings = 15;

struct VsoCalibrantTable {
  const char* name;  // the menu text
  int count;
  float d_spacings[vso_max_dspacings];
};

// The built-in tables, by menu name (trailing blanks ignored); null for
// any other name.
const VsoCalibrantTable* vso_calibrant_table(std::string_view name);

// The menu of calibrants over the displayed data: "CANCEL" or a calibrant
// name (blank-padded to 20 characters) into `name`. "?" and "HELP" show
// their texts; a click on the data shows the click information.
// Refuses xmaxdat < 1 (110001), ymaxdat < 1 (110002), a bad region (110005,
// 110006).
void vso_inp_calibrant(bool mask_shown, VsoDataSet& current, VsoDataSet& memory,
                       std::string& name, int& status);

// Reads the d-spacings of a user file: the first number of each line, in
// Angstroms, into metres. Lines without a usable number (none, or not a
// positive finite value) are passed over and do not count; at most
// max_values are kept. retstat 0 after a read, non-zero when the file did
// not open. max_values below 1 gives 110001.
void vso_read_dspacings(const std::string& file_name, int max_values, int& retstat,
                        int& num_values, float* d_spacings, int& status);

// Chooses the user file (default the key "CALIBRANT_USER_FILE", else
// "sample.Ds") and reads it. cancel 0 when a file was read; the name goes
// to the key whenever one was chosen. Refuses max_values < 1 (110001).
void vso_calibrant_user(int max_values, int& cancel, int& num_values, float* d_spacings,
                        int& status);
