/*
 * Tests a bicubic spline chain in three stages: surfit fits knots and coefficients to weighted
 * points, the evaluators compute values from them, and ma_sinterpolate does both in one call. The
 * reference is a slow recursive B-spline sum in double, reached through Surface::at, which shares
 * no code with the routines under test. FitCall, GridCall and Interpolation hold a full set of
 * valid arguments, so that a test changes only what it is about. Their outputs start at marker
 * values such as -99, which show whether a refused call wrote anything. FitCall also keeps knots
 * and work array between runs, as a continued fit needs them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "maths/bicubic_spline.h"
#include "maths/region_check.h"
#include "maths/spline_surface_eval.h"
#include "maths/spline_surface_fit.h"
#include "tests/support/capture.h"

namespace {

int good() {
  int s = st_good_value;
  st_def_system(s);
  return s;
}

// B-spline N_{i,k}(x) on the knots t (0-based i) by the Cox-de Boor
// recursion in double, the last non-empty interval closed at its right end:
// the independent reference for the fit and the evaluation.
double bspline(const std::vector<double>& t, int i, int k, double x) {
  if (k == 0) {
    const double end = t.back();
    if (t[i] <= x && x < t[i + 1]) return 1.0;
    // Half-open intervals alone would make all functions zero at the last knot. The last interval
    // of non-zero length therefore takes that point too; the zero-length ones among the repeated
    // end knots do not.
    return (x == end && t[i] < t[i + 1] && t[i + 1] == end) ? 1.0 : 0.0;
  }
  double v = 0.0;
  // Repeated knots make a denominator zero. The term then counts as zero by convention, so it is
  // skipped and no division by zero arises.
  if (t[i + k] > t[i]) v += (x - t[i]) / (t[i + k] - t[i]) * bspline(t, i, k - 1, x);
  if (t[i + k + 1] > t[i + 1])
    v += (t[i + k + 1] - x) / (t[i + k + 1] - t[i + 1]) * bspline(t, i + 1, k - 1, x);
  return v;
}

// A fitted surface of degrees kx, ky as the fit returns it.
struct Surface {
  int kx = 3, ky = 3;
  int nx = 0, ny = 0;
  std::vector<float> tx, ty, c;

  double at(double x, double y) const {
    // Only the first nx and ny knots are in use, while the arrays may be longer. The copies must
    // be cut to that length because bspline takes the last element as the end of the interval.
    const std::vector<double> tdx(tx.begin(), tx.begin() + nx), tdy(ty.begin(), ty.begin() + ny);
    const int mx = nx - kx - 1, my = ny - ky - 1;
    double v = 0.0;
    for (int i = 0; i < mx; ++i) {
      const double bx = bspline(tdx, i, kx, x);
      // At most kx + 1 of the X functions differ from zero at a given x, so most of the costly
      // inner recursions are saved.
      if (bx == 0.0) continue;
      // Coefficients lie with Y running fastest: with 8 knots each way and degree 3 there are 4 by
      // 4, and the one for i = 1, j = 2 is c[6].
      for (int j = 0; j < my; ++j) v += c[i * my + j] * bx * bspline(tdy, j, ky, y);
    }
    return v;
  }
};

struct Points {
  std::vector<float> x, y, z, w;
  void add(float px, float py, float pz, float pw = 1.0f) {
    x.push_back(px);
    y.push_back(py);
    z.push_back(pz);
    w.push_back(pw);
  }
  int m() const { return static_cast<int>(x.size()); }
  double sum_squares(const Surface& f) const {
    double s = 0;
    for (int i = 0; i < m(); ++i) {
      // The weight multiplies the residual before squaring, so a weight of 2 counts fourfold. This
      // is the sum that surfit returns as fp.
      const double r = w[i] * (z[i] - f.at(x[i], y[i]));
      s += r * r;
    }
    return s;
  }
};

// One call of surfit with work arrays of the lengths the callers use.
struct FitCall {
  int iopt = 0;
  float xb = 0, xe = 1, yb = 0, ye = 1;
  int kx = 3, ky = 3;
  float s = 0.0f;
  int nxest = 16, nyest = 16, nmax = 16;
  float eps = 1e-6f;
  // Added to the required lengths, so that -1 declares a work array one element short.
  int lwrk1_change = 0, kwrk_change = 0;

  Surface surface;
  float fp = -1.0f;
  int ier = 99;
  std::vector<float> wrk1;

  void run(const Points& p) {
    surface.kx = kx;
    surface.ky = ky;
    // resize and not assign: knots set by the caller for iopt = -1, or left by the previous run
    // for iopt = 1, have to survive. The coefficients are pure output and are cleared.
    surface.tx.resize(nmax, 0.0f);
    surface.ty.resize(nmax, 0.0f);
    // The lower limits of 1 keep the sizes positive when a refusal test passes a degree or knot
    // bound that makes the differences zero or negative.
    surface.c.assign(static_cast<std::size_t>(std::max(nxest - kx - 1, 1)) *
                         std::max(nyest - ky - 1, 1),
                     0.0f);
    const int m = p.m();
    const int lwrk1 = surfit_lwrk1(m, kx, ky, nxest, nyest) + lwrk1_change;
    const int lwrk2 = surfit_lwrk2(kx, ky, nxest, nyest);
    const int kwrk = surfit_kwrk(m, kx, ky, nxest, nyest) + kwrk_change;
    // wrk1 belongs to the struct and only grows, because a fit continued with iopt = 1 reads what
    // the previous run left there. The other two work arrays are new in each run.
    if (wrk1.size() < static_cast<std::size_t>(std::max(lwrk1, 1))) wrk1.resize(std::max(lwrk1, 1));
    std::vector<float> wrk2(std::max(lwrk2, 1));
    std::vector<int> iwrk(std::max(kwrk, 1));
    surfit(iopt, m, p.x.data(), p.y.data(), p.z.data(), p.w.data(), xb, xe, yb, ye, kx, ky, s,
           nxest, nyest, nmax, eps, surface.nx, surface.tx.data(), surface.ny, surface.ty.data(),
           surface.c.data(), fp, wrk1.data(), lwrk1, wrk2.data(), lwrk2, iwrk.data(), kwrk, ier);
  }
};

Points grid_points(int n, double xlen, double ylen, const std::function<double(double, double)>& f) {
  Points p;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Dividing by n - 1 puts points on both edges, so n must be at least 2. X is the outer loop:
      // for n = 6, point 3 is at x = 0 and y = 0.6 of the length.
      const double x = xlen * i / (n - 1), y = ylen * j / (n - 1);
      p.add(static_cast<float>(x), static_cast<float>(y), static_cast<float>(f(x, y)));
    }
  return p;
}

double cubic_poly(double x, double y) {
  // No power above three occurs in x or in y, so a bicubic spline can represent this exactly
  // whatever its knots, and a fit to it should leave only rounding.
  return 1.0 + 2.0 * x - y + 0.5 * x * y + 0.3 * x * x * y - 0.2 * y * y * y;
}

double bump(double x, double y) {
  // A narrow peak of height 1 at (0.5, 0.4), down to about 0.29 at a distance of 0.25. One cubic
  // piece cannot follow it, which forces interior knots.
  return std::exp(-((x - 0.5) * (x - 0.5) + (y - 0.4) * (y - 0.4)) / 0.05);
}

// ---- surfit: input checks -------------------------------------------------

struct RefusalCase {
  const char* name;
  std::function<void(FitCall&, Points&)> change;
  const char* line;  // nullptr: refused silently
};

TEST(Surfit, RefusesBadInputWithItsLine) {
  // The limits follow from degree 3: at least (3 + 1) * (3 + 1) = 16 points and 2 * (3 + 1) = 8
  // knots each way, so 15 and 7 are the first values refused. The entry with two faults at point 3
  // fixes the order of the checks within a point.
  const RefusalCase cases[] = {
      {"eps zero", [](FitCall& f, Points&) { f.eps = 0.0f; }, "eps is incorrectly defined"},
      {"eps one", [](FitCall& f, Points&) { f.eps = 1.0f; }, "eps is incorrectly defined"},
      {"kx zero", [](FitCall& f, Points&) { f.kx = 0; }, "kx is incorrectly defined"},
      {"ky six", [](FitCall& f, Points&) { f.ky = 6; }, "ky is incorrectly defined"},
      {"iopt two", [](FitCall& f, Points&) { f.iopt = 2; }, "iopt is incorrectly defined"},
      {"15 points for degree 3",
       [](FitCall&, Points& p) { p = grid_points(4, 1, 1, cubic_poly), p.x.pop_back(),
                                 p.y.pop_back(), p.z.pop_back(), p.w.pop_back(); },
       "m is too small wrt kx and ky"},
      {"nxest below 2(kx + 1)", [](FitCall& f, Points&) { f.nxest = 7; }, "nxest is out of range"},
      {"nyest above nmax", [](FitCall& f, Points&) { f.nyest = 17; }, "nyest is out of range"},
      {"first work array one short", [](FitCall& f, Points&) { f.lwrk1_change = -1; },
       "lwrk1 is too small"},
      {"integer work array one short", [](FitCall& f, Points&) { f.kwrk_change = -1; },
       "kwrk is too small"},
      {"xb = xe", [](FitCall& f, Points&) { f.xb = 1.0f; }, "xb >= xe"},
      {"yb > ye", [](FitCall& f, Points&) { f.yb = 2.0f; }, "yb >= ye"},
      {"zero weight reported before the coordinates of the same point",
       [](FitCall&, Points& p) { p.w[3] = 0.0f, p.x[3] = 5.0f; }, "Zero or negative weight"},
      {"x just above xe", [](FitCall&, Points& p) { p.x[5] = std::nextafter(1.0f, 2.0f); },
       "X-coordinate out of range"},
      {"y below yb", [](FitCall&, Points& p) { p.y[5] = -0.001f; }, "Y-coordinate out of range"},
      {"given knots: nx too large",
       [](FitCall& f, Points&) { f.iopt = -1, f.surface.nx = 17, f.surface.ny = 8; },
       "nx out of range"},
      {"given knots: two equal interior knots",
       [](FitCall& f, Points&) {
         // Of 10 knots, four at each end belong to the boundary, which leaves tx[4] and tx[5] as
         // interior ones. Interior knots must increase strictly, so equal values are refused.
         f.iopt = -1, f.surface.nx = 10, f.surface.ny = 8;
         f.surface.tx.assign(16, 0.0f);
         f.surface.tx[4] = f.surface.tx[5] = 0.5f;
       },
       nullptr},
      {"s negative", [](FitCall& f, Points&) { f.s = -1.0f; }, "s negative"},
  };
  for (const auto& rc : cases) {
    SCOPED_TRACE(rc.name);
    Points p = grid_points(6, 1, 1, cubic_poly);
    FitCall f;
    f.surface.tx.assign(16, 0.0f);
    f.surface.ty.assign(16, 0.0f);
    rc.change(f, p);
    const Points before = p;
    // run() resizes the knot arrays; keep the given knots of iopt = -1.
    const auto tx = f.surface.tx;
    const auto lines = capture_stdout_lines([&] {
      f.surface.tx = tx;
      f.run(p);
    });
    EXPECT_EQ(f.ier, 10);
    // fp still has its start value, so a refusal comes before any result is written.
    EXPECT_EQ(f.fp, -1.0f);
    if (rc.line) {
      // ASSERT and not EXPECT, since lines[0] is read next and must exist.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], std::string("SURFIT ERROR: ") + rc.line);
    } else {
      EXPECT_TRUE(lines.empty());
    }
    EXPECT_EQ(p.x, before.x);
  }
}

TEST(Surfit, AcceptsTheLimitsOfTheChecks) {
  Points p = grid_points(4, 1, 1, cubic_poly);  // 16 points: just enough
  // Point 3 was at (0, 1) with z = -0.2 and now coincides with the last point (1, 1), where z =
  // 2.6. No surface can pass through both, and their squares alone sum to at least 2.8 * 2.8 / 2 =
  // 3.92. The test therefore asks only that the input is not refused, not that s is met.
  p.x[3] = 1.0f;                                // a point on xe
  FitCall f;
  f.s = 0.01f;
  EXPECT_TRUE(capture_stdout([&] { f.run(p); }).empty());
  EXPECT_NE(f.ier, 10);
}

// ---- surfit: fits ----------------------------------------------------------

TEST(Surfit, PlaneGivesThePolynomialWithNoInteriorKnots) {
  const Points p = grid_points(7, 2, 1, [](double x, double y) { return 3.0 - x + 2.0 * y; });
  FitCall f;
  f.xe = 2.0f;
  f.s = 0.5f;
  f.run(p);
  // -2 means that the least-squares polynomial already meets s. Its 8 knots each way are the four
  // at either end, with none inside.
  EXPECT_EQ(f.ier, -2);
  EXPECT_EQ(f.surface.nx, 8);
  EXPECT_EQ(f.surface.ny, 8);
  EXPECT_NEAR(f.fp, 0.0f, 1e-8);
  EXPECT_NEAR(f.surface.at(1.3, 0.7), 3.0 - 1.3 + 1.4, 1e-5);
  EXPECT_FLOAT_EQ(f.wrk1[0], f.fp);  // fp0 kept for a continued fit
}

TEST(Surfit, NoisyCubicIsReproducedWithinTheSmoothingTolerance) {
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0.0f, 0.01f);
  Points p;
  std::uniform_real_distribution<float> pos(0.0f, 1.0f);
  for (int i = 0; i < 300; ++i) {
    const float x = pos(rng), y = pos(rng);
    p.add(x, y, static_cast<float>(cubic_poly(x, y)) + noise(rng));
  }
  FitCall f;
  // With unit weights the noise alone contributes about m times its variance, 300 * 0.0001 = 0.03.
  // A smaller s would make the spline follow the noise, a much larger one would flatten the shape.
  f.s = p.m() * 0.01f * 0.01f;
  f.nxest = f.nyest = f.nmax = 26;
  f.run(p);
  ASSERT_LE(f.ier, 0);
  EXPECT_NEAR(f.fp, p.sum_squares(f.surface), 1e-4 * f.s);
  for (double x : {0.05, 0.3, 0.62, 0.95})
    for (double y : {0.1, 0.5, 0.77})
      EXPECT_NEAR(f.surface.at(x, y), cubic_poly(x, y), 0.01) << x << "," << y;
}

struct SmoothCase {
  const char* name;
  double xlen, ylen;
  float s;
  std::function<double(double, double)> f;
  int longer;  // 1: more X knots; 2: more Y knots, for which the fit exchanges
               // the roles of X and Y
};

TEST(Surfit, BumpGetsKnotsUntilTheSumOfSquaresMeetsS) {
  auto tilted_bump = [](double x, double y) { return bump(x, y) + 0.2 * x; };
  const SmoothCase cases[] = {
      {"square", 1.0, 1.0, 0.01f, tilted_bump, 0},
      {"fine", 1.0, 1.0, 0.0005f, tilted_bump, 0},
      {"waves along X", 3.0, 1.0, 0.002f,
       [](double x, double y) { return std::sin(2.5 * x) + 0.1 * y; }, 1},
      {"waves along Y", 1.0, 3.0, 0.002f,
       [](double x, double y) { return std::sin(2.5 * y) + 0.1 * x; }, 2}};
  for (const auto& sc : cases) {
    SCOPED_TRACE(sc.name);
    const double xlen = sc.xlen, ylen = sc.ylen;
    const Points p = grid_points(18, xlen, ylen, sc.f);
    const Points before = p;
    FitCall f;
    f.xe = static_cast<float>(xlen);
    f.ye = static_cast<float>(ylen);
    f.s = sc.s;
    f.nxest = f.nyest = f.nmax = 26;
    f.run(p);
    EXPECT_EQ(f.ier, 0);
    // The fit stops once fp is within a thousandth of s, so fp is close to s and not merely below
    // it.
    EXPECT_NEAR(f.fp, sc.s, 0.001 * sc.s);
    // Two sets of 8 boundary knots make 16; anything above that is an interior knot.
    EXPECT_GT(f.surface.nx + f.surface.ny, 16);
    // The coefficients in the documented layout give back the same residuals.
    EXPECT_NEAR(p.sum_squares(f.surface), f.fp, 2e-3 * f.fp);
    // When X and Y exchange roles inside the fit, the caller's points must come back in their
    // places, or a later fit with the same points would go wrong.
    EXPECT_EQ(p.x, before.x);
    EXPECT_EQ(p.y, before.y);
    if (sc.longer == 1) {
      // The wave covers 7.5 radians, more than a full period, along the long side, while the other
      // direction is linear and needs hardly any knots.
      EXPECT_GT(f.surface.nx, f.surface.ny);
    }
    if (sc.longer == 2) {
      EXPECT_GT(f.surface.ny, f.surface.nx);
    }
  }
}

TEST(Surfit, ZeroSmoothingInterpolatesOrStopsAtTheKnotBound) {
  const Points p = grid_points(9, 1, 1, bump);
  FitCall f;
  f.s = 0.0f;
  // A bound of 8 leaves no room for interior knots. The 16 coefficients cannot pass through 81
  // points of the bump, so the fit ends with ier 1 at the bound.
  f.nxest = f.nyest = f.nmax = 8;
  f.run(p);
  EXPECT_EQ(f.ier, 1);
  EXPECT_EQ(f.surface.nx, 8);

  FitCall g;
  g.s = 0.0f;
  // Up to 20 knots allow 16 by 16 = 256 coefficients, more than the 81 points, so interpolation is
  // within reach; ier -1 reports it, with fp exactly zero.
  g.nxest = g.nyest = g.nmax = 20;
  g.run(p);
  EXPECT_EQ(g.ier, -1);
  EXPECT_EQ(g.fp, 0.0f);
  EXPECT_LT(p.sum_squares(g.surface), 1e-8);
}

TEST(Surfit, ContinuedFitAddsKnotsToThePreviousOnes) {
  const Points p = grid_points(14, 1, 1, bump);
  FitCall f;
  f.s = 0.05f;
  f.nxest = f.nyest = f.nmax = 22;
  f.run(p);
  ASSERT_EQ(f.ier, 0);
  const int knots = f.surface.nx + f.surface.ny;
  // The second run goes on from the knots, their counts and wrk1 still held in f. The points and
  // array bounds must stay the same; only s is lowered, which calls for more knots.
  f.iopt = 1;
  f.s = 0.002f;
  f.run(p);
  EXPECT_EQ(f.ier, 0);
  EXPECT_NEAR(f.fp, 0.002f, 2e-6);
  EXPECT_GT(f.surface.nx + f.surface.ny, knots);
}

TEST(Surfit, GivenKnotsGiveTheLeastSquaresSpline) {
  const Points p = grid_points(10, 1, 1, cubic_poly);
  FitCall f;
  f.iopt = -1;
  f.surface.nx = 10;
  f.surface.ny = 9;
  f.surface.tx.assign(16, 0.0f);
  f.surface.ty.assign(16, 0.0f);
  // Only interior knots are given. The four at each end stay zero here and are set by surfit from
  // the ends of the interval.
  f.surface.tx[4] = 0.3f;
  f.surface.tx[5] = 0.6f;
  f.surface.ty[4] = 0.45f;
  const auto tx = f.surface.tx, ty = f.surface.ty;
  FitCall g = f;
  g.surface.tx = tx;
  g.surface.ty = ty;
  // run() keeps the sizes of the knot arrays it is given.
  g.run(p);
  EXPECT_EQ(g.ier, 0);
  EXPECT_EQ(g.surface.nx, 10);
  EXPECT_FLOAT_EQ(g.surface.tx[4], 0.3f);
  EXPECT_LT(g.fp, 1e-8);
  EXPECT_NEAR(g.surface.at(0.41, 0.83), cubic_poly(0.41, 0.83), 1e-4);
}

TEST(Surfit, EmptyPanelsGiveARankDeficientMinimumNormSolution) {
  // Points only near the edges; interior knots put whole panels in the hole.
  Points p;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) {
      // The 6 by 6 points in the middle are left out, so 108 of 144 remain. With knots at 0.4, 0.5
      // and 0.6, the four panels between 0.4 and 0.6 contain no point.
      if (i > 2 && i < 9 && j > 2 && j < 9) continue;
      const double x = i / 11.0, y = j / 11.0;
      p.add(static_cast<float>(x), static_cast<float>(y), static_cast<float>(bump(x, y)));
    }
  FitCall f;
  f.iopt = -1;
  f.surface.nx = 11;
  f.surface.ny = 11;
  f.surface.tx.assign(16, 0.0f);
  f.surface.ty.assign(16, 0.0f);
  for (int k = 0; k < 3; ++k) f.surface.tx[4 + k] = f.surface.ty[4 + k] = 0.4f + 0.1f * k;
  f.run(p);
  const int ncof = (11 - 4) * (11 - 4);
  // For a rank-deficient system surfit returns the rank with a minus sign. Full rank would be 49
  // coefficients, so a value above -49 shows that some could not be determined and the solution of
  // least norm was taken.
  EXPECT_LT(f.ier, 0);
  EXPECT_GT(f.ier, -ncof);
  EXPECT_NEAR(p.sum_squares(f.surface), f.fp, 1e-3);
}

// ---- evaluation -------------------------------------------------------------

// A surface with uneven knots and arbitrary coefficients.
Surface random_surface(int nx, int ny, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  Surface f;
  f.nx = nx;
  f.ny = ny;
  auto knots = [](int n, float lo, float hi) {
    std::vector<float> t(n);
    for (int i = 0; i < 4; ++i) {
      t[i] = lo;
      t[n - 1 - i] = hi;
    }
    for (int i = 4; i < n - 4; ++i) {
      // r runs from 1 / (n - 7) to (n - 8) / (n - 7), strictly between the ends, and squaring it
      // crowds the knots towards lo. For n = 9 on 1 .. 40 the one interior knot has r = 0.5 and
      // lies at 1 + 39 * 0.25 = 10.75.
      const float r = static_cast<float>(i - 3) / (n - 7);
      t[i] = lo + (hi - lo) * r * r;
    }
    return t;
  };
  f.tx = knots(nx, 1.0f, 40.0f);
  f.ty = knots(ny, -5.0f, 5.0f);
  f.c.resize(static_cast<std::size_t>(nx - 4) * (ny - 4));
  for (float& v : f.c) v = u(rng);
  return f;
}

struct GridCall {
  int mode = 0;
  int xmax_knots, xnum, ymax_knots, ynum, max_coefficients;
  int xmaxdat, ymaxdat, xs, ys, xe, ye, xmax_work, ymax_work;
  std::vector<float> xpos, ypos, values;

  // Valid by default: the region is the whole grid and the work lengths are 4 per position, one
  // for each cubic B-spline that can be non-zero there. Knot and coefficient lengths match f
  // exactly, so lowering one by 1 already makes a fault.
  GridCall(const Surface& f, int nxd, int nyd)
      : xmax_knots(f.nx), xnum(f.nx), ymax_knots(f.ny), ynum(f.ny),
        max_coefficients(static_cast<int>(f.c.size())), xmaxdat(nxd), ymaxdat(nyd), xs(1),
        ys(1), xe(nxd), ye(nyd), xmax_work(4 * nxd), ymax_work(4 * nyd), xpos(nxd), ypos(nyd),
        values(static_cast<std::size_t>(nxd) * nyd, -99.0f) {}

  int run(const Surface& f) {
    // At least one element, even when a fault case sets a length to zero, so that the pointers
    // passed on point to real storage.
    std::vector<float> xw(std::max(xmax_work, 1)), yw(std::max(ymax_work, 1));
    std::vector<int> xi(std::max(xmaxdat, 1)), yi(std::max(ymaxdat, 1));
    int status = good();
    ma_cal_2dncubspline(mode, xmax_knots, xnum, f.tx.data(), ymax_knots, ynum, f.ty.data(),
                        max_coefficients, f.c.data(), xmaxdat, xpos.data(), ymaxdat,
                        ypos.data(), xs, ys, xe, ye, xmax_work, ymax_work, values.data(),
                        xw.data(), yw.data(), xi.data(), yi.data(), status);
    return status;
  }
};

TEST(SplineEvaluation, GridMatchesDirectDeBoorEvaluation) {
  const Surface f = random_surface(13, 10, 3);
  GridCall g(f, 60, 25);
  // X runs from -1 to 41.48 and Y from -6 to 6, while the knots span 1 .. 40 and -5 .. 5. The
  // reference clamps the positions, because a point outside takes the value at the nearest end.
  for (int i = 0; i < 60; ++i) g.xpos[i] = -1.0f + 0.72f * i;  // both ends beyond the knots
  for (int j = 0; j < 25; ++j) g.ypos[j] = -6.0f + 0.5f * j;
  ASSERT_EQ(g.ypos[22], 5.0f);  // exactly on the high end
  ASSERT_EQ(g.run(f), st_good_value);
  for (int j = 0; j < 25; ++j)
    for (int i = 0; i < 60; ++i) {
      const double x = std::clamp(g.xpos[i], 1.0f, 40.0f), y = std::clamp(g.ypos[j], -5.0f, 5.0f);
      // The values have X running fastest, unlike the coefficients, where Y does.
      ASSERT_NEAR(g.values[j * 60 + i], f.at(x, y), 2e-5) << i << "," << j;
    }
}

TEST(SplineEvaluation, SubRegionWritesOnlyItsElements) {
  const Surface f = random_surface(9, 8, 4);
  GridCall g(f, 10, 6);
  for (int i = 0; i < 10; ++i) g.xpos[i] = 4.0f * i;
  for (int j = 0; j < 6; ++j) g.ypos[j] = -4.0f + 1.5f * j;
  // Element (4, 3) has the zero-based positions xpos[3] = 12 and ypos[2] = -1, the point used for
  // the reference below.
  g.xs = 4, g.xe = 4, g.ys = 3, g.ye = 3;  // one element
  ASSERT_EQ(g.run(f), st_good_value);
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 10; ++i) {
      const float v = g.values[ma_index(10, i, j)];
      if (i == 4 && j == 3)
        EXPECT_NEAR(v, f.at(12.0, -1.0), 2e-5);
      else
        EXPECT_EQ(v, -99.0f);
    }
}

TEST(SplineEvaluation, PointMatchesDirectDeBoorEvaluation) {
  const Surface f = random_surface(12, 11, 5);
  // The two corners test both closed ends, the third point lies inside, and the last is outside in
  // both directions and has to be clamped to (1, 5).
  for (auto [x, y] : {std::pair{1.0f, -5.0f}, {40.0f, 5.0f}, {17.3f, 0.2f}, {-3.0f, 7.0f}}) {
    float v = 0.0f;
    int status = good();
    ma_cal_nbcubspline(12, 12, f.tx.data(), 11, 11, f.ty.data(), static_cast<int>(f.c.size()),
                       f.c.data(), x, y, v, status);
    ASSERT_EQ(status, st_good_value);
    EXPECT_NEAR(v, f.at(std::clamp(x, 1.0f, 40.0f), std::clamp(y, -5.0f, 5.0f)), 2e-5);
  }
}

struct GridFault {
  const char* name;
  std::function<void(GridCall&)> change;
  int status;
  const char* line;
};

TEST(SplineEvaluation, GridFaults) {
  const Surface f = random_surface(12, 8, 6);
  // The surface has 12 and 8 knots, hence 8 * 4 = 32 coefficients, and the grid of 10 by 5 needs
  // work lengths of 40 and 20; 31, 39 and 19 are one short. The case with 9 Y knots also raises
  // the coefficient length, so that the knot count is what fails and not the need for 8 * 5 = 40
  // coefficients.
  const GridFault faults[] = {
      {"mode 2", [](GridCall& g) { g.mode = 2; }, 20017, nullptr},
      {"no X knot length", [](GridCall& g) { g.xmax_knots = 0; }, 20001, nullptr},
      {"no Y dimension", [](GridCall& g) { g.ymaxdat = 0; }, 20002, nullptr},
      {"7 X knots", [](GridCall& g) { g.xnum = 7; }, 20005, "xnum_knots wrong"},
      {"one coefficient short", [](GridCall& g) { g.max_coefficients = 8 * 4 - 1; }, 20005,
       "max_coefficients too small"},
      {"Y knots above their length", [](GridCall& g) { g.ynum = 9, g.max_coefficients = 100; }, 20005, nullptr},
      {"X region past the array", [](GridCall& g) { g.xe = 11; }, 20005,
       "xstrelm, xendelm problem"},
      {"Y region empty", [](GridCall& g) { g.ys = 4, g.ye = 3; }, 20006, nullptr},
      {"X work too short", [](GridCall& g) { g.xmax_work = 39; }, 20005, "xmax_work too small"},
      {"Y work too short", [](GridCall& g) { g.ymax_work = 19; }, 20006, nullptr},
      {"decreasing X positions in mode 0", [](GridCall& g) { g.xpos[2] = 1.0f; }, 21012,
       nullptr},
  };
  for (const auto& fc : faults) {
    SCOPED_TRACE(fc.name);
    GridCall g(f, 10, 5);
    for (int i = 0; i < 10; ++i) g.xpos[i] = 1.0f + 4.0f * i;
    for (int j = 0; j < 5; ++j) g.ypos[j] = -4.0f + 2.0f * j;
    fc.change(g);
    int status = 0;
    const auto lines = capture_stdout_lines([&] { status = g.run(f); });
    EXPECT_EQ(status, fc.status);
    if (fc.line) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], fc.line);
    } else {
      EXPECT_TRUE(lines.empty());
    }
    // A fault must be found before evaluation starts, so even elements inside the region keep the
    // marker.
    for (float v : g.values) ASSERT_EQ(v, -99.0f);
  }
}

TEST(SplineEvaluation, EqualNeighbouringPositionsAreInOrder) {
  const Surface f = random_surface(9, 8, 7);
  GridCall g(f, 4, 1);
  // Mode 0 refuses falling positions with 21012, but a repeated one is accepted and gives the same
  // value twice.
  g.xpos = {1.0f, 2.0f, 2.0f, 3.0f};
  g.ypos = {0.0f};
  EXPECT_EQ(g.run(f), st_good_value);
  EXPECT_EQ(g.values[1], g.values[2]);
}

// ---- scattered interpolation -------------------------------------------------

struct Interpolation {
  Points p;
  bool weighted = false;
  float closeness = 0.01f;
  // Zero stands for the actual number of points. Any other value is passed on as it is, which lets
  // a test send -1.
  int max_points = 0;
  int method = 0;
  int nx = 30, ny = 20;
  int xs = 1, ys = 1, xe = 30, ye = 20;
  std::vector<float> xpos, ypos, values;
  int failed = -1;
  float fp = -1.0f;

  Interpolation() : xpos(30), ypos(20), values(600, -99.0f) {
    for (int i = 0; i < 30; ++i) xpos[i] = i / 29.0f;
    for (int j = 0; j < 20; ++j) ypos[j] = j / 19.0f;
  }
  int run() {
    int status = good();
    ma_sinterpolate(method, weighted, closeness, max_points ? max_points : std::max(p.m(), 1),
                    p.m(), p.x.data(), p.y.data(), p.z.data(), nx, ny, xs, ys, xe, ye,
                    xpos.data(), ypos.data(), p.w.data(), failed, fp, values.data(), status);
    return status;
  }
};

TEST(ScatteredInterpolation, SmoothSurfaceThroughScatteredPoints) {
  Interpolation in;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(0.0f, 1.0f);
  // The two corner points stretch the data over the whole square. The interval of the fit comes
  // from the extent of the points, so the positions 0 .. 1 are then covered without clamping.
  in.p.add(0, 0, static_cast<float>(cubic_poly(0, 0)), 5.0f);
  in.p.add(1, 1, static_cast<float>(cubic_poly(1, 1)), 5.0f);
  for (int i = 0; i < 80; ++i) {
    const float x = pos(rng), y = pos(rng);
    in.p.add(x, y, static_cast<float>(cubic_poly(x, y)), 3.0f);
  }
  ASSERT_EQ(in.run(), st_good_value);
  EXPECT_EQ(in.failed, 0);
  for (float w : in.p.w) ASSERT_EQ(w, 1.0f);  // unweighted: the weights are overwritten
  for (int j = 0; j < 20; j += 3)
    for (int i = 0; i < 30; i += 4)
      EXPECT_NEAR(in.values[j * 30 + i], cubic_poly(in.xpos[i], in.ypos[j]), 0.02)
          << i << "," << j;
}

TEST(ScatteredInterpolation, FailedFitsWarnAndLeaveTheValues) {
  struct Case {
    const char* name;
    int points;
    bool same_x;
    std::vector<std::string> lines;
  } cases[] = {
      {"one point",
       1,
       false,
       {"SURFIT ERROR: m is too small wrt kx and ky",
        "WARNING: Problem fitting coordinates: SURFIT Error status =     10"}},
      {"all points at one X",
       20,
       true,
       {"SURFIT ERROR: xb >= xe",
        "WARNING: Problem fitting coordinates: SURFIT Error status =     10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Interpolation in;
    for (int i = 0; i < c.points; ++i)
      in.p.add(c.same_x ? 0.5f : 0.1f * i, 0.05f * i, 1.0f);
    // A fit that fails is not an argument fault: the status stays good, and the caller learns of
    // it only through failed and the printed lines. One point is too few for the 16 required;
    // equal X values make the interval empty.
    int status = 0;
    const auto lines = capture_stdout_lines([&] { status = in.run(); });
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(in.failed, 1);
    EXPECT_EQ(lines, c.lines);
    for (float v : in.values) ASSERT_EQ(v, -99.0f);
  }
}

TEST(ScatteredInterpolation, ArgumentFaults) {
  struct Case {
    const char* name;
    std::function<void(Interpolation&)> change;
    int status;
  } cases[] = {
      {"no point array", [](Interpolation& in) { in.max_points = -1; }, 20001},
      {"no X dimension", [](Interpolation& in) { in.nx = 0; }, 20001},
      {"no Y dimension", [](Interpolation& in) { in.ny = 0; }, 20002},
      {"X region past the array", [](Interpolation& in) { in.xe = 31; }, 20005},
      {"Y region start below 1", [](Interpolation& in) { in.ys = 0; }, 20006},
      {"unknown method", [](Interpolation& in) { in.method = 1; }, 20017},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Interpolation in;
    for (int i = 0; i < 20; ++i) in.p.add(0.05f * i, 0.05f * (i % 7), 1.0f, 2.0f);
    c.change(in);
    EXPECT_EQ(in.run(), c.status);
    // Unlike a failed fit, a refused argument leaves failed at its start value. The weight 2 also
    // survives, so the overwriting with 1 for an unweighted call comes after the checks.
    EXPECT_EQ(in.failed, -1);
    EXPECT_EQ(in.p.w[0], 2.0f);
  }
}

}  // namespace
