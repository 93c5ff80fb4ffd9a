// The parameter list built from a sketch of measured features: counts,
// codes, names, held flags and scale factors, and what does not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fitting/fit_model.h"
#include "fitting/model_entry.h"
#include "fitting/parameter_codes.h"
#include "services/status.h"
#include "tests/support/capture.h"

namespace {

// Checks how vso_sketch_to_model turns a sketch of features into parallel arrays of names, codes,
// values, scale factors and held flags. The build functions fill a sketch, build_model converts it
// under a chosen parameter capacity, and the tests read the arrays by position, so the order of
// features, and of parameters within a feature, is itself under test. Two limits recur: the
// capacity of the whole model and 99 parameters in one feature. A feature that breaks either one
// is dropped whole, and those that fit stay.
VsoModelSketch build_gaussians(int n) {
  VsoModelSketch s;
  s.num_peaks = n;
  for (int k = 0; k < n; ++k) {
    s.kind[k] = vso_sketch_gaussian;
    s.x_centre[k] = 10.0f + k;
    s.y_centre[k] = 20.0f;
    s.intensity[k] = 64.0f;
    // A half width of 2.354 becomes a standard deviation of 2 x 2.354 / 2.354 = 2 in the model,
    // and 4.708 becomes 4.
    s.width1[k] = 2.354f;
    s.width2[k] = 4.708f;
    s.angle[k] = 0.5f;
  }
  return s;
}

struct Built {
  VsoFitModel model;
  int status = st_good_value;
};

// The search restarts one character after each match, so overlapping occurrences count too.
std::size_t mb_count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A lower max_parameters reaches the capacity limit with a small sketch; the limit on results
// stays at vso_max_results.
Built build_model(const VsoModelSketch& s, int max_parameters = vso_max_parameters) {
  Built b;
  vso_sketch_to_model(s, max_parameters, vso_max_results, b.model, b.status);
  return b;
}

TEST(ModelBuild, NoFeatureGivesAnEmptyModel) {
  const Built b = build_model(VsoModelSketch{});
  EXPECT_EQ(b.status, st_good_value);
  EXPECT_EQ(b.model.total_params, 0);
  EXPECT_EQ(b.model.number_results, 0);
  EXPECT_EQ(b.model.shape.number_features, 0);
}

TEST(ModelBuild, APolynomialOfOrdersOneAndOneHasFourCoefficientsXFastest) {
  VsoModelSketch s;
  s.polynomial = true;
  s.x_order = s.y_order = 1;
  s.x_min = 0.5f;
  s.x_max = 63.5f;
  // c(j, i) at j + 40 i: the value tells the pair.
  s.coefficients[0] = 1.0f;                                // i 0, j 0
  s.coefficients[vso_sketch_coefficients] = 2.0f;          // i 1, j 0
  s.coefficients[1] = 3.0f;                                // i 0, j 1
  s.coefficients[1 + vso_sketch_coefficients] = -16.0f;    // i 1, j 1
  const Built b = build_model(s);
  ASSERT_EQ(b.model.total_params, 4);
  const char* names[] = {"PCH 0X 0Y", "PCH 1X 0Y", "PCH 0X 1Y", "PCH 1X 1Y"};
  const int codes[] = {12001, 22001, 32001, 42001};
  const float values[] = {1.0f, 2.0f, 3.0f, -16.0f};
  // Four times the root of the coefficient's magnitude: -16 gives 4 x 4 = 16, so the sign has to
  // go before the root is taken.
  const float scales[] = {4.0f, 4.0f * std::sqrt(2.0f), 4.0f * std::sqrt(3.0f), 16.0f};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b.model.names[i], names[i]);
    EXPECT_EQ(b.model.descriptions[i], codes[i]);
    EXPECT_EQ(b.model.values[i], values[i]);
    EXPECT_FLOAT_EQ(b.model.scales[i], scales[i]);
    EXPECT_FALSE(b.model.constraints[i]);
  }
  EXPECT_EQ(b.model.shape.number_features, 1);
  EXPECT_EQ(b.model.shape.x_order, 1);
  EXPECT_EQ(b.model.shape.y_order, 1);
  EXPECT_EQ(b.model.shape.x_max_poly, 63.5f);
}

TEST(ModelBuild, AGaussianHasSixParametersAndOneResult) {
  const Built b = build_model(build_gaussians(1));
  ASSERT_EQ(b.model.total_params, 6);
  const char* names[] = {"GAU 1 XCe", "GAU 1 YCe", "GAU 1 MAX",
                         "GAU 1 1SD", "GAU 1 2SD", "GAU 1 ANG"};
  const float values[] = {10.0f, 20.0f, 64.0f, 2.0f, 4.0f, 0.5f};
  const float scales[] = {1.0f, 1.0f, 4.0f, 1.0f, 1.0f, 0.17477f};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b.model.names[i], names[i]);
    // The code is the parameter's number within its feature x 10000, plus type x 100, plus the
    // feature's number: parameter 3 of a type 6 feature that comes first gives 30601.
    EXPECT_EQ(b.model.descriptions[i], (i + 1) * 10000 + 601);
    EXPECT_FLOAT_EQ(b.model.values[i], values[i]);
    EXPECT_FLOAT_EQ(b.model.scales[i], scales[i]);
  }
  ASSERT_EQ(b.model.number_results, 1);
  EXPECT_EQ(b.model.result_names[0], "GAU 1 INT");
}

TEST(ModelBuild, OnlyTheFirstPolarFeatureCarriesTheSymmetryCentre) {
  VsoModelSketch s;
  s.x_symmetry = 30.0f;
  s.y_symmetry = 30.0f;
  s.num_peaks = 3;
  const int kinds[] = {vso_sketch_twin, vso_sketch_polar, vso_sketch_twin};
  for (int k = 0; k < 3; ++k) {
    s.kind[k] = kinds[k];
    // 10 pixels from the symmetry centre at (30, 30): this is the radius R that turns a width in
    // pixels into an angle.
    s.x_centre[k] = 40.0f;
    s.y_centre[k] = 30.0f;
    s.intensity[k] = 100.0f;
    s.twin_intensity[k] = 4.0f;
    s.width1[k] = s.width2[k] = 2.354f;
  }
  const Built b = build_model(s);
  // Twin of type 10 (8 parameters), polar of type 8 (5), twin of type 11 (6).
  ASSERT_EQ(b.model.total_params, 19);
  EXPECT_EQ(b.model.names[0], "X-CEN SYM");
  EXPECT_EQ(b.model.descriptions[0], 11001);
  EXPECT_EQ(b.model.descriptions[1], 21001);
  EXPECT_EQ(b.model.names[2], "TPG 1 XCe");
  EXPECT_EQ(b.model.names[7], "TPG 1 MX2 ");
  EXPECT_FLOAT_EQ(b.model.values[6], 0.2f);  // 2 w2 / 2.354 / R = 2 / 10
  // Scaled from the main height, sqrt(100) / 2 = 5; the twin's own height of 4 would give 1 by the
  // same rule.
  EXPECT_FLOAT_EQ(b.model.scales[7], 5.0f);
  EXPECT_EQ(b.model.names[8], "PGa 1 XCe");
  EXPECT_EQ(b.model.descriptions[8], 10802);
  EXPECT_EQ(b.model.names[13], "TPG 2 XCe");
  // Parameter 1, type 11, feature 3. The code numbers features across all kinds, while the name
  // counts within its own kind, hence "TPG 2".
  EXPECT_EQ(b.model.descriptions[13], 11103);
  ASSERT_EQ(b.model.number_results, 5);
  const char* results[] = {"TPG 1 In1", "TPG 1 In2", "PGa 1 INT", "TPG 2 In1", "TPG 2 In2"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.model.result_names[i], results[i]);
  EXPECT_EQ(b.model.shape.number_features, 3);
}

TEST(ModelBuild, PeaksBeyondTheCapacityAreLeftOut) {
  VsoModelSketch s = build_gaussians(20);
  s.polynomial = true;
  s.x_order = 10;  // 11 x 9 = 99 coefficients, as many as one feature holds
  s.y_order = 8;
  Built b;
  const std::string out = capture_stdout([&] { b = build_model(s); });
  // 99 + 16 x 6 = 195; the 17th to 20th Gaussians do not fit, each said
  // with the limit.
  EXPECT_EQ(mb_count(out, "WARNING: Parameter array full, not enough room to store feature "
                          "parameters\n         195 parameters and 6 more: at most 200\n"),
            4u)
      << out;
  EXPECT_EQ(b.model.total_params, 195);
  EXPECT_EQ(b.model.number_results, 16);
  EXPECT_EQ(b.model.shape.number_features, 17);
  EXPECT_EQ(b.model.names[194], "GAU16 ANG");
  // The two digits from the fifth up hold the number within the feature, not the position in the
  // model: entry 195 is number 6 of the last Gaussian. Two digits are why one feature stops at 99.
  for (int i = 0; i < b.model.total_params; ++i)
    EXPECT_LE(vso_code_digits(b.model.descriptions[i], 5, 2), 99) << i;
}

TEST(ModelBuild, APolynomialOfMoreThanNinetyNineCoefficientsIsLeftOut) {
  VsoModelSketch s = build_gaussians(1);
  s.polynomial = true;
  // 10 x 10 = 100 coefficients, one too many for a feature although the model has room for 200.
  s.x_order = 9;
  s.y_order = 9;
  Built b;
  const std::string out = capture_stdout([&] { b = build_model(s); });
  EXPECT_NE(out.find("\n         100 parameters in one feature: at most 99\n"), std::string::npos)
      << out;
  EXPECT_EQ(b.model.total_params, 6);
  // The dropped polynomial leaves no gap: the Gaussian starts at index 0 and is the one feature
  // counted.
  EXPECT_EQ(b.model.shape.number_features, 1);
  EXPECT_EQ(b.model.names[0], "GAU 1 XCe");
}

VsoModelSketch build_rowline(int lowest, int highest) {
  VsoModelSketch s;
  s.x_symmetry = 32.0f;
  s.y_symmetry = 20.0f;
  s.rowline_defined = true;
  s.rowline.lowest = lowest;
  s.rowline.highest = highest;
  // Orders can be negative, so the index is shifted by vso_sketch_max_order; both limits must stay
  // within that shift. The height 100 + k tells the order.
  for (int k = lowest; k <= highest; ++k)
    s.rowline.intensities[k + vso_sketch_max_order] = 100.0f + k;
  return s;
}

TEST(ModelBuild, ARowLineHoldsItsOrdersAndOneIntensityPerOrder) {
  struct Case {
    const char* name;
    VsoModelSketch sketch;
    int max_parameters;
    int total;
    std::string last_name;
  };
  // The total is 12 leading parameters plus one per order: -10 to 10 gives 12 + 21 = 33, -43 to 43
  // gives 12 + 87 = 99, and one order more makes 100. The last case needs 33 where the capacity is
  // 32.
  const Case cases[] = {
      {"orders -10 to 10", build_rowline(-10, 10), vso_max_parameters, 33, "ROW 1I 10"},
      {"order -100 in the name", build_rowline(-100, -95), vso_max_parameters, 18, "ROW 1I-95"},
      {"87 orders, 99 parameters", build_rowline(-43, 43), vso_max_parameters, 99, "ROW 1I 43"},
      {"88 orders do not fit one feature", build_rowline(-44, 43), vso_max_parameters, 0, ""},
      {"more than the capacity left", build_rowline(-10, 10), 32, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Built b = build_model(c.sketch, c.max_parameters);
    ASSERT_EQ(b.model.total_params, c.total);
    EXPECT_EQ(b.model.number_results, 0);
    // An empty model has no entries to compare, and c.total - 1 would index before the start.
    if (c.total == 0) continue;
    EXPECT_EQ(b.model.names[0], "ROW 1 LOW ");
    EXPECT_EQ(b.model.descriptions[0], 1015001);
    // The lowest and highest order are held, since they set how many intensities follow.
    EXPECT_TRUE(b.model.constraints[0]);
    EXPECT_TRUE(b.model.constraints[1]);
    EXPECT_FALSE(b.model.constraints[2]);
    // Below the leading 20, the digits read as before: parameter 03, type 50, feature 01.
    EXPECT_EQ(b.model.descriptions[2], 20035001);
    EXPECT_EQ(b.model.descriptions[11], 50125001);
    EXPECT_EQ(b.model.names[c.total - 1], c.last_name);
    EXPECT_EQ(b.model.descriptions[c.total - 1], c.total * 10000 + 5001);
    // Index 12 is the first intensity, that of the lowest order: 90 for -10, and 0 for -100.
    EXPECT_FLOAT_EQ(b.model.values[12], 100.0f + c.sketch.rowline.lowest);
  }
  const Built asterisks = build_model(build_rowline(-100, -99));
  // The order has three columns in the name: -95 fits, -100 needs four and is shown as asterisks.
  EXPECT_EQ(asterisks.model.names[12], "ROW 1I***");
}

}  // namespace
