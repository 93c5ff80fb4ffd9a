// A row of equal pixel pairs re-binned in vectors of eight
// (ma_trirebin_row_affine).
//
// Vectors of eight reals are passed between the helpers of
// triangle_rebin_lanes.h; GCC warns that such arguments are passed
// differently by the baseline and the AVX2 builds. Every such helper is
// inlined, so that no call crosses the two.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "maths/triangle_rebin.h"

#include "maths/row_kernels.h"
#include "maths/triangle_rebin_lanes.h"

namespace {

using namespace ma_tri_lanes;

MA_CLONES void rebin_row_affine(const float* lx, const float* ly, float xx, float xy, float yx,
                                float yy, const float* values, float value_scale, float area,
                                int first, int last, const ma_tri_target& out, int& xcount,
                                int& ycount) {
  const Shape sa = shape_of(xx, xy, xx + yx, xy + yy);
  const Shape sb = shape_of(xx + yx, xy + yy, yx, yy);
  const lanes area_v = lanes{} + area;
  Batch lower, upper;
  Counts counts;
  RunScatter scatter(out);
  for (int i = first; i <= last; i += width) {
    const int n = std::min(width, last - i + 1);
    const lanes x0 = take(lx + i, n), y0 = take(ly + i, n);
    const lanes value = take(values + i, n) * value_scale;
    const lanes ax[3] = {x0, x0 + sa.ox[1], x0 + sa.ox[2]};
    const lanes ay[3] = {y0, y0 + sa.oy[1], y0 + sa.oy[2]};
    const lanes bx[3] = {x0, x0 + sb.ox[1], x0 + sb.ox[2]};
    const lanes by[3] = {y0, y0 + sb.oy[1], y0 + sb.oy[2]};
    prepare(ax, ay, value, area_v, false, out, &sa, lower, counts);
    prepare(bx, by, value, area_v, false, out, &sb, upper, counts);
    scatter.add(lower, upper, n);
  }
  scatter.flush();
  xcount -= lane_sum(counts.wide_x);
  ycount -= lane_sum(counts.wide_y);
}

}  // namespace

void ma_trirebin_row_affine(const float* lx, const float* ly, float xx, float xy, float yx,
                            float yy, const float* values, float value_scale, float area,
                            int first, int last, const ma_tri_target& out, int& xcount,
                            int& ycount) {
  rebin_row_affine(lx, ly, xx, xy, yx, yy, values, value_scale, area, first, last, out, xcount,
                   ycount);
}
