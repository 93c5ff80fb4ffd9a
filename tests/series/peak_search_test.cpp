// The peak search on synthetic images: spots on a flat background found at
// their centres and integrated, the classes of saturated and crowded spots,
// the centre and spacing rules, the overflow of the list and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "series/peak_search.h"
#include "services/row_blocks.h"
#include "services/status.h"

namespace {

struct PeakSpot {
  float x, y, height, sigma = 2.0f;
};

// A w x h image of `level` plus Gaussian spots, valued at the pixel
// centres (i - 0.5, j - 0.5).
std::vector<float> peak_image(int w, int h, float level, const std::vector<PeakSpot>& spots) {
  std::vector<float> v(static_cast<std::size_t>(w) * h, level);
  for (int j = 1; j <= h; ++j)
    for (int i = 1; i <= w; ++i)
      for (const PeakSpot& s : spots) {
        const double dx = i - 0.5 - s.x, dy = j - 0.5 - s.y;
        v[static_cast<std::size_t>(j - 1) * w + (i - 1)] +=
            static_cast<float>(s.height * std::exp(-(dx * dx + dy * dy) / (2.0 * s.sigma * s.sigma)));
      }
  return v;
}

// The same with Gaussian noise of the given spread (a fixed seed).
std::vector<float> noisy_peak_image(int w, int h, float level, const std::vector<PeakSpot>& spots,
                                    float spread) {
  std::vector<float> v = peak_image(w, h, level, spots);
  std::mt19937 random(11);
  std::normal_distribution<float> noise(0.0f, spread);
  for (float& x : v) x += noise(random);
  return v;
}

struct PeakRun {
  VsoPeakList list{100};
  int overflow = -1;
  int status = st_good_value;
};

PeakRun run_search(const std::vector<float>& image, int w, int h, const VsoPeakSettings& set,
                   int integrate = 1, const bool* mask = nullptr, int capacity = 100,
                   int roi_y1 = 1, int roi_y2 = 0) {
  PeakRun r;
  r.list = VsoPeakList(capacity);
  std::vector<float> smooth(image.size(), 0.0f);
  vso_peaksearch(1e-4f, 1e-4f, integrate, mask != nullptr, set, w, h, image.data(), mask, 1,
                 roi_y1, w, roi_y2 > 0 ? roi_y2 : h, smooth.data(), r.overflow, r.list, r.status);
  return r;
}

// Every entry of two lists the same, bit for bit.
void expect_same_peaks(const VsoPeakList& found, const VsoPeakList& expected) {
  ASSERT_EQ(found.num_peaks, expected.num_peaks);
  for (int k = 0; k < expected.num_peaks; ++k) {
    EXPECT_EQ(found.status[k], expected.status[k]) << k;
    EXPECT_EQ(found.x[k], expected.x[k]) << k;
    EXPECT_EQ(found.y[k], expected.y[k]) << k;
    EXPECT_EQ(found.intensity[k], expected.intensity[k]) << k;
    EXPECT_EQ(found.sigma[k], expected.sigma[k]) << k;
  }
}

TEST(PeakSearch, TwoSpotsOnAFlatBackgroundAreFoundAtTheirCentresAndIntegrated) {
  const std::vector<PeakSpot> spots = {{40.3f, 50.7f, 1000.0f}, {90.6f, 70.2f, 1000.0f}};
  const std::vector<float> image = peak_image(128, 128, 100.0f, spots);
  const PeakRun r = run_search(image, 128, 128, VsoPeakSettings{});
  ASSERT_EQ(r.status, st_good_value);
  EXPECT_EQ(r.overflow, 0);
  ASSERT_EQ(r.list.num_peaks, 2);
  EXPECT_EQ(r.list.num_bad, 0);
  EXPECT_EQ(r.list.num_saturated, 0);
  // The 13 x 13 square holds all but the far tails of 2 pi sigma^2 height.
  const double volume = 2.0 * 3.14159265358979 * 4.0 * 1000.0;
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(r.list.status[k], vso_peak_good);
    EXPECT_NEAR(r.list.x[k], spots[k].x, 0.1);
    EXPECT_NEAR(r.list.y[k], spots[k].y, 0.1);
    EXPECT_NEAR(r.list.intensity[k], volume, 0.01 * volume);
    // A noiseless background leaves only the counting term: sqrt(gain * S).
    const double summed = r.list.intensity[k] + 169.0 * 100.0;
    EXPECT_NEAR(r.list.sigma[k], std::sqrt(3.0 * summed), 0.5);
    EXPECT_TRUE(std::isfinite(r.list.d[k]));
    EXPECT_GT(r.list.d[k], 0.0f);
  }
}

TEST(PeakSearch, AFlatImageHasNoPeaks) {
  const PeakRun r = run_search(std::vector<float>(128 * 128, 100.0f), 128, 128, VsoPeakSettings{});
  ASSERT_EQ(r.status, st_good_value);
  EXPECT_EQ(r.list.num_peaks, 0);
  EXPECT_EQ(r.overflow, 0);
}

struct PeakClassCase {
  const char* name;
  std::vector<PeakSpot> spots;
  std::function<void(VsoPeakSettings&)> tweak;
  int integrate;
  std::vector<int> statuses;
  std::vector<float> xs, ys;  // expected centres (empty: not checked)
  int saturated, bad;
};

TEST(PeakSearch, ClassesCentresAndSpacing) {
  const auto none = [](VsoPeakSettings&) {};
  const auto low_saturation = [](VsoPeakSettings& s) { s.saturation = 500.0f; };
  const PeakClassCase cases[] = {
      {"a spot reaching the saturation is good and saturated",
       {{40.5f, 60.5f, 1000.0f}}, low_saturation, 1, {vso_peak_saturated}, {40.5f}, {60.5f}, 1, 0},
      {"a spot with a brighter pixel on its border is bad and not integrated",
       {{39.5f, 59.5f, 1000.0f}, {45.5f, 59.5f, 1500.0f, 0.3f}}, none, 1, {vso_peak_bad},
       {39.5f}, {59.5f}, 0, 1},
      {"a crowded saturated spot is bad and saturated, counted bad only",
       {{39.5f, 59.5f, 1000.0f}, {45.5f, 59.5f, 1500.0f, 0.3f}}, low_saturation, 1,
       {vso_peak_bad_saturated}, {}, {}, 0, 1},
      {"two spots exactly the minimum spacing apart are both kept",
       {{39.5f, 59.5f, 1000.0f}, {51.5f, 59.5f, 1000.0f}}, none, 0,
       {vso_peak_good, vso_peak_good}, {39.5f, 51.5f}, {59.5f, 59.5f}, 0, 0},
      {"a spot closer than the minimum spacing is rejected",
       {{39.5f, 59.5f, 1000.0f, 0.8f}, {47.5f, 59.5f, 1000.0f, 0.8f}}, none, 0, {vso_peak_good},
       {39.5f},
       {59.5f}, 0, 0},
  };
  for (const PeakClassCase& c : cases) {
    SCOPED_TRACE(c.name);
    VsoPeakSettings set;
    c.tweak(set);
    const PeakRun r =
        run_search(noisy_peak_image(100, 100, 100.0f, c.spots, 2.0f), 100, 100, set, c.integrate);
    ASSERT_EQ(r.status, st_good_value);
    ASSERT_EQ(r.list.num_peaks, static_cast<int>(c.statuses.size()));
    EXPECT_EQ(r.list.num_saturated, c.saturated);
    EXPECT_EQ(r.list.num_bad, c.bad);
    for (std::size_t k = 0; k < c.statuses.size(); ++k) {
      EXPECT_EQ(r.list.status[k], c.statuses[k]) << k;
      if (c.statuses[k] >= vso_peak_bad) {
        EXPECT_EQ(r.list.intensity[k], 0.0f);
        EXPECT_EQ(r.list.sigma[k], 0.0f);
      }
      if (k < c.xs.size()) {
        EXPECT_NEAR(r.list.x[k], c.xs[k], 0.05) << k;
        EXPECT_NEAR(r.list.y[k], c.ys[k], 0.05) << k;
      }
    }
  }
}

// Of two equal maxima only the right-hand one (side by side) or the one
// of the higher row number (one above the other) is a centre.
TEST(PeakSearch, OfTwoEqualMaximaOnlyOneIsACentre) {
  VsoPeakSettings set;
  set.blur_size = 1;
  set.min_candidates = 1;
  struct Case {
    const char* name;
    int x2, y2;
    float x, y;
  } cases[] = {{"side by side", 41, 60, 40.5f, 59.5f}, {"one above the other", 40, 61, 39.5f, 60.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> image(80 * 80, 100.0f);
    image[59 * 80 + 39] = 1000.0f;
    image[static_cast<std::size_t>(c.y2 - 1) * 80 + (c.x2 - 1)] = 1000.0f;
    const PeakRun r = run_search(image, 80, 80, set, 0);
    ASSERT_EQ(r.status, st_good_value);
    ASSERT_EQ(r.list.num_peaks, 1);
    EXPECT_FLOAT_EQ(r.list.x[0], c.x);
    EXPECT_FLOAT_EQ(r.list.y[0], c.y);
  }
}

TEST(PeakSearch, MaskedSpotsAreNotFound) {
  const std::vector<float> image =
      peak_image(100, 100, 100.0f, {{30.5f, 30.5f, 1000.0f}, {70.5f, 70.5f, 1000.0f}});
  std::vector<unsigned char> bytes(100 * 100, 0);
  bool* mask = reinterpret_cast<bool*>(bytes.data());
  for (int j = 20; j <= 40; ++j)
    for (int i = 20; i <= 40; ++i) mask[(j - 1) * 100 + (i - 1)] = true;
  const PeakRun r = run_search(image, 100, 100, VsoPeakSettings{}, 1, mask);
  ASSERT_EQ(r.status, st_good_value);
  ASSERT_EQ(r.list.num_peaks, 1);
  EXPECT_NEAR(r.list.x[0], 70.5f, 0.1);
}

TEST(PeakSearch, AFullListStopsTheSearchWithTheOverflowFlag) {
  const std::vector<float> image =
      peak_image(100, 100, 100.0f, {{30.5f, 30.5f, 1000.0f}, {70.5f, 70.5f, 1000.0f}});
  const PeakRun r = run_search(image, 100, 100, VsoPeakSettings{}, 1, nullptr, 1);
  ASSERT_EQ(r.status, st_good_value);
  EXPECT_EQ(r.overflow, 1);
  EXPECT_EQ(r.list.num_peaks, 1);
  EXPECT_NEAR(r.list.x[0], 30.5f, 0.1);
  EXPECT_TRUE(std::isfinite(r.list.d[0]));
}

TEST(PeakSearch, ARegionFewerThanFiveRowsHighSearchesNothing) {
  const std::vector<float> image = peak_image(100, 100, 100.0f, {{50.5f, 50.5f, 1000.0f, 1.0f}});
  const PeakRun r = run_search(image, 100, 100, VsoPeakSettings{}, 1, nullptr, 100, 49, 52);
  ASSERT_EQ(r.status, st_good_value);
  EXPECT_EQ(r.list.num_peaks, 0);
}

TEST(PeakSearch, BadArgumentsAreRefusedWithTheirCodes) {
  struct Case {
    const char* name;
    std::function<void(VsoPeakSettings&)> tweak;
    int integrate, capacity, code;
  } cases[] = {
      {"a list of no entries", [](VsoPeakSettings&) {}, 1, 0, 110001},
      {"an integrate flag of 2", [](VsoPeakSettings&) {}, 2, 10, 110017},
      {"a blur size of 0", [](VsoPeakSettings& s) { s.blur_size = 0; }, 1, 10, 110017},
      {"a spacing equal to the blur size",
       [](VsoPeakSettings& s) {
         s.blur_size = 5;
         s.min_spacing = 5;
       },
       1, 10, 110013},
  };
  const std::vector<float> image(64 * 64, 100.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VsoPeakSettings set;
    c.tweak(set);
    const PeakRun r = run_search(image, 64, 64, set, c.integrate, nullptr, c.capacity);
    EXPECT_EQ(r.status, c.code);
    EXPECT_EQ(r.list.num_peaks, 0);
  }
}

TEST(PeakSearch, TheListIsTheSameWhateverTheThreadCount) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> where(5.0f, 395.0f), height(50.0f, 3000.0f);
  std::vector<PeakSpot> spots;
  for (int k = 0; k < 150; ++k) spots.push_back({where(random), where(random), height(random)});
  std::vector<float> image = peak_image(400, 400, 20.0f, spots);
  std::normal_distribution<float> noise(0.0f, 3.0f);
  for (float& v : image) v += noise(random);
  VsoPeakSettings set;
  set.saturation = 2000.0f;
  set_row_block_threads(1);
  const PeakRun serial = run_search(image, 400, 400, set, 1, nullptr, 1000);
  set_row_block_threads(4);
  const PeakRun parallel = run_search(image, 400, 400, set, 1, nullptr, 1000);
  set_row_block_threads(0);
  ASSERT_EQ(serial.status, st_good_value);
  ASSERT_GT(serial.list.num_peaks, 50);
  EXPECT_GT(serial.list.num_bad, 0);
  EXPECT_GT(serial.list.num_saturated, 0);
  EXPECT_EQ(parallel.list.num_bad, serial.list.num_bad);
  expect_same_peaks(parallel.list, serial.list);
}

// Every row from ystrelm + 2 to yendelm - 2 is searched, whatever strip it
// falls in: a spot on each row of a tall narrow image is found.
TEST(PeakSearch, EveryRowOfTheRegionIsSearchedOnce) {
  VsoPeakSettings set;
  set.blur_size = 1;
  set.min_candidates = 1;
  set.min_spacing = 5;
  set.box_size = 11;
  const int w = 40, h = 200;
  std::vector<float> image(static_cast<std::size_t>(w) * h, 100.0f);
  // One spot every 6 rows, alternating columns 10 and 30.
  int planted = 0;
  for (int y = 3; y <= h - 2; y += 6, ++planted)
    image[static_cast<std::size_t>(y - 1) * w + ((planted % 2) ? 29 : 9)] = 1000.0f;
  const PeakRun r = run_search(image, w, h, set, 0);
  ASSERT_EQ(r.status, st_good_value);
  EXPECT_EQ(r.list.num_peaks, planted);
}

TEST(PeakSearch, DSpacingFollowsTheFlatDetectorGeometry) {
  // 100 pixels of 0.1 mm at 0.1 m: 2 theta = atan(0.1).
  const float d = vso_peak_dspacing(150.0f, 50.0f, 50.0f, 50.0f, 1e-4f, 1e-4f, 0.1f, 1e-10f);
  EXPECT_NEAR(d, 1.0 / (2.0 * std::sin(std::atan(0.1) / 2.0)), 1e-3);
  EXPECT_TRUE(std::isinf(vso_peak_dspacing(50.0f, 50.0f, 50.0f, 50.0f, 1e-4f, 1e-4f, 0.1f, 1e-10f)));
}

// A pixel that is not a number, or infinite, is left out like a masked
// one, wherever it lies: the two spots are found as without it. (Through
// the running sums of the smoothing one such pixel used to spoil whole
// rows and columns, finding 0, 1 or 3 peaks by where it lay.)
TEST(PeakSearch, ANonFinitePixelIsLeftOutWhereverItLies) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> image =
      peak_image(128, 128, 100.0f, {{40.3f, 50.7f, 1000.0f}, {90.6f, 70.2f, 1000.0f}});
  const PeakRun clean = run_search(image, 128, 128, VsoPeakSettings{});
  ASSERT_EQ(clean.list.num_peaks, 2);
  const struct {
    const char* name;
    int x, y;
    float value;
  } cases[] = {
      {"not a number in the rows of the first spot, left of it", 5, 51, nan},
      {"not a number in the column of the second spot, below it", 91, 10, nan},
      {"not a number in the first row", 64, 1, nan},
      {"not a number in the last column", 128, 100, nan},
      {"plus infinity between the spots", 64, 60, inf},
      {"minus infinity far from both", 120, 120, -inf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> spoilt = image;
    spoilt[static_cast<std::size_t>(c.y - 1) * 128 + (c.x - 1)] = c.value;
    const PeakRun r = run_search(spoilt, 128, 128, VsoPeakSettings{});
    ASSERT_EQ(r.status, st_good_value);
    expect_same_peaks(r.list, clean.list);
  }
}

// A block of infinite pixels is no peak, and one beside a spot (on the
// border of its isolation test, inside its integration square) changes
// neither its class nor its centre: the spot is measured on its finite
// pixels as without the block.
TEST(PeakSearch, InfinitePixelsAreNeitherPeaksNorPartOfOne) {
  const std::vector<float> image = peak_image(100, 100, 100.0f, {{40.5f, 40.5f, 1000.0f}});
  const PeakRun clean = run_search(image, 100, 100, VsoPeakSettings{});
  ASSERT_EQ(clean.list.num_peaks, 1);
  std::vector<float> spoilt = image;
  for (int j = 70; j <= 72; ++j)
    for (int i = 70; i <= 72; ++i)
      spoilt[static_cast<std::size_t>(j - 1) * 100 + (i - 1)] = std::numeric_limits<float>::infinity();
  // Six columns left of the centre pixel (41, 41).
  spoilt[40 * 100 + 34] = std::numeric_limits<float>::infinity();
  const PeakRun r = run_search(spoilt, 100, 100, VsoPeakSettings{});
  ASSERT_EQ(r.status, st_good_value);
  ASSERT_EQ(r.list.num_peaks, 1);
  EXPECT_EQ(r.list.status[0], vso_peak_good);
  EXPECT_NEAR(r.list.x[0], clean.list.x[0], 0.01);
  EXPECT_NEAR(r.list.y[0], clean.list.y[0], 0.01);
  EXPECT_NEAR(r.list.intensity[0], clean.list.intensity[0], 1e-3 * clean.list.intensity[0]);
  EXPECT_TRUE(std::isfinite(r.list.sigma[0]));
}

// The rules at their edges, on tiny images searched unsmoothed: the centre
// test looks two columns to the right and two rows down; a centre at
// exactly the saturation is saturated; exactly the minimum number of
// background pixels is not enough for statistics.
TEST(PeakSearch, RulesHoldAtTheirEdges) {
  struct Pixel {
    int x, y;
    float value;
  };
  struct Case {
    const char* name;
    int w, h;
    std::vector<Pixel> pixels;  // on a background of 100
    std::function<void(VsoPeakSettings&)> tweak;
    std::vector<float> xs, ys;  // the peaks expected
    std::vector<int> statuses;
  };
  const auto plain = [](VsoPeakSettings&) {};
  const auto saturation = [](float level) {
    return [level](VsoPeakSettings& s) { s.saturation = level; };
  };
  const auto minimum = [](int n) { return [n](VsoPeakSettings& s) { s.min_background = n; }; };
  const Case cases[] = {
      {"a higher pixel two columns to the right takes the centre", 60, 60,
       {{30, 30, 1000.0f}, {32, 30, 1500.0f}}, plain, {31.5f}, {29.5f}, {vso_peak_good}},
      {"a higher pixel two rows below takes the centre", 60, 60,
       {{30, 30, 1000.0f}, {30, 32, 1500.0f}}, plain, {29.5f}, {31.5f}, {vso_peak_good}},
      {"a lower pixel two columns to the right leaves the centre", 60, 60,
       {{30, 30, 1000.0f}, {32, 30, 900.0f}}, plain, {29.5f}, {29.5f}, {vso_peak_good}},
      {"a centre exactly at the saturation is saturated", 60, 60, {{30, 30, 1000.0f}},
       saturation(1000.0f), {29.5f}, {29.5f}, {vso_peak_saturated}},
      {"a centre just below the saturation is not", 60, 60, {{30, 30, 1000.0f}},
       saturation(std::nextafter(1000.0f, 2000.0f)), {29.5f}, {29.5f}, {vso_peak_good}},
      // 11 columns by one strip of 14 rows: 154 usable pixels in the box.
      {"exactly the minimum number of background pixels finds nothing", 11, 14,
       {{6, 7, 1000.0f}}, minimum(154), {}, {}, {}},
      {"one more background pixel than the minimum finds the peak", 11, 14,
       {{6, 7, 1000.0f}}, minimum(153), {5.5f}, {6.5f}, {vso_peak_good}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VsoPeakSettings set;
    set.blur_size = 1;
    set.min_candidates = 1;
    set.min_spacing = 5;
    set.box_size = 11;
    c.tweak(set);
    std::vector<float> image(static_cast<std::size_t>(c.w) * c.h, 100.0f);
    for (const Pixel& p : c.pixels) image[static_cast<std::size_t>(p.y - 1) * c.w + (p.x - 1)] = p.value;
    const PeakRun r = run_search(image, c.w, c.h, set, 0);
    ASSERT_EQ(r.status, st_good_value);
    ASSERT_EQ(r.list.num_peaks, static_cast<int>(c.xs.size()));
    for (std::size_t k = 0; k < c.xs.size(); ++k) {
      EXPECT_FLOAT_EQ(r.list.x[k], c.xs[k]) << k;
      EXPECT_FLOAT_EQ(r.list.y[k], c.ys[k]) << k;
      EXPECT_EQ(r.list.status[k], c.statuses[k]) << k;
    }
  }
}

// A search depends on its image alone: a peak whose background window is
// short of background gets the same sigma whatever image was searched
// before (the error of another image's background once carried over).
TEST(PeakSearch, ASearchDoesNotDependOnTheSearchBefore) {
  // Near the left edge the peak's window has 23 columns of 31 rows, short
  // of 800 background pixels, while the strip's first box has enough.
  const std::vector<float> edge = peak_image(100, 100, 100.0f, {{8.5f, 50.5f, 1000.0f}});
  VsoPeakSettings set;
  set.min_background = 800;
  const auto search_after = [&](std::uint32_t seed) {
    std::vector<float> before = peak_image(100, 100, 100.0f, {{50.5f, 50.5f, 1000.0f}});
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 1.0f + static_cast<float>(seed));
    for (float& v : before) v += noise(random);
    run_search(before, 100, 100, VsoPeakSettings{});
    return run_search(edge, 100, 100, set);
  };
  const PeakRun first = search_after(1), second = search_after(5);
  ASSERT_EQ(first.status, st_good_value);
  ASSERT_EQ(first.list.num_peaks, 1);
  ASSERT_EQ(second.list.num_peaks, 1);
  EXPECT_EQ(first.list.intensity[0], second.list.intensity[0]);
  EXPECT_EQ(first.list.sigma[0], second.list.sigma[0]);
  // With no background error the sigma is the counting term alone.
  EXPECT_GT(first.list.sigma[0], 0.0f);
}

// The counts of the sigma estimate lie above the detector's zero level.
// Blocks of 5 x 5 pixels on an exact background of 100 leave a background
// of no spread (no background error): with the offset at the background
// level, sigma^2 = g (S - n offset) is the gain times the intensity.
TEST(PeakSearch, TheDetectorOffsetIsTakenOffTheCounts) {
  std::vector<float> image(100 * 100, 100.0f);
  const struct {
    int x, y;
    float height, intensity;
  } blocks[] = {{26, 36, 1000.0f, 25 * 900.0f}, {66, 56, 400.0f, 25 * 300.0f}};
  for (const auto& b : blocks)
    for (int j = b.y; j < b.y + 5; ++j)
      for (int i = b.x; i < b.x + 5; ++i) image[static_cast<std::size_t>(j - 1) * 100 + (i - 1)] = b.height;
  for (const float gain : {1.0f, 3.0f}) {
    SCOPED_TRACE(gain);
    VsoPeakSettings set;
    set.detector_gain = gain;
    set.detector_offset = 100.0f;
    const PeakRun at_level = run_search(image, 100, 100, set);
    set.detector_offset = 0.0f;
    const PeakRun at_zero = run_search(image, 100, 100, set);
    ASSERT_EQ(at_level.status, st_good_value);
    ASSERT_EQ(at_level.list.num_peaks, 2);
    ASSERT_EQ(at_zero.list.num_peaks, 2);
    for (int k = 0; k < 2; ++k) {
      const double sigma = at_level.list.sigma[k];
      EXPECT_FLOAT_EQ(at_level.list.intensity[k], blocks[k].intensity) << k;
      EXPECT_EQ(at_zero.list.intensity[k], at_level.list.intensity[k]) << k;
      EXPECT_NEAR(sigma * sigma, gain * blocks[k].intensity, 1e-5 * gain * blocks[k].intensity)
          << k;
      // At zero offset the background under the peak counts too.
      EXPECT_GT(at_zero.list.sigma[k], at_level.list.sigma[k] * 1.05f) << k;
    }
  }
}

}  // namespace
