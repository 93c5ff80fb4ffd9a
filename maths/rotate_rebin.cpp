#include "maths/rotate_rebin.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "maths/affine_runs.h"
#include "maths/plane_geometry.h"
#include "maths/region_arithmetic.h"
#include "maths/region_check.h"
#include "maths/row_kernels.h"
#include "maths/subpixel_rebin.h"
#include "maths/triangle_rebin.h"
#include "services/terminal_output.h"

namespace {

// Rotation by `angle` about (xc, yc) and the shift, as an affine map whose
// origin is the image of the lower-left corner of the first input pixel.
ma_affine rotation_map(int xstrelm, int ystrelm, float xc, float yc, float angle, float xshift,
                       float yshift) {
  const float c = std::cos(angle), s = std::sin(angle);
  const double dx = (xstrelm - 1) - static_cast<double>(xc);
  const double dy = (ystrelm - 1) - static_cast<double>(yc);
  return {xc + c * dx - s * dy + xshift, yc + s * dx + c * dy + yshift, c, s, -s, c};
}

// Reflection in the line through points 1 and 2 (distinct), with the image
// of the first corner from ma_reflect.
ma_affine reflection_map(float x1, float y1, float x2, float y2, float ox, float oy) {
  const double lx = static_cast<double>(x2) - x1, ly = static_cast<double>(y2) - y1;
  const double l2 = lx * lx + ly * ly;
  const double cc = (lx * lx - ly * ly) / l2, ss = 2.0 * lx * ly / l2;
  return {ox, oy, cc, ss, ss, -cc};
}

// Input rows that an output pixel can take writes from: the kernels write
// within the bounding box of a pixel's image (ex by ey), so one output
// pixel is reached only by input rows that a box of 1 + ex by 1 + ey output
// pixels spans, across the rows of the inverse map. Infinite for a map
// that flattens the rows.
double rows_spanned(const ma_affine& map, const MaPixelImageBox& box) {
  const double det = map.xx * map.yy - map.xy * map.yx;
  if (det == 0.0) return 1.0e30;
  return ((1.0 + box.xmax - box.xmin) * std::fabs(map.xy) +
          (1.0 + box.ymax - box.ymin) * std::fabs(map.xx)) /
         std::fabs(det);
}

// Runs rows(y0, y1, xcount, ycount) over blocks of the input rows first..last
// in two rounds, even blocks then odd ones, on the row-block threads. Blocks
// taller than `span` rows plus a margin never share an output pixel within
// a round, and each output pixel adds its blocks in one order fixed by the
// geometry, whatever the number of threads. A map that flattens the rows
// (span beyond the region) runs serially.
template <typename Rows>
void rows_in_rounds(int first, int last, int xstrelm, int xendelm, double span, int& xcount,
                    int& ycount, Rows&& rows) {
  const int count_rows = last - first + 1;
  if (!(span < count_rows)) {
    rows(first, last, xcount, ycount);
    return;
  }
  const int block =
      std::max(ma_block_rows(xstrelm, xendelm, 2 * sizeof(float)), static_cast<int>(span) + 4);
  if (count_rows <= block) {
    rows(first, last, xcount, ycount);
    return;
  }
  const int blocks = (count_rows + block - 1) / block;
  std::atomic<long long> xc{0}, yc{0};
  for (int round = 0; round < 2; ++round) {
    const int in_round = (blocks - round + 1) / 2;
    for_row_blocks(0, in_round - 1, 1, [&](int k0, int k1) {
      for (int k = k0; k <= k1; ++k) {
        const int y0 = first + (2 * k + round) * block;
        int bx = 0, by = 0;
        rows(y0, std::min(last, y0 + block - 1), bx, by);
        xc += bx;
        yc += by;
      }
    });
  }
  xcount += static_cast<int>(xc.load());
  ycount += static_cast<int>(yc.load());
}

// Output pixels touched by the span lo..hi of one input pixel along an axis,
// with the share of the input pixel that falls into each.
struct Span {
  int first = 0, count = 0;
  double weight[12] = {};
};

Span span_of(double lo, double hi, double factor) {
  // The small amount taken off the upper end only chooses the last pixel,
  // so that an image ending exactly on a border stays out of the next one.
  Span span;
  if (!(std::fabs(lo) < 1.0e9 && std::fabs(hi) < 1.0e9)) return span;  // lands nowhere
  const double r1 = std::floor(lo) + 1.0;
  const double r2 = std::floor(hi - 0.000001) + 1.0;
  span.first = static_cast<int>(r1);
  span.count = static_cast<int>(r2 - r1) + 1;
  for (int k = 0; k < span.count; ++k) {
    const double pixel = r1 + k;
    const double from = k == 0 ? lo : pixel - 1.0;
    const double to = k == span.count - 1 ? hi : pixel;
    span.weight[k] = (to - from) / factor;
  }
  return span;
}

// The first corners of the pixels first..last of a row whose pixel 0 has
// its corner at (rx, ry), each a step (xx, xy) on from the one before.
MA_CLONES void run_corners(double rx, double ry, double xx, double xy, int first, int last,
                           float* cx, float* cy) {
  for (int i = first; i <= last; ++i) {
    cx[i] = static_cast<float>(rx + i * xx);
    cy[i] = static_cast<float>(ry + i * xy);
  }
}

}  // namespace

bool ma_transform_args_ok(std::string_view position, int xmaxdat, int ymaxdat, int xstrelm,
                          int ystrelm, int xendelm, int yendelm, int xmaxout, int ymaxout,
                          int& status) {
  if (st_bad(position, status)) return false;
  int code = 0;
  if (xmaxdat < 1 || xmaxout < 1)
    code = 1;
  else if (ymaxdat < 1 || ymaxout < 1)
    code = 2;
  else
    code = ma_region_code(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm);
  if (code == 0) return true;
  ma_fail(st_mod_ma + code, position, status);
  return false;
}

void ma_affine_rebin(int xmaxdat, const float* array, int xstrelm, int ystrelm, int xendelm,
                     int yendelm, const ma_affine& map, int xmaxout, int ymaxout, int xstrout,
                     int ystrout, int xendout, int yendout, float* out, int& xcount, int& ycount,
                     int& status) {
  if (status != st_good_value) return;
  const int nx = xendelm - xstrelm + 1, ny = yendelm - ystrelm + 1;
  // ma_trirebin measures pieces geometrically and takes the rest from the
  // area it is given, so it must be given the triangle's true area. A map
  // that does not keep areas (pixels that are not square) scales the value
  // instead, so that each input pixel still hands on exactly its value.
  const double det = map.xx * map.yy - map.xy * map.yx;
  double scale = std::fabs(det);
  if (std::fabs(scale - 1.0) < 1.0e-6) scale = 1.0;
  const float area = static_cast<float>(0.5 * scale);
  const float per_area = static_cast<float>(1.0 / scale);
  const MaPixelImageBox box = ma_pixel_image_box(map);

  // Every pixel's image has the same shape: the lower-left corner of each
  // is formed from the map, the others from the shape's steps.
  const float xx = static_cast<float>(map.xx), xy = static_cast<float>(map.xy);
  const float yx = static_cast<float>(map.yx), yy = static_cast<float>(map.yy);
  // The pixels of row y (from 0) whose images can reach the columns of the
  // output region and lie in Y within ylo..yhi, with their corners: the
  // others would be passed over by the kernel without being added or
  // counted. The bounding box of pixel i's image moves by one step of the
  // map per pixel; a margin of two output pixels in X keeps every border
  // case.
  const auto run = [&](int y, double ylo, double yhi, std::vector<float>& cx,
                       std::vector<float>& cy, int& first, int& last) {
    const double rx = map.ox + y * map.yx, ry = map.oy + y * map.yy;
    ma_clip_run(rx + box.xmin, map.xx, -1.0e30, xendout + 2.0, first, last);
    ma_clip_run(rx + box.xmax, map.xx, xstrout - 3.0, 1.0e30, first, last);
    ma_clip_run(ry + box.ymin, map.xy, -1.0e30, yhi, first, last);
    ma_clip_run(ry + box.ymax, map.xy, ylo, 1.0e30, first, last);
    run_corners(rx, ry, map.xx, map.xy, first, last, cx.data(), cy.data());
  };

  if (ma_trirebin_pairs_fit(xx, xy, yx, yy, area)) {
    // Band by band of output rows, each band the only writer of its rows:
    // it clears them, then takes every input row that reaches them in
    // order, so each output pixel adds its pieces in the plain loop's
    // order whatever the number of threads, while the band stays in the
    // cache. Nothing is passed over, so nothing is counted. The pixels whose
    // blocks straddle a band's edge are computed by both bands and added
    // piece by piece (the others a row at a time, rounded otherwise): tall
    // bands keep them few. The bands are fixed, so are the bits.
    constexpr int band_rows = 256;
    constexpr int floats_per_line = 16, prefetch_margin = 32;
    for_row_blocks(ystrout, yendout, band_rows, [&](int y0, int y1) {
      for (int y = y0; y <= y1; ++y)
        std::fill_n(out + ma_index(xmaxout, xstrout, y), xendout - xstrout + 1, 0.0f);
      const ma_tri_target band{xmaxout, xstrout, y0, xendout, y1, out};
      // A triangle adds to rows y0..y1 only when its image reaches Y from
      // y0 - 1 to y1; the margin covers the rounding of its corners.
      const double margin = 0.01 + 1.0e-6 * (std::fabs(y0) + std::fabs(y1));
      const double ylo = y0 - 1.0 - margin, yhi = y1 + margin;
      int j0 = 0, j1 = ny - 1;
      ma_clip_run(map.oy + box.ymin + std::min(0.0, (nx - 1) * map.xy), map.yy, -1.0e30, yhi,
                  j0, j1);
      ma_clip_run(map.oy + box.ymax + std::max(0.0, (nx - 1) * map.xy), map.yy, ylo, 1.0e30,
                  j0, j1);
      std::vector<float> cx(static_cast<std::size_t>(nx)), cy(cx.size());
      for (int j = j0; j <= j1; ++j) {
        int first = 0, last = nx - 1;
        run(j, ylo, yhi, cx, cy, first, last);
        // The run of input row j + 2 lies about where this one does: the
        // lines of its values are fetched ahead, as a run is too short for
        // the processor to find the stream on its own.
        if (first <= last && j + 2 <= j1) {
          const float* ahead = array + ma_index(xmaxdat, xstrelm, ystrelm + j + 2);
          for (int i = std::max(0, first - prefetch_margin);
               i <= std::min(nx - 1, last + prefetch_margin); i += floats_per_line)
            __builtin_prefetch(ahead + i);
        }
        if (first <= last)
          ma_trirebin_row_pairs(cx.data(), cy.data(), xx, xy, yx, yy,
                                array + ma_index(xmaxdat, xstrelm, ystrelm + j), per_area, area,
                                first, last, band);
      }
    });
    return;
  }

  ma_rvalue(xmaxout, ymaxout, xstrout, ystrout, xendout, yendout, 0.0f, out, status);
  const ma_tri_target target{xmaxout, xstrout, ystrout, xendout, yendout, out};
  // The rows of a block are taken in strips of `strip` pixels, so that the
  // output pixels one strip reaches stay in the cache from row to row.
  constexpr int strip = 256;
  auto rows = [&](int y0, int y1, int& xc, int& yc) {
    std::vector<float> cx(static_cast<std::size_t>(nx)), cy(cx.size());
    for (int s0 = 0; s0 < nx; s0 += strip) {
      const int s1 = std::min(nx - 1, s0 + strip - 1);
      for (int y = y0; y <= y1; ++y) {
        int first = s0, last = s1;
        run(y - ystrelm, ystrout - 3.0, yendout + 2.0, cx, cy, first, last);
        if (first <= last)
          ma_trirebin_row_affine(cx.data(), cy.data(), xx, xy, yx, yy,
                                 array + ma_index(xmaxdat, xstrelm, y), per_area, area, first,
                                 last, target, xc, yc);
      }
    }
  };
  rows_in_rounds(ystrelm, yendelm, xstrelm, xendelm, rows_spanned(map, box), xcount, ycount, rows);
}

void ma_warn_skipped(int xcount, int ycount) {
  const std::pair<int, const char*> counts[] = {{xcount, "(X-direction)."},
                                                {ycount, "(Y-direction)."}};
  for (const auto& [count, direction] : counts) {
    if (count <= 0) continue;
    int status = st_good_value;
    io_write("WARNING: " + ma_format_int(count, 10) +
                 " input pixels have been ignored, because they require",
             status);
    io_write(std::string("         re-binning into more than three output pixels ") + direction,
             status);
  }
}

void ma_transform(float xc, float yc, float angle, float xshift, float yshift, float x, float y,
                  float& x_out, float& y_out, int& status) {
  if (st_bad("Subroutine MA_TRANSFORM V0.1", status)) return;
  const float c = std::cos(angle), s = std::sin(angle);
  x_out = xc + c * (x - xc) - s * (y - yc) + xshift;
  y_out = yc + s * (x - xc) + c * (y - yc) + yshift;
}

void ma_rtransform(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, float xc, float yc, float angle, float xshift,
                   float yshift, float /*unused1*/, float /*unused2*/, int xmaxout, int ymaxout,
                   int xstrout, int ystrout, int xendout, int yendout, float* out, int& status) {
  constexpr char position[] = "Subroutine MA_RTRANSFORM V0.2";
  if (!ma_transform_args_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                            xmaxout, ymaxout, status))
    return;
  if (!ma_rvalue_region_ok(xmaxout, ymaxout, xstrout, ystrout, xendout, yendout, status)) return;
  int xcount = 0, ycount = 0;
  ma_affine_rebin(xmaxdat, array, xstrelm, ystrelm, xendelm, yendelm,
                  rotation_map(xstrelm, ystrelm, xc, yc, angle, xshift, yshift), xmaxout, ymaxout,
                  xstrout, ystrout, xendout, yendout, out, xcount, ycount, status);
  ma_warn_skipped(xcount, ycount);
}

void ma_rrotate(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                int xendelm, int yendelm, float xc, float yc, float angle, float xshift,
                float yshift, int x_sub, int y_sub, int xmaxout, int ymaxout, int xstrout,
                int ystrout, int xendout, int yendout, float* out, int& status) {
  constexpr char position[] = "Subroutine MA_RROTATE V0.3";
  if (!ma_transform_args_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                            xmaxout, ymaxout, status))
    return;
  if (x_sub < 1) return ma_fail(ma_bad_xinteger, position, status);
  if (y_sub < 1) return ma_fail(ma_bad_yinteger, position, status);
  if (!ma_rvalue_region_ok(xmaxout, ymaxout, xstrout, ystrout, xendout, yendout, status)) return;
  ma_subpixel_rebin(array, xmaxdat, xstrelm, ystrelm, xendelm, yendelm,
                    rotation_map(xstrelm, ystrelm, xc, yc, angle, xshift, yshift), x_sub, y_sub,
                    MaSubpixelRule::nearest, {xmaxout, xstrout, ystrout, xendout, yendout, out});
}

void ma_rreflect(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                 int xendelm, int yendelm, float x1, float y1, float x2, float y2, int x_sub,
                 int y_sub, int xmaxout, int ymaxout, int xstrout, int ystrout, int xendout,
                 int yendout, float* out, int& status) {
  constexpr char position[] = "Subroutine MA_RREFLECT V0.3";
  if (!ma_transform_args_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                            xmaxout, ymaxout, status))
    return;
  if (x_sub < 0) return ma_fail(ma_bad_xinteger, position, status);
  if (y_sub < 0) return ma_fail(ma_bad_yinteger, position, status);
  float ox = 0.0f, oy = 0.0f;
  ma_reflect(x1, y1, x2, y2, static_cast<float>(xstrelm - 1), static_cast<float>(ystrelm - 1),
             ox, oy, status);
  if (status != st_good_value) return;
  if (!ma_rvalue_region_ok(xmaxout, ymaxout, xstrout, ystrout, xendout, yendout, status)) return;
  const ma_affine map = reflection_map(x1, y1, x2, y2, ox, oy);
  if (x_sub > 0 && y_sub > 0) {
    ma_subpixel_rebin(array, xmaxdat, xstrelm, ystrelm, xendelm, yendelm, map, x_sub, y_sub,
                      MaSubpixelRule::containing,
                      {xmaxout, xstrout, ystrout, xendout, yendout, out});
    return;
  }
  int xcount = 0, ycount = 0;
  ma_affine_rebin(xmaxdat, array, xstrelm, ystrelm, xendelm, yendelm, map, xmaxout, ymaxout,
                  xstrout, ystrout, xendout, yendout, out, xcount, ycount, status);
}

void ma_rscale(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
               int xendelm, int yendelm, float x_factor, float y_factor, float x_fixed,
               float y_fixed, int xstrout, int ystrout, int xendout, int yendout, int xmaxout,
               int ymaxout, float* out, int& status) {
  constexpr char position[] = "Subroutine MA_RSCALE V0.1";
  if (!ma_transform_args_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                            xmaxout, ymaxout, status))
    return;
  if (const int code = ma_region_code(xmaxout, ymaxout, xstrout, ystrout, xendout, yendout))
    return ma_fail(st_mod_ma + code, position, status);
  if (!(x_factor >= 0.00001f && x_factor <= 10.0f)) return ma_fail(ma_bad_xreal, position, status);
  if (!(y_factor >= 0.00001f && y_factor <= 10.0f)) return ma_fail(ma_bad_yreal, position, status);
  ma_rvalue(xmaxout, ymaxout, xstrout, ystrout, xendout, yendout, 0.0f, out, status);
  if (status != st_good_value) return;

  // The X spans are the same in every row.
  const double fx = x_factor, fy = y_factor;
  std::vector<Span> columns(static_cast<std::size_t>(xendelm - xstrelm + 1));
  for (int x = xstrelm; x <= xendelm; ++x)
    columns[x - xstrelm] = span_of(fx * ((x - 1) - static_cast<double>(x_fixed)) + x_fixed,
                                   fx * (x - static_cast<double>(x_fixed)) + x_fixed, fx);
  // An output row takes writes from the input rows its own height spans.
  const ma_affine scaling{0.0, 0.0, fx, 0.0, 0.0, fy};
  int xcount = 0, ycount = 0;
  rows_in_rounds(
      ystrelm, yendelm, xstrelm, xendelm, rows_spanned(scaling, ma_pixel_image_box(scaling)),
      xcount, ycount, [&](int y0, int y1, int&, int&) {
        for (int y = y0; y <= y1; ++y) {
          const Span rows = span_of(fy * ((y - 1) - static_cast<double>(y_fixed)) + y_fixed,
                                    fy * (y - static_cast<double>(y_fixed)) + y_fixed, fy);
          const float* in = array + ma_index(xmaxdat, 1, y);
          for (int r = 0; r < rows.count; ++r) {
            const int yo = rows.first + r;
            if (yo < ystrout || yo > yendout) continue;
            float* line = out + ma_index(xmaxout, 1, yo);
            for (int x = xstrelm; x <= xendelm; ++x) {
              const Span& col = columns[x - xstrelm];
              const double v = in[x - 1] * rows.weight[r];
              for (int k = 0; k < col.count; ++k) {
                const int xo = col.first + k;
                if (xo >= xstrout && xo <= xendout)
                  line[xo - 1] += static_cast<float>(v * col.weight[k]);
              }
            }
          }
        }
      });
}

void ma_rrebin(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
               int xendelm, int yendelm, int x_factor, int y_factor, bool average, int xstrout,
               int ystrout, int xmaxout, int ymaxout, float* out, int& xendout, int& yendout,
               int& status) {
  constexpr char position[] = "Subroutine MA_RREBIN V0.1";
  if (!ma_transform_args_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                            xmaxout, ymaxout, status))
    return;
  if (x_factor < 1) return ma_fail(ma_bad_xinteger, position, status);
  if (y_factor < 1) return ma_fail(ma_bad_yinteger, position, status);
  xendout = xstrout + (xendelm - xstrelm + 1) / x_factor - 1;
  yendout = ystrout + (yendelm - ystrelm + 1) / y_factor - 1;
  if (xendout > xmaxout) return ma_fail(ma_bad_xlimit, position, status);
  if (yendout > ymaxout) return ma_fail(ma_bad_ylimit, position, status);
  ma_rvalue(xmaxout, ymaxout, xstrout, ystrout, xendout, yendout, 0.0f, out, status);
  if (status != st_good_value) return;
  const float scale = static_cast<float>(x_factor) * static_cast<float>(y_factor);
  for (int yo = ystrout; yo <= yendout; ++yo) {
    float* line = out + ma_index(xmaxout, xstrout, yo);
    const int nx = xendout - xstrout + 1;
    const int y0 = ystrelm + (yo - ystrout) * y_factor;
    for (int y = y0; y < y0 + y_factor; ++y) {
      const float* in = array + ma_index(xmaxdat, xstrelm, y);
      for (int i = 0; i < nx; ++i)
        for (int k = 0; k < x_factor; ++k) line[i] += in[i * x_factor + k];
    }
    if (average)
      for (int i = 0; i < nx; ++i) line[i] /= scale;
  }
}
