/*
 * Supplies the steps around the per-pixel sharing of a powder scan: checking the request, zeroing
 * the output, running the rows in parallel and reporting progress. Rows are taken in chunks, each
 * chunk is split into blocks with their own sums, and the block sums are added into the total
 * before the next chunk starts. The total is added to and not cleared here, so a caller can build
 * it up over several calls.
 */
#include "diffraction/integration/radial_binning.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace powder_detail {

bool powder_scan_refused(std::string_view position, const VsoScanRequest& scan,
                         float x_pixel_size, float y_pixel_size, float distance, int xmaxdat,
                         int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                         int max_bins, int& status) {
  // The smaller of the data width and the bin count stands in for the X size, so one call checks
  // both limits.
  if (vso_rebin_region_refused(position, std::min(xmaxdat, max_bins), ymaxdat, xmaxdat, ymaxdat,
                               xstrelm, ystrelm, xendelm, yendelm, status))
    return true;
  int fault = 0;
  if (scan.scan_type != 0 && scan.scan_type != 1) {
    // The scan type is tested first, so a request with a bad type and a bad size reports the type.
    fault = vso_bad_xinteger;
  } else if (!(x_pixel_size > 0.0f) || !(y_pixel_size > 0.0f) || !(distance > 0.0f) ||
             !(scan.bin_step > 0.0f)) {
    // Written as "not above zero" so that a NaN is refused too.
    fault = vso_bad_yrelation;
  }
  if (fault != 0) st_set(fault, position, status);
  return fault != 0;
}

void clear_scan(const VsoScanRequest& scan, int max_bins, float* values, float* variances,
                float* weights) {
  const std::size_t m = static_cast<std::size_t>(max_bins);
  std::fill(values, values + m, 0.0f);
  std::fill(weights, weights + m, 0.0f);
  if (scan.variances_wanted) std::fill(variances, variances + m, 0.0f);
}

void bin_rows(int first_row, int last_row, int count_from, int total_rows, int bins,
              const std::function<void(int, BinSums&)>& row, std::vector<BinSums>& sums,
              BinSums& total, int& status) {
  const int block = 20;
  const int blocks_per_chunk = (progress_rows + block - 1) / block;
  // Gives 15 block sums for 300 rows in blocks of 20. Only the number of blocks is compared, so a
  // scratch vector must stay with one bin count.
  if (sums.size() != static_cast<std::size_t>(blocks_per_chunk))
    sums.assign(static_cast<std::size_t>(blocks_per_chunk), BinSums(bins));
  for (int y0 = first_row; y0 <= last_row;) {
    // Chunks end where a progress line is due, so the lines come in order.
    const int done = y0 - count_from;
    // With count_from 1, a call starting at row 101 has 100 rows done and ends its first chunk at
    // row 300.
    const int y1 = std::min(last_row, y0 + (progress_rows - done % progress_rows) - 1);
    const int used = (y1 - y0) / block + 1;
    for (int k = 0; k < used; ++k) sums[static_cast<std::size_t>(k)].clear();
    for_row_blocks(y0, y1, block, [&](int r0, int r1) {
      // Each block adds to its own sums, found from its first row, so no locking is needed.
      BinSums& s = sums[static_cast<std::size_t>((r0 - y0) / block)];
      for (int y = r0; y <= r1; ++y) row(y, s);
    });
    add_sums(sums, used, total);
    const int rows_done = y1 - count_from + 1;
    if (rows_done % progress_rows == 0) {
      char line[80];
      std::snprintf(line, sizeof line, "INFO: Number of rows treated = %6d (%3d%%)", rows_done,
                    static_cast<int>(100.0f * static_cast<float>(rows_done) /
                                     static_cast<float>(total_rows)));
      io_write(line, status);
    }
    y0 = y1 + 1;
  }
}

void write_minimum_factor(float minimum, int& status) {
  char line[120];
  char field[16];
  std::snprintf(field, sizeof field, "%7.4f", static_cast<double>(minimum));
  // A value of 100 prints as eight characters and becomes asterisks, as does the 1.7e38 that
  // remains when no pixel was corrected.
  if (std::string(field).size() > 7) std::snprintf(field, sizeof field, "*******");
  std::snprintf(line, sizeof line,
                "INFO: Minimum fractional intensity decrease owing to polarisation = %s", field);
  io_write(" ", status);
  io_write(line, status);
}

}  // namespace powder_detail
