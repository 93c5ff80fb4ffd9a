// PENDING: the image processing subsystem is not built yet. Each command
// writes that it is not available and leaves the status good; the handlers
// with a result code report that no result was produced. "CREATE DATA"
// defines the whole array as blank data so that the commands on defined data
// can be used meanwhile; it asks for no size.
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

void vso_cadd(int, int, int, int, int, int, float*, int& status) {
  not_available("VSO_CADD", status);
}

void vso_selectpixel(int, int, int, int, int, int, float*, int& status) {
  not_available("VSO_SELECTPIXEL", status);
}

void vso_threshold(bool, int, int, int, int, int, int, float*, int& status) {
  not_available("VSO_THRESHOLD", status);
}

void vso_cdiv(int, int, int, int, int, int, bool, float*, float*, int& status) {
  not_available("VSO_CDIV", status);
}

void vso_cmult(int, int, int, int, int, int, bool, float*, float*, int& status) {
  not_available("VSO_CMULT", status);
}

void vso_fuji(int, int, int, int, int, int, bool, float*, float*, int& status) {
  not_available("VSO_FUJI", status);
}

void vso_linearise(int, int, int, int, int, int, bool, float*, float*, int& status) {
  not_available("VSO_LINEARISE", status);
}

void vso_normalise(int, int, int, int, int, int, bool, float*, float*, int& status) {
  not_available("VSO_NORMALISE", status);
}

void vso_logarithm(bool, int, int, int, int, int, int, bool, float*, float*, int& status) {
  not_available("VSO_LOGARITHM", status);
}

void vso_power(bool, int, int, int, int, int, int, bool, float*, float*, int& status) {
  not_available("VSO_POWER", status);
}

void vso_flip(bool, int, int, int, int, int, int, float*, float*, int& status) {
  not_available("VSO_FLIP", status);
}

void vso_variances(int, int, int, int, int, int, const float*, float*, int& status) {
  not_available("VSO_VARIANCES", status);
}

void vso_gaussian(int, int, int, int, int, int, const float*, const float*, float*, int& status) {
  not_available("VSO_GAUSSIAN", status);
}

void vso_1dinterpolate(int, int, int, int, int, int, const float*, const float*, float*,
                       int& status) {
  not_available("VSO_1DINTERPOLATE", status);
}

void vso_powderring(int, int, int, int, int, int, float, float, float*, int& status) {
  not_available("VSO_POWDERRING", status);
}

void vso_polarisation(int, int, int, int, int, int, float, float, bool, float*, float*,
                      int& status) {
  not_available("VSO_POLARISATION", status);
}

void vso_symfun(float, int, int, const float*, float, float, int, int, int, int, int, int, float*,
                int& status) {
  not_available("VSO_SYMFUN", status);
}

void vso_pixel_value(int, int, int, int, float*, int& status) {
  not_available("VSO_PIXEL_VALUE", status);
}

void vso_statistics(int, int, int, int, int, int, const float*, const float*, const float*,
                    int& status) {
  not_available("VSO_STATISTICS", status);
}

void vso_entropy(int, int, int, int, int, int, const float*, void*, int& status) {
  not_available("VSO_ENTROPY", status);
}

void vso_difpattern(int, int, int, int, int, int, const float*, const float*, const float*,
                    const std::string&, const std::string&, const std::string&, const std::string&,
                    float, float, int& status) {
  not_available("VSO_DIFPATTERN", status);
}

void vso_divide(int, int, int, int, int, int, bool, const float*, const float*, float*, float*,
                int& status) {
  not_available("VSO_DIVIDE", status);
}

void vso_offset(int, int, int, int, int, int, bool, float*, float*, const float*, const float*,
                int& status) {
  not_available("VSO_OFFSET", status);
}

void vso_createdata(bool variances_exist, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                    int& xstrelm, int& ystrelm, int& xendelm, int& yendelm, float* x_axis,
                    float* y_axis, float* data, float* variances, std::string& title,
                    std::string& xlabel, std::string& ylabel, std::string& zlabel, int& status) {
  if (st_bad("Subroutine VSO_CREATEDATA V0.0", status)) return;
  xnumdat = xendelm = xmaxdat;
  ynumdat = yendelm = ymaxdat;
  xstrelm = ystrelm = 1;
  for (int x = 0; x < xmaxdat; ++x) x_axis[x] = static_cast<float>(x) + 0.5f;
  for (int y = 0; y < ymaxdat; ++y) y_axis[y] = static_cast<float>(y) + 0.5f;
  const long elements = static_cast<long>(xmaxdat) * ymaxdat;
  for (long i = 0; i < elements; ++i) data[i] = 0.0f;
  if (variances_exist)
    for (long i = 0; i < elements; ++i) variances[i] = 0.0f;
  title = "Blank data";
  xlabel = "X-axis";
  ylabel = "Y-axis";
  zlabel = "Intensity";
}

void vso_extend(bool, int, int, bool, int&, int&, int&, int&, int&, int&, float*, float*, float*,
                float*, int& status) {
  not_available("VSO_EXTEND", status);
}

void vso_autocorrelation(bool, int, int, int, int, int, int, const float*, const float*,
                         const float*, bool&, int&, int&, int&, int&, int&, int&, float*, float*,
                         float*, std::string&, std::string&, std::string&, std::string&,
                         int& status) {
  not_available("VSO_AUTOCORRELATION", status);
}

void vso_powerspec(bool, int, int, int, int, int, int, const float*, const float*, const float*,
                   bool&, int&, int&, int&, int&, int&, int&, float*, float*, float*, std::string&,
                   std::string&, std::string&, std::string&, int& status) {
  not_available("VSO_POWERSPEC", status);
}

void vso_blur(bool, int, int, int, int, int, int, bool, const float*, const float*, float*, float*,
              int& status) {
  not_available("VSO_BLUR", status);
}

void vso_histogram(bool, int, int, int, int, int, int, const float*, const std::string&, int&, int&,
                   int&, int&, float*, float*, float*, std::string&, std::string&, std::string&,
                   std::string&, int& status) {
  not_available("VSO_HISTOGRAM", status);
}

void vso_medianfilter(bool, int, int, int, int, int, int, const float*, float*, int& status) {
  not_available("VSO_MEDIANFILTER", status);
}

void vso_spatialfilter(int, int, int, int, int, int, const float*, float*, int& status) {
  not_available("VSO_SPATIALFILTER", status);
}

void vso_move(int, int, const float*, const float*, const float*, const float*, int, int, int, int,
              bool, float, float, float*, float*, float*, float*, int&, int&, int&, int&,
              int& status) {
  not_available("VSO_MOVE", status);
}

void vso_predictor(bool, int, int, int, int, int, int, const float*, const float*, const float*,
                   int&, int&, int&, int&, float*, float*, float*, int& status) {
  not_available("VSO_PREDICTOR", status);
}

void vso_rebin(bool, float, float, int, int, const float*, const float*, const float*, const float*,
               int, int, int, int, bool, int& result, float*, float*, float*, float*, int&, int&,
               int&, int&, int&, int&, float&, float&, int& status) {
  result = 1;
  not_available("VSO_REBIN", status);
}

void vso_reflect(bool, int, int, const float*, const float*, const float*, const float*, int, int,
                 int, int, int, int, const std::string&, const std::string&, const std::string&,
                 const std::string&, bool, float, float, int& result, bool&, float*, float*, float*,
                 float*, int&, int&, int&, int&, int&, int&, std::string&, std::string&,
                 std::string&, std::string&, int& status) {
  result = 1;
  not_available("VSO_REFLECT", status);
}

void vso_transpose(bool, int, int, const float*, const float*, const float*, const float*, int, int,
                   int, int, int, int, const std::string&, const std::string&, const std::string&,
                   const std::string&, bool, int& result, bool&, float*, float*, float*, float*,
                   int&, int&, int&, int&, int&, int&, std::string&, std::string&, std::string&,
                   std::string&, int& status) {
  result = 1;
  not_available("VSO_TRANSPOSE", status);
}
