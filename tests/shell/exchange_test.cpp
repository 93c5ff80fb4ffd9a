#include "shell/exchange.h"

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
    a.data = data.data();
    a.memory_data = memory.data();
    a.x_axis = xa.data();
    a.y_axis = ya.data();
    a.memory_x_axis = mxa.data();
    a.memory_y_axis = mya.data();
    a.variances = var.data();
    a.memory_variances = mvar.data();
    a.mask = mask;
    s.xmaxdat = 3;
    s.ymaxdat = 2;
    s.xnumdat = 3;
    s.ynumdat = 2;
    s.xstrelm = 1, s.ystrelm = 1, s.xendelm = 3, s.yendelm = 2;
    s.title = "current";
    s.xlabel = "x";
    s.mtitle = "a longer memory title";
    s.mxlabel = "mx";
    s.mxnumdat = 2, s.mynumdat = 1;
    s.mxstrelm = 2, s.mystrelm = 1, s.mxendelm = 2, s.myendelm = 1;
    s.x_pixel_size = 1.0e-4f;
    s.mx_pixel_size = 5.0e-5f;
    s.data_defined = true;
    s.memory_defined = false;
  }
  void TearDown() override { vso_com_arrays = VsoComArrays{}; }

  void exchange(int& status) {
    vso_exchange(s.xmaxdat, s.ymaxdat, s.xnumdat, s.ynumdat, s.title, s.xlabel, s.ylabel, s.zlabel,
                 s.variances_exist, s.data_defined, s.x_pixel_size, s.y_pixel_size, s.xstrelm,
                 s.ystrelm, s.xendelm, s.yendelm, s.mxnumdat, s.mynumdat, s.mxstrelm, s.mystrelm,
                 s.mxendelm, s.myendelm, s.mtitle, s.mxlabel, s.mylabel, s.mzlabel,
                 s.memory_defined, s.mx_pixel_size, s.my_pixel_size, status);
  }
};

TEST_F(ExchangeFixture, SwapsTheDataSetsByAddress) {
  int status = st_good_value;
  exchange(status);
  ASSERT_EQ(status, st_good_value);
  const VsoComArrays& a = vso_com_arrays;
  EXPECT_EQ(a.data, memory.data());
  EXPECT_EQ(a.memory_data, data.data());
  EXPECT_EQ(a.x_axis, mxa.data());
  EXPECT_EQ(a.memory_y_axis, ya.data());
  EXPECT_EQ(a.variances, mvar.data());
  EXPECT_EQ(a.mask, mask);   // the mask belongs to the positions
  EXPECT_EQ(data[0], 1.0f);  // nothing copied
  EXPECT_EQ(s.xnumdat, 2);
  EXPECT_EQ(s.mxnumdat, 3);
  EXPECT_EQ(s.xstrelm, 2);
  EXPECT_EQ(s.myendelm, 2);
  EXPECT_EQ(s.title, "a longer memory title");
  EXPECT_EQ(s.mtitle, "current");
  EXPECT_EQ(s.mxlabel, "x");
  EXPECT_EQ(s.x_pixel_size, 5.0e-5f);
  EXPECT_FALSE(s.data_defined);
  EXPECT_TRUE(s.memory_defined);
  EXPECT_EQ(s.xmaxdat, 3);
}

TEST_F(ExchangeFixture, TwiceRestoresEverything) {
  int status = st_good_value;
  exchange(status);
  exchange(status);
  EXPECT_EQ(vso_com_arrays.data, data.data());
  EXPECT_EQ(vso_com_arrays.memory_variances, mvar.data());
  EXPECT_EQ(s.xnumdat, 3);
  EXPECT_EQ(s.mxstrelm, 2);
  EXPECT_EQ(s.title, "current");
  EXPECT_EQ(s.mtitle, "a longer memory title");
  EXPECT_EQ(s.mx_pixel_size, 5.0e-5f);
  EXPECT_TRUE(s.data_defined);
}

TEST_F(ExchangeFixture, BadDimensionsSwapNothing) {
  struct Case {
    const char* name;
    int xmaxdat, ymaxdat, code;
  };
  for (const Case c :
       {Case{"x below 1", 0, 2, st_mod_vso + 1}, Case{"y below 1", 3, 0, st_mod_vso + 2}}) {
    s.xmaxdat = c.xmaxdat;
    s.ymaxdat = c.ymaxdat;
    int status = st_good_value;
    st_def_system(status);
    exchange(status);
    EXPECT_EQ(status, c.code) << c.name;
    EXPECT_EQ(vso_com_arrays.data, data.data()) << c.name;
    EXPECT_EQ(s.title, "current") << c.name;
  }
}

}  // namespace
