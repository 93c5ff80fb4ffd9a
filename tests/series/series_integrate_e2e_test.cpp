// INTEGRATE of the file-series interface driven through the venso binary:
// a series of powder images whose ring moves from file to file, each row
// of the result against the powder interface's INTEGRATE of that file
// alone, with and without detector corrections; missing files, saved
// scans and the refusals that protect the series.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

// Matches the -dim64x64 given to the program: an image fills the arrays, and a series can have at
// most 64 files, one row for each.
constexpr int series_int_n = 64;
// The command stream of the row comparison spells out r_10.vso, so a change here needs the same
// change there.
constexpr int series_int_files = 10;

// The beam centre is the centre of the rings drawn by series_int_ring; the two must change
// together, or the rings would no longer lie around the centre that the integration uses.
const std::string series_int_geometry =
    "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = 0.1\n"
    "X_BEAM_CENTRE = 31.3\nY_BEAM_CENTRE = 32.6\nWAVELENGTH = 1.0e-10\n";

// Two digits with a leading zero, so file 1 is r_01.vso, as the command streams write it.
std::string series_int_name(int k) {
  char name[32];
  std::snprintf(name, sizeof name, "r_%02d.vso", k);
  return name;
}

// A Gaussian ring on a sloping background. Its radius is 8 + 2k pixels, so it grows from 10 for
// file 1 to 28 for file 10, still inside the image, whose nearest edge is about 31 pixels from the
// centre. The slope in x makes the left and right halves differ.
double series_int_ring(int k, double x, double y) {
  const double r = std::hypot(x - 31.3, y - 32.6);
  const double centre = 8.0 + 2.0 * k;
  return 5.0 + 100.0 * std::exp(-(r - centre) * (r - centre) / 4.5) + 0.01 * x;
}

// A tilted plane, so a dark image applied to the wrong pixels changes the result. It stays below
// the background of the ring image over the whole 64 x 64 area, which keeps the corrected values
// positive.
double series_int_dark(double x, double y) { return 3.0 + 0.02 * x + 0.01 * y; }

// Powers of two, so that multiplying by the inverse is dividing.
double series_int_flat(double x, double y) {
  // A chequerboard by whole pixel number: pixel (0, 0) has 2 and pixel (1, 0) has 0.5, so a shift
  // by one pixel would swap the factors.
  return (static_cast<int>(x) + static_cast<int>(y)) % 2 == 0 ? 2.0 : 0.5;
}

struct SeriesIntRead {
  int nx = 0, ny = 0;
  std::vector<float> x, data;
  std::string title, xlabel, ylabel;
};

// Returns the image packed to its own width, or the empty state when the file is missing or
// unreadable. Callers check ny or nx before they index into the data.
SeriesIntRead series_int_read(const VensoResult& r, const std::string& name) {
  SeriesIntRead out;
  if (!r.exists(name)) return out;
  const int n = series_int_n;
  OwnedSet s(n, n, false, -1.0f);
  int status = st_good_value;
  if (read_venso(r.path(name), s.set, status) != 0) return SeriesIntRead{};
  const std::vector<float>& data = s.data;
  out.nx = s.set.xnumdat;
  out.ny = s.set.ynumdat;
  out.title = s.set.title;
  out.xlabel = s.set.xlabel;
  out.ylabel = s.set.ylabel;
  out.x.assign(s.x_axis.begin(), s.x_axis.begin() + out.nx);
  // Rows in the set start n = 64 elements apart however wide the image is. In the packed copy,
  // pixel i of row j is at j * nx + i, which the row checks rely on.
  for (int j = 0; j < out.ny; ++j)
    out.data.insert(out.data.end(), data.begin() + j * n, data.begin() + j * n + out.nx);
  return out;
}

// Wraps the answers of a test in the loading of the geometry and the way out. The given input must
// end with the program back at the menu of the interface it entered, since the closing lines leave
// from there.
VensoRun series_int_run(const std::string& input) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.files["in.geo"] = series_int_geometry;
  run.input = "LOAD GEOMETRY\nin.geo\nGUI\n" + input + "EXIT\nEXIT MENU\nEXIT\nYES\n";
  run.timeout = std::chrono::seconds(180);
  return run;
}

// The images of the series, raw or as the corrections should leave them.
std::string series_int_image(int k, bool corrected) {
  // The corrected form repeats the correction in float, one step at a time, because the rows are
  // later compared for exact equality and other rounding would break that. With a raw value of 20,
  // a dark value of 4 and a flat field of 0.5, the inverse is 2 and the result (20 - 4) * 2 = 32.
  return own_format_image(series_int_n, corrected ? "corrected" : "raw", [k, corrected](double x,
                                                                                       double y) {
    const float v = static_cast<float>(series_int_ring(k, x, y));
    if (!corrected) return double(v);
    const float d = static_cast<float>(series_int_dark(x, y));
    const float inverse = 1.0f / static_cast<float>(series_int_flat(x, y));
    return double((v - d) * inverse);
  });
}

// Integrates the ten files as one series, then one by one through the powder interface, and
// expects row k of the series to equal the scan of file k. With corrections, the series run gets
// raw images and corrects them itself, while the single run gets images corrected beforehand.
void series_int_rows_match_single_integrations(bool corrections) {
  // The series run.
  VensoRun series = series_int_run(
      "FILE SERIES\nINTEGRATE\nr_01.vso\nYES\nr_10.vso\n1\n" +
      std::string(corrections
                      ? "DARK CURRENT\nYES\nDC FILE\ndark.vso\nFLAT-FIELD\nYES\nFF FILE\nflat.vso\n"
                      : "") +
      "O.K.\nEXIT\nO.K.\nO.K.\nNO\nOUTPUT\nVENSO FORMAT\nNO\nseries.vso\n");
  for (int k = 1; k <= series_int_files; ++k)
    series.files[series_int_name(k)] = series_int_image(k, false);
  // Both files are there in either mode; without corrections no answer names them.
  series.files["dark.vso"] = own_format_image(series_int_n, "dark", series_int_dark);
  series.files["flat.vso"] = own_format_image(series_int_n, "flat", series_int_flat);
  const VensoResult s = run_venso(series);
  ASSERT_EQ(s.exit_code, 0) << s.out << s.err;
  // The first image is corrected while the series is being set up and the later ones inside the
  // loop, with different wording for the dark current. The messages before and after the input of
  // r_02 therefore check both places.
  if (corrections) {
    EXPECT_EQ(find_in_order(s.out, {"INFO: Subtraction dark current",
                                    "INFO: Applying flat-field correction", "INFO: Input r_02.vso",
                                    "INFO: Subtracting dark current image",
                                    "INFO: Applying flat-field correction"}),
              5u)
        << s.out;
  }
  // The row count is asserted first, because the slices taken below rely on ten full rows.
  const SeriesIntRead result = series_int_read(s, "series.vso");
  ASSERT_EQ(result.ny, series_int_files) << s.out;
  EXPECT_EQ(result.title, "r_01.vso to r_10.vso");
  EXPECT_EQ(result.xlabel, "2-Theta Angle (Degrees)");
  EXPECT_EQ(result.ylabel, "Scan Number");

  // The same files, corrected beforehand where asked, one by one through the
  // powder interface.
  std::string alone = "POWDER DIFFRACTION (2-D)\n";
  // Every file goes through input, integration and output to a scan file of its own, all within
  // one run of the program.
  for (int k = 1; k <= series_int_files; ++k)
    alone += "INPUT\n" + series_int_name(k) + "\nO.K.\nINTEGRATE\nO.K.\nO.K.\nOUTPUT\n" +
             "VENSO FORMAT\nNO\nscan_" + std::to_string(k) + ".vso\n";
  VensoRun single = series_int_run(alone);
  // The files carry the same names as in the series run but already hold the corrected values
  // where corrections are tested, so the powder interface needs no correction answers.
  for (int k = 1; k <= series_int_files; ++k)
    single.files[series_int_name(k)] = series_int_image(k, corrections);
  const VensoResult one = run_venso(single);
  ASSERT_EQ(one.exit_code, 0) << one.out << one.err;

  bool rows_differ = false;
  for (int k = 1; k <= series_int_files; ++k) {
    const SeriesIntRead scan = series_int_read(one, "scan_" + std::to_string(k) + ".vso");
    // Equal widths are needed before the rows can be cut; a scan that was not written has nx of 0
    // and stops the test here.
    ASSERT_EQ(scan.nx, result.nx) << k << one.out;
    EXPECT_EQ(scan.x, result.x) << k;
    // Row k starts at (k - 1) * nx, since files count from 1 and rows from 0.
    const std::vector<float> row(result.data.begin() + (k - 1) * result.nx,
                                 result.data.begin() + k * result.nx);
    EXPECT_EQ(row, scan.data) << "row " << k;
    // File 1 is skipped, as it would be compared with itself. Without this check, a program that
    // gave one and the same scan for every file in both interfaces would pass.
    if (k > 1) rows_differ = rows_differ || row != std::vector<float>(result.data.begin(),
                                                                      result.data.begin() +
                                                                          result.nx);
  }
  // The ring moves: the rows are not all one scan.
  EXPECT_TRUE(rows_differ);
}

TEST(SeriesIntegrate, EachRowIsTheIntegrationOfItsFileAlone) {
  series_int_rows_match_single_integrations(false);
}

TEST(SeriesIntegrate, EachRowIsTheIntegrationOfItsCorrectedFile) {
  series_int_rows_match_single_integrations(true);
}

// A missing file gives a row of zeros and the series goes on; each scan is
// saved under its file's name with the extension given.
TEST(SeriesIntegrate, MissingFileGivesAZeroRowAndScansAreSavedByName) {
  // The extension is answered with its dot, so the names checked below also show that the dot is
  // not doubled.
  VensoRun run = series_int_run(
      "FILE SERIES\nINTEGRATE\nr_01.vso\nYES\nr_04.vso\n1\nO.K.\nEXIT\nO.K.\nSCAN TYPE\n"
      "RADIAL\nO.K.\nYES\nSPREAD SHEET\n.dat\nOUTPUT\nVENSO FORMAT\nNO\nseries.vso\n");
  // File 3 is left out on purpose, in the middle of the series, so that a file after the gap has
  // to be handled too.
  for (int k : {1, 2, 4}) run.files[series_int_name(k)] = series_int_image(k, false);
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(find_in_order(r.out, {"INFO: Saving 1-D scan to file:", "r_01.dat",
                                  "WARNING: File not input: r_03.vso", "INFO: Input r_04.vso",
                                  "r_04.dat"}),
            5u)
      << r.out;
  for (const char* name : {"r_01.dat", "r_02.dat", "r_04.dat"})
    EXPECT_TRUE(r.exists(name)) << name << r.out;
  EXPECT_FALSE(r.exists("r_03.dat"));
  EXPECT_FALSE(r.exists("r_01..dat"));
  const SeriesIntRead result = series_int_read(r, "series.vso");
  ASSERT_EQ(result.ny, 4) << r.out;
  EXPECT_EQ(result.xlabel, "Radial Distance (mm)");
  // Row index 2 belongs to file 3. The gap keeps its place in the result; if the rows closed up,
  // the scan of file 4 would be found here.
  for (int i = 0; i < result.nx; ++i) EXPECT_EQ(result.data[2 * result.nx + i], 0.0f) << i;
  // A sum above zero is enough to show that file 4 was integrated into the last row.
  float row_4 = 0.0f;
  for (int i = 0; i < result.nx; ++i) row_4 += result.data[3 * result.nx + i];
  EXPECT_GT(row_4, 0.0f);
}

// A series with the answers that lead to a refusal, and the messages that must then appear.
struct SeriesIntRefusal {
  const char* what;
  // The numbers of the files that exist; the series itself runs from r_01.vso to the name in last,
  // whatever lies between.
  std::vector<int> files;
  std::string answers;  // after the series definition
  std::string last;
  std::vector<std::string> expect;
};

// Refusals that keep the series' own files and the work from being lost.
TEST(SeriesIntegrate, RefusesWhatWouldLoseFilesOrResults) {
  // The first case gives the extension without a dot, and it must still be seen as the input's
  // own. In the second, only files 1 and 99 exist: the length comes from the names, 99 files
  // against 64 rows, and the refusal follows the increment, so no further answers are given.
  const SeriesIntRefusal cases[] = {
      {"an extension equal to the input's would write over the images",
       {1, 2},
       "1\nO.K.\nEXIT\nO.K.\nO.K.\nYES\nSPREAD SHEET\nvso\n",
       "r_02.vso",
       {"THE OUTPUT FILES WOULD REPLACE THE INPUT FILES:"}},
      {"more files than the arrays have rows",
       {1, 99},
       "1\n",
       "r_99.vso",
       {"THE SERIES HAS 99 FILES, THE PROGRAM ARRAYS 64 ROWS:",
        "START VENSO WITH -dim64x99 TO HOLD ONE ROW PER FILE"}},
  };
  for (const SeriesIntRefusal& c : cases) {
    VensoRun run = series_int_run("FILE SERIES\nINTEGRATE\nr_01.vso\nYES\n" + c.last + "\n" +
                                  c.answers);
    for (int k : c.files) run.files[series_int_name(k)] = series_int_image(k, false);
    const VensoResult r = run_venso(run);
    // A good exit code shows that the refusal returned to the menu with the command stream still
    // in step.
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << c.what << r.out;
    // The refusal has to come before the work starts, not after the first scan.
    EXPECT_EQ(r.out.find("INFO: Integrating data"), std::string::npos) << c.what << r.out;
    // Compared byte by byte with what was given to the run, so a rewritten first image would be
    // found.
    EXPECT_EQ(r.file("r_01.vso"), run.files["r_01.vso"]) << c.what;
  }
}

// A distortion spline file of no distortion over 0..64 x 0..64, whose
// corrected pixels are 150 microns.
std::string series_int_zero_spline() {
  // Four knots at 0 and four at 64 make one bicubic patch over the whole image, with 4 x 4 = 16
  // coefficients. All of them are zero, so the distortion is zero everywhere. Each number takes 14
  // characters and a line holds at most five, which is why the eight knots are split into five and
  // three.
  const std::string zero = " 0.0000000E+00", w = " 0.6400000E+02";
  const std::string knots = zero + zero + zero + zero + w + "\n" + w + w + w + "\n";
  std::string c;
  // Breaks the line after every fifth coefficient and after the last, giving lines of 5, 5, 5 and
  // 1.
  for (int i = 0; i < 16; ++i) c += zero + ((i % 5 == 4 || i == 15) ? "\n" : "");
  // The knots are written twice in each section, once for each direction, after their two counts
  // of 8.
  return "SPATIAL DISTORTION SPLINE INTERPOLATION COEFFICIENTS\n\n  VALID REGION\n" + zero +
         zero + w + w + "\n\n  GRID SPACING, X-PIXEL SIZE, Y-PIXEL SIZE\n" +
         " 0.5000000E+04 0.1500000E+03 0.1500000E+03\n\n  X-DISTORTION\n     8     8\n" +
         knots + knots + c + "\n  Y-DISTORTION\n     8     8\n" + knots + knots + c;
}

// The ring image of file k with 150-micron pixels.
std::string series_int_wide_pixels(int k) {
  // Written out here because the pixel size has to be set, which the calls to own_format_image do
  // not do.
  const int n = series_int_n;
  std::vector<float> x(n), y(n), v(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i) x[i] = y[i] = i + 0.5f;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      v[j * n + i] = static_cast<float>(series_int_ring(k, i + 0.5, j + 0.5));
  // The name is the same for every k; that works because the file is removed before the function
  // returns.
  const std::string name =
      ::testing::TempDir() + "series_int_wide_" + std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  // The two values of 1.5e-4 are the pixel sizes in metres, equal to the 150 microns in the spline
  // file. The two must agree for the comparison to hold.
  fio_write_venso_file(name, n, n, 1, 1, n, n, x.data(), y.data(), v.data(), nullptr, "raw", "X",
                       "Y", "Z", false, 1.5e-4f, 1.5e-4f, retstat, status);
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::remove(name.c_str());
  return bytes.str();
}

// Through a spline of no distortion the scans are those of the images with
// the spline's pixel sizes, integrated from the re-binned copy.
TEST(SeriesIntegrate, SpatialCorrectionIntegratesTheRebinnedImages) {
  // Shared by both runs, so their answers differ only in the lines that ask for the spatial
  // correction.
  const std::string tail = "O.K.\nEXIT\nO.K.\nO.K.\nNO\nOUTPUT\nVENSO FORMAT\nNO\nseries.vso\n";
  VensoRun spatial = series_int_run("FILE SERIES\nINTEGRATE\nr_01.vso\nYES\nr_03.vso\n1\n"
                                    "SPATIAL DIS.\nYES\nSD FILE\nzero.spline\n" + tail);
  VensoRun wide = series_int_run("FILE SERIES\nINTEGRATE\nr_01.vso\nYES\nr_03.vso\n1\n" + tail);
  spatial.files["zero.spline"] = series_int_zero_spline();
  for (int k = 1; k <= 3; ++k) {
    spatial.files[series_int_name(k)] = series_int_image(k, false);
    wide.files[series_int_name(k)] = series_int_wide_pixels(k);
  }
  const VensoResult s = run_venso(spatial);
  ASSERT_EQ(s.exit_code, 0) << s.out << s.err;
  // The first image has a message of its own, before the second file is input; the later ones are
  // corrected as each is read.
  EXPECT_EQ(find_in_order(s.out, {"INFO: 1st image: Spatial distortion correction",
                                  "INFO: Input r_02.vso",
                                  "INFO: Applying spatial distortion correction",
                                  "INFO: Input r_03.vso",
                                  "INFO: Applying spatial distortion correction"}),
            5u)
      << s.out;
  const VensoResult w = run_venso(wide);
  ASSERT_EQ(w.exit_code, 0) << w.out << w.err;
  const SeriesIntRead corrected = series_int_read(s, "series.vso");
  const SeriesIntRead reference = series_int_read(w, "series.vso");
  ASSERT_EQ(corrected.ny, 3) << s.out;
  ASSERT_EQ(corrected.nx, reference.nx) << s.out << w.out;
  // Guards the loop below, which indexes both results with one counter.
  ASSERT_EQ(corrected.data.size(), reference.data.size());
  // The images pass through re-binning, so the match is close and not exact. The tolerance grows
  // with the value: 0.001 at zero and about 0.1 at 100.
  for (std::size_t i = 0; i < corrected.data.size(); ++i)
    EXPECT_NEAR(corrected.data[i], reference.data[i], 1e-3f * (1.0f + reference.data[i])) << i;
}

// Without a wavelength in the settings a Q scan still has a finite axis:
// the kept wavelength starts positive.
TEST(SeriesIntegrate, QScanWithoutAWavelengthSetting) {
  // Set up by hand and not with series_int_run, which would load a geometry file that sets the
  // wavelength.
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.input = "GUI\nFILE SERIES\nINTEGRATE\nr_01.vso\nYES\nr_02.vso\n1\nO.K.\nEXIT\nO.K.\n"
              "SCAN TYPE\nQ-SPACE\nO.K.\nNO\nOUTPUT\nVENSO FORMAT\nNO\nseries.vso\n"
              "EXIT\nEXIT MENU\nEXIT\nYES\n";
  for (int k = 1; k <= 2; ++k) run.files[series_int_name(k)] = series_int_image(k, false);
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const SeriesIntRead result = series_int_read(r, "series.vso");
  ASSERT_EQ(result.ny, 2) << r.out;
  EXPECT_EQ(result.xlabel, "Q (Inverse Nanometres)");
  // Q is inversely proportional to the wavelength, so a wavelength of zero would give an axis that
  // is not finite. The steps must also rise strictly, which a constant axis would fail.
  for (int i = 0; i < result.nx; ++i) {
    EXPECT_TRUE(std::isfinite(result.x[i])) << i;
    EXPECT_GT(result.x[i], 0.0f) << i;
    if (i > 0) {
      EXPECT_GT(result.x[i], result.x[i - 1]) << i;
    }
  }
}

// The result does not depend on the number of threads the kernels use.
TEST(SeriesIntegrate, ResultIsTheSameWhateverTheThreadCount) {
  // Holds the whole output file of each run, so titles and axes are compared along with the data.
  std::string result[2];
  // Three does not divide the 64 rows evenly, so the shares of work cannot all be of one size.
  const char* threads[2] = {"1", "3"};
  for (int t = 0; t < 2; ++t) {
    // All three corrections are switched on, so their work is part of the comparison as well as
    // the integration.
    VensoRun run = series_int_run(
        "FILE SERIES\nINTEGRATE\nr_01.vso\nYES\nr_04.vso\n1\nDARK CURRENT\nYES\nDC FILE\n"
        "dark.vso\nFLAT-FIELD\nYES\nFF FILE\nflat.vso\nSPATIAL DIS.\nYES\nSD FILE\n"
        "zero.spline\nO.K.\nEXIT\nO.K.\nO.K.\nNO\nOUTPUT\nVENSO FORMAT\nNO\nseries.vso\n");
    run.env["VENSO_THREADS"] = threads[t];
    for (int k = 1; k <= 4; ++k) run.files[series_int_name(k)] = series_int_image(k, false);
    run.files["dark.vso"] = own_format_image(series_int_n, "dark", series_int_dark);
    run.files["flat.vso"] = own_format_image(series_int_n, "flat", series_int_flat);
    run.files["zero.spline"] = series_int_zero_spline();
    const VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    ASSERT_TRUE(r.exists("series.vso")) << r.out;
    result[t] = r.file("series.vso");
  }
  EXPECT_EQ(result[0], result[1]);
}

// A file of another size than the first is not integrated with the first
// one's corrections and mask: its row is zeros and the series goes on.
TEST(SeriesIntegrate, FileOfAnotherSizeGivesAZeroRow) {
  VensoRun run = series_int_run(
      "FILE SERIES\nINTEGRATE\nr_01.vso\nYES\nr_03.vso\n1\nDARK CURRENT\nYES\nDC FILE\n"
      "dark.vso\nO.K.\nEXIT\nO.K.\nO.K.\nNO\nOUTPUT\nVENSO FORMAT\nNO\nseries.vso\n");
  run.files[series_int_name(1)] = series_int_image(1, false);
  // A constant 1 and not 0, so that integrating this file by mistake would give a row that is not
  // zero.
  run.files[series_int_name(2)] = own_format_image(32, "small", [](double, double) { return 1.0; });
  run.files[series_int_name(3)] = series_int_image(3, false);
  run.files["dark.vso"] = own_format_image(series_int_n, "dark", series_int_dark);
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // The dark current message has to come after the input of r_03, which shows that the corrections
  // are still in use after the file that was left out.
  EXPECT_EQ(find_in_order(r.out, {"WARNING: File not input: r_02.vso", "INFO: Input r_03.vso",
                                  "INFO: Subtracting dark current image"}),
            3u)
      << r.out;
  const SeriesIntRead result = series_int_read(r, "series.vso");
  ASSERT_EQ(result.ny, 3) << r.out;
  // Row index 1 belongs to file 2, so its values start at nx.
  for (int i = 0; i < result.nx; ++i) EXPECT_EQ(result.data[result.nx + i], 0.0f) << i;
}

struct SeriesIntDark {
  const char* what;
  bool dark_file;  // a dark file is there
  // Used only when dark_file is set.
  int dark_size;
  std::vector<std::string> expect;
  // Also decides the exit code expected, as explained at the check below.
  bool integrated;
};

// A dark image that cannot be read is left out for the series; one of
// another size ends the command before anything is integrated.
TEST(SeriesIntegrate, DarkImageMissingOrOfAnotherSize) {
  // A missing dark image lets the series go on uncorrected, while a 32 x 32 one against 64 x 64
  // images stops the command.
  const SeriesIntDark cases[] = {
      {"missing", false, 64,
       {"PROBLEM INPUTTING THE DARK CURRENT IMAGE", "INFO: Input r_02.vso",
        "INFO: Integrating data"},
       true},
      {"another size", true, 32, {"THE DARK CURRENT IMAGE IS THE WRONG SIZE"}, false},
  };
  for (const SeriesIntDark& c : cases) {
    VensoRun run = series_int_run(
        "FILE SERIES\nINTEGRATE\nr_01.vso\nYES\nr_02.vso\n1\nDARK CURRENT\nYES\nDC FILE\n"
        "dark.vso\nO.K.\nEXIT\nO.K.\nO.K.\nNO\n");
    for (int k = 1; k <= 2; ++k) run.files[series_int_name(k)] = series_int_image(k, false);
    if (c.dark_file) run.files["dark.vso"] = own_format_image(c.dark_size, "dark", series_int_dark);
    const VensoResult r = run_venso(run);
    // A command ended before its forms leaves their answers, which stop the
    // command stream.
    ASSERT_EQ(r.exit_code, c.integrated ? 0 : 1) << c.what << r.out << r.err;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << c.what << r.out;
    // This beginning is shared by the message for the first image and the one for later images, so
    // neither may appear. The search heeds case, so the capitals of the prompts do not match.
    EXPECT_EQ(r.out.find("Subtract"), std::string::npos) << c.what << r.out;
    // Checks both directions: the message must be there when the series goes on and absent when
    // the command ends early.
    EXPECT_EQ(r.out.find("INFO: Integrating data") != std::string::npos, c.integrated)
        << c.what << r.out;
  }
}

}  // namespace
