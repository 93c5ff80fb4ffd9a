// Image-intensifier theoretical flat field: the model and its ray check.
#include "detector/response/xrii_flat_field.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "detector/detector_kept.h"
#include "maths/plane_geometry.h"
#include "services/pi.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

using XriiState = VsoDetectorKept::XriiState;
// This is a reference into the record kept for the run, so what vso_xriiflatfield stores through
// it is offered as the default at the next call.
XriiState& vso_com_xrii() { return vso_detector_kept().xrii; }

// Crossings of the line (as ma_slope gives it) with the circle about the
// origin; a vertical line is done here, as ma_linecircle cannot take one.
int crossings_of(float slope, float intercept, float radius, int& status) {
  // For so steep a line the intercept is read as its x position, and only its distance from the
  // origin counts. With radius 0.2 an intercept of -0.1 gives 2 crossings, 0.2 gives 1 (touching)
  // and 0.3 gives 0.
  if (std::fabs(slope) >= 1.0e38f) {
    const float x = std::fabs(intercept);
    return x < radius ? 2 : x == radius ? 1 : 0;
  }
  int crossings = 0;
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  ma_linecircle(slope, intercept, radius, crossings, x1, y1, x2, y2, status);
  return crossings;
}

// One row of the question table in vso_xriiflatfield. The member pointer lets a single loop fetch
// the default from the kept state and store the answer back in the same field.
struct ModelPrompt {
  const char* prompt;
  float lower, upper;
  bool range_check;
  bool range_text;  // the out-of-range error text, else the plain one
  float XriiState::*value;
  std::vector<std::string> help;
};

}  // namespace

// A failed geometry is told by the printed lines and the false result; this code sets status
// itself only for n below 1. False also comes back when status was already bad on entry.
bool vso_calabsorption(float detection_radius, float detection_thickness, float vacuum_radius,
                       float distance, float x_pixel_size, int n, int& status) {
  static constexpr const char* position = "Subroutine VSO_CALABSORPTION V0.2";
  if (st_bad(position, status)) return false;
  if (n <= 0) {
    st_set(st_argcode(st_kind_dimension, 1), position, status);
    return false;
  }
  // One pixel of arc on the detection sphere, as an angle in radians. The cap at pi stops the scan
  // at the far side of the sphere. A pixel of 0.00015 and a radius of 0.15 give a step of 0.001
  // and a cap of 3141, so n = 1448 is used as it stands.
  const float step = x_pixel_size / detection_radius;
  const int steps = std::min(n, static_cast<int>(vso_pi / step));
  const float source_x = vacuum_radius + distance;
  // The layer's thickness is measured inwards from its outer surface, so this is the radius a ray
  // must reach to have gone through the whole layer.
  const float inner = detection_radius - detection_thickness;
  // Both ends are included, so there are steps + 1 rays. The first, at phi = 0, runs along the
  // axis.
  for (int i = 0; i <= steps; ++i) {
    const float phi = static_cast<float>(i) * step;
    int line = 0;
    float slope = 0.0f, intercept = 0.0f;
    ma_slope(detection_radius * std::cos(phi), detection_radius * std::sin(phi), source_x, 0.0f,
             line, slope, intercept, status);
    if (line == 0) {
      io_write("ERROR: The source/detector geometry is impossible, the source cannot", status);
      io_write("       be on the surface of the detection sphere", status);
      return false;
    }
    // One crossing, a ray that just touches the inner surface, still counts as a hit. Rays fail as
    // phi nears the tangent from the source: with radius 0.2, thickness 0.001 and the source at
    // 1.0, the ray at cos phi = 0.2 passes 0.2 from the centre, outside the inner radius 0.199.
    if (crossings_of(slope, intercept, inner, status) == 0) {
      io_write("ERROR: The detector cannot be hit by the X-ray !", status);
      return false;
    }
  }
  return true;
}

// The answers are stored one by one, so a prompt that ends with a bad status leaves the earlier
// answers in place and skips the ray check. The unnamed parameters, the array sizes and the data,
// are not used.
void vso_xriiflatfield(int, int, int xstrelm, int ystrelm, int xendelm, int yendelm,
                       float& x_pixel_size, float& y_pixel_size, const float*, int& status) {
  static constexpr const char* position = "Subroutine VSO_XRIIFLATFIELD V0.2";
  if (st_bad(position, status)) return;
  XriiState& s = vso_com_xrii();
  // The middle of the region is only the first default: 1 to 2048 gives 1024.5. Later calls offer
  // the kept centre even if the region has changed. The flag is cleared before the prompts, so an
  // abandoned first call has also fixed these defaults.
  if (s.first_use) {
    s.x_centre = static_cast<float>(xstrelm + xendelm) / 2.0f;
    s.y_centre = static_cast<float>(ystrelm + yendelm) / 2.0f;
    s.first_use = false;
  }
  if (x_pixel_size == 0.0f && y_pixel_size == 0.0f) x_pixel_size = y_pixel_size = 0.00015f;

  io_write("INFO: The detector system is modelled by two spheres of finite thicknesses:", status);
  io_write("      an inner sphere where the X-rays are detected, and an outer sphere", status);
  io_write("      (vacuum vessel or the detector) which attenuates the X-ray prior", status);
  io_write("      to possible detection. The source position is assumed to be on-axis.", status);
  io_write("", status);

  const std::vector<std::string> absorption_lines = {
      "wavelength/energy you wish to correct. The units are per metre and NOT",
      "per centimetre. If you have a value in per centimetre units you should",
      "multiply it by 100."};
  // Puts a prompt's own first line in front of the help text that both absorption questions share.
  auto with = [](std::string first, const std::vector<std::string>& rest) {
    std::vector<std::string> lines{std::move(first)};
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
  };
  // The order of the rows is the order of the questions. The two centre rows switch the range
  // check off, so their bounds of 0 carry no meaning; the distance row is checked but shows the
  // plain error text.
  const ModelPrompt model[] = {
      {"RADIUS OF DETECTION LAYER (OUTER SURFACE: METRES)", 0.001f, 10.0f, true, true,
       &XriiState::detection_radius,
       {"Enter radius of curvature of the outer surface of the X-ray detection",
        "layer (metres)"}},
      {"RADIAL THICKNESS OF DETECTION LAYER (METRES)", 1.0e-9f, 0.1f, true, true,
       &XriiState::detection_thickness, {"Enter thickness of X-ray detection layer (metres)"}},
      {"DETECTION LAYER ABSORPTION COEFFICIENT (PER METRE)", 1.0e-9f, 0.1f, true, true,
       &XriiState::detection_absorption,
       with("Enter absorption coefficient for the detection layer at the photon",
            absorption_lines)},
      {"RADIUS OF VACUUM LAYER (OUTER SURFACE: METRES)", 0.001f, 10.0f, true, true,
       &XriiState::vacuum_radius,
       {"Enter radius of curvature of the outer surface of the vacuum vessel", "(metres)"}},
      {"RADIAL THICKNESS OF VACCUM/PROTECTION LAYER (METRES)", 1.0e-9f, 0.1f, true, true,
       &XriiState::vacuum_thickness, {"Enter thickness of vacuum/protection layer (metres)"}},
      {"VACUUM LAYER ABSORPTION COEFFICIENT (PER METRE)", 1.0e-9f, 0.1f, true, true,
       &XriiState::vacuum_absorption,
       with("Enter absorption coefficient for the vacuum layer at the photon",
            absorption_lines)},
      {"FLAT FIELD CENTRE X-COORDINATE", 0.0f, 0.0f, false, false, &XriiState::x_centre,
       {"Enter X-coordinate of centre flat field measurement"}},
      {"FLAT FIELD CENTRE Y-COORDINATE", 0.0f, 0.0f, false, false, &XriiState::y_centre,
       {"Enter Y-coordinate of centre of flat field measurement"}},
      {"SAMPLE TO DETECTOR (OUTER VACUUM VESSEL) DISTANCE (METRES)", 0.0001f, 100000.0f, true, false,
       &XriiState::distance,
       {"Enter the distance from the centre of the sample to the outer edge of",
        "the detector vaccum vessel in metres"}},
  };
  static const std::string range_error[] = {"Must be valid real number within given range"};
  static const std::string real_error[] = {"Must be valid real number"};
  for (const ModelPrompt& p : model) {
    // The prompt works on a copy, so the kept value changes only after a good answer.
    float value = s.*p.value;
    io_inpr(p.range_check, p.lower, p.upper, true, p.prompt, p.help,
            p.range_text ? io_lines(range_error) : io_lines(real_error), value, status);
    if (status != st_good_value) return;
    s.*p.value = value;
  }
  // Pixel sizes are held in metres but asked in microns, 0.00015 becoming 150. An answer accepted
  // unchanged still goes through both float conversions, so its last digits may shift.
  float x_microns = x_pixel_size * 1000000.0f, y_microns = y_pixel_size * 1000000.0f;
  static const std::string x_help[] = {"Enter X-size of one raw pixel in microns"};
  static const std::string y_help[] = {"Enter Y-size of one raw pixel in microns"};
  io_inpr(true, 0.001f, 10000.0f, true, "RAW PIXEL X-SIZE (MICRONS)", x_help, real_error,
          x_microns, status);
  if (status != st_good_value) return;
  x_pixel_size = x_microns * 0.000001f;
  io_inpr(true, 0.001f, 10000.0f, true, "RAW PIXEL Y-SIZE (MICRONS)", y_help, real_error,
          y_microns, status);
  if (status != st_good_value) return;
  y_pixel_size = y_microns * 0.000001f;

  // The point of a rectangle farthest from any centre, inside it or not, is a corner, so four
  // distances are enough.
  float largest = 0.0f;
  for (int cx : {xstrelm, xendelm})
    for (int cy : {ystrelm, yendelm}) {
      const float dx = static_cast<float>(cx) - s.x_centre;
      const float dy = static_cast<float>(cy) - s.y_centre;
      largest = std::max(largest, std::sqrt(dx * dx + dy * dy));
    }
  // Truncating and adding 1 covers the farthest corner and keeps n at 1 or more. For the region 1
  // to 2048 on both axes with centre 1024.5 the distance is about 1447.4, so n = 1448.
  const int n = static_cast<int>(largest) + 1;
  vso_calabsorption(s.detection_radius, s.detection_thickness, s.vacuum_radius, s.distance,
                    x_pixel_size, n, status);
}
