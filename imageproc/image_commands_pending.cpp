// PENDING: the image processing subsystem is not built yet. Each command
// writes that it is not available and leaves the status good; the handlers
// with a result code report that no result was produced. "CREATE DATA"
// defines the whole array as blank data so that the commands on defined data
// can be used meanwhile; it asks for no size.
#include <algorithm>
#include <string>
#include <string_view>

#include "imageproc/image_commands.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

void not_available(std::string_view routine, int& status) {
  if (st_bad("Subroutine " + std::string(routine) + " V0.0", status)) return;
  io_write("NOTE: This command is not available yet (" + std::string(routine) + ")", status);
}

}  // namespace

void vso_cadd(VsoDataSet&, VsoDataSet&, int& status) { not_available("VSO_CADD", status); }

void vso_selectpixel(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_SELECTPIXEL", status);
}

void vso_threshold(bool, VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_THRESHOLD", status);
}

void vso_cdiv(VsoDataSet&, VsoDataSet&, int& status) { not_available("VSO_CDIV", status); }

void vso_cmult(VsoDataSet&, VsoDataSet&, int& status) { not_available("VSO_CMULT", status); }

void vso_fuji(VsoDataSet&, VsoDataSet&, int& status) { not_available("VSO_FUJI", status); }

void vso_linearise(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_LINEARISE", status);
}

void vso_normalise(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_NORMALISE", status);
}

void vso_logarithm(bool, VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_LOGARITHM", status);
}

void vso_power(bool, VsoDataSet&, VsoDataSet&, int& status) { not_available("VSO_POWER", status); }

void vso_flip(VsoDataSet&, VsoDataSet&, int& status) { not_available("VSO_FLIP", status); }

void vso_variances(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_VARIANCES", status);
}

void vso_gaussian(VsoDataSet&, VsoDataSet&, int& status) { not_available("VSO_GAUSSIAN", status); }

void vso_1dinterpolate(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_1DINTERPOLATE", status);
}

void vso_powderring(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_POWDERRING", status);
}

void vso_polarisation(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_POLARISATION", status);
}

void vso_symfun(VsoDataSet&, VsoDataSet&, int& status) { not_available("VSO_SYMFUN", status); }

void vso_pixel_value(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_PIXEL_VALUE", status);
}

void vso_statistics(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_STATISTICS", status);
}

void vso_entropy(void*, VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_ENTROPY", status);
}

void vso_difpattern(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_DIFPATTERN", status);
}

void vso_divide(VsoDataSet&, VsoDataSet&, int& status) { not_available("VSO_DIVIDE", status); }

void vso_offset(VsoDataSet&, VsoDataSet&, int& status) { not_available("VSO_OFFSET", status); }

void vso_createdata(VsoDataSet& current, VsoDataSet&, int& status) {
  if (st_bad("Subroutine VSO_CREATEDATA V0.0", status)) return;
  VsoDataSet& c = current;
  c.xnumdat = c.xendelm = c.xmaxdat;
  c.ynumdat = c.yendelm = c.ymaxdat;
  c.xstrelm = c.ystrelm = 1;
  for (int x = 0; x < c.xmaxdat; ++x) c.x_axis[x] = static_cast<float>(x) + 0.5f;
  for (int y = 0; y < c.ymaxdat; ++y) c.y_axis[y] = static_cast<float>(y) + 0.5f;
  const long elements = static_cast<long>(c.xmaxdat) * c.ymaxdat;
  std::fill_n(c.data, elements, 0.0f);
  if (c.variances_exist) std::fill_n(c.variances, elements, 0.0f);
  c.title = "Blank data";
  c.xlabel = "X-axis";
  c.ylabel = "Y-axis";
  c.zlabel = "Intensity";
  c.defined = true;
}

void vso_extend(bool, VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_EXTEND", status);
}

void vso_autocorrelation(bool, VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_AUTOCORRELATION", status);
}

void vso_powerspec(bool, VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_POWERSPEC", status);
}

void vso_blur(bool, VsoDataSet&, VsoDataSet&, int& status) { not_available("VSO_BLUR", status); }

void vso_histogram(bool, VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_HISTOGRAM", status);
}

void vso_medianfilter(bool, VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_MEDIANFILTER", status);
}

void vso_spatialfilter(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_SPATIALFILTER", status);
}

void vso_move(VsoDataSet&, VsoDataSet&, int& status) { not_available("VSO_MOVE", status); }

void vso_predictor(bool, VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_PREDICTOR", status);
}

void vso_rebin(bool, int& result, VsoDataSet&, VsoDataSet&, int& status) {
  result = 1;
  not_available("VSO_REBIN", status);
}

void vso_reflect(bool, int& result, VsoDataSet&, VsoDataSet&, int& status) {
  result = 1;
  not_available("VSO_REFLECT", status);
}

void vso_transpose(bool, int& result, VsoDataSet&, VsoDataSet&, int& status) {
  result = 1;
  not_available("VSO_TRANSPOSE", status);
}
