// The part of a region of interest inside a distortion function's valid
// region: pixel limits through the region's own axis values, the warning
// when the region reaches outside, and limits on pixel edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detector/spline/valid_region.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

struct ValidCase {
  const char* name;
  float step;                      // axis value of pixel i: (i - 0.5) * step
  int defined;                     // axis values defined; those after are 0
  int xstrelm, xendelm;            // the region (Y: 1..10 inside throughout)
  float x_min, x_max;              // valid region in X
  int xs, xe;                      // the clipped region
  bool warned;
};

TEST(SplineValidRegion, ClipsTheRegionThroughItsOwnAxisValues) {
  const ValidCase cases[] = {
      {"region wholly inside", 1.0f, 40, 3, 20, 0.0f, 30.0f, 3, 20, false},
      {"region past the upper end", 1.0f, 40, 1, 40, 0.0f, 30.0f, 1, 30, true},
      {"region below the lower end", 1.0f, 40, 1, 20, 4.0f, 30.0f, 5, 20, true},
      {"lower limit inside a pixel keeps it", 1.0f, 40, 1, 20, 4.6f, 30.0f, 5, 20, true},
      {"upper limit inside a pixel drops it", 1.0f, 40, 1, 20, 0.0f, 12.6f, 1, 12, true},
      // The axis values past the region are not defined (here 0): only the
      // region's may place the limits, or the whole region is lost.
      {"axis past the region undefined", 1.0f, 30, 1, 30, 5.0f, 35.0f, 6, 30, true},
      {"valid region beyond the region", 1.0f, 30, 1, 30, 31.0f, 35.0f, 31, 30, true},
      // 0.7 on an axis of 0.1 steps is the upper edge of pixel 7, whose
      // pixel coordinate single precision makes 6.9999995.
      {"upper limit on a pixel edge", 0.1f, 40, 1, 7, 0.0f, 7 * 0.1f, 1, 7, false},
      {"lower limit on a pixel edge", 0.1f, 40, 1, 20, 7 * 0.1f, 2.0f, 8, 20, true},
  };
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> x_axis(40, 0.0f), y_axis(40);
    for (int i = 1; i <= c.defined; ++i) x_axis[i - 1] = (static_cast<float>(i) - 0.5f) * c.step;
    for (int j = 1; j <= 40; ++j) y_axis[j - 1] = static_cast<float>(j) - 0.5f;
    VsoDistortionFunction function;
    function.x_min = c.x_min;
    function.x_max = c.x_max;
    function.y_min = 0.0f;
    function.y_max = 40.0f;
    int xs = 0, ys = 0, xe = 0, ye = 0;
    const std::string out = with_piped_stdin("", [&] {
      int s = st_good_value;
      st_def_system(s);
      vso_spline_valid_region(function, 40, 40, x_axis.data(), y_axis.data(), c.xstrelm, 1,
                              c.xendelm, 10, xs, ys, xe, ye, s);
      std::printf("[xs=%d xe=%d ys=%d ye=%d status=%d]\n", xs, xe, ys, ye, s);
    });
    char expected[96];
    std::snprintf(expected, sizeof expected, "[xs=%d xe=%d ys=1 ye=10 status=%d]", c.xs, c.xe,
                  st_good_value);
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    const bool warned =
        out.find("WARNING: Active Data Region (ADR) extends outside valid region of") !=
        std::string::npos;
    EXPECT_EQ(warned, c.warned) << out;
    if (c.warned) {
      EXPECT_NE(out.find("INFO: The valid region of the spline correction function is:"),
                std::string::npos);
    }
  }
}

}  // namespace
