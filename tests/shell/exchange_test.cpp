/*
 * Checks that vso_exchange trades the current data set with the memory by swapping addresses in
 * the global vso_com_arrays and the matching descriptive fields of the shell state, without moving
 * a pixel. The fixture first points the global at its own small vectors and gives the two sides
 * different titles, regions and pixel sizes, so that a swapped field can be told from one left
 * alone. The tests then look at one exchange, at two in a row, and at array sizes below 1, where
 * an error code is expected and nothing may have moved.
 */
#include "services/exchange.h"

#include <gtest/gtest.h>

#include <vector>

#include "services/status.h"
#include "shell/program_arrays.h"
#include "shell/shell_state.h"

namespace {

struct ExchangeFixture : ::testing::Test {
  std::vector<float> data = std::vector<float>(6, 1.0f), memory = std::vector<float>(6, 2.0f);
  std::vector<float> xa = std::vector<float>(3), ya = std::vector<float>(2);
  std::vector<float> mxa = std::vector<float>(3), mya = std::vector<float>(2);
  std::vector<float> var = std::vector<float>(6), mvar = std::vector<float>(6);
  bool* mask = reinterpret_cast<bool*>(this);  // only its address matters
  VsoShellState s;

  void SetUp() override {
    VsoComArrays& a = vso_com_arrays;
    a.memory.mask = mask;
    // Both sides have arrays of 3 x 2 = 6 elements, the length of the data and variance vectors.
    a.memory.xmaxdat = 3;
    a.memory.ymaxdat = 2;
    a.current.data = data.data();
    a.memory.data = memory.data();
    a.current.x_axis = xa.data();
    a.current.y_axis = ya.data();
    a.memory.x_axis = mxa.data();
    a.memory.y_axis = mya.data();
    a.current.variances = var.data();
    a.memory.variances = mvar.data();
    a.current.mask = mask;
    s.current.xmaxdat = 3;
    s.current.ymaxdat = 2;
    s.current.xnumdat = 3;
    s.current.ynumdat = 2;
    s.current.xstrelm = 1, s.current.ystrelm = 1, s.current.xendelm = 3, s.current.yendelm = 2;
    s.current.title = "current";
    s.current.xlabel = "x";
    s.memory.title = "a longer memory title";
    s.memory.xlabel = "mx";
    // The memory describes 2 x 1 elements with the single pixel (2, 1) as its region, against the
    // full 3 x 2 of the current data.
    s.memory.xnumdat = 2, s.memory.ynumdat = 1;
    s.memory.xstrelm = 2, s.memory.ystrelm = 1, s.memory.xendelm = 2, s.memory.yendelm = 1;
    s.current.x_pixel_size = 1.0e-4f;
    s.memory.x_pixel_size = 5.0e-5f;
    s.current.defined = true;
    s.memory.defined = false;
  }
  // The arrays are global and point into vectors that die with the fixture, so they are cleared
  // before the next test can see stale addresses.
  void TearDown() override { vso_com_arrays = VsoComArrays{}; }

  void exchange(int& status) { vso_exchange(s.current, s.memory, status); }
};

TEST_F(ExchangeFixture, SwapsTheDataSetsByAddress) {
  int status = st_good_value;
  exchange(status);
  ASSERT_EQ(status, st_good_value);
  const VsoComArrays& a = vso_com_arrays;
  EXPECT_EQ(a.current.data, memory.data());
  EXPECT_EQ(a.memory.data, data.data());
  EXPECT_EQ(a.current.x_axis, mxa.data());
  EXPECT_EQ(a.memory.y_axis, ya.data());
  EXPECT_EQ(a.current.variances, mvar.data());
  EXPECT_EQ(a.current.mask, mask);  // the mask belongs to the positions
  EXPECT_EQ(data[0], 1.0f);         // nothing copied
  EXPECT_EQ(s.current.xnumdat, 2);
  EXPECT_EQ(s.memory.xnumdat, 3);
  EXPECT_EQ(s.current.xstrelm, 2);
  EXPECT_EQ(s.memory.yendelm, 2);
  EXPECT_EQ(s.current.title, "a longer memory title");
  EXPECT_EQ(s.memory.title, "current");
  EXPECT_EQ(s.memory.xlabel, "x");
  EXPECT_EQ(s.current.x_pixel_size, 5.0e-5f);
  EXPECT_FALSE(s.current.defined);
  EXPECT_TRUE(s.memory.defined);
  EXPECT_EQ(s.current.xmaxdat, 3);
}

// An exchange is its own inverse: the second one must bring back the addresses, counts, titles and
// flags that SetUp gave.
TEST_F(ExchangeFixture, TwiceRestoresEverything) {
  int status = st_good_value;
  exchange(status);
  exchange(status);
  EXPECT_EQ(vso_com_arrays.current.data, data.data());
  EXPECT_EQ(vso_com_arrays.memory.variances, mvar.data());
  EXPECT_EQ(s.current.xnumdat, 3);
  EXPECT_EQ(s.memory.xstrelm, 2);
  EXPECT_EQ(s.current.title, "current");
  EXPECT_EQ(s.memory.title, "a longer memory title");
  EXPECT_EQ(s.memory.x_pixel_size, 5.0e-5f);
  EXPECT_TRUE(s.current.defined);
}

TEST_F(ExchangeFixture, BadDimensionsSwapNothing) {
  struct Case {
    const char* name;
    int xmaxdat, ymaxdat, code;
  };
  // One size is bad in each row, so the code tells which was refused: st_mod_vso + 1 for x, + 2
  // for y.
  for (const Case c :
       {Case{"x below 1", 0, 2, st_mod_vso + 1}, Case{"y below 1", 3, 0, st_mod_vso + 2}}) {
    s.current.xmaxdat = c.xmaxdat;
    s.current.ymaxdat = c.ymaxdat;
    int status = st_good_value;
    st_def_system(status);
    exchange(status);
    EXPECT_EQ(status, c.code) << c.name;
    EXPECT_EQ(vso_com_arrays.current.data, data.data()) << c.name;
    EXPECT_EQ(s.current.title, "current") << c.name;
  }
}

}  // namespace
