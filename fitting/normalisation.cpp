/*
 * Divides a region of an image by its own relative mean profile along X or Y. The range checks and
 * the question about the direction come first. One pass then sums the unmasked values per column
 * or row, the sums become means and then fractions of the largest mean, and a second pass divides
 * the data by them. The outputs are not touched until the refusals have been passed, so they keep
 * their contents when `done` is false.
 */
#include "fitting/normalisation.h"

#include <algorithm>

#include "fitting/fitting_kept.h"
#include "maths/region_check.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

void vso_uninormalise(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                      int yendelm, bool variances_exist, const float* data, const bool* mask,
                      const float* variances, int work_length, int* counts, float* sums,
                      float* output, float* output_variances, bool& done, int& status) {
  static constexpr const char* position = "Subroutine VSO_UNINORMALISE V0.3";
  done = false;
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  if (xendelm > xmaxdat || xstrelm > xendelm || xstrelm < 1)
    return st_set(vso_bad_xregion, position, status);
  if (yendelm > ymaxdat || ystrelm > yendelm || ystrelm < 1)
    return st_set(vso_bad_yregion, position, status);
  // A reference, so the prompt writes the answer straight into the kept setting.
  bool& horizontal = vso_fitting_kept().horizontal_normalisation;
  const std::string help[1] = {"\"YES\" if normalisation for horizontal direction, \"NO\" for vertical"};
  const std::string error[1] = {"Enter \"YES\" or \"NO\""};
  io_inpl(true, false, true, true, "HORIZONTAL NORMALISATION", help, error, horizontal, status);
  if (status != st_good_value) return;
  const int first = horizontal ? xstrelm : ystrelm, last = horizontal ? xendelm : yendelm;
  // Both work arrays are indexed by absolute position, not from the region's start: columns
  // 101..200 need a length of 200.
  if (work_length < last)
    return io_write("WARNING: Work arrays too small, operation not performed", status);
  for (int k = first; k <= last; ++k) {
    counts[k - 1] = 0;
    sums[k - 1] = 0.0f;
  }
  for (int y = ystrelm; y <= yendelm; ++y)
    for (int x = xstrelm; x <= xendelm; ++x) {
      const std::ptrdiff_t i = ma_index(xmaxdat, x, y);
      if (mask != nullptr && mask[i]) continue;
      const int k = horizontal ? x : y;
      sums[k - 1] += data[i];
      ++counts[k - 1];
    }
  float largest = -ma_big;
  for (int k = first; k <= last; ++k) {
    sums[k - 1] = counts[k - 1] > 0 ? sums[k - 1] / static_cast<float>(counts[k - 1]) : 0.0f;
    if (counts[k - 1] > 0) largest = std::max(largest, sums[k - 1]);
  }
  bool mixed = false;
  // Written as !(mean > 0) so that a NaN mean is refused as well.
  for (int k = first; k <= last; ++k) mixed = mixed || (counts[k - 1] > 0 && !(sums[k - 1] > 0.0f));
  if (!(largest > 0.0f) || mixed) {
    io_write("WARNING: The mean levels are not all above zero: a normalisation profile", status);
    return io_write("         cannot be formed, operation not performed", status);
  }
  // Means of 50 and 100 beside a fully masked column become 0.5, 1.0 and 1.0, so that column
  // passes through unchanged.
  for (int k = first; k <= last; ++k)
    sums[k - 1] = counts[k - 1] > 0 ? sums[k - 1] / largest : 1.0f;
  // Masked elements are divided too; the mask keeps them out of the profile, not out of the
  // output.
  for (int y = ystrelm; y <= yendelm; ++y)
    for (int x = xstrelm; x <= xendelm; ++x) {
      const std::ptrdiff_t i = ma_index(xmaxdat, x, y);
      const float profile = sums[(horizontal ? x : y) - 1];
      output[i] = data[i] / profile;
      if (variances_exist && variances != nullptr && output_variances != nullptr)
        output_variances[i] = variances[i] / (profile * profile);
    }
  done = true;
}
