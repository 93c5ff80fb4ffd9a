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

namespace {

// A row or column number held to lo .. hi.
int within(double v, int lo, int hi) {
  if (!(v > lo)) return lo;
  if (!(v < hi)) return hi;
  return static_cast<int>(v);
}

}  // namespace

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
  const double rho = ((x_pixel_size + y_pixel_size) * 0.5f) * 0.5641896f;
  const double ax = static_cast<double>(xk[1]) - xk[0], ay = static_cast<double>(yk[1]) - yk[0];
  const double length = std::hypot(ax * x_pixel_size, ay * y_pixel_size);
  const double axis2 = ax * ax + ay * ay;
  if (!(rho > 0.0) || !(bin_width > 0.0f) || !(axis2 > 0.0)) return;
  const double diameter = 2.0 * rho / bin_width;

  // The same sides, rows and spans as the values were taken from.
  struct Side {
    double x1, y1, x2, y2, slope, intercept;
    bool vertical;
  };
  std::vector<Side> sides;
  for (int k = 0; k < 4; ++k) {
    const double x1 = xk[k], y1 = yk[k], x2 = xk[k + 1], y2 = yk[k + 1];
    if (x1 == x2 && y1 == y2) continue;
    Side side{x1, y1, x2, y2, 0.0, 0.0, x1 == x2};
    if (!side.vertical) {
      side.slope = (y2 - y1) / (x2 - x1);
      side.intercept = y1 - side.slope * x1;
    }
    sides.push_back(side);
  }
  const double ymin = *std::min_element(yk, yk + 4), ymax = *std::max_element(yk, yk + 4);
  const int first_row = within(std::trunc(ymin), ystrelm, yendelm + 1);
  const int last_row = within(std::trunc(ymax) + 1.0, ystrelm - 1, yendelm);
  for (int y = first_row; y <= last_row; ++y) {
    const double yc = y - 0.5;
    double lo = 0.0, hi = 0.0;
    bool crossed = false;
    auto cross = [&](double x) {
      lo = crossed ? std::min(lo, x) : x;
      hi = crossed ? std::max(hi, x) : x;
      crossed = true;
    };
    for (const Side& s : sides) {
      if (yc < std::min(s.y1, s.y2) || yc > std::max(s.y1, s.y2)) continue;
      if (s.vertical) {
        cross(s.x1);
      } else if (std::fabs(s.slope) > 0.0001) {
        const double x = (yc - s.intercept) / s.slope;
        if (x >= std::min(s.x1, s.x2) && x <= std::max(s.x1, s.x2)) cross(x);
      } else if (std::fabs(yc - s.intercept) <= 0.0001) {
        cross(s.x1);
        cross(s.x2);
      }
    }
    if (!crossed) continue;
    const int first = within(std::trunc(lo + 0.5) + 1.0, xstrelm, xendelm + 1);
    const int last = within(std::floor(hi + 0.5), xstrelm - 1, xendelm);
    const float* in = variances + ma_index(xmaxdat, 1, y);
    for (int x = first; x <= last; ++x) {
      // Formed as the kernel forms it, so that each pixel meets the same bins.
      const double t = ((x - 0.5 - xk[0]) * ax + (yc - yk[0]) * ay) / axis2;
      const double d = std::fabs(t) * length;
      const double blo = (d - rho) / bin_width, bhi = (d + rho) / bin_width;
      const double b1 = std::trunc(blo) + 1.0, b2 = std::trunc(bhi) + 1.0;
      const double var = in[x - 1];
      for (double b = std::max(b1, 1.0); b <= std::min<double>(b2, num_bins); b += 1.0) {
        double share = 1.0 / diameter;
        if (b == b1)
          share = (b - blo) / diameter;
        else if (b == b2)
          share = (bhi - (b - 1.0)) / diameter;
        share = std::min(share, 1.0);
        sums[static_cast<std::size_t>(b) - 1] += share * share * var;
      }
    }
  }
  for (std::size_t b = 0; b < nb; ++b) {
    const double w = weights[b];
    bin_variances[b] = w > 0.0 ? static_cast<float>(sums[b] / (w * w)) : 0.0f;
  }
}

void vso_projection(VsoDataSet& current, VsoDataSet& memory, int& status) {
  constexpr const char* position = "Subroutine VSO_PROJECTION V0.6";
  if (st_bad(position, status)) return;
  const VsoDataSet& c = current;
  if (c.xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (c.ymaxdat < 1) return st_set(vso_bad_ydim, position, status);

  float xk[6] = {}, yk[6] = {};
  vso_inp_projection(false, false, 0.0f, 0.0f, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm,
                     c.xendelm, c.yendelm, c.x_axis, c.y_axis, c.data, nullptr, c.title, c.xlabel,
                     c.ylabel, c.zlabel, c.x_pixel_size, c.y_pixel_size, xk, yk, status);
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
