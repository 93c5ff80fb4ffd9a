// The intensity range taken from two clicks on the colour bar, against
// values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "display/intensity_scaling.h"

namespace {

TEST(ColourBarRange, ClicksGiveThePartOfTheBarBetweenThem) {
  struct Case {
    const char* name;
    bool logarithmic;
    float a, b;               // page x of the two clicks; the bar spans 0.1..0.5
    float minimum, maximum;   // the range shown
    float new_minimum, new_maximum;
  };
  const Case cases[] = {
      {"ends of the bar keep the range", false, 0.1f, 0.5f, 10.0f, 90.0f, 10.0f, 90.0f},
      {"either order", false, 0.5f, 0.1f, 10.0f, 90.0f, 10.0f, 90.0f},
      {"middle half", false, 0.2f, 0.4f, 0.0f, 400.0f, 100.0f, 300.0f},
      {"negative range", false, 0.3f, 0.1f, -50.0f, -10.0f, -50.0f, -30.0f},
      // Decades 1e-3..1e3 for a minimum of 0 under 500 (the minimum made
      // usable for logarithms): the middle of the bar is 1.
      {"logarithmic from zero", true, 0.1f, 0.3f, 0.0f, 500.0f, 0.001f,
       std::pow(10.0f, -3.0f + 0.5f * (std::log10(500.0f) + 3.0f))},
      {"logarithmic nothing above zero", true, 0.1f, 0.5f, -5.0f, 0.0f, 1.0e-10f, 1.0e-9f},
      {"logarithmic equal limits widened", true, 0.1f, 0.5f, 10.0f, 10.0f, 5.0f, 20.0f},
      {"logarithmic decades", true, 0.2f, 0.4f, 1.0f, 10000.0f, 10.0f, 1000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float minimum = c.minimum, maximum = c.maximum;
    vso_cal_barrange(c.logarithmic, c.a, c.b, 0.1f, 0.5f, minimum, maximum);
    EXPECT_NEAR(minimum, c.new_minimum, 1.0e-4f * (std::fabs(c.new_minimum) + 1.0e-9f) + 1.0e-12f);
    EXPECT_NEAR(maximum, c.new_maximum, 1.0e-4f * std::fabs(c.new_maximum) + 1.0e-12f);
  }
}

}  // namespace
