// First beam centre, first ring and search band, and the other rings, by
// clicks on the displayed image.
#include "diffraction/calibrant/ring_input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "diffraction/beam_centre/beam_centre_menu.h"
#include "diffraction/calibrant/refinement_entry.h"
#include "diffraction/calibrant/ring_display.h"
#include "formats/codecs/fixed_fields.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr int red = 3;
constexpr int white = 2;
// With the first ring this makes 15, the most that the ring fits accept.
constexpr int max_other_rings = 14;

// Without a drawable window the drawing is skipped and the calling code carries on with its
// numbers.
void draw_ellipse(float px, float py, float xc, float yc, float r1, float r2, float angle,
                  int colour, int& status) {
  if (dg_window_drawable()) vso_ellipse(px, py, xc, yc, r1, r2, angle, colour, status);
}

// Clicks on the displayed data: up to max_points (wanted 0), or exactly
// one (wanted 1).
int clicks(const VsoDataSet& c, const char* title, io_lines help, int wanted, int max_points,
           float* x, float* y, int& status) {
  // The count goes in as the number wanted and comes back as the number given. A bad status also
  // yields 0, so callers test the status first and only then take 0 as no point given.
  GsPointsInput input;
  input.mask_display = true;
  input.prompt = title;
  input.help = help;
  input.max_points = max_points;
  int n = wanted;
  gs_inps_fcoordinates(c, input, n, x, y, status);
  return status == st_good_value ? n : 0;
}

const std::string ring_help[1] = {"determining the tilt/ beam centre."};
const std::string limit_help[10] = {
    "Click to define one side of the search limit for",
    "the ring profiles. The limit is the same either",
    "side of every ring position.",
    "The rings to be fitted should lie wholly within",
    "their search annuli, and other rings should lie",
    "outside them.",
    "A double ring which lies wholly within the search",
    "region can be fitted, so long as the intensities",
    "of its two components are constant around the",
    "azimuth, or vary together."};
const std::string other_help[4] = {
    "Click on any other rings which are to be used to",
    "fit the tilt and the beam centre. You may go on",
    "without any further rings, but several rings",
    "give a better fit."};

}  // namespace

// Collects the centre, ring and band in local values and copies them out at the very end, so a
// cancelled or failed call leaves the caller's geometry as it was. A call refused by the first
// checks does not set cancel either.
void vso_inp_ellipse(bool full_info, const VsoDataSet& current, float x_pixel_size,
                     float y_pixel_size, int& cancel, float& x_beam, float& y_beam,
                     float& radius_1, float& radius_2, float& angle, float& half_width,
                     int& status) {
  constexpr const char* position = "Subroutine VSO_INP_ELLIPSE V0.13";
  if (st_bad(position, status)) return;
  if (vso_refused_region(current, position, status)) return;
  // The menu works in the pixel sizes of this refinement.
  VsoDataSet c = current;
  c.x_pixel_size = x_pixel_size;
  c.y_pixel_size = y_pixel_size;
  vso_redraw_image(c, status);

  cancel = 0;
  int method = vso_beam_no_change;
  float x0 = x_beam, y0 = y_beam, r1 = radius_1, r2 = radius_2, a = angle, error = 0.0f;
  // The returned method decides how the ring is obtained: an ellipse is used as given, a circle
  // needs its second axis and angle filled in, and the others need a click.
  vso_beamcentre(true, true, full_info, method, x0, y0, r1, r2, a, error, c, status);
  if (status != st_good_value || method == vso_beam_gaussian_failed) {
    cancel = -1;
    return;
  }
  if (method == vso_beam_no_change || method == vso_beam_keyboard) vso_redraw_image(c, status);

  if (method == vso_beam_circle) {
    r2 = r1;
    a = 0.0f;
  } else if (method != vso_beam_ellipse) {
    float cx[1] = {}, cy[1] = {};
    const int n = clicks(c, "CLICK ON POWDER RING TO FIT", ring_help, 1, 1, cx, cy, status);
    if (status != st_good_value) return;
    if (n < 1) {
      cancel = -1;
      return;
    }
    // The click is in pixels and the centre already in metres, so only the click is scaled. With
    // 0.0001 m pixels, a click at (1300, 1400) about a centre at (0.1, 0.1) m is offset by 0.03
    // and 0.04 m, giving a radius of 0.05 m.
    r1 = r2 = std::hypot(cx[0] * x_pixel_size - x0, cy[0] * y_pixel_size - y0);
    a = 0.0f;
  }
  draw_ellipse(x_pixel_size, y_pixel_size, x0, y0, r1, r2, a, red, status);

  float lx[1] = {}, ly[1] = {};
  const int n = clicks(c, "CLICK ON RING PROFILE SEARCH LIMIT", limit_help, 1, 1, lx, ly, status);
  if (status != st_good_value) return;
  if (n < 1) {
    cancel = -1;
    return;
  }
  // The absolute value lets the click fall on either side of the ring: for a radius of 0.05 m,
  // clicks at 0.047 and 0.053 m from the centre both give 0.003 m. For an ellipse the comparison
  // is with radius_1 in every direction, so a click near axis 2 is not measured from the curve
  // itself.
  const float w = std::fabs(std::hypot(lx[0] * x_pixel_size - x0, ly[0] * y_pixel_size - y0) - r1);
  if (full_info) {
    io_write("", status);
    io_write("INFO: The search distance either side of the powder rings (mm) = " +
                 fio_field_f(w * 1000.0f, 7, 3),
             status);
    io_write("INFO: The search distance either side of the powder rings (X-pixels) = " +
                 fio_field_f(w / x_pixel_size, 7, 2),
             status);
  }
  x_beam = x0;
  y_beam = y0;
  radius_1 = r1;
  radius_2 = r2;
  angle = a;
  half_width = w;
}

void vso_inpradia(const VsoDataSet& current, bool full_info, float x_pixel_size,
                  float y_pixel_size, float x_beam, float y_beam, float radius_1,
                  float radius_2, float angle, float half_width, int max_rings, int& num_rings,
                  float* radii, int& status) {
  constexpr const char* position = "Subroutine VSO_INPRADIA V0.7";
  if (st_bad(position, status)) return;
  if (max_rings < 1) return st_set(vso_bad_xdim, position, status);
  // Written as a negation so that a NaN radius is refused too.
  if (!(radius_1 > 0.0f)) return st_set(vso_bad_xreal, position, status);
  const float px = x_pixel_size, py = y_pixel_size, w = half_width;
  draw_ellipse(px, py, x_beam, y_beam, radius_1, radius_2, angle, red, status);
  // Both semi-axes change by the same half-width, so the white curves show the band on either side
  // of the red ring.
  draw_ellipse(px, py, x_beam, y_beam, radius_1 - w, radius_2 - w, angle, white, status);
  draw_ellipse(px, py, x_beam, y_beam, radius_1 + w, radius_2 + w, angle, white, status);

  float cx[max_other_rings] = {}, cy[max_other_rings] = {};
  // One place is kept for the first ring: max_rings of 5 allows four clicks, and max_rings of 1
  // skips the clicks and returns the first ring alone.
  const int most = std::min(max_other_rings, max_rings - 1);
  int n = 0;
  if (most > 0) {
    n = clicks(current, "CLICK ON OTHER RINGS TO USE IN FITTING TILT", other_help, 0, most, cx,
               cy, status);
    if (status != st_good_value) return;
  }
  // The first ring is always entry 0 and the others follow in click order, not sorted by radius.
  // An elliptical first ring is represented by radius_1 alone.
  radii[0] = radius_1;
  for (int k = 0; k < n; ++k)
    radii[k + 1] = std::hypot(cx[k] * px - x_beam, cy[k] * py - y_beam);
  num_rings = n + 1;
  // The results are complete at this point; what follows is only the report.
  if (!full_info) return;
  io_write("", status);
  for (int k = 1; k <= num_rings; ++k)
    io_write("INFO: Radius of powder ring " + fio_field_i(k, 2) + " (mm) = " +
                 fio_field_f(radii[k - 1] * 1000.0f, 10, 3),
             status);
  // Dividing by the X pixel size alone makes these lengths in X-pixels, which differ from Y-pixels
  // when the two sizes are unequal.
  for (int k = 1; k <= num_rings; ++k)
    io_write("INFO: Radius of powder ring " + fio_field_i(k, 2) + " (X-pixels) = " +
                 fio_field_f(radii[k - 1] / px, 10, 3),
             status);
}
