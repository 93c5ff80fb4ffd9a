// The detector corrections of a series integration: prepared once for the
// series from the first image (dark current, scaled inverse flat field,
// distortion spline), then applied to every further image as it is read,
// in the order dark current, flat field, spatial distortion.
#pragma once

#include <vector>

#include "detector/spline/distortion_function.h"
#include "detector/spline/spatial_correction.h"
#include "services/data_set.h"

struct VsoSeriesCorrections {
  int xnumdat = 0, ynumdat = 0;  // the first image's size: every image's
  int row = 0;                   // row length of the two images below
  std::vector<float> dark;       // empty when no dark image is subtracted
  std::vector<float> flat;       // scaled inverse flat field; empty when none
  bool spatial = false;
  VsoDistortionFunction function;
  VsoSpatialRebin rebin;  // used when ready and made for the image's axes
  float overload = 100000.0f;
};

// Asks for the corrections, reads the correction files, corrects the first
// image (in `current`; with the spatial correction the re-binned image goes
// to `memory`, through re-binning tables made here once for the series). False when the command is to end: a cancel (status good),
// a correction image of another size, a failed allocation or spline file
// (each in a warning box, status good), or a bad status. A correction image
// that cannot be read is reported and left out for the series.
bool vso_fs_prepare_corrections(VsoSeriesCorrections& corrections, VsoDataSet& current,
                                VsoDataSet& memory, int& status);

// The corrections of one further image of the first one's size.
void vso_fs_correct(const VsoSeriesCorrections& corrections, VsoDataSet& current,
                    VsoDataSet& memory, int& status);

// Flat field to multipliers: v := 1 / v over xnumdat x ynumdat (rows of
// `row`), a zero becoming 1.7e38; true when there was a zero.
bool vso_fs_invert_flat(int xnumdat, int ynumdat, int row, float* flat);

// Then with `scale` v := v * scaler, and, only when there were zeros, every
// multiplier above `limit` set to it (after the scaling, on all elements).
void vso_fs_limit_flat(int xnumdat, int ynumdat, int row, bool scale, float scaler, bool zeros,
                       float limit, float* flat);
