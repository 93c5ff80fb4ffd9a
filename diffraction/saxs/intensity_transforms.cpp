// The 1-D intensity and Q transforms of small-angle scans.
#include "diffraction/saxs/intensity_transforms.h"

#include <array>
#include <cmath>
#include <string>

#include "diffraction/diffraction_kept.h"
#include "gui/form_rows.h"
#include "gui/forms.h"
#include "gui/messages.h"
#include "services/status.h"

namespace {

using TransformKept = VsoDiffractionKept::TransformKept;

// Rewrites one row of a scan, and its axis, in place. The form routine checks the region, asks for
// powers and logarithm choices, stores them for the next visit and passes them to the calculating
// routine, which can also be called directly with given values. Both logarithms have a floor value
// where they cannot be taken. Powers are built by repeated multiplication, so power 0 gives 1 even
// for a zero value and drops that factor from the product.
double integer_power(double v, int p) {
  double r = 1.0;
  for (int k = 0; k < p; ++k) r *= v;
  return r;
}

}  // namespace

void vso_cal_1dtransform(int xmaxdat, int xstrelm, int xendelm, int row, int a, int b,
                         bool log_intensity, int c, bool log_axis, float* x_axis, float* data) {
  // Rows and columns count from 1, and the stride between rows is the full xmaxdat, not the width
  // of the region.
  float* values = data + static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(xmaxdat);
  // The intensities first: q is the axis value as it was.
  for (int x = xstrelm; x <= xendelm; ++x) {
    // Double precision keeps large powers usable for the logarithm: I = 1e10 with a = 4 is 1e40,
    // beyond a float, yet its logarithm 40 fits.
    const double i = values[x - 1], q = x_axis[x - 1];
    const double v = integer_power(i, a) * integer_power(q, b);
    if (!log_intensity)
      values[x - 1] = static_cast<float>(v);
    else
      values[x - 1] = i > 1.0e-30 && v > 0.0 ? static_cast<float>(std::log10(v)) : -30.0f;
  }
  for (int x = xstrelm; x <= xendelm; ++x) {
    // The logarithmic axis drops the sign of q: with c = 2, both 0.1 and -0.1 become -2.
    const double q = x_axis[x - 1];
    if (!log_axis)
      x_axis[x - 1] = static_cast<float>(integer_power(q, c));
    else
      x_axis[x - 1] =
          std::fabs(q) > 1.0e-10 ? static_cast<float>(std::log10(integer_power(std::fabs(q), c)))
                                 : -10.0f;
  }
}

void vso_1dtransforms(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                      int yendelm, float* x_axis, const float*, float* data, bool& transformed,
                      int& status) {
  static constexpr const char* position = "Subroutine VSO_1DTRANSFORMS V0.5";
  // Cleared before the first return, so the caller can test it after a refusal, a warning or a
  // cancel.
  transformed = false;
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  if (xstrelm < 1 || xendelm > xmaxdat || xendelm < xstrelm)
    return st_set(vso_bad_xregion, position, status);
  if (ystrelm < 1 || yendelm > ymaxdat || yendelm < ystrelm)
    return st_set(vso_bad_yregion, position, status);
  if (ystrelm != yendelm) {
    static const std::string warning[1] = {"THE DATA IS NOT 1-D !"};
    gs_fwarning(warning, status);
    return;
  }
  static const std::string title[3] = {"CONTROL OF TRANSFORMATION TO INTENSITY",
                                       "VERSUS Q SPACE SCAN, OF THE FORM:",
                                       "[Log] I(q)**a * q**b versus [Log]q**c"};
  TransformKept& kept = vso_diffraction_kept().transforms;
  std::array<GsFormRow, 5> rows = {
      gs_integer_row("Coeff. a", "a: POWER OF INTENSITIES",
                     "Integer power a of I(q)**a for transformation", true, 0, 4, kept.a),
      gs_integer_row("Coeff. b", "b: POWER OF Q MULTIPLIED BY I(q)",
                     "Integer power b of I(q)**a * q**b for q tranformation", true, 0, 4, kept.b),
      gs_logical_row("LOG I", "TAKE LOG OF I(q)**a * q**b",
                     "\"YES\" to take Log of transformed intensities", kept.log_intensity),
      gs_integer_row("Coeff. c", "c: POWER OF Q", "Integer power of q**c for X-axis values", true,
                     0, 4, kept.c),
      gs_logical_row("LOG X", "TAKE LOG OF q**c",
                     "\"YES\" to take Log of transformed q values for the X-axis",
                     kept.log_axis)};
  // The logical rows are marked limited too.
  for (GsFormRow& r : rows) r.range = true;
  int result = 0;
  gs_form_rows(title, title, rows, result, status);
  if (status != st_good_value) return;
  if (result == -1) {
    status = st_escape_value;
    return;
  }
  // The indices follow the order of the rows above; a row inserted there must shift them here.
  // Nothing is kept before this point, so a cancel leaves the earlier choices.
  kept.a = rows[0].integer_value;
  kept.b = rows[1].integer_value;
  kept.log_intensity = rows[2].logical_value;
  kept.c = rows[3].integer_value;
  kept.log_axis = rows[4].logical_value;
  vso_cal_1dtransform(xmaxdat, xstrelm, xendelm, ystrelm, kept.a, kept.b, kept.log_intensity,
                      kept.c, kept.log_axis, x_axis, data);
  transformed = true;
}
