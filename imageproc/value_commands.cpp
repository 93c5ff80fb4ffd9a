// Arithmetic with typed constants and the value operations on the region of
// interest of the current data, in place.
#include <cmath>
#include <cstddef>
#include <string>

#include "imageproc/command_support.h"
#include "imageproc/image_commands.h"
#include "imageproc/imageproc_kept.h"
#include "maths/region_arithmetic.h"
#include "maths/region_extremes.h"
#include "maths/statistics.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// These commands change the current data inside its region of interest, in place. Each one checks
// that the data and region are usable, takes any constant it needs from a prompt, and hands the
// array, its dimensions and the region limits to an ma_ routine. Most prompts work directly on a
// value in vso_imageproc_kept(), so an answer carries over to the next use of the command.
// Multiplying, dividing by a constant and normalising share scale_region, which keeps the
// variances in step with the values. Only the division by an image reads the second data set.
const std::string real_error[] = {"Enter real number"};
const std::string real_value_error[] = {"Enter real value"};

// The region's values and, when they exist, its variances, times `factor`
// (the variances by factor squared, formed in single precision).
void scale_region(const VsoDataSet& c, float factor, int& status) {
  ma_rcmult(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, factor, c.data,
            status);
  // Both the flag and the pointer are tested, so a data set without variances is scaled in its
  // values alone.
  if (c.variances_exist && c.variances != nullptr) {
    // A scale factor enters a variance squared: with factor 0.5 a value of 10 with variance 4
    // becomes 5 with variance 1.
    const float squared = factor * factor;
    ma_rcmult(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, squared,
              c.variances, status);
  }
}

// Element (x, y), 1-based.
inline std::size_t at(const VsoDataSet& s, int x, int y) {
  // Rows are xmaxdat elements apart, the allocated width and not the width in use. Both operands
  // are widened before multiplying, so a large image cannot overflow int. With xmaxdat = 100,
  // element (3, 2) is at offset 102.
  return static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(s.xmaxdat) +
         static_cast<std::size_t>(x - 1);
}

}  // namespace

// Only the values are shifted. The variances stay as they are, because an exact constant adds no
// uncertainty.
void vso_cadd(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_CADD V0.1";
  if (!vso_region_ok(position, current, status)) return;
  // A reference, not a copy: the prompt writes its answer straight into the kept settings.
  float& constant = vso_imageproc_kept().values.add_constant;
  const std::string help[] = {"Enter real value to add to active data region"};
  io_inpr(false, 0.0f, 0.0f, true, "ADDITION CONSTANT", help, real_error, constant, status);
  // Adding zero would change nothing, so the pass over the region is skipped.
  if (status != st_good_value || constant == 0.0f) return;
  const VsoDataSet& c = current;
  ma_rcadd(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, constant, c.data,
           status);
}

void vso_cdiv(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_CDIV V0.1";
  if (!vso_region_ok(position, current, status)) return;
  float& divisor = vso_imageproc_kept().values.divisor;
  const std::string help[] = {"Enter real value to divide the active data region"};
  io_inpr(false, 0.0f, 0.0f, true, "DIVISION CONSTANT", help, real_error, divisor, status);
  if (status != st_good_value) return;
  // The test has to come before the reciprocal is formed below. The data are left untouched and
  // status is not turned into an error.
  if (divisor == 0.0f) {
    io_write("WARNING: Not possible to divide by zero", status);
    return;
  }
  if (divisor == 1.0f) return;
  // Dividing by a constant is done as multiplying by its reciprocal, so the variances follow by
  // the same route. A divisor of 4 gives factor 0.25, and variances are multiplied by 0.0625.
  scale_region(current, 1.0f / divisor, status);
}

void vso_cmult(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_CMULT V0.1";
  if (!vso_region_ok(position, current, status)) return;
  float& factor = vso_imageproc_kept().values.factor;
  const std::string help[] = {"Enter real value to multiply the region of interest"};
  io_inpr(false, 0.0f, 0.0f, true, "MULTIPLICATION CONSTANT", help, real_error, factor, status);
  // A factor of 1 is the only one skipped. Zero is accepted and clears the values and any
  // variances of the region.
  if (status != st_good_value || factor == 1.0f) return;
  scale_region(current, factor, status);
}

// Sets one element chosen by its indices. It depends on the defined data size and not on the
// region of interest, so a pixel outside the region can be set too.
void vso_pixel_value(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_PIXEL_VALUE V0.1";
  if (!vso_dimensions_ok(position, current, status)) return;
  VsoDataSet& c = current;
  // Without a defined size no index could be given.
  if (c.xnumdat < 1 || c.ynumdat < 1 || c.xnumdat > c.xmaxdat || c.ynumdat > c.ymaxdat) {
    io_write("WARNING: No data region is defined, so no pixel can be set", status);
    return;
  }
  int& x = vso_imageproc_kept().values.pixel_x;
  int& y = vso_imageproc_kept().values.pixel_y;
  const std::string range_error[] = {"Enter integer within given range"};
  const std::string x_help[] = {"Enter the X (horizontal) direction indice of the pixel to set"};
  const std::string y_help[] = {"Enter the Y (vertical) direction indice of the pixel to set"};
  // The limits are the defined size, 1 to xnumdat, and not the allocated width. Elements beyond
  // xnumdat exist in memory but hold no defined data.
  io_inpi(true, 1, c.xnumdat, true, "X-INDICE OF PIXEL", x_help, range_error, x, status);
  io_inpi(true, 1, c.ynumdat, true, "Y-INDICE OF PIXEL", y_help, range_error, y, status);
  // One test covers both index prompts, and it must precede the array access below, which relies
  // on x and y being in range.
  if (status != st_good_value) return;
  // The prompt starts from the pixel's present value, held in a local copy. A failed or abandoned
  // prompt therefore leaves the data unchanged.
  float value = c.data[at(c, x, y)];
  const std::string value_help[] = {"Enter value for the pixel to set"};
  io_inpr(false, 0.0f, 0.0f, true, "PIXEL VALUE TO SET", value_help, real_error, value, status);
  if (status == st_good_value) c.data[at(c, x, y)] = value;
}

// Multiplies a single row by a factor that varies linearly along x: 1.0 at the reference
// coordinate and the entered relative value at the scaling point. With 1, 100 and 1.1, the factor
// halfway, at x = 50.5, is 1.05.
void vso_1dinterpolate(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_1DINTERPOLATE V0.1";
  if (!vso_dimensions_ok(position, current, status)) return;
  // The limit is on the region's last row: a region ending above row 1 is refused with an error
  // status before anything is asked.
  if (current.yendelm > 1) {
    st_set(vso_bad_one_row, position, status);
    return;
  }
  if (!vso_region_ok(position, current, status)) return;
  float& reference = vso_imageproc_kept().values.reference;
  float& scaling_point = vso_imageproc_kept().values.scaling_point;
  float& relative = vso_imageproc_kept().values.relative;
  const std::string help[] = {
      "Enter the relative scaling to apply at the entered scaling coordinate.",
      "This is relative to 1.0 at the reference coordinate.e.g. If you want",
      "to increase values linearly between coordinates x=1 and x = 100, such",
      "that at x=100 the value is multiplied by 1.1, (and 1.0 at x=1, by a",
      "linearly proportional value inbetween) You should enter: 1, 100, 1.1",
      "to the three prompts."};
  io_inpr(false, 0.0f, 0.0f, true, "REFERENCE X-COORDINATE", help, real_error, reference, status);
  io_inpr(false, 0.0f, 0.0f, true, "SCALING POINT X-COORDINATE", help, real_error, scaling_point,
          status);
  io_inpr(false, 0.0f, 0.0f, true, "RELATIVE SCALING VALUE AT SCALING COORDINATE", help,
          real_error, relative, status);
  // The three prompts run in sequence and are judged together here, before any of the answers is
  // used.
  if (status != st_good_value) return;
  // The factor is a line through the two coordinates: equal ones define none.
  if (scaling_point == reference) {
    io_write("WARNING: The reference and scaling coordinates must differ; nothing changed",
             status);
    return;
  }
  const VsoDataSet& c = current;
  // The x_axis array goes along with the data because the prompts ask for axis coordinates, which
  // need not equal element indices.
  ma_1dintercorr(c.xmaxdat, c.xstrelm, c.xendelm, reference, scaling_point, relative, c.x_axis,
                 c.data, status);
}

// Divides the region by the same elements of the memory data, then propagates the variances if
// both data sets have them.
void vso_divide(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_DIVIDE V0.1";
  if (!vso_region_ok(position, current, status)) return;
  if (!vso_memory_arrays_ok(memory, status)) return;
  const VsoDataSet& c = current;
  // The memory array is described with the dimensions of the current data, so the two must share
  // one layout. The same assumption lets a single offset i serve all four arrays below.
  ma_rdivide(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, memory.data,
             c.xmaxdat, c.ymaxdat, c.data, status);
  // Without variances on both sides there is nothing to propagate, and the command ends with the
  // quotient alone.
  if (!c.variances_exist || c.variances == nullptr || memory.variances == nullptr) return;
  // Propagation for q = v / m: var(q) = (var(v) + q^2 var(m)) / m^2.
  bool zero_divisor = false;
  for (int y = c.ystrelm; y <= c.yendelm; ++y) {
    for (int x = c.xstrelm; x <= c.xendelm; ++x) {
      const std::size_t i = at(c, x, y);
      const float m = memory.data[i];
      if (m == 0.0f) {
        // A variance cannot be negative, so this huge negative number marks an element whose
        // quotient is undefined.
        c.variances[i] = -1.7014117e38f;
        zero_divisor = true;
      } else {
        // The data already hold the quotient at this point, which is why the formula is written in
        // q and not in the original v. For v = 6, m = 2, var(v) = 4 and var(m) = 1, q is 3 and the
        // result is (4 + 9 * 1) / 4 = 3.25.
        const float q = c.data[i];
        c.variances[i] = std::fma(q * q, memory.variances[i], c.variances[i]) / (m * m);
      }
    }
  }
  // The warning is raised once, after the whole region is done, and only if status is still good,
  // so an earlier code is not overwritten.
  if (zero_divisor && status == st_good_value)
    st_set(ma_warn_divzero, position, status);
}

// Takes log10 of the region in place. The variances are handled in two steps around that call,
// because their relative errors need the original values, which the logarithm overwrites.
void vso_logarithm(bool gui, VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_LOGARITHM V0.1";
  if (!vso_region_ok(position, current, status)) return;
  const VsoDataSet& c = current;
  const bool with_variances = c.variances_exist && c.variances != nullptr;
  // Squared relative errors first: var(log10 v) = (0.4343)^2 var(v) / v^2.
  if (with_variances) {
    for (int y = c.ystrelm; y <= c.yendelm; ++y) {
      for (int x = c.xstrelm; x <= c.xendelm; ++x) {
        const std::size_t i = at(c, x, y);
        const float v = c.data[i];
        // A zero value has no relative error, so a fixed 38.0 stands in and the division by zero
        // is avoided. Otherwise v = 100 with variance 25 gives 0.0025 here and about 0.00047 after
        // the final scaling.
        c.variances[i] = v == 0.0f ? 38.0f : c.variances[i] / (v * v);
      }
    }
  }
  ma_logarithm(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.data, status);
  // This one error code is recovered from: the user is asked for a floor to apply to the
  // logarithms.
  if (st_errorcode(status) == st_code_logzero) {
    st_def_system(status);
    // A local default, so the prompt starts from -10 each time and does not remember an earlier
    // answer.
    float threshold = -10.0f;
    const std::string help[] = {
        "Log(0) or Log(-) has been encountered. Enter value for lower threshold"};
    vso_ask_real(gui, false, 0.0f, 0.0f, "LOWER THRESHOLD", help, real_value_error, threshold,
                 status);
    // The two flags switch on the lower limit and leave the upper one off; the 0.0 in the upper
    // position plays no part.
    ma_threshold(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, true, false,
                 threshold, 0.0f, c.data, status);
    // The squared relative errors are limited to between 0 and the size of the threshold. With -10
    // the ceiling is 10, which the scaling below turns into about 1.89.
    if (with_variances)
      ma_threshold(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, true, true,
                   0.0f, std::fabs(threshold), c.variances, status);
  }
  // This completes the propagation begun before the logarithm, and it is needed whether or not a
  // threshold was applied. 0.4343 is 1 / ln(10) rounded.
  if (with_variances)
    ma_rcmult(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
              0.4343f * 0.4343f, c.variances, status);
}

void vso_normalise(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_NORMALISE V0.1";
  if (!vso_region_ok(position, current, status)) return;
  const VsoDataSet& c = current;
  float maximum = -1.7e38f;
  ma_rmax(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, maximum,
          status);
  if (status != st_good_value) return;
  // The lower bound keeps the reciprocal and its square within float range: at 1.0e-19 the factor
  // is 1.0e19 and its square 1.0e38. Negative maxima are refused too, since scaling by them would
  // reverse the sign of the data.
  if (maximum <= 1.0e-19f) {
    io_write("WARNING: The maximum value in the ROI is too small (<1.0e-19) or", status);
    io_write("         negative to be used for normalisation", status);
    io_write("         Maximum element value = " + vso_field_e(maximum, 12, 5, true), status);
    return;
  }
  // The largest element becomes 1, up to rounding. A maximum of 200 gives factor 0.005, and
  // variances are multiplied by 0.000025.
  scale_region(current, 1.0f / maximum, status);
}

void vso_power(bool gui, VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_POWER V0.1";
  if (!vso_region_ok(position, current, status)) return;
  float& power = vso_imageproc_kept().values.power;
  const std::string help[] = {"Enter power by which data elements are to be exponented"};
  vso_ask_real(gui, false, 0.0f, 0.0f, "ENTER POWER", help, real_error, power, status);
  if (status != st_good_value) return;
  const VsoDataSet& c = current;
  // Numerical trouble is reported through this separate code and not through status. It starts at
  // 0, so no warning appears unless ma_power sets it.
  int problem = 0;
  ma_power(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, power, c.data,
           problem, status);
  if (problem == 1) {
    if (gui) {
      const std::string lines[] = {"ATTEMPT TO TAKE SQUARE ROOT ON ONE OR MORE",
                                   "NEGATIVE NUMBERS. VALUES SET TO 0.0"};
      vso_warn(true, lines, status);
    } else {
      const std::string lines[] = {"WARNING: Attempt to take square root on one or more",
                                   "         negative numbers. values set to 0.0"};
      vso_warn(false, lines, status);
    }
  } else if (problem == 2) {
    if (gui) {
      const std::string lines[] = {"ATTEMPT TO DIVIDE BY ZERO.", "VALUES SET TO 1.7*10**38"};
      vso_warn(true, lines, status);
    } else {
      const std::string lines[] = {"WARNING: Attempt to divide by zero.",
                                   "         Values set to 1.7e38"};
      vso_warn(false, lines, status);
    }
  }
}

void vso_threshold(bool gui, VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_THRESHOLD V0.1";
  if (!vso_region_ok(position, current, status)) return;
  float& minimum = vso_imageproc_kept().values.minimum;
  float& maximum = vso_imageproc_kept().values.maximum;
  const std::string lower_help[] = {"Values below this value are set to this threshold value"};
  vso_ask_real(gui, true, -1.7e38f, 1.7e38f, "MINIMUM THRESHOLD VALUE", lower_help,
               real_value_error, minimum, status);
  if (status != st_good_value) return;
  // A maximum kept from earlier use may lie below the new minimum and would then be an invalid
  // default. With 50 kept and 100 entered it becomes 101. For very large minima adding 1 is lost
  // in rounding, but the result still equals the minimum, which is allowed.
  if (maximum < minimum) maximum = minimum + 1.0f;
  const std::string upper_help[] = {"Values above this value are set to this threshold value"};
  const std::string upper_error[] = {"Must be greater of equal to the lower threshold"};
  // The range starts at the minimum just entered, so the limits cannot cross. Equal limits are
  // accepted and set the region to one value.
  vso_ask_real(gui, true, minimum, 1.7e38f, "MAXIMUM THRESHOLD VALUE", upper_help, upper_error,
               maximum, status);
  if (status != st_good_value) return;
  const VsoDataSet& c = current;
  ma_threshold(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, true, true,
               minimum, maximum, c.data, status);
}
