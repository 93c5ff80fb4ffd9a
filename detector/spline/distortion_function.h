// The distortion spline function: two bicubic splines giving, at a measured
// position in data coordinates, the X and the Y displacement in pixels to
// the ideal position, with the region they were fitted over and the ideal
// pixel sizes; and its text file.
#pragma once

#include <string>

#include "maths/bicubic_spline.h"
#include "services/status.h"

struct VsoDistortionFunction {
  float x_min = 0.0f, y_min = 0.0f, x_max = 0.0f, y_max = 0.0f;  // valid region
  float grid_spacing = 0.0f;                                      // microns
  float x_pixel_size = 1.0e-4f, y_pixel_size = 1.0e-4f;           // metres
  bicubic_spline x_distortion, y_distortion;
  bool distorted_to_ideal = true;  // false: ideal grid to distorted, measured on ideal
};

// Status values of the detector subsystem.
inline constexpr int vso_bad_number = vso_read_error;  // a value of a file that is no number
inline constexpr int vso_bad_write = vso_write_failed;  // a file could not be written whole

// One E14.7 field: blank or minus, "0.", seven digits, "E+nn".
std::string vso_e14_7(float value);

// Writes the function to a file whose name it asks for (kept between calls,
// first "spatial.spline"). Knot counts must lie in 1..max_x, 1..max_y
// (110001, 110002, 110005, 110006). Every write is checked: a failure is
// reported and the status set to 111010 (the reader refuses the short file).
void vso_out_spatial(const VsoDistortionFunction& function, int max_x, int max_y, int& status);

// Reads a function file, asking for the name unless name_given. retstat 0
// read, 1 a knot count outside 8..capacity, 2 not a distorted-to-ideal
// spline file, 3 not opened. A value that is no number, or a file that ends
// early, gives 111008. The function is replaced only when retstat is 0 and
// the status good: a refused or broken file leaves it as it was.
void vso_in_spatial(bool name_given, int max_x, int max_y, std::string& file_name, int& retstat,
                    VsoDistortionFunction& function, int& status);
