// The flat field of a series turned into multipliers: inverse, scaling and
// the limit that applies only when the flat field held zeros.
#include <gtest/gtest.h>

#include <vector>

#include "series/series_corrections.h"

namespace {

struct SeriesFlatCase {
  const char* what;
  std::vector<float> flat;
  bool scale;
  float scaler;
  bool zeros;
  std::vector<float> multipliers;
};

TEST(SeriesFlatField, MultipliersFromTheFlatField) {
  const SeriesFlatCase cases[] = {
      {"a zero is limited to the maximum", {2.0f, 0.0f, 0.5f}, false, 1000.0f, true,
       {0.5f, 10.0f, 2.0f}},
      {"the limit acts after the scaling, on every element", {2.0f, 0.0f, 0.5f}, true, 1000.0f,
       true, {10.0f, 10.0f, 10.0f}},
      {"without zeros there is no limit", {2.0f, 4.0f, 0.5f}, true, 1000.0f, false,
       {500.0f, 250.0f, 2000.0f}},
  };
  for (const SeriesFlatCase& c : cases) {
    // One row of three, in rows of four: the spare element is not touched.
    std::vector<float> flat = c.flat;
    flat.push_back(-7.0f);
    EXPECT_EQ(vso_fs_invert_flat(3, 1, 4, flat.data()), c.zeros) << c.what;
    vso_fs_limit_flat(3, 1, 4, c.scale, c.scaler, c.zeros, 10.0f, flat.data());
    std::vector<float> expected = c.multipliers;
    expected.push_back(-7.0f);
    EXPECT_EQ(flat, expected) << c.what;
  }
}

}  // namespace
