/*
 * Computes powder diffraction images pixel by pixel, either by spreading a 2-theta scan over a
 * flat, possibly tilted detector or by adding a Gaussian ring to an existing image. The form
 * routine turns the user's entries into metres and radians, stores them in the caller's geometry
 * and hands a request to the simulation, which reads the scan from the current data and writes the
 * image into the memory. Both drawing routines take pixel centres at half-integers and array
 * elements from 1. The simulation makes its checks before its first write, so a refused request
 * leaves the memory as it was.
 */
#include "diffraction/simulation/powder_simulation.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

#include "diffraction/integration/cake_kernel_terms.h"
#include "gui/form_rows.h"
#include "gui/forms.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "maths/profiles_1d.h"
#include "services/pi.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr float pi = vso_pi;

}  // namespace

void vso_simulate_powder_rings(const VsoGeometry& geometry, const VsoRingsRequest& request,
                               const VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_SIMULATE_POWDER_RINGS V0.1";
  if (st_bad(position, status)) return;
  const VsoDataSet& c = current;
  VsoDataSet& m = memory;
  const int x0 = request.xstrelm, y0 = request.ystrelm;
  const int x1 = request.xendelm, y1 = request.yendelm;
  // The scan, then the output region: the memory's own arrays must hold it.
  if (vso_rebin_region_refused(position, c.xmaxdat, c.ymaxdat, c.xmaxdat, c.ymaxdat,
                               c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, status))
    return;
  // This comes before the output region check because the arrays are written directly below; the
  // routine allocates nothing itself.
  if (m.data == nullptr || m.x_axis == nullptr || m.y_axis == nullptr)
    return st_set(vso_no_memory, position, status);
  if (vso_rebin_region_refused(position, m.xmaxdat, m.ymaxdat, m.xmaxdat, m.ymaxdat, x0, y0, x1,
                               y1, status))
    return;
  // Two scan points at least: each pixel's value lies between a pair.
  if (c.xendelm == c.xstrelm) return st_set(vso_bad_xregion, position, status);
  // Written as "not greater than zero" so that a NaN is refused as well; a plain "<= 0" test would
  // let it through to the divisions and the axis search.
  if (!(request.x_pixel_size > 0.0f) || !(request.y_pixel_size > 0.0f) ||
      !(geometry.distance > 0.0f))
    return st_set(vso_bad_xreal, position, status);

  const float x_pixel_size = request.x_pixel_size, y_pixel_size = request.y_pixel_size;
  const float x_beam = geometry.x_beam, y_beam = geometry.y_beam;
  const bool polarisation = request.polarisation;
  const float factor = request.polarisation_factor;
  const int xstrelm = c.xstrelm, xendelm = c.xendelm;
  const float* x_axis = c.x_axis;
  // The tilt plane turned by minus the rotation, as the re-binning turns it.
  const float cos_r = std::cos(geometry.tilt_rotation), sin_r = -std::sin(geometry.tilt_rotation);
  const float cos_t = std::cos(geometry.tilt_angle), sin_t = std::sin(geometry.tilt_angle);
  const float d = geometry.distance, d2 = d * d;
  // Points at element 1 of the scan's row, not at its first used element, so scan[i - 1] and
  // x_axis[i - 1] belong to the same 1-based element i. The cast comes before the product so that
  // a large image does not overflow an int.
  const float* scan = c.data + static_cast<std::size_t>(c.ystrelm - 1) * c.xmaxdat;
  const int rows_total = y1 - y0 + 1;
  // Bands of 500 rows, so that the progress lines come in order; the rows
  // of a band run on several cores, each with its own scan bracket.
  for (int band = y0; band <= y1; band += 500) {
    // For rows 1 to 1200 the bands are 1..500, 501..1000 and 1001..1200; the last is cut at the
    // region's end.
    const int band_end = std::min(y1, band + 499);
    // The blocks share read-only values and write separate rows of the memory, so they need no
    // locking. Keep status and other shared variables out of this body, or the blocks would race
    // on them.
    for_row_blocks(band, band_end, 16, [&](int r0, int r1) {
      // Element number of the bracket's lower point, kept within xstrelm..xendelm - 1 so that lo +
      // 1 is still a scan point. It belongs to the block: shared between threads, it could move
      // between the search and the interpolation.
      int lo = xstrelm;
      for (int y = r0; y <= r1; ++y) {
        // Pixel 1 covers 0 to 1, so its centre is 0.5. With y_beam = 100.5, row 101 has offset 0
        // and row 102 has an offset of one pixel size.
        const float dy = y_pixel_size * ((static_cast<float>(y) - 0.5f) - y_beam);
        float* out = m.data + static_cast<std::size_t>(y - 1) * m.xmaxdat;
        for (int x = x0; x <= x1; ++x) {
          const float dx = x_pixel_size * ((static_cast<float>(x) - 0.5f) - x_beam);
          float u = 0.0f, v = 0.0f;
          vso_tilt_plane(cos_r, sin_r, dx, dy, u, v);
          const float r = std::sqrt(vso_radius_ratio_squared_cosine_after(u, v, cos_t, sin_t, d));
          // r is tan 2theta with the tilt already taken in, so rr is the radius at which the same
          // ray would meet an untilted detector at distance d. With d = 0.1 and r = 0.5, rr is
          // 0.05 and the angle about 26.57 degrees, the unit of the scan's axis.
          const float rr = d * r;
          const float angle = std::atan2(rr, d) * 180.0f / pi;
          // The bracket lo, lo + 1 carried from the last pixel: neighbouring
          // pixels have close angles, so it moves a step or two.
          while (lo > xstrelm && x_axis[lo - 1] > angle) --lo;
          while (lo < xendelm - 1 && x_axis[lo] <= angle) ++lo;
          // Inside the scan the two loops leave x_axis[lo - 1] <= angle < x_axis[lo], which relies
          // on an increasing axis. Outside it the bracket stops at an end pair and would
          // extrapolate, so the end values are taken by separate tests; an angle equal to the last
          // axis value belongs to the upper one.
          float value;
          if (angle < x_axis[xstrelm - 1]) {
            value = scan[xstrelm - 1];
          } else if (angle >= x_axis[xendelm - 1]) {
            value = scan[xendelm - 1];
          } else {
            const float xl = x_axis[lo - 1], xh = x_axis[lo];
            // Each point is weighted by the distance to the other one. For values 100 at 10.0 and
            // 200 at 10.2, an angle of 10.05 gives (100 * 0.15 + 200 * 0.05) / 0.2 = 125. Two
            // equal axis values cannot divide by zero here, as the bracket needs xl <= angle < xh.
            value = (scan[lo - 1] * (xh - angle) + scan[lo] * (angle - xl)) / (xh - xl);
          }
          const float cos_two_theta = std::cos(angle * pi / 180.0f);
          // The solid angle of a pixel on a flat detector square to the beam falls as cos^3: two
          // powers from the longer path and one from the slanting incidence. At 2theta = 60
          // degrees the value is multiplied by 0.125.
          value *= cos_two_theta * cos_two_theta * cos_two_theta;
          if (polarisation) {
            const float cos2 = vso_cos2_two_theta(d2, rr);
            // The factor is multiplied in, because the effect is being put into the image and not
            // corrected out of it. The azimuth comes from dx and dy, not from u and v, since the
            // polarisation refers to the image's horizontal axis and not to the tilt plane. With F
            // = 1 and 2theta = 45 degrees the formula gives 0.5 along X and 1 along Y.
            value *= vso_polarisation_divisor(cos2, std::cos(2.0f * std::atan2(dy, dx)), factor);
          }
          out[x - 1] = value;
        }
      }
    });
    // Rows finished since y0, reported after the band's blocks have run. Of 1200 rows, 500 (41%)
    // and 1000 (83%) are reported; the final 1200 is no multiple of 500 and gives no line.
    const int done = band_end - y0 + 1;
    if (done % 500 == 0) {
      char line[80];
      std::snprintf(line, sizeof line, "INFO: Number of rows treated = %6d (%3d%%)", done,
                    static_cast<int>(static_cast<float>(done) * 100.0f /
                                     static_cast<float>(rows_total)));
      io_write(line, status);
    }
  }
  m.xstrelm = x0;
  m.ystrelm = y0;
  m.xendelm = x1;
  m.yendelm = y1;
  m.x_pixel_size = x_pixel_size;
  m.y_pixel_size = y_pixel_size;
  // The counts run from element 1, so they equal the region's end and not its width.
  m.xnumdat = x1;
  m.ynumdat = y1;
  // Filled from element 1 even when the region starts later, so elements before x0 have
  // coordinates too. The values are pixel centres in the same units as the beam centre.
  for (int i = 1; i <= x1; ++i) m.x_axis[i - 1] = static_cast<float>(i) - 0.5f;
  for (int j = 1; j <= y1; ++j) m.y_axis[j - 1] = static_cast<float>(j) - 0.5f;
  m.title = c.title;
  m.xlabel = "X-direction";
  m.ylabel = "Y-direction";
  m.defined = true;
}

void vso_2thetatorings(VsoGeometry& geometry, bool& polarisation, float& polarisation_factor,
                       const VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_2THETATORINGS V0.4";
  if (!vso_dimensions_ok(position, current, status)) return;
  const int xmaxdat = current.xmaxdat, ymaxdat = current.ymaxdat;
  // Needs at least three elements along X and accepts up to two rows, of which the simulation
  // reads row ystrelm. The refusal is a warning on the terminal and sets no error status.
  if (current.xendelm - current.xstrelm < 2 || current.yendelm - current.ystrelm > 1) {
    io_write("WARNING: The 2-theta scan needs to be defined in the X-direction", status);
    io_write("         whereas the input data appears to be defined in the", status);
    io_write("         Y-direction. Maybe you need to use the \"TRANSPOSE\" command", status);
    io_write("         in the keyboard interface main menu.", status);
    return;
  }

  // The rows are read back below by their position, 0 to 12, so inserting or moving one means
  // renumbering those reads. Values are offered in microns, millimetres and degrees and turned
  // back afterwards. The beam centre rows carry no limits, as the beam may lie outside the image.
  std::array<GsFormRow, 13> form = {
      gs_integer_row("X-START PIXEL", "X-PIXEL FOR START OF OUTPUT REGION",
                     "Enter X-pixel number for start of output region", true, 1, xmaxdat, 1),
      gs_integer_row("Y-START PIXEL", "Y-PIXEL FOR START OF OUTPUT REGION",
                     "Enter Y-pixel number for start of output region", true, 1, ymaxdat, 1),
      gs_integer_row("X-END PIXEL", "X-PIXEL FOR END OF OUTPUT REGION",
                     "Enter X-pixel number for end of output region", true, 1, xmaxdat, xmaxdat),
      gs_integer_row("Y-END PIXEL", "Y-PIXEL FOR END OF OUTPUT REGION",
                     "Enter Y-pixel number for end of output region", true, 1, ymaxdat, ymaxdat),
      gs_real_row("X-PIXEL SIZE", "X-PIXEL SIZE (HORIZONTAL) IN MICRONS",
                  "Enter size of pixel in the X-direction (horizontal) in microns", true, 0.001f,
                  1.0e6f, memory.x_pixel_size * 1.0e6f),
      gs_real_row("Y-PIXEL SIZE", "Y-PIXEL SIZE (VERTICAL) IN MICRONS",
                  "Enter size of pixel in the Y-direction (vertical) in microns", true, 0.001f,
                  1.0e6f, memory.y_pixel_size * 1.0e6f),
      gs_logical_row("POLARISATION", "APPLY POLARISATION EFFECT",
                     "Enter \"YES\" to apply polarisation effect", polarisation),
      gs_real_row("FACTOR", "POLARISATION FACTOR",
                  "Enter ratio of horizontal to vertical polarisation ((I_h - I_v) / (I_h", true,
                  -1.0f, 1.0f, polarisation_factor),
      gs_real_row("DISTANCE", "SAMPLE TO \"DETECTOR\" DISTANCE (MM)",
                  "Enter sample to detector distance (mm)", true, 0.1f, 10000.0f,
                  geometry.distance * 1000.0f),
      gs_real_row("X-BEAM CENTRE", "X-PIXEL COORDINATE OF DIRECT BEAM",
                  "Enter X-pixel coordinate of centre of the direct beam", false, 0.0f, 0.0f,
                  geometry.x_beam),
      gs_real_row("Y-BEAM CENTRE", "Y-PIXEL COORDINATE OF DIRECT BEAM",
                  "Enter Y-pixel coordinate of centre of the direct beam", false, 0.0f, 0.0f,
                  geometry.y_beam),
      gs_real_row("TILT PLANE", "ROTATION ANGLE OF PLANE OF TILT (DEGREES)",
                  "Enter rotation angle anti-clockwise from the X-axis of the plane of ti", true,
                  -360.0f, 360.0f, geometry.tilt_rotation * 180.0f / pi),
      gs_real_row("TILT", "TILT ANGLE OF DETECTOR (DEGREES)",
                  "Enter angle of tilt of the detector  in the tilt plane (degrees)", true,
                  -90.0f, 90.0f, geometry.tilt_angle * 180.0f / pi)};
  const std::string form_title[] = {"CONTROL OF POWDER PATTERN", "SIMULATION FROM A 2-THETA SCAN"};
  const std::string form_help[] = {"HELP TEXT; NOT YET AVAILABLE"};
  int result = 0;
  gs_form_rows(form_title, form_help, form, result, status);
  // Leaves before the geometry and polarisation arguments are assigned, so cancelling keeps the
  // caller's values.
  if (status != st_good_value || result == -1) return;
  VsoRingsRequest request;
  request.xstrelm = form[0].integer_value;
  request.ystrelm = form[1].integer_value;
  request.xendelm = form[2].integer_value;
  request.yendelm = form[3].integer_value;
  // Tested before the remaining answers are stored, for the same reason as the cancel test. Equal
  // start and end pass, giving an output one pixel wide or high.
  if (request.xendelm < request.xstrelm || request.yendelm < request.ystrelm) {
    io_write("WARNING: The end of the output region lies before its start; nothing simulated",
             status);
    return;
  }
  request.x_pixel_size = form[4].real_value / 1.0e6f;
  request.y_pixel_size = form[5].real_value / 1.0e6f;
  // Stored in the caller's variable as well as in the request, so the next form offers it again.
  // These answers stay stored even if the simulation then refuses the request.
  request.polarisation = polarisation = form[6].logical_value;
  request.polarisation_factor = polarisation_factor = form[7].real_value;
  geometry.distance = form[8].real_value / 1000.0f;
  geometry.x_beam = form[9].real_value;
  geometry.y_beam = form[10].real_value;
  geometry.tilt_rotation = form[11].real_value * pi / 180.0f;
  geometry.tilt_angle = form[12].real_value * pi / 180.0f;

  const std::string working[] = {"WORKING: SIMULATING PATTERN",
                                 "NOTE: ORIGINAL DATA STORED IN THE MEMORY"};
  gs_fprompt(working, status);
  gs_update(status);
  vso_simulate_powder_rings(geometry, request, current, memory, status);
}

// Adds to the pixels already in data, so several calls build up a pattern of rings. two_theta and
// the tilt angles are in radians, unlike the degrees of a scan axis; width is a length on the
// detector in the units of the pixel sizes and the distance.
void vso_addpowderring(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                       int yendelm, float x_pixel_size, float y_pixel_size, float x_beam,
                       float y_beam, float sample_distance, float two_theta, float intensity,
                       float width, float tilt_rotation, float tilt_angle, float* data,
                       int& status) {
  static constexpr const char* position = "Subroutine VSO_ADDPOWDERRING V0.2";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(ma_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(ma_bad_ydim, position, status);
  if (xstrelm < 1 || xendelm < xstrelm || xendelm > xmaxdat)
    return st_set(ma_bad_xregion, position, status);
  if (ystrelm < 1 || yendelm < ystrelm || yendelm > ymaxdat)
    return st_set(ma_bad_yregion, position, status);
  if (!(width > 0.0f) || !(x_pixel_size > 0.0f) || !(y_pixel_size > 0.0f))
    return st_set(ma_bad_xreal, position, status);
  const float t = std::tan(two_theta);
  const float c = std::cos(tilt_rotation), s = std::sin(tilt_rotation);
  const float sin_t = std::sin(tilt_angle), cos_t = std::cos(tilt_angle);
  // Squaring the ring condition sqrt(u^2 cos^2 T + v^2) = t (D + u sin T) and collecting terms
  // gives a u^2 + b u - v^2 = -(D t)^2, with a and b as here. They hold for the whole ring, so
  // they are worked out once before the loops.
  const float a = t * t * sin_t * sin_t - cos_t * cos_t;
  const float b = 2.0f * sample_distance * t * t * sin_t;
  const float ring = sample_distance * t;
  for (int y = ystrelm; y <= yendelm; ++y) {
    const float dy = y_pixel_size * ((static_cast<float>(y) - 0.5f) - y_beam);
    float* row = data + static_cast<std::size_t>(y - 1) * xmaxdat;
    for (int x = xstrelm; x <= xendelm; ++x) {
      const float dx = x_pixel_size * ((static_cast<float>(x) - 0.5f) - x_beam);
      const float u = c * dx + s * dy, v = c * dy - s * dx;
      const float f = a * u * u + b * u - v * v;
      // On the ring |f| equals ring squared, so the difference is zero there; without tilt f is
      // -(u^2 + v^2) and its root is the plain radius. With ring 0.05 and width 0.0002, a radius
      // of 0.0505 gives 2.5 widths and is drawn, while 0.0512 gives 6 and is left untouched.
      const float distance = std::fabs(std::sqrt(std::fabs(f)) - ring) / width;
      if (distance <= 5.0f) row[x - 1] += intensity * ma_gaussian(distance, 1, status);
    }
  }
}
