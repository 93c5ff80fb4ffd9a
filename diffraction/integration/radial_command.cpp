#include "diffraction/integration/radial_command.h"

#include <string>

#include "diffraction/geometry/geometry_prompts.h"
#include "diffraction/integration/radial_binning.h"
#include "services/number_text.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace powder_detail {

namespace {

// Takes a float so that a double argument is narrowed first, as before.
std::string fixed(float value, int width, int decimals) {
  return io_fixed_text(value, width, decimals);
}

}  // namespace

void write_geometry(float x_beam, float y_beam, float x_pixel_size, float y_pixel_size,
                    float sample_distance, float tilt_rotation, float tilt_angle, int& status) {
  io_write("INFO: The current pixel coordinates for the beam centre = " + fixed(x_beam, 10, 3) +
               fixed(y_beam, 10, 3),
           status);
  io_write("INFO: The current pixel sizes (microns) = " + fixed(x_pixel_size * 1.0e6f, 10, 3) +
               fixed(y_pixel_size * 1.0e6f, 10, 3),
           status);
  io_write("INFO: The current sample to detector distance (millimetres) = " +
               fixed(sample_distance * 1000.0f, 10, 3),
           status);
  io_write("INFO: The rotation angle of the tilt plane = " +
               fixed(tilt_rotation * 180.0f / pi, 8, 3),
           status);
  io_write("INFO: The tilt angle of the detector = " + fixed(tilt_angle * 180.0f / pi, 8, 3),
           status);
}

bool ask_geometry_change(bool& change, float& x_beam, float& y_beam, float& x_pixel_size,
                         float& y_pixel_size, float& sample_distance, float& tilt_rotation,
                         float& tilt_angle, int& status) {
  const std::string help[] = {"YES: to specific new values for parameters"};
  const std::string error[] = {"Enter \"YES\" or \"NO\""};
  io_inpl(true, false, true, true, "CHANGE BEAM CENTRE AND/OR TILT VALUES", help, error, change,
          status);
  if (status != st_good_value) return false;
  if (!change) return true;
  vso_inp_beamcentre(false, x_beam, y_beam, status);
  vso_inp_pixelsizes(false, x_pixel_size, y_pixel_size, status);
  vso_inp_sampledistance(false, sample_distance, status);
  vso_inp_detectortilt(false, tilt_rotation, tilt_angle, status);
  return true;
}

}  // namespace powder_detail
