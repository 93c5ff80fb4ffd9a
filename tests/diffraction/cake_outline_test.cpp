// The cake outline is drawn in the inverse colour: removing it means
// drawing the very same elements again, so the outline drawn last must be
// repeated element for element before a new one, and only while it is on
// the display.
#include <functional>
#include <string>
#include <vector>

#include "diffraction/integration/cake_region.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"
#include "tests/graphics/kernel_fixture.h"

namespace {

struct Sector {
  float start, end, inner, outer;
};
constexpr Sector part{0.0f, 1.0f, 1e-3f, 3e-3f};            // two edges, two arcs
constexpr Sector whole{0.5f, 0.5f + 6.283185f, 0.0f, 2e-3f};  // one edge, one arc

class CakeOutline : public KernelTest {
 public:
  void SetUp() override {
    KernelTest::SetUp();
    // With no window nothing is on the display: the kept outline goes.
    draw(false, part);
    open_active(1, 11);
    // Colour number n at device index 100 + n.
    for (int n = 1; n <= 15; ++n) gs_db_colours.index[static_cast<std::size_t>(n - 1)] = 100 + n;
    gs_set_dddr(0.0f, 0.0f, 100.0f, 100.0f, status);
    device_log.clear();
  }
  void draw(bool erase, const Sector& s) {
    vso_draw_cake(erase, 1e-4f, 1e-4f, 50.0f, 50.0f, s.start, s.end, s.inner, s.outer, status);
  }
  // The point counts of the polylines drawn since the log was cleared: 2 a
  // radial edge, 101 an arc.
  std::vector<int> lines() const {
    std::vector<int> n;
    for (const std::string& e : device_log)
      if (e.rfind("10 polyline ", 0) == 0) n.push_back(std::stoi(e.substr(12)));
    return n;
  }
};

TEST_F(CakeOutline, EraseRepeatsTheOutlineDrawnLast) {
  struct Case {
    const char* name;
    std::function<void(CakeOutline&)> before;
    bool erase;
    Sector sector;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"a sector: both edges, inner and outer arc", nullptr, false, part, {2, 2, 101, 101}},
      {"the whole circle from the centre: one edge, the outer arc", nullptr, false, whole,
       {2, 101}},
      {"erase with nothing drawn before removes nothing", nullptr, true, part,
       {2, 2, 101, 101}},
      {"erase removes the last outline first",
       [](CakeOutline& t) { t.draw(false, part); }, true, whole, {2, 2, 101, 101, 2, 101}},
      {"after an image redraw no erase: only the new outline",
       [](CakeOutline& t) { t.draw(false, part); }, false, whole, {2, 101}},
      {"the last of several outlines is the one removed",
       [](CakeOutline& t) {
         t.draw(false, part);
         t.draw(true, whole);
       },
       true, part, {2, 101, 2, 2, 101, 101}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.before) c.before(*this);
    device_log.clear();
    draw(c.erase, c.sector);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(lines(), c.expected);
    // Every element in the inverse colour (number 15): the only line colour
    // set, and set before the first element unless it was set already.
    int inverse = 0, other = 0;
    for (const std::string& e : device_log)
      if (e.rfind("10 linecolour ", 0) == 0) (e == "10 linecolour 115" ? inverse : other) += 1;
    EXPECT_EQ(other, 0);
    if (!c.before) {
      EXPECT_GE(inverse, 1);
    }
    EXPECT_TRUE(vso_inq_cake_outline().drawn);
  }
}

TEST_F(CakeOutline, NothingIsDrawnWithoutAnImage) {
  gs_set_dddr(0.0f, 0.0f, 100.0f, 100.0f, status);
  draw(false, part);
  ASSERT_TRUE(vso_inq_cake_outline().drawn);
  int s = st_good_value;
  dg_close_wk(1, s);
  device_log.clear();
  draw(true, whole);
  EXPECT_EQ(status, st_good_value);
  EXPECT_TRUE(lines().empty());
  EXPECT_FALSE(vso_inq_cake_outline().drawn);
}

}  // namespace
