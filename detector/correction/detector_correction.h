// Detector corrections of the current data: dark-current subtraction,
// flat-field division, scaling and spatial distortion, chosen in one form
// and kept as settings keys ("DARK_CURRENT_CORRECTION", "DARK_CURRENT_FILE",
// "FF_CORRECTION", "FF_FILE", "FF_SCALE", "FF_SCALER", "SD_CORRECTION",
// "SD_FILE"), written back only when the form is confirmed.
#pragma once

#include <string>

#include "services/data_set.h"

// The eight settings as the callers hold them for the run.
struct VsoCorrectionSettings {
  bool dark_current = false;
  std::string dark_current_file = "dark_current.bin";
  bool flat_field = false;
  std::string flat_field_file = "flat_field.bin";
  bool scale = false;
  float scaler = 1000.0f;
  bool spatial = false;
  std::string spatial_file = "spatial.spline";
};

// Reads the eight keys into `settings` (an absent key keeps the held value)
// and returns the over-load value of "#OVERLOAD_VALUE" (100000.0 when
// absent or not a number).
float vso_read_correction_settings(VsoCorrectionSettings& settings, int& status);

// Writes the eight keys from `settings`.
void vso_write_correction_settings(const VsoCorrectionSettings& settings, int& status);

// The form "CONTROL OF DETECTOR" / "DISTORTION CORRECTIONS" over the eight
// values; the multiplier must lie in 0.0001..1.0e16. "CANCEL" gives the
// user-escape status with every value as it was. File names keep their
// whole length.
void vso_inp_correction(bool& dark_current, std::string& dark_current_file, bool& flat_field,
                        std::string& flat_field_file, bool& scale, float& scaler, bool& spatial,
                        std::string& spatial_file, int& status);

// Dark current subtracted from the current data over its defined size:
// data := data - dark. The dark image must cover that size (false, and
// nothing done, otherwise).
bool vso_subtract_dark(VsoDataSet& current, const VsoDataSet& dark, int& status);

// Flat-field division over the defined size, data := data / flat, then
// with `scale` data := data * scaler. A divisor of exactly 0.0 gives
// -1.7014117e38 there and the status 21003 (no scaling then). The flat
// image must cover the data (false, and nothing done, otherwise).
bool vso_divide_flat(VsoDataSet& current, const VsoDataSet& flat, bool scale, float scaler,
                     int& status);

// The "CORRECTION" of the powder-diffraction interface: the form (a cancel
// changes nothing), then each correction switched on. Dark and flat images
// are read into the memory through the GUI input; the spatial correction
// re-bins the region of interest into the memory and exchanges the two, so
// that the corrected image is the current data, with the input's defined
// size and region, and the data as before re-binning lies in the memory.
// Variances of corrected data are cleared: they no longer describe it.
void vso_gui_correction(std::string& file_name, VsoDataSet& current, VsoDataSet& memory,
                        int& status);
