// The sub-pixel re-binning of ma_rrotate and ma_rreflect against the plain
// loop it replaces, bit for bit, at one thread and at several.
#include "maths/subpixel_rebin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "maths/region_check.h"
#include "services/row_blocks.h"
#include "tests/maths/image_grid.h"

namespace subpixel_test {

// Bounds count from 1 and include both ends, for input and output regions alike.
struct Region {
  int xs, ys, xe, ye;
};

// The plain loop: every sub-pixel of every input pixel in turn, Y outer.
ImageGrid plain_loop(const ImageGrid& in, Region r, const ma_affine& m, int x_sub, int y_sub,
                     MaSubpixelRule rule, ImageGrid out, Region o) {
  // Only the output region is cleared. The rest of the grid keeps its incoming values, so the
  // comparison also catches a write outside the region.
  for (int y = o.ys; y <= o.ye; ++y)
    for (int x = o.xs; x <= o.xe; ++x) out.at(x, y) = 0.0f;
  // Turns a position measured from the image's edge into a pixel number from 1: 2.3 gives 3 under
  // both rules. They part at exactly 0, where nearest rounds -0.5 away from zero and gives 0,
  // outside the image, while containing gives 1.
  const auto pixel = [rule](float p) {
    if (rule == MaSubpixelRule::nearest) return std::round(p - 0.5f) + 1.0f;
    return p >= 0.0f ? std::trunc(p) + 1.0f : std::trunc(p);
  };
  const double fx = 1.0 / x_sub, fy = 1.0 / y_sub;
  for (int y = r.ys; y <= r.ye; ++y)
    for (int x = r.xs; x <= r.xe; ++x) {
      // Each sub-pixel carries an equal part, so with 2 x 3 sub-pixels a value of 12 adds 2 six
      // times. The division is done in float, and doing it otherwise could alter the last bits.
      const float share = in.at(x, y) / (static_cast<float>(x_sub) * static_cast<float>(y_sub));
      for (int iy = 0; iy < y_sub; ++iy)
        for (int ix = 0; ix < x_sub; ++ix) {
          // Sub-pixel centres, measured from the region's own corner: two per pixel lie at 0.25
          // and 0.75.
          const double u = (x - r.xs) + (ix + 0.5) * fx, v = (y - r.ys) + (iy + 0.5) * fy;
          // The map is evaluated in double and narrowed to float before rounding. A position close
          // to a pixel's edge can change sides if that order changes.
          const float px = pixel(static_cast<float>(m.ox + u * m.xx + v * m.yx));
          const float py = pixel(static_cast<float>(m.oy + u * m.xy + v * m.yy));
          // The test is made on floats, before the casts to int. A NaN fails it, and a position
          // far outside never reaches a cast that could not hold it.
          if (px >= o.xs && px <= o.xe && py >= o.ys && py <= o.ye)
            out.at(static_cast<int>(px), static_cast<int>(py)) += share;
        }
    }
  return out;
}

// A rotation by `angle` about (xc, yc), as an affine map of the region.
ma_affine turned(Region r, double xc, double yc, float angle, double sx, double sy) {
  const double c = std::cos(angle), s = std::sin(angle);
  // Offset of the region's outer corner from the centre of rotation. The map's origin is that
  // corner after turning and shifting, because plain_loop measures u and v from there.
  const double dx = r.xs - 1 - xc, dy = r.ys - 1 - yc;
  return {xc + c * dx - s * dy + sx, yc + s * dx + c * dy + sy, c, s, -s, c};
}

// Values of many magnitudes and both signs, with equal ones, a NaN, an
// infinity and a negative zero among them.
ImageGrid rough(int nx, int ny) {
  ImageGrid g(nx, ny);
  unsigned v = 12345u;
  for (float& e : g.a) {
    v = v * 1103515245u + 12345u;
    // Whole numbers from -1000 to 1000 times a power of two from 2^-8 to 2^7, so a changed order
    // of additions is likely to show in the rounding.
    e = static_cast<float>(static_cast<int>(v >> 16) % 2001 - 1000) *
        std::ldexp(1.0f, static_cast<int>(v >> 28) - 8);
  }
  // These fixed places need a grid of at least 8 columns and 9 rows.
  g.at(3, 4) = std::numeric_limits<float>::quiet_NaN();
  g.at(5, 9) = std::numeric_limits<float>::infinity();
  g.at(6, 9) = -0.0f;
  g.at(7, 9) = g.at(8, 9) = 0.25f;
  return g;
}

TEST(SubpixelRebin, MatchesThePlainLoopBitForBit) {
  // Odd sizes; outputs tall enough for several bands of rows.
  const int nx = 37, ny = 23, ox = 45, oy = 71;
  const ImageGrid in = rough(nx, ny);
  // The part begins at column 4, so it leaves out the NaN at (3, 4) but keeps the infinity at (5,
  // 9).
  const Region whole{1, 1, nx, ny}, part{4, 3, 30, 21};
  const Region out_all{1, 1, ox, oy}, out_part{6, 9, 40, 60};
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Region in, out;
    ma_affine map;
    int x_sub, y_sub;
    MaSubpixelRule rule;
  };
  const auto nearest = MaSubpixelRule::nearest, containing = MaSubpixelRule::containing;
  // The awkward maps are deliberate. With the origin at -0.5 the first column's centre falls on
  // 0.0 and is dropped by nearest, while the second falls on 1.0 and goes to column 2. The
  // flattened map sends every sub-pixel to row 41, and the far and NaN maps must leave a cleared
  // region with nothing added.
  const Case cases[] = {
      {"turned 0.3, one sub-pixel", whole, out_all, turned(whole, 18, 12, 0.3f, 4, 30), 1, 1,
       nearest},
      {"turned 2.1 from a part into a part", part, out_part, turned(part, 17, 11, 2.1f, 6, 25),
       1, 1, nearest},
      {"turned -0.7, 2 x 3 sub-pixels", whole, out_all, turned(whole, 18, 12, -0.7f, 5, 28), 2,
       3, nearest},
      {"turned by a hair, 3 x 1", part, out_all, turned(part, 17, 11, 2e-4f, 0.25, 20.5), 3, 1,
       nearest},
      {"centres on halves and on the edge", whole, out_all, {-0.5, 0.5, 1, 0, 0, 1}, 1, 1,
       nearest},
      {"shifted by a quarter, 4 x 4", whole, out_all, {7.25, 30.0, 1, 0, 0, 1}, 4, 4, nearest},
      {"reflected in a slanted line", whole, out_all, {20.0, 60.0, 0.6, 0.8, 0.8, -0.6}, 1, 1,
       containing},
      {"reflected, 2 x 2", part, out_part, {38.0, 10.0, -0.28, 0.96, 0.96, 0.28}, 2, 2,
       containing},
      {"flattened onto one row", whole, out_all, {3.0, 40.2, 1, 0, 0, 0}, 1, 2, nearest},
      {"far away", whole, out_all, {1.0e9, -3.0e9, 1, 0, 0, 1}, 1, 1, nearest},
      {"not a number", whole, out_all, {inf, 5.0, inf - inf, 0, 0, 1}, 1, 1, nearest},
  };
  for (const Case& c : cases) {
    // The fill of -3 marks every element the re-binning must not touch.
    const ImageGrid untouched(ox, oy, -3.0f);
    const ImageGrid want =
        plain_loop(in, c.in, c.map, c.x_sub, c.y_sub, c.rule, untouched, c.out);
    for (int threads : {1, 4}) {
      ScopedRowBlockThreads scoped(threads);
      ImageGrid got = untouched;
      // The target points into got, which must stay alive and keep its size through the call.
      const MaSubpixelTarget target{ox, c.out.xs, c.out.ys, c.out.xe, c.out.ye, got.a.data()};
      ma_subpixel_rebin(in.a.data(), nx, c.in.xs, c.in.ys, c.in.xe, c.in.ye, c.map, c.x_sub,
                        c.y_sub, c.rule, target);
      // Bytes are compared because == would reject equal NaNs and accept a zero of the wrong sign.
      for (std::size_t k = 0; k < want.a.size(); ++k)
        ASSERT_EQ(0, std::memcmp(&want.a[k], &got.a[k], sizeof(float)))
            << c.name << " at " << threads << " threads, element " << k << ": " << got.a[k]
            << " against " << want.a[k];
    }
  }
}

TEST(SubpixelRebin, OutputsWiderThanATileOfColumnsMatchThePlainLoop) {
  // The output is taken in tiles of columns within each band of rows: an
  // output wide and tall enough for several of each, covered by the image
  // at the tiles' corners, regions that start and end inside a tile, and
  // maps steep and shallow across them.
  const int nx = 1400, ny = 220, ox = 1300, oy = 150;
  const ImageGrid in = rough(nx, ny);
  // Unlike the part in the test above, this one starts at column 3 and so takes in the NaN.
  const Region whole{1, 1, nx, ny}, part{3, 2, 1390, 218};
  const Region out_all{1, 1, ox, oy}, out_part{300, 5, 1100, 149};
  struct Case {
    const char* name;
    Region in, out;
    ma_affine map;
    int x_sub, y_sub;
    MaSubpixelRule rule;
  };
  const auto nearest = MaSubpixelRule::nearest, containing = MaSubpixelRule::containing;
  // The shift by -88.5 puts column centres on whole numbers: input column 90 lands on 1.0 and goes
  // to output column 2, so rounding of exact halves is tested across the full width.
  const Case cases[] = {
      {"turned 0.1", whole, out_all, turned(whole, 700, 110, 0.1f, -50, -35), 1, 1, nearest},
      {"turned -0.05 into a part", part, out_part, turned(part, 700, 110, -0.05f, -40, -30), 1,
       1, nearest},
      {"turned 1.45, steep across the tiles", whole, out_all,
       turned(whole, 700, 110, 1.45f, -50, -35), 1, 1, nearest},
      {"turned 3.0, 2 x 3 sub-pixels", part, out_part, turned(part, 700, 110, 3.0f, -60, -35),
       2, 3, nearest},
      {"shifted along a tile's edge", whole, out_all, {-88.5, -20.0, 1, 0, 0, 1}, 1, 1, nearest},
      {"reflected in a shallow line", whole, out_all, {30.0, 160.0, 0.98, -0.2, -0.2, -0.98}, 1,
       1, containing},
      {"reflected, 2 x 2", part, out_part, {1330.0, -10.0, -0.96, 0.28, 0.28, 0.96}, 2, 2,
       containing},
  };
  for (const Case& c : cases) {
    const ImageGrid untouched(ox, oy, -3.0f);
    const ImageGrid want =
        plain_loop(in, c.in, c.map, c.x_sub, c.y_sub, c.rule, untouched, c.out);
    for (int threads : {1, 3}) {
      ScopedRowBlockThreads scoped(threads);
      ImageGrid got = untouched;
      const MaSubpixelTarget target{ox, c.out.xs, c.out.ys, c.out.xe, c.out.ye, got.a.data()};
      ma_subpixel_rebin(in.a.data(), nx, c.in.xs, c.in.ys, c.in.xe, c.in.ye, c.map, c.x_sub,
                        c.y_sub, c.rule, target);
      // The assertion ends the test at the first difference, rather than reporting up to 195,000
      // elements.
      for (std::size_t k = 0; k < want.a.size(); ++k)
        ASSERT_EQ(0, std::memcmp(&want.a[k], &got.a[k], sizeof(float)))
            << c.name << " at " << threads << " threads, element " << k << ": " << got.a[k]
            << " against " << want.a[k];
    }
  }
}

}  // namespace subpixel_test
