// An internal memory through the program: a region saved, the data replaced
// by another input, and the region restored with its exact values and title.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

// These must agree with the "-dim8x4" of the run and with the row length used to index the data.
constexpr int nx = 8, ny = 4;

// Coordinates count from 1. The results are multiples of 1/8, which a float holds exactly, so the
// test can compare without a tolerance; no two pixels of the 8 x 4 image share a value. Pixel (2,
// 2) gives 0.5 - 6 + 0.125 = -5.375.
float pattern_value(int x, int y) { return x * 0.25f - y * 3.0f + 0.125f; }

// The bytes of an 8 x 4 image in the program's own format.
std::string own_format_image(bool patterned, const std::string& title) {
  std::vector<float> data(nx * ny), x_axis(nx), y_axis(ny);
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x)
      data[static_cast<std::size_t>((y - 1) * nx + x - 1)] = patterned ? pattern_value(x, y) : 7.5f;
  for (int x = 0; x < nx; ++x) x_axis[static_cast<std::size_t>(x)] = x + 0.5f;
  for (int y = 0; y < ny; ++y) y_axis[static_cast<std::size_t>(y)] = y + 0.5f;
  // The process id keeps test programs running side by side from writing the same file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("venso_memory_fixture_" + std::to_string(::getpid()));
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(path.string(), nx, ny, 1, 1, nx, ny, x_axis.data(), y_axis.data(),
                       data.data(), nullptr, title, "X", "Y", "Z", false, 1.0e-4f, 1.0e-4f,
                       retstat, status);
  // A function that returns a value cannot use ASSERT_EQ, so a failed write is recorded here and
  // the reading goes on.
  EXPECT_EQ(retstat, 0);
  EXPECT_EQ(status, st_good_value);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return bytes;
}

TEST(InternalMemory, RestoredRegionHasItsExactValuesAndTitle) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x4"};
  run.files["a.vso"] = own_format_image(true, "pattern title");
  run.files["b.vso"] = own_format_image(false, "other title");
  // The region is x 2 to 5 and y 2 to 3, entered as both starts and then both ends. YES stores it
  // in memory 1; NO, after b.vso has replaced the data, brings it back. INFORMATION then prints
  // the limits checked below.
  run.input =
      "INPUT DATA\n\na.vso\nPIXEL REGION\n2\n2\n5\n3\nINTERNAL MEMORY\nYES\n1\n"
      "INPUT DATA\n\nb.vso\nOUTPUT DATA\n\nchanged.vso\nINTERNAL MEMORY\nNO\n1\nINFORMATION\nOUTPUT DATA\n\nout.vso\n"
      "EXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> expected = {
      "INFO: There are currently  1 active data regions stored internally\n",
      "      1: pattern title\n",
      "INFO: Start element of ROI in the X-direction is          2\n",
      "INFO: Start element of ROI in the Y-direction is          2\n",
      "INFO: End element of ROI in the X-direction is            5\n",
      "INFO: End element of ROI in the Y-direction is            3\n"};
  EXPECT_EQ(find_in_order(r.out, expected), expected.size()) << r.out;
  // The data really was replaced before the restore.
  ASSERT_TRUE(r.exists("changed.vso")) << r.out;
  // Without this, a b.vso that failed to load would leave the pattern in place and the restore
  // would seem to work.
  EXPECT_NE(r.file("changed.vso").find("other title"), std::string::npos);
  ASSERT_TRUE(r.exists("out.vso")) << r.out;

  // The region written is the restored one: the pattern's values, bit for bit.
  OwnedSet s(nx, ny, false, -1.0f);
  int status = st_good_value;
  ASSERT_EQ(read_venso(r.path("out.vso"), s.set, status), 0);
  ASSERT_EQ(status, st_good_value);
  const int xnumdat = s.set.xnumdat, ynumdat = s.set.ynumdat;
  const std::string& title = s.set.title;
  const std::vector<float>& data = s.data;
  // The file holds just the region: 5 - 2 + 1 = 4 columns and 3 - 2 + 1 = 2 rows.
  ASSERT_EQ(xnumdat, 4);
  ASSERT_EQ(ynumdat, 2);
  // Blanks that pad the title at its end are dropped before comparing.
  EXPECT_EQ(title.substr(0, title.find_last_not_of(' ') + 1), "pattern title");
  // Rows lie nx = 8 floats apart although 4 are filled. Element (1, 1) is pixel (2, 2) of the
  // pattern, hence the + 1 on both coordinates; element (4, 2) is pixel (5, 3), -7.625.
  for (int y = 1; y <= ynumdat; ++y)
    for (int x = 1; x <= xnumdat; ++x)
      EXPECT_EQ(data[static_cast<std::size_t>((y - 1) * nx + x - 1)], pattern_value(x + 1, y + 1))
          << "at " << x << ", " << y;
}

}  // namespace
