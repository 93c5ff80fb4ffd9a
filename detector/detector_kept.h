// What the detector commands keep for the run: the last answers of their
// questions, the response and search parameters, and the calibration's
// working state across entries. One record, so a test (or a fresh start) can
// put every default back with one reset.
#pragma once

#include <string>
#include <vector>

#include "detector/correction/detector_correction.h"
#include "detector/lut/lookup_table.h"
#include "detector/spline/distortion_function.h"

struct VsoDetectorKept {
  // Kept for the run; metres and per metre.
  struct XriiState {
    bool first_use = true;
    float detection_radius = 0.4f;
    float detection_thickness = 0.0005f;
    float detection_absorption = 0.0f;
    float vacuum_radius = 0.45f;
    float vacuum_thickness = 0.0008f;
    float vacuum_absorption = 0.0f;
    float distance = 0.3f;
    float x_centre = 0.0f, y_centre = 0.0f;
  };
  XriiState xrii;

  // Kept for the run; the centre is set from the first region used.
  struct FlatFieldState {
    bool first_use = true;
    float x_centre = 0.0f, y_centre = 0.0f;  // pixel coordinates
    float distance = 0.25f;                  // metres
    float absorption = 0.0f;                 // on-axis, fraction
  };
  FlatFieldState flat_field;

  // Kept for the run; seconds.
  struct DecayState {
    bool full_control = false;
    float p_fast = 0.134264f;
    float t_fast = 179.411f;
    float t_slow = 6631.4f;
    float start_up = 36.0f;
    float scan_time = 120.0f;
    int scanned_lines = 1482;
    bool mode_176 = true;
    float exposure = 10.0f;
    float elapse = 60.0f;
  };
  DecayState decay;

  // Kept for the run.
  struct VignettingState {
    bool first_call = true;
    float thickness = 0.000255f;  // metres
    float distance = 0.14f;       // metres
    float x_beam = 0.0f, y_beam = 0.0f;  // pixels
  };
  VignettingState vignetting;

  // The search parameters, kept for the run.
  struct GridSearchState {
    bool first_call = true;
    int distance = 6;
    float ratio = 0.3f;
    float sigma = 2.63f;
    int subpixels = 9;
    int progress = 200;
    bool vignetting = true;
  };
  GridSearchState grid_search;

  // The calibration state: lives for the whole run, across entries.
  struct CalibrationState {
    bool first_entry = true;
    float grid_spacing = 5000.0f;  // microns
    int display_size = 600;
    float fit_discrepancy = 0.1f;
    float overload = 65534.5f;
    int block_size = 40;
    std::string spline_file = "grid.spline";
    int return_state = 0;

    bool arrays_allocated = false;
    int max_xpeaks = 400, max_ypeaks = 400;
    std::vector<float> x_peaks, y_peaks, x_distortions, y_distortions;
    int x_num_peaks = 21, y_num_peaks = 21;
    bool peaks_found = false;
    bool distortion_direction = true;

    int max_x = 200, max_y = 200;
    VsoDistortionFunction function;
    bool function_defined = false;

    VsoLookupTable lut;
    float lut_x_pixel_size = 1.0e-4f, lut_y_pixel_size = 1.0e-4f;  // of the corrected image
    bool flat_field_stored = false;
  };
  CalibrationState calibration;

  // The correction command's settings and overload value.
  VsoCorrectionSettings correction;
  float correction_overload = 100000.0f;
  // Whether the lookup table file also keeps the flat-field response.
  bool lut_store_flat = true;
  // The file names offered next.
  std::string spline_output_name = "spatial.spline";
  std::string peaks_output_name = "peaks.dat";
  // The X or Y component last chosen by the distortion displays and copies.
  bool display_x_wanted = true;
  bool copy_x_wanted = true;
  bool residuals_x_wanted = false;
  bool spline_image_x_wanted = false;
  // The peak review's row or column.
  bool review_row_wanted = false;
  // The hole profile's size and sub-pixels.
  int profile_size = 11;
  int profile_subpixels = 5;
};

// The record of the run.
VsoDetectorKept& vso_detector_kept();

// Every kept value back to its value at the start of the run.
void vso_detector_kept_reset();
