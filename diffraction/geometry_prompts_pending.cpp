// PENDING: the geometry prompts are not built yet; these two ask on the
// terminal whatever the GUI flag says.
#include "diffraction/geometry_prompts.h"

#include <string>

#include "services/prompts.h"
#include "services/status.h"

void vso_inp_sampledistance(bool, float& distance, int& status) {
  if (st_bad("Subroutine VSO_INP_SAMPLEDISTANCE V0.2", status)) return;
  static const std::string help[] = {
      "Enter  distance from the sample to  the  detector in millimetres.  As the",
      "detector may be tilted this is the distance from the centre of the sample",
      "to the intersection of the direct  beam and  the  detector or in the case",
      "of a spatially  corrected  image the grid mask."};
  static const std::string error[] = {"Must be valid real number within given range"};
  // The limits and the prompt text are in millimetres, so the held metres are scaled first: a
  // distance of 0.25 goes to the prompt as 250.
  float millimetres = distance * 1000.0f;
  io_inpr(true, 0.1f, 100000.0f, true, "SAMPLE TO DETECTOR DISTANCE (MILLIMETRES)", help, error,
          millimetres, status);
  // This runs whatever status the prompt leaves, so once past the entry test the distance is
  // reassigned in metres: 300 comes back as 0.3.
  distance = millimetres / 1000.0f;
}

void vso_inp_beamcentre(bool, float& x_beam, float& y_beam, int& status) {
  if (st_bad("Subroutine VSO_INP_BEAMCENTRE V0.1", status)) return;
  static const std::string x_help[] = {"Enter X-pixel coordinate of beam centre"};
  static const std::string y_help[] = {"Enter Y-pixel coordinate of beam centre"};
  static const std::string error[] = {"Must be valid real number"};
  // Any real number is taken, so the two zeros bound nothing. The status is not tested between the
  // prompts; the Y call simply receives what the X call left.
  io_inpr(false, 0.0f, 0.0f, true, "X-PIXEL COORDINATE OF BEAM CENTRE", x_help, error, x_beam,
          status);
  io_inpr(false, 0.0f, 0.0f, true, "Y-PIXEL COORDINATE OF BEAM CENTRE", y_help, error, y_beam,
          status);
}
