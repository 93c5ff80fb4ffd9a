// The experimental geometry record: beam centre (pixel coordinates), sample
// distance and wavelength (metres), tilt-plane rotation, tilt angle and
// detector rotation (radians). The settings keys are the record; the pixel
// sizes ("X_PIXEL_SIZE", "Y_PIXEL_SIZE", metres) are kept beside it.
#pragma once

// Single-precision constants of every angle and energy conversion.
inline constexpr float vso_pi = 3.1415925f;
inline constexpr float vso_two_pi = 6.2831850f;
inline constexpr float vso_kev_angstrom = 12.39852f;  // E [keV] = this / lambda [A]

// Reads the seven keys over the given values (an absent key keeps its
// value, which is therefore the default); `defined` becomes TRUE.
void vso_inq_geometry(bool& defined, float& x_beam, float& y_beam, float& sample_distance,
                      float& wavelength, float& tilt_rotation, float& tilt_angle,
                      float& detector_rotation, int& status);

// Writes the seven keys in the order "WAVELENGTH", "SAMPLE_DISTANCE",
// "TILT_ROTATION", "TILT_ANGLE", "DETECTOR_ROTATION", "X_BEAM_CENTRE",
// "Y_BEAM_CENTRE"; `defined` is not used.
void vso_set_geometry(bool defined, float x_beam, float y_beam, float sample_distance,
                      float wavelength, float tilt_rotation, float tilt_angle,
                      float detector_rotation, int& status);

// The geometry form, in microns, millimetres, Angstroms and degrees. After
// "O.K." the values come back in SI units and the eight keys are written;
// "CANCEL" gives the escape status and changes nothing.
void vso_gui_geometry(float& x_pixel_size, float& y_pixel_size, float& sample_distance,
                      float& wavelength, float& x_beam, float& y_beam, float& tilt_rotation,
                      float& tilt_angle, int& status);
