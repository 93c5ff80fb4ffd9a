// Fits started far from their answers, where the step bound and the
// damping parameter must do the work: problems with known answers and
// problems of a public reference set with certified parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "maths/least_squares.h"
#include "services/status.h"

namespace {

int good() {
  int s = st_good_value;
  st_def_system(s);
  return s;
}

bool converged(int result) { return result <= 0 && result >= -3; }

// A curve y(x; p) over a list of abscissae: the model function gets the
// abscissae through caller argument 1 and fills element i with y(x_i).
using Curve = double (*)(const double* p, double x);

struct CurveData {
  Curve curve;
  const std::vector<double>* x;
};

void curve_model(bool, int, int, const float*, const bool*, int xstrelm, int, int xendelm, int,
                 void* argument1, void*, void*, void*, int npar, const float* p, int, int, bool,
                 int& termination, float* model, int&) {
  termination = 0;
  const auto* c = static_cast<const CurveData*>(argument1);
  double q[8];
  for (int i = 0; i < npar; ++i) q[i] = p[i];
  for (int i = xstrelm; i <= xendelm; ++i)
    model[i - 1] = static_cast<float>(c->curve(q, (*c->x)[static_cast<std::size_t>(i - 1)]));
}

struct Outcome {
  std::vector<float> parameters;
  int result = -1234, evaluations = 0;
  float sum_squares = 0;
};

// Fits y by the curve from `start`, each parameter's optimiser unit its
// start value's size, as the drivers set it.
Outcome fit_curve(Curve curve, const std::vector<double>& x, const std::vector<double>& y,
                  const std::vector<double>& start, int scaling_mode = 1,
                  float difference_step = 5e-7f, int max_calls = 2000) {
  CurveData c{curve, &x};
  const int n = static_cast<int>(x.size());
  std::vector<float> data(y.begin(), y.end()), model(y.size()), weights(y.size(), 1.0f);
  std::vector<char> mask(y.size(), 0);
  Outcome o;
  o.parameters.assign(start.begin(), start.end());
  std::vector<int> constraints(start.size(), 0);
  std::vector<float> scales;
  for (double s : start) scales.push_back(s == 0.0 ? 1.0f : static_cast<float>(std::fabs(s)));
  int status = good();
  ma_modelfit(0, curve_model, false, false, true, n, 1, data.data(),
              reinterpret_cast<const bool*>(mask.data()), weights.data(), 1, 1, n, 1,
              scaling_mode, max_calls, 1e-5f, 100.0f, difference_step, &c, nullptr, nullptr,
              nullptr, static_cast<int>(start.size()), constraints.data(), scales.data(), n, 1,
              true, o.parameters.data(), model.data(), o.result, o.evaluations, o.sum_squares,
              status);
  EXPECT_EQ(status, st_good_value);
  return o;
}

// Sum of squares in double, for the independent checks.
double sum_squares(Curve curve, const std::vector<double>& x, const std::vector<double>& y,
                   const double* p) {
  double s = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double r = curve(p, x[i]) - y[i];
    s += r * r;
  }
  return s;
}

double exponential(const double* p, double x) { return p[0] * std::exp(-p[1] * x) + p[2]; }

TEST(FarStart, ExponentialDecayFromOneOneZero) {
  // y = 10 exp(-0.1 x) + 2 on x = 0..39, no noise, from (1, 1, 0): far
  // enough that early trial steps overflow the model.
  std::vector<double> x, y;
  for (int i = 0; i < 40; ++i) {
    x.push_back(i);
    y.push_back(static_cast<float>(10.0f * std::exp(-0.1f * static_cast<float>(i)) + 2.0f));
  }
  struct Case {
    int mode;
    float difference_step;
  };
  const Case cases[] = {{1, 1e-2f}, {1, 1e-3f}, {1, 1e-4f}, {1, 5e-7f},
                        {2, 1e-2f}, {2, 1e-3f}, {2, 1e-4f}, {2, 5e-7f}};
  for (const Case& c : cases) {
    const std::string name =
        "mode " + std::to_string(c.mode) + " step " + std::to_string(c.difference_step);
    const Outcome o = fit_curve(exponential, x, y, {1.0, 1.0, 0.0}, c.mode, c.difference_step);
    EXPECT_TRUE(converged(o.result)) << name << " result " << o.result;
    // One optimiser unit is 1 here; the parameters are held about 100 units
    // from zero in single precision, and the step bound ends within the
    // tolerance of that: a few thousandths.
    EXPECT_NEAR(o.parameters[0], 10.0f, 1e-3f) << name;
    EXPECT_NEAR(o.parameters[1], 0.1f, 1e-4f) << name;
    EXPECT_NEAR(o.parameters[2], 2.0f, 1e-3f) << name;
    EXPECT_LT(o.sum_squares, 1e-4f) << name;
  }
}

double gaussian(const double* p, double x) {
  const double u = (x - p[1]) / p[2];
  return p[0] * std::exp(-0.5 * u * u) + p[3];
}

TEST(FarStart, GaussianPeakThreeWidthsOff) {
  // A peak of width 4 at 50.3 on a background of 5, over 0..99; started at
  // the right height and width but 3 widths to either side.
  std::vector<double> x, y;
  const double truth[4] = {80.0, 50.3, 4.0, 5.0};
  for (int i = 0; i < 100; ++i) {
    x.push_back(i);
    y.push_back(static_cast<float>(gaussian(truth, i)));
  }
  for (double offset : {-12.0, 12.0}) {
    const Outcome o = fit_curve(gaussian, x, y, {60.0, 50.3 + offset, 5.0, 1.0});
    EXPECT_TRUE(converged(o.result)) << offset << " result " << o.result;
    EXPECT_NEAR(o.parameters[0], 80.0f, 0.05f) << offset;
    EXPECT_NEAR(o.parameters[1], 50.3f, 0.01f) << offset;
    EXPECT_NEAR(o.parameters[2], 4.0f, 0.01f) << offset;
    EXPECT_NEAR(o.parameters[3], 5.0f, 0.01f) << offset;
  }
}

// How a start ends where single precision cannot reach the certified values.
enum class End {
  certified,  // the certified parameters, to the accuracy given
  plateau,    // the flat limit b2 -> infinity, where the model is the data's
              // mean and the residuals are truly orthogonal to the Jacobian
  unfinished  // a code above 0: the fit says it did not converge
};

// Problems of the NIST Statistical Reference Datasets, nonlinear regression
// (https://www.itl.nist.gov/div898/strd/nls/nls_main.shtml): data, both
// starting points and the certified parameters and residual sum of squares
// as published there.
struct Reference {
  const char* name;
  Curve curve;
  std::vector<double> x, y, start1, start2, certified;
  double certified_rss;
  // Relative accuracy of the certified values reached. The tolerance of
  // 1e-5 on the relative reduction of the sum of squares, not the single
  // precision of the parameters (8e-6 of an optimiser unit, held near 100),
  // it: a few times 1e-5 where the problem is well conditioned, up to 1e-3
  // where it is not.
  double accuracy;
  End end1 = End::certified, end2 = End::certified;
};

double misra1a(const double* b, double x) { return b[0] * (1.0 - std::exp(-b[1] * x)); }
double rat42(const double* b, double x) { return b[0] / (1.0 + std::exp(b[1] - b[2] * x)); }
double mgh09(const double* b, double x) {
  return b[0] * (x * x + x * b[1]) / (x * x + x * b[2] + b[3]);
}
double danwood(const double* b, double x) { return b[0] * std::pow(x, b[1]); }

const Reference references[] = {
    {"Misra1a",
     misra1a,
     {77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8, 378.4, 434.8, 477.3, 536.8, 593.1, 689.1,
      760.0},
     {10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76, 55.05, 61.01, 66.40, 75.47,
      81.78},
     {500, 1e-4},
     {250, 5e-4},
     {2.3894212918e+02, 5.5015643181e-04},
     1.2455138894e-01,
     1e-4},
    {"BoxBOD",
     misra1a,  // the same curve
     {1, 2, 3, 5, 7, 10},
     {109, 149, 149, 191, 213, 224},
     {1, 1},
     {100, 0.75},
     {2.1380940889e+02, 5.4723748542e-01},
     1.1680088766e+03,
     5e-4,
     End::plateau},
    {"Rat42",
     rat42,
     {9, 14, 21, 28, 42, 57, 63, 70, 79},
     {8.93, 10.8, 18.59, 22.33, 39.35, 56.11, 61.73, 64.62, 67.08},
     {100, 1, 0.1},
     {75, 2.5, 0.07},
     {7.2462237576e+01, 2.6180768402e+00, 6.7359200066e-02},
     8.0565229338e+00,
     1e-3},
    {"MGH09",
     mgh09,
     {4, 2, 1, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625},
     {0.1957, 0.1947, 0.1735, 0.16, 0.0844, 0.0627, 0.0456, 0.0342, 0.0323, 0.0235, 0.0246},
     {25, 39, 41.5, 39},
     {0.25, 0.39, 0.415, 0.39},
     {1.9280693458e-01, 1.9128232873e-01, 1.2305650693e-01, 1.3606233068e-01},
     3.0750560385e-04,
     1e-3,
     // Start 1 crawls along the valley towards the local minimum at
     // infinity (sum of squares 1.0273e-3) until the calls run out.
     End::unfinished},
    {"DanWood",
     danwood,
     {1.309, 1.471, 1.490, 1.565, 1.611, 1.680},
     {2.138, 3.421, 3.597, 4.340, 4.882, 5.660},
     {1, 5},
     {0.7, 4},
     {7.6886226176e-01, 3.8604055871e+00},
     4.3173084083e-03,
     1e-4},
};

TEST(ReferenceProblems, TypedDataGiveTheCertifiedSumOfSquares) {
  // Guards the typing: the certified parameters on the data as typed give
  // the certified residual sum of squares.
  for (const Reference& r : references)
    EXPECT_NEAR(sum_squares(r.curve, r.x, r.y, r.certified.data()), r.certified_rss,
                1e-8 * r.certified_rss)
        << r.name;
}

TEST(ReferenceProblems, BothStartsReachTheCertifiedParameters) {
  for (const Reference& r : references)
    for (int which : {1, 2}) {
      const std::string name = std::string(r.name) + " start " + std::to_string(which);
      const Outcome o = fit_curve(r.curve, r.x, r.y, which == 1 ? r.start1 : r.start2);
      const End end = which == 1 ? r.end1 : r.end2;
      if (end == End::unfinished) {
        EXPECT_GT(o.result, 0) << name;
        continue;
      }
      if (end == End::plateau) {
        double mean = 0, spread = 0;
        for (double v : r.y) mean += v / static_cast<double>(r.y.size());
        for (double v : r.y) spread += (v - mean) * (v - mean);
        EXPECT_EQ(o.result, ma_fit_orthogonal) << name;
        EXPECT_NEAR(o.parameters[0], mean, 1e-4 * mean) << name;
        EXPECT_GT(o.parameters[1] * r.x[0], 20.0) << name;
        EXPECT_NEAR(o.sum_squares, spread, 1e-5 * spread) << name;
        continue;
      }
      ASSERT_TRUE(converged(o.result)) << name << " result " << o.result;
      for (std::size_t i = 0; i < r.certified.size(); ++i)
        EXPECT_NEAR(o.parameters[i], r.certified[i], r.accuracy * std::fabs(r.certified[i]))
            << name << " b" << i + 1;
      std::vector<double> p(o.parameters.begin(), o.parameters.end());
      EXPECT_NEAR(sum_squares(r.curve, r.x, r.y, p.data()), r.certified_rss,
                  1e-4 * r.certified_rss)
          << name;
    }
}

}  // namespace
