/*
 * Letters drawn as filled polygons are checked by catching the polygons on their way to the
 * window. The fixture installs a copy of the test window whose fill routine stores each polygon in
 * kept_areas, and sets up coordinates that pass through unchanged, so the stored points can be
 * compared with the letter's own. That list is shared by all the tests and has to be emptied
 * before each drawing that is counted.
 */
#include "plot/banner_letters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/plot/drawing_fixture.h"
#include "tests/support/capture.h"

namespace {

struct KeptArea {
  std::vector<float> x, y;
};
std::vector<KeptArea> kept_areas;

// The device is static because its address is handed to dg_replace_device and must outlive the
// call.
const DgDevice& area_keeping_window() {
  static const DgDevice device = [] {
    DgDevice d = keeping_window();
    d.fillarea = [](int n, const float* x, const float* y, int&) {
      // The points are copied, so the record does not depend on the caller's arrays after the
      // call.
      kept_areas.push_back({std::vector<float>(x, x + n), std::vector<float>(y, y + n)});
      return 0;
    };
    return d;
  }();
  return device;
}

class BannerLetters : public Drawing {
 protected:
  void SetUp() override {
    Drawing::SetUp();
    dg_replace_device(dg_class_x11, &area_keeping_window());
    // Page units drawn straight through.
    dg_datawindow(0, 0, 1, 1, status);
    dg_viewport(0, 0, 1, 1, status);
    kept_areas.clear();
  }
};

TEST_F(BannerLetters, AdvancesAddUpAndPolygonsAreScaledFromTheOrigin) {
  gs_set_char_scaling(1.0f, 1.0f, status);
  float x = 0.0f;
  for (const char* l : {"v", "e", "n", "s", "o"}) gs_draw_character(l, x, 0.0f, status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_NEAR(x, 2.3f, 1e-5f);
  EXPECT_EQ(kept_areas.size(), 1u + 2u + 2u + 1u + 2u);

  // The letter "l" alone: one polygon at (x + sx u, y + sy v).
  kept_areas.clear();
  // Widths and heights scale separately. A point 0.2 right and 0.9 up lands at 1 + 0.5 * 0.2 = 1.1
  // and 3 + 2 * 0.9 = 4.8, and the advance of 0.3 becomes 0.15. The blanks after the l change
  // nothing.
  gs_set_char_scaling(0.5f, 2.0f, status);
  x = 1.0f;
  gs_draw_character("l  ", x, 3.0f, status);
  ASSERT_EQ(kept_areas.size(), 1u);
  const std::vector<float> ex = {1.1f, 1.0f, 1.1f, 1.05f}, ey = {3.0f, 3.4f, 4.8f, 3.4f};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(kept_areas[0].x[i], ex[i], 1e-5f);
    EXPECT_NEAR(kept_areas[0].y[i], ey[i], 1e-5f);
  }
  EXPECT_NEAR(x, 1.15f, 1e-5f);
  float sx = 0, sy = 0;
  gs_inq_char_scaling(sx, sy, status);
  EXPECT_EQ(sx, 0.5f);
  EXPECT_EQ(sy, 2.0f);
}

TEST_F(BannerLetters, UnavailableUnknownAndChi) {
  gs_set_char_scaling(1.0f, 1.0f, status);
  struct Case {
    const char* letter;
    bool warned;
    std::size_t polygons;
    float advance;
  };
  // Only the lower case letters without a shape give a warning. Other unknown texts are passed
  // over silently, and neither kind moves x.
  const Case cases[] = {
      {"a", true, 0, 0},   {"z", true, 0, 0},  {"A", false, 0, 0},
      {" ", false, 0, 0},  {"ab", false, 0, 0}, {"zel", false, 2, 0.6f},
      {"2", false, 1, 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    kept_areas.clear();
    float x = 0.0f;
    const std::string text = capture_stdout([&] { gs_draw_character(c.letter, x, 0.0f, status); });
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(text.find("WARNING: Letter not available") != std::string::npos, c.warned) << text;
    EXPECT_EQ(kept_areas.size(), c.polygons);
    EXPECT_NEAR(x, c.advance, 1e-6f);
  }
}

// With zero scaling the polygons are still sent, but all their points fall on the origin and x
// does not advance.
TEST_F(BannerLetters, UnsetScalingCollapsesEveryLetterToItsOrigin) {
  gs_set_char_scaling(0.0f, 0.0f, status);
  float x = 0.25f;
  gs_draw_character("b", x, 0.5f, status);
  EXPECT_EQ(x, 0.25f);
  ASSERT_EQ(kept_areas.size(), 2u);
  for (const KeptArea& a : kept_areas)
    for (std::size_t i = 0; i < a.x.size(); ++i) {
      EXPECT_EQ(a.x[i], 0.25f);
      EXPECT_EQ(a.y[i], 0.5f);
    }
}

}  // namespace
