// The detector of the re-binning benchmarks: 100 micron pixels at 0.2 m,
// the beam off the middle of a 2048 x 2048 image, a small tilt.
#pragma once

#include "services/geometry_record.h"

inline VsoGeometry bench_tilted_geometry() {
  VsoGeometry g;
  g.x_pixel_size = g.y_pixel_size = 1.0e-4f;
  g.distance = 0.2f;
  g.wavelength = 1.0e-10f;
  g.x_beam = 1010.3f;
  g.y_beam = 1030.7f;
  g.tilt_rotation = 0.3f;
  g.tilt_angle = 0.02f;
  return g;
}
