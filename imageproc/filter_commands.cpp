// Box smoothing, median and 3 x 3 kernel filters of the region of interest
// into the same region of the memory.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "imageproc/command_support.h"
#include "imageproc/image_commands.h"
#include "imageproc/imageproc_kept.h"
#include "maths/filters.h"
#include "maths/region_arithmetic.h"
#include "services/prompts.h"
#include "services/status.h"

namespace {

// The mean (box) and median filters of the region of `set` from `input`
// into the same elements of `output`.
void box_mean(const VsoDataSet& set, const float* input, int xbox, int ybox, float* output,
              int& status) {
  // The output is addressed with the current data's dimensions, as the input is, so both arrays
  // must share one layout for the elements to match.
  ma_tophatcon(set.xmaxdat, set.ymaxdat, input, set.xstrelm, set.ystrelm, set.xendelm,
               set.yendelm, xbox, ybox, true, set.xmaxdat, set.ymaxdat, output, status);
}

void box_median(const VsoDataSet& set, const float* input, int xbox, int ybox, float* output,
                int& status) {
  // Work space for one call: a 3 by 5 window needs 15 entries in values and in columns, and 5 in
  // column.
  const int list = xbox * ybox;
  std::vector<float> column(static_cast<std::size_t>(ybox));
  std::vector<float> values(static_cast<std::size_t>(list));
  std::vector<int> columns(static_cast<std::size_t>(list));
  ma_medfilter(set.xmaxdat, set.ymaxdat, input, set.xstrelm, set.ystrelm, set.xendelm,
               set.yendelm, xbox, ybox, list, ybox, set.xmaxdat, set.ymaxdat, column.data(),
               values.data(), columns.data(), output, status);
}

// The memory describes a result over the current region: frame, texts, axes
// and the pixel sizes of the data it came from.
void describe_result(const VsoDataSet& current, VsoDataSet& memory) {
  // Reached only with a good status, so a cancelled or failed filter does not relabel the memory.
  vso_result_in_memory(current, memory);
  memory.x_pixel_size = current.x_pixel_size;
  memory.y_pixel_size = current.y_pixel_size;
}

bool with_variances(const VsoDataSet& current, const VsoDataSet& memory) {
  // The flag alone is not enough: both arrays must exist too. Otherwise the filters skip the
  // variance step.
  return current.variances_exist && current.variances != nullptr && memory.variances != nullptr;
}

}  // namespace

// The box sizes are references to the kept answers, so the last sizes come up as the next
// defaults, and a size answered before a cancel stays kept. Reading the current data and writing
// the memory keeps smoothed elements out of later sums.
void vso_blur(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_BLUR V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  // The memory is tested before the questions, so nobody answers them for a result that cannot be
  // stored.
  if (!vso_memory_arrays_ok(memory, status)) return;
  int& xbox = vso_imageproc_kept().filters.blur_xbox;
  int& ybox = vso_imageproc_kept().filters.blur_ybox;
  const VsoDataSet& c = current;
  const std::string error[] = {"Number of pixels must be postive"};
  const std::string x_help[] = {"Number of pixels in \"top-hat\" in X-direction"};
  const std::string y_help[] = {"Number of pixels in \"top-hat\" in Y-direction"};
  vso_ask_integer(gui, true, 1, c.xmaxdat, "X BLUR SIZE", x_help, error, xbox, status);
  vso_ask_integer(gui, true, 1, c.ymaxdat, "Y BLUR SIZE", y_help, error, ybox, status);
  if (status != st_good_value) return;
  box_mean(c, c.data, xbox, ybox, memory.data, status);
  if (with_variances(c, memory)) {
    // A box mean of the variances is their sum over n, while the variance of the mean is the sum
    // over n squared, hence the scaling that follows: nine variances of 9 have mean 9, and 9 times
    // 1/9 gives 1.
    box_mean(c, c.variances, xbox, ybox, memory.variances, status);
    // The variance of a mean of n values: the divisor is the full window.
    ma_rcmult(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
              1.0f / static_cast<float>(xbox * ybox), memory.variances, status);
  }
  if (status == st_good_value) describe_result(c, memory);
}

void vso_medianfilter(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_MEDIANFILTER V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  if (!vso_memory_arrays_ok(memory, status)) return;
  int& xbox = vso_imageproc_kept().filters.median_xbox;
  int& ybox = vso_imageproc_kept().filters.median_ybox;
  const VsoDataSet& c = current;
  const std::string error[] = {"Enter integer within given range"};
  const std::string x_help[] = {"Size of filter window in X-direction"};
  const std::string y_help[] = {"Size of filter window in Y-direction"};
  // The window can be no larger than the region: columns 11 to 50 allow sizes from 1 to 50 - 11 +
  // 1 = 40.
  vso_ask_integer(gui, true, 1, c.xendelm - c.xstrelm + 1, "MEDIAN FILTER X-SIZE", x_help, error,
                  xbox, status);
  vso_ask_integer(gui, true, 1, c.yendelm - c.ystrelm + 1, "MEDIAN FILTER Y-SIZE", y_help, error,
                  ybox, status);
  if (status != st_good_value) return;
  box_median(c, c.data, xbox, ybox, memory.data, status);
  // The filtered image takes the variances of the values the median chose
  // from, filtered the same way, rather than whatever the memory held.
  if (with_variances(c, memory))
    box_median(c, c.variances, xbox, ybox, memory.variances, status);
  if (status == st_good_value) describe_result(c, memory);
}

// Puts its questions through the terminal prompts, with no GUI choice. The weights are completed
// in a local array, then kept, then applied to the data and, squared, to the variances.
void vso_spatialfilter(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_SPATIALFILTER V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  if (!vso_memory_arrays_ok(memory, status)) return;
  auto& kept = vso_imageproc_kept().filters;
  bool& low_pass = kept.low_pass;
  int& type = kept.type;
  // K(i, j) at kernel[(j - 1) * 3 + i - 1], i the X index.
  auto& kernel = kept.kernel;
  const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};
  const std::string low_help[] = {"\"YES\" for low-pass filtering, \"NO\" for high-pass filtering"};
  const std::string type_help[] = {"Type 1 filters the least, type 3 the most: (4 =user defined)"};
  const std::string range_error[] = {"Enter integer within given range"};
  io_inpl(false, false, true, true, "LOW-PASS FILTER", low_help, yes_no, low_pass, status);
  io_inpi(true, 1, 4, true, "FILTER TYPE", type_help, range_error, type, status);
  if (status != st_good_value) return;
  float k[9];
  // Working on a copy means a cancel partway through the nine coefficients leaves the kept kernel
  // whole. The copy also supplies the defaults of type 4: straight after a run with type 2 they
  // are the type 2 weights.
  std::copy(kernel, kernel + 9, k);
  if (type == 4) {
    const std::string real_error[] = {"Enter real value"};
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) {
        // For i = 2 and j = 3 the label reads " 2 3" and the answer goes to k[(3 - 1) * 3 + 2 -
        // 1], which is k[7].
        const std::string indices = vso_field_i(i, 2) + vso_field_i(j, 2);
        const std::string help[] = {"Enter value of convolution coefficient " + indices};
        io_inpr(false, 0.0f, 0.0f, true, "ENTER COEFFICIENT " + indices, help, real_error,
                k[(j - 1) * 3 + i - 1], status);
      }
  } else {
    struct Weights {
      float centre, edge, corner;
    };
    // Each set, low and high, adds up to 1 as centre + 4 edges + 4 corners, so a flat area keeps
    // its level: 0.25 + 0.5 + 0.25 for the first low-pass set, 5 - 8 + 4 for the first high-pass
    // set.
    static constexpr Weights low[3] = {{0.25f, 0.125f, 0.0625f}, {0.2f, 0.1f, 0.1f},
                                       {0.11111111f, 0.11111111f, 0.11111111f}};
    static constexpr Weights high[3] = {{5.0f, -2.0f, 1.0f},
                                        {2.7142856f, -0.2857143f, -0.14285715f},
                                        {5.0f, -1.0f, 0.0f}};
    const Weights w = (low_pass ? low : high)[type - 1];
    for (int n : {0, 2, 6, 8}) k[n] = w.corner;
    for (int n : {1, 3, 5, 7}) k[n] = w.edge;
    k[4] = w.centre;
  }
  if (status != st_good_value) return;
  // Stored only after the status test, so the kept kernel is always a complete set.
  std::copy(k, k + 9, kernel);
  const VsoDataSet& c = current;
  ma_sconvolution(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, 3, 3,
                  3, 3, kernel, c.xmaxdat, c.ymaxdat, memory.data, status);
  // A weighted sum of independent values has the variance sum K^2 var.
  if (with_variances(c, memory)) {
    // Squaring removes the signs of the high-pass weights, so variances only add. With the first
    // low-pass set and equal variances of 1 the result is 0.0625 + 4 * 0.015625 + 4 * 0.00390625 =
    // 0.140625.
    float squared[9];
    for (int n = 0; n < 9; ++n) squared[n] = kernel[n] * kernel[n];
    ma_sconvolution(c.xmaxdat, c.ymaxdat, c.variances, c.xstrelm, c.ystrelm, c.xendelm,
                    c.yendelm, 3, 3, 3, 3, squared, c.xmaxdat, c.ymaxdat, memory.variances,
                    status);
  }
  if (status == st_good_value) describe_result(c, memory);
}
