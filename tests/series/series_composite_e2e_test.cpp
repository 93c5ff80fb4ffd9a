// COMPOSITE of the file-series interface through the venso binary: the
// images of a series re-binned into a grid of cells, rows from the top.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

std::string series_comp_image(int nx, int ny, float value) {
  std::vector<float> x(nx), y(ny), v(static_cast<std::size_t>(nx) * ny, value);
  for (int i = 0; i < nx; ++i) x[i] = i + 0.5f;
  for (int j = 0; j < ny; ++j) y[j] = j + 0.5f;
  const std::string name =
      ::testing::TempDir() + "series_comp_" + std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, nx, ny, 1, 1, nx, ny, x.data(), y.data(), v.data(), nullptr, "cell",
                       "X", "Y", "Z", false, 1e-4f, 1e-4f, retstat, status);
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::remove(name.c_str());
  return bytes.str();
}

OwnFormatRead series_comp_read(const VensoResult& r, const std::string& name, int dim = 64) {
  return r.exists(name) ? own_format_read(r.path(name), dim) : OwnFormatRead{};
}

VensoRun series_comp_run(const std::string& answers) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.input = "GUI\nFILE SERIES\nCOMPOSITE\nc_1.vso\nYES\nc_5.vso\n1\n" + answers +
              "OUTPUT\nVENSO FORMAT\nNO\nout.vso\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  return run;
}

// Five images of 10 x 8 of values 1 to 5, three to a row, re-binned by 2:
// cells of 5 x 4, images 1 to 3 in the top row, 4 and 5 below, the last
// cell empty; a missing image leaves its cell empty.
TEST(SeriesComposite, ImagesFillTheGridFromTheTop) {
  for (const bool missing : {false, true}) {
    VensoRun run = series_comp_run(
        "SUBTRACT\nNO\nROI\nNO\nNO. PER ROW\n3\nRE-BIN NO.\n2\nO.K.\n");
    for (int k = 1; k <= 5; ++k)
      if (!(missing && k == 2))
        run.files["c_" + std::to_string(k) + ".vso"] = series_comp_image(10, 8, float(k));
    const VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const OwnFormatRead out = series_comp_read(r, "out.vso");
    ASSERT_EQ(out.nx, 15) << r.out;
    ASSERT_EQ(out.ny, 8) << r.out;
    EXPECT_EQ(out.title, missing ? "c_1.vso to c_5.vso, 4 of 5" : "c_1.vso to c_5.vso");
    const float top[3] = {1.0f, missing ? 0.0f : 2.0f, 3.0f}, bottom[3] = {4.0f, 5.0f, 0.0f};
    for (int j = 0; j < 8; ++j)
      for (int i = 0; i < 15; ++i)
        EXPECT_EQ(out.data[j * 15 + i], j >= 4 ? top[i / 5] : bottom[i / 5])
            << "missing " << missing << " x " << i + 1 << " y " << j + 1;
    if (missing) {
      EXPECT_NE(r.out.find("WARNING: File not input: c_2.vso"), std::string::npos) << r.out;
    }
  }
}

TEST(SeriesComposite, ABackgroundEqualToEveryImageGivesZeros) {
  VensoRun run = series_comp_run(
      "SUBTRACT\nYES\nROI\nNO\nNO. PER ROW\n5\nRE-BIN NO.\n1\nO.K.\nback.vso\nYES\n");
  for (int k = 1; k <= 5; ++k) run.files["c_" + std::to_string(k) + ".vso"] = series_comp_image(4, 3, 7.0f);
  run.files["back.vso"] = series_comp_image(4, 3, 7.0f);
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const OwnFormatRead out = series_comp_read(r, "out.vso");
  ASSERT_EQ(out.nx, 20) << r.out;
  ASSERT_EQ(out.ny, 3) << r.out;
  for (float v : out.data) EXPECT_EQ(v, 0.0f);
}

// A grid larger than the program arrays is refused with the size needed;
// the first image stays the current data.
// Declining to re-create the arrays changes nothing: the first image stays.
TEST(SeriesComposite, AGridLargerThanTheArraysIsRefused) {
  VensoRun run = series_comp_run(
      "SUBTRACT\nNO\nROI\nNO\nNO. PER ROW\n5\nRE-BIN NO.\n1\nO.K.\nNO\n");
  for (int k = 1; k <= 5; ++k) run.files["c_" + std::to_string(k) + ".vso"] = series_comp_image(40, 8, float(k));
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("INFO: Required size for internal arrays =    200 *      8 pixels"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("DESTROY AND CREATE BIGGER PROGRAM ARRAYS"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("INFO: Input c_2.vso"), std::string::npos) << r.out;
  const OwnFormatRead out = series_comp_read(r, "out.vso");
  EXPECT_EQ(out.nx, 40) << r.out;
  EXPECT_EQ(out.title, "cell");
}

// Accepting re-creates the arrays at the grid's size and builds the
// composite in them.
TEST(SeriesComposite, BiggerArraysAreCreatedWhenAccepted) {
  VensoRun run = series_comp_run(
      "SUBTRACT\nNO\nROI\nNO\nNO. PER ROW\n5\nRE-BIN NO.\n1\nO.K.\nYES\n");
  for (int k = 1; k <= 5; ++k) run.files["c_" + std::to_string(k) + ".vso"] = series_comp_image(40, 8, float(k));
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("INFO: Input c_5.vso"), std::string::npos) << r.out;
  const OwnFormatRead out = series_comp_read(r, "out.vso", 256);
  ASSERT_EQ(out.nx, 200) << r.out;
  ASSERT_EQ(out.ny, 8) << r.out;
  EXPECT_EQ(out.title, "c_1.vso to c_5.vso");
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 200; ++i)
      EXPECT_EQ(out.data[j * 200 + i], float(i / 40 + 1)) << "x " << i + 1 << " y " << j + 1;
}

// The region-of-interest sub-menu lists its choices; leaving it at once
// keeps the whole image.
TEST(SeriesComposite, RegionOfInterestSubMenu) {
  VensoRun run = series_comp_run(
      "SUBTRACT\nNO\nROI\nYES\nNO. PER ROW\n5\nRE-BIN NO.\n1\nO.K.\n?\nEXIT\n");
  for (int k = 1; k <= 5; ++k) run.files["c_" + std::to_string(k) + ".vso"] = series_comp_image(4, 3, 2.0f);
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(find_in_order(r.out, {"EXIT: Exit from sub-menu",
                                  "ZOOM IN: Graphical region definition", "INFO: Input c_5.vso"}),
            3u)
      << r.out;
  const OwnFormatRead out = series_comp_read(r, "out.vso");
  EXPECT_EQ(out.nx, 20) << r.out;
  EXPECT_EQ(out.ny, 3) << r.out;
}

}  // namespace
