// "CAKE" in the powder-diffraction interface, driven through the venso
// binary by a command stream: the sector given as typed coordinates, the
// cake control form, the cake image as the current data, its output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"
#include "tests/support/virtual_server.h"

namespace {

constexpr int N = 64;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An N x N image whose value at a pixel is f(dx, dy), the offsets of the
// pixel centre from the beam centre (32, 32) in pixels.
std::string image_file(const std::function<float(double, double)>& f, float x_size = 1e-4f,
                       float y_size = 1e-4f) {
  std::vector<float> x(N), y(N), v(N * N);
  for (int i = 0; i < N; ++i) x[i] = y[i] = i + 0.5f;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) v[j * N + i] = f(i + 0.5 - 32.0, j + 0.5 - 32.0);
  // Tests run side by side in processes of their own: each its own file.
  static int count = 0;
  const std::string name = ::testing::TempDir() + "cake_image_" + std::to_string(getpid()) +
                           "_" + std::to_string(++count) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, N, N, 1, 1, N, N, x.data(), y.data(), v.data(), nullptr, "flat",
                       "X", "Y", "Z", false, x_size, y_size, retstat, status);
  const std::string bytes = slurp(name);
  std::remove(name.c_str());
  return bytes;
}

struct Cake {
  int nx = 0, ny = 0;
  std::vector<float> x, y, data;  // data[j * dim + i]
  int dim = 0;
  std::string title, xlabel, ylabel;
  float at(int i, int j) const { return data[static_cast<std::size_t>(j * dim + i)]; }
};

Cake read_cake(const VensoResult& r, const std::string& name, int dim) {
  Cake out;
  if (!r.exists(name)) return out;
  OwnedSet s(dim, dim, false, -1.0f);
  int status = st_good_value;
  if (read_venso(r.path(name), s.set, status) != 0) return Cake{};
  out.nx = s.set.xnumdat;
  out.ny = s.set.ynumdat;
  out.title = s.set.title;
  out.xlabel = s.set.xlabel;
  out.ylabel = s.set.ylabel;
  out.x = s.x_axis;
  out.y = s.y_axis;
  out.data = s.data;
  out.dim = dim;
  return out;
}

const std::string geometry =
    "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = 0.1\n"
    "X_BEAM_CENTRE = 32.0\nY_BEAM_CENTRE = 32.0\nWAVELENGTH = 1.0e-10\n";

// Typed coordinate input: a count, then the points.
std::string none() { return "0\n"; }
std::string point(double x, double y) {
  return "1\n" + std::to_string(x) + "\n" + std::to_string(y) + "\n";
}

// The first definition begins at the beam-centre menu: the centre is kept.
const std::string keep_centre = "NO CHANGE\n";
// The sector: whole circle from the beam centre out to 30 pixels.
const std::string whole_sector = keep_centre + none() + none() + none() + point(32.0, 62.0);
// Radial scan without corrections; more form lines may follow before "O.K.".
const std::string radial_form =
    "SCAN TYPE\nRADIAL\nPOLARISATION\nNO\nGEOMETRY COR.\nNO\n";

VensoResult cake_run(const std::string& image, const std::string& in_cake,
                     const std::string& after = "", const std::string& dim = "-dim64x64",
                     const std::string& display = "") {
  VensoRun run;
  run.args = {"-nogr", dim, "-com"};
  if (!display.empty()) {
    // The window opens on the GUI menu: the geometry comes from the settings.
    run.args = {dim, "-com"};
    run.env["DISPLAY"] = display;
    run.home_files[".venso.def"] =
        "DATABASE DEFAULT VALUES FILE\n!!! DO NOT ALTER YOURSELF !!!\nWAVELENGTH\n1.0E-10\n"
        "SAMPLE_DISTANCE\n0.1\nX_BEAM_CENTRE\n32.0\nY_BEAM_CENTRE\n32.0\n";
  }
  run.files["image.vso"] = image;
  run.files["in.geo"] = geometry;
  const std::string enter = display.empty() ? "LOAD GEOMETRY\nin.geo\nGUI\n" : "";
  const std::string leave = display.empty() ? "EXIT\nEXIT MENU\nEXIT\nYES\n" : "EXIT\nEXIT\nYES\n";
  run.input = enter + "POWDER DIFFRACTION (2-D)\nINPUT\nimage.vso\nO.K.\nCAKE\n" + in_cake +
              "EXIT\nOUTPUT\nVENSO FORMAT\nNO\ncake.vso\n" + after + leave;
  return run_venso(run);
}

float key_value(const std::string& defaults, const std::string& key) {
  const std::size_t at = defaults.find(key + "\n");
  if (at == std::string::npos) return -999.0f;
  return std::stof(defaults.substr(at + key.size() + 1));
}

TEST(Cake, UniformImageGivesOneInEveryReachedBin) {
  VensoResult r = cake_run(image_file([](double, double) { return 1.0f; }),
                           whole_sector + "INTEGRATE\nO.K.\n" + radial_form +
                               "RADIAL BINS\n30\nAZIMUTH BINS\n36\nO.K.\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const Cake cake = read_cake(r, "cake.vso", N);
  ASSERT_EQ(cake.nx, 30) << r.out;
  ASSERT_EQ(cake.ny, 36);
  EXPECT_EQ(cake.title, "flat: Azimuth/Radial Distance");
  EXPECT_EQ(cake.xlabel, "Radial Distance (mm)");
  EXPECT_EQ(cake.ylabel, "Azimuth (Degrees)");
  int reached = 0;
  for (int j = 0; j < cake.ny; ++j) {
    EXPECT_NEAR(cake.y[j], (j + 0.5) * 10.0, 1e-3) << j;
    for (int i = 0; i < cake.nx; ++i) {
      const float v = cake.at(i, j);
      EXPECT_TRUE(v == 1.0f || v == 0.0f) << i << " " << j << " " << v;
      // Away from the centre every bin holds whole pixels.
      if (i >= 3) {
        EXPECT_EQ(v, 1.0f) << i << " " << j;
      }
      reached += v == 1.0f;
    }
  }
  EXPECT_GT(reached, 27 * 36);
  for (int i = 0; i < cake.nx; ++i) EXPECT_NEAR(cake.x[i], (i + 0.5) * 0.1, 1e-4) << i;
  // The sector is kept as settings when the screen is left.
  const std::string defaults = r.file("~/.venso.def");
  EXPECT_NEAR(key_value(defaults, "CAKE_START_AZIMUTH"), 0.0f, 1e-6) << defaults;
  EXPECT_NEAR(key_value(defaults, "CAKE_END_AZIMUTH"), 6.283185f, 1e-5) << defaults;
  EXPECT_NEAR(key_value(defaults, "CAKE_INNER_LIMIT"), 0.0f, 1e-9) << defaults;
  EXPECT_NEAR(key_value(defaults, "CAKE_OUTER_LIMIT"), 3.0e-3f, 1e-8) << defaults;
}

// Two rings of a Gaussian profile at radii 10.5 and 22.5 pixels: in every
// azimuth bin the cake peaks at the same radial bins, with the same height.
TEST(Cake, RingsBecomeStraightLinesAtTheirRadii) {
  auto rings = [](double dx, double dy) {
    const double r = std::hypot(dx, dy);
    return static_cast<float>(100.0 * std::exp(-0.5 * std::pow((r - 10.5) / 1.5, 2)) +
                              50.0 * std::exp(-0.5 * std::pow((r - 22.5) / 1.5, 2)));
  };
  VensoResult r = cake_run(image_file(rings), whole_sector + "INTEGRATE\nO.K.\n" + radial_form +
                                                  "RADIAL BINS\n30\nAZIMUTH BINS\n24\nO.K.\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const Cake cake = read_cake(r, "cake.vso", N);
  ASSERT_EQ(cake.nx, 30) << r.out;
  ASSERT_EQ(cake.ny, 24);
  float first = 0.0f, second = 0.0f;
  for (int j = 0; j < cake.ny; ++j) {
    int peak1 = 0, peak2 = 15;
    for (int i = 0; i < 15; ++i)
      if (cake.at(i, j) > cake.at(peak1, j)) peak1 = i;
    for (int i = 15; i < 30; ++i)
      if (cake.at(i, j) > cake.at(peak2, j)) peak2 = i;
    // Bin 11 holds 1.0 to 1.1 mm, bin 23 2.2 to 2.3 mm.
    EXPECT_EQ(peak1, 10) << j;
    EXPECT_EQ(peak2, 22) << j;
    if (j == 0) {
      first = cake.at(10, 0);
      second = cake.at(22, 0);
    }
    EXPECT_NEAR(cake.at(10, j), first, 0.03 * first) << j;
    EXPECT_NEAR(cake.at(22, j), second, 0.03 * second) << j;
    // The profile is symmetric about the ring: its two neighbours match.
    EXPECT_NEAR(cake.at(9, j), cake.at(11, j), 0.05 * first) << j;
    // Between the rings next to nothing.
    EXPECT_LT(cake.at(16, j), 0.01f * first) << j;
  }
  EXPECT_GT(first, 60.0f);
  EXPECT_GT(second, 30.0f);
}

// A clicked sector from 0 to 90 degrees between 0.5 and 2 mm: about one
// azimuth bin per degree and one radial bin per pixel are proposed.
TEST(Cake, ClickedSectorSetsTheDefaultBinsAndTheKeys) {
  VensoResult r = cake_run(image_file([](double, double) { return 2.0f; }),
                           keep_centre + point(42.0, 32.0) + point(32.0, 42.0) +
                               point(37.0, 32.0) + point(52.0, 32.0) + "INTEGRATE\nO.K.\n" + radial_form + "O.K.\n",
                           "", "-dim128x128");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const Cake cake = read_cake(r, "cake.vso", 128);
  ASSERT_EQ(cake.nx, 15) << r.out;
  ASSERT_EQ(cake.ny, 90);
  EXPECT_NEAR(cake.x[0], 0.55, 1e-4);
  EXPECT_NEAR(cake.y[0], 0.5, 1e-3);
  EXPECT_NEAR(cake.y[89], 89.5, 1e-3);
  for (int j = 0; j < cake.ny; ++j)
    for (int i = 0; i < cake.nx; ++i) ASSERT_EQ(cake.at(i, j), 2.0f) << i << " " << j;
  const std::string defaults = r.file("~/.venso.def");
  EXPECT_NEAR(key_value(defaults, "CAKE_START_AZIMUTH"), 0.0f, 1e-6) << defaults;
  EXPECT_NEAR(key_value(defaults, "CAKE_END_AZIMUTH"), 1.5707963f, 1e-6) << defaults;
  EXPECT_NEAR(key_value(defaults, "CAKE_INNER_LIMIT"), 5.0e-4f, 1e-9) << defaults;
  EXPECT_NEAR(key_value(defaults, "CAKE_OUTER_LIMIT"), 2.0e-3f, 1e-8) << defaults;
}

// With pixels of 100 x 50 microns a click 10 pixels along X and 20 along Y
// lies at 45 degrees on the detector, where the re-binning takes it; the
// sector ends there, not at the 63.4 degrees of the pixel grid.
TEST(Cake, ClickedAzimuthIsTakenOnTheDetectorInMetres) {
  VensoResult r = cake_run(image_file([](double, double) { return 1.0f; }, 1e-4f, 5e-5f),
                           keep_centre + point(42.0, 32.0) + point(42.0, 52.0) + none() +
                               point(52.0, 32.0) + "INTEGRATE\nO.K.\n" + radial_form + "O.K.\n",
                           "", "-dim128x128");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string defaults = r.file("~/.venso.def");
  EXPECT_NEAR(key_value(defaults, "CAKE_END_AZIMUTH"), 0.7853982f, 1e-5) << defaults;
  const Cake cake = read_cake(r, "cake.vso", 128);
  ASSERT_EQ(cake.ny, 45) << r.out;
  EXPECT_NEAR(cake.y[44], 44.5, 1e-3);
}

// The buttons change the held sector, with non-square pixels (100 x 50
// microns) taken on the detector in metres; a second entry reuses it.
TEST(Cake, ButtonsChangeTheHeldSectorAndASecondEntryKeepsIt) {
  VensoResult r = cake_run(
      image_file([](double, double) { return 1.0f; }, 1e-4f, 5e-5f),
      whole_sector + "START AZIMUTH\n" + point(42.0, 52.0) + "END AZIMUTH\n" + none() +
          "INNER RADIUS\n" + point(37.0, 32.0) + "OUTER RADIUS\n" + point(32.0, 62.0) +
          "OUTER RADIUS\n" + none() + "ASPECT RATIO\nYES\nFULL\nUN-ZOOM\nEXIT\nCAKE\n" +
          "INTEGRATE\nO.K.\n" + radial_form + "RADIAL BINS\n10\nAZIMUTH BINS\n8\nO.K.\n",
      "", "-dim128x128");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The second entry asks for no coordinates.
  const std::size_t second = r.out.rfind("[null]:CAKE");
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("NUMBER OF COORDINATES", second), std::string::npos) << r.out;
  const std::string defaults = r.file("~/.venso.def");
  EXPECT_NEAR(key_value(defaults, "CAKE_START_AZIMUTH"), 0.7853982f, 1e-5) << defaults;
  EXPECT_NEAR(key_value(defaults, "CAKE_END_AZIMUTH"), 0.7853982f + 6.283185f, 1e-5)
      << defaults;
  EXPECT_NEAR(key_value(defaults, "CAKE_INNER_LIMIT"), 5.0e-4f, 1e-9) << defaults;
  EXPECT_NEAR(key_value(defaults, "CAKE_OUTER_LIMIT"), 1.5e-3f, 1e-8) << defaults;
  const Cake cake = read_cake(r, "cake.vso", 128);
  ASSERT_EQ(cake.nx, 10) << r.out;
  ASSERT_EQ(cake.ny, 8);
  EXPECT_NEAR(cake.y[0], 45.0 + 22.5, 1e-3);
  EXPECT_NEAR(cake.x[0], 0.55, 1e-4);
  EXPECT_NEAR(cake.x[9], 1.45, 1e-4);
}

// The form's sector comes back as typed (350 to 10 degrees) and is held
// with the corrections for the next entry, while the re-binning takes the
// azimuths in its own range (-10 to 10 degrees). The second entry's form,
// answered as it stands, has the first one's answers: no polarisation,
// where the interface's own starting choice has it.
TEST(Cake, TheFormsAnswersAreHeldForTheNextEntry) {
  const std::string first_form =
      "SCAN TYPE\nRADIAL\nPOLARISATION\nNO\nGEOMETRY COR.\nNO\n"
      "START AZIMUTH\n350\nEND AZIMUTH\n10\nRADIAL BINS\n10\nAZIMUTH BINS\n4\nO.K.\n";
  VensoResult r = cake_run(image_file([](double, double) { return 1.0f; }),
                           whole_sector + "INTEGRATE\nO.K.\n" + first_form +
                               "EXCHANGE\nEXIT\nCAKE\nINTEGRATE\nO.K.\nO.K.\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"Starting to transform", "[null]:CAKE", "Starting to transform"}),
            3u)
      << r.out;
  EXPECT_EQ(r.out.find("owing to polarisation"), std::string::npos) << r.out;
  const std::string defaults = r.file("~/.venso.def");
  EXPECT_NEAR(key_value(defaults, "CAKE_START_AZIMUTH"), 350.0 * M_PI / 180.0, 1e-5) << defaults;
  EXPECT_NEAR(key_value(defaults, "CAKE_END_AZIMUTH"), 10.0 * M_PI / 180.0, 1e-5) << defaults;
  const Cake cake = read_cake(r, "cake.vso", N);
  ASSERT_EQ(cake.nx, 10) << r.out;
  ASSERT_EQ(cake.ny, 4);
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(cake.y[j], -7.5 + 5.0 * j, 1e-3) << j;
}

// In a window the image is drawn, the sector outlined with the rubber band
// and provisional lines, and the cake drawn; the result is the same.
TEST(Cake, InAWindowTheSameCake) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server";
  VensoResult r = cake_run(image_file([](double, double) { return 1.0f; }),
                           keep_centre + point(42.0, 32.0) + point(32.0, 42.0) +
                               point(37.0, 32.0) + point(52.0, 32.0) + "START AZIMUTH\n" + none() +
                               "INTEGRATE\nO.K.\n" + radial_form +
                               "RADIAL BINS\n15\nAZIMUTH BINS\n10\nO.K.\nEXCHANGE\nEXCHANGE\n",
                           "", "-dim64x64", server.name());
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("STATUS:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ERROR:"), std::string::npos) << r.out;
  const Cake cake = read_cake(r, "cake.vso", N);
  ASSERT_EQ(cake.nx, 15) << r.out;
  ASSERT_EQ(cake.ny, 10);
  // Start 0 from the button, end at 90 degrees as clicked first.
  EXPECT_NEAR(cake.y[9], 85.5, 1e-3);
  for (int j = 0; j < cake.ny; ++j)
    for (int i = 0; i < cake.nx; ++i) ASSERT_EQ(cake.at(i, j), 1.0f) << i << " " << j;
}

struct ScreenCase {
  const char* name;
  std::string in_cake;
  std::vector<std::string> expect;
  int cake_nx;  // the size of what OUTPUT wrote: the cake, or the image (N)
};

TEST(Cake, ScreenCases) {
  const std::vector<ScreenCase> cases = {
      {"outer limit inside the inner one is asked again",
       keep_centre + none() + none() + point(42.0, 32.0) + point(37.0, 32.0) +
           point(52.0, 32.0) +
           "INTEGRATE\nO.K.\n" + radial_form + "RADIAL BINS\n10\nO.K.\n",
       {"WARNING: Outer radial limit is less than inner limit", "Starting to transform"},
       10},
      {"escaping the first sector leaves the screen; the next CAKE asks again",
       keep_centre + "\\\\\nCAKE\n" + whole_sector + "INTEGRATE\nO.K.\n" + radial_form +
           "RADIAL BINS\n20\nO.K.\n",
       {"NUMBER OF COORDINATES (GRAPHICAL INPUT):\\\\", "[null]:CAKE",
        "NUMBER OF COORDINATES (GRAPHICAL INPUT):0", "Starting to transform"},
       20},
      {"a cancelled form changes nothing",
       whole_sector + "INTEGRATE\nO.K.\nCANCEL\n",
       {},
       N},
      {"a cancelled geometry form changes nothing",
       whole_sector + "INTEGRATE\nCANCEL\n",
       {},
       N},
      {"an outer limit not beyond the inner one in the form is refused",
       whole_sector + "INTEGRATE\nO.K.\n" + radial_form +
           "INNER RADIUS\n10\nOUTER RADIUS\n5\nO.K.\nOUTER RADIUS\n25\nRADIAL BINS\n15\nO.K.\n",
       {"! OUTER LIMIT MUST BE GREATER THAN INNER LIMIT !", "Starting to transform"},
       15},
      {"an empty azimuth range in the form is refused",
       whole_sector + "INTEGRATE\nO.K.\n" + radial_form +
           "START AZIMUTH\n20\nEND AZIMUTH\n20\nO.K.\nEND AZIMUTH\n200\nRADIAL BINS\n12\n"
           "O.K.\n",
       {"! END AZIMUTH MUST DIFFER FROM START AZIMUTH !", "Starting to transform"},
       12},
      // At 3 mm from the beam, 0.1 m away, the D-spacing is 33.3 Angstroms.
      {"a D-spacing scan needs a maximum beyond the outer limit's D-spacing",
       whole_sector + "INTEGRATE\nO.K.\n" + radial_form +
           "SCAN TYPE\nD-SPACINGS\nMAX. D-SPACING\n30\nO.K.\nMAX. D-SPACING\n40\n"
           "RADIAL BINS\n14\nO.K.\n",
       {"! MAXIMUM D-SPACING MUST BE GREATER THAN", "Starting to transform"},
       14},
      {"exchange after the cake brings the image back",
       whole_sector + "INTEGRATE\nO.K.\n" + radial_form + "O.K.\nEXCHANGE\n",
       {"Starting to transform"},
       N},
      {"the help and the list of choices",
       whole_sector + "?\nHELP\n",
       {"INTEGRATE: Calculate \"polar\" radial/2-theta, azimuth transform",
        "Welcome to the VENSO \"Cake\"", "ASPECT RATIO: Control automatic correct aspect"},
       N},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    VensoResult r = cake_run(image_file([](double, double) { return 1.0f; }), c.in_cake);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    const Cake out = read_cake(r, "cake.vso", N);
    EXPECT_EQ(out.nx, c.cake_nx) << r.out;
    if (c.cake_nx == N) {
      EXPECT_EQ(out.title, "flat") << r.out;
    }
  }
}

TEST(Cake, NeedsData) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.input = "GUI\nPOWDER DIFFRACTION (2-D)\nCAKE\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("DATA NEEDED, BUT NONE IS DEFINED"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("NUMBER OF COORDINATES"), std::string::npos) << r.out;
}

}  // namespace
