// The sample-to-detector distance and the wavelength of the experimental
// geometry: lengths in metres that must be above 0 and finite wherever they
// come from (a geometry file, the keys, a form, an over-ride, an image
// header), since every transform divides by them or takes their ratio.
#pragma once

// True when `value` is a usable distance or wavelength; otherwise writes
//   "WARNING: The <what> must be above 0 (not <value>); the last good value is kept"
// and returns false. `what` is "sample to detector distance" or "wavelength".
bool io_geometry_length_usable(const char* what, float value, int& status);

// Both lengths, each warned about when refused.
bool io_geometry_lengths_usable(float sample_distance, float wavelength, int& status);
