// What the series commands keep for the run: the series last defined, the
// peak search settings, the answers of the composite, projection, integration
// and crystallography screens, the correction settings, the screens' masks. One record, so a test (or a fresh start) can put
// every default back with one reset.
#pragma once

#include <string>

#include "detector/correction/detector_correction.h"
#include "display/interface_items.h"
#include "series/file_series.h"
#include "series/peak_search.h"
#include "series/series_integration.h"
#include "services/geometry_record.h"

struct VsoSeriesKept {
  // The settings of the search, kept for the run.
  struct PeakControl {
    bool keys_read = false;
    VsoPeakSettings settings;
    bool save_peaks = false;
  };
  PeakControl peak_control;

  // The crystallography screen.
  struct XtalKept {
    bool draw_bad = false;
    bool alarm = false;
    int alarm_seconds = 200;
    bool auto_search = false;
  };
  XtalKept xtallography;

  // The composite command.
  struct CompositeKept {
    VsoSeriesDefinition series;
    bool subtract = true;
    bool roi = true;
    std::string background_file;
  };
  CompositeKept composite;

  // The projections command.
  struct ProjectionsKept {
    bool subtract = true;
    std::string background_file = "background.dat";
    std::string extension = "zel";
    VsoGeometry geometry;  // its wavelength and distance go into the scans
    VsoSeriesDefinition series;
  };
  ProjectionsKept projections;
  // The series of the last AVERAGE and row input runs, for their increment.
  VsoSeriesDefinition average_series;
  VsoSeriesDefinition row_input_series;

  // INTEGRATE: the scan and the series last integrated.
  struct IntegrateKept {
    VsoScanChoices scan;
    VsoSeriesDefinition series;
  };
  IntegrateKept integrate;
  // The detector corrections of the series commands: the settings and the
  // largest flat-field multiplier.
  struct CorrectionsKept {
    VsoCorrectionSettings settings;
    float maximum_multiplier = 10.0f;
  };
  CorrectionsKept corrections;

  // The masks the file series and crystallography screens made when the
  // program arrays came without one (the data point at them).
  VsoOwnMask file_series_own_mask;
  VsoOwnMask xtal_own_mask;
};

// The record of the run.
VsoSeriesKept& vso_series_kept();

// Every kept value back to its value at the start of the run.
void vso_series_kept_reset();
