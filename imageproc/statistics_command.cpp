// "STATISTICS": the extent and basic statistics of the region of interest,
// printed and left in the "##" variables of the command language.
#include <string>

#include "imageproc/command_support.h"
#include "imageproc/image_commands.h"
#include "maths/statistics.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/variables.h"

// One call measures the region and the rest only reports it. The seven results pass through a
// single table of text, variable name and value, which is walked once for the terminal and once
// for the variables, so both show the same numbers. If the region check or the calculation fails,
// the command returns before either walk, and the variables keep what an earlier run gave them.
void vso_statistics(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_STATISTICS V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  const VsoDataSet& c = current;
  float maximum = 0.0f, minimum = 0.0f, mean = 0.0f, total = 0.0f, rms = 0.0f, sigma = 0.0f,
        skewness = 0.0f;
  int unused1 = 0, unused2 = 0, unused3 = 0, unused4 = 0;
  ma_statistics(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, maximum,
                minimum, mean, total, rms, sigma, skewness, unused1, unused2, unused3, unused4,
                status);
  if (status != st_good_value) return;
  // The limits are inclusive, hence the 1: elements 11 to 20 make 10.
  const int xcount = c.xendelm - c.xstrelm + 1;
  const int ycount = c.yendelm - c.ystrelm + 1;
  // Widened before the multiplication, as the product can pass the range of int: 50000 * 50000 is
  // 2500000000, above 2147483647.
  const long long count = static_cast<long long>(xcount) * ycount;
  io_write("INFO: Statistics of the Region of Interest (ROI):", status);
  // Element numbers count from 1 and the axis arrays from 0, so each lookup subtracts 1.
  io_write("INFO:  Data Coordinate limits: Min ( " + vso_field_g(c.x_axis[c.xstrelm - 1], 10, 2, true) +
               " , " + vso_field_g(c.y_axis[c.ystrelm - 1], 10, 2, true) + ")",
           status);
  io_write("INFO:  Data Coordinate limits: Max ( " + vso_field_g(c.x_axis[c.xendelm - 1], 10, 2, true) +
               " , " + vso_field_g(c.y_axis[c.yendelm - 1], 10, 2, true) + ")",
           status);
  io_write("INFO:  Pixel number limits: Min ( " + vso_field_i(c.xstrelm, 5) + " , " +
               vso_field_i(c.ystrelm, 5) + ") Max (" + vso_field_i(c.xendelm, 5) + " , " +
               vso_field_i(c.yendelm, 5) + ")",
           status);
  io_write("INFO:  Total number of data values = " + vso_field_i(xcount, 6) + " * " +
               vso_field_i(ycount, 6) + " = " + vso_field_i(count, 10),
           status);
  struct Result {
    const char* text;
    const char* variable;
    float value;
  };
  // A further statistic needs only a row here to be both printed and set.
  const Result results[] = {
      {"INFO:  Minimum data value = ", "##MINIMUM", minimum},
      {"INFO:  Maximum data value = ", "##MAXIMUM", maximum},
      {"INFO:  Average (mean) data value = ", "##MEAN", mean},
      {"INFO:  Sum of data values = ", "##TOTAL", total},
      {"INFO:  Root mean square (RMS) value = ", "##RMS", rms},
      {"INFO:  Standard deviation value = ", "##SIGMA", sigma},
      {"INFO:  Skewness parameter = ", "##SKEWNESS", skewness},
  };
  for (const Result& r : results) io_write(r.text + vso_field_g(r.value, 12, 5), status);
  // A full table or a clash of type is not fatal: the other variables are set.
  for (const Result& r : results) {
    // Started afresh for each variable and kept apart from `status`, so that one refusal does not
    // mark the whole command as failed.
    int retstat = 0;
    io_set_variable(r.variable, 'r', 0, false, r.value, 0, "", retstat, status);
  }
}
