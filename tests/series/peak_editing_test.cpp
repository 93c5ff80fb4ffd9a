// Editing the peak list by clicked positions, the peaks file name and
// lines, and the statistics that leave out peaks without a measured sigma.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "series/peak_control.h"
#include "series/peak_editing.h"
#include "services/status.h"
#include "tests/support/capture.h"

namespace {

// A peak as the cases write it, with its status as a bare number: 0 is good, 1 saturated, 10 bad.
struct EditPeak {
  int status;
  float x, y;
};

// Builds a list by filling its arrays directly. The caller must not pass more peaks than the
// capacity, as nothing checks it here. Intensities run 1000, 1001, 1002 by entry, and with sigma
// 10 and spacing 3 a test need only change the values it is about.
VsoPeakList edit_list(const std::vector<EditPeak>& peaks, int capacity = 10) {
  VsoPeakList list(capacity);
  for (const EditPeak& p : peaks) {
    const std::size_t e = static_cast<std::size_t>(list.num_peaks++);
    list.status[e] = p.status;
    list.x[e] = p.x;
    list.y[e] = p.y;
    list.intensity[e] = 1000.0f + static_cast<float>(e);
    list.sigma[e] = 10.0f;
    list.d[e] = 3.0f;
  }
  return list;
}

// The cases fix the limit between 10 and 10.5 pixels: a peak 10 away from the click is taken, one
// 10.5 away stays. Peaks that are not good are passed over even directly under the click, so the
// bad peak at (30, 30) stays and the good one 6 pixels off goes.
TEST(PeakEditing, RemovingTakesTheNearestGoodPeakWithinTheLimit) {
  struct Case {
    const char* name;
    std::vector<EditPeak> peaks;
    float cx, cy;
    std::vector<float> xs_left;
  } cases[] = {
      {"the nearest good peak goes, the others move down",
       {{0, 10, 10}, {0, 30, 30}, {0, 50, 50}}, 31, 29, {10, 50}},
      {"of two at the same distance the first goes",
       {{0, 20, 10}, {0, 20, 30}}, 20, 20, {20}},
      {"a click on a saturated peak leaves a distant good one",
       {{1, 30, 30}, {0, 60, 60}}, 30, 30, {30, 60}},
      {"a click on a bad peak takes a good one within the limit",
       {{10, 30, 30}, {0, 36, 30}}, 30, 30, {30}},
      {"a click beyond the limit of every good peak removes nothing",
       {{0, 10, 10}}, 10, 20.5f, {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VsoPeakList list = edit_list(c.peaks);
    // One click, handed over as arrays of length one.
    vso_remove_peaks(1, &c.cx, &c.cy, list);
    // Stops the case on a wrong count, before the loop reads entries by the expected length.
    ASSERT_EQ(list.num_peaks, static_cast<int>(c.xs_left.size()));
    for (std::size_t k = 0; k < c.xs_left.size(); ++k) EXPECT_EQ(list.x[k], c.xs_left[k]) << k;
  }
}

// Three clicks meet a list with two free entries: the first two are added in the order given, the
// third is dropped, and the false result tells that not all went in.
TEST(PeakEditing, AddedPeaksHaveNoIntensityAndStopAtTheCapacity) {
  VsoPeakList list = edit_list({{0, 10, 10}}, 3);
  const float x[3] = {10, 60, 70}, y[3] = {10, 50, 50};
  EXPECT_FALSE(vso_add_peaks(3, x, y, 50, 50, 1e-4f, 1e-4f, 0.1f, 1e-10f, list));
  ASSERT_EQ(list.num_peaks, 3);
  // A peak exactly on an existing one is a second entry.
  EXPECT_EQ(list.x[1], 10.0f);
  EXPECT_EQ(list.x[2], 60.0f);
  // Starts at 1 because entry 0 was there before and keeps its intensity of 1000.
  for (int k = 1; k < 3; ++k) {
    EXPECT_EQ(list.status[k], vso_peak_good);
    EXPECT_EQ(list.intensity[k], 0.0f);
    EXPECT_EQ(list.sigma[k], 0.0f);
  }
  // The added peak lies 10 pixels of 0.1 mm from the centre (50, 50) at 0.1 m, so 2 theta is
  // atan(0.01) and the spacing about 100.
  EXPECT_NEAR(list.d[2], vso_peak_dspacing(60, 50, 50, 50, 1e-4f, 1e-4f, 0.1f, 1e-10f), 1e-3);
}

// The folder is dropped and only the last extension replaced, so image.tar.gz keeps its .tar. A
// name with nothing before its dot, or no name at all, falls back to data.
TEST(PeakEditing, PeaksFileNamesFollowTheInputName) {
  const struct {
    const char* input;
    const char* peaks;
  } cases[] = {{"/data/run1_0042.img", "run1_0042.peaks"},
               {"image.tar.gz", "image.tar.peaks"},
               {"noext", "noext.peaks"},
               {"/data/.img", "data.peaks"},
               {"", "data.peaks"}};
  for (const auto& c : cases) EXPECT_EQ(vso_peaks_file_name(c.input), c.peaks) << c.input;
}

TEST(PeakEditing, ThePeaksFileHoldsOnlyGoodPeaksOfNonNegativeIntensity) {
  VsoPeakList list = edit_list({{0, 10.3f, 20}, {1, 30, 30}, {10, 40, 40}, {0, 50, 50}, {11, 5, 5}});
  // Makes the fourth peak good but negative, so that of five peaks only the first may be written.
  list.intensity[3] = -5.0f;
  // The process number keeps test runs going on at the same time from sharing a file.
  const std::string name = ::testing::TempDir() + "peak_editing_" + std::to_string(getpid()) + ".peaks";
  int status = st_good_value;
  ASSERT_TRUE(vso_write_peaks_file(name, list, status));
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Removed before the checks, so a failing one leaves no file behind.
  std::remove(name.c_str());
  // One line ahead of the peaks, then the single peak that passes.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "      10.3      20.0      1000.0        10.0    3.000");
  // A file that cannot be opened is told by the result alone; the status stays good.
  EXPECT_FALSE(vso_write_peaks_file("/nonexistent-directory/x.peaks", list, status));
  EXPECT_EQ(status, st_good_value);
}

// Three of the five peaks count, with ratios -0.5, 12 and 60, so the average is 71.5 / 3 = 23.83.
// The negative ratio falls into the first row of the ratio table, and each shell line ends with
// the mean ratio of its peaks.
TEST(PeakEditing, StatisticsCountGoodPeaksWithASigmaByRatioAndShell) {
  VsoPeakList list = edit_list({{0, 1, 1}, {0, 2, 2}, {1, 3, 3}, {0, 4, 4}, {0, 5, 5}});
  // Ratios: -0.5 (first row), 12 (10 to 13), saturated (left out), an added
  // peak (sigma 0, left out), 60 (50 and above).
  list.intensity[0] = -5.0f;
  list.intensity[1] = 120.0f;
  list.sigma[3] = 0.0f;
  list.intensity[4] = 600.0f;
  list.d[0] = 30.0f;  // above 25
  list.d[1] = 1.5f;   // the last shell holds 1.5
  list.d[4] = 2.0f;   // 2.0 belongs to 2.0 .. 1.8
  int status = st_good_value;
  const std::string out = capture_stdout([&] { vso_peak_statistics(list, status); });
  EXPECT_EQ(status, st_good_value);
  const std::vector<std::string> expect = {
      "INFO: Average I / Sigma(I) of found peaks =      23.83",
      "       0.0 to   2.0:     1",
      "      10.0 to  13.0:     1",
      "      50.0 to 100000.0:     1",
      "     1000.0 to  25.0:      1   -0.50",
      "       2.0 to   1.8:      1   60.00",
      "       1.5 to   0.0:      1   12.00",
  };
  // Each search starts where the last line was found, so the lines must come in this order, though
  // others may stand between them.
  std::size_t at = 0;
  for (const std::string& line : expect) {
    at = out.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << out;
  }
}

}  // namespace
