// The form of the geometry over-ride values applied to every input image:
// three switches and four defaults, held in SI units in their keys.
#include <array>
#include <string>

#include "diffraction/diffraction_kept.h"
#include "diffraction/geometry_commands.h"
#include "gui/form_rows.h"
#include "gui/forms.h"
#include "services/settings_store.h"
#include "services/status.h"

namespace {

// The switches kept for the run when their keys are absent.
using OverrideSwitches = VsoDiffractionKept::OverrideKept;
// Gives a reference to the kept switches, so vso_def_geometry can copy them at its start and
// assign the accepted ones back through the same call.
OverrideSwitches& kept_switches() { return vso_diffraction_kept().override_switches; }

// The scales from the keys' SI units to the form's units.
constexpr float distance_factor = 1000.0f, wavelength_factor = 1.0e10f, pixel_factor = 1.0e6f;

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

// The arguments are the defaults to offer when the keys hold none. They are taken by value, so the
// outcome is not handed back through them: it goes to the settings keys and the kept switches. The
// steps are to gather the values, bring them into range, run the form, and store what was
// accepted.
void vso_def_geometry(float sample_distance, float wavelength, float x_pixel_size,
                      float y_pixel_size, int& status) {
  static constexpr const char* position = "Subroutine VSO_DEF_GEOMETRY V0.1";
  if (st_bad(position, status)) return;
  // A copy, so that reading the keys and cancelling the form leave the kept switches alone.
  OverrideSwitches switches = kept_switches();
  float distance = sample_distance, lambda = wavelength, x_size = x_pixel_size,
        y_size = y_pixel_size;
  int result = 0;
  // Each value read here already holds its fallback, a kept switch or an argument, which stands if
  // the key is absent. That is why the result of one call may be overwritten by the next without
  // being looked at.
  io_inq_lkeyvalue("OVERRIDE_WAVELENGTH", switches.wavelength, result, status);
  io_inq_rkeyvalue("DEFAULT_WAVELENGTH", lambda, result, status);
  io_inq_lkeyvalue("OVERRIDE_DISTANCE", switches.distance, result, status);
  io_inq_rkeyvalue("DEFAULT_SAMPLE_DISTANCE", distance, result, status);
  io_inq_lkeyvalue("OVERRIDE_PIXEL_SIZES", switches.pixel_sizes, result, status);
  io_inq_rkeyvalue("DEFAULT_X_PIXEL_SIZE", x_size, result, status);
  io_inq_rkeyvalue("DEFAULT_Y_PIXEL_SIZE", y_size, result, status);
  if (status != st_good_value) return;
  // No value is offered outside its row's range: one never set (0) is
  // offered as the usual geometry's.
  const auto within = [](float value, float factor, float lower, float upper, float usual) {
    // Compared in the form's unit but returned in SI. A distance of 0 is shown as 0 mm, below
    // 0.001, so 0.2 m is offered, shown as 200 mm; 20 m would be 20000 mm, above the limit, and is
    // replaced too. A value that is not a number fails both comparisons and also gives the usual
    // one.
    const float shown = value * factor;
    return shown >= lower && shown <= upper ? value : usual;
  };
  // The limits repeat those of the form rows below and have to be changed together with them. The
  // usual values appear on the form as 200 mm, 1.488 Angstroms and 100 microns.
  distance = within(distance, distance_factor, 0.001f, 10000.0f, 0.2f);
  lambda = within(lambda, wavelength_factor, 0.01f, 10000.0f, 1.488e-10f);
  x_size = within(x_size, pixel_factor, 0.01f, 10000.0f, 1.0e-4f);
  y_size = within(y_size, pixel_factor, 0.01f, 10000.0f, 1.0e-4f);

  // Help lines are held at their field widths, as the form shows them.
  std::array<GsFormRow, 7> rows = {
      gs_logical_row("OVER-RIDE DISTANCE", "OVER-RIDE SAMPLE TO DETECTOR DISTANCE ON INPUT",
                     "Enter \"YES\" to over-ride sample to detector distance when in",
                     switches.distance),
      gs_real_row("DEFAULT DISTANCE", "DEFAULT SAMPLE TO DETECTOR DISTANCE (MM)",
                  "Enter default sample to detector distance in millimetres", true, 0.001f,
                  10000.0f, distance * distance_factor),
      gs_logical_row("OVER-RIDE WAVELENGTH", "OVER-RIDE WAVELENGTH ON INPUT",
                     "Enter \"YES\" to over-ride radiation wavelength when inputting",
                     switches.wavelength),
      gs_real_row("DEFAULT WAVELENGTH", "DEFAULT WAVELENGTH (ANGSTROMS)",
                  "Enter the default wavelength of the radiation in Angstrom un", true, 0.01f,
                  10000.0f, lambda * wavelength_factor),
      gs_logical_row("OVER-RIDE PIXEL SIZES", "OVER-RIDE PIXEL SIZES ON INPUT",
                     "Enter \"YES\" to over-ride pixel sizes when inputting",
                     switches.pixel_sizes),
      // Both pixel sizes are bounded: a size of 0 would be applied to every image.
      gs_real_row("DEFAULT X-PIXEL SIZE", "DEFAULT SIZE OF HORIZONTAL PIXELS (MICRONS)",
                  "Enter default dimension of pixels hortizontally, as displaye", true, 0.01f,
                  10000.0f, x_size * pixel_factor),
      gs_real_row("DEFAULT Y-PIXEL SIZE", "DEFAULT SIZE OF VERTICAL PIXELS (MICRONS)",
                  "Enter default dimension of pixels vertically, as displayed (", true, 0.01f,
                  10000.0f, y_size * pixel_factor)};
  // Kept apart from the result of the key calls, since here -1 has a meaning of its own, the
  // cancel.
  int form_result = 0;
  gs_form_rows(form_title, form_help, rows, form_result, status);
  if (status != st_good_value) return;
  // On a cancel neither the keys nor the kept switches have been written, so values replaced by
  // the usual ones above are dropped with the rest.
  if (form_result == -1) {
    status = st_escape_value;
    return;
  }
  // The indices follow the order of the rows above: 0, 2 and 4 are the switches and hold a logical
  // value, the others are reals in the form's units and are divided back to SI. A new or moved row
  // shifts them.
  switches.distance = rows[0].logical_value;
  distance = rows[1].real_value / distance_factor;
  switches.wavelength = rows[2].logical_value;
  lambda = rows[3].real_value / wavelength_factor;
  switches.pixel_sizes = rows[4].logical_value;
  x_size = rows[5].real_value / pixel_factor;
  y_size = rows[6].real_value / pixel_factor;
  // The kept copy is brought up to date along with the keys, so a later call starts from the
  // accepted switches even where a key is absent.
  kept_switches() = switches;
  // The seven keys are written in the order they were read, changed or not. A usual value that was
  // offered in place of one out of range therefore becomes the stored default once the form is
  // accepted.
  io_set_lkeyvalue("OVERRIDE_WAVELENGTH", switches.wavelength, result, status);
  io_set_rkeyvalue("DEFAULT_WAVELENGTH", lambda, result, status);
  io_set_lkeyvalue("OVERRIDE_DISTANCE", switches.distance, result, status);
  io_set_rkeyvalue("DEFAULT_SAMPLE_DISTANCE", distance, result, status);
  io_set_lkeyvalue("OVERRIDE_PIXEL_SIZES", switches.pixel_sizes, result, status);
  io_set_rkeyvalue("DEFAULT_X_PIXEL_SIZE", x_size, result, status);
  io_set_rkeyvalue("DEFAULT_Y_PIXEL_SIZE", y_size, result, status);
}
