// "PEEP" driven by a command stream with the graphics off: the clicked
// positions are typed, and the eight lines of each are read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"

namespace {

constexpr int width = 6, height = 5;

// A 6 x 5 image of x^2 + 10 y (1-based pixels), 100 micron pixels, in the
// program's own format.
std::string image_file() {
  std::vector<float> x(width), y(height), data(width * height);
  for (int i = 0; i < width; ++i) x[i] = i + 0.5f;
  for (int j = 0; j < height; ++j) y[j] = j + 0.5f;
  for (int j = 1; j <= height; ++j)
    for (int i = 1; i <= width; ++i) data[(j - 1) * width + (i - 1)] = float(i * i + 10 * j);
  const std::string name =
      ::testing::TempDir() + "peep_image_" + std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, width, height, 1, 1, width, height, x.data(), y.data(), data.data(),
                       nullptr, "peep image", "X", "Y", "Z", false, 1e-4f, 1e-4f, retstat, status);
  std::ifstream in(name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::remove(name.c_str());
  return bytes.str();
}

const char* const defaults_head = "DATABASE DEFAULT VALUES FILE\n!!! DO NOT ALTER YOURSELF !!!\n";

// Reads the image into arrays of exactly its size, runs `commands` and
// leaves; `geometry` lines go into the defaults file.
VensoResult run_peep(const std::string& commands, const std::string& geometry = "") {
  VensoRun run;
  run.args = {"-nogr", "-dim6x5", "-com"};
  run.files["image.vso"] = image_file();
  if (!geometry.empty()) run.home_files[".venso.def"] = defaults_head + geometry;
  run.input = "INPUT DATA\n\nimage.vso\n" + commands + "EXIT\nYES\n";
  return run_venso(run);
}

std::string clicks(const std::vector<std::pair<const char*, const char*>>& points) {
  std::string text;
  for (const auto& [x, y] : points) text += std::string("1\n") + x + "\n" + y + "\n";
  return text + "0\n";
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

TEST(Peep, PixelValueAndClippedNeighbourhoodMeans) {
  struct Case {
    const char* name;
    std::string region;  // answers to "PIXEL REGION", or none for the whole image
    const char *x, *y;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"the first pixel: means over 4 and 9 pixels", "", "0.7", "0.6",
       {"Data coordinate = ( 0.70000    , 0.60000    )", "Pixel = (    1,    1)",
        "Pixel intensity =   11.000", "Average 3*3 intensity =   17.500",
        "Average 5*5 intensity =   24.667"}},
      {"the top right corner names the last pixel of the array", "", "6.0", "5.0",
       {"Data coordinate = (  6.0000    ,  5.0000    )", "Pixel = (    6,    5)",
        "Pixel intensity =   86.000", "Average 3*3 intensity =   75.500",
        "Average 5*5 intensity =   65.667"}},
      {"a click beyond the image is held to it", "", "40.0", "-7.0",
       {"Pixel = (    6,    1)", "Pixel intensity =   46.000"}},
      // Region 3..5 x 2..4: the windows reach below its start, not past its end.
      {"zoomed: pixels before the region are averaged", "3\n2\n5\n4\n", "2.5", "1.5",
       {"Pixel = (    3,    2)", "Pixel intensity =   29.000",
        "Average 3*3 intensity =   29.667", "Average 5*5 intensity =   36.000"}},
      {"zoomed: the windows end at the region end", "3\n2\n5\n4\n", "4.6", "3.6",
       {"Pixel = (    5,    4)", "Pixel intensity =   65.000",
        "Average 3*3 intensity =   55.500", "Average 5*5 intensity =   46.667"}},
      // One row is shown as a graph: its Y is a value, held to the row.
      {"one row: a graph position", "1\n2\n6\n2\n", "2.5", "77.0",
       {"Pixel = (    3,    2)", "Pixel intensity =   29.000",
        "Average 3*3 intensity =   24.667"}},
      {"zoomed: a click past the region end stays inside it", "3\n2\n5\n4\n", "5.9", "4.9",
       {"Pixel = (    5,    4)", "Pixel intensity =   65.000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string region = c.region.empty() ? "" : "PIXEL REGION\n" + c.region;
    const VensoResult r = run_peep(region + "PEEP\n" + clicks({{c.x, c.y}}));
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  }
}

// The d-spacings from the clicked position: the beam centre at (0, 0), 0.1 m
// away, a wavelength of 1 Angstrom and 100 micron pixels.
TEST(Peep, DSpacingsOfTheFirstThreeOrders) {
  const std::string geometry =
      "X_BEAM_CENTRE\n0.0\nY_BEAM_CENTRE\n0.0\nSAMPLE_DISTANCE\n0.1\nWAVELENGTH\n1.0E-10\n";
  const VensoResult r = run_peep("PEEP\n" + clicks({{"3.0", "4.0"}}), geometry);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // Five pixels from the centre: 2 theta = atan(5e-4 / 0.1).
  const double theta = 0.5 * std::atan(5.0e-4 / 0.1);
  const double d = 1.0e-10 / (2.0 * std::sin(theta)) * 1.0e10;
  for (int order = 1; order <= 3; ++order) {
    SCOPED_TRACE(order);
    const std::string label = "d spacing (order = " + std::to_string(order) + ") = ";
    const std::size_t at = r.out.find(label);
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    EXPECT_NEAR(std::stod(line.substr(label.size())), order * d, 0.006) << line;
    EXPECT_EQ(line.substr(line.size() - 14), "     Angstroms") << line;
  }
  EXPECT_NE(r.out.find("d spacing (order = 1) = 200.00     Angstroms"), std::string::npos)
      << r.out;
}

TEST(Peep, AClickOnTheBeamCentreHasNoSpacing) {
  const VensoResult r = run_peep("PEEP\n" + clicks({{"3.0", "4.0"}}),
                                 "X_BEAM_CENTRE\n3.0\nY_BEAM_CENTRE\n4.0\n");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(count_of(r.out, ") = (beam centre)"), 3u) << r.out;
  EXPECT_EQ(r.out.find("Angstroms"), std::string::npos) << r.out;
}

// Eight lines for each click, until the input gives no coordinate; the
// command loop goes on afterwards.
TEST(Peep, EightLinesForEachClickUntilNoneIsGiven) {
  struct Case {
    const char* name;
    std::string points;
    std::size_t lines;
  };
  const Case cases[] = {
      {"ended at once", "0\n", 0},
      {"one click", clicks({{"2.5", "2.5"}}), 1},
      {"three clicks", clicks({{"2.5", "2.5"}, {"1.0", "1.0"}, {"5.5", "4.5"}}), 3},
  };
  const char* const line_starts[] = {"Data coordinate = (", "Pixel = (", "Pixel intensity = ",
                                     "Average 3*3 intensity = ", "Average 5*5 intensity = ",
                                     "d spacing (order = 1) = ", "d spacing (order = 2) = ",
                                     "d spacing (order = 3) = "};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VensoResult r = run_peep("PEEP\n" + c.points + "PIXEL REGION\n\n\n\n\n");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    for (const char* start : line_starts) EXPECT_EQ(count_of(r.out, start), c.lines) << start;
    EXPECT_EQ(count_of(r.out, "NUMBER OF COORDINATES (GRAPHICAL INPUT)"), c.lines + 1) << r.out;
    EXPECT_NE(r.out.find("X-LOWER LIMIT"), std::string::npos) << r.out;
  }
}

TEST(Peep, TooManyCoordinatesAreRefused) {
  const VensoResult r = run_peep("PEEP\n2\n1\n1\n2\n2\n");
  EXPECT_NE(r.out.find("WARNING: More coordinates than can be stored: at most 1"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Pixel intensity"), std::string::npos) << r.out;
}

TEST(Peep, NeedsData) {
  VensoRun run;
  run.args = {"-nogr", "-dim6x5", "-com"};
  run.input = "PEEP\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  // The refused command stops the command stream.
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("WARNING: No data exists at the moment"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("CLICK ON IMAGE PIXEL"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("NUMBER OF COORDINATES"), std::string::npos) << r.out;
}

}  // namespace
