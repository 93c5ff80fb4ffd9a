// What a re-binning is asked for beside the geometry record
// (services/geometry_record.h, the detector and the beam): the
// kind of scan, its limits and bins, and the corrections. Each routine
// names at its head the fields it reads; the others are not used.
#pragma once

struct VsoScanRequest {
  // 0 radial distance (metres), 1 2-theta (radians), 2 Q = 4 pi sin(theta) /
  // lambda (inverse nanometres), 3 D-spacing lambda / (2 sin theta)
  // (Angstroms). The powder scans and R/THETA know 0 and 1.
  int scan_type = 1;
  float maximum_d = 20.0f;  // the top of a D-spacing scan (Angstroms)
  // The sector: azimuths (radians) from +X towards +Y, and the radial
  // limits (metres from the beam centre).
  float start_azimuth = 0.0f, end_azimuth = 0.0f;
  float inner_limit = 0.0f, outer_limit = 0.0f;
  // The top of R/THETA's 2-theta results (radians).
  float maximum_two_theta = 0.0f;
  // The bin width of the powder scans, radians of 2-theta or metres.
  float bin_step = 0.0f;
  int num_radial = 1, num_azimuthal = 1;
  bool conserve_intensity = false;  // sums, not means, in the bins
  // Intensities divided by p = 0.5 (1 + cos^2 2theta - P cos 2phi sin^2 2theta),
  // P = (I_h - I_v) / (I_h + I_v) the polarisation factor.
  bool polarisation = false;
  float polarisation_factor = 0.0f;
  // 1: the flat-detector (partial powder Lorentz) factor 1 / cos^3 2theta;
  // 0: none.
  int lorentz_type = 0;
  bool variances_wanted = false;  // the powder scans' scatter variances
};

// The bins a cake or scan came out with: the azimuth and the scan bin
// widths, and the scan value at the low edge of the first bin.
struct VsoScanAxes {
  float azimuth_bin_width = 0.0f;
  float scan_bin_width = 0.0f;
  float scan_start = 0.0f;
};
