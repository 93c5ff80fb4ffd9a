// The settings that steer the calibrant refinement: how the rings are
// searched, whether outlying points are rejected, how much is reported,
// what is refined, whether the intermediate passes run and whether the
// polarisation is fitted. They are held for the run (in the diffraction
// kept record) and mirrored in ten "CALI_" keys.
#pragma once

struct VsoCalibrantSettings {
  int num_sections = 90;  // azimuthal sections of the ring search
  bool reject_outliers = true;
  float reject_limit = 4.0f;  // standard deviations
  bool full_info = true;
  bool refine_beam = true;
  bool refine_distance = true;
  bool refine_wavelength = true;
  bool refine_tilt = true;
  bool extra_iterations = false;  // the passes over 7 and 11 rings
  bool refine_polarisation = false;
};

// Reads the ten keys over the settings in their order; an absent or
// unreadable key keeps its value.
void vso_calibrant_settings_read(VsoCalibrantSettings& settings, int& status);

// Writes the ten keys in their order: "CALI_NUMBER_SECTIONS",
// "CALI_REJECT_OUTLIERS", "CALI_REJECT_LIMIT", "CALI_FULL_INFO",
// "CALI_REFINE_BEAM", "CALI_REFINE_DISTANCE", "CALI_REFINE_WAVELENGTH",
// "CALI_REFINE_TILT", "CALI_EXTRA_ITERATIONS", "CALI_REFINE_POLARISATION".
void vso_calibrant_settings_write(const VsoCalibrantSettings& settings, int& status);
