// A row of pixel pairs re-binned in vectors of eight (ma_trirebin_row).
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

MA_CLONES void rebin_row(const float* lx, const float* ly, const float* ux, const float* uy,
                         const float* values, float value_scale, const float* areas, int first,
                         int last, const ma_tri_target& out, int& xcount, int& ycount) {
  const bool geometric = areas == nullptr;
  const lanes zero = lanes{} + 0.0f;
  Batch lower, upper;
  Counts counts;
  RunScatter scatter(out);
  for (int i = first; i <= last; i += width) {
    const int n = std::min(width, last - i + 1);
    const lanes l0x = take(lx + i, n), l0y = take(ly + i, n);
    const lanes l1x = take(lx + i + 1, n), l1y = take(ly + i + 1, n);
    const lanes u0x = take(ux + i, n), u0y = take(uy + i, n);
    const lanes u1x = take(ux + i + 1, n), u1y = take(uy + i + 1, n);
    const lanes value = take(values + i, n) * value_scale;
    const lanes ax[3] = {l0x, l1x, u1x}, ay[3] = {l0y, l1y, u1y};
    const lanes bx[3] = {l0x, u1x, u0x}, by[3] = {l0y, u1y, u0y};
    const lanes area_a = geometric ? zero : given_areas(areas, i, n, 0);
    const lanes area_b = geometric ? zero : given_areas(areas, i, n, 1);
    prepare(ax, ay, value, area_a, geometric, out, nullptr, lower, counts);
    prepare(bx, by, value, area_b, geometric, out, nullptr, upper, counts);
    scatter.add(lower, upper, n);
  }
  scatter.flush();
  xcount -= lane_sum(counts.wide_x);
  ycount -= lane_sum(counts.wide_y);
}

}  // namespace

void ma_trirebin_row(const float* lx, const float* ly, const float* ux, const float* uy,
                     const float* values, float value_scale, const float* areas, int first,
                     int last, const ma_tri_target& out, int& xcount, int& ycount) {
  rebin_row(lx, ly, ux, uy, values, value_scale, areas, first, last, out, xcount, ycount);
}
