// The geometry prompts, at the terminal or in the graphical value box.
#include "io_menus/geometry_prompts.h"

#include <string>
#include <string_view>

#include "services/geometry_record.h"
#include "formats/codecs/fixed_fields.h"
#include "gui/value_input.h"
#include "services/prompts.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Prompts for the experiment's geometry, each usable at the terminal or in the graphical box
// through the shared helper ask. Callers hold distances, pixel sizes and wavelength in metres and
// angles in radians, while the user sees millimetres, microns, Angstroms and degrees. A function
// converts the caller's value to the shown unit, offers it for editing and converts the answer
// back into the same variable. Each function first tests the incoming status and returns without
// asking if it is already bad.
const std::string in_range[1] = {"Must be valid real number within given range"};
const std::string a_number[1] = {"Must be valid real number"};

const std::string distance_help[4] = {
    "Enter  distance from the sample to  the  detector in millimetres.  As the",
    "detector may be tilted this is the distance from the centre of the sample",
    "to the intersection of the direct  beam and  the  detector or in the case",
    "of a spatially  corrected  image the grid mask."};

const std::string x_pixel_help[1] = {"Enter X-dimension size of one raw pixel in microns"};
const std::string y_pixel_help[1] = {"Enter Y-dimension size of one raw pixel in microns"};

// Shared by both tilt prompts, since neither angle can be understood without the other.
const std::string tilt_help[9] = {
    "The detector would ideally be orthogonal to the direct X-ray beam,  but",
    "in practice it is unlikely to be completely  orthogonal,  but hopefully",
    "any tilt is small.  To define the tilt two angles  are  specified.  The",
    "first  angle is the rotation  angle within the ideal  orthogonal  plane",
    "anti-clockwise from the X-axis (horizontal rightwards, looking from the",
    "sample to the detector).  This rotation defines the \"tilt plane\" within",
    "which the detector is tilted by a single rotation angle. The beam is in",
    "the tilt plane.  The tilt angle is the angle  anti-clockwise  from  the",
    "ideal orthogonal detector plane to the actual tilted detector plane."};

const std::string x_beam_help[1] = {"Enter X-pixel coordinate of beam centre"};
const std::string y_beam_help[1] = {"Enter Y-pixel coordinate of beam centre"};

const std::string wavelength_help[4] = {
    "Enter the wavelength of the X-ray radiation in Angstroms. (1 Angstrom =",
    "0.1 nm). Some typical values (Angstroms) are:", "Cu K alpha 1 = 1.540614 (8.04778 keV)",
    "Mo K alpha 1 = 0.7093243 (17.47934 keV)"};

const std::string energy_help[1] = {"Enter energy of X-rays in keV (an average will do)"};

// One real prompt on the terminal or in the value box.
void ask(bool gui, bool range_check, float lower, float upper, std::string_view prompt,
         io_lines help, io_lines error, float& value, int& status) {
  // Both branches take the same arguments, so range, help and error texts stay identical in the
  // two interfaces.
  if (gui)
    gs_inpr(range_check, lower, upper, true, prompt, help, error, value, status);
  else
    io_inpr(range_check, lower, upper, true, prompt, help, error, value, status);
}

constexpr float to_degrees = 180.0f / vso_pi;
constexpr float to_radians = vso_pi / 180.0f;

}  // namespace

void vso_inp_sampledistance(bool gui, float& sample_distance, int& status) {
  if (st_bad("Subroutine VSO_INP_SAMPLEDISTANCE V0.2", status)) return;
  // Metres to millimetres: 0.25 is shown as 250. The prompt's limits are in the shown unit and
  // correspond to 0.0001 m and 100 m.
  float shown = sample_distance * 1000.0f;
  ask(gui, true, 0.1f, 100000.0f, "SAMPLE TO DETECTOR DISTANCE (MILLIMETRES)", distance_help,
      in_range, shown, status);
  sample_distance = shown / 1000.0f;
}

void vso_inp_pixelsizes(bool gui, float& x_pixel_size, float& y_pixel_size, int& status) {
  if (st_bad("Subroutine VSO_INP_PIXELSIZES V0.5", status)) return;
  // Metres to microns: a pixel of 0.0001 m is shown as 100.
  float shown = x_pixel_size * 1.0e6f;
  ask(gui, true, 0.001f, 10000.0f, "X-DIRECTION PIXEL SIZE (MICRONS)", x_pixel_help, a_number,
      shown, status);
  x_pixel_size = shown * 1.0e-6f;
  // The same variable now carries the y size, so the x result has to be stored before this line.
  shown = y_pixel_size * 1.0e6f;
  ask(gui, true, 0.001f, 10000.0f, "Y-DIRECTION PIXEL SIZE (MICRONS)", y_pixel_help, a_number,
      shown, status);
  y_pixel_size = shown * 1.0e-6f;
  int result = 0;
  // Both sizes go to the settings store in metres, after conversion, and not in the microns the
  // user typed.
  io_set_rkeyvalue("X_PIXEL_SIZE", x_pixel_size, result, status);
  io_set_rkeyvalue("Y_PIXEL_SIZE", y_pixel_size, result, status);
}

// Both angles are converted to degrees for the prompt and back to radians afterwards, each limited
// to half a turn either way: 180 degrees is stored as about 3.14159.
void vso_inp_detectortilt(bool gui, float& tilt_rotation, float& tilt_angle, int& status) {
  if (st_bad("Subroutine VSO_INP_DETECTORTILT V0.2", status)) return;
  float shown = tilt_rotation * to_degrees;
  ask(gui, true, -180.0f, 180.0f, "TILT PLANE ROTATION ANGLE (DEGREES)", tilt_help, in_range,
      shown, status);
  tilt_rotation = shown * to_radians;
  shown = tilt_angle * to_degrees;
  ask(gui, true, -180.0f, 180.0f, "DETECTOR TILT ANGLE (DEGREES)", tilt_help, in_range, shown,
      status);
  tilt_angle = shown * to_radians;
}

// The coordinates are already in pixels, so the caller's variables are edited directly without
// conversion. No range is imposed, which allows a beam centre that lies off the detector.
void vso_inp_beamcentre(bool gui, float& x_beam, float& y_beam, int& status) {
  if (st_bad("Subroutine VSO_INP_BEAMCENTRE V0.1", status)) return;
  ask(gui, false, 0.0f, 0.0f, "X-PIXEL COORDINATE OF BEAM CENTRE", x_beam_help, a_number, x_beam,
      status);
  ask(gui, false, 0.0f, 0.0f, "Y-PIXEL COORDINATE OF BEAM CENTRE", y_beam_help, a_number, y_beam,
      status);
}

// Accepts either a wavelength or, after an answer of 0, an energy. The result is a wavelength in
// metres in both cases.
void vso_inp_wavelength(bool gui, float& wavelength, int& status) {
  if (st_bad("Subroutine VSO_INP_WAVELENGTH V0.4", status)) return;
  float angstroms = wavelength * 1.0e10f;
  // The range includes 0 on purpose, as that answer switches to the energy prompt.
  ask(gui, true, 0.0f, 100000.0f, "WAVELENGTH (Angstroms) (0.0 for keV )", wavelength_help,
      a_number, angstroms, status);
  // A failed prompt is dealt with before zero is given its special meaning, so it cannot lead on
  // to the energy question.
  if (status != st_good_value) {
    wavelength = angstroms * 1.0e-10f;
    return;
  }
  // Energy and wavelength are inversely proportional, so one constant converts both ways. The help
  // text's copper line shows its size: 1.540614 Angstroms times 8.04778 keV is about 12.4.
  if (angstroms != 0.0f) {
    wavelength = angstroms * 1.0e-10f;
    io_write("INFO: Energy = " + fio_field_g(vso_kev_angstrom / angstroms, 14, 5, false) + " keV",
             status);
    return;
  }
  // A wavelength of zero held on entry offers no finite energy: the prompt's
  // range then starts the default at its lower end.
  float energy = wavelength > 0.0f ? vso_kev_angstrom / wavelength * 1.0e-10f : 0.001f;
  // wavelength has not been overwritten on this path, so the default energy comes from the value
  // held on entry: 1.0e-10 m offers about 12.4 keV. The lower limit of 0.001 keeps zero out of the
  // division that follows.
  ask(gui, true, 0.001f, 10000.0f, "ENERGY OF RADIATION (keV)", energy_help, a_number, energy,
      status);
  // Leaving here keeps the caller's wavelength as it was on entry; the 0 typed at the first prompt
  // is never stored.
  if (status != st_good_value) return;
  const float new_angstroms = vso_kev_angstrom / energy;
  io_write("INFO: Wavelength = " + fio_field_g(new_angstroms, 14, 5, false) + " Angstroms",
           status);
  // The message above is in Angstroms, but the caller receives metres.
  wavelength = new_angstroms * 1.0e-10f;
}
