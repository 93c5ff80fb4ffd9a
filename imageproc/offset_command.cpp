// "OFFSET/SCALE": the scale and offset relating the current data D to the
// memory M over the region, (D - offset) = scale (M - offset).
#include <cstddef>
#include <string>

#include "imageproc/command_support.h"
#include "imageproc/image_commands.h"
#include "imageproc/imageproc_kept.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// The offset of the relation for the scale and the two means; a scale of 1
// leaves it undefined.
void report(float scale, double mean_d, double mean_m, int& status) {
  io_write("INFO: Scaling factor = " + vso_field_g(scale, 14, 5), status);
  // An exact 1 would make the divisor below zero. The relation then reads D = M and the offset
  // cancels out.
  if (scale == 1.0f) {
    io_write("WARNING: With a scaling factor of 1 the offset is not defined", status);
    return;
  }
  // Follows from D - o = s (M - o), which gives o (1 - s) = D - s M. With s = 2, D = 30 and M = 20
  // the offset is (30 - 40) / -1 = 10, and indeed 30 - 10 = 2 (20 - 10).
  const double offset = (mean_d - static_cast<double>(scale) * mean_m) / (1.0 - scale);
  io_write("INFO: Offset = " + vso_field_g(offset, 14, 5), status);
}

}  // namespace

// Works in one of two ways. With a known scale it takes the means of the pixels that are in range
// in both images and solves for the offset. Otherwise it splits the region into a low and a high
// group and gets the scale from the line through their means. The images are only read; the
// results are printed, and a computed scale also replaces the kept one.
void vso_offset(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_OFFSET V0.1";
  if (!vso_region_ok(position, current, status)) return;
  if (!vso_memory_arrays_ok(memory, status)) return;
  auto& kept = vso_imageproc_kept().offset;
  bool& scaling_known = kept.scaling_known;
  float &scale = kept.scale, &separation = kept.separation;
  float &first_lower = kept.first_lower, &first_saturation = kept.first_saturation;
  float &second_lower = kept.second_lower, &second_saturation = kept.second_saturation;
  const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};
  const std::string real[] = {"Enter real number"};
  {
    const std::string help[] = {"\"YES\" if the scaling between the two images is known"};
    vso_ask_logical(false, "SCALING KNOWN", help, yes_no, scaling_known, status);
  }
  if (status != st_good_value) return;
  if (scaling_known) {
    const std::string help[] = {"Enter scale factor (current data divided by memory)"};
    vso_ask_real(false, false, 0.0f, 0.0f, "SCALE FACTOR", help, real, scale, status);
  } else {
    const std::string help[] = {"Value below which lower mean is defined, above upper mean"};
    vso_ask_real(false, false, 0.0f, 0.0f, "SEPARATION LIMIT VALUE", help, real, separation,
                 status);
  }
  constexpr float most = 1.7e38f;
  const std::string first_lower_help[] = {
      "Value below which values are not reliable for first image"};
  vso_ask_real(false, true, 0.0f, most, "FIRST LOWER LIMIT", first_lower_help, real, first_lower,
               status);
  const std::string first_saturation_help[] = {
      "Value above which values are not reliable for first image"};
  // The lower limit just entered is the smallest saturation value allowed, so it must be asked
  // first. This keeps the range from being empty; the second image is handled alike.
  vso_ask_real(false, true, first_lower, most, "FIRST SATURATION VALUE", first_saturation_help,
               real, first_saturation, status);
  const std::string second_lower_help[] = {
      "Value below which values are not reliable for second image"};
  vso_ask_real(false, true, 0.0f, most, "SECOND LOWER LIMIT", second_lower_help, real,
               second_lower, status);
  const std::string second_saturation_help[] = {
      "Value above which values are not reliable for second image"};
  vso_ask_real(false, true, second_lower, most, "SECOND SATURATION VALUE", second_saturation_help,
               real, second_saturation, status);
  if (status != st_good_value) return;

  const VsoDataSet& c = current;
  // Visits each pixel of the region and hands over the pair of values at the same coordinates. The
  // two row offsets are separate because the images may have different row lengths.
  auto each = [&](auto&& body) {
    for (int y = c.ystrelm; y <= c.yendelm; ++y) {
      const std::ptrdiff_t row = std::ptrdiff_t(y - 1) * c.xmaxdat;
      const std::ptrdiff_t memory_row = std::ptrdiff_t(y - 1) * memory.xmaxdat;
      for (int x = c.xstrelm; x <= c.xendelm; ++x)
        body(c.data[row + x - 1], memory.data[memory_row + x - 1]);
    }
  };
  if (!scaling_known) {
    // Two groups split by the data value; the line through their means.
    double d_lo = 0, m_lo = 0, d_hi = 0, m_hi = 0;
    // The sums are kept in double, as a float would lose the small contributions once the sum over
    // a large region has grown.
    long long n_lo = 0, n_hi = 0;
    each([&](float d, float m) {
      // Written as a negation so that a NaN in the memory is dropped too. A memory value equal to
      // the saturation is left out here.
      if (!(m < second_saturation)) return;
      // The data value alone decides the group; one equal to the separation goes to the upper.
      if (d < separation) {
        d_lo += d, m_lo += m, ++n_lo;
      } else {
        d_hi += d, m_hi += m, ++n_hi;
      }
    });
    // From here the sums hold means. The guards avoid 0 / 0 for an empty group, which is refused
    // just below.
    if (n_lo > 0) d_lo /= double(n_lo), m_lo /= double(n_lo);
    if (n_hi > 0) d_hi /= double(n_hi), m_hi /= double(n_hi);
    // Equal memory means would make the divisor of the slope zero. The kept scale is unchanged
    // when this refuses.
    if (n_lo == 0 || n_hi == 0 || m_lo == m_hi) {
      io_write("WARNING: Not possible, try different separation value", status);
      return;
    }
    // The slope of the line. Means of 30 and 110 in the data against 20 and 60 in the memory give
    // -80 / -40 = 2. Either group then yields the same offset, since the line runs through both:
    // (110 - 120) / -1 = 10 and (30 - 40) / -1 = 10.
    scale = static_cast<float>((d_lo - d_hi) / (m_lo - m_hi));
    report(scale, d_hi, m_hi, status);
    return;
  }
  double d_sum = 0, m_sum = 0;
  long long n = 0;
  each([&](float d, float m) {
    // Both values must be in range for the pair to count, so the two means are taken over the same
    // pixels. The limits are included, and a NaN fails the test.
    if (d >= first_lower && d <= first_saturation && m >= second_lower && m <= second_saturation) {
      d_sum += d, m_sum += m, ++n;
    }
  });
  // Without this the means would be 0 / 0.
  if (n == 0) {
    io_write("WARNING: Range contains no values", status);
    return;
  }
  report(scale, d_sum / double(n), m_sum / double(n), status);
}
