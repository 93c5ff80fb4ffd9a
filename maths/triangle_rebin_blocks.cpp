// Quadrilaterals re-binned to their own 3 x 3 blocks in vectors of eight
// (ma_trirebin_blocks3).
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

// Adds lane k of the batch to its block, plane `plane` apart in `sums`.
[[gnu::always_inline]] inline void put_planes(const Batch& b, int k, float* sums,
                                              std::ptrdiff_t plane) {
  if (b.mode[k] == skip) return;
  for (int r = 0; r < b.ny[k]; ++r) {
    const int j = b.fy[k] + r;
    if (j < 1 || j > 3) continue;
    for (int a = 0; a < b.nx[k]; ++a) {
      const int i = b.fx[k] + a;
      if (i >= 1 && i <= 3) add_to(sums + (i - 1 + 3 * (j - 1)) * plane, b.c[3 * r + a][k]);
    }
  }
}

// Whether every lane of the batch adds its whole block from block pixel
// (1, 1), or nothing.
[[gnu::always_inline]] inline bool whole_blocks(const Batch& b) {
  int_lanes m;
  std::memcpy(&m, b.mode, sizeof m);
  return !any(m == static_cast<int>(pieces_tested));
}

// Piece q (0..8) of every lane of such a batch, 0 where it adds nothing:
// a 2 x 2 block holds only pieces 0, 1, 3 and 4.
[[gnu::always_inline]] inline lanes block_piece(const Batch& b, int q) {
  int_lanes m;
  std::memcpy(&m, b.mode, sizeof m);
  const bool inner = q == 0 || q == 1 || q == 3 || q == 4;
  const int_lanes keep = inner ? (m != static_cast<int>(skip)) : (m == static_cast<int>(block3));
  return keep ? load(b.c[q]) : lanes{} + 0.0f;
}

MA_CLONES void rebin_blocks3(const ma_tri_quads& q, int first, int last, float* sums,
                             std::ptrdiff_t plane, int& xcount, int& ycount) {
  // Each lane's own block is its output: the region is the block's 3 x 3.
  const ma_tri_target block{3, 1, 1, 3, 3, nullptr};
  Batch a, b;
  Counts counts;
  for (int i = first; i <= last; i += width) {
    const int n = std::min(width, last - i + 1);
    const lanes blx = take(q.blx + i, n), bly = take(q.bly + i, n);
    const lanes brx = take(q.brx + i, n), bry = take(q.bry + i, n);
    const lanes tlx = take(q.tlx + i, n), tly = take(q.tly + i, n);
    const lanes trx = take(q.trx + i, n), try_ = take(q.try_ + i, n);
    const lanes value = take(q.values + i, n);
    const lanes ax[3] = {blx, brx, tlx}, ay[3] = {bly, bry, tly};
    const lanes bx[3] = {trx, brx, tlx}, by[3] = {try_, bry, tly};
    prepare(ax, ay, value, take(q.area_a + i, n), false, block, nullptr, a, counts);
    prepare(bx, by, value, take(q.area_b + i, n), false, block, nullptr, b, counts);
    if (n == width && whole_blocks(a) && whole_blocks(b)) {
      // The sums start at 0 and never become -0, so the 0s added for
      // pieces a lane lacks leave them as the lane-by-lane adds would.
      for (int p = 0; p < 9; ++p) {
        float* s = sums + p * plane + i;
        lanes v = load(s);
        v += block_piece(a, p);
        v += block_piece(b, p);
        std::memcpy(s, &v, sizeof v);
      }
      continue;
    }
    for (int k = 0; k < n; ++k) {
      put_planes(a, k, sums + i + k, plane);
      put_planes(b, k, sums + i + k, plane);
    }
  }
  xcount -= lane_sum(counts.wide_x);
  ycount -= lane_sum(counts.wide_y);
}

}  // namespace

void ma_trirebin_blocks3(const ma_tri_quads& quads, int first, int last, float* sums,
                         std::ptrdiff_t plane, int& xcount, int& ycount) {
  rebin_blocks3(quads, first, last, sums, plane, xcount, ycount);
}
