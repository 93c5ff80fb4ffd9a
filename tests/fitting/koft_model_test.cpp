// The multiple 1-D fit model: each feature against its closed form (the
// Voigtian against a direct convolution), the codes and names the builders
// give, the output units and the capacity limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fitting/koft_model.h"
#include "tests/support/status_helpers.h"

namespace {

// Length of the axis and row arrays. The helpers and loops share it, so the features' centres must
// stay well inside 0 to 60. Element i, counted from 1, is compared at pixel coordinate i - 0.5, so
// the row covers 0.5 to 59.5.
constexpr int koft_n = 60;

// X values for the row, with `start` on the first element. Peaks, decays and sinusoids are checked
// against pixel coordinates, not against these values: with start 0 and step 1, element 1 has X 0
// but is compared at 0.5. Only the polynomial's expected values depend on X.
std::vector<float> koft_axis(float start, float step) {
  std::vector<float> x(koft_n);
  for (int i = 0; i < koft_n; ++i) x[i] = start + step * static_cast<float>(i);
  return x;
}

// One feature of the model added to a row filled with `fill` over s..e.
std::vector<float> koft_row_of(const VsoKoftModel& m, int feature, int s, int e,
                               const std::vector<float>& x, int order = 0, float xmin = 0.0f,
                               float xmax = 1.0f, float fill = 0.0f) {
  std::vector<float> row(koft_n, fill);
  int status = good_status();
  vso_1dfeature(1.0f, feature, 0, m.fitted.data(), m.info.data(), m.num_params, koft_n, s, e,
                order, xmin, xmax, x.data(), row.data(), status);
  EXPECT_EQ(status, st_good_value);
  return row;
}

// A model holding a single feature, with unit scales so that scaling plays no part in the
// comparisons. The builder gets bare pointers and no length, so `values` must hold as many entries
// as the type has parameters: four for a Voigtian, three for the other types used here. The check
// is EXPECT because ASSERT cannot be used in a function that returns a value.
VsoKoftModel koft_one(int type, std::vector<float> values) {
  VsoKoftModel m;
  const std::vector<float> scales(values.size(), 1.0f);
  EXPECT_TRUE(vso_koft_append_feature(m, type, values.data(), scales.data()));
  return m;
}

TEST(KoftModel, PeaksDecaysAndSinusoidsFollowTheirFormulas) {
  const auto x = koft_axis(0.0f, 1.0f);
  struct Case {
    const char* name;
    int type;
    std::vector<float> values;
    // A plain function pointer accepts only lambdas without captures, so each formula repeats the
    // numbers in `values`. Change both together.
    double (*expected)(double);
  };
  const Case cases[] = {
      {"gaussian", vso_koft_gaussian, {30.0f, 8.0f, 3.0f},
       [](double t) {
         // The Gaussian is cut at 5 standard deviations, here 15 pixels. The step there is about 8
         // exp(-12.5) = 3e-5, far below the tolerance.
         return std::fabs(t - 30.0) > 15.0 ? 0.0 : 8.0 * std::exp(-0.5 * std::pow((t - 30.0) / 3.0, 2));
       }},
      {"lorentzian, its tails beyond 15 half widths too", vso_koft_lorentzian, {25.0f, 5.0f, 2.0f},
       [](double t) { return 5.0 / (1.0 + std::pow((t - 25.0) / 2.0, 2)); }},
      {"decay on both sides of its start", vso_koft_exp_decay, {20.0f, 4.0f, 5.0f},
       [](double t) { return 4.0 * std::exp(-(t - 20.0) * std::log(2.0) / 5.0); }},
      {"sinusoid", vso_koft_sinusoid, {10.0f, 2.0f, 16.0f},
       [](double t) { return 2.0 * std::cos(2.0 * 3.1415925 * (t - 10.0) / 16.0); }},
  };
  for (const Case& c : cases) {
    const auto row = koft_row_of(koft_one(c.type, c.values), 1, 1, koft_n, x);
    for (int i = 1; i <= koft_n; ++i) {
      const double t = i - 0.5;
      const double want = c.expected(t);
      // The tolerance is absolute up to a magnitude of 1 and relative above it. The decay needs
      // this: before its start it keeps growing, to 4 * 2^3.9 = 59.7 at 0.5, where 0.12 is
      // allowed.
      EXPECT_NEAR(row[i - 1], want, 2e-3 * std::max(1.0, std::fabs(want))) << c.name << " i=" << i;
    }
  }
}

TEST(KoftModel, VoigtianMatchesADirectConvolution) {
  const auto x = koft_axis(0.0f, 1.0f);
  const double centre = 30.2, sigma = 2.0, gamma = 1.5, height = 10.0;
  const auto row = koft_row_of(koft_one(vso_koft_voigtian, {30.2f, 10.0f, 2.0f, 1.5f}), 1, 1,
                               koft_n, x);
  // Slow direct convolution of a unit Gaussian and a Lorentzian.
  auto convolved = [&](double t) {
    double sum = 0.0;
    // About 40000 steps reaching 20 standard deviations to each side, fine enough for the 1e-3
    // comparison below.
    const double h = 0.002;
    for (double u = -40.0; u <= 40.0; u += h) {
      const double g = std::exp(-0.5 * u * u / (sigma * sigma));
      const double d = t - centre - u;
      sum += g * gamma / (gamma * gamma + d * d) * h;
    }
    return sum;
  };
  // Dividing by the value at the centre makes the parameter 10 the height of the peak itself, and
  // cancels the normalising factors that the sum leaves out.
  const double peak = convolved(centre);
  // Every third element is enough, as each one costs a full convolution.
  for (int i = 1; i <= koft_n; i += 3) {
    const double want = height * convolved(i - 0.5) / peak;
    EXPECT_NEAR(row[i - 1], want, 1e-3 * height) << "i=" << i;
  }
}

TEST(KoftModel, DegenerateWidthsAndHeights) {
  const auto x = koft_axis(0.0f, 1.0f);
  // Standard deviation driven to 0: the Lorentzian of half width P4.
  const auto voigt = koft_row_of(koft_one(vso_koft_voigtian, {30.0f, 6.0f, 0.0f, 2.5f}), 1, 1,
                                 koft_n, x);
  const auto lorentz = koft_row_of(koft_one(vso_koft_lorentzian, {30.0f, 6.0f, 2.5f}), 1, 1,
                                   koft_n, x);
  for (int i = 0; i < koft_n; ++i) EXPECT_NEAR(voigt[i], lorentz[i], 1e-4f) << i;
  // A negative fitted height is no dip.
  const auto dip = koft_row_of(koft_one(vso_koft_gaussian, {30.0f, -3.0f, 2.0f}), 1, 1, koft_n, x);
  for (float v : dip) EXPECT_GE(v, 0.0f);
  // Element 30 lies at 29.5, half a pixel from the centre, where a dip would be deepest. The bound
  // leaves room for a tiny positive height instead of demanding exactly 0.
  EXPECT_LT(dip[29], 1e-30f);
}

TEST(KoftModel, PolynomialIsAChebyshevSeriesHeldToItsRange) {
  const auto x = koft_axis(100.0f, 2.0f);  // 100 .. 218
  VsoKoftModel m;
  const float constant[1] = {6.0f}, scale[1] = {1.0f};
  ASSERT_TRUE(vso_koft_append_polynomial(m, 0, constant, scale));
  // The constant term counts half, so 6 gives 3. The whole axis lies above the range -5 to 3,
  // which must not matter to a constant.
  for (float v : koft_row_of(m, 1, 1, koft_n, x, 0, -5.0f, 3.0f)) EXPECT_FLOAT_EQ(v, 3.0f);

  VsoKoftModel q;
  const float c[3] = {2.0f, 1.0f, 0.5f}, s[3] = {1.0f, 1.0f, 1.0f};
  ASSERT_TRUE(vso_koft_append_polynomial(q, 2, c, s));
  // Range 120..180: X of 100 and 218 lie outside and take t = -1 and +1.
  const auto row = koft_row_of(q, 1, 1, koft_n, x, 2, 120.0f, 180.0f);
  // The first term is c0 / 2 = 1. The series gives 0.5 at t = -1, 2.5 at t = +1 and 0.278 at X =
  // 140, where t = -1/3.
  auto series = [](double t) { return 1.0 + t + 0.5 * (2 * t * t - 1); };
  EXPECT_NEAR(row[0], series(-1.0), 1e-5);
  EXPECT_NEAR(row[koft_n - 1], series(1.0), 1e-5);
  EXPECT_NEAR(row[20], series((140.0 - 150.0) / 30.0), 1e-5);  // X = 140
}

TEST(KoftModel, ElementsOutsideTheRegionKeepTheirValues) {
  const auto x = koft_axis(0.0f, 1.0f);
  VsoKoftModel m = koft_one(vso_koft_exp_decay, {20.0f, 4.0f, 5.0f});
  // The region 11 to 40 counts from 1 and includes both ends. The decay is positive all over it,
  // from 14.9 down to 0.27, so each element inside must move away from -7.
  const auto row = koft_row_of(m, 1, 11, 40, x, 0, 0.0f, 1.0f, -7.0f);
  for (int i = 1; i <= koft_n; ++i)
    if (i < 11 || i > 40) EXPECT_EQ(row[i - 1], -7.0f) << i;
    else EXPECT_NE(row[i - 1], -7.0f) << i;
}

TEST(KoftModel, BuildersGiveCodesNamesAndResultNames) {
  VsoKoftModel m;
  const float v[4] = {10.0f, 5.0f, 2.0f, 1.0f}, s[4] = {1.0f, 1.0f, 0.5f, 0.5f};
  ASSERT_TRUE(vso_koft_append_feature(m, vso_koft_gaussian, v, s));
  ASSERT_TRUE(vso_koft_append_feature(m, vso_koft_lorentzian, v, s));
  ASSERT_TRUE(vso_koft_append_feature(m, vso_koft_gaussian, v, s));
  ASSERT_TRUE(vso_koft_append_feature(m, vso_koft_voigtian, v, s));
  const float c[2] = {1.0f, 2.0f};
  ASSERT_TRUE(vso_koft_append_polynomial(m, 1, c, s));
  ASSERT_EQ(m.num_params, 3 + 3 + 3 + 4 + 2);
  // Read a code from the right: two digits for the feature's place in the model, two for its type,
  // then the parameter's number within the feature, and a leading digit that selects the output
  // conversion. 20010203 is thus parameter 1 of the third feature. Names count per type instead,
  // so that feature is GAU 2.
  const std::vector<std::pair<std::string, int>> want = {
      {"GAU 1 POS", 20010201}, {"GAU 1 MAX", 20201},   {"GAU 1  SD", 10030201},
      {"LOR 1 POS", 20010302}, {"LOR 1 MAX", 20302},   {"LOR 1HWHM", 10030302},
      {"GAU 2 POS", 20010203}, {"GAU 2 MAX", 20203},   {"GAU 2  SD", 10030203},
      {"VOI 1 POS", 20010404}, {"VOI 1 MAX", 20404},   {"VOI 1  SD", 10030404},
      {"VOI 1HWHM", 10040404}, {"POL    0", 60010505}, {"POL    1", 20505}};
  for (int j = 0; j < m.num_params; ++j) {
    EXPECT_EQ(m.names[j], want[j].first) << j;
    EXPECT_EQ(m.info[j], want[j].second) << j;
  }
  // Each peak adds an integral, the Voigtian also a full width, and the polynomial nothing.
  const std::vector<std::string> results = {"GAU 1 INT", "LOR 1 INT", "GAU 2 INT", "VOI 1 INT",
                                            "VOI 1FWHM"};
  ASSERT_EQ(m.num_results, 5);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(m.result_names[r], results[r]);
  EXPECT_EQ(vso_koft_feature_type(m, 4), vso_koft_voigtian);
  EXPECT_EQ(vso_koft_feature_type(m, 5), vso_koft_polynomial);
}

TEST(KoftModel, OutputUnits) {
  // X values 10.0, 10.5, ... from element 1.
  struct Case {
    const char* name;
    int code;
    float value, expected;
  };
  // The last three arguments are the first element, its X value and the step. Position 2.5 is 2
  // pixels past the centre of element 1 at 0.5, giving 10 + 2 * 0.5 = 11. The angle's code has
  // only its leading digit set, which is enough to choose the conversion.
  const Case cases[] = {
      {"position 2.5 -> 11.0", 20010201, 2.5f, 11.0f},
      {"width times the step", 10030201, 4.0f, 2.0f},
      {"first coefficient halved", 60010501, 6.0f, 3.0f},
      {"angle in degrees", 50000000, 3.1415925f, 180.0f},
      {"height unchanged", 20201, 7.0f, 7.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(vso_koft_output_value(c.value, c.code, 1, 10.0f, 0.5f), c.expected, 1e-4f)
        << c.name;
  // From a later first element the position counts from it.
  EXPECT_NEAR(vso_koft_output_value(12.5f, 20010201, 11, 15.0f, 0.5f), 15.0f + 0.5f * 2.0f, 1e-5f);
}

TEST(KoftModel, CapacityIsRefusedNotOverrun) {
  VsoKoftModel m;
  std::vector<float> c(100, 1.0f);
  // Order 99 would need 100 coefficients, one more than two digits can number. A refused append
  // must leave the model as it was.
  EXPECT_FALSE(vso_koft_append_polynomial(m, 99, c.data(), c.data()));
  EXPECT_EQ(m.num_params, 0);
  EXPECT_TRUE(vso_koft_append_polynomial(m, 98, c.data(), c.data()));
  EXPECT_EQ(m.num_params, 99);
  // The last coefficient is still addressed by its two-digit number.
  EXPECT_EQ(m.info[98], 99 * 10000 + 500 + 1);

  VsoKoftModel full;
  const float v[4] = {1, 1, 1, 1};
  int added = 0;
  while (vso_koft_append_feature(full, vso_koft_voigtian, v, v)) ++added;
  // Four parameters and two results per Voigtian fill the model at 200 and 100.
  EXPECT_EQ(added, 50);  // 200 parameters
  EXPECT_EQ(full.num_params, 200);
  EXPECT_FALSE(vso_koft_append_feature(full, vso_koft_gaussian, v, v));
  EXPECT_FALSE(vso_koft_append_polynomial(full, 0, v, v));
  EXPECT_EQ(full.num_params, 200);
  EXPECT_EQ(full.num_results, 100);
}

}  // namespace

namespace {

TEST(KoftModel, FeaturesTheFittedValuesLeaveOutOfTheModel) {
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    int type;
    std::vector<float> values;
    std::string expected;  // "" when the feature stays in the model
  };
  // The floor for a height lies between 1e-37 and 1e-36. A Voigtian stays as long as one of its
  // two widths remains, and 5e-11 already counts as gone.
  const Case cases[] = {
      {"a sound Gaussian", vso_koft_gaussian, {30.0f, 8.0f, 3.0f}, ""},
      {"a height driven below zero", vso_koft_gaussian, {30.0f, -3.0f, 3.0f}, "GAU 1 height"},
      {"a height at the floor", vso_koft_lorentzian, {30.0f, 1e-37f, 3.0f}, "LOR 1 height"},
      {"a height just above the floor", vso_koft_lorentzian, {30.0f, 1e-36f, 3.0f}, ""},
      {"a height that is not a number", vso_koft_gaussian, {30.0f, nan, 3.0f}, "GAU 1 height"},
      {"a half width of 0", vso_koft_lorentzian, {30.0f, 8.0f, 0.0f}, "LOR 1 width"},
      {"a height and a width gone: the height is named", vso_koft_gaussian,
       {30.0f, -1.0f, -1.0f}, "GAU 1 height"},
      {"a Voigtian without its Gaussian width is a Lorentzian", vso_koft_voigtian,
       {30.0f, 8.0f, 0.0f, 2.0f}, ""},
      {"a Voigtian without its Lorentzian width is a Gaussian", vso_koft_voigtian,
       {30.0f, 8.0f, 2.0f, 0.0f}, ""},
      {"a Voigtian whose widths have both dropped out", vso_koft_voigtian,
       {30.0f, 8.0f, 5e-11f, 0.0f}, "VOI 1 width"},
      {"a decay's half-life", vso_koft_exp_decay, {30.0f, 8.0f, -2.0f}, "EXP 1 half-life"},
      {"a sinusoid's amplitude", vso_koft_sinusoid, {30.0f, -2.0f, 16.0f}, "TRI 1 amplitude"},
      {"a sinusoid's period", vso_koft_sinusoid, {30.0f, 2.0f, 0.0f}, "TRI 1 period"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VsoKoftModel m = koft_one(c.type, c.values);
    // A polynomial beside it never vanishes, whatever its coefficients.
    const float zero[1] = {0.0f}, unit[1] = {1.0f};
    ASSERT_TRUE(vso_koft_append_polynomial(m, 0, zero, unit));
    const std::vector<VsoKoftVanished> gone = vso_koft_vanished(m, m.fitted.data());
    if (c.expected.empty()) {
      EXPECT_TRUE(gone.empty());
      continue;
    }
    // Also guards gone[0]. A feature is reported once even when both its height and its width have
    // gone.
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].feature + " " + gone[0].what, c.expected);
  }
}

}  // namespace
