// The distortion-corrected powder scan: each pixel moved by its spline
// displacement must land where the plain tilted scan puts a pixel whose beam
// centre is shifted the other way; the block advance; the valid region; the
// prompts and the refusal of a file that is not a spline function.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "diffraction/integration/distortion_radial.h"
#include "diffraction/integration/tilted_radial.h"
#include "maths/spline_surface_eval.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "tests/detector/spline_fixtures.h"
#include "tests/support/piped_stdin.h"

namespace {

// Compares powder scans that move each pixel by a spline function with plain tilted scans that
// should give the same bins. A Frame supplies the image, its coordinates and its mask; corrected
// and plain scan it under the same request, and expect_same compares the two Scan results. The
// rows are worked through in blocks, and vso_inq_distortion_blocks reports the blocks of the
// latest corrected scan, so it has to be read before the next one. The last test runs the
// prompting form of the scan in a child process and checks its printed dialogue.
struct Frame {
  int nx, ny;
  std::vector<float> xaxis, yaxis, data;
  std::unique_ptr<bool[]> mask;
  // The mask comes from new bool[] without initial values; the loop below sets every element.
  Frame(int x, int y) : nx(x), ny(y), data(std::size_t(x) * y), mask(new bool[std::size_t(x) * y]) {
    // Pixels count from 1 and their coordinates are those of the centres, so pixel 1 lies at 0.5.
    for (int i = 1; i <= x; ++i) xaxis.push_back(i - 0.5f);
    for (int j = 1; j <= y; ++j) yaxis.push_back(j - 0.5f);
    for (int j = 1; j <= y; ++j)
      for (int i = 1; i <= x; ++i) {
        // A repeating pattern from 1 to 23, never zero, in which neighbours differ: pixel (1, 1)
        // gives 20 % 23 + 1 = 21. A pixel put into the wrong bin therefore tends to change that
        // bin's value.
        data[std::size_t(j - 1) * x + (i - 1)] = float((i * 13 + j * 7) % 23) + 1.0f;
        mask[std::size_t(j - 1) * x + (i - 1)] = false;
      }
  }
  // Masks every pixel but (x, y), where true means left out. The whole mask is rewritten, so it
  // can be called again and again on one frame.
  void only(int x, int y) {
    for (int i = 0; i < nx * ny; ++i) mask[i] = true;
    mask[std::size_t(y - 1) * nx + (x - 1)] = false;
  }
};

// The arrays have room for the given number of bins, while n is how many of them the scan filled.
struct Scan {
  int n = 0, status = st_good_value;
  std::vector<float> x, v, var, w;
  explicit Scan(int bins) : x(bins), v(bins), var(bins), w(bins) {}
};

// 400 bins of 0.02 degrees span 8 degrees. The farthest corner of a 90 x 100 frame is about 74
// pixels of 1e-4 from the beam, or 5.3 degrees at a distance of 0.08 without the tilt, so such a
// scan fits.
constexpr int bins = 400;
constexpr float xb = 40.3f, yb = 55.2f, rot = 0.5f, tilt = 0.1f, dist = 0.08f;

VsoGeometry geometry_at(float x_beam, float y_beam, float xsize, float ysize) {
  VsoGeometry g;
  g.x_beam = x_beam;
  g.y_beam = y_beam;
  g.tilt_rotation = rot;
  g.tilt_angle = tilt;
  g.x_pixel_size = xsize;
  g.y_pixel_size = ysize;
  g.distance = dist;
  return g;
}

// The equal-angle, polarised scan of every comparison.
VsoScanRequest angle_scan() {
  VsoScanRequest r;
  r.scan_type = 1;
  // 0.02 degrees in radians, about 3.49e-4.
  r.bin_step = 0.02f * 3.1415925f / 180.0f;
  r.polarisation = true;
  r.polarisation_factor = 0.8f;
  r.variances_wanted = true;
  return r;
}

// Scans the whole frame unless told otherwise: an end of 0 stands for the last column or row,
// which is free to use because pixels count from 1.
Scan corrected(const Frame& f, const VsoDistortionFunction& fn, int block, int xs = 1,
               int ys = 1, int xe = 0, int ye = 0) {
  Scan s(bins);
  if (xe == 0) xe = f.nx;
  if (ye == 0) ye = f.ny;
  // The pixel sizes are the function's: the record's are not used.
  vso_corr2_radial(geometry_at(xb, yb, 7.0f, 7.0f), angle_scan(), fn, 1, 1, f.nx, f.ny, block,
                   99999.5f, f.nx, f.ny, xs, ys, xe, ye, f.xaxis.data(), f.yaxis.data(),
                   f.data.data(), f.mask.get(), bins, s.n, s.x.data(), s.v.data(), s.var.data(),
                   s.w.data(), s.status);
  return s;
}

// Takes the pixel sizes as arguments because here they come from the geometry; to match a
// corrected scan they must equal those of its spline function.
Scan plain(const Frame& f, float x_beam, float y_beam, float xsize, float ysize) {
  Scan s(bins);
  vso_tiltradial(geometry_at(x_beam, y_beam, xsize, ysize), angle_scan(), f.nx, f.ny, 1, 1, f.nx,
                 f.ny, f.data.data(), f.mask.get(), bins, s.n, s.x.data(), s.v.data(),
                 s.var.data(), s.w.data(), s.status);
  return s;
}

// The tolerance on values is scaled by 1 + |b|, so it acts as an absolute one near zero and as a
// relative one for large values. A failed ASSERT leaves only this function, and the caller goes
// on.
void expect_same(const Scan& a, const Scan& b, float tolerance, const std::string& what) {
  ASSERT_EQ(a.status, st_good_value) << what;
  ASSERT_EQ(b.status, st_good_value) << what;
  // Must come before the loop, which reads both scans up to a.n.
  ASSERT_EQ(a.n, b.n) << what;
  for (int i = 0; i < a.n; ++i) {
    ASSERT_NEAR(a.v[i], b.v[i], tolerance * (1.0f + std::fabs(b.v[i]))) << what << " bin " << i;
    ASSERT_NEAR(a.w[i], b.w[i], 1e-4f) << what << " bin " << i;
  }
}

TEST(DistortionRadial, ZeroDistortionGivesThePlainScan) {
  Frame f(90, 100);
  // Zero displacement leaves only the block handling and the binning to differ from the plain
  // scan.
  const VsoDistortionFunction zero = constant_function(90, 100, 0.0f, 0.0f);
  expect_same(corrected(f, zero, 25), plain(f, xb, yb, 1e-4f, 1e-4f), 1e-5f, "zero function");
}

TEST(DistortionRadial, EachPixelMovesByItsSplineDisplacement) {
  // A smooth distortion evaluated independently at the pixel's data
  // coordinates: the single pixel lands where a plain scan with the beam
  // centre moved the other way puts it. Rows on and beside block edges.
  Frame f(90, 100);
  VsoDistortionFunction fn = smooth_function(90, 100, 1.5f, 4);
  // Unequal sizes in x and y make a mix-up of the two directions visible, and so would any use of
  // the sizes of 7.0 that corrected puts in the geometry record.
  fn.x_pixel_size = 0.9e-4f;
  fn.y_pixel_size = 1.1e-4f;
  // With 25 rows to a block, blocks start at rows 1, 25, 49, 73 and 97. Rows 24, 25 and 26
  // surround one boundary, 49 and 97 lie on others, and 1 and 100 are the frame's ends.
  const int pixels[][2] = {{3, 1}, {70, 24}, {10, 25}, {45, 26}, {88, 49}, {20, 97}, {61, 100}};
  for (const auto& p : pixels) {
    // With a single pixel left, the scan depends on that pixel's position alone and no neighbour
    // can hide an error.
    f.only(p[0], p[1]);
    float dx = 0.0f, dy = 0.0f;
    int status = st_good_value;
    const bicubic_spline& sx = fn.x_distortion;
    const bicubic_spline& sy = fn.y_distortion;
    // The displacement is taken at the pixel's centre, not at its index: pixel 3 is evaluated at
    // 2.5.
    ma_cal_nbcubspline(sx.nx, sx.nx, sx.tx.data(), sx.ny, sx.ny, sx.ty.data(),
                       int(sx.c.size()), sx.c.data(), f.xaxis[p[0] - 1], f.yaxis[p[1] - 1], dx,
                       status);
    ma_cal_nbcubspline(sy.nx, sy.nx, sy.tx.data(), sy.ny, sy.ny, sy.ty.data(),
                       int(sy.c.size()), sy.c.data(), f.xaxis[p[0] - 1], f.yaxis[p[1] - 1], dy,
                       status);
    ASSERT_EQ(status, st_good_value);
    const std::string what = "pixel " + std::to_string(p[0]) + "," + std::to_string(p[1]);
    // A pixel at x moved by dx lies x + dx - xb from the beam, which equals x - (xb - dx). For x =
    // 2.5 and dx = 1 both give -36.8, so the plain scan gets the beam centre moved by the opposite
    // amount.
    expect_same(corrected(f, fn, 25), plain(f, xb - dx, yb - dy, 0.9e-4f, 1.1e-4f), 2e-4f, what);
  }
}

TEST(DistortionRadial, BlocksAdvanceByOneRowLessThanTheirSize) {
  Frame f(60, 100);
  const VsoDistortionFunction fn = smooth_function(60, 100, 1.0f, 3);
  const Scan b25 = corrected(f, fn, 25);
  // A copy, so the later scans in this test cannot change the rows checked below.
  const VsoDistortionBlocks blocks = vso_inq_distortion_blocks();
  // Each block starts on the last row of the one before, a step of 24. From row 1 that gives 97 as
  // the fifth start, and the next, 121, lies past row 100.
  ASSERT_EQ(blocks.count, 5);
  const int expected[] = {1, 25, 49, 73, 97};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(blocks.first_rows[k], expected[k]);
  // One block larger than the 100 rows covers them all and serves as the reference without any
  // boundary.
  const Scan b101 = corrected(f, fn, 101);
  EXPECT_EQ(vso_inq_distortion_blocks().count, 1);
  const Scan b2 = corrected(f, fn, 2);
  // Blocks of 2 step by one row, so they start at rows 1 to 99; row 100 is the second row of the
  // last block.
  EXPECT_EQ(vso_inq_distortion_blocks().count, 99);
  // The row shared by two blocks must enter the scan once: counted twice, it would raise the
  // weights above those of the single block.
  expect_same(b2, b101, 1e-5f, "2 rows against all rows");
  expect_same(b25, b101, 1e-5f, "25 rows against all rows");
}

TEST(DistortionRadial, ManyBlocksGiveTheSameScanAtAnyThreadCount) {
  // 300 rows take more blocks than are evaluated at once; the scan must not
  // depend on the number of threads, and hardly on the block size.
  Frame f(50, 300);
  const VsoDistortionFunction fn = smooth_function(50, 300, 1.2f, 5);
  // The count is 299 / (block - 1) rounded up. For 25 that is 299 / 24, so 13 blocks, the last
  // starting at 1 + 12 x 24 = 289; for 7 it is 299 / 6, so 50 blocks, the last at 1 + 49 x 6 =
  // 295.
  struct Case {
    int block, count, last_first_row;
  } const cases[] = {{25, 13, 289}, {2, 299, 299}, {7, 50, 295}, {301, 1, 1}};
  std::vector<Scan> serial;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    set_row_block_threads(1);
    const Scan one = corrected(f, fn, c.block);
    const VsoDistortionBlocks blocks = vso_inq_distortion_blocks();
    EXPECT_EQ(blocks.count, c.count);
    // Only the first 64 starting rows are looked up, however many blocks there are. The 299 blocks
    // of 2 rows are therefore checked at the 64th entry, which is 1 + 63 x 1 = 64.
    EXPECT_EQ(blocks.first_rows[std::min(c.count, 64) - 1],
              c.count <= 64 ? c.last_first_row : 1 + 63 * (c.block - 1));
    set_row_block_threads(4);
    const Scan four = corrected(f, fn, c.block);
    // Set back before the ASSERTs, which leave the test when they fail, so that the 4 threads do
    // not stay in force for later tests.
    set_row_block_threads(0);
    ASSERT_EQ(one.status, st_good_value);
    ASSERT_EQ(four.n, one.n);
    ASSERT_GT(one.n, 10);
    for (int i = 0; i < one.n; ++i) {
      // Exact equality, not a tolerance: the thread count must not change even the last bit,
      // whereas another block size may differ within 1e-5.
      ASSERT_EQ(four.v[i], one.v[i]) << "bin " << i;
      ASSERT_EQ(four.var[i], one.var[i]) << "bin " << i;
      ASSERT_EQ(four.w[i], one.w[i]) << "bin " << i;
    }
    // The first case, blocks of 25, has nothing to be compared with and becomes the reference for
    // the others.
    if (!serial.empty()) expect_same(one, serial.front(), 1e-5f, "against blocks of 25");
    serial.push_back(one);
  }
}

TEST(DistortionRadial, RegionOutsideTheValidRegion) {
  Frame f(40, 40);
  // Valid over data coordinates 0..30 in both directions: no row inside
  // when the region starts beyond it; no column with rows inside is refused.
  const VsoDistortionFunction fn = constant_function(30, 30, 0.0f, 0.0f);
  VsoGeometry g = geometry_at(20.0f, 20.0f, 1e-4f, 1e-4f);
  g.tilt_rotation = g.tilt_angle = 0.0f;
  g.distance = 0.1f;
  VsoScanRequest radial;
  radial.scan_type = 0;
  radial.bin_step = 1e-4f;
  Scan none(bins);
  // The valid rows run from 31 to 30, an empty range. That is a good status with no bins, not an
  // error.
  vso_corr2_radial(g, radial, fn, 1, 31, 30, 30, 25, 1e30f, 40, 40, 1, 1, 40, 40,
                   f.xaxis.data(), f.yaxis.data(), f.data.data(), f.mask.get(), bins, none.n,
                   none.x.data(), none.v.data(), none.var.data(), none.w.data(), none.status);
  EXPECT_EQ(none.status, st_good_value);
  EXPECT_EQ(none.n, 0);
  Scan cols(bins);
  // Here the columns run from 31 to 30 while rows 1 to 30 are valid, and this is refused with
  // status 20005.
  vso_corr2_radial(g, radial, fn, 31, 1, 30, 30, 25, 1e30f, 40, 40, 1, 1, 40, 40,
                   f.xaxis.data(), f.yaxis.data(), f.data.data(), f.mask.get(), bins, cols.n,
                   cols.x.data(), cols.v.data(), cols.var.data(), cols.w.data(), cols.status);
  EXPECT_EQ(cols.status, 20005);
}

// Runs step in a child with input as its typed answers and returns what was printed, ending in a
// status tag that the parent can search for.
std::string run(const std::string& input, const std::function<void(int&)>& step) {
  return with_piped_stdin(input, [&] {
    int status = st_good_value;
    st_def_system(status);
    // A forked child has no pool workers: its row blocks run here.
    set_row_block_threads(1);
    step(status);
    std::printf("[status=%s]\n", status == st_good_value ? "good" : std::to_string(status).c_str());
  });
}

TEST(DistortionRadial, DialogueFromTheSplineFile) {
  const std::string dir = ::testing::TempDir();
  const std::string good = dir + "pow_good.spline";
  {
    // The writer asks for the name itself.
    const VsoDistortionFunction fn = constant_function(30, 30, 0.0f, 0.0f);
    // The input answers the name prompt. The printed text is not needed; the file outlives the
    // child, and that is how the later child can read it.
    run(good + "\n", [&](int& status) { vso_out_spatial(fn, 100, 100, status); });
  }
  const std::string bad = dir + "pow_bad.spline";
  // The temporary stream closes at the end of this statement, so the text is on disk before a
  // child opens the file.
  std::ofstream(bad) << "NOT A SPLINE\n";
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> expect;
    std::vector<std::string> absent;
  };
  // In the first row the 40 x 40 region passes the function's 30 x 30 valid region, which brings a
  // warning and not a stop. As the number of rows in a block, 1 is refused, since blocks advance
  // by one row less than their size and would not move, and 3 is accepted.
  const Case cases[] = {
      {"region past the valid region warned, block of 1 refused",
       good + "\n\n1\n3\n",
       {"Name of file for spatial distortion interpolation function",
        "INFO: The corrected pixel dimension in X is     100.0000 microns",
        "WARNING: Active Data Region (ADR) extends outside valid region of",
        "      (    0.00,     0.00) to (   30.00,    30.00)", "OVER-LOADED PIXEL VALUE",
        "NUMBER OF ROWS OF DISTORTION FUNCTIONS TO CALCULATED IN A BLOCK",
        "Enter an integer within given range", "INFO: Time for operation = ",
        "[bins=", "[status=good]"},
       {"Minimum fractional"}},
      {"a file that is no spline function stops before any prompt",
       bad + "\n",
       {"WARNING: File is not a distortion spline function file",
        "WARNING: No spatial distortion function input; no scan formed", "[bins=0]",
        "[status=good]"},
       {"OVER-LOADED PIXEL VALUE", "Time for operation"}},
  };
  for (const Case& c : cases) {
    const std::string out = run(c.input, [](int& status) {
      Frame f(40, 40);
      Scan s(bins);
      // Scan starts n at 0, so -1 is put there to make [bins=0] prove that the refused file set
      // the count.
      s.n = -1;
      VsoGeometry g = geometry_at(20.0f, 20.0f, 1e-4f, 1e-4f);
      g.tilt_rotation = g.tilt_angle = 0.0f;
      g.distance = 0.1f;
      VsoScanRequest angle;
      angle.scan_type = 1;
      angle.bin_step = 0.001f;
      vso_sradial(g, angle, 40, 40, 1, 1, 40, 40, f.xaxis.data(), f.yaxis.data(), f.data.data(),
                  f.mask.get(), bins, s.n, s.x.data(), s.v.data(), s.var.data(), s.w.data(),
                  status);
      std::printf("[bins=%d]\n", s.n);
    });
    // Each search starts after the match before it, so the expected strings must appear in the
    // order listed.
    std::size_t at = 0;
    for (const std::string& e : c.expect) {
      const std::size_t found = out.find(e, at);
      ASSERT_NE(found, std::string::npos) << c.name << ": missing " << e << "\n" << out;
      at = found + e.size();
    }
    // Absent strings are looked for in the whole output, from its start.
    for (const std::string& a : c.absent)
      EXPECT_EQ(out.find(a), std::string::npos) << c.name << ": " << a << "\n" << out;
  }
  std::remove(good.c_str());
  std::remove(bad.c_str());
}

}  // namespace
