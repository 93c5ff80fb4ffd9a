// "FIT GRID PEAKS", the distortion images, the peak review tools and
// "LEARN HOLE PROFILE", driven through the venso binary on synthetic grid
// images whose true peak centres are known.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "detector/spline/distortion_function.h"
#include "formats/codecs/own_format.h"
#include "maths/spline_surface_eval.h"
#include "services/status.h"
#include "tests/detector/grid_fixtures.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<float> x, y, data;  // axes and values, X fastest
  std::string title, xlabel;
  float at(int i, int j) const { return data[static_cast<std::size_t>(j - 1) * width + i - 1]; }
};

// The image as a ".vso" file; the data coordinate of pixel i is
// i - 0.5 + x_offset.
std::string vso_bytes(int width, int height, const std::vector<float>& values,
                      float x_offset = 0.0f) {
  std::vector<float> x(width), y(height);
  for (int i = 0; i < width; ++i) x[i] = i + 0.5f + x_offset;
  for (int j = 0; j < height; ++j) y[j] = j + 0.5f;
  const std::string name =
      ::testing::TempDir() + "grid_fit_image_" + std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, width, height, 1, 1, width, height, x.data(), y.data(),
                       values.data(), nullptr, "grid image", "X", "Y", "Z", false, 1e-4f, 1e-4f,
                       retstat, status);
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::remove(name.c_str());
  return s.str();
}

Image read_vso(const VensoResult& r, const std::string& name, int xmax, int ymax) {
  Image im;
  if (!r.exists(name)) return im;
  OwnedSet s(xmax, ymax);
  s.set.title = im.title;
  s.set.xlabel = im.xlabel;
  int status = st_good_value;
  const int retstat = read_venso(r.path(name), s.set, status);
  im.title = s.set.title;
  im.xlabel = s.set.xlabel;
  if (retstat != 0 || status != st_good_value) return im;
  const int nx = s.set.xnumdat, ny = s.set.ynumdat;
  const std::vector<float>&x = s.x_axis, &y = s.y_axis, &data = s.data;
  im.width = nx;
  im.height = ny;
  im.x.assign(x.begin(), x.begin() + nx);
  im.y.assign(y.begin(), y.begin() + ny);
  im.data.resize(static_cast<std::size_t>(nx) * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) im.data[j * nx + i] = data[static_cast<std::size_t>(j) * xmax + i];
  return im;
}

// A pincushion shift with a ripple in X about the middle spot (11, 11),
// which stays put, so that the ideal grid of the distortions is the
// fixture's own lattice.
GridImage distorted_grid() {
  GridImage g;
  g.width = g.height = 460;
  g.shift = [](float x, float y, float& dx, float& dy) {
    const float u = (x - 230.5f) / 200.0f, v = (y - 230.5f) / 200.0f;
    dx = 1.5f * u * (u * u + v * v) + 0.8f * std::sin(3.14159265f * u);
    dy = 1.5f * v * (u * u + v * v) + 0.5f * u * v;
  };
  return g;
}

// The intensity centroid of the spot near (x, y): a box of +-9 pixels
// (3.4 sigma), less the mean of the ring just outside it.
void centroid(const Image& im, double x, double y, double& cx, double& cy) {
  const int i0 = static_cast<int>(std::floor(x)) + 1, j0 = static_cast<int>(std::floor(y)) + 1;
  double border = 0;
  int n = 0;
  for (int j = j0 - 10; j <= j0 + 10; ++j)
    for (int i = i0 - 10; i <= i0 + 10; ++i)
      if (std::abs(i - i0) == 10 || std::abs(j - j0) == 10) {
        border += im.at(i, j);
        ++n;
      }
  border /= n;
  double sw = 0, sx = 0, sy = 0;
  for (int j = j0 - 9; j <= j0 + 9; ++j)
    for (int i = i0 - 9; i <= i0 + 9; ++i) {
      const double w = im.at(i, j) - border;
      sw += w;
      sx += w * (i - 0.5);
      sy += w * (j - 0.5);
    }
  cx = sx / sw;
  cy = sy / sw;
}

// Typed start clicks on the middle spot and its neighbours, the search
// defaults, spacing 5000 microns, no vignetting, and an ideal grid of 250
// micron pixels, unrotated, anchored on the middle hole.
const std::string find_peaks =
    "FIND PEAKS\n1\n230.5\n230.5\n1\n250.5\n230.5\n1\n230.5\n250.5\n\n\n\n\n\n5000\nNO\n"
    "250\n250\n0\n\n\n";

const std::string read_grid = "INPUT DATA\n\ngrid.vso\n";
const std::string to_main = "EXIT\nNO\n";
const std::string output_memory(const std::string& name) {
  return to_main + "EXCHANGE\nOUTPUT DATA\n\n" + name + "\nEXCHANGE\nCALIBRATION\n";
}

// One long session on the distorted grid: the search, the fit, the
// correction, and then every inspection tool on the same peaks.
class DistortedGridSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const GridImage g = distorted_grid();
    const std::vector<float> values = g.values();
    // The same picture moved 26 pixels left, its axes carrying the move, so
    // that the first column of spots lies 4.5 pixels from the edge.
    std::vector<float> moved(values.size(), g.background);
    for (int j = 0; j < g.height; ++j)
      for (int i = 0; i + 26 < g.width; ++i) moved[j * g.width + i] = values[j * g.width + i + 26];
    VensoRun run;
    run.args = {"-nogr", "-dim460x460"};
    run.files["grid.vso"] = vso_bytes(g.width, g.height, values);
    run.files["moved.vso"] = vso_bytes(g.width, g.height, moved, 26.0f);
    run.timeout = std::chrono::seconds(600);
    run.input =
        read_grid + "CALIBRATION\n" + find_peaks +
        // The fit, written out, and the correction of the grid image.
        "FIT GRID PEAKS\n0.035\n\nfit.spline\nSPATIAL CORRECTION\n1e30\n40\n" +
        output_memory("corrected.vso") +
        // The distortions, residuals and fitted distortion as images.
        "TRANSFER DISTORTION\n\n" + output_memory("transfer.vso") +
        "CALCULATE FITTED DISTORTION\nYES\n" + output_memory("fitted.vso") +
        // Peak (2, 1) destroyed, then viewed, saved and left out of the
        // residuals.
        "DESTROY GRID PEAKS\n2\n1\nYES\n2\n1\n0\n" + "VIEW PEAKS\n\n\n2\n1\n\n\n0\nYES\nYES\n21\n"
        "\n\n\nNO\n" +
        "SAVE PEAKS\n\n" + "RESIDUALS OF FIT\nYES\n" + output_memory("residuals.vso") +
        // A fit closer than the measurement noise.
        "FIT GRID PEAKS\n0.02\nOUTPUT SPATIAL FUNCTION\n" +
        // The profile on the moved picture.
        to_main + "INPUT DATA\n\nmoved.vso\nCALIBRATION\nLEARN HOLE PROFILE\n11\n5\n" +
        output_memory("profile.vso") + to_main + "EXIT\nYES\n";
    result_ = new VensoResult(run_venso(run));
    grid_ = new GridImage(g);
    moved_ = new std::vector<float>(moved);
  }
  static void TearDownTestSuite() {
    delete result_;
    delete grid_;
    delete moved_;
  }
  static VensoResult* result_;
  static GridImage* grid_;
  static std::vector<float>* moved_;
};
VensoResult* DistortedGridSession::result_ = nullptr;
GridImage* DistortedGridSession::grid_ = nullptr;
std::vector<float>* DistortedGridSession::moved_ = nullptr;

struct SavedPeak {
  int i = 0, j = 0;
  float x = 0, y = 0, xd = 0, yd = 0;
};
std::vector<SavedPeak> saved_peaks(const std::string& text) {
  std::vector<SavedPeak> peaks;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  while (std::getline(in, line)) {
    SavedPeak p;
    std::istringstream f(line);
    f >> p.i >> p.j >> p.x >> p.y >> p.xd >> p.yd;
    peaks.push_back(p);
  }
  return peaks;
}

TEST_F(DistortedGridSession, FitMessagesAndDefaults) {
  const VensoResult& r = *result_;
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"INFO: Number of grid peaks (X/Y) =     21    21 (     441)",
                                  "AVERAGE FIT DISCREPANCY (PIXELS)",
                                  "INFO: Fitting X-Distortion",
                                  "INFO: X-Distortion Spline",
                                  "INFO: Number of horizontal/ vertical true knot points = ",
                                  "INFO: Average position discrepancy = ",
                                  "INFO: Fitting Y-Distortion",
                                  "INFO: Y-Distortion Spline",
                                  "INFO: Average position discrepancy = ",
                                  "INFO: Worst case fit discrepancies  in pixels (spline value - "
                                  "measured)",
                                  "INFO: Lowest X-distortion =  ", " at grid position (X/Y) ",
                                  "INFO: Highest X-distortion = ", "INFO: Lowest Y-distortion =  ",
                                  "INFO: Highest Y-distortion = ",
                                  " [OUTPUT SPATIAL FUNCTION]"}),
            16u)
      << r.out;
  EXPECT_EQ(r.out.find("RESET \"status\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("is not available yet"), std::string::npos) << r.out;
  ASSERT_TRUE(r.exists("fit.spline"));
  EXPECT_EQ(r.file("fit.spline").rfind("SPATIAL DISTORTION SPLINE INTERPOLATION COEFFICIENTS", 0),
            0u);
}

// The numbers after each "text" in the output, in order.
std::vector<double> numbers_after(const std::string& out, const std::string& text) {
  std::vector<double> values;
  for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) {
    std::istringstream in(out.substr(at + text.size(), 40));
    double v = 0;
    if (in >> v) values.push_back(v);
  }
  return values;
}

// At 0.035 pixels the X distortion, rippled, takes a smoothing spline whose
// RMS residual is what was asked; the Y distortion, a bicubic polynomial,
// is met by the least-squares polynomial, as close as the sub-pixel steps
// of the search allow. Asking for less than that noise needs more knots
// than the grid can take, and the failed fit leaves no function.
TEST_F(DistortedGridSession, FitAtAndBelowTheNoise) {
  const VensoResult& r = *result_;
  EXPECT_EQ(find_in_order(r.out, {"[.100000]:0.035", "INFO: Fitting X-Distortion",
                                  "INFO: X-Distortion Spline", "INFO: Fitting Y-Distortion",
                                  "INFO: A weighted least-squares polynomial has been calculated "
                                  "for the",
                                  "      Y-distortion",
                                  "INFO: Number of horizontal/ vertical true knot points =     2"
                                  "    2",
                                  "[3.500000E-02]:0.02", "INFO: Fitting X-Distortion",
                                  "WARNING: Spline fit to X-distortion function failed:",
                                  "         Too many spline knots required.",
                                  "INFO: Fitting Y-Distortion",
                                  "WARNING: Spline fit to Y-distortion function failed",
                                  "         Too many spline knots required.",
                                  "ENTER COMMAND [FIT GRID PEAKS]:OUTPUT SPATIAL FUNCTION",
                                  "WARNING: No spatial calibration function exists present"}),
            16u)
      << r.out;
  const std::size_t x_fit = r.out.find("INFO: Fitting X-Distortion");
  EXPECT_EQ(r.out.find("INFO: X-Distortion Spline", x_fit),
            r.out.find("\n", x_fit) + 1);  // no polynomial or interpolation note
  const std::vector<double> rms = numbers_after(r.out, "INFO: Average position discrepancy = ");
  const std::vector<double> knots =
      numbers_after(r.out, "INFO: Number of horizontal/ vertical true knot points = ");
  ASSERT_EQ(rms.size(), 2u) << r.out;
  ASSERT_EQ(knots.size(), 2u);
  EXPECT_NEAR(rms[0], 0.035, 0.0001);
  EXPECT_GT(knots[0], 2.0);
  EXPECT_GT(rms[1], 0.02);
  EXPECT_LT(rms[1], 0.035);
}

// The corrected grid image has its spots on the ideal lattice.
TEST_F(DistortedGridSession, CorrectionPutsPeaksOnTheIdealGrid) {
  const VensoResult& r = *result_;
  const GridImage& g = *grid_;
  Image before;
  before.width = g.width;
  before.height = g.height;
  before.data = g.values();
  const Image after = read_vso(r, "corrected.vso", 460, 460);
  ASSERT_EQ(after.width, 460) << r.out;
  double worst_before = 0, worst_after = 0, moved = 0;
  for (int j = 1; j <= g.rows; ++j)
    for (int i = 1; i <= g.columns; ++i) {
      double tx = 0, ty = 0, cx = 0, cy = 0;
      g.centre(i, j, tx, ty);
      // The centroid itself is good to far better than the 0.1 pixel asked of
      // the corrected spots.
      centroid(before, tx, ty, cx, cy);
      worst_before = std::max({worst_before, std::fabs(cx - tx), std::fabs(cy - ty)});
      moved = std::max({moved, std::fabs(tx - g.ideal_x(i)), std::fabs(ty - g.ideal_y(j))});
      centroid(after, g.ideal_x(i), g.ideal_y(j), cx, cy);
      const double ex = cx - g.ideal_x(i), ey = cy - g.ideal_y(j);
      worst_after = std::max({worst_after, std::fabs(ex), std::fabs(ey)});
      EXPECT_LT(std::hypot(ex, ey), 0.1) << "spot " << i << "," << j;
    }
  EXPECT_LT(worst_before, 0.01);
  EXPECT_GT(moved, 2.0);  // the distortion was worth correcting
  std::printf("largest spot offset: distorted %.3f, corrected %.4f pixels\n", moved, worst_after);
}

// The transfer holds the distortions the peaks file lists, on axes 0.5 ..
// 20.5; the residuals are the spline of the file less them, on axes 1 ..
// 21, with 0.0 at the destroyed peak.
TEST_F(DistortedGridSession, DistortionImagesAgreeWithThePeaksFile) {
  const VensoResult& r = *result_;
  ASSERT_TRUE(r.exists("peaks.dat")) << r.out;
  const std::vector<SavedPeak> peaks = saved_peaks(r.file("peaks.dat"));
  ASSERT_EQ(peaks.size(), 441u);
  const Image transfer = read_vso(r, "transfer.vso", 460, 460);
  const Image residuals = read_vso(r, "residuals.vso", 460, 460);
  ASSERT_EQ(transfer.width, 21) << r.out;
  ASSERT_EQ(transfer.height, 21);
  ASSERT_EQ(residuals.width, 21) << r.out;
  EXPECT_EQ(transfer.title, "2-D X-Distortion");
  EXPECT_EQ(transfer.xlabel, "Horizontal Grid Holes");
  EXPECT_EQ(residuals.title, "X-DISTORTION FIT RESIDUALS");
  for (int k = 0; k < 21; ++k) {
    EXPECT_FLOAT_EQ(transfer.x[k], k + 0.5f);
    EXPECT_FLOAT_EQ(transfer.y[k], k + 0.5f);
    EXPECT_FLOAT_EQ(residuals.x[k], k + 1.0f);
    EXPECT_FLOAT_EQ(residuals.y[k], k + 1.0f);
  }

  VsoDistortionFunction f;
  std::string name = r.path("fit.spline");
  int retstat = 0, status = st_good_value;
  vso_in_spatial(true, 200, 200, name, retstat, f, status);
  ASSERT_EQ(retstat, 0);
  ASSERT_EQ(status, st_good_value);
  const bicubic_spline& s = f.x_distortion;
  float largest = 0.0f;
  for (const SavedPeak& p : peaks) {
    SCOPED_TRACE(std::to_string(p.i) + "," + std::to_string(p.j));
    if (p.i == 2 && p.j == 1) {
      EXPECT_FLOAT_EQ(p.x, -1.7e38f);
      EXPECT_EQ(residuals.at(2, 1), 0.0f);
      continue;
    }
    // The transfer was taken before the peak was destroyed.
    EXPECT_NEAR(transfer.at(p.i, p.j), p.xd, 1e-6f);
    float value = 0.0f;
    ma_cal_nbcubspline(s.nx, s.nx, s.tx.data(), s.ny, s.ny, s.ty.data(),
                       static_cast<int>(s.c.size()), s.c.data(), p.x, p.y, value, status);
    EXPECT_NEAR(residuals.at(p.i, p.j), value - p.xd, 1e-5f);
    largest = std::max(largest, std::fabs(p.xd));
  }
  EXPECT_GT(largest, 1.0f);  // the distortions are not all zero
}

// The fitted X distortion at every pixel is the file's spline at the pixel
// centre.
TEST_F(DistortedGridSession, FittedDistortionAtEveryPixel) {
  const VensoResult& r = *result_;
  const Image fitted = read_vso(r, "fitted.vso", 460, 460);
  ASSERT_EQ(fitted.width, 460) << r.out;
  EXPECT_EQ(fitted.title, "X-Distortion Spline Function");
  VsoDistortionFunction f;
  std::string name = r.path("fit.spline");
  int retstat = 0, status = st_good_value;
  vso_in_spatial(true, 200, 200, name, retstat, f, status);
  ASSERT_EQ(retstat, 0);
  EXPECT_FLOAT_EQ(f.x_min, 0.0f);
  EXPECT_FLOAT_EQ(f.x_max, 460.0f);
  const bicubic_spline& s = f.x_distortion;
  for (int j = 1; j <= 460; j += 13)
    for (int i = 1; i <= 460; i += 7) {
      float value = 0.0f;
      ma_cal_nbcubspline(s.nx, s.nx, s.tx.data(), s.ny, s.ny, s.ty.data(),
                         static_cast<int>(s.c.size()), s.c.data(), i - 0.5f, j - 0.5f, value,
                         status);
      ASSERT_NEAR(fitted.at(i, j), value, 1e-4f) << i << "," << j;
    }
  EXPECT_EQ(r.out.find("extends outside valid region"), std::string::npos);
}

// The review tools' terminal output and the peaks file layout.
TEST_F(DistortedGridSession, ReviewToolsAndThePeaksFile) {
  const VensoResult& r = *result_;
  EXPECT_EQ(find_in_order(r.out, {"X-PEAK NUMBER TO DESTROY (0 to exit)",
                                  "Y-PEAK NUMBER TO DESTROY", "INFO: Position/Distortion = ",
                                  "DESTROY PEAK", "X-PEAK NUMBER TO DESTROY (0 to exit)",
                                  "INFO: Peak is missing", "X-PEAK NUMBER TO DESTROY (0 to exit)",
                                  "ENTER COMMAND [DISPLAY DISTORTION]",
                                  // Viewing: (1, 1), the destroyed (2, 1), the next
                                  // peak (3, 1), then row 21 and row 1.
                                  "X-PEAK NUMBER TO VIEW (0 to exit)",
                                  "INFO: Position/Distortion = ", "INFO: Peak was not found",
                                  "INFO: Position/Distortion = ",
                                  "OUTPUT VALUES OF ROW OR COLUMN",
                                  "OUTPUT VALUES OF ROW OF PEAKS", "NUMBER OF ROW",
                                  "INFO: Position/Distortion = ", "OUTPUT VALUES OF ROW OR COLUMN",
                                  "NUMBER OF ROW", "INFO: Peak was not found",
                                  "Name of file for peak positions"}),
            20u)
      << r.out;
  const std::string text = r.file("peaks.dat");
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 443u);
  EXPECT_EQ(lines[0], "Peaks positions and estimated distortions for a     21 times     21 grid");
  EXPECT_EQ(lines[1],
            "  X-PEAK   Y_PEAK  X-POSITIONS    Y-POSITIONS   X-DISTORTIONS  Y-DISTORTIONS ");
  for (std::size_t k = 2; k < lines.size(); ++k) EXPECT_EQ(lines[k].size(), 77u) << k;
  EXPECT_EQ(lines[3].substr(0, 32), "       2       1 -1.7000000E+38 ");
  EXPECT_EQ(lines[2].substr(0, 17), "       1       1 ");
  EXPECT_EQ(lines[2 + 440].substr(0, 16), "      21      21");
}

// The profile of the moved picture against a direct computation: each
// output element takes the input pixel that holds the centre of its
// sub-pixel, for every found peak, divided by the number of found peaks.
TEST_F(DistortedGridSession, HoleProfileAgainstDirectAverage) {
  const VensoResult& r = *result_;
  const Image profile = read_vso(r, "profile.vso", 460, 460);
  ASSERT_EQ(profile.width, 55) << r.out;
  ASSERT_EQ(profile.height, 55);
  EXPECT_EQ(profile.title, "Average Peak Profile");
  EXPECT_FLOAT_EQ(profile.x[0], 0.5f);
  EXPECT_FLOAT_EQ(profile.x[54], 54.5f);
  const std::vector<SavedPeak> peaks = saved_peaks(r.file("peaks.dat"));
  ASSERT_EQ(peaks.size(), 441u);
  const std::vector<float>& moved = *moved_;
  const int n = 55, s = 5, h = 28, w = 460;
  std::vector<double> expect(n * n, 0.0);
  int counted = 0;
  for (const SavedPeak& p : peaks) {
    if (p.x <= -1.7e38f) continue;
    ++counted;
    // Pixel coordinates on the moved picture.
    const double px = p.x - 26.0, py = p.y;
    const long kx = static_cast<long>(px * s) + 1, ky = static_cast<long>(py * s) + 1;
    for (int rr = 1; rr <= n; ++rr)
      for (int c = 1; c <= n; ++c) {
        const double sx = (kx - h + c - 0.5) / s, sy = (ky - h + rr - 0.5) / s;
        const long ix = static_cast<long>(std::floor(sx)) + 1, iy = static_cast<long>(std::floor(sy)) + 1;
        if (ix < 1 || ix > w || iy < 1 || iy > w) continue;
        expect[(rr - 1) * n + c - 1] += moved[(iy - 1) * w + ix - 1];
      }
  }
  ASSERT_EQ(counted, 440);
  for (int rr = 1; rr <= n; ++rr)
    for (int c = 1; c <= n; ++c)
      ASSERT_NEAR(profile.at(c, rr), expect[(rr - 1) * n + c - 1] / counted, 2e-3)
          << c << "," << rr;
  // The first columns of the profile see the first column of spots
  // beyond the picture's edge; they are no copy of the next columns.
  EXPECT_LT(profile.at(1, h), profile.at(6, h));
}

}  // namespace
