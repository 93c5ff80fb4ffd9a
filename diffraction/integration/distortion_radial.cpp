/*
 * Turns 2-D detector data into a 1-D scan, moving each pixel by two spline surfaces, one for X and
 * one for Y, before it is binned. The interactive entry obtains the surfaces, the region they
 * cover and the block size, then hands over to the numerical routine. That routine evaluates the
 * surfaces in blocks of rows, several blocks to a wave, and adds each wave to a running total that
 * is normalised at the end. A wave must be fully evaluated before it is binned, because the
 * binning reads the shared buffers. Answers and block layout live in the kept state and outlast
 * the call.
 */
#include "diffraction/integration/distortion_radial.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "detector/lut/lookup_table.h"
#include "detector/spline/valid_region.h"
#include "diffraction/diffraction_kept.h"
#include "diffraction/integration/radial_binning.h"
#include "maths/bicubic_spline.h"
#include "services/memory.h"
#include "services/number_text.h"
#include "services/prompts.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

using namespace powder_detail;

namespace {

// The status for a region that has rows but no columns.
constexpr int bad_spline_columns = ma_bad_xregion;

// Kept between calls: the defaults of the next one.
using SradialAnswers = VsoDiffractionKept::DistortionScanKept;
// Returns a reference, so an answer written through it is already the default for the next call,
// whether or not a scan follows.
SradialAnswers& answers() { return vso_diffraction_kept().distortion_scan; }

VsoDistortionBlocks& last_blocks() { return vso_diffraction_kept().distortion_blocks; }

// Rows evaluated and binned together, at least: enough for the row blocks of
// the binning to fill the cores.
constexpr int wave_rows = 240;

// Takes a float so that a double argument is narrowed first, as before.
std::string fixed(float value, int width, int decimals) {
  return io_fixed_text(value, width, decimals);
}

// The cubic B-spline basis of one axis at a run of positions: four values
// and the 0-based first coefficient index per position.
struct AxisBasis {
  // Position i owns values[4 * i] to values[4 * i + 3], which multiply the four coefficients
  // starting at first[i].
  std::vector<float> values;
  std::vector<int> first;
  AxisBasis(const bicubic_spline& s, bool along_x, const float* positions, int count) {
    const int n = along_x ? s.nx : s.ny;
    const float* t = along_x ? s.tx.data() : s.ty.data();
    values.resize(static_cast<std::size_t>(count) * 4);
    first.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      // A cubic spline with n knots is defined from t[3] to t[n - 4]. Positions outside are moved
      // to the nearer end, so the surface keeps its edge value there.
      float v = std::clamp(positions[i], t[3], t[n - 4]);
      // Finds the knot interval that holds v, with l one past its left knot. For knots 0 0 0 0 1 2
      // 3 3 3 3, v = 1.5 stops at l = 5 and uses coefficients 1 to 4. At v = 3 the bound n - 4 = 6
      // stops the search, giving coefficients 2 to 5, the last there are. The search restarts for
      // each position, so they need not be in order.
      int l = 4;
      while (l != n - 4 && v >= t[l]) ++l;
      fpbspl(t, 3, v, l, values.data() + 4 * static_cast<std::size_t>(i));
      first[static_cast<std::size_t>(i)] = l - 4;
    }
  }
};

// One row of a spline surface: the coefficients summed over the row basis,
// then four products per column.
void spline_row(const bicubic_spline& s, const AxisBasis& columns, const AxisBasis& rows,
                int row, int width, std::vector<float>& row_sums, float* out) {
  // An axis with n knots has n - 4 coefficients. Those of Y are adjacent in memory, so nky is the
  // step from one X coefficient to the next.
  const int nky = s.ny - 4;
  const int ncx = s.nx - 4;
  const float* wy = rows.values.data() + 4 * static_cast<std::size_t>(row);
  const int ly = rows.first[static_cast<std::size_t>(row)];
  // The caller lends this buffer and uses it again for the next row, which saves an allocation per
  // row.
  row_sums.resize(static_cast<std::size_t>(ncx));
  for (int i = 0; i < ncx; ++i) {
    const float* c = s.c.data() + static_cast<std::size_t>(i) * nky + ly;
    // Summing over Y first leaves a 1-D spline in X for the whole row. Each pixel then costs four
    // products instead of sixteen.
    row_sums[static_cast<std::size_t>(i)] = c[0] * wy[0] + c[1] * wy[1] + c[2] * wy[2] + c[3] * wy[3];
  }
  const float* wx = columns.values.data();
  for (int x = 0; x < width; ++x, wx += 4) {
    const float* r = row_sums.data() + columns.first[static_cast<std::size_t>(x)];
    out[x] = wx[0] * r[0] + wx[1] * r[1] + wx[2] * r[2] + wx[3] * r[3];
  }
}

}  // namespace

VsoDistortionBlocks vso_inq_distortion_blocks() { return last_blocks(); }

void vso_corr2_radial(const VsoGeometry& geometry, const VsoScanRequest& scan,
                      const VsoDistortionFunction& function, int x_lo, int y_lo, int x_hi,
                      int y_hi, int block_rows, float, int xmaxdat, int ymaxdat, int xstrelm,
                      int ystrelm, int xendelm, int yendelm, const float* x_axis,
                      const float* y_axis, const float* data, const bool* mask, int max_bins,
                      int& num_bins, float* x_values, float* values, float* variances,
                      float* weights, int& status) {
  static constexpr const char* position = "Subroutine VSO_CORR2_RADIAL V0.8";
  // A bad status on entry returns before any output is touched.
  if (st_bad(position, status)) return;
  const float sx = function.x_pixel_size, sy = function.y_pixel_size;
  if (powder_scan_refused(position, scan, sx, sy, geometry.distance, xmaxdat, ymaxdat, xstrelm,
                          ystrelm, xendelm, yendelm, max_bins, status))
    return;
  // The region where the splines are valid is cut to the data region, so the indices below stay
  // inside both.
  x_lo = std::max(x_lo, xstrelm);
  y_lo = std::max(y_lo, ystrelm);
  x_hi = std::min(x_hi, xendelm);
  y_hi = std::min(y_hi, yendelm);
  // Rows without columns are an error, whereas a region without rows goes on and yields a scan
  // from empty sums.
  if (y_lo <= y_hi && x_lo > x_hi) return st_set(bad_spline_columns, position, status);
  // Neighbouring blocks share one row, so a block must have at least two. With one, the advance
  // would be zero and the divisions by it would fail.
  block_rows = std::max(block_rows, 2);

  const RadialFrame g = radial_frame(geometry, sx, sy, scan, scan.bin_step, max_bins);
  const float x_beam = geometry.x_beam, y_beam = geometry.y_beam;
  clear_scan(scan, max_bins, values, variances, weights);
  io_write("INFO: Starting to re-bin 2-D data to a 1-D profile, with correction", status);
  io_write("      for spatial distortion, this can take some time for large arrays.", status);
  float start = 0.0f, cpu = 0.0f;
  io_times(start, cpu, status);

  // Cleared for each call, so the recorded layout describes this scan alone.
  last_blocks() = VsoDistortionBlocks{};
  BinSums total(max_bins);
  if (y_lo <= y_hi) {
    const int width = x_hi - x_lo + 1;
    const int rows = y_hi - y_lo + 1;
    // Each surface has its own knots and so its own basis on each axis. The bases are worked out
    // once for the whole region and only read afterwards. Pixel numbers count from 1, hence the -
    // 1 on the axis arrays.
    const AxisBasis xcols(function.x_distortion, true, x_axis + (x_lo - 1), width);
    const AxisBasis xrows(function.x_distortion, false, y_axis + (y_lo - 1), rows);
    const AxisBasis ycols(function.y_distortion, true, x_axis + (x_lo - 1), width);
    const AxisBasis yrows(function.y_distortion, false, y_axis + (y_lo - 1), rows);
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t b = static_cast<std::size_t>(block_rows);
    // Blocks start every B - 1 rows; the last one holds the rest. Several
    // consecutive blocks (a fixed number for B, never for the thread count)
    // are evaluated and binned together, so that short blocks still give the
    // cores enough rows.
    const int advance = block_rows - 1;
    // Rounds up the rows left after the first block. With 4-row blocks, 10 rows give (10 - 4 + 2)
    // / 3 + 1 = 3 blocks at offsets 0, 3 and 6; 11 rows give 4, the last holding two rows.
    const int block_count = rows <= block_rows ? 1 : (rows - block_rows + advance - 1) / advance + 1;
    // Blocks of 100 rows advance by 99 and give 3 per wave; blocks of 2 rows give 240.
    const int per_wave = std::max(1, (wave_rows + advance - 1) / advance);
    // Sized for the largest wave, so the two buffers are allocated once and overwritten by each
    // wave.
    const std::size_t wave_size = w * b * static_cast<std::size_t>(std::min(per_wave, block_count));
    std::vector<float> x_blocks(wave_size), y_blocks(wave_size);
    std::vector<BinSums> scratch;
    const std::size_t stride = static_cast<std::size_t>(xmaxdat);
    auto block_start = [&](int k) { return y_lo + k * advance; };
    for (int k0 = 0; k0 < block_count; k0 += per_wave) {
      const int k1 = std::min(block_count, k0 + per_wave) - 1;
      for (int k = k0; k <= k1; ++k) {
        VsoDistortionBlocks& blocks = last_blocks();
        // At most 64 first rows are stored while the count runs on, so a reader must not take the
        // count as the number of stored entries.
        if (blocks.count < 64) blocks.first_rows[blocks.count] = block_start(k);
        ++blocks.count;
      }
      // Block k - k0 of the wave holds its rows at (k - k0) * B; the rows
      // past the end of the last block are left alone.
      const int slots = (k1 - k0 + 1) * block_rows;
      for_row_blocks(0, slots - 1, 4, [&](int s0, int s1) {
        // Local to this call, so that rows evaluated at the same time do not share the scratch
        // sums.
        std::vector<float> sums;
        for (int s = s0; s <= s1; ++s) {
          // A slot is a block number and a row within it. With 4-row blocks from row 1, slot 5 is
          // block 1, offset 1: row 4 + 1 = 5. Row 4 fills slots 3 and 4, as the end of one block
          // and the start of the next.
          const int y = block_start(k0 + s / block_rows) + s % block_rows;
          if (y > y_hi) continue;
          const std::size_t at = static_cast<std::size_t>(s) * w;
          spline_row(function.x_distortion, xcols, xrows, y - y_lo, width, sums,
                     x_blocks.data() + at);
          spline_row(function.y_distortion, ycols, yrows, y - y_lo, width, sums,
                     y_blocks.data() + at);
        }
      });
      // Each block's last row starts the next block; the final block is used whole.
      const int first_row = block_start(k0);
      // Stops before the row shared with the next wave, which would otherwise be binned twice.
      const int last_row = k1 == block_count - 1 ? y_hi : block_start(k1 + 1) - 1;
      bin_rows(
          first_row, last_row, ystrelm, yendelm - ystrelm + 1, max_bins,
          [&](int y, BinSums& sums) {
            // A shared row is read from the block it starts. The last row of the final block may
            // have no such block: with 10 rows in 4-row blocks, offset 9 gives 3, which is held to
            // block 2, where it is the fourth row.
            const int k = std::min((y - y_lo) / advance, k1);
            const std::size_t slot =
                static_cast<std::size_t>((k - k0) * block_rows + (y - block_start(k)));
            const std::size_t row = static_cast<std::size_t>(y - 1) * stride;
            const float* dxs = x_blocks.data() + slot * w;
            const float* dys = y_blocks.data() + slot * w;
            // Pixel y covers y - 1 to y, so its centre is at y - 0.5. The part common to the row
            // is taken out of the column loop.
            const float yc = static_cast<float>(y) - 0.5f - y_beam;
            for (int x = x_lo; x <= x_hi; ++x) {
              const std::size_t i = row + static_cast<std::size_t>(x - 1);
              // A true mask value leaves the pixel out of the scan.
              if (mask[i]) continue;
              const std::size_t c = static_cast<std::size_t>(x - x_lo);
              // The displacement is in pixels, so it is added before the pixel size turns the
              // offset from the beam centre into a distance.
              const float dx = sx * (static_cast<float>(x) - 0.5f + dxs[c] - x_beam);
              const float dy = sy * (yc + dys[c]);
              bin_pixel(g, dx, dy, data[i], sums);
            }
          },
          scratch, total, status);
    }
  }
  float end = 0.0f;
  io_times(end, cpu, status);
  io_write("INFO: Time for operation = " + fixed(end - start, 12, 2) + " seconds", status);
  if (scan.polarisation) write_minimum_factor(total.min_factor, status);
  // Also runs when no row was binned, so the outputs are formed from the empty total rather than
  // left unset.
  normalise(g, total, scan.variances_wanted, num_bins, x_values, values, variances, weights);
}

void vso_sradial(const VsoGeometry& geometry, const VsoScanRequest& scan, int xmaxdat,
                 int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* x_axis, const float* y_axis, const float* data, const bool* mask,
                 int max_bins, int& num_bins, float* x_values, float* values, float* variances,
                 float* weights, int& status) {
  static constexpr const char* position = "Subroutine VSO_SRADIAL V0.7";
  if (st_bad(position, status)) return;
  if (vso_rebin_region_refused(position, std::min(xmaxdat, max_bins), ymaxdat, xmaxdat, ymaxdat,
                               xstrelm, ystrelm, xendelm, yendelm, status))
    return;

  SradialAnswers& kept = answers();
  VsoDistortionFunction function;
  int file_code = 0;
  vso_in_spatial(false, 100, 100, kept.file_name, file_code, function, status);
  if (status != st_good_value) return;
  // No fault status is set here, so the caller recognises this case by the zero bin count.
  if (file_code != 0) {
    // Nothing was read: no scan is formed from functions that do not exist.
    io_write("WARNING: No spatial distortion function input; no scan formed", status);
    num_bins = 0;
    return;
  }
  // Metres to microns: 0.0001 is shown as 100.0000.
  io_write("INFO: The corrected pixel dimension in X is " +
               fixed(function.x_pixel_size * 1.0e6f, 12, 4) + " microns",
           status);
  io_write("INFO: The corrected pixel dimension in Y is " +
               fixed(function.y_pixel_size * 1.0e6f, 12, 4) + " microns",
           status);
  io_write(" ", status);

  int x_lo = 0, y_lo = 0, x_hi = 0, y_hi = 0;
  vso_spline_valid_region(function, xmaxdat, ymaxdat, x_axis, y_axis, xstrelm, ystrelm, xendelm,
                          yendelm, x_lo, y_lo, x_hi, y_hi, status);
  if (status != st_good_value) return;

  const std::string overload_error[] = {"Enter a real value within given range"};
  io_inpr(true, 0.0f, 1.7e38f, true, "OVER-LOADED PIXEL VALUE", vso_overload_help,
          overload_error, kept.overload_value, status);
  const std::string block_help[] = {
      "For efficiencies sake many rows of the distortion functions can be calculated",
      "in one call to the NAG subroutine which performs the task. However, to store",
      "the results extra memory is required. (The memory is allocated automatically",
      "from the machines virtual memory and is de-allocated after the spatial",
      "distortion correction is finished and the storage is no longer necessary.)",
      "Thus, the value entered here choses a compromise between using more memory",
      "and taking longer to calculate all the necessary distortion values. If the",
      "machine has plenty of available memory (virtual) a larger number such as 100",
      "may be more efficient. However, if the machine is short of virtual memory",
      "e.g. you have already received an error message that memory allocated has",
      "failed, then a smaler value will be appropriate.",
      "   NOTE: Too big a number may be counter-productive as it may cause",
      "excessive page faulting."};
  const std::string block_error[] = {"Enter an integer within given range"};
  // The kept value may come from a larger region: 100 becomes 51 for a region of 50 rows. The
  // upper limit is the row count plus one, so even a single row leaves the valid range 2 to 2.
  kept.block_rows = std::clamp(kept.block_rows, 2, yendelm - ystrelm + 2);
  io_inpi(true, 2, yendelm - ystrelm + 2, true,
          "NUMBER OF ROWS OF DISTORTION FUNCTIONS TO CALCULATED IN A BLOCK", block_help,
          block_error, kept.block_rows, status);
  // Tested after both questions, so the binning starts only with a good status.
  if (status != st_good_value) return;
  // Both regions are passed on: the valid one limits the pixels used, the data one is checked and
  // bounds it.
  vso_corr2_radial(geometry, scan, function, x_lo, y_lo, x_hi, y_hi, kept.block_rows,
                   kept.overload_value, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                   x_axis, y_axis, data, mask, max_bins, num_bins, x_values, values, variances,
                   weights, status);
}
