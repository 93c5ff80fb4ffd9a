/*
 * Prompts for a bin spacing and a centre of symmetry, then hands the region with its axes and mask
 * to ma_radial, which fills the profile arrays. The centre is entered in the coordinates of the
 * axis values, so no detector distance or tilt comes into it.
 */
#include "diffraction/integration/radial_profile.h"

#include <cstddef>
#include <string>
#include <vector>

#include "maths/profiles.h"
#include "services/prompts.h"
#include "services/status.h"

void vso_radial(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                const float* x_axis, const float* y_axis, const float* data, const bool* mask,
                bool variances_wanted, float* x_values, float* values, float* variances,
                int& status) {
  static constexpr const char* position = "Subroutine VSO_RADIAL V0.2";
  if (st_bad(position, status)) return;
  // A spacing of 0 would put every pixel at an infinite (or undefined) bin.
  float spacing = 1.0f;
  const std::string spacing_help[] = {"The world-coordinate spacing between pixel",
                                      "positions for the calculation of the radial profile"};
  const std::string spacing_error[] = {"Must be in set range"};
  io_inpr(true, 1.0e-30f, 1.7e38f, true, "RADIAL PIXEL SPACING", spacing_help, spacing_error,
          spacing, status);
  float x_centre = 0.0f, y_centre = 0.0f;
  const std::string real_error[] = {"Must be valid real"};
  const std::string x_help[] = {"X-centre for radial profile"};
  io_inpr(false, 0.0f, 0.0f, false, "X-COORDINATE OF RADIAL SYMMETRY", x_help, real_error,
          x_centre, status);
  const std::string y_help[] = {"Y-centre for radial profile"};
  io_inpr(false, 0.0f, 0.0f, false, "Y-COORDINATE OF RADIAL SYMMETRY", y_help, real_error,
          y_centre, status);
  // One test serves all three prompts, as they share the status. Without it a failed entry would
  // go on with a centre of (0, 0).
  if (status != st_good_value) return;
  // One work value per profile bin. The floor of 1 keeps a negative xmaxdat from becoming a huge
  // unsigned size.
  std::vector<float> weights(static_cast<std::size_t>(xmaxdat > 0 ? xmaxdat : 1));
  ma_radial(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, x_axis, y_axis, data, mask,
            variances_wanted, x_centre, y_centre, spacing, 1, xmaxdat, x_values, values,
            variances, weights.data(), status);
}
