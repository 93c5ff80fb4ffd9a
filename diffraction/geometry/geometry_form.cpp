// The experimental geometry form on the record.
#include "diffraction/geometry/geometry_form.h"

#include <array>
#include <string>

#include "services/geometry_record.h"
#include "gui/form_rows.h"
#include "gui/forms.h"
#include "services/settings_store.h"
#include "services/status.h"

namespace {

// One row ties together what the form shows (texts, unit factor, limits) and where the edited
// number goes. The pointer to member names the VsoGeometry field that is read before the form and
// written after it. The key decides how the value is stored: a row with its own key goes straight
// to io_set_rkeyvalue, and a row with a null key goes through vso_geometry_store_value under its
// enumerator.
struct FormRow {
  const char* label;
  const char* description;
  const char* prompt;
  float factor;  // stored value times factor = value shown
  bool limited;
  float lower, upper;
  const char* key;  // the pixel sizes' own keys; null for the record's values
  float VsoGeometry::*field;
  VsoGeometryValue value;  // the record's value (not read for the pixel sizes)
};

using V = VsoGeometryValue;

// Radians to degrees for the two tilt rows: a stored tilt of 0.01 is shown as about 0.573.
constexpr float degrees = 180.0f / vso_pi;

// The limits are in the units shown, not the stored ones: the distance range of 0.01 to 100000 mm
// is 0.00001 to 100 m in the record. The beam centre rows have no limits, so their two zeros are
// fillers, as is V::x_beam in the pixel size rows, whose key is not null. The position of a row is
// its index in key_order, so moving a row means changing that list too.
const FormRow form_rows[8] = {
    {"X-PIXEL SIZE", "SIZE OF HORIZONTAL PIXELS (MICRONS)",
     "Enter dimension of pixels horizontally, as displayed (micron", 1.0e6f, true, 0.001f,
     10000.0f, "X_PIXEL_SIZE", &VsoGeometry::x_pixel_size, V::x_beam},
    {"Y-PIXEL SIZE", "SIZE OF VERTICAL PIXELS (MICRONS)",
     "Enter dimension of pixels vertically, as displayed (microns)", 1.0e6f, true, 0.001f,
     10000.0f, "Y_PIXEL_SIZE", &VsoGeometry::y_pixel_size, V::x_beam},
    {"DISTANCE", "SAMPLE TO DETECTOR DISTANCE (MM)", "Enter sample to detector distance (mm)",
     1000.0f, true, 0.01f, 100000.0f, nullptr, &VsoGeometry::distance, V::sample_distance},
    {"WAVELENGTH", "WAVELENGTH (ANGSTROMS)",
     "Enter the wavelength of the radiation  in Angstrom units", 1.0e10f, true, 0.0001f,
     10000.0f, nullptr, &VsoGeometry::wavelength, V::wavelength},
    {"X-BEAM CENTRE", "X-PIXEL COORDINATE OF DIRECT BEAM",
     "Enter X-pixel coordinate of centre of the direct beam", 1.0f, false, 0.0f, 0.0f,
     nullptr, &VsoGeometry::x_beam, V::x_beam},
    {"Y-BEAM CENTRE", "Y-PIXEL COORDINATE OF DIRECT BEAM",
     "Enter Y-pixel coordinate of centre of the direct beam", 1.0f, false, 0.0f, 0.0f,
     nullptr, &VsoGeometry::y_beam, V::y_beam},
    {"TILT ROTATION", "ROTATION ANGLE OF TILTING PLANE (DEGREES)",
     "Enter rotation angle of the plane in which the tilt occurs", degrees, true, -180.0f,
     180.0f, nullptr, &VsoGeometry::tilt_rotation, V::tilt_rotation},
    {"ANGLE OF TILT", "ANGLE OF DETECTOR TILT IN PLANE (DEGREES)",
     "Enter angle of detector tilt within the tilt plane", degrees, true, -90.0f, 90.0f,
     nullptr, &VsoGeometry::tilt_angle, V::tilt_angle},
};

// The order the edited values are written back to the keys.
constexpr int key_order[8] = {0, 1, 3, 2, 4, 5, 6, 7};

const std::string form_title[2] = {"EXPERIMENTAL GEOMETRY", "CONTROL FORM"};

const std::string form_help[] = {
    "------------------------------------------",
    "    Welcome to the VENSO Experimental",
    "        Geometry Graphical Menu",
    "------------------------------------------",
    "",
    "This form changes the variables which",
    "describe the geometry of a (usually",
    "diffraction) experiment. A flat detector",
    "roughly orthogonal to a beam which passes",
    "through a sample is assumed. Non-flat or",
    "spatially distorted detectors must first",
    "be corrected to a regular flat grid.",
    "",
    "Not all the parameters need to be set in",
    "every context: e.g. the \"TILT\" command",
    "deduces \"TILT ROTATION\" and \"ANGLE OF",
    "TILT\" itself.",
    "",
    "X-PIXEL SIZE, Y-PIXEL SIZE: the size of",
    "one pixel in microns, horizontally and",
    "vertically as displayed.",
    "",
    "DISTANCE: the distance from the centre of",
    "the sample to the intersection of the",
    "direct beam and the detector (mm).",
    "",
    "X-BEAM CENTRE, Y-BEAM CENTRE: the centre",
    "of the direct beam in pixels and",
    "fractions of pixels. The left edge of the",
    "first pixel is 0.0 and its right edge",
    "1.0, so its centre is 0.5 (likewise in",
    "Y, from the lower edge).",
    "",
    "TILT ROTATION: the rotation angle,",
    "anti-clockwise in degrees from the X-axis,",
    "of the plane in which the detector is",
    "tilted. Unless the tilt is large this is",
    "often poorly defined.",
    "",
    "ANGLE OF TILT: the tilt of the detector,",
    "anti-clockwise from the line defined by",
    "\"TILT ROTATION\" (normally 1 degree or",
    "less).",
    "",
    "END OF HELP TEXT",
};

}  // namespace

// Works in three passes: fill the rows from the record, run the form, then take the values back
// and store them. The record is not touched before the form has been accepted, so a bad status on
// entry, a failure in the form or a cancel leaves it as it was.
void vso_gui_geometry(VsoGeometry& g, int& status) {
  if (st_bad("Subroutine VSO_GUI_GEOMETRY V0.8", status)) return;
  constexpr int n = 8;
  std::array<GsFormRow, n> rows;
  for (int k = 0; k < n; ++k) {
    const FormRow& row = form_rows[k];
    // The member access binds tighter than the product, so this is the field's value times the
    // factor: a pixel size of 0.0001 m is shown as 100 microns.
    rows[k] = gs_real_row(row.label, row.description, row.prompt, row.limited, row.lower,
                          row.upper, g.*row.field * row.factor);
  }
  int result = 0;
  // The edited numbers come back in real_value of the same rows, still in the units shown.
  gs_form_rows(form_title, form_help, rows, result, status);
  if (status != st_good_value) return;
  // A result of -1 is the cancel. It is turned into the escape status so that the caller can tell
  // it from an accepted form.
  if (result == -1) {
    status = st_escape_value;
    return;
  }
  for (int k = 0; k < n; ++k) {
    // Back to the stored unit before the check, which is given the value as the record holds it:
    // 1.488 Angstroms becomes 1.488e-10 m.
    const float value = rows[k].real_value / form_rows[k].factor;
    // A distance or wavelength that is no length keeps the value it had.
    if (!form_rows[k].key && !vso_geometry_length_usable(form_rows[k].value, value, status))
      continue;
    g.*form_rows[k].field = value;
  }
  // A second pass over the record, not over the rows: where an edited value was refused above, the
  // value the record kept is what gets stored. The order differs from the form's in that the
  // wavelength (row 3) goes before the distance (row 2).
  for (int k : key_order) {
    const float value = g.*form_rows[k].field;
    if (form_rows[k].key == nullptr) {
      // The six values of the record proper take this way; the two pixel sizes fall through to
      // their own keys below.
      vso_geometry_store_value(form_rows[k].value, value, status);
      continue;
    }
    int key_result = 0;
    io_set_rkeyvalue(form_rows[k].key, value, key_result, status);
  }
}

// Wraps the loose values in a record and runs the form above on it. The detector rotation is not
// among the arguments, so the local record keeps its initial value there and nothing of it is
// handed back.
void vso_gui_geometry(float& x_pixel_size, float& y_pixel_size, float& sample_distance,
                      float& wavelength, float& x_beam, float& y_beam, float& tilt_rotation,
                      float& tilt_angle, int& status) {
  if (st_bad("Subroutine VSO_GUI_GEOMETRY V0.8", status)) return;
  VsoGeometry g;
  g.x_pixel_size = x_pixel_size;
  g.y_pixel_size = y_pixel_size;
  g.distance = sample_distance;
  g.wavelength = wavelength;
  g.x_beam = x_beam;
  g.y_beam = y_beam;
  g.tilt_rotation = tilt_rotation;
  g.tilt_angle = tilt_angle;
  // The form changes the record only after "O.K.".
  vso_gui_geometry(g, status);
  // Copied back without looking at the status: after a cancel or a failed form the record still
  // holds the values it was given, so the caller's variables end up unchanged.
  x_pixel_size = g.x_pixel_size;
  y_pixel_size = g.y_pixel_size;
  sample_distance = g.distance;
  wavelength = g.wavelength;
  x_beam = g.x_beam;
  y_beam = g.y_beam;
  tilt_rotation = g.tilt_rotation;
  tilt_angle = g.tilt_angle;
}
