// Linear intensities from non-linear detector scales: image-plate scanner
// values (logarithmic in the exposure) and microdensitometer film values.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "imageproc/command_support.h"
#include "imageproc/image_commands.h"
#include "imageproc/imageproc_kept.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Turns 1-based pixel coordinates into an index of an array stored row by row, where a row is
// xmaxdat long however narrow the region is. With xmaxdat = 100, pixel (3, 2) gives 1 * 100 + 2 =
// 102. The casts come before the product so that it is formed in std::size_t and not in int. Both
// x and y must be at least 1.
inline std::size_t at(const VsoDataSet& s, int x, int y) {
  return static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(s.xmaxdat) +
         static_cast<std::size_t>(x - 1);
}

// The table of the conversion holds one entry per scanner value, so the
// scale is limited to what a table of 65536 entries covers.
constexpr int fuji_most_bits = 16;

}  // namespace

// OUT = 100 (4000 / S) 10^(L (IN / 2^b - 0.5)) at the nearest integer of IN.
// A region holding values outside the scale 0 .. 2^b - 1 is refused whole.
void vso_fuji(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_FUJI V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  // These are references into the kept state, so an answer outlives the call and is there for the
  // next run, even when the region is refused further down.
  int& sensitivity = vso_imageproc_kept().linearisation.sensitivity;
  float& latitude = vso_imageproc_kept().linearisation.latitude;
  int& bits = vso_imageproc_kept().linearisation.bits;
  const char* const explanation[] = {
      " ",
      "WARNING: User input has changed",
      " ",
      "The linearisation is performed according to the formula:",
      " ",
      "OUT(x, y) = 100 * (4000 / S) * 10**L( IN(x, y) / 2**b - 0.5)",
      " ",
      "where L is the latitude",
      "      S is the sensitivity",
      "      b number of bits",
      " ",
      "These values are given in the .inf (or .INF) file."};
  for (const char* line : explanation) io_write(line, status);
  const std::string integer_error[] = {"Enter integer value within given range"};
  const std::string real_error[] = {"Enter real value within given range"};
  const std::string s_help[] = {"Enter sensitivity (S in linearisation formula)"};
  const std::string l_help[] = {"Enter latitude (L in linearisation formula)"};
  const std::string b_help[] = {"Enter number of bits (b in linearisation formula)"};
  // The limits of the three prompts carry the arithmetic below. S is a divisor and starts at 1,
  // and 8 to 16 bits give a table of 256 to 65536 entries. At the extremes S = 1 and L = 20 the
  // result stays under 4.0e5 * 10^10 = 4.0e15, well inside a float.
  io_inpi(true, 1, 1000000, true, "SENSITIVITY", s_help, integer_error, sensitivity, status);
  io_inpr(true, 1.0f, 20.0f, true, "LATITUDE", l_help, real_error, latitude, status);
  io_inpi(true, 8, fuji_most_bits, true, "NUMBER OF BITS", b_help, integer_error, bits, status);
  if (status != st_good_value) return;

  // The const reference protects the limits and dimensions only. The pixels are reached through a
  // pointer member and can still be written through it.
  const VsoDataSet& c = current;
  const int entries = 1 << bits;
  // The upper bound of the values that round to a table index. With 8 bits it is 255.5: 255.4
  // rounds to 255, the last entry, while 255.5 would round to 256, one past the end.
  const float top = static_cast<float>(entries) - 0.5f;
  long outside = 0;
  // A complete pass over the region before any change, so that the message can give the full count
  // and a refusal leaves no half-converted data.
  for (int y = c.ystrelm; y <= c.yendelm; ++y)
    for (int x = c.xstrelm; x <= c.xendelm; ++x) {
      const float v = c.data[at(c, x, y)];
      // The test is a negated "inside" so that a NaN, which fails both comparisons, counts as
      // outside and never becomes a table index. The value -0.5 is excluded as well, because
      // std::lround takes halves away from zero, to -1.
      if (!(v > -0.5f && v < top)) ++outside;
    }
  if (outside > 0) {
    io_write("WARNING: " + std::to_string(outside) +
                 " values of the ROI lie outside the scanner scale 0 to " +
                 std::to_string(entries - 1),
             status);
    io_write("         for the number of bits; nothing has been changed", status);
    return;
  }
  // After rounding there are just `entries` different inputs, so the power is computed once for
  // each of them and not once for each pixel.
  std::vector<float> table(static_cast<std::size_t>(entries));
  // The division is done in float, as an integer 4000 / S would lose its fraction. S = 4000 gives
  // a scale of 100; mid-scale, i = 128 of 256, has exponent 0 and so gives OUT = 100 for any
  // latitude, while i = 0 with L = 5 gives 100 * 10^-2.5, about 0.32.
  const float scale = 100.0f * (4000.0f / static_cast<float>(sensitivity));
  const float steps = static_cast<float>(entries);
  for (int i = 0; i < entries; ++i)
    table[static_cast<std::size_t>(i)] =
        scale * std::pow(10.0f, latitude * (static_cast<float>(i) / steps - 0.5f));
  for (int y = c.ystrelm; y <= c.yendelm; ++y)
    for (int x = c.xstrelm; x <= c.xendelm; ++x) {
      float& v = c.data[at(c, x, y)];
      // The index needs no check here, because the counting pass has shown that each value of the
      // region rounds to 0 .. entries - 1. The two loops must therefore keep the same limits.
      v = table[static_cast<std::size_t>(std::lround(v))];
    }
}

// OUT = D1 (D + C D^2), D = IN / D1 the optical density; with variances the
// film-granularity model (1 + 2 C D)^2 D1^2 G^2 D^(2p) / (2 A), and 1.0e10
// below the fog level or above saturation.
void vso_linearise(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_LINEARISE V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  float& unit_density = vso_imageproc_kept().linearisation.unit_density;
  float& granularity = vso_imageproc_kept().linearisation.granularity;
  float& fog = vso_imageproc_kept().linearisation.fog;
  float& saturation = vso_imageproc_kept().linearisation.saturation;
  float& exponent = vso_imageproc_kept().linearisation.exponent;
  float& aperture = vso_imageproc_kept().linearisation.aperture;
  float& correction = vso_imageproc_kept().linearisation.correction;
  const VsoDataSet& c = current;
  // Both the flag and the pointer must agree before variances are touched. The result decides
  // which questions are asked as well as what the loop writes.
  const bool with_variances = c.variances_exist && c.variances != nullptr;
  const std::string error[] = {"Enter value within given range"};
  const std::string unit_help[] = {
      "Enter data value corresponding to optical density of one (usually 128 for Daresbury "
      "scanner)"};
  // The lower limit of 0.001 keeps D1, the divisor of every density, away from zero.
  io_inpr(true, 0.001f, 1.0e6f, true, "VALUE FOR UNIT OPTICAL DENSITY", unit_help, error,
          unit_density, status);
  // The granularity, fog, saturation, exponent and aperture enter only the variance model, so
  // without variances the user is asked just for the unit density and the correction constant.
  if (with_variances) {
    const std::string g_help[] = {
        "Enter the Selwyn granularity for the film being used:",
        "e.g. 3.7 for scanned CEA film, 2.5 for other CEA film (2.3 in older guidance)",
        "Kodirex 3.2, Kodak No Screen 2.7",
        "(the last two values from measurements published in 1963,",
        "see the journal reference in the film documentation)"};
    const std::string f_help[] = {
        "Enter fog level in optical density units of the film being used:",
        "e.g. 0.16 for fresh CEA film, 0.30 for Kodirex, 0.20 for Kodak No Screen"};
    const std::string s_help[] = {"Enter saturation value for data:",
                                  "e.g. highest reliable value, 254.0 for 0-255 microdensitometers"};
    const std::string p_help[] = {"Enter exponent for power law of Selwyn granularity as a function",
                                  "of optical density:",
                                  "Theoretically it should be 0.5, but empirically 0.6 is found.",
                                  "(0.61, for Ilford Industrial G film)"};
    const std::string a_help[] = {"Enter area of digitilisation aperature in square microns",
                                  "e.g. enter 2500 for a 50*50 micron aperature"};
    io_inpr(true, 0.1f, 10.0f, true, "SELWYN GRANULARITY", g_help, error, granularity, status);
    io_inpr(true, 0.001f, 2.0f, true, "FILM FOG LEVEL (OD UNITS)", f_help, error, fog, status);
    io_inpr(true, 0.001f, 1.0e9f, true, "DATA SATURATION VALUE", s_help, error, saturation,
            status);
    io_inpr(true, 0.001f, 2.0f, true, "GRANULARITY POWER EXPONENT", p_help, error, exponent,
            status);
    io_inpr(true, 1.0f, 1.0e6f, true, "APERATURE AREA", a_help, error, aperture, status);
  }
  const std::string c_help[] = {
      "Enter correction constant (0.06 Kodak no-screen C, 0.055 Kodirex, 0.07 CEA)"};
  io_inpr(true, 0.001f, 0.1f, true, "FILM CORRECTION CONSTANT", c_help, error, correction, status);
  if (status != st_good_value) return;

  // The fog level is entered in density units but compared with data values, hence the conversion:
  // 0.16 with D1 = 128 becomes 20.48. The saturation is already entered as a data value and needs
  // none.
  const float fog_value = fog * unit_density;
  // The part of the variance that is the same for all pixels. G = 3.7, D1 = 128 and A = 2500 give
  // 13.69 * 16384 / 5000, about 44.9.
  const float model = granularity * granularity * unit_density * unit_density / (2.0f * aperture);
  for (int y = c.ystrelm; y <= c.yendelm; ++y)
    for (int x = c.xstrelm; x <= c.xendelm; ++x) {
      const std::size_t i = at(c, x, y);
      // The input is copied first, because the variance has to be worked out from the measured
      // value and the last statement of the loop overwrites it.
      const float v = c.data[i];
      const float density = v / unit_density;
      if (with_variances) {
        // A value equal to either limit still gets the model. Outside them only the variance marks
        // the pixel; its data value is converted like the others.
        if (v < fog_value || v > saturation) {
          c.variances[i] = 1.0e10f;
        } else {
          // The derivative of D + C D^2, by which an error in D is carried into the result. For D
          // = 1 and C = 0.06 it is 1.12, and its square raises the variance by about 25%.
          const float slope = 1.0f + 2.0f * correction * density;
          // The fog limit is above zero, so the density is positive in this branch; a negative one
          // with a fractional exponent would give NaN. With p = 0.5 the power is D itself.
          c.variances[i] = slope * slope * model * std::pow(density, 2.0f * exponent);
        }
      }
      // For IN = 128, D1 = 128 and C = 0.06 the density is 1 and the result 128 * 1.06 = 135.68.
      c.data[i] = unit_density * (density + correction * density * density);
    }
}
