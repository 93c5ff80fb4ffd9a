// Variances estimated from the data, and an operation on the pixels beyond
// a decision value.
#include <cstddef>
#include <string>

#include "imageproc/command_support.h"
#include "imageproc/image_commands.h"
#include "imageproc/imageproc_kept.h"
#include "services/prompts.h"
#include "services/settings_store.h"
#include "services/status.h"

namespace {

// Two commands that work element by element on the region of the current data. The first measures
// how inner elements scatter about their neighbours, derives one gain from that, and writes a
// modelled variance for each element of the region without altering the data. The second changes
// the data: it compares each pixel with a decision value and multiplies or shifts the selected
// ones. Both require vso_full_region_ok to pass, and both keep their prompt answers in the
// variances part of vso_imageproc_kept().
inline std::size_t at(const VsoDataSet& s, int x, int y) {
  return static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(s.xmaxdat) +
         static_cast<std::size_t>(x - 1);
}

// Sum of the 3 x 3 block centred on (x, y), the centre included.
double block_sum(const VsoDataSet& c, int x, int y) {
  double sum = 0.0;
  // The block reaches one element out on each side with no bounds test, so callers must pass only
  // elements that have all eight neighbours. vso_variances does so by treating the region's border
  // separately.
  for (int j = y - 1; j <= y + 1; ++j) {
    const float* row = c.data + at(c, x - 1, j);
    sum += static_cast<double>(row[0]) + row[1] + row[2];
  }
  return sum;
}

}  // namespace

// Poisson-like variances k v, the gain k from the scatter of the inner
// elements about the mean of their 8 neighbours: k = 8/9 mean((v - m)^2 / v)
// over V_fog < v < V_sat.
void vso_variances(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_VARIANCES V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  float& saturation = vso_imageproc_kept().variances.saturation;
  float& fog = vso_imageproc_kept().variances.fog;
  const std::string error[] = {"Enter real number"};
  const std::string s_help[] = {"Enter maximum value of reliable range"};
  const std::string f_help[] = {"Enter lower limit of reliable \"Poisson\" range"};
  io_inpr(false, 0.0f, 0.0f, true, "MAXIMUM NON-SATURATED VALUE", s_help, error, saturation,
          status);
  io_inpr(false, 0.0f, 0.0f, true, "LOWER \"POISSON\" LIMIT (FOG)", f_help, error, fog, status);
  if (status != st_good_value) return;
  const VsoDataSet& c = current;
  if (!c.variances_exist || c.variances == nullptr) return;

  // Accumulated in double, since many small terms are added over a large image.
  double sum = 0.0;
  long count = 0;
  // Elements on the region's border are left out because their 3 x 3 block would extend beyond it.
  for (int y = c.ystrelm + 1; y <= c.yendelm - 1; ++y)
    for (int x = c.xstrelm + 1; x <= c.xendelm - 1; ++x) {
      const float v = c.data[at(c, x, y)];
      // A value at or below zero has no Poisson scatter to measure.
      if (!(v > fog && v < saturation) || v <= 0.0f) continue;
      // The centre is taken out of the sum so that m is independent of v. With a block sum of 910
      // and v = 110, m is 100 and the term added below is 100 / 110, about 0.91.
      const double m = (block_sum(c, x, y) - v) / 8.0;
      sum += (v - m) * (v - m) / v;
      ++count;
    }
  // No element lay in the reliable range, or the region is too small to have inner elements.
  // Returning here avoids dividing by zero and leaves the existing variances as they were.
  if (count == 0) {
    vso_put_line("Scaling constant can not be calculated");
    return;
  }
  // The mean of 8 neighbours has its own scatter, an eighth of a single element's, so v - m varies
  // 9/8 times as much as v. The factor 8/9 removes that excess: a mean term of 0.9 gives k = 0.8.
  const float k = static_cast<float>(sum / static_cast<double>(count) * 8.0 / 9.0);
  vso_put_line("Scaling constant = " + vso_field_g(k, 12, 5));

  // The element's own value decides which case applies, while the level sets the size of an
  // ordinary variance. With k = 0.8 and fog 10, a value of 4 gets 8, and a value of 100 with level
  // 95 gets 76. Saturated elements get a huge variance, so that they carry almost no weight.
  const auto modelled = [&](float v, float level) {
    if (v < fog) return k * fog;
    if (v > saturation) return 1.0e20f;
    return k * level;
  };
  for (int y = c.ystrelm; y <= c.yendelm; ++y) {
    const bool border_row = y == c.ystrelm || y == c.yendelm;
    for (int x = c.xstrelm; x <= c.xendelm; ++x) {
      const std::size_t i = at(c, x, y);
      const float v = c.data[i];
      const bool border = border_row || x == c.xstrelm || x == c.xendelm;
      // Averaging over the block steadies the estimate against noise in one element. Border
      // elements lack a complete block and use their own value.
      const float level = border ? v : static_cast<float>(block_sum(c, x, y) / 9.0);
      c.variances[i] = modelled(v, level);
    }
  }
}

void vso_selectpixel(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_SELECTPIXEL V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  bool& greater = vso_imageproc_kept().variances.greater;
  float& decision = vso_imageproc_kept().variances.decision;
  bool& multiply = vso_imageproc_kept().variances.multiply;
  float& operand = vso_imageproc_kept().variances.operand;
  float& overload = vso_imageproc_kept().variances.overload;
  int result = 0;
  float stored = overload;
  // The stored setting is read into a copy and adopted only when result is 0, so a failed lookup
  // leaves the kept overload value in place.
  io_inq_rkeyvalue("#OVERLOAD_VALUE", stored, result, status);
  if (result == 0) overload = stored;
  const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};
  const std::string real_error[] = {"Enter real number"};
  const std::string greater_help[] = {
      "\"YES\" if pixels are to be selected by a greater than comparison (exclusive),",
      "\"NO\" if pixels are to be selected by a lesser than comparison (exclusive)."};
  io_inpl(false, false, true, true, "GREATER THAN COMPARISON", greater_help, yes_no, greater,
          status);
  // Tested at once, because the answer decides the default offered by the next prompt.
  if (status != st_good_value) return;
  // For a greater-than selection the overload value replaces any earlier decision value as the
  // default. A less-than selection starts from the decision value used last.
  if (greater) decision = overload;
  const std::string decision_help[] = {"Input pixel value for comparison"};
  io_inpr(false, 0.0f, 0.0f, true, "DECISION PIXEL VALUE", decision_help, real_error, decision,
          status);
  const std::string multiply_help[] = {
      "\"YES\" if the pixel values are to be multiplied by a constant, \"NO\" if a",
      "constant is to be added to the selected pixels."};
  io_inpl(false, false, true, true, "MULTIPLICATION (\"NO\" = ADDITION)", multiply_help, yes_no,
          multiply, status);
  const std::string operand_help[] = {"Input value to multiply or add to pixel values"};
  io_inpr(false, 0.0f, 0.0f, true, "OPERAND VALUE", operand_help, real_error, operand, status);
  if (status != st_good_value) return;
  const VsoDataSet& c = current;
  for (int y = c.ystrelm; y <= c.yendelm; ++y) {
    // The pointer is set to column 1 of the row, not to the start of the region, hence the index x
    // - 1 below.
    float* row = c.data + at(c, 1, y);
    for (int x = c.xstrelm; x <= c.xendelm; ++x) {
      float& v = row[x - 1];
      // Both comparisons are strict, so a pixel equal to the decision value is unchanged. With
      // greater-than, decision 1000 and multiplication by 0.5, 1200 becomes 600 and 1000 stays.
      // Each pixel is tested once, on its original value.
      if (greater ? v > decision : v < decision) v = multiply ? v * operand : v + operand;
    }
  }
}
