// "GEOMETRY (EXPERIMENT)": the beam centre from the beam-centre menu, then
// the rest of the experimental geometry from the form or the prompts.
#include <string>

#include "diffraction/beam_centre/beam_centre_menu.h"
#include "diffraction/geometry/geometry_form.h"
#include "io_menus/geometry_prompts.h"
#include "services/geometry_record.h"
#include "diffraction/geometry_commands.h"
#include "services/prompts.h"
#include "services/status.h"

namespace {

const std::string rotation_help[1] = {
    "Rotation angle FROM ideal X-axis (synchrotron plane) TO actual detector X-axis"};
const std::string rotation_error[1] = {"Must be within given range"};

}  // namespace

void vso_geometry(bool gui, VsoDataSet& current, VsoDataSet&, int& status) {
  constexpr const char* position = "Subroutine VSO_GEOMETRY V0.8";
  if (st_bad(position, status)) return;
  const VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  // An X start below 1 is an X fault even when the Y region is faulty too.
  if (c.xstrelm < 1) return st_set(vso_bad_xregion, position, status);
  if (!vso_full_region_ok(position, c, status)) return;
  if (!(c.x_pixel_size > 0.0f)) return st_set(vso_bad_xreal, position, status);
  if (!(c.y_pixel_size > 0.0f)) return st_set(vso_bad_yreal, position, status);

  // Refilled at every call: nothing carries over but through the keys.
  VsoGeometry g;
  g.x_beam = static_cast<float>(c.xstrelm + c.xendelm) * 0.5f;
  g.y_beam = static_cast<float>(c.ystrelm + c.yendelm) * 0.5f;
  g.distance = 0.2f;
  g.wavelength = 1.488e-10f;
  g.x_pixel_size = c.x_pixel_size;
  g.y_pixel_size = c.y_pixel_size;
  vso_geometry_load(g, status);
  if (status != st_good_value) return;

  // The menu reads no mask: the data are shown without it.
  VsoDataSet shown = c;
  shown.mask = nullptr;
  float x_metres = g.x_beam * c.x_pixel_size, y_metres = g.y_beam * c.y_pixel_size;
  int method = 0;
  float radius_1 = 0, radius_2 = 0, angle = 0, error = 0;
  vso_beamcentre(gui, false, true, method, x_metres, y_metres, radius_1, radius_2, angle, error,
                 shown, status);
  if (status != st_good_value) return;
  g.x_beam = x_metres / c.x_pixel_size;
  g.y_beam = y_metres / c.y_pixel_size;

  if (gui) {
    vso_gui_geometry(g, status);
  } else {
    vso_inp_wavelength(false, g.wavelength, status);
    vso_inp_sampledistance(false, g.distance, status);
    vso_inp_pixelsizes(false, g.x_pixel_size, g.y_pixel_size, status);
    vso_inp_detectortilt(false, g.tilt_rotation, g.tilt_angle, status);
    if (status != st_good_value) return;
    float degrees = g.detector_rotation * 180.0f / vso_pi;
    io_inpr(true, -360.0f, 360.0f, true, "ROTATION OFFSET ANGLE OF DETECTOR (DEGREES)",
            rotation_help, rotation_error, degrees, status);
    g.detector_rotation = degrees * vso_pi / 180.0f;
  }
  if (status != st_good_value) return;
  vso_geometry_store_all(g, status);
  if (status != st_good_value) return;
  current.x_pixel_size = g.x_pixel_size;
  current.y_pixel_size = g.y_pixel_size;
}
