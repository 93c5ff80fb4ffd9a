/*
 * Refuses a length that is zero, negative, NaN or infinite and writes one warning line for it.
 */
#include "services/geometry_lengths.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "services/terminal_output.h"

bool io_geometry_length_usable(const char* what, float value, int& status) {
  if (value > 0.0f && std::isfinite(value)) return true;
  char shown[32];
  std::snprintf(shown, sizeof shown, "%g", double(value));
  io_write(std::string("WARNING: The ") + what + " must be above 0 (not " + shown +
               "); the last good value is kept",
           status);
  return false;
}

bool io_geometry_lengths_usable(float sample_distance, float wavelength, int& status) {
  // Both checks run before the results are joined, so a bad distance does not hide the warning for
  // a bad wavelength.
  const bool distance =
      io_geometry_length_usable("sample to detector distance", sample_distance, status);
  const bool lambda = io_geometry_length_usable("wavelength", wavelength, status);
  return distance && lambda;
}
