#include "maths/image_moves.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "maths/region_arithmetic.h"
#include "maths/region_check.h"
#include "maths/rotate_rebin.h"

namespace {

// One unit below the single-precision value nearest to pi, and pi/2, 2 pi.
constexpr float pi = std::bit_cast<float>(0x40490FDAu);       // 3.1415925
constexpr float half_pi = std::bit_cast<float>(0x3FC90FDAu);  // 1.5707963
constexpr float two_pi = std::bit_cast<float>(0x40C90FDAu);   // 6.283185

constexpr float translation_angle = 0.00001f;  // smaller angles only translate
constexpr float quarter_tolerance = 0.001f;    // at most this far above a quarter turn
constexpr double quarter_drift = 0.05;         // pixels a quarter turn may move a corner

// Positions beyond this many pixels land nowhere (and never reach an int).
constexpr double far_away = 1.0e9;

// A value within max(v / 1e6, 1e-30) of its nearest integer counts as whole.
bool whole(float v) {
  return std::fabs(v - std::round(v)) < std::max(v / 1.0e6f, 1.0e-30f);
}

float reduced_angle(float angle) {
  float a = std::fmod(angle, two_pi);
  if (a < 0.0f) a += two_pi;
  return a;
}

// Where every input pixel of a quarter turn (or a translation) lands: the
// output column a11 x + a12 y + x_base and row a21 x + a22 y + y_base, with
// fractions fx, fy of the value moving on to the next column and row.
struct Placement {
  int a11, a12, a21, a22;
  double x_base, y_base;
  float fx, fy;
};

// The integer rotation matrix of q quarter turns.
Placement quarter_matrix(int q) {
  static constexpr int m[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
  return {m[q][0], m[q][1], m[q][2], m[q][3], 0.0, 0.0, 0.0f, 0.0f};
}

// The rotated centre of pixel (x, y) is X' = a11 x + a12 y + kx with
// kx = xc - a11 (0.5 + xc) - a12 (0.5 + yc), and likewise in Y. Copying puts
// the value into pixel floor(X') + 1 + the nearest integer of the shift;
// sharing puts it from floor(X' + shift - 0.5) + 1 with the fraction left.
Placement quarter_placement(int q, float xc, float yc, float xshift, float yshift, bool copy) {
  Placement p = quarter_matrix(q);
  const double kx = xc - p.a11 * (0.5 + xc) - p.a12 * (0.5 + yc);
  const double ky = yc - p.a21 * (0.5 + xc) - p.a22 * (0.5 + yc);
  if (copy) {
    p.x_base = std::floor(kx) + 1.0 + std::round(xshift);
    p.y_base = std::floor(ky) + 1.0 + std::round(yshift);
    return p;
  }
  const double ex = kx + xshift - 0.5, ey = ky + yshift - 0.5;
  p.x_base = std::floor(ex) + 1.0;
  p.y_base = std::floor(ey) + 1.0;
  p.fx = static_cast<float>(ex - std::floor(ex));
  p.fy = static_cast<float>(ey - std::floor(ey));
  return p;
}

void place(int xmaxdat, const float* array, int xstrelm, int ystrelm, int xendelm, int yendelm,
           const Placement& p, int xmaxout, int xstrout, int ystrout, int xendout, int yendout,
           float* out) {
  if (!(std::fabs(p.x_base) < far_away && std::fabs(p.y_base) < far_away)) return;
  const auto bx = static_cast<std::int64_t>(p.x_base), by = static_cast<std::int64_t>(p.y_base);
  const float w[2][2] = {{(1.0f - p.fx) * (1.0f - p.fy), p.fx * (1.0f - p.fy)},
                         {(1.0f - p.fx) * p.fy, p.fx * p.fy}};
  for (int y = ystrelm; y <= yendelm; ++y) {
    const float* row = array + ma_index(xmaxdat, 1, y);
    for (int x = xstrelm; x <= xendelm; ++x) {
      const std::int64_t i = p.a11 * std::int64_t{x} + p.a12 * std::int64_t{y} + bx;
      const std::int64_t j = p.a21 * std::int64_t{x} + p.a22 * std::int64_t{y} + by;
      const float v = row[x - 1];
      for (int dj = 0; dj < 2; ++dj)
        for (int di = 0; di < 2; ++di) {
          // Zero weights add nothing, not even the NaN of 0 times infinity.
          if (w[dj][di] == 0.0f) continue;
          const std::int64_t ii = i + di, jj = j + dj;
          if (ii >= xstrout && ii <= xendout && jj >= ystrout && jj <= yendout)
            out[ma_index(xmaxout, static_cast<int>(ii), static_cast<int>(jj))] += v * w[dj][di];
        }
    }
  }
}

// Output pixels that the span s .. s + length covers, with their shares
// (each at most 1), kept only within first .. last.
struct Shares {
  std::vector<int> start;  // per span: offset of its first entry
  std::vector<int> pixel;
  std::vector<float> share;
  void add(double s, double length, int first, int last) {
    start.push_back(static_cast<int>(pixel.size()));
    if (!(std::fabs(s) < far_away && std::fabs(length) < far_away && length > 0.0)) return;
    const double i1 = std::floor(s) + 1.0, i2 = std::floor(s + length) + 1.0;
    for (double i = std::max(i1, double(first)); i <= std::min(i2, double(last)); i += 1.0) {
      double f = 1.0 / length;
      if (i == i1)
        f = (i - s) / length;
      else if (i == i2)
        f = (s + length - (i - 1.0)) / length;
      pixel.push_back(static_cast<int>(i));
      share.push_back(static_cast<float>(std::min(f, 1.0)));
    }
  }
  void close() { start.push_back(static_cast<int>(pixel.size())); }
};

}  // namespace

void ma_cal_2dtransformation(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                             float y4, float& xc, float& yc, float& angle, float& xshift,
                             float& yshift, float& error, int& status) {
  if (st_bad("Subroutine MA_CAL_2DTRANSFORMATION V0.2", status)) return;
  xc = (x1 + x2) * 0.5f;
  yc = (y1 + y2) * 0.5f;
  angle = std::atan2(y4 - y3, x4 - x3) - std::atan2(y2 - y1, x2 - x1);
  if (angle < -pi)
    angle += two_pi;
  else if (angle > two_pi)
    angle -= two_pi;
  xshift = (x3 + x4) * 0.5f - xc;
  yshift = (y3 + y4) * 0.5f - yc;
  const float l12 = std::hypot(x2 - x1, y2 - y1), l34 = std::hypot(x4 - x3, y4 - y3);
  error = std::fabs(l12 - l34) * 0.5f;
}

void ma_2dtransform(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                    int xendelm, int yendelm, float xc, float yc, float angle, float xshift,
                    float yshift, float x_pixel_size, float y_pixel_size, int xmaxout,
                    int ymaxout, int xstrout, int ystrout, int xendout, int yendout, float* out,
                    int& status) {
  if (!ma_transform_args_ok("Subroutine MA_2DTRANSFORM V0.3", xmaxdat, ymaxdat, xstrelm, ystrelm,
                            xendelm, yendelm, xmaxout, ymaxout, status))
    return;
  const float a = reduced_angle(angle);
  if (std::fabs(angle) <= translation_angle) {
    ma_2dtranslate(xmaxdat, ymaxdat, array, xstrelm, ystrelm, xendelm, yendelm, xshift, yshift,
                   x_pixel_size, y_pixel_size, xmaxout, ymaxout, xstrout, ystrout, xendout,
                   yendout, out, status);
    return;
  }
  // The farthest corner of the region from the centre (Y in X pixels) sets
  // how far above a quarter turn an angle may lie and still be taken as one.
  const double r = static_cast<double>(y_pixel_size) / x_pixel_size;
  double radius = 0.0;
  for (const double cx : {xstrelm - 1.0 - xc, double(xendelm) - xc})
    for (const double cy : {(ystrelm - 1.0 - yc) * r, (double(yendelm) - yc) * r})
      radius = std::max(radius, std::hypot(cx, cy));
  const double tolerance = std::min<double>(quarter_tolerance, quarter_drift / radius);
  auto rotate = std::fabs(std::fmod(a, half_pi)) < tolerance ? ma_2drotate90 : ma_2drotate;
  rotate(xmaxdat, ymaxdat, array, xstrelm, ystrelm, xendelm, yendelm, xc, yc, a, xshift, yshift,
         x_pixel_size, y_pixel_size, xmaxout, ymaxout, xstrout, ystrout, xendout, yendout, out,
         status);
}

void ma_2drotate90(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, float xc, float yc, float angle, float xshift,
                   float yshift, float x_pixel_size, float y_pixel_size, int xmaxout,
                   int ymaxout, int xstrout, int ystrout, int xendout, int yendout, float* out,
                   int& status) {
  if (!ma_transform_args_ok("Subroutine MA_2DROTATE90 V0.2", xmaxdat, ymaxdat, xstrelm, ystrelm,
                            xendelm, yendelm, xmaxout, ymaxout, status))
    return;
  const float turns = std::round(reduced_angle(angle) / half_pi);
  const int q = (turns >= 0.0f && turns < 4.0f) ? static_cast<int>(turns) : 0;
  ma_rvalue(xmaxout, ymaxout, xstrout, ystrout, xendout, yendout, 0.0f, out, status);
  if (status != st_good_value) return;
  // A quarter turn changes the footprint of a pixel that is not square; no
  // turn at all leaves it, and moves like square pixels.
  if (q != 0 && std::fabs(x_pixel_size / y_pixel_size - 1.0f) >= 0.0001f) {
    ma_sub2drot90(xmaxdat, ymaxdat, array, xstrelm, ystrelm, xendelm, yendelm, xc, yc, q, xshift,
                  yshift, x_pixel_size, y_pixel_size, xmaxout, ymaxout, xstrout, ystrout, xendout,
                  yendout, out, status);
    return;
  }
  const bool copy = whole(xshift) && whole(yshift) && whole(2.0f * xc) && whole(2.0f * yc);
  place(xmaxdat, array, xstrelm, ystrelm, xendelm, yendelm,
        quarter_placement(q, xc, yc, xshift, yshift, copy), xmaxout, xstrout, ystrout, xendout,
        yendout, out);
}

void ma_sub2drot90(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, float xc, float yc, int quarter_turns, float xshift,
                   float yshift, float x_pixel_size, float y_pixel_size, int xmaxout,
                   int ymaxout, int xstrout, int ystrout, int xendout, int yendout, float* out,
                   int& status) {
  constexpr char position[] = "Subroutine MA_SUB2DROT90 V0.1";
  if (!ma_transform_args_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                            xmaxout, ymaxout, status))
    return;
  const int q = quarter_turns;
  if (q < 1 || q > 3) return ma_fail(ma_bad_xinteger, position, status);
  ma_rvalue(xmaxout, ymaxout, xstrout, ystrout, xendout, yendout, 0.0f, out, status);
  if (status != st_good_value) return;
  if (q == 2) {
    place(xmaxdat, array, xstrelm, ystrelm, xendelm, yendelm,
          quarter_placement(2, xc, yc, xshift, yshift, false), xmaxout, xstrout, ystrout,
          xendout, yendout, out);
    return;
  }
  // Each input row covers one span of output columns, each input column one
  // span of output rows.
  const double ry = static_cast<double>(y_pixel_size) / x_pixel_size;
  const double rx = static_cast<double>(x_pixel_size) / y_pixel_size;
  const double sign = q == 1 ? 1.0 : -1.0;
  Shares columns, rows;
  for (int y = ystrelm; y <= yendelm; ++y)
    columns.add(xc - sign * (y - 0.5 - yc) * ry - 0.5 + xshift, ry, xstrout, xendout);
  columns.close();
  for (int x = xstrelm; x <= xendelm; ++x)
    rows.add(yc + sign * (x - 0.5 - xc) * rx - 0.5 + yshift, rx, ystrout, yendout);
  rows.close();
  for (int y = ystrelm; y <= yendelm; ++y) {
    const float* in = array + ma_index(xmaxdat, 1, y);
    const int c0 = columns.start[y - ystrelm], c1 = columns.start[y - ystrelm + 1];
    for (int x = xstrelm; x <= xendelm; ++x) {
      const float v = in[x - 1];
      for (int k = rows.start[x - xstrelm]; k < rows.start[x - xstrelm + 1]; ++k) {
        float* line = out + ma_index(xmaxout, 1, rows.pixel[k]);
        const float vy = v * rows.share[k];
        for (int c = c0; c < c1; ++c) line[columns.pixel[c] - 1] += vy * columns.share[c];
      }
    }
  }
}

void ma_2drotate(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                 int xendelm, int yendelm, float xc, float yc, float angle, float xshift,
                 float yshift, float x_pixel_size, float y_pixel_size, int xmaxout, int ymaxout,
                 int xstrout, int ystrout, int xendout, int yendout, float* out, int& status) {
  if (!ma_transform_args_ok("Subroutine MA_2DROTATE V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm,
                            xendelm, yendelm, xmaxout, ymaxout, status))
    return;
  if (!ma_rvalue_region_ok(xmaxout, ymaxout, xstrout, ystrout, xendout, yendout, status)) return;
  // Y offsets in units of X pixels: the output has square pixels of the
  // input's X size.
  const double r = static_cast<double>(y_pixel_size) / x_pixel_size;
  const float c = std::cos(angle), s = std::sin(angle);
  const double dx = xstrelm - 1.0 - xc, dy = (ystrelm - 1.0 - yc) * r;
  const ma_affine map{xc + c * dx - s * dy + xshift, yc + s * dx + c * dy + yshift, c, s, -s * r,
                      c * r};
  int xcount = 0, ycount = 0;
  ma_affine_rebin(xmaxdat, array, xstrelm, ystrelm, xendelm, yendelm, map, xmaxout, ymaxout,
                  xstrout, ystrout, xendout, yendout, out, xcount, ycount, status);
  ma_warn_skipped(xcount, ycount);
}

void ma_2dtranslate(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                    int xendelm, int yendelm, float xshift, float yshift, float /*x_pixel_size*/,
                    float /*y_pixel_size*/, int xmaxout, int ymaxout, int xstrout, int ystrout,
                    int xendout, int yendout, float* out, int& status) {
  constexpr char position[] = "Subroutine MA_2DTRANSLATE V0.1";
  if (!ma_transform_args_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                            xmaxout, ymaxout, status))
    return;
  if (!whole(xshift) || !whole(yshift)) {
    ma_rvalue(xmaxout, ymaxout, xstrout, ystrout, xendout, yendout, 0.0f, out, status);
    if (status != st_good_value) return;
    place(xmaxdat, array, xstrelm, ystrelm, xendelm, yendelm,
          quarter_placement(0, 0.0f, 0.0f, xshift, yshift, false), xmaxout, xstrout, ystrout,
          xendout, yendout, out);
    return;
  }
  // The copy writes the whole output region without clearing it first, so
  // the region is tested here.
  if (const int code = ma_region_code(xmaxout, ymaxout, xstrout, ystrout, xendout, yendout))
    return ma_fail(st_mod_ma + code, position, status);
  const double nx = std::round(xshift), ny = std::round(yshift);
  for (int yo = ystrout; yo <= yendout; ++yo) {
    float* line = out + ma_index(xmaxout, 1, yo);
    const double yi = yo - ny;
    const bool row_in = yi >= ystrelm && yi <= yendelm;
    const float* in = row_in ? array + ma_index(xmaxdat, 1, static_cast<int>(yi)) : nullptr;
    for (int xo = xstrout; xo <= xendout; ++xo) {
      const double xi = xo - nx;
      line[xo - 1] = (row_in && xi >= xstrelm && xi <= xendelm) ? in[static_cast<int>(xi) - 1]
                                                                 : 0.0f;
    }
  }
}
