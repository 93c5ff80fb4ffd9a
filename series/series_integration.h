// The loop of the series integration, apart from its dialogue: every file
// of a defined series read, corrected and re-binned to one row of scans.
#pragma once

#include <string>
#include <vector>

#include "series/file_series.h"
#include "series/series_corrections.h"
#include "services/data_set.h"

// The geometry and integration choices made once for the whole series.
struct VsoScanChoices {
  float x_beam = 512.0f, y_beam = 512.0f;  // pixels
  float distance = 0.315f;                 // metres
  float wavelength = 1.0e-10f;             // metres; above 0, as Q and D divide by it
  float tilt_rotation = 0.0f, tilt_angle = 0.0f;  // radians
  int scan_type = 1;  // 0 radial, 1 2-theta, 2 Q, 3 D-spacing
  float maximum_d = 20.0f;
  bool conserve_intensity = false;
  bool polarisation = true;
  float polarisation_factor = 0.99f;
  int correction_type = 1;  // 1 flat-detector geometrical correction
  float outer_limit = 0.0f;  // metres
  int bins = 0;
  float x_pixel_size = 1.0e-4f, y_pixel_size = 1.0e-4f;  // metres
  bool save = true;      // each scan to a file named after its image
  std::string extension = "int";
  std::string format;    // the output format's name
};

// The first file is in `current`, corrected (its re-binned copy in
// `memory` with the spatial correction); each further file is read into
// `current` and corrected. Row k of `result` (bins x number of files)
// becomes the scan of file k, or zeros for a file not input or not of the
// first file's size; `axis` the scan axis in the units of its label. The
// mask and region of `current` are those of every file.
void vso_fs_integrate_files(const VsoSeriesDefinition& series,
                            const VsoSeriesCorrections& corrections, const VsoScanChoices& scan,
                            VsoDataSet& current, VsoDataSet& memory, std::vector<float>& result,
                            std::vector<float>& axis, int& status);
