/*
 * Re-bins a region of a flat detector image into a polar array, with azimuth along the rows and
 * 2-theta or radial distance up the columns. vso_rtheta asks for geometry, bin counts and limits,
 * keeps several answers for the next call, then hands the settled values to vso_rtheta2 and builds
 * the axes and labels from the same widths. vso_rtheta2 spreads every accepted pixel over the bins
 * its extent covers, summing shares in a weight array and shares times value in the result. Unless
 * intensity is conserved, a last pass divides the one by the other, so both arrays must be cleared
 * first and filled together.
 */
#include "diffraction/powder/rtheta_rebin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "diffraction/geometry/geometry_prompts.h"
#include "diffraction/powder/powder_command.h"
#include "diffraction/powder/radial_binning.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

using namespace powder_detail;

namespace {

constexpr int bad_xdim = st_mod_vso + 1;
constexpr int bad_ydim = st_mod_vso + 2;
constexpr int bad_xregion = st_mod_vso + 5;
constexpr int bad_yregion = st_mod_vso + 6;
constexpr int bad_step = st_mod_vso + 14;
constexpr float two_pi = 6.283185f;

// Prompt answers carried from one call to the next as the new defaults. The bin counts are not
// here: they live in the caller's variables.
struct RthetaAnswers {
  bool change_geometry = false;
  bool equal_angle = true;
  bool conserve = true;
  // In metres, so a later change of pixel size alters the number of pixels offered as the default.
  float maximum_radius = 0.0f;
  // In radians; the prompt converts to and from degrees.
  float maximum_2theta = 0.0f;
  bool first_call_done = false;
};
RthetaAnswers& answers() {
  static RthetaAnswers a;
  return a;
}

std::string fixed(float value, int width, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, static_cast<double>(value));
  return text;
}

// Fraction of bin b of an extent lo..hi (width w) whose bins run first..last.
inline float fraction(int b, int first, int last, float lo, float hi, float w) {
  // Bin b covers b - 1 to b. For lo 2.6, hi 4.1 and w 1.5, bins 3, 4 and 5 receive 0.4, 1 and 0.1
  // divided by 1.5, which add up to 1.
  float f;
  if (b == first) {
    f = (static_cast<float>(b) - lo) / w;
  } else if (b == last) {
    f = (hi - static_cast<float>(b - 1)) / w;
  } else {
    f = 1.0f / w;
  }
  // Needed when the whole extent lies in one bin: lo 2.2 and hi 2.6 give (3 - 2.2) / 0.4 = 2 for
  // bin 3, which must count as 1.
  return std::min(1.0f, f);
}

}  // namespace

// Does the transform without prompting. Pixel and region indices are 1-based and inclusive, the
// limit is in radians for equal angle or metres for equal radius, and a bad argument sets status
// before either output array is touched.
void vso_rtheta2(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* data, const bool* mask, bool conserve_intensity, bool equal_angle,
                 float x_beam, float y_beam, float tilt_rotation, float tilt_angle,
                 float x_pixel_size, float y_pixel_size, float sample_distance,
                 bool polarisation, float polarisation_factor, int lorentz_type,
                 float maximum_2theta, float maximum_radius, int xmaxout, int ymaxout,
                 int num_azimuthal, int num_radial, int xmaxwork, int ymaxwork, float* weight,
                 float* result, int& status) {
  static constexpr const char* position = "Subroutine VSO_RTHETA2 V0.10";
  if (st_bad(position, status)) return;
  if (xmaxdat <= 0 || xmaxout <= 0 || xmaxwork <= 0) return st_set(bad_xdim, position, status);
  if (ymaxdat <= 0 || ymaxout <= 0 || ymaxwork <= 0) return st_set(bad_ydim, position, status);
  if (xstrelm < 1 || xendelm < xstrelm || xendelm > xmaxdat)
    return st_set(bad_xregion, position, status);
  if (ystrelm < 1 || yendelm < ystrelm || yendelm > ymaxdat)
    return st_set(bad_yregion, position, status);
  // The bins must fit the result as well as the work array.
  if (num_azimuthal < 1 || num_azimuthal > xmaxwork || num_azimuthal > xmaxout)
    return st_set(bad_xregion, position, status);
  if (num_radial < 1 || num_radial > ymaxwork || num_radial > ymaxout)
    return st_set(bad_yregion, position, status);
  const float limit = equal_angle ? maximum_2theta : maximum_radius;
  // Written as negated comparisons so that a NaN is refused along with zero and negative values.
  if (!(limit > 0.0f) || !(x_pixel_size > 0.0f) || !(y_pixel_size > 0.0f) ||
      !(sample_distance > 0.0f))
    return st_set(bad_step, position, status);

  const int na = num_azimuthal, nr = num_radial;
  // The bin width must equal the radial_width that vso_rtheta derives from the same limit and
  // count, since that one labels the axis.
  const float dr = limit / static_cast<float>(nr);
  const float dphi = two_pi / static_cast<float>(na);
  const RadialGeometry g(tilt_rotation, tilt_angle, x_pixel_size, y_pixel_size, sample_distance,
                         equal_angle, dr, polarisation, polarisation_factor, nr);
  // The two arrays have row lengths of their own: vso_rtheta passes a tightly packed weight array
  // but a result whose rows are xmaxout apart.
  const std::size_t out_stride = static_cast<std::size_t>(xmaxout);
  const std::size_t work_stride = static_cast<std::size_t>(xmaxwork);
  for (int b = 0; b < nr; ++b) {
    // Only the bins in use are cleared; elements of result beyond na or nr keep what they held.
    std::fill_n(result + static_cast<std::size_t>(b) * out_stride, na, 0.0f);
    std::fill_n(weight + static_cast<std::size_t>(b) * work_stride, na, 0.0f);
  }
  io_write("INFO: Starting to transform active data region (this may take some time)", status);
  float minimum = 1.7e38f;
  const int rows = yendelm - ystrelm + 1;
  for (int y = ystrelm; y <= yendelm; ++y) {
    // Pixel y has its centre at y - 0.5, so pixel 1 is centred on 0.5 in beam-centre coordinates.
    const float dy = y_pixel_size * (static_cast<float>(y) - 0.5f - y_beam);
    for (int x = xstrelm; x <= xendelm; ++x) {
      const std::size_t i =
          static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(xmaxdat) + (x - 1);
      // A true mask element excludes the pixel from both the sums and the weights.
      if (mask[i]) continue;
      const float dx = x_pixel_size * (static_cast<float>(x) - 0.5f - x_beam);
      const float r = g.equivalent_radius(dx, dy);
      if (!(r > 0.0f)) continue;  // on the beam centre: no azimuth
      float lo, hi, w;
      if (equal_angle) {
        // The pixel's two radial ends are converted separately because equal steps in radius are
        // not equal steps in angle, so the width in bins shrinks outwards and is recomputed for
        // each pixel.
        lo = std::atan2(r - g.pixel_radius, sample_distance) / dr;
        hi = std::atan2(r + g.pixel_radius, sample_distance) / dr;
        w = hi - lo;
      } else {
        lo = (r - g.pixel_radius) / dr;
        hi = (r + g.pixel_radius) / dr;
        w = g.radial_width;
      }
      // Converting a non-finite float to int is undefined, and w is a divisor in fraction, so such
      // pixels are dropped here.
      if (!std::isfinite(lo) || !std::isfinite(hi) || !(w > 0.0f)) continue;
      if (lo >= static_cast<float>(nr)) continue;
      // The extent is bounded before the casts to keep them within int range. The bounds lie
      // outside 1..nr on purpose: with hi = nr + 0.5, last becomes nr + 1, and bin nr is then
      // treated as a fully covered inner bin.
      const int first = static_cast<int>(std::max(lo, -2.0f)) + 1;
      const int last = static_cast<int>(std::min(hi, static_cast<float>(nr) + 1.0f)) + 1;
      // Only the loop range is clipped; first and last stay unclipped for fraction, so the share
      // falling beyond the last bin is lost instead of being piled into it.
      const int b0 = std::max(1, first), b1 = std::min(last, nr);
      if (b0 > b1) continue;

      float value = data[i];
      if (polarisation && (std::fabs(dx) > 1.0e-6f || std::fabs(dy) > 1.0e-6f)) {
        const float d2 = sample_distance * sample_distance;
        // The squared cosine of the scattering angle. With r equal to the distance it is 0.5; a
        // polarisation factor of 1 then gives p = 0.5 at azimuth 0 and p = 1 at 90 degrees.
        const float cos2 = d2 / (d2 + r * r);
        const float p = 0.5f * (1.0f + cos2 - polarisation_factor *
                                                  std::cos(2.0f * std::atan2(dy, dx)) *
                                                  (1.0f - cos2));
        minimum = std::min(minimum, p);
        value /= p;
      }
      float phi = 0.0f;
      // atan2 returns -pi to pi, and negative angles are moved up a turn so that azimuth bins
      // count from 0.
      if (std::fabs(dx) >= 1.0e-8f || std::fabs(dy) >= 1.0e-8f) phi = std::atan2(dy, dx);
      if (phi < 0.0f) phi += two_pi;
      // Half the angle the pixel subtends at the beam centre, as arc over radius. For a pixel
      // radius of 0.5 and r of 10 in the same units, h is 0.05 and the pixel spans about 2.9 bins
      // of 2 degrees.
      const float h = g.pixel_radius / r;
      const float lo_a = (phi - h) / dphi, hi_a = (phi + h) / dphi;
      const float w_a = hi_a - lo_a;
      // Close to the centre the extent can exceed a full turn, or be too large to cast. The pixel
      // is then shared equally among all azimuth bins, so none is visited twice; the negated test
      // also catches a NaN width.
      const bool whole_turn = !(w_a < static_cast<float>(na));
      const int first_a = whole_turn ? 1 : static_cast<int>(lo_a) + 1;
      const int last_a = whole_turn ? na : static_cast<int>(hi_a) + 1;
      for (int b = b0; b <= b1; ++b) {
        const float fr = fraction(b, first, last, lo, hi, w);
        float* wrow = weight + static_cast<std::size_t>(b - 1) * work_stride;
        float* rrow = result + static_cast<std::size_t>(b - 1) * out_stride;
        for (int a = first_a; a <= last_a; ++a) {
          const float fa =
              whole_turn ? 1.0f / static_cast<float>(na) : fraction(a, first_a, last_a, lo_a, hi_a, w_a);
          // Azimuth is cyclic: with 180 bins, a = 181 goes to bin 1 and a = 0 to bin 180. The
          // remainder of a negative number is not positive in C++, hence the correction.
          int k = a % na;
          if (k <= 0) k += na;
          // The same share goes into both sums, which is what makes their quotient a weighted mean
          // of the pixel values.
          const float f = fr * fa;
          wrow[k - 1] += f;
          rrow[k - 1] += value * f;
        }
      }
    }
    const int done = y - ystrelm + 1;
    if (done % progress_rows == 0) {
      char line[80];
      std::snprintf(line, sizeof line, "INFO: Number of rows treated = %6d (%3d%%)", done,
                    static_cast<int>(100.0f * static_cast<float>(done) / static_cast<float>(rows)));
      io_write(line, status);
    }
  }
  if (polarisation) {
    write_minimum_factor(minimum, status);
    io_write("INFO: (The reciprocal value is applied to the data.)", status);
  }
  // Conserved output is the plain sum of shares, so neither the division nor the Lorentz factor
  // below is applied to it.
  if (conserve_intensity) return;
  for (int b = 1; b <= nr; ++b) {
    float* wrow = weight + static_cast<std::size_t>(b - 1) * work_stride;
    float* rrow = result + static_cast<std::size_t>(b - 1) * out_stride;
    float factor = 1.0f;
    // This factor is used only for equal-angle bins with type 1. It is one over the cubed cosine,
    // so an angle of 60 degrees multiplies the mean by 8.
    if (equal_angle && lorentz_type == 1) {
      const float c = std::cos(static_cast<float>(b - 1) * dr);
      factor = 1.0f / (c * c * c);
    }
    // Bins that collected no more than a hundredth of a pixel are set to 0, which avoids dividing
    // by zero or by a tiny, poorly determined weight.
    for (int a = 0; a < na; ++a) rrow[a] = wrow[a] > 0.01f ? rrow[a] / wrow[a] * factor : 0.0f;
  }
}

// Interactive front end of vso_rtheta2. The geometry, polarisation and bin-count arguments are
// references and carry the user's changes back to the caller; axes and labels are filled only
// after the transform has succeeded.
void vso_rtheta(const std::string& title, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                int xendelm, int yendelm, const float* data, const bool* mask,
                float& x_pixel_size, float& y_pixel_size, int xmaxout, int ymaxout,
                float& sample_distance, bool& polarisation, float& polarisation_factor,
                int& lorentz_type, float& x_beam, float& y_beam, float& tilt_rotation,
                float& tilt_angle, int& num_azimuthal, int& num_radial, float* x_values,
                float* y_values, float* result, float& azimuth_width, float& radial_width,
                std::string& result_title, std::string& result_xlabel,
                std::string& result_ylabel, int& status) {
  static constexpr const char* position = "Subroutine VSO_RTHETA V0.9";
  if (st_bad(position, status)) return;
  if (xmaxdat <= 0 || xmaxout <= 0 || ymaxout <= 0) return st_set(bad_xdim, position, status);
  if (ymaxdat <= 0) return st_set(bad_ydim, position, status);
  if (xstrelm < 1 || xendelm < xstrelm || xendelm > xmaxdat)
    return st_set(bad_xregion, position, status);
  if (ystrelm < 1 || yendelm < ystrelm || yendelm > ymaxdat)
    return st_set(bad_yregion, position, status);
  // A reference, not a copy: answers already given stay as defaults even if a later prompt ends
  // the call.
  RthetaAnswers& kept = answers();

  io_write(" ", status);
  io_write("WARNING : This option is still in a developmental stage ", status);
  io_write("          User input will change, check results carefully", status);
  io_write(" ", status);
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
  const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};
  const std::string in_range[] = {"Must be within given range"};
  const std::string change_help[] = {"YES: to specific new values for parameters"};
  io_inpl(true, false, true, true, "CHANGE BEAM CENTRE AND/OR TILT VALUES", change_help, yes_no,
          kept.change_geometry, status);
  if (status != st_good_value) return;
  if (kept.change_geometry) {
    vso_inp_beamcentre(false, x_beam, y_beam, status);
    vso_inp_pixelsizes(false, x_pixel_size, y_pixel_size, status);
    vso_inp_sampledistance(false, sample_distance, status);
    vso_inp_detectortilt(false, tilt_rotation, tilt_angle, status);
  }
  vso_inp_polarisation(polarisation, polarisation_factor, lorentz_type, status);
  if (status != st_good_value) return;

  const int width = xendelm - xstrelm + 1, height = yendelm - ystrelm + 1;
  // Set once per run, after the geometry prompts so that the accepted pixel size and distance are
  // used. The radius is half the region's diagonal: 2048 by 2048 pixels give 1448 radial bins,
  // about 0.145 m at 100 microns per pixel.
  if (!kept.first_call_done) {
    num_azimuthal = 180;
    num_radial = static_cast<int>(std::lround(
        std::sqrt(std::pow(width * 0.5, 2.0) + std::pow(height * 0.5, 2.0))));
    kept.maximum_radius = x_pixel_size * static_cast<float>(num_radial);
    kept.maximum_2theta = std::atan2(kept.maximum_radius, sample_distance);
    kept.first_call_done = true;
  }
  const std::string angle_help[] = {
      "Enter: \"YES\" if you want to produce a 1-D scan as a function of equal",
      "       angle pixels.",
      "       \"NO\" if you want to produce a 1-D scan as a function of equal",
      "        radial distance pixels (on an orthogonal detector).",
      "(The two are not the same.)",
      "The best choice will depend on the capabilities on any further",
      "processing software. e.g. If a Rietveld program requires equal angle",
      "pixels then this is clearly the choice. If either type of scan may be",
      "treated then the equal radial re-binning is probably perferable."};
  io_inpl(true, false, true, true, "PRODUCE EQUAL ANGLE PIXEL SCAN", angle_help, yes_no,
          kept.equal_angle, status);
  const std::string bins_help[] = {
      "The active data region, with the exception of masked-off areas is",
      "rebinned to a azimuth/radial binned array. Where each pixel represents",
      "an equal angular/radial area. You may chose the number of azimuth and",
      "radial bins to be used."};
  // The defaults are held to what the result arrays can take.
  const int max_a = std::min(xmaxdat, xmaxout), max_r = std::min(ymaxdat, ymaxout);
  num_azimuthal = std::clamp(num_azimuthal, 1, max_a);
  num_radial = std::clamp(num_radial, 1, max_r);
  io_inpi(true, 1, max_a, true, "NUMBER OF AZIMUTH BINS", bins_help, in_range, num_azimuthal,
          status);
  if (status != st_good_value) return;
  if (kept.equal_angle) {
    io_inpi(true, 1, max_r, true, "NUMBER OF 2-THETA ANGLE BINS", bins_help, in_range,
            num_radial, status);
    // The kept limit is forced into the prompt's own range, so the default offered is one the
    // prompt allows.
    float limit = std::clamp(kept.maximum_2theta * 180.0f / pi, 0.0f, 90.0f);
    const std::string help[] = {"Enter the maximum 2-theta angle (degrees)",
                                "for the output re-binned region."};
    io_inpr(true, 0.0f, 90.0f, true, "MAXIMUM 2-THETA LIMIT (DEGREES)", help, in_range, limit,
            status);
    if (status != st_good_value) return;
    kept.maximum_2theta = limit * pi / 180.0f;
    radial_width = kept.maximum_2theta / static_cast<float>(num_radial);
  } else {
    io_inpi(true, 1, max_r, true, "NUMBER OF RADIAL DISTANCE BINS", bins_help, in_range,
            num_radial, status);
    // The longer side of the region, in pixels, is the largest radius accepted.
    const float upper = static_cast<float>(std::max(width, height));
    float limit = std::clamp(kept.maximum_radius / x_pixel_size, 1.0f, upper);
    const std::string help[] = {"Enter the maximum radial distance (X-pixel units)",
                                "for the output re-binned region."};
    io_inpr(true, 1.0f, upper, true, "MAXIMUM RADIAL LIMIT (X PIXELS)", help, in_range, limit,
            status);
    if (status != st_good_value) return;
    kept.maximum_radius = limit * x_pixel_size;
    radial_width = kept.maximum_radius / static_cast<float>(num_radial);
  }
  // In radians, like the equal-angle radial_width, whereas the axis values below are in degrees.
  azimuth_width = two_pi / static_cast<float>(num_azimuthal);
  const std::string conserve_help[] = {
      "The total integrated intensity in the transformed region can be",
      "preserved by answering \"YES\". The integrated intensity in defined",
      "azimuthal/radial regions should also be approximately preserved.",
      "However, for producing a number of 2 theta scans, it is probably better",
      "not to preserve total intensity. Answering \"NO\" means that each output",
      "pixel is normalised by the number of input pixels"};
  io_inpl(true, false, true, true, "CONSERVE INTEGRATED INTENSITY", conserve_help, yes_no,
          kept.conserve, status);
  if (status != st_good_value) return;

  // Sized from the final bin counts, so it has to follow the prompts; the same counts are passed
  // on as its dimensions.
  std::vector<float> weight(static_cast<std::size_t>(num_azimuthal) *
                            static_cast<std::size_t>(num_radial));
  vso_rtheta2(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, mask, kept.conserve,
              kept.equal_angle, x_beam, y_beam, tilt_rotation, tilt_angle, x_pixel_size,
              y_pixel_size, sample_distance, polarisation, polarisation_factor, lorentz_type,
              kept.maximum_2theta, kept.maximum_radius, xmaxout, ymaxout, num_azimuthal,
              num_radial, num_azimuthal, num_radial, weight.data(), result, status);
  if (status != st_good_value) return;
  // Axis values are bin centres: 180 bins give 1, 3, 5 and so on up to 359 degrees.
  for (int a = 1; a <= num_azimuthal; ++a)
    x_values[a - 1] = (static_cast<float>(a) - 0.5f) * 360.0f / static_cast<float>(num_azimuthal);
  for (int b = 1; b <= num_radial; ++b) {
    const float centre = (static_cast<float>(b) - 0.5f) * radial_width;
    // Converts radians to degrees or metres to millimetres, in step with the label chosen below.
    y_values[b - 1] = kept.equal_angle ? centre * 180.0f / pi : centre * 1000.0f;
  }
  result_title = used_text(title) +
                 (kept.equal_angle ? ": Azimuth/2-theta" : ": Azimuth/Radial Distance");
  result_xlabel = "Azimuth (Degrees)";
  result_ylabel = kept.equal_angle ? "2-Theta Angle (Degrees)" : "Radial Distance (mm)";
}
