// Flat field from a flood image and a source emission scan.
#include "detector/response/flat_field.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "detector/detector_kept.h"
#include "detector/response/polynomial_fit.h"
#include "formats/dialogues/format_readers.h"
#include "maths/chebyshev.h"
#include "maths/region_extremes.h"
#include "services/pi.h"
#include "services/prompts.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Corrects a region of a flood image in place by multiplying each pixel by a factor looked up by
// its distance from a centre. vso_flatfield drives the work: it reads, sorts and fits the emission
// scan, asks for the geometry, then has vso_profile_length size the profile, vso_calprofile fill
// it and vso_calflatfield apply it. The image is written only in that last step, so an earlier
// return leaves it unchanged. Centre, distance and absorption persist between calls in the kept
// state, while the pixel sizes go back through the reference arguments.
constexpr int max_scan = 3000;
// Also fixes the coefficient table at (200 + 1) x (200 + 1) = 40401 reals. The fit and
// vso_calprofile must be given this same value, because the table and series dimensions are
// derived from it.
constexpr int max_order = 200;

using FlatFieldState = VsoDetectorKept::FlatFieldState;
FlatFieldState& vso_com_flatfield() { return vso_detector_kept().flat_field; }

const std::string explanation[] = {
    "INFO: You are required to input  a  file which contains a list of angles",
    "      and intensities: the emission of the flood-field source as a",
    "      function of angle from its axis. The angles are in degrees, and",
    "      the intensities in any consistent units. Normally the scan runs",
    "      from slightly above 0.0 degrees to about 30 degrees, covering the",
    "      angles which the detector subtends at the source.",
    "",
    "      Values behind the beam-stop should be left out of the file: the",
    "      discontinuity they make spoils the fitting and the interpolation",
    "      of the emission.",
    "",
    "      Other treatments of such scans (smoothing, editing, fitting of",
    "      other functions) are available from the main menu, before the",
    "      scan is saved for this command."};

// True only when the prompt ended with a good status. Callers pass a local copy as value and store
// it after success, so an escape cannot disturb a kept setting.
bool ask_real(bool range_check, float lower, float upper, const char* prompt,
              const std::string& help, const char* error, float& value, int& status) {
  const std::string h[] = {help}, e[] = {error};
  io_inpr(range_check, lower, upper, true, prompt, h, e, value, status);
  return status == st_good_value;
}

}  // namespace

int vso_profile_length(int xstrelm, int ystrelm, int xendelm, int yendelm, float x_centre,
                       float y_centre, float x_pixel_size, float y_pixel_size) {
  // In the metric of the correction itself: Y offsets in X pixels.
  const double aspect = static_cast<double>(y_pixel_size) / x_pixel_size;
  // Distance from a point is greatest over a rectangle at one of its corners, so four pixels are
  // enough. For a region 1..100 by 1..100, centre (50, 50) and square pixels, each offset is 49.5,
  // the largest distance is 70.004 and the result is 71.
  double largest = 0.0;
  for (int cx : {xstrelm, xendelm})
    for (int cy : {ystrelm, yendelm}) {
      // A pixel's centre lies half a pixel below its 1-based number, the same convention as in
      // vso_calflatfield; the two must agree or the profile could be too short.
      const double dx = cx - 0.5 - static_cast<double>(x_centre);
      const double dy = (cy - 0.5 - static_cast<double>(y_centre)) * aspect;
      largest = std::max(largest, std::sqrt(dx * dx + dy * dy));
    }
  // Truncating and adding 1 covers rounding to the nearest: a radius of 70.6 looks up entry 71,
  // which must exist.
  return static_cast<int>(largest) + 1;
}

bool vso_calprofile(float distance, float x_pixel_size, float absorption, float xmin,
                    float xmax, int max_order, int order, const float* emission, int n,
                    float* profile, int& status) {
  if (st_bad("Subroutine VSO_CALPROFILE V0.2", status)) return false;
  // One entry more than the n + 1 radii: entry 0 is the zero angle used for normalising, and
  // radius i stands at i + 1.
  std::vector<float> angle(static_cast<std::size_t>(n) + 2), fitted(angle.size());
  angle[0] = 0.0f;
  for (int i = 0; i <= n; ++i) {
    // Pixel size and distance are both in metres, and the angle is turned into degrees because the
    // scan was fitted in degrees. With 0.0001 m pixels at 0.25 m, radius 1000 gives atan(0.4),
    // about 21.8 degrees.
    const float theta = std::atan2(static_cast<float>(i) * x_pixel_size, distance);
    angle[static_cast<std::size_t>(i) + 1] = theta * 180.0f / vso_pi;
  }
  ma_cal_polynomial(false, xmin, xmax, max_order + 1, order, emission,
                    static_cast<int>(angle.size()), static_cast<int>(angle.size()),
                    angle.data(), fitted.data(), status);
  if (status != st_good_value) return false;
  const float on_axis = fitted[0];
  // The on-axis value is a divisor below. Written as a negated comparison, the test turns away NaN
  // as well as zero and negative values.
  if (!(on_axis > 0.0f) || !std::isfinite(on_axis)) return false;
  // An absorption of 0.0 means no such correction; skipping the term then also avoids dividing 0
  // by 0.
  const bool absorbing = absorption > 0.000001f;
  for (int i = 0; i <= n; ++i) {
    const float theta = std::atan2(static_cast<float>(i) * x_pixel_size, distance);
    const float s = 1.0f / std::cos(theta);
    const float relative = fitted[static_cast<std::size_t>(i) + 1] / on_axis;
    // Returning here leaves the profile filled only up to i - 1, so the caller must discard it.
    if (!(relative > 0.0f) || !std::isfinite(relative)) return false;
    // At 60 degrees s is 2, so a relative emission of 0.5 gives 8 / 0.5 = 16. An absorption of 0.2
    // then multiplies by (1 - 0.8^2) / 0.2 = 1.8, giving 28.8. At radius 0 the factor is 1, apart
    // from rounding.
    float p = s * s * s / relative;
    if (absorbing) p *= (1.0f - std::pow(1.0f - absorption, s)) / absorption;
    profile[i] = p;
  }
  return true;
}

void vso_calflatfield(int xmaxdat, int, int xstrelm, int ystrelm, int xendelm, int yendelm,
                      float x_centre, float y_centre, float x_pixel_size, float y_pixel_size,
                      int n, const float* profile, float* data, int& status) {
  if (st_bad("Subroutine VSO_CALFLATFIELD V0.2", status)) return;
  const int width = xendelm - xstrelm + 1;
  // The X offsets squared, once for every row.
  std::vector<float> dx2(static_cast<std::size_t>(width));
  for (int x = xstrelm; x <= xendelm; ++x) {
    const float dx = (static_cast<float>(x) - x_centre - 0.5f) * x_pixel_size;
    dx2[static_cast<std::size_t>(x - xstrelm)] = dx * dx;
  }
  // Offsets are formed in metres so that unequal X and Y pixel sizes are respected, then divided
  // by the X size because the profile is indexed in X pixels.
  const float inverse = 1.0f / x_pixel_size;
  const int block = row_block_rows(static_cast<std::size_t>(width) * sizeof(float));
  // Both row limits are inclusive. A row changes only its own pixels and reads the shared offsets
  // and profile, so the result does not depend on the order of the blocks.
  for_row_blocks(ystrelm, yendelm, block, [&](int y0, int y1) {
    for (int y = y0; y <= y1; ++y) {
      const float dy = (static_cast<float>(y) - y_centre - 0.5f) * y_pixel_size;
      const float dy2 = dy * dy;
      // Region limits are 1-based and xmaxdat is the full row length in the array, not the region
      // width. The cast comes before the multiplication so that large images do not overflow an
      // int.
      float* row = data + static_cast<std::size_t>(y - 1) * xmaxdat + (xstrelm - 1);
      for (int i = 0; i < width; ++i) {
        const float r = std::sqrt(dx2[static_cast<std::size_t>(i)] + dy2) * inverse;
        // Adding 0.5 before truncation rounds to the nearest, as the radius is never negative: 2.4
        // gives 2 and 2.5 gives 3. The limit n keeps the index inside the n + 1 entries.
        const int k = std::min(static_cast<int>(r + 0.5f), n);
        row[i] *= profile[k];
      }
    }
  });
}

void vso_flatfield(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float*, const float*, float& x_pixel_size, float& y_pixel_size,
                   float* data, int& status) {
  static constexpr const char* position = "Subroutine VSO_FLATFIELD V0.4";
  if (st_bad(position, status)) return;
  FlatFieldState& s = vso_com_flatfield();
  // Only the first call takes the centre from its region; later calls offer the last accepted
  // answers, even for a different region. The absorption is not set here and starts from whatever
  // the state holds.
  if (s.first_use) {
    s.x_centre = static_cast<float>(xstrelm + xendelm) / 2.0f;
    s.y_centre = static_cast<float>(ystrelm + yendelm) / 2.0f;
    s.distance = 0.25f;
    s.first_use = false;
  }

  std::vector<float> angles, intensities, weights, table, residuals, coefficients;
  try {
    angles.resize(max_scan);
    intensities.resize(max_scan);
    weights.resize(max_scan);
    table.resize(static_cast<std::size_t>(max_order + 1) * (max_order + 1));
    residuals.resize(max_order + 1);
    coefficients.resize(max_order + 1);
  } catch (const std::bad_alloc&) {
    io_write("ERROR: No enough virtual memory for operation", status);
    return st_set(io_no_memory, position, status);
  }

  for (const std::string& line : explanation) io_write(line, status);
  int num_points = 0;
  std::string file_name;
  fio_in_freeformat("Enter name of file containing 1-D 2-theta scan of source", max_scan,
                    num_points, angles.data(), intensities.data(), file_name, status);
  if (status != st_good_value) return;
  // The fit takes the first and last angles as its range and needs them ascending, and the file
  // may list them in another order. The intensities are moved together with their angles.
  ma_sort(max_scan, num_points, angles.data(), intensities.data(), status);
  float xmin = 0.0f, xmax = 0.0f;
  int order = 0;
  // An order limit of 0 means no extra limit. The series is meaningful only together with the
  // xmin, xmax and order returned here, so all of them go on to vso_calprofile.
  vso_polynomial(0, max_scan, num_points, angles.data(), intensities.data(), max_order,
                 weights.data(), table.data(), residuals.data(), xmin, xmax, order,
                 coefficients.data(), status);
  if (status != st_good_value) return;
  angles = {};
  intensities = {};
  weights = {};
  table = {};
  residuals = {};

  static const char* real_error = "Must be valid real number";
  // Both coordinates are asked into copies and stored together, so an escape at the second prompt
  // also drops the first answer.
  float x_centre = s.x_centre, y_centre = s.y_centre;
  if (!ask_real(false, 0.0f, 0.0f, "FLAT-FIELD CENTRE X-COORDINATE",
                "Enter X-coordinate of centre flat-field measurement", real_error, x_centre,
                status) ||
      !ask_real(false, 0.0f, 0.0f, "FLAT-FIELD CENTRE Y-COORDINATE",
                "Enter Y-coordinate of centre of flat-field measurement", real_error, y_centre,
                status))
    return;
  s.x_centre = x_centre;
  s.y_centre = y_centre;

  const std::string bangs = "NOTE: !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!! !!!!!!";
  io_write(bangs, status);
  io_write("NOTE: UNITS OF SAMPLE DETECTOR DISTANCE HAVE CHANGED TO MILLIMETRES", status);
  io_write(bangs, status);
  // The state holds metres while the prompt uses millimetres, so the initial 0.25 is offered as
  // 250.
  float millimetres = s.distance * 1000.0f;
  if (!ask_real(true, 0.001f, 1000000.0f, "SAMPLE: DETECTOR DISTANCE (MILLIMETRES)",
                "Enter distance from centre of sample to detector (millimetres)", real_error,
                millimetres, status))
    return;
  s.distance = millimetres / 1000.0f;

  // Each size is handed back as soon as it is accepted, so an escape at the Y prompt leaves the
  // caller with the new X size. The positive lower limit matters because the X size is a divisor
  // later.
  float x_microns = x_pixel_size * 1000000.0f, y_microns = y_pixel_size * 1000000.0f;
  if (!ask_real(true, 0.001f, 10000.0f, "PIXEL X-SIZE (MICRONS)",
                "Enter X-size of one pixel in microns", real_error, x_microns, status))
    return;
  x_pixel_size = x_microns * 0.000001f;
  if (!ask_real(true, 0.001f, 10000.0f, "PIXEL Y-SIZE (MICRONS)",
                "Enter Y-size of one pixel in microns", real_error, y_microns, status))
    return;
  y_pixel_size = y_microns * 0.000001f;

  static const std::string absorption_help[] = {
      "Enter fractional absorption; to be used to calculate off-axis absorption",
      "correction. If no off-axis correction is required enter 0.0. If",
      "off-axis correction is required enter the on-axis axis absorption as a",
      "fraction e.g. If the transmission is 80% enter 0.2 for the absorption."};
  static const std::string absorption_error[] = {real_error};
  float absorption = s.absorption;
  io_inpr(true, 0.0f, 1.0f, true, "ON-AXIS ABSORPTION (FOR OFF-AXIS CORRECTION)",
          absorption_help, absorption_error, absorption, status);
  if (status != st_good_value) return;
  s.absorption = absorption;

  // Must follow the prompts, since the length depends on the centre and pixel sizes just given.
  const int n = vso_profile_length(xstrelm, ystrelm, xendelm, yendelm, s.x_centre, s.y_centre,
                                   x_pixel_size, y_pixel_size);
  std::vector<float> profile;
  try {
    profile.resize(static_cast<std::size_t>(n) + 1);
  } catch (const std::bad_alloc&) {
    io_write("ERROR: No enough virtual memory for operation", status);
    return st_set(io_no_memory, position, status);
  }
  // A false result has two meanings: with a bad status the failure is already recorded there, and
  // with a good one the fitted emission was unusable. The second case is only reported on the
  // terminal, and status stays good.
  if (!vso_calprofile(s.distance, x_pixel_size, s.absorption, xmin, xmax, max_order, order,
                      coefficients.data(), n, profile.data(), status)) {
    if (status != st_good_value) return;
    io_write("ERROR: The fitted source emission is not above zero at every angle of the", status);
    io_write("       region; no correction has been applied", status);
    return;
  }
  vso_calflatfield(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, s.x_centre, s.y_centre,
                   x_pixel_size, y_pixel_size, n, profile.data(), data, status);
  if (status != st_good_value) return;
  io_write("NOTE: Corrected flat-field is in the current data array (don't EXCHANGE)", status);
}
