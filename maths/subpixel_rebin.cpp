// Sub-pixel re-binning (ma_subpixel_rebin), band by band of output rows.
//
// Each band of output rows is one block of the row-block threads and the
// only writer of its rows; it takes its columns a tile at a time. A tile
// walks the input rows whose pixels' images can reach it, each over the
// run of pixels that can (a margin wider than any rounding of the
// positions), works out the output pixel of every sub-pixel of eight
// pixels at a time in vectors, and adds the shares that fall in the tile
// one by one, in the order of the plain loop: the tile takes the input
// rows in order and each row from left to right, so every output pixel
// sees its shares in that order. The tile stays in the core's own cache
// while the input rows sweep across it.
//
// Vectors of eight reals are passed between the helpers below; GCC warns
// that such arguments are passed differently by the baseline and the AVX2
// builds. Every such helper is inlined, so that no call crosses the two.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "maths/subpixel_rebin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "maths/affine_runs.h"
#include "maths/region_check.h"
#include "maths/row_kernels.h"
#include "services/row_blocks.h"

namespace {

constexpr int width = 8;
using reals = float __attribute__((vector_size(width * sizeof(float))));
using doubles = double __attribute__((vector_size(width * sizeof(double))));
using ints = int __attribute__((vector_size(width * sizeof(int))));

// From this size on every real is a whole number.
constexpr float whole_from = 8388608.0f;  // 2^23

// The whole part of v towards zero; a value that is not finite, or of 2^23
// or more in size, stays as it is.
[[gnu::always_inline]] inline reals whole_part(reals v) {
  const reals size = v < 0.0f ? -v : v;
  const auto small = size < whole_from;
  const reals zero = reals{} + 0.0f;
  const ints n = __builtin_convertvector(small ? v : zero, ints);
  return small ? __builtin_convertvector(n, reals) : v;
}

// The pixel number of each position as std::round(p - 0.5f) + 1.0f
// (nearest) or p >= 0 ? std::trunc(p) + 1.0f : std::trunc(p) (containing)
// give it, as a real.
template <MaSubpixelRule rule>
[[gnu::always_inline]] inline reals pixel_number(reals p) {
  const reals one = reals{} + 1.0f, zero = reals{} + 0.0f;
  if constexpr (rule == MaSubpixelRule::nearest) {
    const reals t = p - 0.5f;
    reals r = whole_part(t);
    const reals f = t - r;
    r = r + (f >= 0.5f ? one : zero) - (f <= -0.5f ? one : zero);
    return r + 1.0f;
  } else {
    const reals r = whole_part(p);
    return p >= 0.0f ? r + 1.0f : r;
  }
}

// Output rows of a band, fewer where the offsets within a band would not
// fit an int.
constexpr int band_rows = 64;
// Output columns of a tile of a band: its rows, with the input lines that
// reach them, fit in the core's own cache.
constexpr int tile_columns = 512;
// Input values ahead of a run's ends that are fetched with it, and the
// values of a cache line.
constexpr int prefetch_margin = 32, floats_per_line = 16;
// Sub-pixel entries worked out before their shares are added: enough for
// the stores to have left for the cache before the adds read them back.
constexpr std::size_t batch_entries = 2048;

// The work of one call: the input region, the map, the sub-pixels and the
// output.
struct SubpixelPass {
  const float* array;
  int xmaxdat, xstrelm, ystrelm, xendelm, yendelm;
  const ma_affine& map;
  int x_sub, y_sub;
  const MaSubpixelTarget& target;
};

// Adds the shares of the pixels first..last (from 0) of input row y that
// land in the output columns xlo..xhi and rows ylo..yhi of the region,
// pixel by pixel and sub-pixel by sub-pixel, into `band`, the output from
// row ylo on; `across_x` and `across_y` hold v yx and v yy of the row's
// sub-rows, `along` the sub-columns' offsets. Each entry of `places` is
// the offset in the band of one sub-pixel's output pixel, -1 where its
// share is lost.
template <MaSubpixelRule rule>
[[gnu::always_inline]] inline void add_run(const SubpixelPass& w, int y, int first, int last,
                                           int xlo_column, int xhi_column, int ylo_row,
                                           int yhi_row, float* band,
                                           const double* along, const double* across_x,
                                           const double* across_y, int* places, float* shares) {
  const ma_affine& map = w.map;
  const MaSubpixelTarget& t = w.target;
  const int x_sub = w.x_sub, y_sub = w.y_sub;
  const std::size_t subs = static_cast<std::size_t>(x_sub) * static_cast<std::size_t>(y_sub);
  const float share_scale = static_cast<float>(x_sub) * static_cast<float>(y_sub);
  const float xlo = static_cast<float>(xlo_column), xhi = static_cast<float>(xhi_column);
  const float ylo = static_cast<float>(ylo_row), yhi = static_cast<float>(yhi_row);
  const reals zero = reals{} + 0.0f;
  const ints lost = ints{} - 1;
  const int batch =
      static_cast<int>(std::max<std::size_t>(1, batch_entries / width / subs)) * width;
  doubles lane;
  for (int k = 0; k < width; ++k) lane[k] = k;
  const float* in = w.array + ma_index(w.xmaxdat, w.xstrelm, y);
  for (int pb = first; pb <= last; pb += batch) {
    const int nb = std::min(batch, last - pb + 1);
    int* place = places;
    for (int p = pb; p < pb + nb; p += width) {
      const doubles u0 = lane + static_cast<double>(p);
      for (int iy = 0; iy < y_sub; ++iy)
        for (int ix = 0; ix < x_sub; ++ix, place += width) {
          const doubles u = u0 + along[ix];
          const reals px = pixel_number<rule>(
              __builtin_convertvector((map.ox + u * map.xx) + across_x[iy], reals));
          const reals py = pixel_number<rule>(
              __builtin_convertvector((map.oy + u * map.xy) + across_y[iy], reals));
          const auto in_region = (px >= xlo) & (px <= xhi) & (py >= ylo) & (py <= yhi);
          // Within the region the pixel numbers are whole and below 2^31.
          const ints c = __builtin_convertvector(in_region ? px : zero, ints);
          const ints r = __builtin_convertvector(in_region ? py - ylo : zero, ints);
          const ints at = in_region ? r * t.xmaxout + (c - 1) : lost;
          std::memcpy(place, &at, sizeof at);
        }
    }
    for (int p = 0; p < nb; ++p) shares[p] = in[pb + p] / share_scale;
    if (subs == 1) {
      for (int p = 0; p < nb; ++p)
        if (const int at = places[p]; at >= 0) band[at] += shares[p];
      continue;
    }
    for (int p = 0; p < nb; ++p) {
      const int* at = places + static_cast<std::size_t>(p / width) * subs * width + p % width;
      for (std::size_t s = 0; s < subs; ++s)
        if (at[s * width] >= 0) band[at[s * width]] += shares[p];
    }
  }
}

// Narrows j0..j1 to the input rows that have a pixel whose image can
// reach the window wxlo..wxhi by wylo..wyhi: those whose whole run can,
// and, where the map can be inverted, those that the inverse image of the
// window (grown by a pixel's image) meets, a row either side kept for the
// rounding.
inline void tile_rows(const ma_affine& map, const MaPixelImageBox& box, int nx, double wxlo,
                      double wxhi, double wylo, double wyhi, int& j0, int& j1) {
  ma_clip_run(map.oy + box.ymin + std::min(0.0, (nx - 1) * map.xy), map.yy, -1.0e300, wyhi, j0,
              j1);
  ma_clip_run(map.oy + box.ymax + std::max(0.0, (nx - 1) * map.xy), map.yy, wylo, 1.0e300, j0,
              j1);
  ma_clip_run(map.ox + box.xmin + std::min(0.0, (nx - 1) * map.xx), map.yx, -1.0e300, wxhi, j0,
              j1);
  ma_clip_run(map.ox + box.xmax + std::max(0.0, (nx - 1) * map.xx), map.yx, wxlo, 1.0e300, j0,
              j1);
  const double det = map.xx * map.yy - map.xy * map.yx;
  if (j0 > j1 || !(std::fabs(det) > 0.0)) return;
  // A pixel's first corner lies within the window grown by its image's box.
  const double xs[2] = {wxlo - box.xmax - map.ox, wxhi - box.xmin - map.ox};
  const double ys[2] = {wylo - box.ymax - map.oy, wyhi - box.ymin - map.oy};
  double lo = 1.0e300, hi = -1.0e300;
  for (const double x : xs)
    for (const double y : ys) {
      const double v = (map.xx * y - map.xy * x) / det;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  if (!(lo <= hi && std::fabs(lo) < 1.0e9 && std::fabs(hi) < 1.0e9)) return;
  j0 = std::max(j0, static_cast<int>(std::floor(lo)) - 1);
  j1 = std::min(j1, static_cast<int>(std::ceil(hi)) + 1);
}

// The output rows y0..y1 of the region, a tile of `tile_columns` columns
// at a time: every input row whose pixels can reach the tile, over the run
// of pixels that can. A tile is the only writer of its pixels and takes the
// input rows in order, so each output pixel still sees its shares in the
// plain loop's order; its rows stay in the core's own cache, with the lines
// of the input rows, which are fetched ahead, a run being too short for
// the processor to find the stream on its own.
template <MaSubpixelRule rule>
[[gnu::always_inline]] inline void add_band(const SubpixelPass& w, int y0, int y1) {
  const ma_affine& map = w.map;
  const MaSubpixelTarget& t = w.target;
  const int nx = w.xendelm - w.xstrelm + 1, ny = w.yendelm - w.ystrelm + 1;
  const MaPixelImageBox box = ma_pixel_image_box(map);
  // Positions that choose output rows y0..y1 (columns xa..xb) lie from
  // y0 - 1 to y1 (xa - 1 to xb); the margin covers the rounding of a
  // position to single precision, below a millionth of its size.
  const auto margin = [](double a, double b) {
    return 1.0e-6 * (std::fabs(a) + std::fabs(b) + 2.0);
  };
  const double my = margin(y0, y1);
  const double wylo = y0 - 1.0 - my, wyhi = y1 + my;
  float* band = t.out + ma_index(t.xmaxout, 1, y0);
  const double fx = 1.0 / w.x_sub, fy = 1.0 / w.y_sub;
  std::vector<double> along(static_cast<std::size_t>(w.x_sub));
  std::vector<double> across_x(static_cast<std::size_t>(w.y_sub)), across_y(across_x.size());
  for (int ix = 0; ix < w.x_sub; ++ix) along[ix] = (ix + 0.5) * fx;
  const std::size_t subs = static_cast<std::size_t>(w.x_sub) * static_cast<std::size_t>(w.y_sub);
  const std::size_t entries = std::max<std::size_t>(batch_entries / width / subs, 1) * width * subs;
  std::vector<int> places(entries);
  std::vector<float> shares(entries / subs);
  for (int xa = t.xstrout, xb = 0; xb < t.xendout; xa = xb + 1) {
    xb = xa + std::min(tile_columns - 1, t.xendout - xa);
    for (int y = y0; y <= y1; ++y)
      std::fill_n(t.out + ma_index(t.xmaxout, xa, y), xb - xa + 1, 0.0f);
    const double mx = margin(xa, xb);
    const double wxlo = xa - 1.0 - mx, wxhi = xb + mx;
    int j0 = 0, j1 = ny - 1;
    tile_rows(map, box, nx, wxlo, wxhi, wylo, wyhi, j0, j1);
    for (int j = j0; j <= j1; ++j) {
      const double ry = map.oy + j * map.yy, rx = map.ox + j * map.yx;
      int first = 0, last = nx - 1;
      ma_clip_run(ry + box.ymin, map.xy, -1.0e300, wyhi, first, last);
      ma_clip_run(ry + box.ymax, map.xy, wylo, 1.0e300, first, last);
      ma_clip_run(rx + box.xmin, map.xx, -1.0e300, wxhi, first, last);
      ma_clip_run(rx + box.xmax, map.xx, wxlo, 1.0e300, first, last);
      if (first > last) continue;
      // The run of input row j + 2 lies about where this one does.
      if (j + 2 <= j1) {
        const float* ahead = w.array + ma_index(w.xmaxdat, w.xstrelm, w.ystrelm + j + 2);
        for (int i = std::max(0, first - prefetch_margin);
             i <= std::min(nx - 1, last + prefetch_margin); i += floats_per_line)
          __builtin_prefetch(ahead + i);
      }
      for (int iy = 0; iy < w.y_sub; ++iy) {
        const double v = j + (iy + 0.5) * fy;
        across_x[iy] = v * map.yx;
        across_y[iy] = v * map.yy;
      }
      add_run<rule>(w, w.ystrelm + j, first, last, xa, xb, y0, y1, band, along.data(),
                    across_x.data(), across_y.data(), places.data(), shares.data());
    }
  }
}

MA_CLONES void nearest_band(const SubpixelPass& w, int y0, int y1) {
  add_band<MaSubpixelRule::nearest>(w, y0, y1);
}

MA_CLONES void containing_band(const SubpixelPass& w, int y0, int y1) {
  add_band<MaSubpixelRule::containing>(w, y0, y1);
}

}  // namespace

void ma_subpixel_rebin(const float* array, int xmaxdat, int xstrelm, int ystrelm, int xendelm,
                       int yendelm, const ma_affine& map, int x_sub, int y_sub,
                       MaSubpixelRule rule, const MaSubpixelTarget& target) {
  const SubpixelPass pass{array, xmaxdat, xstrelm, ystrelm, xendelm, yendelm, map, x_sub, y_sub,
                          target};
  const int rows = static_cast<int>(std::clamp<long long>(
      (std::numeric_limits<int>::max() - target.xmaxout) / target.xmaxout, 1, band_rows));
  for_row_blocks(target.ystrout, target.yendout, rows, [&](int y0, int y1) {
    if (rule == MaSubpixelRule::nearest)
      nearest_band(pass, y0, y1);
    else
      containing_band(pass, y0, y1);
  });
}
