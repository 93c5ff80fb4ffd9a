// The grid-peak search routines: templates, one peak centre, the whole
// search on synthetic grids (found peaks, grid order, distortions against
// the known shifts), the distortion inversion and the vignetting shift.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "detector/calibration/grid_peaks.h"
#include "detector/calibration/grid_search.h"
#include "detector/calibration/peak_centring.h"
#include "detector/calibration/peak_distortions.h"
#include "detector/calibration/vignetting.h"
#include "services/status.h"
#include "tests/detector/grid_fixtures.h"
#include "tests/support/piped_stdin.h"

namespace {

// Holds the two templates a centre search needs: one at whole-pixel steps with side n, and one at
// s steps to the pixel with side m. The members are initialised in the order of declaration, so n
// and m must stay ahead of the vectors sized from them.
struct Templates {
  int n, m, s;
  std::vector<float> pixel, sub;
  Templates(float sigma, int subpixels)
      : n(static_cast<int>(vso_template_size(sigma, 1))),
        m(static_cast<int>(vso_template_size(sigma, subpixels))),
        s(subpixels),
        pixel(static_cast<std::size_t>(n) * n),
        sub(static_cast<std::size_t>(m) * m) {
    int status = st_good_value;
    vso_caltemplate(n, n, n, n, sigma, 1, pixel.data(), status);
    vso_caltemplate(m, m, m, m, sigma, s, sub.data(), status);
  }
};

// The expected sides fit the whole part of 6 x sigma x sub-pixels, raised to odd and to at least
// 3. For 2.63 and 9 that is 142.02, so 142, then 143; for 0.01 and 1 it is 0, held at 3. An odd
// side gives the template a middle element.
TEST(GridTemplates, SizesAreOddAndNeverWrap) {
  struct Case {
    const char* name;
    float sigma;
    int subpixels;
    // The side is kept in 64 bits because its square is the element count: 60001 x 60001 is about
    // 3.6e9, beyond a signed 32-bit integer.
    long long side;
  };
  const Case cases[] = {
      {"default pixel template", 2.63f, 1, 15},
      {"default sub-pixel template", 2.63f, 9, 143},
      {"narrow peak raised to odd", 0.4f, 1, 3},
      {"narrow peak sub-pixels", 0.4f, 9, 21},
      {"tiny width held at three", 0.01f, 1, 3},
      {"would wrap 32 bits squared", 100.0f, 100, 60001},
      {"widest accepted input", 100000.0f, 100, 60000001},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vso_template_size(c.sigma, c.subpixels), c.side) << c.name;
  }
  EXPECT_GT(vso_template_size(100.0f, 100), vso_max_template);
}

TEST(GridTemplates, SumToZeroWithAPositiveCentre) {
  for (float sigma : {0.4f, 1.3f, 2.63f}) {
    for (int s : {1, 4, 9}) {
      const int side = static_cast<int>(vso_template_size(sigma, s));
      // The filling of 99 shows up any element the routine fails to write, since a single one left
      // over would spoil the zero sum.
      std::vector<float> t(static_cast<std::size_t>(side) * side, 99.0f);
      int status = st_good_value;
      vso_caltemplate(side, side, side, side, sigma, s, t.data(), status);
      ASSERT_EQ(status, st_good_value);
      double sum = 0.0;
      for (float v : t) sum += v;
      // With a zero sum, a flat background adds nothing when the template is multiplied over the
      // image, so the response does not depend on the background level.
      EXPECT_NEAR(sum, 0.0, 1e-5) << sigma << " " << s;
      // The side is odd, so side / 2 is the middle index: for side 15 it is 7, with seven elements
      // on either hand.
      const float centre = t[static_cast<std::size_t>(side / 2) * side + side / 2];
      EXPECT_GT(centre, 0.0f);
      EXPECT_LT(t[0], 0.0f);
    }
  }
  // 3 x 3: only the middle is positive.
  std::vector<float> t(9);
  int status = st_good_value;
  vso_caltemplate(3, 3, 3, 3, 0.1f, 1, t.data(), status);
  for (int k = 0; k < 9; ++k) {
    if (k == 4) {
      EXPECT_GT(t[k], 0.0f);
    } else {
      EXPECT_LT(t[k], 0.0f) << k;
    }
  }
  // A width of zero is refused through the status, with no template to check afterwards.
  vso_caltemplate(3, 3, 3, 3, 0.0f, 1, t.data(), status);
  EXPECT_EQ(status, 20021);
}

// One spot at (cx, cy) on a 64 x 64 image.
std::vector<float> spot(double cx, double cy, float sigma = 2.0f) {
  // With a single spot and the origin at 0, the ideal centre is (0, 0), so the shift is itself the
  // absolute position of the spot.
  GridImage g;
  g.width = g.height = 64;
  g.columns = g.rows = 1;
  g.origin = 0.0f;
  g.sigma = sigma;
  // The lambda holds references to cx and cy, so g must not outlive this call; only the computed
  // pixel values are returned.
  g.shift = [&](float, float, float& dx, float& dy) {
    dx = static_cast<float>(cx);
    dy = static_cast<float>(cy);
  };
  return g.values();
}

TEST(GridPeakCentre, FindsASpotToASubPixel) {
  struct Case {
    const char* name;
    double cx, cy;
    float start_x, start_y;
    int subpixels;
  };
  const Case cases[] = {
      {"pixel centre, odd sub-pixels", 30.5, 20.5, 29.2, 21.9, 9},
      {"off centre", 30.83, 20.21, 32.0, 19.0, 9},
      {"even sub-pixels", 30.5, 20.5, 30.0, 20.0, 4},
      {"many sub-pixels", 12.37, 41.62, 14.0, 40.0, 15},
  };
  for (const Case& c : cases) {
    const std::vector<float> data = spot(c.cx, c.cy);
    Templates t(2.0f, c.subpixels);
    // x and y carry the start in and the centre out, so each case needs fresh copies.
    float x = c.start_x, y = c.start_y, value = 0;
    bool found = false;
    int status = st_good_value;
    vso_findcentre(64, 64, 1, 1, 64, 64, data.data(), t.n, t.n, t.n, t.n, t.pixel.data(), t.m,
                   t.m, t.m, t.m, t.s, t.sub.data(), 5, x, y, found, value, status);
    ASSERT_EQ(status, st_good_value) << c.name;
    EXPECT_TRUE(found) << c.name;
    // The result lies on a sub-pixel step, so it can be off by half a step: 0.5 / 9 = 0.056 for
    // nine, 0.125 for four, with 0.01 to spare. An even number has no step on the pixel centre,
    // which is why 30.5 needs the full 0.125 in that case.
    const double half = 0.5 / c.subpixels + 0.01;
    EXPECT_NEAR(x, c.cx, half) << c.name;
    EXPECT_NEAR(y, c.cy, half) << c.name;
    EXPECT_GT(value, 0.0f) << c.name;
  }
}

// The whole-pixel trials lie symmetrically about the pixel holding the
// start: from X = 10.3 (pixel 11) with d = 1, spots in pixel 9 and in pixel
// 13 are both reached (trials 10..12, then one pixel of climb).
TEST(GridPeakCentre, TrialPixelsAreCentredOnTheStart) {
  for (double cx : {8.5, 12.5}) {
    const std::vector<float> data = spot(cx, 30.5, 1.0f);
    Templates t(1.0f, 9);
    float x = 10.3f, y = 30.5f, value = 0;
    bool found = false;
    int status = st_good_value;
    vso_findcentre(64, 64, 1, 1, 64, 64, data.data(), t.n, t.n, t.n, t.n, t.pixel.data(), t.m,
                   t.m, t.m, t.m, t.s, t.sub.data(), 1, x, y, found, value, status);
    EXPECT_TRUE(found) << cx;
    // Nine sub-pixels put one step exactly on the pixel centre, where both spots lie, so the
    // tolerance can be far below half a step.
    EXPECT_NEAR(x, cx, 1e-4) << cx;
  }
}

// Each case spoils one argument of an otherwise valid call on an 8 x 8 image with 3 x 3 templates,
// so the status can come only from that argument. The start position must come back unchanged.
TEST(GridPeakCentre, ArgumentFaults) {
  std::vector<float> data(64, 0.0f), t(9, 0.0f);
  struct Case {
    const char* name;
    int xmaxdat, xs, xe, subpixels, distance, expect;
  };
  const Case cases[] = {
      {"X dimension", 0, 1, 8, 9, 5, 20001},
      {"region start", 8, 0, 8, 9, 5, 20005},
      {"region beyond the array", 8, 1, 9, 9, 5, 20005},
      {"no sub-pixels", 8, 1, 8, 0, 5, 20017},
      {"no distance", 8, 1, 8, 9, 0, 20017},
  };
  for (const Case& c : cases) {
    float x = 4.0f, y = 4.0f, value = 7.0f;
    bool found = true;
    int status = st_good_value;
    vso_findcentre(c.xmaxdat, 8, c.xs, 1, c.xe, 8, data.data(), 3, 3, 3, 3, t.data(), 3, 3, 3, 3,
                   c.subpixels, t.data(), c.distance, x, y, found, value, status);
    EXPECT_EQ(status, c.expect) << c.name;
    EXPECT_EQ(x, 4.0f) << c.name;
  }
}

// What the search leaves, printed by the child process that ran it.
struct SearchResult {
  std::string out;
  // A result of -9 stands for "not set": it is both the value here and the one handed to a first
  // search, so a test that sees it knows the search gave no result.
  int status = 0, result = -9, found = 0, nx = 0, ny = 0;
  float x_pixel = 0, y_pixel = 0, spacing = 0;
  std::vector<float> x, y, dx, dy;  // nx by ny, X fastest
};

// Runs the search with the answers as its standard input. It runs in a child process, so nothing
// assigned there reaches the caller; the results are printed behind a marker and parsed back from
// the captured text. With earlier set, the search starts from the results of a previous one:
// result 0, 17 peaks and a 3 x 3 grid.
SearchResult run_search(const GridImage& g, const std::string& answers, bool earlier = false,
                        int max_peaks = 40) {
  const std::vector<float> data = g.values();
  std::vector<float> axis_x(g.width), axis_y(g.height);
  for (int i = 0; i < g.width; ++i) axis_x[i] = i + 0.5f;
  for (int j = 0; j < g.height; ++j) axis_y[j] = j + 0.5f;
  SearchResult r;
  r.out = with_piped_stdin(answers, [&] {
    int status = st_good_value;
    st_def_system(status);
    const std::size_t all = static_cast<std::size_t>(max_peaks) * max_peaks;
    // Four different fillings, so that a test can tell arrays left alone from arrays written, and
    // one array from another.
    std::vector<float> xp(all, 5.0f), yp(all, 6.0f), xd(all, 7.0f), yd(all, 8.0f);
    float spacing = 5000.0f, px = 1e-4f, py = 1e-4f;
    int result = earlier ? 0 : -9, found = earlier ? 17 : 0, nx = earlier ? 3 : 0,
        ny = earlier ? 3 : 0;
    vso_calibrate2dgrid(g.width, g.height, 1, 1, g.width, g.height, data.data(), axis_x.data(),
                        axis_y.data(), "grid", "X", "Y", "Z", 600, max_peaks, max_peaks, spacing,
                        px, py, result, found, nx, ny, xp.data(), yp.data(), xd.data(),
                        yd.data(), status);
    // The marker begins with a newline because the search output may stop in the middle of a line.
    // A good status is printed as 0, whatever its real value, and nine significant digits bring a
    // float back exactly.
    std::printf("\n@@ %d %d %d %d %d %.9g %.9g %.9g\n", status == st_good_value ? 0 : status,
                result, found, nx, ny, static_cast<double>(px), static_cast<double>(py),
                static_cast<double>(spacing));
    // The counts can exceed the arrays, as with 21 spots across and room for 16, so the loops stop
    // at the array size.
    for (int j = 1; j <= std::min(ny, max_peaks); ++j)
      for (int i = 1; i <= std::min(nx, max_peaks); ++i) {
        // The arrays have rows of max_peaks elements, while the printed list is packed in rows of
        // nx. Tests therefore index the result with nx, not with max_peaks.
        const auto k = vso_peak_index(max_peaks, i, j);
        std::printf("@ %.9g %.9g %.9g %.9g\n", static_cast<double>(xp[k]),
                    static_cast<double>(yp[k]), static_cast<double>(xd[k]),
                    static_cast<double>(yd[k]));
      }
    std::fflush(stdout);
  });
  const auto at = r.out.find("\n@@ ");
  // Without the marker the child did not reach its printing, and the result keeps its defaults:
  // result -9 and no peaks.
  if (at == std::string::npos) return r;
  std::istringstream in(r.out.substr(at + 4));
  in >> r.status >> r.result >> r.found >> r.nx >> r.ny >> r.x_pixel >> r.y_pixel >> r.spacing;
  std::string mark;
  float a, b, c, d;
  // Reads peaks until the text no longer fits the pattern, so the number of peaks is taken from
  // the output, not from nx and ny.
  while (in >> mark >> a >> b >> c >> d) {
    r.x.push_back(a);
    r.y.push_back(b);
    r.dx.push_back(c);
    r.dy.push_back(d);
  }
  return r;
}

GridImage grid21() {
  GridImage g;
  g.width = g.height = 460;
  return g;
}

// Clicks on spot (11, 11), its right and upper neighbours; default search
// parameters and progress; then spacing, vignetting and the distortion
// answers.
std::string answers(const std::string& parameters, const std::string& after) {
  // The parameters are four answers: search distance, detection ratio, peak width and sub-pixels.
  // The newline added here accepts the progress frequency. After them come spacing, vignetting,
  // two pixel sizes, rotation and the two numbers of the reference hole.
  return "1\n230.5\n230.5\n1\n250.5\n230.5\n1\n230.5\n250.5\n" + parameters + "\n" + after;
}

TEST(GridSearch, PerfectGridIsFoundInGridOrder) {
  const GridImage g = grid21();
  const SearchResult r = run_search(g, answers("\n\n\n\n", "5000\nNO\n\n\n\n\n\n"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.found, 441);
  ASSERT_EQ(r.nx, 21);
  ASSERT_EQ(r.ny, 21);
  ASSERT_EQ(r.x.size(), 441u) << r.out;
  for (int j = 1; j <= 21; ++j)
    for (int i = 1; i <= 21; ++i) {
      const std::size_t k = static_cast<std::size_t>(j - 1) * 21 + (i - 1);
      // The spots lie on pixel centres, which an odd number of sub-pixels hits exactly, so the
      // positions can be held to 1e-3.
      EXPECT_NEAR(r.x[k], g.ideal_x(i), 1e-3) << i << "," << j;
      EXPECT_NEAR(r.y[k], g.ideal_y(j), 1e-3) << i << "," << j;
      EXPECT_NEAR(r.dx[k], 0.0f, 1e-3) << i << "," << j;
      EXPECT_NEAR(r.dy[k], 0.0f, 1e-3) << i << "," << j;
    }
  // 5000 microns over 20 pixels.
  EXPECT_NEAR(r.x_pixel, 250e-6f, 1e-10f);
  EXPECT_NEAR(r.y_pixel, 250e-6f, 1e-10f);
  EXPECT_NE(r.out.find("INFO: Average rotation (both rows and columns) =\n"
                       "INFO:     0.000000 +-     0.0000 degrees"),
            std::string::npos)
      << r.out;
}

// A smooth shift, zero at the reference hole (11, 11): the distortions found
// are the shifts with their sign turned, to 0.05 pixel.
TEST(GridSearch, KnownDistortionIsRecovered) {
  GridImage g = grid21();
  // u and v run from -1 to 1 across the grid. At spot (21, 21) both are 1, so dx is 1.2 + 0.6 +
  // 0.056 = 1.86 and dy is -0.8 + 0.7 - 0.5 = -0.6; the distortions expected there are -1.86 and
  // 0.6.
  g.shift = [](float x, float y, float& dx, float& dy) {
    const float u = (x - 230.5f) / 200.0f, v = (y - 230.5f) / 200.0f;
    dx = 1.2f * u * v + 0.6f * u * u * u + 0.4f * std::sin(3.0f * v) * u;
    dy = -0.8f * u * v + 0.7f * v * v * v - 0.5f * u * u * v;
  };
  // Fifteen sub-pixels bring half a step down to 0.033, inside the 0.05 allowed. The true pixel
  // sizes, angle and reference hole are typed in because estimates taken from the shifted peaks
  // could differ from the lattice the shifts were applied to.
  const SearchResult r =
      run_search(g, answers("\n\n\n15\n", "5000\nNO\n250\n250\n0\n11\n11\n"));
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.result, 0) << r.out;
  ASSERT_EQ(r.found, 441);
  ASSERT_EQ(r.x.size(), 441u);
  double worst = 0.0;
  for (int j = 1; j <= 21; ++j)
    for (int i = 1; i <= 21; ++i) {
      const std::size_t k = static_cast<std::size_t>(j - 1) * 21 + (i - 1);
      float sx = 0, sy = 0;
      g.shift(g.ideal_x(i), g.ideal_y(j), sx, sy);
      EXPECT_NEAR(r.dx[k], -sx, 0.05) << i << "," << j;
      EXPECT_NEAR(r.dy[k], -sy, 0.05) << i << "," << j;
      worst = std::max({worst, static_cast<double>(std::fabs(r.dx[k] + sx)),
                        static_cast<double>(std::fabs(r.dy[k] + sy))});
    }
  RecordProperty("worst_distortion_error", std::to_string(worst));
  std::printf("worst distortion error %.4f\n", worst);
}

// A grid turned by 1.5 degrees about spot (11, 11): the rotation is measured
// from rows and columns, offered as the default, and with it the
// distortions vanish.
TEST(GridSearch, TurnedGridGivesItsRotation) {
  GridImage g = grid21();
  const float angle = 1.5f * 3.14159265f / 180.0f;
  // The shift is the turned position less the original one. At spot (21, 11), 200 pixels right of
  // the centre, it is about -0.07 in X and 5.24 in Y.
  g.shift = [angle](float x, float y, float& dx, float& dy) {
    const float u = x - 230.5f, v = y - 230.5f;
    dx = u * std::cos(angle) - v * std::sin(angle) - u;
    dy = u * std::sin(angle) + v * std::cos(angle) - v;
  };
  const SearchResult r = run_search(g, answers("\n\n\n15\n", "5000\nNO\n\n\n\n\n\n"));
  ASSERT_EQ(r.result, 0) << r.out;
  ASSERT_EQ(r.found, 441);
  const std::string head = "INFO: Average rotation (both rows and columns) =\nINFO: ";
  const auto at = r.out.find(head);
  ASSERT_NE(at, std::string::npos) << r.out;
  // The number is printed in a field of twelve characters after the heading; stod skips the blanks
  // in front of it.
  EXPECT_NEAR(std::stod(r.out.substr(at + head.size(), 12)), 1.5, 0.01);
  EXPECT_NEAR(r.x_pixel, 250e-6f, 0.05e-6f);
  // The five empty answers accept the measured angle, so the ideal grid is turned along with the
  // peaks. With an angle of 0 the outer peaks would keep distortions of several pixels.
  for (std::size_t k = 0; k < r.dx.size(); ++k) {
    EXPECT_NEAR(r.dx[k], 0.0f, 0.05f) << k;
    EXPECT_NEAR(r.dy[k], 0.0f, 0.05f) << k;
  }
}

// Missing spots: one on the right arm fails the search (result 2) before
// the questions of spacing and vignetting; one inside a quadrant stays
// missing with zero distortions while all others are found.
TEST(GridSearch, MissingPeaks) {
  GridImage cross = grid21();
  cross.missing = {{14, 11}};
  const SearchResult a = run_search(cross, answers("\n\n\n\n", "5000\nNO\n"));
  // A broken cross is reported through the result, while the status stays good.
  EXPECT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(a.result, 2);
  EXPECT_NE(a.out.find("ERROR: Peaks are missing from central cross"), std::string::npos);
  EXPECT_NE(a.out.find("INFO: Number of grid peaks (X/Y) = "), std::string::npos);
  EXPECT_EQ(a.out.find("INFO: Average pixel size"), std::string::npos);

  GridImage inner = grid21();
  inner.missing = {{4, 17}};
  const SearchResult b = run_search(inner, answers("\n\n\n\n", "5000\nNO\n\n\n\n\n\n"));
  ASSERT_EQ(b.result, 0) << b.out;
  EXPECT_EQ(b.found, 440);
  ASSERT_EQ(b.x.size(), 441u);
  // Spot (4, 17) in the packed list: (17 - 1) rows of 21, then 4 - 1.
  const std::size_t k = 16 * 21 + 3;
  EXPECT_FALSE(vso_peak_found(b.x[k]));
  EXPECT_EQ(b.dx[k], 0.0f);
  EXPECT_EQ(b.dy[k], 0.0f);
  // The next spot keeps its own place (5, 17), so a gap does not move later peaks up in the list.
  EXPECT_NEAR(b.x[k + 1], inner.ideal_x(5), 1e-3);
}

// A grid wider than the peak arrays: result 1, counts beyond the arrays
// returned as measured, no distortion asked.
TEST(GridSearch, ArraysTooSmall) {
  const SearchResult r = run_search(grid21(), answers("\n\n\n\n", "5000\nNO\n"), false, 16);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.result, 1);
  // The full count of 21 comes back although only 16 fit, so a caller must check the result before
  // using nx and ny as array limits.
  EXPECT_EQ(r.nx, 21);
  EXPECT_NE(r.out.find("ERROR: Peak position arrays are too small"), std::string::npos);
  EXPECT_EQ(r.out.find("IDEAL X-PIXEL SIZE"), std::string::npos);
}

// An escape at the clicks changes nothing: earlier peaks, counts and
// result stay, and the status is good.
TEST(GridSearch, EscapeAtTheClicksKeepsEarlierResults) {
  // The escape comes at the Y coordinate of the first click, after its count and X have already
  // been read.
  const SearchResult r = run_search(grid21(), "1\n230.5\n\\\\\n", true);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.found, 17);
  ASSERT_EQ(r.x.size(), 9u);
  // The 5 and 7 are the fillings from run_search, so the arrays were not even cleared.
  for (float x : r.x) EXPECT_EQ(x, 5.0f);
  for (float d : r.dx) EXPECT_EQ(d, 7.0f);
}

// The start vectors must point right and up; a refused pass is taken again.
TEST(GridSearch, StartVectorsMustPointRightAndUp) {
  // The second click, at 229.5, is one pixel left of the start at 230.5, so the first vector
  // points left. All three clicks are then given again, not only the wrong one.
  const std::string input =
      "1\n230.5\n230.5\n1\n229.5\n230.5\n1\n230.5\n250.5\n" + answers("\n\n\n\n", "5000\nNO\n\n\n\n\n\n");
  const SearchResult r = run_search(grid21(), input);
  EXPECT_NE(r.out.find("WARNING: The horizontal peak search vector must point to the right and\n"
                       "         the vertical peak search vector must point upwards"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.found, 441);
}

// Templates too big to allocate are refused and the parameters asked again.
TEST(GridSearch, HugeTemplatesAreRefused) {
  // The first pass gives width 100 and 100 sub-pixels, for a side of 60001. The second pass types
  // 2.63 and 9 and so does not rely on what the defaults are after a refusal.
  const SearchResult r =
      run_search(grid21(), answers("\n\n100\n100\n\n\n2.63\n9\n", "5000\nNO\n\n\n\n\n\n"));
  EXPECT_NE(r.out.find("WARNING: The sub-pixel peak template would have 60001 x 60001"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.found, 441);
}

// A missing reference hole is asked again; an escape then leaves the loop,
// and neither the pixel sizes nor the distortions change.
TEST(GridSearch, EscapeAtTheReferenceHoleLeavesTheLoop) {
  GridImage g = grid21();
  g.missing = {{4, 17}};
  // The three empty answers take the pixel sizes and the rotation, then hole (4, 17) is refused
  // and the escape answers the repeated question.
  const SearchResult r = run_search(g, answers("\n\n\n\n", "5000\nNO\n\n\n\n4\n17\n\\\\\n"));
  EXPECT_NE(r.out.find("WARNING: Specified grid position is missing from data image, please"),
            std::string::npos)
      << r.out;
  // Here the escape stays in the status, unlike one at the clicks, yet the result remains 0
  // because the peaks themselves were found.
  EXPECT_EQ(r.status, st_escape_value);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.x_pixel, 1e-4f);
  EXPECT_EQ(r.y_pixel, 1e-4f);
  // The array went in filled with 7, so the zeros show that the search had cleared the distortions
  // before the escape.
  for (float d : r.dx) EXPECT_EQ(d, 0.0f);
}

// One inversion moves each peak by its distortion and turns the sign: X = 2 with -0.75 becomes
// 1.25 with 0.75, and the second pass returns to 2 and -0.75. A missing peak must keep its marker,
// or it would pass for a real position.
TEST(GridDistortion, InverseTwiceRestores) {
  const int m = 4;
  std::vector<float> x = {1, 2, vso_missing_peak, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::vector<float> y(16), dx(16), dy(16);
  for (int k = 0; k < 16; ++k) {
    y[k] = 0.5f * k;
    dx[k] = k == 2 ? 0.0f : 0.25f * k - 1.0f;
    dy[k] = k == 2 ? 0.0f : 0.1f * k;
  }
  const auto x0 = x, y0 = y, dx0 = dx, dy0 = dy;
  int status = st_good_value;
  vso_idealspace(m, m, 3, 3, x.data(), y.data(), dx.data(), dy.data(), status);
  EXPECT_EQ(x[1], 2.0f + dx0[1]);
  EXPECT_EQ(dx[1], -dx0[1]);
  EXPECT_EQ(x[2], vso_missing_peak);
  EXPECT_EQ(x[3], 4.0f);  // outside the 3 x 3 in use
  vso_idealspace(m, m, 3, 3, x.data(), y.data(), dx.data(), dy.data(), status);
  // X is compared exactly because its values are multiples of 0.25, which floats hold without
  // rounding. The Y shifts are multiples of 0.1, so Y gets a small tolerance.
  EXPECT_EQ(x, x0);
  EXPECT_EQ(dx, dx0);
  EXPECT_EQ(dy, dy0);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(y[k], y0[k], 1e-6f) << k;
}

// Peaks move towards the beam centre by T / 2D of their offset; the hole
// nearest it and missing peaks stay.
TEST(GridVignetting, PeaksMoveTowardsTheBeamCentre) {
  const std::string out = with_piped_stdin("255\n140\n1000\n1000\n", [] {
    int status = st_good_value;
    st_def_system(status);
    // The arrays have rows of four, with 2 x 3 in use: indices 0 and 1 are the first row, 4 and 5
    // the second, and 8 begins the third, where the peak is missing.
    const int m = 4;
    std::vector<float> x(16, vso_missing_peak), y(16, 0.0f);
    x[0] = 1000.0f, y[0] = 1000.0f;  // at the beam centre
    x[1] = 1500.0f, y[1] = 1000.0f;  // 500 pixels to the right
    x[4] = 1000.0f, y[4] = 800.0f;   // 200 below
    x[5] = 1300.0f, y[5] = 1400.0f;
    vso_vignetting(1, 1, 2000, 2000, m, m, 2, 3, x.data(), y.data(), status);
    std::printf("\n@@ %d %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g\n",
                status == st_good_value ? 0 : status, static_cast<double>(x[0]),
                static_cast<double>(y[0]), static_cast<double>(x[1]), static_cast<double>(y[1]),
                static_cast<double>(x[4]), static_cast<double>(y[4]), static_cast<double>(x[5]),
                static_cast<double>(y[5]), static_cast<double>(x[8]));
  });
  const auto at = out.find("\n@@ ");
  ASSERT_NE(at, std::string::npos) << out;
  std::istringstream in(out.substr(at + 4));
  int status = -1;
  float v[9] = {};
  in >> status;
  for (float& f : v) in >> f;
  EXPECT_EQ(status, 0);
  // T is 255 microns and D is 140 mm, both in metres here, so the factor is 0.000255 / 0.28 =
  // 0.00091. It scales X and Y offsets alike: the peak at (1300, 1400) moves by about 0.27 and
  // 0.36, straight towards the centre.
  const float k = 0.000255f / 0.28f;
  EXPECT_EQ(v[0], 1000.0f);
  EXPECT_EQ(v[1], 1000.0f);
  EXPECT_NEAR(v[2], 1500.0f - 500.0f * k, 1e-3f);  // about 0.455 to the left
  EXPECT_EQ(v[3], 1000.0f);
  EXPECT_EQ(v[4], 1000.0f);
  EXPECT_NEAR(v[5], 800.0f + 200.0f * k, 1e-3f);
  EXPECT_NEAR(v[6], 1300.0f - 300.0f * k, 1e-3f);
  EXPECT_NEAR(v[7], 1400.0f - 400.0f * k, 1e-3f);
  EXPECT_EQ(v[8], vso_missing_peak);
}

}  // namespace
