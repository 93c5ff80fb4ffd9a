// The form of the geometry over-ride values applied to every input image:
// three switches and four defaults, held in SI units in their keys.
#include <array>
#include <string>

#include "diffraction/geometry_commands.h"
#include "gui/forms.h"
#include "services/settings_store.h"
#include "services/status.h"

namespace {

// The switches kept for the run when their keys are absent.
struct OverrideSwitches {
  // All three start off, so no over-ride is proposed until a key is set or a form has been
  // accepted.
  bool wavelength = false, distance = false, pixel_sizes = false;
};
// The single instance is a function-local static handed out by reference, so an assignment through
// the call lasts until the program ends.
OverrideSwitches& kept_switches() {
  static OverrideSwitches s;
  return s;
}

// One row of the form. The position in rows ties each entry to the same index in the logicals and
// reals tables of vso_def_geometry, so all three must be reordered together.
struct FormRow {
  int type;
  const char* label;
  const char* prompt;
  const char* help;
  // The stored value times factor is what the user sees, and the bounds are in those displayed
  // units. With 1.0e6 a pixel size of 0.0001 m is shown as 100 microns and checked against 0.01 to
  // 10000. Logical rows use none of the three.
  float factor, lower, upper;
};

// Help lines are held at their field widths, as the form shows them.
const FormRow rows[7] = {
    {gs_form_logical, "OVER-RIDE DISTANCE", "OVER-RIDE SAMPLE TO DETECTOR DISTANCE ON INPUT",
     "Enter \"YES\" to over-ride sample to detector distance when in", 0, 0, 0},
    {gs_form_real, "DEFAULT DISTANCE", "DEFAULT SAMPLE TO DETECTOR DISTANCE (MM)",
     "Enter default sample to detector distance in millimetres", 1000.0f, 0.001f, 10000.0f},
    {gs_form_logical, "OVER-RIDE WAVELENGTH", "OVER-RIDE WAVELENGTH ON INPUT",
     "Enter \"YES\" to over-ride radiation wavelength when inputting", 0, 0, 0},
    {gs_form_real, "DEFAULT WAVELENGTH", "DEFAULT WAVELENGTH (ANGSTROMS)",
     "Enter the default wavelength of the radiation in Angstrom un", 1.0e10f, 0.01f, 10000.0f},
    {gs_form_logical, "OVER-RIDE PIXEL SIZES", "OVER-RIDE PIXEL SIZES ON INPUT",
     "Enter \"YES\" to over-ride pixel sizes when inputting", 0, 0, 0},
    // Both pixel sizes are bounded: a size of 0 would be applied to every image.
    {gs_form_real, "DEFAULT X-PIXEL SIZE", "DEFAULT SIZE OF HORIZONTAL PIXELS (MICRONS)",
     "Enter default dimension of pixels hortizontally, as displaye", 1.0e6f, 0.01f, 10000.0f},
    {gs_form_real, "DEFAULT Y-PIXEL SIZE", "DEFAULT SIZE OF VERTICAL PIXELS (MICRONS)",
     "Enter default dimension of pixels vertically, as displayed (", 1.0e6f, 0.01f, 10000.0f},
};

const std::string form_title[] = {"OVER-RIDE FILE INPUT AUXILLIARY", "VALUES CONTROL FORM"};
const std::string form_help[] = {
    " ",
    "------------------------------------------",
    "      Welcome to the VENSO Over-ride",
    "        auxilliary header information form",
    "------------------------------------------",
    " ",
    "The purpose of this form is to allow users",
    "to control the over-riding of auxiliary fi",
    "le header information with default values.",
    " ",
    "This can also allow inappropriate pixel si",
    "zes and other experimental geometry to be ",
    "set to appropriate values when data is inp",
    "ut from a file without auxiliary informati",
    "on.",
    " ",
    " ",
    " ",
    "END OF HELP TEXT",
    "---------------"};

}  // namespace

// Proposes the caller's geometry, lets existing keys replace it, shows the form and writes the
// answers back to the keys. The geometry arguments are taken by value, so the caller sees the
// outcome through the keys and status, not through its own variables.
void vso_def_geometry(float sample_distance, float wavelength, float x_pixel_size,
                      float y_pixel_size, int& status) {
  static constexpr const char* position = "Subroutine VSO_DEF_GEOMETRY V0.1";
  if (st_bad(position, status)) return;
  // Works on a copy, so that leaving the form early or a bad status does not disturb the switches
  // kept for the run.
  OverrideSwitches switches = kept_switches();
  float distance = sample_distance, lambda = wavelength, x_size = x_pixel_size,
        y_size = y_pixel_size;
  int result = 0;
  io_inq_lkeyvalue("OVERRIDE_WAVELENGTH", switches.wavelength, result, status);
  io_inq_rkeyvalue("DEFAULT_WAVELENGTH", lambda, result, status);
  io_inq_lkeyvalue("OVERRIDE_DISTANCE", switches.distance, result, status);
  io_inq_rkeyvalue("DEFAULT_SAMPLE_DISTANCE", distance, result, status);
  io_inq_lkeyvalue("OVERRIDE_PIXEL_SIZES", switches.pixel_sizes, result, status);
  io_inq_rkeyvalue("DEFAULT_X_PIXEL_SIZE", x_size, result, status);
  io_inq_rkeyvalue("DEFAULT_Y_PIXEL_SIZE", y_size, result, status);
  if (status != st_good_value) return;

  constexpr int n = 7;
  // The form arrays have more slots than the seven rows in use; the spare ones stay empty or zero,
  // and n tells the form how many count.
  constexpr int slots = 12;
  // For each row exactly one of logicals[k] and reals[k] is set, matching the row's type. The null
  // entries let the loops before and after the form pick the right variable without a switch.
  bool* logicals[n] = {&switches.distance, nullptr, &switches.wavelength, nullptr,
                       &switches.pixel_sizes, nullptr, nullptr};
  float* reals[n] = {nullptr, &distance, nullptr, &lambda, nullptr, &x_size, &y_size};
  std::array<std::string, slots> labels, descriptions, prompts, texts;
  std::array<int, slots> types{}, ilower{}, iupper{}, ivalues{};
  std::array<float, slots> rlower{}, rupper{}, rvalues{};
  bool limited[slots] = {};
  bool lvalues[slots] = {};
  for (int k = 0; k < n; ++k) {
    const FormRow& row = rows[k];
    types[k] = row.type;
    labels[k] = row.label;
    descriptions[k] = row.prompt;
    prompts[k] = row.help;
    // Only the real rows carry bounds; limiting a logical row would apply its 0 to 0 placeholder
    // range.
    limited[k] = row.type == gs_form_real;
    rlower[k] = row.lower;
    rupper[k] = row.upper;
    if (logicals[k]) lvalues[k] = *logicals[k];
    if (reals[k]) rvalues[k] = *reals[k] * row.factor;
  }
  int form_result = 0;
  gs_form(form_title, form_help, n, labels, types, descriptions, prompts, limited, ilower,
          iupper, rlower, rupper, ivalues, lvalues, rvalues, texts, form_result, status);
  if (status != st_good_value) return;
  // A cancelled form is reported as an escape before anything is copied back, so both the kept
  // switches and the keys remain as they were.
  if (form_result == -1) {
    status = st_escape_value;
    return;
  }
  for (int k = 0; k < n; ++k) {
    if (logicals[k]) *logicals[k] = lvalues[k];
    // Undoes the display scaling: 100 microns divided by 1.0e6 gives 0.0001 m again. The round
    // trip is in single precision, so even an untouched value may differ in its last digit.
    if (reals[k]) *reals[k] = rvalues[k] / rows[k].factor;
  }
  // Done only after the form has been accepted, and before the keys are written, so the run keeps
  // the choice independently of them.
  kept_switches() = switches;
  io_set_lkeyvalue("OVERRIDE_WAVELENGTH", switches.wavelength, result, status);
  io_set_rkeyvalue("DEFAULT_WAVELENGTH", lambda, result, status);
  io_set_lkeyvalue("OVERRIDE_DISTANCE", switches.distance, result, status);
  io_set_rkeyvalue("DEFAULT_SAMPLE_DISTANCE", distance, result, status);
  io_set_lkeyvalue("OVERRIDE_PIXEL_SIZES", switches.pixel_sizes, result, status);
  io_set_rkeyvalue("DEFAULT_X_PIXEL_SIZE", x_size, result, status);
  io_set_rkeyvalue("DEFAULT_Y_PIXEL_SIZE", y_size, result, status);
}
