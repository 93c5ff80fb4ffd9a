#include "maths/triangle_rebin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <random>
#include <string>
#include <vector>

#include "maths/region_check.h"
#include "tests/maths/triangle_overlap.h"

namespace {

int good() {
  int s = st_good_value;
  st_def_system(s);
  return s;
}

struct Triangle {
  float x1, y1, x2, y2, x3, y3;
};

double geometric_area(const Triangle& t) {
  return 0.5 * std::fabs((double(t.x2) - t.x1) * (double(t.y3) - t.y1) -
                         (double(t.x3) - t.x1) * (double(t.y2) - t.y1));
}

// Exact area of the triangle over the unit square [x0, x0 + 1] x [y0, y0 + 1].
double overlap(const Triangle& t, double x0, double y0) {
  const double x[3] = {t.x1, t.x2, t.x3}, y[3] = {t.y1, t.y2, t.y3};
  return triangle_square_overlap(x, y, x0, y0);
}

struct Grid {
  int nx, ny;
  std::vector<float> a;
  Grid(int x, int y) : nx(x), ny(y), a(static_cast<std::size_t>(x) * y, 0.0f) {}
  float at(int i, int j) const { return a[ma_index(nx, i, j)]; }
  double sum() const {
    double s = 0;
    for (float v : a) s += v;
    return s;
  }
};

struct Counts {
  int x = 0, y = 0;
};

int rebin(const Triangle& t, float value, float area, Grid& g, Counts& n, int xs = 1, int ys = 1,
          int xe = -1, int ye = -1) {
  int status = good();
  ma_trirebin(t.x1, t.y1, t.x2, t.y2, t.x3, t.y3, value, area, g.nx, g.ny, xs, ys,
              xe < 0 ? g.nx : xe, ye < 0 ? g.ny : ye, n.x, n.y, g.a.data(), status);
  return status;
}

struct Piece {
  int i, j;
  float expected;
};

struct TriangleCase {
  const char* name;
  Triangle t;
  float value, area;
  std::vector<Piece> pieces;  // every other pixel must stay 0
  int xcount, ycount;
};

const TriangleCase cases[] = {
    {"half-pixel triangle over four pixels",
     {0.5f, 0.5f, 1.5f, 0.5f, 0.5f, 1.5f},
     1.0f,
     0.5f,
     {{1, 1, 0.25f}, {2, 1, 0.125f}, {1, 2, 0.125f}, {2, 2, 0.0f}},
     0,
     0},
    {"inside one pixel: value times the given area, not the geometric one",
     {2.2f, 3.1f, 2.9f, 3.2f, 2.5f, 3.9f},
     3.0f,
     0.5f,
     {{3, 4, 1.5f}},
     0,
     0},
    {"edges on borders go to the pixel above them",
     {1.0f, 1.0f, 2.0f, 1.0f, 1.0f, 2.0f},
     2.0f,
     0.5f,
     {{2, 2, 1.0f}},
     0,
     0},
    {"end within the slack beyond a border stays below it",
     {3.5f, 2.2f, 4.003f, 2.4f, 3.6f, 2.8f},
     1.0f,
     0.1f,
     {{4, 3, 0.1f}},
     0,
     0},
    {"lying wholly within the slack beyond a border: the pixel above",
     {3.0f, 2.2f, 3.004f, 2.4f, 3.002f, 2.8f},
     1.0f,
     0.25f,
     {{4, 3, 0.25f}},
     0,
     0},
    {"four columns are passed over and counted in X",
     {0.5f, 0.5f, 4.5f, 0.5f, 0.5f, 7.5f},
     1.0f,
     14.0f,
     {},
     1,
     0},
    {"three columns and four rows are counted in Y",
     {0.5f, 0.5f, 2.5f, 0.5f, 0.5f, 3.5f},
     1.0f,
     3.0f,
     {},
     0,
     1},
    {"wholly outside the region: nothing added or counted",
     {20.5f, 0.5f, 30.5f, 0.5f, 20.5f, 9.5f},
     1.0f,
     45.0f,
     {},
     0,
     0},
};

TEST(TriangleRebin, Cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g(8, 8);
    Counts n;
    EXPECT_EQ(rebin(c.t, c.value, c.area, g, n), st_good_value);
    EXPECT_EQ(n.x, c.xcount);
    EXPECT_EQ(n.y, c.ycount);
    Grid expected(8, 8);
    for (const Piece& p : c.pieces) expected.a[ma_index(8, p.i, p.j)] = p.expected;
    for (int j = 1; j <= 8; ++j)
      for (int i = 1; i <= 8; ++i) EXPECT_NEAR(g.at(i, j), expected.at(i, j), 1e-6) << i << "," << j;
  }
}

TEST(TriangleRebin, CutJustPastTheSlack) {
  const Triangle t{3.5f, 2.2f, 4.006f, 2.4f, 3.6f, 2.8f};
  Grid g(8, 8);
  Counts n;
  rebin(t, 1.0f, static_cast<float>(geometric_area(t)), g, n);
  EXPECT_NEAR(g.at(4, 3), overlap(t, 3, 2), 1e-6);
  EXPECT_GT(g.at(5, 3), 0.0f);
  EXPECT_NEAR(g.at(5, 3), overlap(t, 4, 2), 1e-6);
}

TEST(TriangleRebin, PartlyOutsideTheRegionAddsOnlyRegionPieces) {
  const Triangle t{0.5f, 0.5f, 1.5f, 0.5f, 0.5f, 1.5f};
  Grid g(8, 8);
  Counts n;
  EXPECT_EQ(rebin(t, 1.0f, 0.5f, g, n, 2, 1, 8, 8), st_good_value);
  EXPECT_EQ(g.at(1, 1), 0.0f);
  EXPECT_EQ(g.at(1, 2), 0.0f);
  EXPECT_NEAR(g.at(2, 1), 0.125f, 1e-7);
  EXPECT_NEAR(g.sum(), 0.125, 1e-7);
}

TEST(TriangleRebin, BadArgumentsChangeNothing) {
  const Triangle t{0.5f, 0.5f, 1.5f, 0.5f, 0.5f, 1.5f};
  struct Bad {
    const char* name;
    int xs, ys, xe, ye, expected;
  } bad[] = {{"X region past the array", 1, 1, 9, 8, 20005},
             {"Y region empty", 1, 5, 8, 4, 20006}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    Grid g(8, 8);
    Counts n;
    EXPECT_EQ(rebin(t, 1.0f, 0.5f, g, n, b.xs, b.ys, b.xe, b.ye), b.expected);
    EXPECT_EQ(g.sum(), 0.0);
  }
  Grid g(8, 8);
  Counts n;
  int status = 20005;
  ma_trirebin(0.5f, 0.5f, 1.5f, 0.5f, 0.5f, 1.5f, 1.0f, 0.5f, 8, 8, 1, 1, 8, 8, n.x, n.y,
              g.a.data(), status);
  EXPECT_EQ(status, 20005);
  EXPECT_EQ(g.sum(), 0.0);
  status = good();
  ma_trirebin(0.5f, 0.5f, 1.5f, 0.5f, 0.5f, 1.5f, 1.0f, 0.5f, 0, 8, 1, 1, 8, 8, n.x, n.y,
              g.a.data(), status);
  EXPECT_EQ(status, 20001);
}

// Random triangles of every span case up to 3 x 3 inside the grid: the
// pieces sum to value * area, and each is the exact overlap with its pixel.
TEST(TriangleRebin, RandomTrianglesConserveIntensityAndMatchExactOverlaps) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> corner(2.0f, 9.0f), offset(0.0f, 2.99f),
      val(0.1f, 100.0f);
  int tested = 0;
  int spans[4][4] = {};
  while (tested < 5000) {
    const float bx = corner(rng), by = corner(rng);
    Triangle t{bx + offset(rng), by + offset(rng), bx + offset(rng),
               by + offset(rng), bx + offset(rng), by + offset(rng)};
    const double area = geometric_area(t);
    if (area < 1e-3) continue;
    const float xmax = std::max({t.x1, t.x2, t.x3}), ymax = std::max({t.y1, t.y2, t.y3});
    const float xmin = std::min({t.x1, t.x2, t.x3}), ymin = std::min({t.y1, t.y2, t.y3});
    // Leave out the slivers that are given to the pixel below a border.
    if (xmax - std::floor(xmax) < 0.006f || ymax - std::floor(ymax) < 0.006f) continue;
    const int nxs = int(std::floor(xmax)) - int(std::floor(xmin)) + 1;
    const int nys = int(std::floor(ymax)) - int(std::floor(ymin)) + 1;
    if (nxs > 3 || nys > 3) continue;
    ++spans[nxs][nys];
    const float value = val(rng);
    Grid g(14, 14);
    Counts n;
    ASSERT_EQ(rebin(t, value, static_cast<float>(area), g, n), st_good_value);
    ASSERT_EQ(n.x + n.y, 0);
    const double expected = double(value) * double(static_cast<float>(area));
    ASSERT_NEAR(g.sum(), expected, 4e-6 * expected + 1e-6) << tested;
    // With the sum right, the pixels around the triangle account for all of it.
    const int i0 = int(std::floor(xmin)), j0 = int(std::floor(ymin));
    for (int j = j0; j <= std::min(j0 + 4, 14); ++j)
      for (int i = i0; i <= std::min(i0 + 4, 14); ++i)
        ASSERT_NEAR(g.at(i, j), value * overlap(t, i - 1, j - 1), 2e-5 * value)
            << tested << " pixel " << i << "," << j;
    ++tested;
  }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_GT(spans[i][j], 10) << i << "x" << j;
}

TEST(TriangleRebin, QuadrantsSumToTheGivenArea) {
  int status = good();
  float ll, lr, ul, ur;
  ma_cal_trilines(0.5f, 0.5f, 1.5f, 0.5f, 0.5f, 1.5f, 1.0f, 1.0f, 0.5f, ll, lr, ul, ur, status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_NEAR(ll, 0.25f, 1e-7);
  EXPECT_NEAR(lr, 0.125f, 1e-7);
  EXPECT_NEAR(ul, 0.125f, 1e-7);
  EXPECT_NEAR(ur, 0.0f, 1e-7);
  // An area other than the geometric one shows in the parts taken as differences.
  ma_cal_trilines(0.5f, 0.5f, 1.5f, 0.5f, 0.5f, 1.5f, 1.0f, 1.0f, 0.6f, ll, lr, ul, ur, status);
  EXPECT_NEAR(ll + lr + ul + ur, 0.6f, 1e-6);
}


// A small mesh of 12 x 9 input pixels under a smooth distortion (or an
// affine map), its corners (i, j), i = 0..12, j = 0..9, in output pixels.
struct Mesh {
  static constexpr int nx = 12, ny = 9;
  std::vector<float> x, y, values;
  Mesh() : x((nx + 1) * (ny + 1)), y(x.size()), values(nx * ny) {}
  float cx(int i, int j) const { return x[j * (nx + 1) + i]; }
  float cy(int i, int j) const { return y[j * (nx + 1) + i]; }
};

Mesh distorted_mesh(float stretch) {
  Mesh m;
  for (int j = 0; j <= Mesh::ny; ++j)
    for (int i = 0; i <= Mesh::nx; ++i) {
      m.x[j * (Mesh::nx + 1) + i] =
          static_cast<float>(2.3 + stretch * i + 0.3 * std::sin(0.9 * i + 0.4 * j));
      m.y[j * (Mesh::nx + 1) + i] =
          static_cast<float>(1.6 + stretch * j + 0.3 * std::cos(0.5 * i - 0.8 * j));
    }
  for (std::size_t k = 0; k < m.values.size(); ++k) m.values[k] = 1.0f + 0.37f * (k % 11);
  return m;
}

// Rotation by `angle` with the given pixel size, lower-left corner at (ox, oy).
Mesh rotated_mesh(float angle, float size, float ox, float oy) {
  Mesh m;
  const float c = size * std::cos(angle), s = size * std::sin(angle);
  for (int j = 0; j <= Mesh::ny; ++j)
    for (int i = 0; i <= Mesh::nx; ++i) {
      m.x[j * (Mesh::nx + 1) + i] = ox + c * i - s * j;
      m.y[j * (Mesh::nx + 1) + i] = oy + s * i + c * j;
    }
  for (std::size_t k = 0; k < m.values.size(); ++k) m.values[k] = 2.0f + 0.5f * (k % 7);
  return m;
}

// Any affine map: pixel (i, j)'s lower-left corner at (ox, oy) + i (xx, xy)
// + j (yx, yy).
Mesh affine_mesh(float xx, float xy, float yx, float yy, float ox, float oy) {
  Mesh m;
  for (int j = 0; j <= Mesh::ny; ++j)
    for (int i = 0; i <= Mesh::nx; ++i) {
      m.x[j * (Mesh::nx + 1) + i] = ox + xx * i + yx * j;
      m.y[j * (Mesh::nx + 1) + i] = oy + xy * i + yy * j;
    }
  for (std::size_t k = 0; k < m.values.size(); ++k) m.values[k] = 1.5f + 0.25f * (k % 9);
  return m;
}

// The two triangles of pixel (i, j) as the row kernels cut it.
std::pair<Triangle, Triangle> pixel_triangles(const Mesh& m, int i, int j) {
  return {{m.cx(i, j), m.cy(i, j), m.cx(i + 1, j), m.cy(i + 1, j), m.cx(i + 1, j + 1),
           m.cy(i + 1, j + 1)},
          {m.cx(i, j), m.cy(i, j), m.cx(i + 1, j + 1), m.cy(i + 1, j + 1), m.cx(i, j + 1),
           m.cy(i, j + 1)}};
}

// The mesh re-binned by the row kernels, the slow way (exact overlaps, in
// double) and by one ma_trirebin call per triangle.
struct MeshResults {
  Grid rows{40, 40}, exact{40, 40}, single{40, 40};
  Counts row_counts, single_counts;
};

// The row kernel a mesh goes through: any mesh, one shape (affine), or one
// shape by pairs of triangles.
enum class RowKernel { any, affine, pairs };

MeshResults rebin_mesh(const Mesh& m, RowKernel kernel, int xs, int ys, int xe, int ye) {
  MeshResults r;
  const ma_tri_target target{40, xs, ys, xe, ye, r.rows.a.data()};
  for (int j = 0; j < Mesh::ny; ++j) {
    const float* lx = m.x.data() + j * (Mesh::nx + 1);
    const float* ly = m.y.data() + j * (Mesh::nx + 1);
    const float* v = m.values.data() + j * Mesh::nx;
    if (kernel != RowKernel::any) {
      const float xx = m.cx(1, 0) - m.cx(0, 0), xy = m.cy(1, 0) - m.cy(0, 0);
      const float yx = m.cx(0, 1) - m.cx(0, 0), yy = m.cy(0, 1) - m.cy(0, 0);
      const float area = static_cast<float>(geometric_area(pixel_triangles(m, 0, 0).first));
      if (kernel == RowKernel::affine) {
        ma_trirebin_row_affine(lx, ly, xx, xy, yx, yy, v, 1.0f, area, 0, Mesh::nx - 1, target,
                               r.row_counts.x, r.row_counts.y);
      } else {
        EXPECT_TRUE(ma_trirebin_pairs_fit(xx, xy, yx, yy, area));
        ma_trirebin_row_pairs(lx, ly, xx, xy, yx, yy, v, 1.0f, area, 0, Mesh::nx - 1, target);
      }
    } else {
      // Odd rows with the areas given, even rows with the geometric ones.
      std::vector<float> areas;
      for (int i = 0; i < Mesh::nx; ++i) {
        const auto [a, b] = pixel_triangles(m, i, j);
        areas.push_back(static_cast<float>(geometric_area(a)));
        areas.push_back(static_cast<float>(geometric_area(b)));
      }
      ma_trirebin_row(lx, ly, lx + Mesh::nx + 1, ly + Mesh::nx + 1, v, 1.0f,
                      j % 2 == 1 ? areas.data() : nullptr, 0, Mesh::nx - 1, target,
                      r.row_counts.x, r.row_counts.y);
    }
    for (int i = 0; i < Mesh::nx; ++i) {
      const auto [a, b] = pixel_triangles(m, i, j);
      const float value = m.values[j * Mesh::nx + i];
      for (const Triangle& t : {a, b}) {
        const float area = static_cast<float>(geometric_area(t));
        rebin(t, value, area, r.single, r.single_counts, xs, ys, xe, ye);
        // Only the pixels under the triangle's bounding box overlap it (all
        // of them where a corner is not a number).
        const auto from = [](float v, int lo) {
          const float f = std::floor(v);
          return f >= lo ? static_cast<int>(std::min(f, 1.0e6f)) : lo;
        };
        const auto to = [](float v, int hi) {
          const float f = std::floor(v) + 1.0f;
          return f <= hi ? static_cast<int>(std::max(f, -1.0e6f)) : hi;
        };
        const bool finite = std::isfinite(t.x1 + t.x2 + t.x3 + t.y1 + t.y2 + t.y3);
        const auto [xlo, xhi] = std::minmax({t.x1, t.x2, t.x3});
        const auto [ylo, yhi] = std::minmax({t.y1, t.y2, t.y3});
        const int p0 = finite ? from(xlo, xs) : xs, p1 = finite ? to(xhi, xe) : xe;
        const int q0 = finite ? from(ylo, ys) : ys, q1 = finite ? to(yhi, ye) : ye;
        for (int q = q0; q <= q1; ++q)
          for (int p = p0; p <= p1; ++p)
            r.exact.a[ma_index(40, p, q)] += static_cast<float>(value * overlap(t, p - 1, q - 1));
      }
    }
  }
  return r;
}

TEST(TriangleRebinRows, MatchExactOverlapsAndTheSingleKernel) {
  const auto any = RowKernel::any, affine = RowKernel::affine, pairs = RowKernel::pairs;
  struct RowCase {
    std::string name;
    Mesh mesh;
    RowKernel kernel;
    int xs, ys, xe, ye;
    double least_sum = 10.0;
  };
  std::vector<RowCase> rows = {
      {"distorted unit pixels, whole array", distorted_mesh(1.0f), any, 1, 1, 40, 40},
      {"distorted large pixels: spans of three", distorted_mesh(1.6f), any, 1, 1, 40, 40},
      {"distorted, region cutting the mesh", distorted_mesh(1.3f), any, 5, 4, 11, 9},
      {"rotation of unit pixels", rotated_mesh(0.3f, 1.0f, 12.2f, 3.7f), affine, 1, 1, 40, 40},
      {"rotation of large pixels", rotated_mesh(2.2f, 1.4f, 30.1f, 20.3f), affine, 1, 1, 40,
       40},
      {"rotation, region cutting the mesh", rotated_mesh(-0.7f, 1.1f, 4.4f, 12.9f), affine, 6, 8,
       14, 17},
      // Runs of triangles that all lie in one pixel, or whose runs cross
      // lines of one direction only, take their own roads.
      {"small pixels, all inside one output pixel", rotated_mesh(0.1f, 0.07f, 5.08f, 5.1f), any,
       1, 1, 40, 40, 1.0},
      {"small pixels, affine", rotated_mesh(0.1f, 0.07f, 5.08f, 5.1f), affine, 1, 1, 40, 40,
       1.0},
      {"thin rows: strips along X", rotated_mesh(0.0f, 0.6f, 2.1f, 7.05f), any, 1, 1, 40, 40,
       5.0},
      {"thin rows, affine", rotated_mesh(0.0f, 0.6f, 2.1f, 7.05f), affine, 1, 1, 40, 40, 5.0},
      {"thin columns: strips along Y", rotated_mesh(1.5707964f, 0.6f, 9.05f, 2.1f), any, 1, 1,
       40, 40, 5.0},
      {"thin columns, affine", rotated_mesh(1.5707964f, 0.6f, 9.05f, 2.1f), affine, 1, 1, 40,
       40, 5.0},
      // Pairs of triangles: spans of one to three columns and rows, blocks
      // cut by the region's borders, pixels inside one output pixel.
      {"pairs: rotation of unit pixels", rotated_mesh(0.3f, 1.0f, 12.2f, 3.7f), pairs, 1, 1, 40,
       40},
      {"pairs: rotation by about 45 degrees", rotated_mesh(0.8f, 1.0f, 15.6f, 2.35f), pairs, 1,
       1, 40, 40},
      {"pairs: rotation of large pixels", rotated_mesh(2.2f, 1.35f, 30.1f, 20.3f), pairs, 1, 1,
       40, 40},
      {"pairs: region cutting the mesh", rotated_mesh(-0.7f, 1.1f, 4.4f, 12.9f), pairs, 6, 8, 14,
       17},
      {"pairs: small pixels", rotated_mesh(0.1f, 0.07f, 5.08f, 5.1f), pairs, 1, 1, 40, 40, 1.0},
  };
  // The pixel's two edges each rising or falling in X and in Y, sixteen
  // ways (rotations, reflections, shears).
  for (int way = 0; way < 16; ++way) {
    const float xx = way & 1 ? 0.9f : -0.9f, xy = way & 2 ? 0.35f : -0.35f;
    const float yx = way & 4 ? 0.3f : -0.3f, yy = way & 8 ? 0.8f : -0.8f;
    rows.push_back({"pairs: edges running way " + std::to_string(way),
                    affine_mesh(xx, xy, yx, yy, 20.3f, 19.6f), pairs, 1, 1, 40, 40});
  }
  for (const RowCase& c : rows) {
    SCOPED_TRACE(c.name);
    const MeshResults r = rebin_mesh(c.mesh, c.kernel, c.xs, c.ys, c.xe, c.ye);
    EXPECT_EQ(r.row_counts.x, 0);
    EXPECT_EQ(r.row_counts.y, 0);
    EXPECT_GT(r.exact.sum(), c.least_sum);
    EXPECT_NEAR(r.rows.sum(), r.exact.sum(), 2e-5 * r.exact.sum());
    for (int j = 1; j <= 40; ++j)
      for (int i = 1; i <= 40; ++i) {
        ASSERT_NEAR(r.rows.at(i, j), r.exact.at(i, j), 2e-4 * (1.0 + r.exact.at(i, j)))
            << i << "," << j;
        ASSERT_NEAR(r.rows.at(i, j), r.single.at(i, j), 2e-4 * (1.0 + r.single.at(i, j)))
            << i << "," << j;
      }
  }
}

TEST(TriangleRebinRows, PairsKeepTheSlackAtBorders) {
  // Turned by a hundredth, the pixels' right corners lie 0.003 past a
  // column border in the first rows: their slivers stay in the column
  // before, as one call per triangle puts them, not where they lie.
  const MeshResults r = rebin_mesh(rotated_mesh(0.01f, 1.0f, 5.003f, 3.0025f), RowKernel::pairs,
                                   1, 1, 40, 40);
  double moved = 0.0;
  for (int j = 1; j <= 40; ++j)
    for (int i = 1; i <= 40; ++i) {
      ASSERT_NEAR(r.rows.at(i, j), r.single.at(i, j), 2e-5 * (1.0 + r.single.at(i, j)))
          << i << "," << j;
      moved = std::max(moved, std::fabs(double(r.single.at(i, j)) - r.exact.at(i, j)));
    }
  EXPECT_GT(moved, 1e-3);
}

TEST(TriangleRebinRows, PairsTakeValuesThatAreNotFiniteToTheirSpans) {
  Mesh m = rotated_mesh(0.3f, 1.0f, 12.2f, 3.7f);
  m.values[2 * Mesh::nx + 5] = std::numeric_limits<float>::quiet_NaN();
  m.values[6 * Mesh::nx + 9] = std::numeric_limits<float>::infinity();
  const MeshResults pairs = rebin_mesh(m, RowKernel::pairs, 1, 1, 40, 40);
  const MeshResults affine = rebin_mesh(m, RowKernel::affine, 1, 1, 40, 40);
  int not_finite = 0;
  for (int j = 1; j <= 40; ++j)
    for (int i = 1; i <= 40; ++i) {
      const float p = pairs.rows.at(i, j), a = affine.rows.at(i, j);
      ASSERT_EQ(std::isnan(p), std::isnan(a)) << i << "," << j;
      ASSERT_EQ(std::isinf(p), std::isinf(a)) << i << "," << j;
      if (std::isfinite(a))
        ASSERT_NEAR(p, a, 2e-5 * (1.0 + std::fabs(a))) << i << "," << j;
      else
        ++not_finite;
    }
  EXPECT_GE(not_finite, 8);
}

TEST(TriangleRebinRows, PairsFollowEachCallsShapeAndArea) {
  // Rows of one mesh re-binned in turn with shapes and given areas that
  // change from call to call (the last back to the first), on one thread:
  // each call's pieces sum to its own area, and with the geometric area
  // they are its own shape's. (Where the given area is not the geometric
  // one, the two kernels take the difference into different pieces.)
  struct Call {
    float angle, size, area;
    bool geometric;
  } const calls[] = {{0.3f, 1.0f, 0.5f, true},    {0.3f, 1.0f, 0.7f, false},
                     {0.8f, 1.0f, 0.5f, true},    {0.3f, 0.9f, 0.405f, true},
                     {0.3f, 0.9f, 0.3f, false},   {0.3f, 1.0f, 0.5f, true}};
  for (const Call& c : calls) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.size << " " << c.area);
    const Mesh m = rotated_mesh(c.angle, c.size, 12.2f, 3.7f);
    const float xx = m.cx(1, 0) - m.cx(0, 0), xy = m.cy(1, 0) - m.cy(0, 0);
    const float yx = m.cx(0, 1) - m.cx(0, 0), yy = m.cy(0, 1) - m.cy(0, 0);
    ASSERT_TRUE(ma_trirebin_pairs_fit(xx, xy, yx, yy, c.area));
    Grid pairs(40, 40), affine(40, 40);
    Counts counts;
    double values = 0.0;
    for (int j = 0; j < Mesh::ny; ++j) {
      const float* lx = m.x.data() + j * (Mesh::nx + 1);
      const float* ly = m.y.data() + j * (Mesh::nx + 1);
      const float* v = m.values.data() + j * Mesh::nx;
      ma_trirebin_row_pairs(lx, ly, xx, xy, yx, yy, v, 1.0f, c.area, 0, Mesh::nx - 1,
                            {40, 1, 1, 40, 40, pairs.a.data()});
      ma_trirebin_row_affine(lx, ly, xx, xy, yx, yy, v, 1.0f, c.area, 0, Mesh::nx - 1,
                             {40, 1, 1, 40, 40, affine.a.data()}, counts.x, counts.y);
      for (int i = 0; i < Mesh::nx; ++i) values += v[i];
    }
    EXPECT_NEAR(pairs.sum(), 2.0 * c.area * values, 2e-5 * values);
    if (!c.geometric) continue;
    for (int j = 1; j <= 40; ++j)
      for (int i = 1; i <= 40; ++i)
        ASSERT_NEAR(pairs.at(i, j), affine.at(i, j), 2e-4 * (1.0 + affine.at(i, j)))
            << i << "," << j;
  }
}

TEST(TriangleRebinRows, WideAndNonFiniteTriangles) {
  Mesh m = distorted_mesh(1.0f);
  // Pixel (3, 2) stretched over five columns, pixel (7, 4) to six rows; a
  // corner that is not a number takes its four pixels nowhere.
  m.x[2 * (Mesh::nx + 1) + 4] += 4.0f;
  m.y[5 * (Mesh::nx + 1) + 8] += 6.0f;
  m.x[7 * (Mesh::nx + 1) + 10] = std::numeric_limits<float>::quiet_NaN();
  const MeshResults r = rebin_mesh(m, RowKernel::any, 1, 1, 40, 40);
  EXPECT_GT(r.row_counts.x, 0);
  EXPECT_GT(r.row_counts.y, 0);
  for (int j = 1; j <= 40; ++j)
    for (int i = 1; i <= 40; ++i) {
      ASSERT_TRUE(std::isfinite(r.rows.at(i, j))) << i << "," << j;
    }
  // Every triangle kept is added whole: the total is that of the triangles
  // neither counted nor touching the missing corner.
  double kept = 0.0;
  int wide = 0;
  for (int j = 0; j < Mesh::ny; ++j)
    for (int i = 0; i < Mesh::nx; ++i) {
      const auto [a, b] = pixel_triangles(m, i, j);
      for (const Triangle& t : {a, b}) {
        const float xs[3] = {t.x1, t.x2, t.x3}, ys[3] = {t.y1, t.y2, t.y3};
        if (!std::isfinite(xs[0] + xs[1] + xs[2])) continue;
        const float w = *std::max_element(xs, xs + 3) - *std::min_element(xs, xs + 3);
        const float h = *std::max_element(ys, ys + 3) - *std::min_element(ys, ys + 3);
        if (w > 2.5f || h > 2.5f) {
          ++wide;
          continue;
        }
        kept += double(m.values[j * Mesh::nx + i]) * double(static_cast<float>(geometric_area(t)));
      }
    }
  EXPECT_EQ(r.row_counts.x + r.row_counts.y, wide);
  EXPECT_NEAR(r.rows.sum(), kept, 1e-4 * kept);
}

}  // namespace

namespace {

// Quadrilaterals in the coordinates of their own 3 x 3 blocks, re-binned
// by the block routine, against the exact overlaps in double and against
// one ma_trirebin call per triangle on a 3 x 3 array.
struct Quads {
  std::vector<float> c[8], values, area_a, area_b;
  explicit Quads(int n) : values(n), area_a(n), area_b(n) {
    for (auto& v : c) v.resize(n);
  }
  ma_tri_quads view() const {
    return {c[0].data(), c[1].data(), c[2].data(), c[3].data(), c[4].data(), c[5].data(),
            c[6].data(), c[7].data(), values.data(), area_a.data(), area_b.data()};
  }
  // The triangles (BL, BR, TL) and (TR, BR, TL) of quadrilateral i.
  Triangle a(int i) const { return {c[0][i], c[1][i], c[2][i], c[3][i], c[4][i], c[5][i]}; }
  Triangle b(int i) const { return {c[6][i], c[7][i], c[2][i], c[3][i], c[4][i], c[5][i]}; }
};

// How the corners of a quadrilateral are drawn: lower-left corner, the
// edge vectors and a jitter of each corner.
struct QuadShape {
  const char* name;
  float x0, x1, y0, y1;  // range of the lower-left corner
  float size, shear, jitter;
  int count;
};

}  // namespace

TEST(TriangleRebinBlocks, MatchExactOverlapsAndTheSingleKernel) {
  const QuadShape shapes[] = {
      {"unit pixels inside the first 2 x 2", 0.0f, 0.99f, 0.0f, 0.99f, 1.0f, 0.02f, 0.01f, 203},
      {"corners past the first column and row", 0.6f, 1.4f, 0.6f, 1.4f, 1.0f, 0.3f, 0.05f, 101},
      {"large pixels over 3 x 3", 0.0f, 0.9f, 0.0f, 0.9f, 1.9f, 0.1f, 0.05f, 77},
      {"leaving the block: pieces dropped", 0.5f, 2.5f, 0.5f, 2.5f, 1.5f, 0.2f, 0.1f, 66},
      {"small pixels inside one block pixel", 0.1f, 0.8f, 1.1f, 1.8f, 0.15f, 0.01f, 0.005f, 41},
  };
  std::mt19937 rng(2718);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (const QuadShape& s : shapes) {
    SCOPED_TRACE(s.name);
    Quads q(s.count);
    for (int i = 0; i < s.count; ++i) {
      const float x = s.x0 + (s.x1 - s.x0) * u(rng), y = s.y0 + (s.y1 - s.y0) * u(rng);
      const float sh = s.shear * (2.0f * u(rng) - 1.0f);
      const float px[4] = {x, x + s.size, x + sh, x + s.size + sh};
      const float py[4] = {y, y - sh, y + s.size, y + s.size - sh};
      for (int k = 0; k < 4; ++k) {
        q.c[2 * k][i] = px[k] + s.jitter * (2.0f * u(rng) - 1.0f);
        q.c[2 * k + 1][i] = py[k] + s.jitter * (2.0f * u(rng) - 1.0f);
      }
      // Corners stored as BL, BR, TL, TR.
      q.area_a[i] = static_cast<float>(geometric_area(q.a(i)));
      q.area_b[i] = static_cast<float>(geometric_area(q.b(i)));
      q.values[i] = 0.5f + 3.0f * u(rng);
    }
    // Planes a little wider than the quadrilaterals, and a first one past 0.
    const int first = 3, plane = s.count + 5;
    std::vector<float> sums(9 * plane, 0.0f);
    int xcount = 0, ycount = 0;
    ma_trirebin_blocks3(q.view(), first, s.count - 1, sums.data(), plane, xcount, ycount);
    Counts single_counts;
    for (int i = 0; i < s.count; ++i) {
      Grid single(3, 3);
      double exact[9] = {};
      bool sliver = false;
      for (const Triangle& t : {q.a(i), q.b(i)}) {
        const float area = static_cast<float>(geometric_area(t));
        if (i >= first) rebin(t, q.values[i], area, single, single_counts);
        for (float v : {t.x1, t.x2, t.x3, t.y1, t.y2, t.y3})
          if (v - std::floor(v) < 0.006f) sliver = true;
        for (int b = 1; b <= 3; ++b)
          for (int a = 1; a <= 3; ++a)
            exact[a - 1 + 3 * (b - 1)] += q.values[i] * overlap(t, a - 1, b - 1);
      }
      for (int k = 0; k < 9; ++k) {
        const float got = sums[static_cast<std::size_t>(k) * plane + i];
        if (i < first) {
          ASSERT_EQ(got, 0.0f) << i;
          continue;
        }
        ASSERT_NEAR(got, single.a[k], 2e-6 * (1.0 + single.a[k])) << i << " share " << k;
        if (!sliver) {
          ASSERT_NEAR(got, exact[k], 4e-6 * (1.0 + exact[k])) << i << " share " << k;
        }
      }
    }
    EXPECT_EQ(xcount, single_counts.x);
    EXPECT_EQ(ycount, single_counts.y);
  }
}

TEST(TriangleRebinBlocks, WideAndNonFiniteTrianglesAndConservation) {
  // Eight unit pixels (one vector), then three more: the quadrilaterals
  // inside their blocks keep value * area whole; a corner that is not a
  // number takes its triangles nowhere, one too wide is counted.
  const int n = 11;
  Quads q(n);
  for (int i = 0; i < n; ++i) {
    const float x = 0.1f + 0.07f * i, y = 0.8f - 0.05f * i;
    const float px[4] = {x, x + 1.0f, x + 0.03f, x + 1.03f};
    const float py[4] = {y, y + 0.02f, y + 1.0f, y + 1.02f};
    for (int k = 0; k < 4; ++k) {
      q.c[2 * k][i] = px[k];
      q.c[2 * k + 1][i] = py[k];
    }
    q.values[i] = 1.0f + i;
  }
  q.c[2][9] += 3.5f;                                   // BR far right: both triangles too wide
  q.c[5][4] = std::numeric_limits<float>::quiet_NaN();  // TL.y of pixel 4
  for (int i = 0; i < n; ++i) {
    q.area_a[i] = static_cast<float>(geometric_area(q.a(i)));
    q.area_b[i] = static_cast<float>(geometric_area(q.b(i)));
  }
  std::vector<float> sums(9 * n, 0.0f);
  int xcount = 0, ycount = 0;
  ma_trirebin_blocks3(q.view(), 0, n - 1, sums.data(), n, xcount, ycount);
  EXPECT_EQ(xcount, 2);
  EXPECT_EQ(ycount, 0);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    double total = 0.0;
    for (int k = 0; k < 9; ++k) total += sums[static_cast<std::size_t>(k) * n + i];
    const double whole = double(q.values[i]) * (double(q.area_a[i]) + double(q.area_b[i]));
    if (i == 4 || i == 9)
      EXPECT_EQ(total, 0.0);
    else
      EXPECT_NEAR(total, whole, 2e-6 * whole);
  }
}
