// The experimental geometry record: beam centre (pixel coordinates), sample
// distance and wavelength (metres), tilt-plane rotation, tilt angle and
// detector rotation (radians), with the detector pixel sizes (metres) beside
// them. Every interface and tool keeps one `VsoGeometry` and passes it by
// reference; the settings keys are its persistence only, read once by
// `vso_geometry_load` and written back by `vso_geometry_store`.
#pragma once

#include <array>

#include "services/pi.h"

// The single-precision constant of the energy conversion (that of the
// angles is vso_pi, services/pi.h).
inline constexpr float vso_kev_angstrom = 12.39852f;  // E [keV] = this / lambda [A]

// The seven stored values, in the order of their keys.
enum class VsoGeometryValue {
  wavelength,
  sample_distance,
  tilt_rotation,
  tilt_angle,
  detector_rotation,
  x_beam,
  y_beam
};
inline constexpr int vso_geometry_values = 7;

// "WAVELENGTH", "SAMPLE_DISTANCE", "TILT_ROTATION", "TILT_ANGLE",
// "DETECTOR_ROTATION", "X_BEAM_CENTRE", "Y_BEAM_CENTRE": the order the keys
// are read and written.
extern const std::array<const char*, vso_geometry_values> vso_geometry_keys;

struct VsoGeometry {
  float x_beam = 0.0f, y_beam = 0.0f;
  float distance = 0.0f, wavelength = 0.0f;
  float tilt_rotation = 0.0f, tilt_angle = 0.0f, detector_rotation = 0.0f;
  float x_pixel_size = 0.0f, y_pixel_size = 0.0f;
  bool defined = false;
  // What the last load found: which keys held a usable value, and the
  // values then, so that a store writes back only what the keys held or
  // what changed since.
  std::array<bool, vso_geometry_values> from_key{};
  std::array<float, vso_geometry_values> loaded{};

  float& value(VsoGeometryValue v);
  float value(VsoGeometryValue v) const;
};

// The record with the interfaces' built-in starting values (beam centre
// 500, 500; 0.315 m; 1.54 Angstrom; no tilt or rotation).
VsoGeometry vso_geometry_interface_defaults();

// Reads the seven keys over the record (an absent or refused key keeps its
// value, which is therefore the default), notes which keys held a value and
// sets `defined`. The pixel sizes are not keys of the record's own: they
// come with the data (image input) and are left as they are.
void vso_geometry_load(VsoGeometry& g, int& status);

// Reads one value's key over it (an absent or refused key keeps the value,
// a refused distance or wavelength warned about as the load warns) and no
// other; the record's notes of what the keys held are left alone. For a
// road that takes one value of the geometry from its key.
void vso_geometry_load_value(VsoGeometry& g, VsoGeometryValue v, int& status);

// Writes back, in the key order, the values that came from keys or changed
// since the load; the built-in defaults never pass for a measured geometry.
// When every value qualifies this is `vso_geometry_store_all`.
void vso_geometry_store(const VsoGeometry& g, int& status);
// The same, a partial write in the given order (a road whose saved
// settings files have always had its own order).
void vso_geometry_store(const VsoGeometry& g,
                        const std::array<VsoGeometryValue, vso_geometry_values>& partial_order,
                        int& status);

// Writes one value to its own key and no other; a distance or wavelength
// that is not usable is warned about and not written. For a road that
// sets one value of the geometry (an image header's distance, an
// over-ride, a beam centre found).
void vso_geometry_store_value(VsoGeometryValue v, float value, int& status);

// Writes all seven keys in the key order (each write moves its key to the
// end of the store); a distance or wavelength that is not usable is warned
// about and its key left alone.
void vso_geometry_store_all(const VsoGeometry& g, int& status);

// The value checks of the record, in one place. A distance or a wavelength
// must be above 0 and finite: otherwise
//   "WARNING: The <what> must be above 0 (not <value>); the last good value is kept"
// and false. `what` is "sample to detector distance" or "wavelength".
bool vso_geometry_length_usable(VsoGeometryValue v, float value, int& status);
// Both lengths of the record, each warned about when refused.
bool vso_geometry_check(const VsoGeometry& g, int& status);
// Both pixel sizes above 0 and finite (no message: each caller has its own).
bool vso_geometry_pixels_usable(const VsoGeometry& g);
bool vso_geometry_pixels_usable(float x_pixel_size, float y_pixel_size);

// The values the re-binning kernel takes from the geometry, in the order of
// its kept-geometry key: X and Y pixel size, distance, wavelength, X and Y
// beam centre, tilt rotation, tilt angle.
std::array<float, 8> vso_geometry_kernel_values(const VsoGeometry& g);

// Writes the seven keys from loose values, for callers that hold no
// record, in the order "WAVELENGTH", "SAMPLE_DISTANCE", "TILT_ROTATION",
// "TILT_ANGLE", "DETECTOR_ROTATION", "X_BEAM_CENTRE", "Y_BEAM_CENTRE";
// `defined` is not used.
void vso_set_geometry(bool defined, float x_beam, float y_beam, float sample_distance,
                      float wavelength, float tilt_rotation, float tilt_angle,
                      float detector_rotation, int& status);
