// "DIFFRACTION PATTERN": the spots of a fibre pattern predicted and drawn;
// "RING (ADD POWDER RING)": a powder ring added to the current data.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "diffraction/diffraction_kept.h"
#include "diffraction/geometry_commands.h"
#include "diffraction/simulation/pattern_simulation.h"
#include "io_menus/geometry_prompts.h"
#include "graphics/devices.h"
#include "gui/graphics_open.h"
#include "gui/postscript_output.h"
#include "imageproc/command_support.h"
#include "plot/curve_styles.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "services/geometry_record.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Radians in one degree: multiply by it to reach radians, divide by it to return to degrees.
constexpr float degree = vso_pi / 180.0f;

// The angle between two axes from their polar angles, from the sine and
// cosine of the angle together: an arc cosine alone fails where rounding
// takes the cosine past 1, as it does for one axis entered twice.
float axis_angle(float theta1, float phi1, float theta2, float phi2) {
  // Unit vector of an axis, with theta from Z and phi from X about Z. The axis length plays no
  // part, so an axis of length 0 still gives an angle.
  auto unit = [](double theta, double phi, double* u) {
    u[0] = std::sin(theta) * std::cos(phi);
    u[1] = std::sin(theta) * std::sin(phi);
    u[2] = std::cos(theta);
  };
  double a[3], b[3];
  unit(theta1, phi1, a);
  unit(theta2, phi2, b);
  const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                           a[0] * b[1] - a[1] * b[0]};
  // The length of the cross product is not negative, so atan2 gives 0 to 180 degrees. Two axes at
  // theta 90 with phi 0 and 90 have sine 1 and cosine 0, hence 90 degrees.
  const double sine = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
  return static_cast<float>(std::atan2(sine, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]));
}

// Spots per list beyond which the lists are not made: 16 bytes a spot.
constexpr long long most_spots = 20'000'000;

}  // namespace

// Asks for the reciprocal cell and the index ranges, has vso_diffraction predict the spots, and
// draws them in the window and then, if wanted, to a file. Each stage ends the command on a bad
// status. The second data set is not used.
void vso_difpattern(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_DIFPATTERN V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  // The names below are references into the kept answers, so the prompts work on the kept values
  // directly: answers already given stay there even if a later prompt is cancelled.
  auto& kept = vso_diffraction_kept().difpattern;
  auto& length = kept.length;
  auto& theta = kept.theta;
  auto& phi = kept.phi;
  auto& low = kept.low;
  auto& high = kept.high;
  bool& overlay = kept.overlay;
  bool& hard_copy = kept.hard_copy;
  const VsoDataSet& c = current;

  io_write(" ", status);
  io_write("NOTE: The reciprocal cell angles are not defined in a standard", status);
  io_write("      alpha star, beta star, gamma star fashion.", status);
  io_write(" ", status);
  const std::string common[9] = {
      "The diffraction pattern is that of a unit cell randomly orientated",
      "about a single axis i.e. a fibre pattern. The unit cell must be",
      "entered as the reciprocal space unit cell. The command \"UNIT CELL",
      "PARAMETERS\" may be used to convert between real space and reciprocal",
      "space cell parameters. The orientation of the unit cell axes wrt to",
      "the rotation (fibre) axis are defined according to a system given",
      "in the 1981 article on the unit cell of tendon collagen, where the",
      "angles of each axis from the fibre axis and the beam are defined.",
      ""};
  const std::string error[] = {"Value must be within given range"};
  // One row for each real prompt. The value pointer leads into the kept arrays, so a new row needs
  // storage that outlives the loop below.
  struct Value {
    const char* prompt;
    float lower, upper;
    const char* line;
    float* value;
  };
  const Value values[9] = {
      {"A* (INVERSE ANGSTROMS)", 0, 100, "Size of A star axis in reciprocal space.", &length[0]},
      {"B* (INVERSE ANGSTROMS)", 0, 100, "Size of B star axis in reciprocal space.", &length[1]},
      {"C* (INVERSE ANGSTROMS)", 0, 1, "Size of C star axis in reciprocal space.", &length[2]},
      {"THETA A* (degrees)", 0, 180, "Angle from Z-axis (fibre) to A*", &theta[0]},
      {"THETA B* (degrees)", 0, 180, "Angle from Z-axis (fibre) to B*", &theta[1]},
      {"THETA C* (degrees)", 0, 180, "Angle from Z-axis (fibre) to C*", &theta[2]},
      {"PHI A* (degrees)", -360, 360, "Angle from X-axis (beam) to A*", &phi[0]},
      {"PHI B* (degrees)", -360, 360, "Angle from X-axis (beam) to B*", &phi[1]},
      {"PHI C* (degrees)", -360, 360, "Angle from X-axis (beam) to C*", &phi[2]},
  };
  for (const Value& v : values) {
    std::string help[10];
    std::copy(std::begin(common), std::end(common), help);
    // The shared lines fill help[0] to help[8]; the tenth is the line of this prompt.
    help[9] = v.line;
    vso_ask_real(false, true, v.lower, v.upper, v.prompt, help, error, *v.value, status);
  }
  if (status != st_good_value) return;
  float t[3], p[3];
  // The kept angles stay in degrees, as they were typed; the radians needed for the prediction
  // live only in t and p.
  for (int k = 0; k < 3; ++k) t[k] = theta[k] * degree, p[k] = phi[k] * degree;
  // Each angle lies between the two other axes: alpha between b* and c*, beta between c* and a*,
  // gamma between a* and b*. They are reported only and do not enter the prediction.
  const float alpha = axis_angle(t[1], p[1], t[2], p[2]) / degree;
  const float beta = axis_angle(t[2], p[2], t[0], p[0]) / degree;
  const float gamma = axis_angle(t[0], p[0], t[1], p[1]) / degree;
  io_write("INFO: alpha star = " + vso_field_e(alpha, 12, 5, true) + " degrees", status);
  io_write("INFO: beta star = " + vso_field_e(beta, 12, 5, true) + " degrees", status);
  io_write("INFO: gamma star = " + vso_field_e(gamma, 12, 5, true) + " degrees", status);

  const char* names[3] = {"h", "k", "l"};
  for (int k = 0; k < 3; ++k) {
    const std::string name = names[k];
    const std::string low_help[] = {"Lowest index in range of " + name + " indices to calculate"};
    vso_ask_integer(false, true, -1000, 1000, "MINIMUM " + name + " index", low_help, error, low[k],
                    status);
    const std::string high_help[] = {"Highest index in range of " + name +
                                     " indices to calculate"};
    // The minimum just given is the lower limit here, which keeps the count high - low + 1 of an
    // accepted range at 1 or more.
    vso_ask_integer(false, true, low[k], 1000, "MAXIMUM " + name + " index", high_help, error,
                    high[k], status);
  }
  if (status != st_good_value) return;
  // Two spots at most for each triple; counted in 64 bits.
  long long spots = 2;
  // Ranges of -5 to 5 for h and k and 0 to 10 for l give 2 x 11 x 11 x 11 = 2662. Three full
  // ranges of -1000 to 1000 give about 1.6e10, which would overflow 32 bits.
  for (int k = 0; k < 3; ++k) spots *= static_cast<long long>(high[k]) - low[k] + 1;
  // Tested before the allocation: at the limit the two lists take about 320 MB. The limit also
  // keeps the later conversions of the counts to int in range.
  if (spots > most_spots) {
    io_write("WARNING: The index ranges give " + std::to_string(spots / 2) +
                 " reflections, too many to predict; narrow the ranges",
             status);
    return;
  }
  // Each array has two halves of `spots` values: all the spots first, then those with l = 0. The
  // offset of the second half is the max_points passed to vso_diffraction.
  std::vector<float> x(2 * static_cast<std::size_t>(spots)), y(x.size());

  // This has to come before vso_diffraction, which reads this range back and drops spots outside
  // it. The limits are the axis values at the first and last elements of the region; elements
  // count from 1, hence the - 1.
  gs_set_dddr(c.x_axis[c.xstrelm - 1], c.y_axis[c.ystrelm - 1], c.x_axis[c.xendelm - 1],
              c.y_axis[c.yendelm - 1], status);
  long long all = 0, equator = 0;
  // The stored geometry with the data's pixel sizes.
  VsoGeometry geometry;
  vso_geometry_load(geometry, status);
  geometry.x_pixel_size = c.x_pixel_size;
  geometry.y_pixel_size = c.y_pixel_size;
  VsoFibreAxes axes;
  for (int k = 0; k < 3; ++k) {
    axes.length[k] = length[k];
    axes.theta[k] = t[k];
    axes.phi[k] = p[k];
  }
  vso_diffraction(geometry, axes, low[0], high[0], low[1], high[1], low[2], high[2], spots, all,
                  equator, x.data(), y.data(), status);
  gs_set_curvestyle(1, false, true, false, status);
  gs_set_curvestyle(2, false, true, false, status);
  if (status != st_good_value || all == 0) return;
  // Without the window there is nothing to draw on, nor a picture to copy.
  if (dg_find_slot(1) < 0) {
    io_write("WARNING: Graphics are off: the " + std::to_string(all) +
                 " predicted spots are not drawn",
             status);
    return;
  }

  const std::string overlay_help[] = {"YES for overlay, NO for basic X/Y plot"};
  const std::string yes_no[] = {"Answer \"YES\" or \"NO\""};
  vso_ask_logical(false, "OVERLAY PLOT", overlay_help, yes_no, overlay, status);
  if (status != st_good_value) return;
  const int maxdat = static_cast<int>(spots);
  const int curves = equator > 0 ? 2 : 1;
  // The curves are columns of length maxdat with elements counted from 1, so the end of each is
  // simply its spot count. The second column is left out when no spot has l = 0.
  const int start[2] = {1, 1}, end[2] = {static_cast<int>(all), static_cast<int>(equator)};
  // Called once for the window and again for the file, so both show the same picture. It captures
  // by reference and reports through the shared status.
  auto draw = [&] {
    if (overlay) {
      gs_2dimage(c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm,
                 c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
      gs_xycurves(maxdat, 2, curves, start, end, x.data(), y.data(), x.data(), x.data(), y.data(),
                  y.data(), status);
    } else {
      gs_xygraph(maxdat, 2, curves, start, end, x.data(), y.data(), "Predicted Diffraction Pattern",
                 "X-film", "Y-film", status);
    }
  };
  draw();
  gs_update(status);

  const std::string copy_help[] = {"YES for saving to file, NO for no output"};
  vso_ask_logical(false, "HARDCOPY OUTPUT", copy_help, yes_no, hard_copy, status);
  if (status != st_good_value || !hard_copy) return;
  bool open = false;
  gs_on_print(false, open, status);
  // Without an opened output the second drawing is skipped, so it cannot go to the window again.
  // gs_off_print is reached only after a successful gs_on_print.
  if (status != st_good_value || !open) return;
  draw();
  gs_off_print(status);
  io_write("INFO: Finished writing graphics file", status);
}

// Asks for the geometry and the ring, adds the ring to the data in place with vso_addpowderring,
// and only then keeps the answers. The second data set is not used.
void vso_powderring(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_POWDERRING V0.1";
  if (!vso_region_ok(position, current, status)) return;
  auto& kept = vso_diffraction_kept().powderring;
  VsoDataSet& c = current;
  // The answers go to copies: a cancel, or a width that gives no ring,
  // changes neither the data's pixel sizes nor the answers kept.
  VsoGeometry g = kept.geometry;
  vso_geometry_load(g, status);
  float x_size = c.x_pixel_size, y_size = c.y_pixel_size;
  vso_inp_pixelsizes(false, x_size, y_size, status);
  vso_inp_beamcentre(false, g.x_beam, g.y_beam, status);
  vso_inp_sampledistance(false, g.distance, status);
  vso_inp_detectortilt(false, g.tilt_rotation, g.tilt_angle, status);
  const std::string error[] = {"Must be valid real number"};
  // The angle is kept in radians but asked in degrees; it is turned back into radians once the
  // prompts have succeeded.
  float angle = kept.two_theta / degree;
  const std::string angle_help[] = {"Enter 2 theta angle of diffraction ring (degrees)"};
  vso_ask_real(false, true, 0.0f, 90.0f, "OPENING ANGLE OF DIFFRACTION RING (DEGREES)", angle_help,
               error, angle, status);
  float height = kept.maximum;
  const std::string height_help[] = {"Enter maximum intensity of powder diffraction ring"};
  vso_ask_real(false, false, 0.0f, 0.0f, "PEAK MAXIMUM INTENSITY", height_help, error, height,
               status);
  float sigma = kept.width;
  const std::string width_help[] = {"Radial peak width of diffraction ring in pixel units"};
  vso_ask_real(false, true, 0.0f, 1.7e38f,
               "STANDARD DEVIATION WIDTH (X-PIXELS) OF RADIAL PROFILE", width_help, error, sigma,
               status);
  if (status != st_good_value) return;
  // The prompt's range takes 0, which has no profile.
  if (!(sigma > 0.0f)) {
    io_write("WARNING: A width of 0 gives no ring; nothing is added", status);
    return;
  }
  const float two_theta = angle * degree;
  // The width is asked in X pixels but passed as a length: 2 pixels of 1e-4 m give 2e-4 m. The
  // same x_size goes in as the pixel size, so the two agree.
  vso_addpowderring(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, x_size,
                    y_size, g.x_beam, g.y_beam, g.distance, two_theta, height, sigma * x_size,
                    g.tilt_rotation, g.tilt_angle, c.data, status);
  if (status != st_good_value) return;
  // Everything is stored only after the ring has been added, so a refused call leaves the pixel
  // sizes, the kept answers and the geometry record as they were.
  c.x_pixel_size = x_size;
  c.y_pixel_size = y_size;
  kept.geometry = g;
  kept.two_theta = two_theta;
  kept.maximum = height;
  // Kept in X pixels, as asked, not as the length passed above.
  kept.width = sigma;
  vso_geometry_store_all(g, status);
}
