// The experimental geometry record, its persistence in the settings keys
// and its value checks.
#include "services/geometry_record.h"

#include <array>
#include <cmath>

#include "services/geometry_lengths.h"
#include "services/settings_store.h"
#include "services/status.h"

namespace {

// The names the length check gives the first two keys.
constexpr const char* length_names[2] = {"wavelength", "sample to detector distance"};

}  // namespace

// Indexed by the number of a VsoGeometryValue, so the order here must match the enum; a swap would
// read and write a value under another value's key. The length names above rely on the same order,
// with wavelength 0 and distance 1.
const std::array<const char*, vso_geometry_values> vso_geometry_keys = {
    "WAVELENGTH",        "SAMPLE_DISTANCE", "TILT_ROTATION", "TILT_ANGLE",
    "DETECTOR_ROTATION", "X_BEAM_CENTRE",   "Y_BEAM_CENTRE"};

// The last case breaks to the final return so that every path yields a reference; a number outside
// the enum therefore also reaches y_beam.
float& VsoGeometry::value(VsoGeometryValue v) {
  switch (v) {
    case VsoGeometryValue::wavelength:
      return wavelength;
    case VsoGeometryValue::sample_distance:
      return distance;
    case VsoGeometryValue::tilt_rotation:
      return tilt_rotation;
    case VsoGeometryValue::tilt_angle:
      return tilt_angle;
    case VsoGeometryValue::detector_rotation:
      return detector_rotation;
    case VsoGeometryValue::x_beam:
      return x_beam;
    case VsoGeometryValue::y_beam:
      break;
  }
  return y_beam;
}

float VsoGeometry::value(VsoGeometryValue v) const {
  // Casting const away shares the one switch; the reference is only read here and a copy returned.
  return const_cast<VsoGeometry&>(*this).value(v);
}

// The loaded values stay zero here, so a load must come before vso_geometry_store: without it 500
// differs from 0 and the default beam centre would count as changed.
VsoGeometry vso_geometry_interface_defaults() {
  VsoGeometry g;
  g.x_beam = 500.0f;
  g.y_beam = 500.0f;
  g.distance = 0.315f;
  g.wavelength = 1.54e-10f;
  return g;
}

bool vso_geometry_length_usable(VsoGeometryValue v, float value, int& status) {
  // Only the two lengths are tested, which also keeps the index into the two length names at 0 or
  // 1; angles and beam centres pass with any value.
  if (v != VsoGeometryValue::wavelength && v != VsoGeometryValue::sample_distance) return true;
  return io_geometry_length_usable(length_names[static_cast<int>(v)], value, status);
}

bool vso_geometry_check(const VsoGeometry& g, int& status) {
  return io_geometry_lengths_usable(g.distance, g.wavelength, status);
}

bool vso_geometry_pixels_usable(float x_pixel_size, float y_pixel_size) {
  return x_pixel_size > 0.0f && std::isfinite(x_pixel_size) && y_pixel_size > 0.0f &&
         std::isfinite(y_pixel_size);
}

bool vso_geometry_pixels_usable(const VsoGeometry& g) {
  return vso_geometry_pixels_usable(g.x_pixel_size, g.y_pixel_size);
}

std::array<float, 8> vso_geometry_kernel_values(const VsoGeometry& g) {
  return {g.x_pixel_size, g.y_pixel_size, g.distance,      g.wavelength,
          g.x_beam,       g.y_beam,       g.tilt_rotation, g.tilt_angle};
}

void vso_geometry_load(VsoGeometry& g, int& status) {
  if (st_bad("Subroutine VSO_INQ_GEOMETRY V0.7", status)) return;
  g.defined = true;
  for (int k = 0; k < vso_geometry_values; ++k) {
    const auto v = static_cast<VsoGeometryValue>(k);
    // Cleared first, so a repeated load does not keep the mark of a key that has since gone or
    // become unusable.
    g.from_key[k] = false;
    int result = 0;
    float value = g.value(v);
    io_inq_rkeyvalue(vso_geometry_keys[k], value, result, status);
    if (result == 0 && vso_geometry_length_usable(v, value, status)) {
      g.value(v) = value;
      g.from_key[k] = true;
    }
    // Taken whether or not the key was accepted. With no X_BEAM_CENTRE key and x_beam at 500, 500
    // is noted and from_key stays false, so a store skips it until x_beam becomes, say, 512.
    g.loaded[k] = g.value(v);
  }
}

void vso_geometry_load_value(VsoGeometry& g, VsoGeometryValue v, int& status) {
  if (st_bad("Subroutine VSO_INQ_GEOMETRY V0.7", status)) return;
  int result = 0;
  float value = g.value(v);
  io_inq_rkeyvalue(vso_geometry_keys[static_cast<int>(v)], value, result, status);
  // Since the loaded value is not updated, a value that differs from it afterwards counts as
  // changed in vso_geometry_store.
  if (result == 0 && vso_geometry_length_usable(v, value, status)) g.value(v) = value;
}

void vso_geometry_store_all(const VsoGeometry& g, int& status) {
  if (st_bad("Subroutine VSO_SET_GEOMETRY V0.6", status)) return;
  for (int k = 0; k < vso_geometry_values; ++k) {
    const auto v = static_cast<VsoGeometryValue>(k);
    // A refused length skips its own key only; the remaining values are still written.
    if (!vso_geometry_length_usable(v, g.value(v), status)) continue;
    int result = 0;
    io_set_rkeyvalue(vso_geometry_keys[k], g.value(v), result, status);
  }
}

void vso_geometry_store_value(VsoGeometryValue v, float value, int& status) {
  if (!vso_geometry_length_usable(v, value, status)) return;
  int result = 0;
  io_set_rkeyvalue(vso_geometry_keys[static_cast<int>(v)], value, result, status);
}

void vso_geometry_store(const VsoGeometry& g,
                        const std::array<VsoGeometryValue, vso_geometry_values>& partial_order,
                        int& status) {
  if (st_bad("Subroutine VSO_SET_GEOMETRY V0.6", status)) return;
  std::array<bool, vso_geometry_values> write{};
  bool all = true;
  for (int k = 0; k < vso_geometry_values; ++k) {
    const float value = g.value(static_cast<VsoGeometryValue>(k));
    // The comparison is exact, so any change in the float counts, however small; a value that came
    // from a key is written even when unchanged.
    write[k] = g.from_key[k] || value != g.loaded[k];
    all = all && write[k];
  }
  // With all seven due, partial_order is ignored and the key order applies.
  if (all) return vso_geometry_store_all(g, status);
  for (const VsoGeometryValue v : partial_order) {
    const int k = static_cast<int>(v);
    // The due test comes first, so an unusable length that would not be written gives no warning.
    if (!write[k] || !vso_geometry_length_usable(v, g.value(v), status)) continue;
    int result = 0;
    io_set_rkeyvalue(vso_geometry_keys[k], g.value(v), result, status);
  }
}

void vso_geometry_store(const VsoGeometry& g, int& status) {
  using V = VsoGeometryValue;
  vso_geometry_store(g,
                     {V::wavelength, V::sample_distance, V::tilt_rotation, V::tilt_angle,
                      V::detector_rotation, V::x_beam, V::y_beam},
                     status);
}

namespace {

// The record of the loose values the adapter below takes.
VsoGeometry geometry_of(float x_beam, float y_beam, float sample_distance, float wavelength,
                        float tilt_rotation, float tilt_angle, float detector_rotation) {
  // The key marks and loaded values keep their initial state, so this record suits
  // vso_geometry_store_all, which ignores them; vso_geometry_store would take a tilt of 0 as
  // unchanged and leave an older key standing.
  VsoGeometry g;
  g.x_beam = x_beam;
  g.y_beam = y_beam;
  g.distance = sample_distance;
  g.wavelength = wavelength;
  g.tilt_rotation = tilt_rotation;
  g.tilt_angle = tilt_angle;
  g.detector_rotation = detector_rotation;
  return g;
}

}  // namespace

void vso_set_geometry(bool, float x_beam, float y_beam, float sample_distance, float wavelength,
                      float tilt_rotation, float tilt_angle, float detector_rotation,
                      int& status) {
  if (st_bad("Subroutine VSO_SET_GEOMETRY V0.6", status)) return;
  VsoGeometry g = geometry_of(x_beam, y_beam, sample_distance, wavelength, tilt_rotation,
                              tilt_angle, detector_rotation);
  vso_geometry_store_all(g, status);
}
