// The kernel's image entry: the limits it makes usable, the dispatch to the
// workstations and its checks, seen through recording devices.
#include "graphics/image_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/colour_table.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/capture.h"

namespace {

using ImageOutput = KernelTest;
using Log = std::vector<std::string>;

// Three columns by two rows, shared by the calls below. The mask marks no element, since these
// tests look at what is passed on and not at which cells are masked.
const float image[6] = {1, 2, 3, 4, 5, 6};
const bool mask[6] = {};

TEST_F(ImageOutput, LimitsAreMadeUsable) {
  struct Case {
    const char* name;
    bool logarithmic;
    float lower, upper, sent_lower, sent_upper;
  };
  // Equal linear limits move apart by a tenth of their value: 5 gives 4.5 and 5.5, while -5 leaves
  // the lower limit above the upper. Unequal linear limits pass unchanged, even reversed. With
  // logarithmic scaling a lower limit not above 0 is chosen from the upper one (0.005 gives 5e-6),
  // equal limits are halved and doubled, and an upper limit of 0 replaces both.
  const Case cases[] = {
      {"linear equal", false, 5, 5, 4.5f, 5.5f},
      {"linear both zero", false, 0, 0, -0.1f, 0.1f},
      {"linear equal negative", false, -5, -5, -4.5f, -5.5f},
      {"linear unequal, reversed", false, 7, 3, 7, 3},
      {"log lower chosen from 500", true, 0, 500, 0.001f, 500},
      {"log lower chosen from 20000", true, -3, 20000, 0.1f, 20000},
      {"log lower chosen from 0.005", true, 0, 0.005f, 5e-6f, 0.005f},
      {"log equal", true, 3, 3, 1.5f, 6},
      {"log upper not above 0", true, 2, 0, 1e-10f, 1e-9f},
      {"log usable", true, 1, 1000, 1, 1000},
  };
  open_active(1, 11);
  open_active(2, 21);
  for (const Case& c : cases) {
    // The scaling mode is kernel state and not an argument of the image call, so each case sets
    // it; the fixture turns it off again when it closes the kernel.
    dg_set_logzscaling(c.logarithmic, status);
    device_log.clear();
    dg_rmaskcellarray(true, 0, 0, 1, 1, 3, 2, 1, 1, 3, 2, image, mask, c.lower, c.upper, 7, status);
    ASSERT_EQ(device_log.size(), 2u) << c.name;
    char expected[160];
    // Nine significant digits tell any two floats apart, so comparing the text is as strict as
    // comparing the limits. The fields are mask flag, columns, rows, both limits, mask colour and
    // status, with 1 for good.
    std::snprintf(expected, sizeof expected, " realcells 1 3 2 %.9g %.9g 7 1", c.sent_lower,
                  c.sent_upper);
    // X11 first (the lower slot), both with the same limits.
    EXPECT_EQ(device_log[0], "10" + std::string(expected)) << c.name;
    EXPECT_EQ(device_log[1], "20" + std::string(expected)) << c.name;
  }
  EXPECT_EQ(status, st_good_value);
}

TEST_F(ImageOutput, RegionsWithoutMaskAndColourIndices) {
  open_active(1, 11);
  // The region starts at column 2 and is two columns wide, so it ends at 2 + 2 - 1 = 3, just
  // inside the array. Without a mask the device gets mask flag 0 and mask colour 1.
  dg_realcellarray(0, 0, 1, 1, 3, 2, 2, 1, 2, 2, image, 2, 4, status);
  const int indices[4] = {41, 42, 43, 44};
  dg_cellarray(0, 0, 1, 1, 2, 2, 1, 1, 2, 2, indices, status);
  EXPECT_EQ(device_log, (Log{"10 realcells 0 2 2 2 4 1 1", "10 cells 2 2"}));
  EXPECT_EQ(status, st_good_value);
}

TEST_F(ImageOutput, BackEndFailuresAreReported) {
  struct Case {
    int result;
    const char* message;
  };
  const Case cases[] = {
      {1, "ERROR: Function DG_X11_RMCA failed to allocate memory for image display\n"},
      {2, "ERROR: Function DG_X11_RMCA failed because of bad data scaling range\n"},
      {3, ""},
  };
  open_active(1, 11);
  open_active(2, 21);
  for (const Case& c : cases) {
    image_result = c.result;
    // Each case needs its own good status, because a bad one left by the case before would be
    // passed into the next call.
    int s = st_good_value;
    st_def_system(s);
    device_log.clear();
    EXPECT_EQ(capture_stdout([&] {
                dg_rmaskcellarray(false, 0, 0, 1, 1, 3, 2, 1, 1, 3, 2, image, mask, 0, 1, 1, s);
              }),
              c.message);
    EXPECT_EQ(s, 139999);
    // The first 20 characters are exactly the words compared; whatever follows them in the
    // position is left open.
    EXPECT_EQ(st_inq_position().substr(0, 20), "Function DG_X11_RMCA");
    // The PostScript workstation after it is passed the bad status.
    ASSERT_EQ(device_log.size(), 2u);
    // The last field of the recorded line is the status flag, which is 1 in the tests above.
    EXPECT_EQ(device_log[1].back(), '0');
  }
  // An assertion that fails in the loop leaves the test before this line; SetUp then clears the
  // value for the next test.
  image_result = 0;
}

TEST_F(ImageOutput, ArgumentsAreCheckedBeforeAnyDrawing) {
  struct Case {
    const char* name;
    // The two cell-array calls capture the local indices and the others capture nothing;
    // std::function holds both kinds.
    std::function<void(int&)> call;
    int expected;
  };
  const int indices[6] = {};
  // Cell arrays take a first element and a count: columns from 2, three of them, end at 2 + 3 - 1
  // = 4 in an array of 3. The 3-d image takes first and last elements instead, so 2 to 1 is
  // reversed.
  const Case cases[] = {
      {"xmaxdat 0", [](int& s) { dg_rmaskcellarray(false, 0, 0, 1, 1, 0, 2, 1, 1, 1, 1, image, mask, 0, 1, 1, s); }, 130001},
      {"no columns", [](int& s) { dg_rmaskcellarray(false, 0, 0, 1, 1, 3, 2, 1, 1, 0, 1, image, mask, 0, 1, 1, s); }, 130017},
      {"no rows", [](int& s) { dg_rmaskcellarray(false, 0, 0, 1, 1, 3, 2, 1, 1, 1, 0, image, mask, 0, 1, 1, s); }, 130018},
      {"columns beyond the array", [](int& s) { dg_realcellarray(0, 0, 1, 1, 3, 2, 2, 1, 3, 1, image, 0, 1, s); }, 130005},
      {"rows beyond the array", [](int& s) { dg_realcellarray(0, 0, 1, 1, 3, 2, 1, 2, 1, 2, image, 0, 1, s); }, 130006},
      {"cell array dimension 0", [&](int& s) { dg_cellarray(0, 0, 1, 1, 0, 2, 1, 1, 1, 1, indices, s); }, 130001},
      {"cell array first column 0", [&](int& s) { dg_cellarray(0, 0, 1, 1, 3, 2, 0, 1, 1, 1, indices, s); }, 130005},
      {"spy-glass dimension 0", [](int& s) { dg_spyglass(1, 0, 2, 1, 1, 1, 1, image, 0, 0, 1, 1, 0, 0, 1, 1, 21, 21, s); }, 130001},
      {"spy-glass end beyond the array", [](int& s) { dg_spyglass(1, 3, 2, 1, 1, 4, 2, image, 0, 0, 1, 1, 0, 0, 1, 1, 21, 21, s); }, 130005},
      {"3-d image ymaxdat 0", [](int& s) { dg_3dmimage(false, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 3, 0, 1, 1, 3, 2, image, mask, 1, s); }, 130002},
      {"3-d image columns reversed", [](int& s) { dg_3dmimage(false, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 3, 2, 2, 1, 1, 2, image, mask, 1, s); }, 130005},
  };
  open_active(1, 11);
  for (const Case& c : cases) {
    int s = st_good_value;
    c.call(s);
    EXPECT_EQ(s, c.expected) << c.name;
  }
  // The log is not cleared between the cases, so this one check covers every refused call.
  EXPECT_TRUE(device_log.empty());
  // A spy-glass turned off needs no region.
  dg_spyglass(0, 3, 2, 0, 0, 0, 0, nullptr, 0, 0, 1, 1, 0, 0, 1, 1, 21, 21, status);
  EXPECT_EQ(device_log, Log{"10 spyglass 0 21"});
}

TEST_F(ImageOutput, NothingIsDrawnWithoutActiveWorkstations) {
  dg_open_wk(1, 0, 11, status);  // open, not active
  // Drops anything that opening the workstation recorded, so that only the image calls can fill
  // the log.
  device_log.clear();
  dg_realcellarray(0, 0, 1, 1, 3, 2, 1, 1, 3, 2, image, 0, 1, status);
  dg_spyglass(1, 3, 2, 1, 1, 3, 2, image, 0, 0, 1, 1, 0, 0, 1, 1, 21, 21, status);
  EXPECT_TRUE(device_log.empty());
  EXPECT_EQ(status, st_good_value);
}

TEST_F(ImageOutput, SpyGlassGoesToTheWindowOnly) {
  open_active(1, 11);
  open_active(2, 21);
  dg_spyglass(1, 3, 2, 1, 1, 3, 2, image, 0, 0, 1, 1, 0, 0, 1, 1, 21, 21, status);
  // The PostScript workstation is active too, yet the log holds a single line.
  EXPECT_EQ(device_log, Log{"10 spyglass 1 21"});
}

TEST_F(ImageOutput, ThreeDimensionalImagesNeedRasterMode) {
  open_active(1, 11);
  EXPECT_EQ(capture_stdout([&] {
              dg_3dmimage(false, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 3, 2, 1, 1, 3, 2, image, mask, 1,
                          status);
            }),
            "WARNING: Only raster mode output is presently available for 3-d images\n");
  // The missing raster mode, which the fixture switches off before each test, gives a warning
  // only: the status stays good although no device is called.
  EXPECT_EQ(status, st_good_value);
  EXPECT_TRUE(device_log.empty());
}

}  // namespace
