/*
 * Holds the terminal dialogue of the powder scan command: it reports the geometry, offers to
 * change it and asks for the kind of scan. Values are kept in metres and radians and converted
 * only for printing. Geometry answers are collected in a working copy and reach the caller's
 * records once all prompts have succeeded.
 */
#include "diffraction/integration/radial_command.h"

#include <string>

#include "io_menus/geometry_prompts.h"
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

const std::string yes_no_error[] = {"Enter \"YES\" or \"NO\""};

}  // namespace

// Lengths are scaled from metres, so a pixel size of 0.0001 prints as 100.000 microns and a
// distance of 0.1 as 100.000 millimetres; angles go from radians to degrees.
void write_geometry(const VsoGeometry& g, int& status) {
  io_write("INFO: The current pixel coordinates for the beam centre = " + fixed(g.x_beam, 10, 3) +
               fixed(g.y_beam, 10, 3),
           status);
  io_write("INFO: The current pixel sizes (microns) = " +
               fixed(g.x_pixel_size * 1.0e6f, 10, 3) + fixed(g.y_pixel_size * 1.0e6f, 10, 3),
           status);
  io_write("INFO: The current sample to detector distance (millimetres) = " +
               fixed(g.distance * 1000.0f, 10, 3),
           status);
  io_write("INFO: The rotation angle of the tilt plane = " +
               fixed(g.tilt_rotation * 180.0f / pi, 8, 3),
           status);
  io_write("INFO: The tilt angle of the detector = " + fixed(g.tilt_angle * 180.0f / pi, 8, 3),
           status);
}

// Returns false with the flag, geometry and data set untouched when a prompt leaves a bad status.
bool ask_data_geometry(bool& change, VsoGeometry& geometry, VsoDataSet& current, int& status) {
  VsoGeometry g = geometry;
  // The pixel sizes of the data set replace those in the record, so the report and the prompts
  // start from the image being scanned.
  g.x_pixel_size = current.x_pixel_size;
  g.y_pixel_size = current.y_pixel_size;
  write_geometry(g, status);
  bool wanted = change;
  const std::string help[] = {"YES: to specific new values for parameters"};
  io_inpl(true, false, true, true, "CHANGE BEAM CENTRE AND/OR TILT VALUES", help, yes_no_error,
          wanted, status);
  if (status != st_good_value) return false;
  // On NO the copy is still stored below, which brings the data's pixel sizes into the geometry.
  if (wanted) {
    vso_inp_beamcentre(false, g.x_beam, g.y_beam, status);
    vso_inp_pixelsizes(false, g.x_pixel_size, g.y_pixel_size, status);
    vso_inp_sampledistance(false, g.distance, status);
    vso_inp_detectortilt(false, g.tilt_rotation, g.tilt_angle, status);
    if (status != st_good_value) return false;
  }
  change = wanted;
  geometry = g;
  // Written to both places so that the record and the data set agree on the pixel size.
  current.x_pixel_size = g.x_pixel_size;
  current.y_pixel_size = g.y_pixel_size;
  return true;
}

// The flag's value on entry goes to the prompt, which writes the answer into the same variable.
void ask_equal_angle(bool& equal_angle, int& status) {
  const std::string help[] = {
      "Enter: \"YES\" if you want to produce a 1-D scan as a function of equal",
      "       angle pixels.",
      "       \"NO\" if you want to produce a 1-D scan as a function of equal",
      "        radial distance pixels (on an orthogonal detector).",
      "(The two are not the same.)",
      "The best choice will depend on the capabilities on any further",
      "processing software. e.g. If a Rietveld program requires equal angle",
      "pixels then this is clearly the choice. If either type of scan may be",
      "treated then the equal radial re-binning is probably perferable."};
  io_inpl(true, false, true, true, "PRODUCE EQUAL ANGLE PIXEL SCAN", help, yes_no_error,
          equal_angle, status);
}

}  // namespace powder_detail
