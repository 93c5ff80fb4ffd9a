// The beam-centre fits against independent values: circles and ellipses
// through exact and noisy points (a double-precision Gauss-Newton fit as
// the reference), the 2-D Gaussian on rendered spots, and the mirror
// symmetry of 1-D profiles.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <cstdint>
#include <string>
#include <vector>

#include "diffraction/beam_centre/beam_centre_menu.h"
#include "diffraction/beam_centre/beam_gaussian.h"
#include "diffraction/beam_centre/circle_fits.h"
#include "diffraction/beam_centre/projection_symmetry.h"
#include "maths/least_squares.h"
#include "services/data_set.h"
#include "services/status.h"
#include "tests/support/capture.h"
#include "tests/support/status_helpers.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// Uniform noise in [-amplitude, amplitude], the same on every run.
struct Noise {
  // A generator starts afresh in each call of the point makers, so equal arguments give equal
  // points.
  std::uint32_t state = 12345u;
  double operator()(double amplitude) {
    // Unsigned arithmetic wraps modulo 2^32, which is the reduction the generator relies on; a
    // signed type would overflow.
    state = state * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^24 lie in [0, 1), which maps to [-1, 1): a shifted state of
    // 8388608 gives exactly 0.
    return amplitude * (2.0 * (state >> 8) / 16777216.0 - 1.0);
  }
};

// Parallel coordinate arrays in single precision, the type the fits take.
struct Points {
  std::vector<float> x, y;
};

Points circle_points(double xc, double yc, double r, int n, double arc, double noise) {
  Points p;
  Noise random;
  for (int i = 0; i < n; ++i) {
    // The step is arc / n, so the last point stops one step short of the arc's end. On a full turn
    // this keeps the first point from being repeated; three points on a quarter turn sit 0, 30 and
    // 60 degrees past the start.
    const double t = 0.3 + arc * i / n;
    // The noise moves a point along its radius only, so it goes directly into the residual a
    // circle fit minimises.
    const double rr = r + random(noise);
    p.x.push_back(static_cast<float>(xc + rr * std::cos(t)));
    p.y.push_back(static_cast<float>(yc + rr * std::sin(t)));
  }
  return p;
}

// Solves the 3 x 3 system a x = b by Gaussian elimination with pivoting.
std::array<double, 3> solve3(std::array<std::array<double, 3>, 3> a, std::array<double, 3> b) {
  // The arguments are copies, so the caller can solve again with the same matrix. The matrix must
  // not be singular, since a zero pivot is not tested for.
  for (int c = 0; c < 3; ++c) {
    // The largest remaining entry of the column becomes the pivot, which avoids dividing by a zero
    // or tiny diagonal entry.
    int p = c;
    for (int r = c + 1; r < 3; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    // Rows of the matrix and of the right-hand side move together, or the equations would no
    // longer match their values.
    std::swap(a[c], a[p]);
    std::swap(b[c], b[p]);
    for (int r = c + 1; r < 3; ++r) {
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < 3; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  std::array<double, 3> x{};
  // Back substitution from the last row, which has one unknown left; each row above uses the
  // values already found.
  for (int r = 2; r >= 0; --r) {
    double s = b[r];
    for (int k = r + 1; k < 3; ++k) s -= a[r][k] * x[k];
    x[r] = s / a[r][r];
  }
  return x;
}

// The geometric circle fit in double precision by Gauss-Newton.
struct Circle {
  // The rms divides by the number of points, not by n - 3.
  double x, y, r, rms;
};
// Refines the starting circle passed in; the test starts it from the circle the points were
// generated on. No point may lie on the centre, because the derivatives divide by its distance.
Circle reference_circle(const Points& p, double x, double y, double r) {
  const std::size_t n = p.x.size();
  // A fixed count instead of a convergence test: once converged, the further steps are close to
  // zero.
  for (int iteration = 0; iteration < 100; ++iteration) {
    std::array<std::array<double, 3>, 3> jtj{};
    std::array<double, 3> jtr{};
    for (std::size_t i = 0; i < n; ++i) {
      const double dx = p.x[i] - x, dy = p.y[i] - y, d = std::hypot(dx, dy);
      // Derivatives of the residual d - r by x, y and r.
      const std::array<double, 3> j = {-dx / d, -dy / d, -1.0};
      const double res = d - r;
      for (int a = 0; a < 3; ++a) {
        // The minus sign puts -J^T res on the right-hand side, so that the solved step is added to
        // the parameters.
        jtr[a] -= j[a] * res;
        for (int b = 0; b < 3; ++b) jtj[a][b] += j[a] * j[b];
      }
    }
    const auto step = solve3(jtj, jtr);
    x += step[0];
    y += step[1];
    r += step[2];
  }
  double ss = 0.0;
  for (std::size_t i = 0; i < n; ++i) ss += std::pow(std::hypot(p.x[i] - x, p.y[i] - y) - r, 2);
  return {x, y, r, std::sqrt(ss / static_cast<double>(n))};
}

TEST(CircleFit, MatchesTheGeometricFitInDoublePrecision) {
  struct Case {
    const char* name;
    double xc, yc, r;
    int n;
    double arc, noise;
    double tolerance;  // on centre and radius, in units of r
  };
  const Case cases[] = {
      {"three exact points on a unit circle about (2, 3)", 2.0, 3.0, 1.0, 3, 2.0 * pi, 0.0, 1e-5},
      {"a ring of 40 noisy clicks in metres", 0.0512, 0.0487, 0.021, 40, 2.0 * pi, 2e-5, 1e-4},
      {"an arc of a quarter turn with noise", 0.03, 0.02, 0.015, 25, pi / 2.0, 1e-5, 1e-3},
      {"the most points the fit takes", 5.0, -3.0, 2.0, 720, 2.0 * pi, 1e-3, 1e-4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Points p = circle_points(c.xc, c.yc, c.r, c.n, c.arc, c.noise);
    int status = good_status();
    // A spread cannot be negative, so an error left at -1 shows that the fit did not set it.
    float x = 0, y = 0, r = 0, error = -1;
    vso_lsqcircle(c.n, c.n, p.x.data(), p.y.data(), x, y, r, error, status);
    ASSERT_EQ(status, st_good_value);
    // The reference is fitted to the same rounded, noisy points, since noise moves the best circle
    // away from the one they were generated on.
    const Circle ref = reference_circle(p, c.xc, c.yc, c.r);
    EXPECT_NEAR(x, ref.x, c.tolerance * c.r);
    EXPECT_NEAR(y, ref.y, c.tolerance * c.r);
    EXPECT_NEAR(r, ref.r, c.tolerance * c.r);
    // The relative part tells a division by n from one by n - 3: for 25 points the latter is
    // sqrt(25 / 22) = 1.066 times larger, outside the 5 %. The part scaled by r covers exact
    // points, whose rms is almost 0.
    EXPECT_NEAR(error, ref.rms, 0.05 * ref.rms + 1e-6 * c.r);
  }
}

// Clicks on a ring and found ring points make fits that converge to the
// precision of their single-precision coordinates: nothing is said about a
// problem.
TEST(CircleFit, ConvergedFitsOfCirclesAndEllipsesDoNotWarn) {
  // Eight clicks typed to a thousandth of a pixel on a ring of 115.87
  // pixels about (515.3, 509.6), pixels of 100 microns.
  const float typed_x[8] = {628.946f, 579.675f, 492.694f, 418.956f,
                            401.654f, 450.925f, 537.906f, 611.644f};
  const float typed_y[8] = {532.206f, 605.944f, 623.246f, 573.975f,
                            486.994f, 413.256f, 395.954f, 445.225f};
  Points typed;
  for (int i = 0; i < 8; ++i) {
    // Pixels to metres, so the ring centre (515.3, 509.6) becomes (0.05153, 0.05096).
    typed.x.push_back(typed_x[i] * 1.0e-4f);
    typed.y.push_back(typed_y[i] * 1.0e-4f);
  }
  struct Case {
    const char* name;
    bool ellipse;
    Points points;
    double xc, yc;
  };
  const Case cases[] = {
      {"eight typed clicks, circle", false, typed, 0.05153, 0.05096},
      {"eight typed clicks, ellipse", true, typed, 0.05153, 0.05096},
      {"ninety noisy ring points, circle", false,
       circle_points(0.0513, 0.0506, 0.0116, 90, 2.0 * pi, 5e-6), 0.0513, 0.0506},
      {"ninety noisy ring points, ellipse", true,
       circle_points(0.0513, 0.0506, 0.0116, 90, 2.0 * pi, 5e-6), 0.0513, 0.0506},
  };
  for (const Case& c : cases) {
    const Points& p = c.points;
    const int n = static_cast<int>(p.x.size());
    int status = good_status();
    float x = 0, y = 0, r1 = 0, r2 = 0, angle = 0, error = 0;
    const std::string out = capture_stdout([&] {
      if (c.ellipse)
        vso_lsqellipse(n, n, p.x.data(), p.y.data(), x, y, r1, r2, angle, error, status);
      else
        vso_lsqcircle(n, n, p.x.data(), p.y.data(), x, y, r1, error, status);
    });
    // A good status does not show convergence, because a fit that runs out of calls also returns
    // one; the printed warning has to be checked as well.
    ASSERT_EQ(status, st_good_value) << c.name;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << c.name << "\n" << out;
    // 2e-6 m is a fiftieth of a 100-micron pixel.
    EXPECT_NEAR(x, c.xc, 2e-6) << c.name;
    EXPECT_NEAR(y, c.yc, 2e-6) << c.name;
  }
}

TEST(CircleFit, RefusesTooFewTooManyAndCoincidentPoints) {
  struct Case {
    const char* name;
    // max_points is the array length told to the fit and n the number of points to use.
    int max_points, n;
    bool coincide;
    int code;
  };
  // The count 721 is one above the largest the fit accepts. With arrays of no length the count of
  // 3 is too large as well, yet the length's own code is expected, so the length is checked first.
  const Case cases[] = {
      {"two points", 100, 2, false, 110005},
      {"more points than the caller's arrays", 4, 5, false, 110005},
      {"more points than the fit can hold", 800, 721, false, 110005},
      {"arrays of no length", 0, 3, false, 110001},
      {"all clicks on one spot", 100, 4, true, 110005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Points p = circle_points(1.0, 1.0, 0.5, c.n, 2.0 * pi, 0.0);
    // Four points are enough by count, so this row reaches the refusal of points that all
    // coincide.
    if (c.coincide) {
      p.x.assign(p.x.size(), 0.25f);
      p.y.assign(p.y.size(), 0.75f);
    }
    int status = good_status();
    // The value 7 is no result of these points, so finding it afterwards shows that a refused call
    // left its outputs alone.
    float x = 7, y = 7, r = 7, error = 7;
    capture_stdout([&] { vso_lsqcircle(c.max_points, c.n, p.x.data(), p.y.data(), x, y, r, error, status); });
    EXPECT_EQ(status, c.code);
    EXPECT_EQ(recorded_position(), "Subroutine VSO_LSQCIRCLE V0.4");
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(r, 7.0f);
    EXPECT_EQ(error, 7.0f);
  }
}

Points ellipse_points(double xc, double yc, double a, double b, double angle, int n,
                      double noise) {
  Points p;
  Noise random;
  for (int i = 0; i < n; ++i) {
    // This is the parameter of the ellipse, not the polar angle of the point; the two differ
    // between the axes when a and b differ.
    const double t = 0.1 + 2.0 * pi * i / n;
    const double u = a * std::cos(t), v = b * std::sin(t);
    // Turns the point from the ellipse's axes into X and Y. Unlike circle_points, the noise here
    // is drawn separately for each coordinate.
    p.x.push_back(static_cast<float>(xc + u * std::cos(angle) - v * std::sin(angle) + random(noise)));
    p.y.push_back(static_cast<float>(yc + u * std::sin(angle) + v * std::cos(angle) + random(noise)));
  }
  return p;
}

// The ellipse residual of the fit, in double precision.
double ellipse_sum_squares(const Points& p, double xc, double yc, double a, double b, double t) {
  double ss = 0.0;
  for (std::size_t i = 0; i < p.x.size(); ++i) {
    const double dx = p.x[i] - xc, dy = p.y[i] - yc;
    // The inverse turn, back into the ellipse's own axes.
    const double u = std::cos(t) * dx + std::sin(t) * dy, v = -std::sin(t) * dx + std::cos(t) * dy;
    // The residual is the scaled radius less 1, times the first axis, and not the true distance to
    // the curve. With a = 0.03 and b = 0.02, a point 0.04 out along the second axis gives 0.03 *
    // (2 - 1) = 0.03, though it is 0.02 from the ellipse. With equal axes it reduces to the
    // circle's d - r.
    ss += std::pow(a * (std::sqrt(u * u / (a * a) + v * v / (b * b)) - 1.0), 2);
  }
  return ss;
}

// The angle of a line folded into -pi/2 .. pi/2.
double folded(double t) {
  while (t > pi / 2) t -= pi;
  while (t < -pi / 2) t += pi;
  return t;
}

TEST(EllipseFit, ReturnsTheLongerAxisFirstAlongItsDirection) {
  struct Case {
    const char* name;
    double a, b, angle;  // first axis as generated
    int n;
    double noise;
  };
  const Case cases[] = {
      {"longer axis along X", 0.03, 0.02, 0.0, 12, 0.0},
      {"longer axis at 0.4 rad", 0.03, 0.02, 0.4, 12, 0.0},
      {"generated with the shorter axis first", 0.02, 0.03, 1.0, 16, 0.0},
      {"longer axis near -pi/2", 0.03, 0.02, -1.45, 12, 0.0},
      {"noisy clicks on a tilted ring", 0.03, 0.022, 2.5, 30, 2e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Points p = ellipse_points(0.05, 0.045, c.a, c.b, c.angle, c.n, c.noise);
    int status = good_status();
    float x = 0, y = 0, r1 = 0, r2 = 0, t = 0, error = 0;
    vso_lsqellipse(100, c.n, p.x.data(), p.y.data(), x, y, r1, r2, t, error, status);
    ASSERT_EQ(status, st_good_value);
    // Exact points allow a micron; noise of 20 microns on each coordinate needs more room.
    const double tol = c.noise > 0 ? 3e-5 : 1e-6;
    EXPECT_NEAR(x, 0.05, tol);
    EXPECT_NEAR(y, 0.045, tol);
    // The fit orders its axes by length, whichever way round the points were generated.
    EXPECT_NEAR(r1, std::max(c.a, c.b), tol);
    EXPECT_NEAR(r2, std::min(c.a, c.b), tol);
    EXPECT_GE(t, -1.5707963f);
    EXPECT_LE(t, 1.5707963f);
    // When the second generated axis is the longer, its direction is a quarter turn on: 1.0
    // becomes 2.5708, the same line as -0.5708.
    const double long_axis = c.a >= c.b ? c.angle : c.angle + pi / 2;
    // Folding the difference makes directions half a turn apart equal, as they describe one axis;
    // near -pi/2 the fit may return either end of the range.
    EXPECT_NEAR(folded(t - long_axis), 0.0, c.noise > 0 ? 5e-3 : 1e-4);
    // The error divides the sum of squares at the result by n - 5.
    const double ss = ellipse_sum_squares(p, x, y, r1, r2, t);
    // The added 1e-7 covers the exact points, where both sides are nearly zero and a relative
    // tolerance would vanish.
    EXPECT_NEAR(error, std::sqrt(ss / (c.n - 5)), 0.02 * std::sqrt(ss / (c.n - 5)) + 1e-7);
  }
}

TEST(EllipseFit, FivePointsLeaveTheErrorUndeterminedAndFourAreRefused) {
  const Points five = ellipse_points(0.01, 0.02, 0.03, 0.02, 0.3, 5, 0.0);
  int status = good_status();
  float x = 0, y = 0, r1 = 0, r2 = 0, t = 0, error = 0;
  vso_lsqellipse(100, 5, five.x.data(), five.y.data(), x, y, r1, r2, t, error, status);
  ASSERT_EQ(status, st_good_value);
  // Five points leave n - 5 = 0 to divide by, so this fixed negative value marks the error as
  // undetermined.
  EXPECT_EQ(error, -1.7e38f);

  // A sixth point makes n - 5 equal to 1, so the error is simply the root of the sum of squares.
  const Points six = ellipse_points(0.01, 0.02, 0.03, 0.02, 0.3, 6, 1e-4);
  vso_lsqellipse(100, 6, six.x.data(), six.y.data(), x, y, r1, r2, t, error, status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_NEAR(error, std::sqrt(ellipse_sum_squares(six, x, y, r1, r2, t)), 1e-6);

  float untouched = 9.0f;
  // The arrays hold five points but only four are offered, so the count alone causes the refusal.
  vso_lsqellipse(100, 4, five.x.data(), five.y.data(), untouched, y, r1, r2, t, error, status);
  EXPECT_EQ(status, 110017);
  EXPECT_EQ(untouched, 9.0f);
}

// Whether the fit converged comes back beside the ellipse: rounded clicks
// on a short arc, where the fit runs out of calls, say so; points on an
// ellipse do not.
TEST(EllipseFit, SaysWhetherItConverged) {
  // Eight clicks, rounded to whole pixels of 75 microns, on 70 degrees of
  // a ring of 94 pixels.
  const float clicked_x[8] = {55, 71, 86, 100, 111, 121, 128, 132};
  const float clicked_y[8] = {375, 379, 386, 396, 407, 421, 436, 452};
  Points clicks;
  for (int i = 0; i < 8; ++i) {
    clicks.x.push_back(clicked_x[i] * 75.0e-6f);
    clicks.y.push_back(clicked_y[i] * 75.0e-6f);
  }
  struct Case {
    const char* name;
    Points points;
    bool converged;
  };
  const Case cases[] = {
      {"points round an ellipse", ellipse_points(0.05, 0.045, 0.03, 0.02, 0.4, 12, 0.0), true},
      {"rounded clicks on a short arc", clicks, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.points.x.size());
    int status = good_status();
    float x = 0, y = 0, r1 = 0, r2 = 0, t = 0, error = 0;
    // Starts as the opposite of the expected answer, so a call that leaves it unset fails.
    bool converged = !c.converged;
    const std::string out = capture_stdout([&] {
      vso_lsqellipse(n, n, c.points.x.data(), c.points.y.data(), x, y, r1, r2, t, error,
                     converged, status);
    });
    // Running out of calls is not an error: the status stays good, and only the flag and the
    // warning tell the two cases apart.
    ASSERT_EQ(status, st_good_value);
    EXPECT_EQ(converged, c.converged);
    // The warning must appear exactly when the flag is false.
    EXPECT_EQ(out.find("WARNING: Problem fitting the ellipse") == std::string::npos, c.converged)
        << out;
  }
}

// The circle's uncertainty against independent values: round a whole
// circle the closed form sigma sqrt(2 / n) of the centre; for three points,
// whose normal matrix is J^T J, the rows of J^-1 (by elimination); no value
// where the points fix no circle; a huge one for the circle the fit finds
// through points on a line.
// The model functions read the points they are handed, each call its own:
// residuals against the direct distances, for two sets taken in turn; a
// call without its points, or reaching past them, is refused and leaves
// the model alone.
TEST(CircleModels, ReadTheirOwnPointsOrRefuse) {
  const Points a = circle_points(1.0, 2.0, 3.0, 6, 2.0 * pi, 0.1);
  const Points b = circle_points(-4.0, 0.5, 1.5, 4, pi, 0.05);
  const VsoCirclePoints pa{a.x.data(), a.y.data(), 6}, pb{b.x.data(), b.y.data(), 4};
  const float circle[3] = {0.9f, 2.1f, 2.8f};
  const float ellipse[5] = {0.9f, 2.1f, 2.8f, 2.8f, 0.0f};  // equal axes: the circle
  struct Case {
    const char* name;
    const VsoCirclePoints* points;
    const Points* values;
    int last;  // xendelm
    bool refused;
  };
  // The first set comes back after the second, so a function that held on to points from an
  // earlier call would give wrong residuals in the second or third row. The last row asks for five
  // residuals from four points.
  const Case cases[] = {
      {"six points", &pa, &a, 6, false},     {"four others", &pb, &b, 4, false},
      {"the six again", &pa, &a, 6, false},  {"no points", nullptr, nullptr, 4, true},
      {"past the points", &pb, &b, 5, true},
  };
  for (const Case& c : cases) {
    for (const model_function f : {vso_funcircle, vso_funellipse}) {
      const bool is_circle = f == vso_funcircle;
      // Longer than either point set, so that a write past the last requested element shows up as
      // a changed 7.
      std::vector<float> model(8, 7.0f);
      int termination = 0, status = good_status();
      // The points travel through a parameter that is not const, hence the cast. The circle has 3
      // parameters and the ellipse 5.
      f(false, c.last, 1, nullptr, nullptr, 1, 1, c.last, 1,
        const_cast<VsoCirclePoints*>(c.points), nullptr, nullptr, nullptr, is_circle ? 3 : 5,
        is_circle ? circle : ellipse, c.last, 1, false, termination, model.data(), status);
      SCOPED_TRACE(std::string(c.name) + (is_circle ? " circle" : " ellipse"));
      if (c.refused) {
        // A refusal must show in both places: the termination flag and the status.
        EXPECT_NE(termination, 0);
        EXPECT_NE(status, st_good_value);
        for (const float v : model) EXPECT_EQ(v, 7.0f);
        continue;
      }
      ASSERT_EQ(status, st_good_value);
      EXPECT_EQ(termination, 0);
      for (int i = 0; i < c.last; ++i) {
        // Converted to double before subtracting, so the reference does not share the rounding of
        // the function under test.
        const double d = std::hypot(double(c.values->x[i]) - circle[0],
                                    double(c.values->y[i]) - circle[1]);
        EXPECT_NEAR(model[i], d - circle[2], 1e-5) << i;
      }
      for (int i = c.last; i < 8; ++i) EXPECT_EQ(model[i], 7.0f) << i;
    }
  }
}

TEST(CircleUncertainty, FromTheSpreadOfThePoints) {
  constexpr float sigma = 1.0e-5f;
  // Takes both ends of the arc and its middle, whereas circle_points stops short of the end.
  const auto three_points = [](double arc) {
    Points p;
    for (const double t : {0.3, 0.3 + arc / 2, 0.3 + arc}) {
      p.x.push_back(static_cast<float>(0.02 + 0.01 * std::cos(t)));
      p.y.push_back(static_cast<float>(0.03 + 0.01 * std::sin(t)));
    }
    return p;
  };
  // The largest standard deviation of three points' circle: the largest
  // row norm of J^-1, J the Jacobian (-cos, -sin, -1) of the directions.
  const auto three_reference = [](double arc) {
    std::array<std::array<double, 3>, 3> j;
    const double angles[3] = {0.3, 0.3 + arc / 2, 0.3 + arc};
    for (int r = 0; r < 3; ++r) j[r] = {-std::cos(angles[r]), -std::sin(angles[r]), -1.0};
    double rows[3] = {};
    // Solving for a unit vector gives one column of J^-1, so the squares are summed by row over
    // the three columns.
    for (int c = 0; c < 3; ++c) {
      std::array<double, 3> e{};
      e[c] = 1.0;
      const std::array<double, 3> column = solve3(j, e);
      for (int r = 0; r < 3; ++r) rows[r] += column[r] * column[r];
    }
    // With three points the covariance is sigma^2 J^-1 J^-T, whose diagonal holds the squared row
    // norms; the root of the largest belongs to the worst determined of x, y and r.
    return std::sqrt(std::max({rows[0], rows[1], rows[2]})) * sigma;
  };
  struct Case {
    const char* name;
    Points points;
    double expected;  // infinity where no circle is fixed, 0 for a huge value
  };
  const double none = std::numeric_limits<double>::infinity();
  // Only a marker for the rows that expect a large value. It works because no other row expects 0.
  const double huge = 0.0;
  Points line, same;
  for (int i = 0; i < 4; ++i) {
    line.x.push_back(0.01f * i);
    line.y.push_back(0.02f + 0.01f * i);
    same.x.push_back(0.01f);
    same.y.push_back(0.02f);
  }
  // Points spread evenly round the circle make J^T J diagonal, with n / 2, n / 2 and n. The centre
  // is then the least certain, at sigma sqrt(2 / 12), about 4.1e-6 m.
  const Case cases[] = {
      {"twelve points round the circle", circle_points(0.02, 0.03, 0.01, 12, 2.0 * pi, 0.0),
       sigma * std::sqrt(2.0 / 12.0)},
      {"three points on a quarter turn", three_points(pi / 2), three_reference(pi / 2)},
      {"three points on 12 degrees", three_points(12.0 * pi / 180.0),
       three_reference(12.0 * pi / 180.0)},
      {"two points", three_points(pi / 2), none},
      {"four points on a line", line, huge},
      {"four points on one spot", same, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Points& p = c.points;
    int n = static_cast<int>(p.x.size());
    // This row reuses the three points and offers only the first two.
    if (std::string(c.name) == "two points") n = 2;
    float xc = 0.02f, yc = 0.03f, r = 0.01f;
    // The points on a line belong to no known circle, so the fit first replaces the starting
    // values with the circle it finds. The other rows keep the circle set above; for the four
    // equal points all directions from that centre agree, which leaves the normal matrix singular.
    if (c.expected == huge) {
      int status = good_status();
      float error = 0.0f;
      capture_stdout(
          [&] { vso_lsqcircle(n, n, p.x.data(), p.y.data(), xc, yc, r, error, status); });
    }
    const float u = vso_circle_uncertainty(n, p.x.data(), p.y.data(), xc, yc, r, sigma);
    // Infinity is tested before the relative comparison, which has no meaning for it.
    if (std::isinf(c.expected)) {
      EXPECT_TRUE(std::isinf(u)) << u;
    } else if (c.expected == huge) {
      // A thousand sigma is 0.01 m, as large as the radius used in the other rows.
      EXPECT_GT(u, 1000.0f * sigma);
    } else {
      EXPECT_NEAR(u, c.expected, 1e-3 * c.expected);
    }
  }
}

// The circle in closed form: exact for points on a circle, near the
// geometric fit for scattered ones, refused for points that fix none;
// never a message.
TEST(ClosedFormCircle, FitsWithoutTheEngineOrRefuses) {
  Points line, same;
  for (int i = 0; i < 5; ++i) {
    line.x.push_back(0.01f * i);
    line.y.push_back(0.02f + 0.005f * i);
    same.x.push_back(0.01f);
    same.y.push_back(0.02f);
  }
  struct Case {
    const char* name;
    Points points;
    bool fixed;
    // The expected error of the scattered row is a standard deviation: uniform noise within 10
    // microns has 10 / sqrt(3), about 5.8 microns.
    double centre_tolerance, error;  // metres
  };
  const Case cases[] = {
      {"three points on a quarter turn", circle_points(0.02, 0.03, 0.01, 3, pi / 2, 0.0), true,
       1e-8, 0.0},
      {"twelve round the circle", circle_points(0.02, 0.03, 0.01, 12, 2.0 * pi, 0.0), true, 1e-8,
       0.0},
      {"forty on a half turn, scattered by 10 microns",
       circle_points(0.02, 0.03, 0.01, 40, pi, 1.0e-5), true, 1e-5, 1.0e-5 / std::sqrt(3.0)},
      {"five on a line", line, false, 0, 0},
      {"five on one spot", same, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.points.x.size());
    // None of these outputs can be negative here, so -1 marks a value that was not set.
    float xc = -1.0f, yc = -1.0f, r = -1.0f, error = -1.0f;
    bool fixed = false;
    const std::string out = capture_stdout([&] {
      fixed = vso_closed_form_circle(n, c.points.x.data(), c.points.y.data(), xc, yc, r, error);
    });
    EXPECT_TRUE(out.empty()) << out;
    ASSERT_EQ(fixed, c.fixed);
    if (!c.fixed) {
      // A refusal must leave the centre as the caller had it.
      EXPECT_EQ(xc, -1.0f);
      continue;
    }
    EXPECT_NEAR(xc, 0.02, c.centre_tolerance);
    EXPECT_NEAR(yc, 0.03, c.centre_tolerance);
    EXPECT_NEAR(r, 0.01, c.centre_tolerance);
    // Forty points estimate their spread only roughly, so half the expected value is allowed;
    // exact points must come within 1e-7 m.
    EXPECT_NEAR(error, c.error, c.error > 0.0 ? 0.5 * c.error : 1e-7);
  }
  float xc = 0, yc = 0, r = 0, error = 0;
  // Two points are refused by count, without regard to where they lie.
  EXPECT_FALSE(vso_closed_form_circle(2, line.x.data(), line.y.data(), xc, yc, r, error));
}

// ---- The 2-D Gaussian.

constexpr int N = 64;

struct Spot {
  // The centre is in pixel coordinates, where pixel i runs from i - 1 to i. s1 and s2 are the
  // sigmas along the two axes and angle, in radians, is the direction of the first.
  double background, height, x0, y0, s1, s2, angle;
};

std::vector<float> rendered(const Spot& s) {
  std::vector<float> image(N * N);
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) {
      // The value is taken at the pixel's centre: pixel 41 lies at 40.5, so a spot at 40.3 peaks
      // inside that pixel. Dropping the 0.5 would shift the found centres by half a pixel.
      const double dx = i - 0.5 - s.x0, dy = j - 0.5 - s.y0;
      const double u = dx * std::cos(s.angle) + dy * std::sin(s.angle);
      const double v = dy * std::cos(s.angle) - dx * std::sin(s.angle);
      // X runs fastest and the pixel numbers start at 1, hence the two subtractions in the index.
      image[(j - 1) * N + (i - 1)] = static_cast<float>(
          s.background + s.height * std::exp(-0.5 * (u * u / (s.s1 * s.s1) + v * v / (s.s2 * s.s2))));
    }
  return image;
}

TEST(GaussianBeamFit, FindsASyntheticSpotToAHundredthOfAPixel) {
  struct Case {
    const char* name;
    Spot spot;
    int click_x, click_y;
  };
  // The backgrounds, one of them negative, show that the fit must find the level under the spot
  // and cannot take it as 0. The last spot has the region's edge only about 2.5 of its first sigma
  // away, so its profile is cut off on that side.
  const Case cases[] = {
      {"clicked on the peak", {0.0, 1000.0, 40.3, 37.7, 3.0, 2.0, 0.5}, 40, 38},
      {"clicked on the flank", {0.0, 1000.0, 40.3, 37.7, 3.0, 2.0, 0.5}, 45, 41},
      {"on a background five times the peak", {5000.0, 1000.0, 21.45, 30.1, 2.5, 2.5, 0.0}, 23, 30},
      {"on negative data, clicked on the flank", {-100.0, 50.0, 30.8, 29.2, 2.2, 3.1, -0.3}, 34, 31},
      {"close to the left edge of the region", {10.0, 400.0, 3.7, 33.3, 1.5, 1.8, 0.2}, 4, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> image = rendered(c.spot);
    int status = good_status();
    // Neither 0, which a found centre returns, nor 1, which a failed start returns.
    int result = -7;
    float x = 0, y = 0;
    const std::string out = capture_stdout([&] {
      vso_beamgaussian(N, N, image.data(), 1, 1, N, N, c.click_x, c.click_y, result, x, y, status);
    });
    ASSERT_EQ(status, st_good_value);
    ASSERT_EQ(result, 0) << out;
    EXPECT_NEAR(x, c.spot.x0, 0.01) << out;
    EXPECT_NEAR(y, c.spot.y0, 0.01) << out;
    EXPECT_NE(out.find("INFO: X-centre = "), std::string::npos) << out;
    EXPECT_NE(out.find("      Sigma of second axis = "), std::string::npos) << out;
  }
}

// The centre does not depend on the units of the counts: the same spot
// scaled, or on a large offset, is found as well as at its own size.
TEST(GaussianBeamFit, FindsTheSameCentreWhateverTheScaleOfTheCounts) {
  struct Case {
    const char* name;
    double factor, offset;
  };
  const Case cases[] = {
      {"counts x 1", 1.0, 0.0},
      {"counts x 1e-6", 1.0e-6, 0.0},
      {"counts x 1e6", 1.0e6, 0.0},
      {"counts on an offset of 1e4", 1.0, 1.0e4},
  };
  const Spot spot{20.0, 1000.0, 40.3, 37.7, 3.0, 2.0, 0.5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> image = rendered(spot);
    // Scaled after rendering, so the rows share one spot. At 1e-6 its height is only 0.001, where
    // a fixed step or threshold in counts would fail; on the offset of 1e4, single precision
    // resolves steps of about 0.001.
    for (float& v : image) v = static_cast<float>(v * c.factor + c.offset);
    int status = good_status();
    int result = -7;
    float x = 0, y = 0;
    const std::string out = capture_stdout(
        [&] { vso_beamgaussian(N, N, image.data(), 1, 1, N, N, 45, 41, result, x, y, status); });
    ASSERT_EQ(status, st_good_value);
    ASSERT_EQ(result, 0) << out;
    EXPECT_NEAR(x, spot.x0, 0.01) << out;
    EXPECT_NEAR(y, spot.y0, 0.01) << out;
  }
}

TEST(GaussianBeamFit, NoPeakBoxLeavesTheCentreAlone) {
  struct Case {
    const char* name;
    std::vector<float> image;
  };
  std::vector<float> ramp(N * N);
  // The ramp grows up to the far corner, so no pixel inside is higher than all its neighbours.
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) ramp[j * N + i] = static_cast<float>(i + j);
  const Case cases[] = {
      {"flat data", std::vector<float>(N * N, 3.0f)},
      {"a plane rising to a corner", ramp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = good_status();
    // Starts at the value for success, so the function has to set the 1 itself.
    int result = 0;
    float x = 11.0f, y = 12.0f;
    const std::string out = capture_stdout([&] {
      vso_beamgaussian(N, N, c.image.data(), 1, 1, N, N, 20, 20, result, x, y, status);
    });
    // Data without a peak is an ordinary outcome: the status stays good, and the result and the
    // message carry the news.
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(x, 11.0f);
    EXPECT_EQ(y, 12.0f);
    EXPECT_NE(out.find("ERROR: Problem with finding initial parameters for the Gaussian fit"),
              std::string::npos)
        << out;
  }
}

TEST(GaussianBeamFit, RefusesARegionOutsideTheArrays) {
  const std::vector<float> image(N * N, 0.0f);
  struct Case {
    const char* name;
    int xmaxdat, ymaxdat, x1, y1, x2, y2, code;
  };
  // Each broken rule has its own code. The image holds exactly N x N values, so a region reaching
  // to N + 1 has to be refused before its pixels are read.
  const Case cases[] = {
      {"no X dimension", 0, N, 1, 1, 1, 1, 110001},
      {"no Y dimension", N, 0, 1, 1, 1, 1, 110002},
      {"X end beyond the array", N, N, 1, 1, N + 1, N, 110005},
      {"Y start after its end", N, N, 1, 9, N, 8, 110006},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = good_status(), result = 0;
    float x = 0, y = 0;
    vso_beamgaussian(c.xmaxdat, c.ymaxdat, image.data(), c.x1, c.y1, c.x2, c.y2, 5, 5, result, x,
                     y, status);
    EXPECT_EQ(status, c.code);
  }
}

// ---- Mirror symmetry of a profile.

TEST(SymmetryResiduals, PairTheTwoElementsWhoseCentresBracketTheMirror) {
  // Element k is centred at k - 0.5; values 1, 2, 4, 8.
  const float profile[4] = {1, 2, 4, 8};
  struct Case {
    const char* name;
    float s;
    // True leaves an element out, both as itself and as the partner of another.
    std::array<bool, 4> masked;
    std::array<float, 4> expected;
  };
  // The mirror of element k lies at 2s - (k - 0.5). For s = 1.75, element 1 mirrors to 3.0,
  // between elements 3 and 4, so its residual is 1 - (4 + 8) / 2 = -5. Element 4 mirrors to 0.0,
  // outside, and takes the mean size of the others, (5 + 1 + 2.5) / 3. With element 2 masked and s
  // = 2, only 1 and 4 pair, giving -7 and 7; elements 2 and 3 take the mean, 7.
  const Case cases[] = {
      {"mirrors on element centres", 2.0f, {}, {-7, -2, 2, 7}},
      {"mirrors between centres; the last has none and takes the mean", 1.75f, {},
       {-5, -1, 2.5f, 8.5f / 3.0f}},
      {"a masked element pairs with nothing", 2.0f, {false, true, false, false}, {-7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float model[4] = {};
    const float s[1] = {c.s};
    // Starts at 1, so the function has to clear it.
    int termination = 1, status = good_status();
    vso_fun1dsymmetry(true, 4, 1, profile, c.masked.data(), 1, 1, 4, 1, nullptr, nullptr, nullptr,
                      nullptr, 1, s, 4, 1, true, termination, model, status);
    EXPECT_EQ(termination, 0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(model[i], c.expected[i], 1e-6) << i;
  }
}

TEST(SymmetryResiduals, NoPairAnywhereCostsMoreThanAnyOverlap) {
  const float profile[4] = {1, 2, 4, 8};
  const bool masked[4] = {};
  // Positions far off on both sides, the last too large to be turned into an element number.
  for (const float s : {1000.0f, -1000.0f, 3.0e30f}) {
    SCOPED_TRACE(s);
    float model[4] = {};
    const float p[1] = {s};
    int termination = 0, status = good_status();
    vso_fun1dsymmetry(true, 4, 1, profile, masked, 1, 1, 4, 1, nullptr, nullptr, nullptr, nullptr,
                      1, p, 4, 1, true, termination, model, status);
    for (const float r : model) {
      EXPECT_TRUE(std::isfinite(r));
      // If unpaired elements cost nothing, a mirror far outside the profile would look like a
      // perfect fit; a cost above the largest difference, 8 - 1 = 7, keeps a minimiser inside.
      EXPECT_GT(r, 7.0f);  // the largest difference of two values
      EXPECT_EQ(r, model[0]);
    }
  }
}

TEST(SymmetryFit, FindsTheCentreOfASymmetricProfile) {
  constexpr int n = 60;
  struct Case {
    const char* name;
    double centre;
    std::vector<int> spikes;  // elements given a large value and masked off
  };
  // With the centre at 25.6, the last element, at 59.5, mirrors to -8.3 and so has no partner.
  const Case cases[] = {
      {"a peak near the middle", 31.7, {}},
      {"a peak off the middle, mirrors falling outside", 25.6, {}},
      {"spikes masked off", 27.4, {3, 20, 21, 44, 58}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> profile(n);
    bool mask[n] = {};
    for (int i = 1; i <= n; ++i)
      profile[i - 1] = static_cast<float>(1.0 + 50.0 * std::exp(-0.5 * std::pow((i - 0.5 - c.centre) / 4.0, 2)));
    for (const int k : c.spikes) {
      // Ten times the peak of 51 and not placed symmetrically, so spikes that were not masked
      // would pull the centre away.
      profile[k - 1] = 500.0f;
      mask[k - 1] = true;
    }
    int status = good_status();
    float s = 0.0f;
    const std::string out = capture_stdout([&] { vso_lsq1dsymmetry(n, 1, n, profile.data(), mask, s, status); });
    ASSERT_EQ(status, st_good_value);
    EXPECT_NEAR(s, c.centre, 0.02) << out;
  }
}

TEST(SymmetryFit, MirroredPositions) {
  float positions[5] = {};
  int status = good_status();
  // Elements 2 to 4 get 2 * 3.0 - (k - 0.5), that is 4.5, 3.5 and 2.5; those outside the range
  // keep their 0.
  vso_subprojectfit(5, 2, 4, 3.0f, positions, status);
  EXPECT_EQ(positions[0], 0.0f);
  EXPECT_EQ(positions[1], 4.5f);
  EXPECT_EQ(positions[2], 3.5f);
  EXPECT_EQ(positions[3], 2.5f);
  EXPECT_EQ(positions[4], 0.0f);
}

// ---- The menu refuses what it cannot work on before it asks anything.

TEST(BeamCentreMenuArguments, RefusedBeforeAnyQuestion) {
  std::vector<float> data(16 * 16, 0.0f), axis(16);
  struct Case {
    const char* name;
    int xmaxdat, ymaxdat, x1, y1, x2, y2;
    float x_pixel_size, y_pixel_size;
    int code;
  };
  // The row with both regions wrong expects the X code, which fixes the order of the checks: X
  // before Y.
  const Case cases[] = {
      {"no X dimension", 0, 16, 1, 1, 1, 1, 1e-4f, 1e-4f, 110001},
      {"no Y dimension", 16, 0, 1, 1, 1, 1, 1e-4f, 1e-4f, 110002},
      {"X region beyond the array", 16, 16, 1, 1, 17, 16, 1e-4f, 1e-4f, 110005},
      {"X start of 0", 16, 16, 0, 1, 16, 16, 1e-4f, 1e-4f, 110005},
      {"X start of 0, the Y region beyond the array too", 16, 16, 0, 1, 16, 17, 1e-4f, 1e-4f,
       110005},
      {"X region reversed", 16, 16, 9, 1, 8, 16, 1e-4f, 1e-4f, 110005},
      {"Y start of 0", 16, 16, 1, 0, 16, 16, 1e-4f, 1e-4f, 110006},
      {"Y region beyond the array", 16, 16, 1, 1, 16, 17, 1e-4f, 1e-4f, 110006},
      {"Y region reversed", 16, 16, 1, 9, 16, 8, 1e-4f, 1e-4f, 110006},
      {"X pixel size of zero", 16, 16, 1, 1, 16, 16, 0.0f, 1e-4f, 110021},
      {"negative Y pixel size", 16, 16, 1, 1, 16, 16, 1e-4f, -1e-4f, 110022},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VsoDataSet set;
    set.data = data.data();
    // One axis array serves both directions, as the array is square and the call is refused before
    // the values matter.
    set.x_axis = set.y_axis = axis.data();
    set.xmaxdat = c.xmaxdat;
    set.ymaxdat = c.ymaxdat;
    set.xstrelm = c.x1;
    set.ystrelm = c.y1;
    set.xendelm = c.x2;
    set.yendelm = c.y2;
    set.x_pixel_size = c.x_pixel_size;
    set.y_pixel_size = c.y_pixel_size;
    int status = good_status(), method = 99;
    float x = 1, y = 2, r1 = 0, r2 = 0, angle = 0, error = 0;
    // No answers are supplied for the menu, so the refusal has to come before the first prompt.
    vso_beamcentre(false, false, true, method, x, y, r1, r2, angle, error, set, status);
    EXPECT_EQ(status, c.code);
    EXPECT_EQ(recorded_position(), "Subroutine VSO_BEAMCENTRE V0.23");
    // The caller's centre must survive a refused call.
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
  }
}

}  // namespace
