// The loop of the series integration, apart from its dialogue: every file
// of a defined series read, corrected and re-binned to one row of scans.
#pragma once

#include <string>
#include <vector>

#include "services/geometry_record.h"
#include "series/file_series.h"
#include "series/series_corrections.h"
#include "services/data_set.h"

// The series' starting geometry before any key is read: beam centre 512,
// 512 pixels; 0.315 m; 1 Angstrom (above 0, as Q and D divide by it); no
// tilt; pixels of 100 microns.
inline VsoGeometry vso_scan_geometry_defaults() {
  VsoGeometry g;
  g.x_beam = g.y_beam = 512.0f;
  g.distance = 0.315f;
  g.wavelength = 1.0e-10f;
  g.x_pixel_size = g.y_pixel_size = 1.0e-4f;
  return g;
}

// The geometry and integration choices made once for the whole series.
struct VsoScanChoices {
  VsoGeometry geometry = vso_scan_geometry_defaults();
  int scan_type = 1;  // 0 radial, 1 2-theta, 2 Q, 3 D-spacing
  float maximum_d = 20.0f;
  bool conserve_intensity = false;
  bool polarisation = true;
  float polarisation_factor = 0.99f;
  int correction_type = 1;  // 1 flat-detector geometrical correction
  float outer_limit = 0.0f;  // metres
  int bins = 0;
  bool save = true;      // each scan to a file named after its image
  std::string extension = "int";
  std::string format;    // the output format's name
};

// The first file is in `current`, corrected (its re-binned copy in
// `memory` with the spatial correction); each further file is read into
// `current` and corrected. Row k of `result` (bins x number of files)
// becomes the scan of file k, or zeros for a file not input or not of the
// first file's size; `axis` the scan axis in the units of its label. The
// mask and region of `current` are those of every file. The number of
// scans made.
int vso_fs_integrate_files(const VsoSeriesDefinition& series,
                           const VsoSeriesCorrections& corrections, const VsoScanChoices& scan,
                           VsoDataSet& current, VsoDataSet& memory, std::vector<float>& result,
                           std::vector<float>& axis, int& status);

// The same, with made[k - 1] true where row k holds the scan of file k
// (false for a member not input: its row is zeros).
int vso_fs_integrate_files(const VsoSeriesDefinition& series,
                           const VsoSeriesCorrections& corrections, const VsoScanChoices& scan,
                           VsoDataSet& current, VsoDataSet& memory, std::vector<float>& result,
                           std::vector<float>& axis, std::vector<bool>& made, int& status);
