/*
 * Prints the outcome of an ellipse fit or of a tilted-cone fit as INFO lines. Lengths arrive in
 * metres and angles in radians, and are converted only while a line is put together. Both reports
 * give up at once on a bad status and otherwise hand the same status to each line they write. Both
 * end in one of two shared helpers, which print either the position error in two units or a line
 * saying that it is undetermined.
 */
#include "diffraction/calibrant/ring_reports.h"

#include <string>

#include "formats/codecs/fixed_fields.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr float degrees_per_radian = 180.0f / 3.1415925f;

// Callers join two of these fields without a separator, so the padding is what keeps neighbouring
// numbers apart.
std::string g14(float v) { return fio_field_g(v, 14, 7, false); }

// The error is one radial length with no direction, so the X pixel size alone turns it into
// pixels: 0.0002 m with pixels of 0.0001 m prints as 0.2 mm and 2 pixels.
void error_lines(float error, float x_pixel_size, int& status) {
  io_write("INFO: Estimated coordinate radial position error (mm) = " + g14(error * 1000.0f),
           status);
  io_write("INFO: Estimated coordinate radial position error (X pixels) = " +
               g14(error / x_pixel_size),
           status);
}

void undetermined_line(int& status) {
  io_write("INFO: The coordinate radial position error is totally undetermined", status);
}

}  // namespace

void vso_tiltinfo(float x_pixel_size, float y_pixel_size, int num_coordinates, float x_centre,
                  float y_centre, float radius_1, float radius_2, float angle,
                  float position_error, int& status) {
  if (st_bad("Subroutine VSO_TILTINFO V0.3", status)) return;
  io_write("INFO: Number of coordinates = " + fio_field_i(num_coordinates, 3), status);
  io_write("INFO: Best fit ellipse centre (X/Y mm) = " + g14(x_centre * 1000.0f) +
               g14(y_centre * 1000.0f),
           status);
  io_write("INFO: Best fit ellipse centre (X/Y pixels) = " + g14(x_centre / x_pixel_size) +
               g14(y_centre / y_pixel_size),
           status);
  io_write("INFO: Best fit radius 1, radius 2 (mm) = " + g14(radius_1 * 1000.0f) +
               g14(radius_2 * 1000.0f),
           status);
  io_write("INFO: Best fit radius 1 (X pixels) = " + g14(radius_1 / x_pixel_size), status);
  io_write("INFO: Best fit radius 2 (Y pixels) = " + g14(radius_2 / y_pixel_size), status);
  io_write("INFO: Best fit angle of axis 1 (degrees) = " + g14(angle * degrees_per_radian),
           status);
  // An ellipse has five free quantities, so five points leave no surplus from which an error could
  // be estimated.
  if (num_coordinates > 5)
    error_lines(position_error, x_pixel_size, status);
  else
    undetermined_line(status);
}

void vso_tilt2info(float x_pixel_size, float y_pixel_size, int, int num_rings, float x_beam,
                   float y_beam, const float* two_thetas, float tilt_rotation, float tilt_angle,
                   float position_error, int& status) {
  if (st_bad("Subroutine VSO_TILT2INFO V0.3", status)) return;
  io_write("INFO: Best fit beam centre (X/Y mm) = " + g14(x_beam * 1000.0f) +
               g14(y_beam * 1000.0f),
           status);
  io_write("INFO: Best fit beam centre (X/Y pixels) = " + g14(x_beam / x_pixel_size) +
               g14(y_beam / y_pixel_size),
           status);
  // Cones are numbered from 1 but stored from 0, so two_thetas must hold at least num_rings
  // angles; with no rings it is not read.
  for (int k = 1; k <= num_rings; ++k)
    io_write("INFO: Cone " + fio_field_i(k, 2) + " best fit 2 theta angle (degrees) = " +
                 g14(two_thetas[k - 1] * degrees_per_radian),
             status);
  io_write("INFO: Best fit angle of tilt plane rotation (degrees) = " +
               g14(tilt_rotation * degrees_per_radian),
           status);
  io_write("INFO: Best fit angle of tilt (degrees) = " + g14(tilt_angle * degrees_per_radian),
           status);
  // The undetermined marker is no length: scaled to millimetres it would
  // not even be finite in single precision.
  if (position_error < 0.0f)
    undetermined_line(status);
  else
    error_lines(position_error, x_pixel_size, status);
}
