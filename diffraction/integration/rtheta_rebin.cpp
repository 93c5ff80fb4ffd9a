/*
 * Re-bins a detector region into azimuth against 2-theta or radius, with vso_rtheta holding the
 * dialogue and vso_rtheta2 doing the arithmetic. For each row rtheta_row_geometry turns the
 * unmasked pixels into extents measured in bins, and share_wave then spreads each pixel's value
 * and weight over the bins it overlaps. The two stages run side by side on alternating buffers,
 * yet one block adds all the sums in row order. Means are formed once every row is shared. The
 * command keeps its answers between calls and fills the memory data set only after the re-binning
 * has succeeded.
 */
#include "diffraction/integration/rtheta_rebin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <new>
#include <vector>

#include "diffraction/diffraction_kept.h"
#include "diffraction/integration/cake_kernel_terms.h"
#include "diffraction/integration/powder_command.h"
#include "diffraction/integration/radial_binning.h"
#include "diffraction/integration/radial_command.h"
#include "services/pi.h"
#include "services/prompts.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

using namespace powder_detail;

namespace {

constexpr int bad_step = vso_bad_yrelation;
constexpr float two_pi = vso_two_pi;

using RthetaAnswers = VsoDiffractionKept::RthetaKept;
// Returns a reference to the kept record, so whatever the command assigns through it is the
// default of the next call, even when a later prompt is cancelled.
RthetaAnswers& answers() { return vso_diffraction_kept().rtheta; }

// What R/THETA's per-pixel geometry depends on.
struct RthetaFrame {
  // Held by reference, so the RadialFrame must outlive this struct. The row routine takes the
  // struct as const, which lets several threads read it at once.
  const RadialFrame& g;
  int xmaxdat, xstrelm, xendelm;
  const float* data;
  const bool* mask;
  bool equal_angle, polarisation;
  float polarisation_factor, x_pixel_size, y_pixel_size, x_beam, y_beam, d2, dr, dphi;
  int na, nr;
};

// A pixel that reaches a bin: its radial and azimuthal extents (bin units),
// their bins, and its value with the polarisation correction.
struct RthetaPixel {
  float lo, hi, w, lo_a, hi_a, w_a, value;
  // first and last span the whole radial extent and may lie outside 1..nr, because the shares are
  // reckoned from them; b0 and b1 are the same span cut to the bins that exist. The azimuth span
  // is not cut but wrapped when it is shared.
  int first, last, b0, b1, first_a, last_a;
  bool whole_turn;
};

// Rows whose geometry is worked out together: two a thread, so that the
// pixels of a wave stay in the cache until they are shared.
int wave_rows_for_threads() { return 2 * row_block_threads(); }

// The pixels of row y that reach a bin, in column order; returns the least
// polarisation divisor among them (1.7e38 for none).
float rtheta_row_geometry(const RthetaFrame& f, int y, std::vector<RthetaPixel>& out) {
  // Clearing keeps the vector's capacity, so later waves reuse the storage of earlier ones.
  out.clear();
  const RadialFrame& g = f.g;
  float minimum = 1.7e38f;
  // Pixel y spans y - 1 to y, so its centre is at y - 0.5. With the beam at 512.0, pixel 513 lies
  // half a pixel from it towards +Y.
  const float dy = f.y_pixel_size * (static_cast<float>(y) - 0.5f - f.y_beam);
  const std::size_t row = static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(f.xmaxdat);
  for (int x = f.xstrelm; x <= f.xendelm; ++x) {
    const std::size_t i = row + static_cast<std::size_t>(x - 1);
    if (f.mask[i]) continue;
    const float dx = f.x_pixel_size * (static_cast<float>(x) - 0.5f - f.x_beam);
    const float r = g.equivalent_radius(dx, dy);
    // The negated test also drops a NaN radius. r is a divisor further down, so zero must not get
    // past here.
    if (!(r > 0.0f)) continue;  // on the beam centre: no azimuth
    RthetaPixel p;
    if (f.equal_angle) {
      // A disc of fixed radius covers less 2-theta the farther out it lies, so the width is taken
      // for each pixel; in equal-distance bins one width serves them all.
      p.lo = std::atan2(r - g.pixel_radius, g.distance) / f.dr;
      p.hi = std::atan2(r + g.pixel_radius, g.distance) / f.dr;
      p.w = p.hi - p.lo;
    } else {
      p.lo = (r - g.pixel_radius) / f.dr;
      p.hi = (r + g.pixel_radius) / f.dr;
      p.w = g.radial_width;
    }
    if (!std::isfinite(p.lo) || !std::isfinite(p.hi) || !(p.w > 0.0f)) continue;
    if (p.lo >= static_cast<float>(f.nr)) continue;
    // The limits come before the casts because converting a float beyond the int range is
    // undefined. Bins count from 1: an extent of 2.3 to 3.6 gives first 3 and last 4. With nr = 3
    // only bin 3 is then written, and the share that falls in bin 4 is dropped.
    p.first = static_cast<int>(std::max(p.lo, -2.0f)) + 1;
    p.last = static_cast<int>(std::min(p.hi, static_cast<float>(f.nr) + 1.0f)) + 1;
    p.b0 = std::max(1, p.first);
    p.b1 = std::min(p.last, f.nr);
    if (p.b0 > p.b1) continue;

    // The azimuth once, for the polarisation and the azimuth bins both.
    const float azimuth =
        std::fabs(dx) >= 1.0e-8f || std::fabs(dy) >= 1.0e-8f ? std::atan2(dy, dx) : 0.0f;
    p.value = f.data[i];
    // Next to the beam centre cos^2 2theta tends to 1, and so does the divisor given in
    // scan_request.h, so leaving out the division there makes no noticeable difference. Such
    // pixels do not enter the minimum either.
    if (f.polarisation && (std::fabs(dx) > 1.0e-6f || std::fabs(dy) > 1.0e-6f)) {
      const float divisor = vso_polarisation_divisor(
          vso_cos2_two_theta(f.d2, r), std::cos(2.0f * azimuth), f.polarisation_factor);
      minimum = std::min(minimum, divisor);
      p.value /= divisor;
    }
    float phi = azimuth;
    // Moves the negative half of atan2's range up by a turn, so that bins count from the +X axis.
    // With 180 bins, -pi/2 becomes 3 pi/2, which is 135 bin widths, the start of bin 136.
    if (phi < 0.0f) phi += two_pi;
    // Half the azimuth extent in radians, the pixel radius taken as an arc at distance r. At r of
    // ten pixel radii it is 0.1, so with 180 bins the pixel is about 5.7 bins wide.
    const float h = g.pixel_radius / r;
    p.lo_a = (phi - h) / f.dphi;
    p.hi_a = (phi + h) / f.dphi;
    p.w_a = p.hi_a - p.lo_a;
    // The extent reaches a full turn once h is pi or more, that is within pixel_radius / pi of the
    // centre. There the bin range is set directly, so the very large extents are not cast to int.
    p.whole_turn = !(p.w_a < static_cast<float>(f.na));
    p.first_a = p.whole_turn ? 1 : static_cast<int>(p.lo_a) + 1;
    p.last_a = p.whole_turn ? f.na : static_cast<int>(p.hi_a) + 1;
    out.push_back(p);
  }
  return minimum;
}

}  // namespace

void vso_rtheta2(const VsoGeometry& geometry, const VsoScanRequest& scan, int xmaxdat,
                 int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* data, const bool* mask, int xmaxout, int ymaxout, int xmaxwork,
                 int ymaxwork, float* weight, float* result, int& status) {
  static constexpr const char* position = "Subroutine VSO_RTHETA2 V0.10";
  if (st_bad(position, status)) return;
  // The smallest of the data, result and work dimensions stands for all three, so one call tests
  // them together.
  if (vso_rebin_region_refused(position, std::min({xmaxdat, xmaxout, xmaxwork}),
                               std::min({ymaxdat, ymaxout, ymaxwork}), xmaxdat, ymaxdat, xstrelm,
                               ystrelm, xendelm, yendelm, status))
    return;
  const int na = scan.num_azimuthal, nr = scan.num_radial;
  // The bins must fit the result as well as the work array.
  if (na < 1 || na > xmaxwork || na > xmaxout) return st_set(vso_bad_xregion, position, status);
  if (nr < 1 || nr > ymaxwork || nr > ymaxout) return st_set(vso_bad_yregion, position, status);
  if (scan.scan_type != 0 && scan.scan_type != 1)
    return st_set(vso_bad_xinteger, position, status);
  const bool equal_angle = scan.scan_type == 1;
  const bool polarisation = scan.polarisation;
  const float x_pixel_size = geometry.x_pixel_size, y_pixel_size = geometry.y_pixel_size;
  const float sample_distance = geometry.distance;
  const float limit = equal_angle ? scan.maximum_two_theta : scan.outer_limit;
  // Written as negated comparisons so that NaN is refused too. A limit of 0 would make dr 0, and
  // the extents are divided by dr.
  if (!(limit > 0.0f) || !(x_pixel_size > 0.0f) || !(y_pixel_size > 0.0f) ||
      !(sample_distance > 0.0f))
    return st_set(bad_step, position, status);

  const float dr = limit / static_cast<float>(nr);
  const float dphi = two_pi / static_cast<float>(na);
  const RadialFrame g = radial_frame(geometry, x_pixel_size, y_pixel_size, scan, dr, nr);
  const std::size_t out_stride = static_cast<std::size_t>(xmaxout);
  const std::size_t work_stride = static_cast<std::size_t>(xmaxwork);
  // Only the first na values of the first nr rows are cleared and later written. The two arrays
  // may have different strides, and what lies beyond those cells stays as the caller left it.
  for (int b = 0; b < nr; ++b) {
    std::fill_n(result + static_cast<std::size_t>(b) * out_stride, na, 0.0f);
    std::fill_n(weight + static_cast<std::size_t>(b) * work_stride, na, 0.0f);
  }
  io_write("INFO: Starting to transform active data region (this may take some time)", status);
  const RthetaFrame frame{g, xmaxdat, xstrelm, xendelm, data, mask, equal_angle, polarisation,
                          scan.polarisation_factor, x_pixel_size, y_pixel_size, geometry.x_beam,
                          geometry.y_beam, sample_distance * sample_distance, dr, dphi, na, nr};
  float minimum = 1.7e38f;
  const int rows = yendelm - ystrelm + 1;
  // The geometry of a wave of rows is worked out on the cores while the
  // wave before it is shared, row by row in order, each pixel as a single
  // pass over the region would; two waves are kept, one being filled.
  const int wave_rows = wave_rows_for_threads();
  // Only the dearer geometry (arctangents of the radial extent, or the
  // polarisation) gains from the cores more than their hand-over costs.
  const bool spread = equal_angle || polarisation;
  std::vector<std::vector<RthetaPixel>> waves[2];
  std::vector<float> minima[2];
  // A pixel's azimuth bins: at most Na + 1 (fewer than Na bins wide), or Na.
  std::vector<float> parts(static_cast<std::size_t>(na) + 2);
  std::vector<int> columns(parts.size());
  std::vector<int> lines_due;  // progress lines, written between waves
  // Changes the sums, the minimum and the progress list without a lock, so it must run in one
  // place at a time; block 0 is its only caller. The row order matters because float addition is
  // not associative: another order could change the last digits.
  auto share_wave = [&](int buffer, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) {
      const auto slot = static_cast<std::size_t>(y - y0);
      // Only the slots of rows y0 to y1 are read. A shorter last wave leaves the rows of an older
      // wave in the slots after them.
      minimum = std::min(minimum, minima[buffer][slot]);
      for (const RthetaPixel& px : waves[buffer][slot]) {
        // The azimuth parts and their wrapped bins are the same for every
        // radial bin of the pixel.
        const int count_a = px.last_a - px.first_a + 1;
        // Keeps the writes below inside the buffers whatever count the float extents give.
        if (static_cast<std::size_t>(count_a) > parts.size()) {
          parts.resize(static_cast<std::size_t>(count_a));
          columns.resize(parts.size());
        }
        for (int a = px.first_a, m = 0; a <= px.last_a; ++a, ++m) {
          // A pixel spanning the whole turn gives each azimuth bin the same part, 1/180 with 180
          // bins.
          parts[static_cast<std::size_t>(m)] =
              px.whole_turn
                  ? 1.0f / static_cast<float>(na)
                  : vso_bin_part_of_width(a, px.first_a, px.last_a, px.lo_a, px.hi_a, px.w_a);
          // Wraps bins past the +X axis. With na = 180, bin 181 becomes 1 and column 0; bin 180
          // leaves remainder 0 and is put back to 180, column 179.
          int k = a % na;
          if (k <= 0) k += na;
          columns[static_cast<std::size_t>(m)] = k - 1;
        }
        for (int b = px.b0; b <= px.b1; ++b) {
          const float fr = vso_bin_part_of_width(b, px.first, px.last, px.lo, px.hi, px.w);
          float* wrow = weight + static_cast<std::size_t>(b - 1) * work_stride;
          float* rrow = result + static_cast<std::size_t>(b - 1) * out_stride;
          for (int m = 0; m < count_a; ++m) {
            // The share in a cell is the radial part times the azimuth part. Parts of 0.7 and 0.5
            // make 0.35, so a pixel of value 200 adds 0.35 to the weight and 70 to the result.
            const float f = fr * parts[static_cast<std::size_t>(m)];
            const int k = columns[static_cast<std::size_t>(m)];
            wrow[k] += f;
            rrow[k] += px.value * f;
          }
        }
      }
      const int done = y - ystrelm + 1;
      if (done % progress_rows == 0) lines_due.push_back(done);
    }
  };
  try {
    for (int b = 0; b < 2; ++b) {
      waves[b].resize(static_cast<std::size_t>(wave_rows));
      minima[b].resize(static_cast<std::size_t>(wave_rows));
    }
    // Block 0 shares the wave in `buffer` (none at the first), blocks 1.. fill
    // the other with the rows from `next`.
    int buffer = 1, y0 = ystrelm - wave_rows, y1 = ystrelm - 1;
    for (;;) {
      // With rows 1 to 100 and waves of 16, the first pass fills rows 1 to 16 and shares nothing,
      // the second shares those while filling 17 to 32, and the eighth fills nothing and shares 97
      // to 100.
      const int next = y1 + 1;
      const int next_end = std::min(yendelm, next + wave_rows - 1);
      const int filled = next <= yendelm ? next_end - next + 1 : 0;
      if (filled == 0 && y0 < ystrelm) break;
      // The wave being filled is not the one being shared, and each row has a slot of its own, so
      // the blocks do not write to one another's data.
      const int into = 1 - buffer;
      auto blocks = [&](int k0, int k1) {
        for (int k = k0; k <= k1; ++k) {
          if (k == 0) {
            if (y0 >= ystrelm) share_wave(buffer, y0, y1);
            continue;
          }
          const auto slot = static_cast<std::size_t>(k - 1);
          minima[into][slot] = rtheta_row_geometry(frame, next + k - 1, waves[into][slot]);
        }
      };
      // Both paths run the same blocks, 0 to filled. On the serial one the older wave is shared
      // first and the new rows are worked out after it, with the same sums.
      if (spread)
        for_row_blocks(0, filled, 1, [&](int k0, int k1) { blocks(k0, k1); });
      else
        blocks(0, filled);
      // Written after the blocks have returned, so that the terminal and status are used from the
      // calling thread alone. With 400 rows, 100 done shows as 25%.
      for (int done : lines_due) {
        char line[80];
        std::snprintf(line, sizeof line, "INFO: Number of rows treated = %6d (%3d%%)", done,
                      static_cast<int>(100.0f * static_cast<float>(done) /
                                       static_cast<float>(rows)));
        io_write(line, status);
      }
      lines_due.clear();
      // This pass only shared the last wave, so the sums are now complete.
      if (filled == 0) break;
      buffer = into;
      y0 = next;
      y1 = next_end;
    }
  } catch (const std::bad_alloc&) {
    // The arrays may hold part of the sums at this point, so a caller must discard them on this
    // status. vso_rtheta does so by returning before its copy.
    return st_set(vso_no_memory, position, status);
  }
  if (polarisation) {
    write_minimum_factor(minimum, status);
    io_write("INFO: (The reciprocal value is applied to the data.)", status);
  }
  // The shared sums are the result here. Returning also skips the Lorentz factor, which is applied
  // only together with the means.
  if (scan.conserve_intensity) return;
  for (int b = 1; b <= nr; ++b) {
    float* wrow = weight + static_cast<std::size_t>(b - 1) * work_stride;
    float* rrow = result + static_cast<std::size_t>(b - 1) * out_stride;
    float factor = 1.0f;
    if (equal_angle && scan.lorentz_type == 1) {
      // Taken at the low edge of the bin, so row 1 has 2-theta 0 and a factor of 1.
      factor = vso_flat_lorentz(std::cos(static_cast<float>(b - 1) * dr));
    }
    // Dividing by the weight undoes the sharing: a lone pixel of value 100 with a share of 0.25
    // left 25, and 25 / 0.25 gives 100 again. The threshold keeps cells that were barely touched
    // from being divided by a tiny weight.
    for (int a = 0; a < na; ++a) rrow[a] = wrow[a] > 0.01f ? rrow[a] / wrow[a] * factor : 0.0f;
  }
}

void vso_rtheta(VsoGeometry& geometry, bool& polarisation, float& polarisation_factor,
                int& lorentz_type, int& num_azimuthal, int& num_radial, VsoDataSet& current,
                VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_RTHETA V0.9";
  if (st_bad(position, status)) return;
  const VsoDataSet& c = current;
  const int xmaxout = memory.xmaxdat, ymaxout = memory.ymaxdat;
  if (vso_rebin_region_refused(position, std::min({c.xmaxdat, xmaxout, ymaxout}), c.ymaxdat,
                               c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                               status))
    return;
  RthetaAnswers& kept = answers();

  io_write(" ", status);
  io_write("WARNING : This option is still in a developmental stage ", status);
  io_write("          User input will change, check results carefully", status);
  io_write(" ", status);
  // The data's pixel sizes are the record's; a change at the prompts goes
  // back to the data.
  if (!ask_data_geometry(kept.change_geometry, geometry, current, status)) return;
  const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};
  const std::string in_range[] = {"Must be within given range"};
  vso_inp_polarisation(polarisation, polarisation_factor, lorentz_type, status);
  if (status != st_good_value) return;

  const float x_pixel_size = geometry.x_pixel_size;
  const int width = c.xendelm - c.xstrelm + 1, height = c.yendelm - c.ystrelm + 1;
  // Comes after the geometry prompts, so the first defaults use the edited pixel size and
  // distance. They replace the caller's bin numbers. The radial bins are half the region's
  // diagonal in pixels: 600 by 800 gives 500, and with pixels of 0.0001 m a radius of 0.05 m.
  if (!kept.first_call_done) {
    num_azimuthal = 180;
    num_radial = static_cast<int>(std::lround(
        std::sqrt(std::pow(width * 0.5, 2.0) + std::pow(height * 0.5, 2.0))));
    kept.maximum_radius = x_pixel_size * static_cast<float>(num_radial);
    kept.maximum_2theta = std::atan2(kept.maximum_radius, geometry.distance);
    kept.first_call_done = true;
  }
  ask_equal_angle(kept.equal_angle, status);
  const std::string bins_help[] = {
      "The active data region, with the exception of masked-off areas is",
      "rebinned to a azimuth/radial binned array. Where each pixel represents",
      "an equal angular/radial area. You may chose the number of azimuth and",
      "radial bins to be used."};
  // The defaults are held to what the result arrays can take.
  const int max_a = std::min(c.xmaxdat, xmaxout), max_r = std::min(c.ymaxdat, ymaxout);
  // std::clamp is undefined if its upper bound is below the lower one, so this has to follow the
  // refusal of bad dimensions at the top.
  num_azimuthal = std::clamp(num_azimuthal, 1, max_a);
  num_radial = std::clamp(num_radial, 1, max_r);
  io_inpi(true, 1, max_a, true, "NUMBER OF AZIMUTH BINS", bins_help, in_range, num_azimuthal,
          status);
  if (status != st_good_value) return;
  float radial_width = 0.0f;
  if (kept.equal_angle) {
    io_inpi(true, 1, max_r, true, "NUMBER OF 2-THETA ANGLE BINS", bins_help, in_range,
            num_radial, status);
    // The limit is kept in radians and shown in degrees, then converted back after the prompt.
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
    // The longer side of the region, in pixels. The first-call default, half the diagonal, stays
    // within it: 500 against 800 for a 600 by 800 region.
    const float upper = static_cast<float>(std::max(width, height));
    float limit = std::clamp(kept.maximum_radius / x_pixel_size, 1.0f, upper);
    const std::string help[] = {"Enter the maximum radial distance (X-pixel units)",
                                "for the output re-binned region."};
    io_inpr(true, 1.0f, upper, true, "MAXIMUM RADIAL LIMIT (X PIXELS)", help, in_range, limit,
            status);
    if (status != st_good_value) return;
    // Kept in metres although it is entered in X pixels, so after a change of pixel size the same
    // radius is offered as a different number.
    kept.maximum_radius = limit * x_pixel_size;
    radial_width = kept.maximum_radius / static_cast<float>(num_radial);
  }
  const float azimuth_width = two_pi / static_cast<float>(num_azimuthal);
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

  VsoScanRequest scan;
  scan.scan_type = kept.equal_angle ? 1 : 0;
  // Both limits are passed on, and vso_rtheta2 reads only the one that belongs to the scan type.
  scan.maximum_two_theta = kept.maximum_2theta;
  scan.outer_limit = kept.maximum_radius;
  scan.num_azimuthal = num_azimuthal;
  scan.num_radial = num_radial;
  scan.conserve_intensity = kept.conserve;
  scan.polarisation = polarisation;
  scan.polarisation_factor = polarisation_factor;
  scan.lorentz_type = lorentz_type;
  // The result is formed aside and goes into the memory only when complete.
  const auto cells = static_cast<std::size_t>(num_azimuthal) * static_cast<std::size_t>(num_radial);
  // Packed arrays whose strides are exactly the bin numbers, which is why those numbers are passed
  // below as both the result and the work dimensions.
  std::vector<float> weight(cells), result(cells);
  vso_rtheta2(geometry, scan, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
              c.data, c.mask, num_azimuthal, num_radial, num_azimuthal, num_radial,
              weight.data(), result.data(), status);
  if (status != st_good_value) return;
  VsoDataSet& m = memory;
  // Copied row by row because the packed result has rows of num_azimuthal values while the
  // memory's rows are xmaxdat apart.
  for (int b = 0; b < num_radial; ++b)
    std::copy_n(result.begin() + static_cast<std::ptrdiff_t>(b) * num_azimuthal, num_azimuthal,
                m.data + static_cast<std::ptrdiff_t>(b) * m.xmaxdat);
  // Axis values are bin centres: with 180 bins the first is 1 degree and the last 359.
  for (int a = 1; a <= num_azimuthal; ++a)
    m.x_axis[a - 1] = (static_cast<float>(a) - 0.5f) * 360.0f / static_cast<float>(num_azimuthal);
  for (int b = 1; b <= num_radial; ++b) {
    const float centre = (static_cast<float>(b) - 0.5f) * radial_width;
    m.y_axis[b - 1] = kept.equal_angle ? centre * 180.0f / pi : centre * 1000.0f;
  }
  m.title = used_text(c.title) +
            (kept.equal_angle ? ": Azimuth/2-theta" : ": Azimuth/Radial Distance");
  m.xlabel = "Azimuth (Degrees)";
  m.ylabel = kept.equal_angle ? "2-Theta Angle (Degrees)" : "Radial Distance (mm)";
  m.zlabel = "Intensity";
  m.xnumdat = m.xendelm = num_azimuthal;
  m.ynumdat = m.yendelm = num_radial;
  m.xstrelm = m.ystrelm = 1;
  // The bin widths stay in radians, or metres for a radial result, while the axis values above are
  // in degrees or millimetres.
  m.x_pixel_size = azimuth_width;
  m.y_pixel_size = radial_width;
  m.defined = true;
}
