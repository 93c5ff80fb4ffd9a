// The experimental geometry record in the settings keys, and its form.
#include "diffraction/geometry/geometry_record.h"

#include <array>
#include <string>

#include "gui/forms.h"
#include "services/geometry_lengths.h"
#include "services/settings_store.h"
#include "services/status.h"

namespace {

// The record's keys in the order they are read and written.
constexpr const char* geometry_keys[7] = {"WAVELENGTH",        "SAMPLE_DISTANCE", "TILT_ROTATION",
                                          "TILT_ANGLE",        "DETECTOR_ROTATION",
                                          "X_BEAM_CENTRE",     "Y_BEAM_CENTRE"};

// The names the length check gives the first two keys.
constexpr const char* length_names[2] = {"wavelength", "sample to detector distance"};

// Describes one line of the form: its texts, the factor between the stored and the shown unit, the
// limits in the shown unit, and the key that receives the value. The row does not say which
// variable it belongs to; that follows from its position, which vso_gui_geometry matches against
// its own list of pointers.
struct FormRow {
  const char* label;
  const char* description;
  const char* prompt;
  float factor;  // stored value times factor = value shown
  bool limited;
  float lower, upper;
  const char* key;
};

constexpr float degrees = 180.0f / vso_pi;

// The order here is relied on in three places: the pointer list in vso_gui_geometry, key_order,
// and the test there that takes rows 2 and 3 as lengths. Inserting or moving a row means changing
// them together, or a value is scaled and stored as another one. The rows without limits carry
// zeros that are not meant as a range.
const FormRow form_rows[8] = {
    {"X-PIXEL SIZE", "SIZE OF HORIZONTAL PIXELS (MICRONS)",
     "Enter dimension of pixels horizontally, as displayed (micron", 1.0e6f, true, 0.001f,
     10000.0f, "X_PIXEL_SIZE"},
    {"Y-PIXEL SIZE", "SIZE OF VERTICAL PIXELS (MICRONS)",
     "Enter dimension of pixels vertically, as displayed (microns)", 1.0e6f, true, 0.001f,
     10000.0f, "Y_PIXEL_SIZE"},
    {"DISTANCE", "SAMPLE TO DETECTOR DISTANCE (MM)", "Enter sample to detector distance (mm)",
     1000.0f, true, 0.01f, 100000.0f, "SAMPLE_DISTANCE"},
    {"WAVELENGTH", "WAVELENGTH (ANGSTROMS)",
     "Enter the wavelength of the radiation  in Angstrom units", 1.0e10f, true, 0.0001f,
     10000.0f, "WAVELENGTH"},
    {"X-BEAM CENTRE", "X-PIXEL COORDINATE OF DIRECT BEAM",
     "Enter X-pixel coordinate of centre of the direct beam", 1.0f, false, 0.0f, 0.0f,
     "X_BEAM_CENTRE"},
    {"Y-BEAM CENTRE", "Y-PIXEL COORDINATE OF DIRECT BEAM",
     "Enter Y-pixel coordinate of centre of the direct beam", 1.0f, false, 0.0f, 0.0f,
     "Y_BEAM_CENTRE"},
    {"TILT ROTATION", "ROTATION ANGLE OF TILTING PLANE (DEGREES)",
     "Enter rotation angle of the plane in which the tilt occurs", degrees, true, -180.0f,
     180.0f, "TILT_ROTATION"},
    {"ANGLE OF TILT", "ANGLE OF DETECTOR TILT IN PLANE (DEGREES)",
     "Enter angle of detector tilt within the tilt plane", degrees, true, -90.0f, 90.0f,
     "TILT_ANGLE"},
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

// Each argument is both the default and the result: it goes in as the value to use when the key
// gives none and is overwritten when the key gives a usable one. With a bad status on entry
// nothing is set, not even `defined`.
void vso_inq_geometry(bool& defined, float& x_beam, float& y_beam, float& sample_distance,
                      float& wavelength, float& tilt_rotation, float& tilt_angle,
                      float& detector_rotation, int& status) {
  if (st_bad("Subroutine VSO_INQ_GEOMETRY V0.7", status)) return;
  defined = true;
  // The pointers follow geometry_keys, not the parameter list, since the loop pairs the two by
  // index: index 1 is "SAMPLE_DISTANCE" and must point to sample_distance.
  float* values[7] = {&wavelength, &sample_distance, &tilt_rotation, &tilt_angle,
                      &detector_rotation, &x_beam, &y_beam};
  for (int k = 0; k < 7; ++k) {
    int result = 0;
    // Read into a copy, so that a stored length that fails the check below does not reach the
    // caller's variable.
    float value = *values[k];
    io_inq_rkeyvalue(geometry_keys[k], value, result, status);
    // A nonzero result counts as no value from the key, and the caller's default stands.
    if (result != 0) continue;
    // The first two keys are the lengths. Testing k first also keeps the index inside
    // length_names, which has two entries.
    if (k < 2 && !io_geometry_length_usable(length_names[k], value, status)) continue;
    *values[k] = value;
  }
}

// The values are handled one by one: an unusable wavelength or distance is left out and its key
// keeps what it held, while the remaining keys are still written.
void vso_set_geometry(bool, float x_beam, float y_beam, float sample_distance, float wavelength,
                      float tilt_rotation, float tilt_angle, float detector_rotation,
                      int& status) {
  if (st_bad("Subroutine VSO_SET_GEOMETRY V0.6", status)) return;
  // Same order as geometry_keys, which differs from the order of the parameters.
  const float values[7] = {wavelength, sample_distance, tilt_rotation, tilt_angle,
                           detector_rotation, x_beam, y_beam};
  for (int k = 0; k < 7; ++k) {
    if (k < 2 && !io_geometry_length_usable(length_names[k], values[k], status)) continue;
    int result = 0;
    io_set_rkeyvalue(geometry_keys[k], values[k], result, status);
  }
}

// Copies the row table into the parallel arrays that gs_form takes, runs the form, then writes the
// accepted values to the caller's variables and to the keys. The variables are first changed after
// the cancel test, so an early return leaves them as they were.
void vso_gui_geometry(float& x_pixel_size, float& y_pixel_size, float& sample_distance,
                      float& wavelength, float& x_beam, float& y_beam, float& tilt_rotation,
                      float& tilt_angle, int& status) {
  if (st_bad("Subroutine VSO_GUI_GEOMETRY V0.8", status)) return;
  constexpr int n = 8;
  // The arrays have 13 places for 8 rows. The places past the eighth stay empty or zero through
  // their initialisers, and n tells the form how many are filled.
  constexpr int slots = n + 5;
  // One pointer for each entry of form_rows, in the same order.
  float* values[n] = {&x_pixel_size, &y_pixel_size, &sample_distance, &wavelength,
                      &x_beam,       &y_beam,       &tilt_rotation,   &tilt_angle};
  std::array<std::string, slots> labels, descriptions, prompts, texts;
  std::array<int, slots> types{}, ilower{}, iupper{}, ivalues{};
  std::array<float, slots> rlower{}, rupper{}, rvalues{};
  bool limited[slots] = {};
  bool lvalues[slots] = {};
  for (int k = 0; k < n; ++k) {
    const FormRow& row = form_rows[k];
    labels[k] = row.label;
    descriptions[k] = row.description;
    prompts[k] = row.prompt;
    types[k] = gs_form_real;
    limited[k] = row.limited;
    rlower[k] = row.lower;
    rupper[k] = row.upper;
    // In the shown unit, as the limits are: a distance of 0.2 m goes in as 200 mm and is compared
    // with 0.01 to 100000.
    rvalues[k] = *values[k] * row.factor;
  }
  int result = 0;
  // rvalues carries the numbers both ways: the scaled values go in and the edited ones are read
  // from it afterwards. The integer and logical arrays are passed as zeros because the rows are
  // reals.
  gs_form(form_title, form_help, n, labels, types, descriptions, prompts, limited, ilower, iupper,
          rlower, rupper, ivalues, lvalues, rvalues, texts, result, status);
  if (status != st_good_value) return;
  // The cancel, reported as the escape status before any variable or key is written.
  if (result == -1) {
    status = st_escape_value;
    return;
  }
  for (int k = 0; k < n; ++k) {
    const float value = rvalues[k] / form_rows[k].factor;
    // Rows 2 and 3 are the distance and the wavelength.
    const bool length = k == 2 || k == 3;
    // The form has the distance before the wavelength and length_names has them the other way
    // round, hence 3 - k: row 2 gives name 1, the distance, and row 3 gives name 0, the
    // wavelength. A refused value leaves the caller's variable alone.
    if (length && !io_geometry_length_usable(length_names[3 - k], value, status)) continue;
    *values[k] = value;
  }
  // Stores from the caller's variables, not from the form's array, so a refused length has its
  // earlier value written to the key. The eight keys are written whether or not the user changed
  // them.
  for (int k : key_order) {
    int key_result = 0;
    io_set_rkeyvalue(form_rows[k].key, *values[k], key_result, status);
  }
}
