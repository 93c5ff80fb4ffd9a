// The cake command's kernel without its forms: a request re-binned into the
// memory with its axes, title and region, and the requests the memory cannot
// hold refused with the memory as it was.
#include "diffraction/integration/cake_integration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "services/status.h"

namespace {

constexpr int side = 40;

// A uniform image of side x side pixels of 100 microns, the beam at its
// centre, and memory arrays of `mx` x `my` filled with -7.
struct CakeIntoMemory {
  std::vector<float> data = std::vector<float>(std::size_t(side) * side, 1.0f);
  std::vector<float> x = std::vector<float>(side), y = std::vector<float>(side);
  std::vector<float> out, ox, oy;
  VsoDataSet current, memory;
  VsoGeometry geometry;
  VsoScanRequest request;
  CakeIntoMemory(int mx, int my)
      : out(std::size_t(mx) * my, -7.0f), ox(std::size_t(mx), -1.0f), oy(std::size_t(my), -1.0f) {
    for (int i = 0; i < side; ++i) x[i] = y[i] = i + 0.5f;
    current.data = data.data();
    current.x_axis = x.data();
    current.y_axis = y.data();
    current.xmaxdat = current.ymaxdat = side;
    current.xendelm = current.yendelm = side;
    current.xnumdat = current.ynumdat = side;
    current.title = "flat";
    memory.data = out.data();
    memory.x_axis = ox.data();
    memory.y_axis = oy.data();
    memory.xmaxdat = mx;
    memory.ymaxdat = my;
    geometry.distance = 0.1f;
    geometry.wavelength = 1.0e-10f;
    geometry.x_beam = geometry.y_beam = 20.0f;
    geometry.x_pixel_size = geometry.y_pixel_size = 1.0e-4f;
    // The whole circle out to 18 pixels, in bins of a pixel and 30 degrees.
    request.scan_type = 0;
    request.start_azimuth = 0.0f;
    request.end_azimuth = vso_two_pi;
    request.inner_limit = 0.0f;
    request.outer_limit = 1.8e-3f;
    request.num_radial = 18;
    request.num_azimuthal = 12;
  }
};

TEST(CakeIntoMemory, AUniformImageGivesOneInEveryBinAwayFromTheCentre) {
  CakeIntoMemory c(side, side);
  int status = st_good_value;
  vso_cake_into_memory(c.geometry, c.request, c.current, c.memory, status);
  ASSERT_EQ(status, st_good_value);
  const VsoDataSet& m = c.memory;
  EXPECT_TRUE(m.defined);
  EXPECT_EQ(m.xnumdat, 18);
  EXPECT_EQ(m.ynumdat, 12);
  EXPECT_EQ(m.xendelm, 18);
  EXPECT_EQ(m.yendelm, 12);
  EXPECT_EQ(m.title, "flat: Azimuth/Radial Distance");
  EXPECT_EQ(m.xlabel, "Radial Distance (mm)");
  EXPECT_EQ(m.ylabel, "Azimuth (Degrees)");
  for (int j = 0; j < 12; ++j) {
    EXPECT_NEAR(m.y_axis[j], (j + 0.5) * 30.0, 1e-3) << j;
    for (int i = 0; i < 18; ++i) {
      const float v = m.data[std::size_t(j) * side + i];
      // Means of whole pixels of 1: every bin reached beyond the centre is 1.
      if (i >= 3) {
        EXPECT_FLOAT_EQ(v, 1.0f) << i << "," << j;
      }
    }
    // Beyond the bins the memory's row is as it was.
    EXPECT_EQ(m.data[std::size_t(j) * side + 18], -7.0f) << j;
  }
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(m.x_axis[i], (i + 0.5) * 0.1, 1e-5) << i;
  EXPECT_NEAR(m.y_pixel_size, 1.0e-4f, 1e-9);
  EXPECT_NEAR(m.x_pixel_size, vso_two_pi / 12, 1e-6);
  EXPECT_EQ(m.data[std::size_t(12) * side], -7.0f);
}

TEST(CakeIntoMemory, RequestsTheMemoryCannotHoldAreRefused) {
  struct Case {
    const char* name;
    int mx, my;
    void (*spoil)(CakeIntoMemory&);
    int expected;
  };
  const Case cases[] = {
      {"more radial bins than the memory's columns", 17, side, nullptr, vso_bad_xregion},
      {"more azimuthal bins than the memory's rows", side, 11, nullptr, vso_bad_yregion},
      {"a memory without arrays", side, side, [](CakeIntoMemory& c) { c.memory.data = nullptr; },
       vso_no_memory},
      {"an unknown scan type", side, side, [](CakeIntoMemory& c) { c.request.scan_type = 4; },
       vso_bad_xinteger},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CakeIntoMemory c(k.mx, k.my);
    if (k.spoil != nullptr) k.spoil(c);
    int status = st_good_value;
    vso_cake_into_memory(c.geometry, c.request, c.current, c.memory, status);
    EXPECT_EQ(status, k.expected);
    EXPECT_FALSE(c.memory.defined);
    EXPECT_EQ(c.memory.xnumdat, 0);
    for (float v : c.out) ASSERT_EQ(v, -7.0f);
  }
}

}  // namespace
