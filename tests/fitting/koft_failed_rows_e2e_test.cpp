// Which rows KOFT (MULTIPLE 1-D FITTING) counts as failed, driven from the
// command stream with the graphics off: rows of a Lorentzian on a sloping
// background with counting noise, and a gap of background-only rows where
// the peak vanishes; and INITIALISE without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "tests/e2e/harness.h"
#include "tests/imageproc/image_fixture.h"

namespace {

constexpr int kf_nx = 120;

// Counting noise made here (splitmix64 and inversion), so that the image is
// the same whatever the library's own generator does.
class KfCounts {
 public:
  explicit KfCounts(std::uint64_t seed) : state_(seed) {}
  int operator()(double mean) {
    const double u = uniform();
    double p = std::exp(-mean), sum = p;
    int k = 0;
    while (u > sum && k < 100000) {
      ++k;
      p *= mean / k;
      sum += p;
    }
    return k;
  }

 private:
  double uniform() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  }
  std::uint64_t state_;
};

// Row r: a background of 30 + 0.1 x and, except in rows gap_first to
// gap_last, a Lorentzian of height 150 and half width 3 centred at 60 +
// 0.1 (r - 1). Its tails reach past 15 half widths inside the row.
double kf_centre(int row) { return 60.0 + 0.1 * (row - 1); }

TestImage kf_rows(int ny, int gap_first, int gap_last, std::uint64_t seed) {
  TestImage im(kf_nx, ny);
  KfCounts counts(seed);
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= kf_nx; ++x) {
      const double px = x - 0.5;
      double mean = 30.0 + 0.1 * px;
      if (y < gap_first || y > gap_last) {
        const double d = (px - kf_centre(y)) / 3.0;
        mean += 150.0 / (1.0 + d * d);
      }
      im.v(x, y) = static_cast<float>(counts(mean));
    }
  return im;
}

const std::string kf_enter = "GUI\nKOFT (MULTIPLE 1-D FITTING)\n";
const std::string kf_leave = "EXIT\nEXIT MENU\nEXIT\nYES\n";
// The model on row 1: the Lorentzian clicked at its top and at half
// height, and a line.
const std::string kf_model =
    "INITIALISE\n1\n60\n0.5\nLORENTZIAN\n1\n60\n186\n1\n63\n111\nPOLYNOMIAL\n1\n1\nEXIT\n";
// Vectors 1 (the centres), 2 (the heights) and 7 (the row flag).
std::string kf_vectors() {
  std::string s;
  for (int k : {1, 2, 7})
    s += "VECTORS\n" + std::to_string(k) + "\nOUTPUT\nVENSO FORMAT\nNO\nv" + std::to_string(k) +
         ".vso\nEXIT\n";
  return s;
}

struct KfRun {
  VensoResult result;
  TestImage centres, heights, flags;
};

// OPTIMISE on `first` and, when given, INPUT and OPTIMISE on `second`, then
// `after` and the vectors written.
KfRun kf_run(const TestImage& first, const TestImage* second, const std::string& after) {
  VensoRun run;
  run.args = {"-nogr", "-com", "-dim120x20"};
  run.files["first.vso"] = vso_bytes(first);
  std::string choices = kf_model + "OPTIMISE\n";
  if (second != nullptr) {
    run.files["second.vso"] = vso_bytes(*second);
    choices += "INPUT\nsecond.vso\nOPTIMISE\n";
  }
  run.input = "INPUT DATA\n\nfirst.vso\n" + kf_enter + choices + after + kf_vectors() + kf_leave;
  run.timeout = std::chrono::seconds(120);
  KfRun r{run_venso(run), {}, {}, {}};
  EXPECT_EQ(r.result.exit_code, 0) << r.result.out;
  if (r.result.exists("v1.vso")) r.centres = vso_image(r.result.file("v1.vso"), 500, 1);
  if (r.result.exists("v2.vso")) r.heights = vso_image(r.result.file("v2.vso"), 500, 1);
  if (r.result.exists("v7.vso")) r.flags = vso_image(r.result.file("v7.vso"), 500, 1);
  return r;
}

bool kf_in_gap(int row) { return row >= 9 && row <= 11; }

TEST(KoftFailedRows, OnlyTheRowsWithoutThePeakFailAndThePeakIsFoundAgainAfterThem) {
  // With model evolution (the default) each row starts from the last row
  // that did not fail, so the peak that vanished in the gap is found again.
  const KfRun r = kf_run(kf_rows(20, 9, 11, 7), nullptr,
                         "RESULTS\nEXCHANGE\nOUTPUT\nVENSO FORMAT\nNO\nmodel.vso\nEXCHANGE\n");
  const std::string& out = r.result.out;
  for (int row = 1; row <= 20; ++row) {
    const std::string warning =
        "WARNING: Problem fitting the model to the data of row " + std::to_string(row) + "\n";
    EXPECT_EQ(out.find(warning) != std::string::npos, kf_in_gap(row)) << "row " << row << "\n" << out;
  }
  EXPECT_NE(out.find("WARNING: Rows not fitted (3 of 20): 9 to 11\n"), std::string::npos) << out;
  EXPECT_NE(out.find("(ROW FAILED) is 1 on them"), std::string::npos) << out;
  // RESULTS shows the rows not fitted after those of the last row fitted.
  EXPECT_NE(out.find("ROWS NOT FITTED (3 of 20): 9 to 11"), std::string::npos) << out;
  // The memory holds the model rows, not all of them fitted.
  ASSERT_TRUE(r.result.exists("model.vso")) << out;
  EXPECT_EQ(vso_image(r.result.file("model.vso"), 120, 20).title.substr(0, 31),
            "Fitted Model, 3 rows not fitted");
  ASSERT_EQ(r.flags.nx, 20) << out;
  ASSERT_EQ(r.centres.nx, 20) << out;
  EXPECT_EQ(r.flags.title.substr(0, 10), "ROW FAILED");
  for (int row = 1; row <= 20; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(r.flags.v(row, 1), kf_in_gap(row) ? 1.0f : 0.0f);
    if (kf_in_gap(row)) {
      // Nothing fitted: the samples hold what the store held before, 0.
      EXPECT_EQ(r.centres.v(row, 1), 0.0f);
      continue;
    }
    EXPECT_NEAR(r.centres.v(row, 1), kf_centre(row), 0.5);
    EXPECT_NEAR(r.heights.v(row, 1), 150.0, 25.0);
  }
}

TEST(KoftFailedRows, AFailedRowKeepsTheSamplesOfTheRunBefore) {
  // The same rows with the peak everywhere, fitted first; then the rows
  // with the gap. The gap's samples still hold the first run's peak.
  const TestImage whole = kf_rows(20, 0, -1, 11);
  const TestImage gap = kf_rows(20, 9, 11, 7);
  const KfRun r = kf_run(whole, &gap, "");
  const std::string& out = r.result.out;
  ASSERT_EQ(r.flags.nx, 20) << out;
  ASSERT_EQ(r.centres.nx, 20) << out;
  for (int row = 1; row <= 20; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(r.flags.v(row, 1), kf_in_gap(row) ? 1.0f : 0.0f);
    EXPECT_NEAR(r.centres.v(row, 1), kf_centre(row), 0.5);
  }
  // Each run names its own failures only.
  EXPECT_EQ(out.find("WARNING: Rows not fitted"), out.rfind("WARNING: Rows not fitted")) << out;
}

TEST(KoftFailedRows, InitialiseWithoutAWindowSaysSoOnce) {
  const KfRun r = kf_run(kf_rows(20, 9, 11, 7), nullptr, "");
  const std::string& out = r.result.out;
  const std::string note = "WARNING: Drawing the row needs the graphics window: the clicks are typed";
  const std::size_t first = out.find(note);
  EXPECT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find(note, first + 1), std::string::npos) << out;
  EXPECT_EQ(out.find("is not open"), std::string::npos) << out;
}

}  // namespace
