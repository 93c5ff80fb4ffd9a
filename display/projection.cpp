// Projection of a clicked rectangle of the image onto its long side into a
// one-row profile in the memory.
//
// Each pixel of the rectangle is a disc of the pixel's area, shared over the
// bins its disc covers with weights w (ma_projection). A bin holds the
// weighted mean m = sum(w v) / sum(w); its variance, from the pixels'
// variances, is var(m) = sum(w^2 var) / (sum w)^2.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "display/display_tools.h"
#include "display/projection_input.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "maths/profiles.h"
#include "maths/region_check.h"
#include "services/status.h"

void vso_projection_variances(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                              int yendelm, const float* variances, float x_pixel_size,
                              float y_pixel_size, const float* xk, const float* yk,
                              float bin_width, int num_bins, const float* weights,
                              float* bin_variances, int& status) {
  constexpr char position[] = "Subroutine VSO_PROJECTION_VARIANCES V0.1";
  if (st_bad(position, status)) return;
  if (const int code = ma_region_code(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm))
    return st_set(st_mod_vso + code, position, status);
  if (num_bins < 1) return;
  const auto nb = static_cast<std::size_t>(num_bins);
  std::vector<double> sums(nb, 0.0);
  // The same strip, rows and spans as the values were taken from.
  const MaProjectionStrip strip(xk, yk, x_pixel_size, y_pixel_size, bin_width);
  if (!(strip.rho > 0.0) || !(bin_width > 0.0f) || !(strip.axis2 > 0.0)) return;
  int first_row = 0, last_row = 0;
  strip.rows(ystrelm, yendelm, first_row, last_row);
  for (int y = first_row; y <= last_row; ++y) {
    int first = 0, last = 0;
    if (!strip.span(y, xstrelm, xendelm, first, last)) continue;
    const float* in = variances + ma_index(xmaxdat, 1, y);
    for (int x = first; x <= last; ++x) {
      const double var = in[x - 1];
      strip.shares(x, y, num_bins, [&](int b, double share) {
        sums[static_cast<std::size_t>(b) - 1] += share * share * var;
      });
    }
  }
  for (std::size_t b = 0; b < nb; ++b) {
    const double w = weights[b];
    bin_variances[b] = w > 0.0 ? static_cast<float>(sums[b] / (w * w)) : 0.0f;
  }
}

void vso_projection(VsoDataSet& current, VsoDataSet& memory, int& status) {
  constexpr const char* position = "Subroutine VSO_PROJECTION V0.6";
  const VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;

  float xk[6] = {}, yk[6] = {};
  vso_inp_projection(c, {}, xk, yk, status);
  if (status != st_good_value) return;

  static const std::string calculating[1] = {"CALCULATING PROJECTION (this may take a while)"};
  gs_fprompt(calculating, status);
  gs_update(status);
  const auto max_bins = static_cast<std::size_t>(c.xmaxdat);
  std::vector<float> axis(max_bins), values(max_bins), weights(max_bins), squares(max_bins);
  const float bin_width = (c.x_pixel_size + c.y_pixel_size) / 2.0f;
  bool truncated = false;
  int n = 0;
  ma_projection(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.data,
                c.variances, c.x_pixel_size, c.y_pixel_size, xk, yk, 0, false, bin_width,
                c.xmaxdat, truncated, n, axis.data(), values.data(), squares.data(),
                weights.data(), status);
  if (status != st_good_value) return;
  std::vector<float> variances;
  if (c.variances_exist && c.variances != nullptr) {
    variances.resize(static_cast<std::size_t>(n));
    vso_projection_variances(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                             c.variances, c.x_pixel_size, c.y_pixel_size, xk, yk, bin_width, n,
                             weights.data(), variances.data(), status);
    if (status != st_good_value) return;
  }
  values.resize(static_cast<std::size_t>(n));
  vso_store_profile("1-D Projection: ", "Projection", current, memory, values, variances, status);
}
