// A sample distance or a wavelength that is not above 0 is refused on every
// road into the experimental geometry, with a warning, and the last good
// value is kept: the scans and cakes of the powder interface then run on the
// good geometry, and the interface goes on. Driven through the venso binary
// by a command stream, which a value refused by a form stops.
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
#include "tests/diffraction/ring_image.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

constexpr int N = 64;

std::string flat_image() {
  return venso_image_bytes(N, std::vector<float>(N * N, 1.0f), "flat", "checks_");
}

std::string geometry_file(const std::string& distance, const std::string& wavelength) {
  return "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = " + distance +
         "\nX_BEAM_CENTRE = 32.0\nY_BEAM_CENTRE = 32.0\nWAVELENGTH = " + wavelength + "\n";
}

// The values of the written scan or cake; empty when there is none.
std::vector<float> written_values(const VensoResult& r, const std::string& name, int& nx,
                                  int& ny) {
  nx = ny = 0;
  if (!r.exists(name)) return {};
  OwnedSet s(N, N, false, -1.0f);
  int status = st_good_value;
  const int retstat = read_venso(r.path(name), s.set, status);
  nx = s.set.xnumdat;
  ny = s.set.ynumdat;
  if (retstat != 0) return {};
  return s.data;
}

double key_value(const VensoResult& r, const std::string& key) {
  const std::string defaults = r.file("~/.venso.def");
  const auto at = defaults.find(key + "\n");
  if (at == std::string::npos) return std::nan("");
  return std::atof(defaults.c_str() + at + key.size() + 1);
}

const std::string distance_refused = "WARNING: The sample to detector distance must be above 0";
const std::string wavelength_refused = "WARNING: The wavelength must be above 0";

struct Bad {
  const char* name;
  std::string distance_mm, wavelength_a;  // as typed into the form
  std::string distance_m, wavelength_m;   // as written in a file
  bool distance_bad, wavelength_bad;
};

struct Scan {
  const char* name;
  std::string choices;  // from the powder interface's menu to the written output
};

const Bad bads[] = {
    {"distance 0", "0", "1.0", "0", "1.0e-10", true, false},
    {"wavelength 0", "100", "0", "0.1", "0", false, true},
    {"both 0", "0", "0", "0", "0", true, true},
};

// Each ends in OUTPUT of the result to out.vso. `geometry` is what is typed
// into the geometry form before its "O.K.".
std::string integrate(const std::string& scan_type, const std::string& geometry) {
  return "INTEGRATE\n" + geometry + "O.K.\nSCAN TYPE\n" + scan_type +
         "\nSCAN BINS\n20\nMAX. D-SPACING\n50\nO.K.\nOUTPUT\nVENSO FORMAT\nNO\nout.vso\n";
}
std::string cake(const std::string& geometry) {
  return "CAKE\nNO CHANGE\n0\n0\n0\n1\n32.0\n62.0\nINTEGRATE\n" + geometry +
         "O.K.\nSCAN TYPE\n2-THETA\nRADIAL BINS\n20\nAZIMUTH BINS\n8\nO.K.\nEXIT\n"
         "OUTPUT\nVENSO FORMAT\nNO\nout.vso\n";
}

VensoResult powder_run(const std::string& files_loaded, const std::string& choices,
                       const std::string& bad_file) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.files["image.vso"] = flat_image();
  run.files["good.geo"] = geometry_file("0.1", "1.0e-10");
  run.files["bad.geo"] = bad_file;
  run.input = files_loaded + "GUI\nPOWDER DIFFRACTION (2-D)\nINPUT\nimage.vso\nO.K.\n" + choices +
              "EXIT\nEXIT MENU\nEXIT\nYES\n";
  return run_venso(run);
}

TEST(GeometryChecks, ZeroDistanceOrWavelengthIsRefusedOnEveryRoad) {
  for (const Bad& bad : bads) {
    for (const char* road : {"file", "form"}) {
      const bool file = road == std::string("file");
      // The form refuses a value out of its range; in the command stream the
      // question is asked again, and the Return after it is the answer.
      std::string typed;
      if (!file && bad.distance_bad) typed += "DISTANCE\n" + bad.distance_mm + "\n\n";
      if (!file && bad.wavelength_bad) typed += "WAVELENGTH\n" + bad.wavelength_a + "\n\n";
      const Scan scans[] = {
          {"2-THETA", integrate("2-THETA", typed)},
          {"Q-SPACE", integrate("Q-SPACE", typed)},
          {"D-SPACINGS", integrate("D-SPACINGS", typed)},
          {"CAKE", cake(typed)},
      };
      for (const Scan& scan : scans) {
        const std::string name = std::string(bad.name) + " by " + road + ", " + scan.name;
        const std::string loads = file ? "LOAD GEOMETRY\ngood.geo\nLOAD GEOMETRY\nbad.geo\n"
                                       : "LOAD GEOMETRY\ngood.geo\n";
        VensoResult r = powder_run(loads, scan.choices,
                                   geometry_file(bad.distance_m, bad.wavelength_m));
        if (file) {
          // A refused geometry file stops the command stream: nothing is
          // made on it, and the geometry stays the last good one.
          EXPECT_EQ(r.exit_code, 1) << name << "\n" << r.out;
          EXPECT_EQ(find_in_order(r.out, {"WARNING: Geometry file not loaded: bad.geo",
                                          "The command stream is stopped"}),
                    2u)
              << name << "\n" << r.out;
          EXPECT_FALSE(r.exists("out.vso")) << name;
          EXPECT_NEAR(key_value(r, "SAMPLE_DISTANCE"), 0.1, 1e-6) << name;
          EXPECT_NEAR(key_value(r, "WAVELENGTH"), 1.0e-10, 1e-16) << name;
          continue;
        }
        // The form asks once more: the Return after the refused value keeps
        // the good one.
        ASSERT_EQ(r.exit_code, 0) << name << "\n" << r.out;
        EXPECT_EQ(find_in_order(r.out, {"Enter real value within given range", "is no answer to",
                                        "The question is asked again"}),
                  3u)
            << name << "\n" << r.out;
        EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << name << "\n" << r.out;
        // The result was made on the last good geometry: a flat image gives
        // values near 1 in the bins reached, never a scan of zeros.
        int nx = 0, ny = 0;
        const std::vector<float> values = written_values(r, "out.vso", nx, ny);
        ASSERT_EQ(nx, 20) << name << "\n" << r.out;
        float largest = 0.0f;
        for (int k = 0; k < nx * ny; ++k) largest = std::max(largest, values[k]);
        EXPECT_GT(largest, 0.9f) << name << "\n" << r.out;
        EXPECT_NEAR(key_value(r, "SAMPLE_DISTANCE"), 0.1, 1e-6) << name;
        EXPECT_NEAR(key_value(r, "WAVELENGTH"), 1.0e-10, 1e-16) << name;
      }
    }
  }
}

// Values that are not numbers above 0 in a file: negative, not finite.
TEST(GeometryChecks, LoadGeometryRefusesNegativeAndNonFiniteLengths) {
  struct Case {
    const char* name;
    std::string distance, wavelength;
    bool distance_bad, wavelength_bad;
    std::string warning;
  };
  const std::string no_number = "(the value of SAMPLE_DISTANCE is not a number)";
  const Case cases[] = {
      {"negative distance", "-0.2", "1.5e-10", true, false, distance_refused},
      {"negative wavelength", "0.2", "-1.5e-10", false, true, wavelength_refused},
      {"infinite distance", "inf", "1.5e-10", true, false, no_number},
      {"distance not a number", "nan", "1.5e-10", true, false, no_number},
      {"good values", "0.2", "1.5e-10", false, false, ""},
  };
  for (const Case& c : cases) {
    VensoRun run;
    run.args = {"-nogr", "-dim64x64"};
    run.files["good.geo"] = geometry_file("0.1", "1.0e-10");
    run.files["bad.geo"] = geometry_file(c.distance, c.wavelength);
    run.input = "LOAD GEOMETRY\ngood.geo\nLOAD GEOMETRY\nbad.geo\nEXIT\nYES\n";
    VensoResult r = run_venso(run);
    // A refused file is lost to the run: status 2.
    const bool refused = c.distance_bad || c.wavelength_bad;
    ASSERT_EQ(r.exit_code, refused ? 2 : 0) << c.name << "\n" << r.out;
    if (refused) {
      EXPECT_NE(r.out.find("WARNING: Geometry file not loaded: bad.geo"), std::string::npos)
          << c.name << "\n" << r.out;
    }
    if (c.warning.empty())
      EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << c.name << "\n" << r.out;
    else
      EXPECT_NE(r.out.find(c.warning), std::string::npos) << c.name << "\n" << r.out;
    // A refused file changes nothing: the good file's values stay.
    EXPECT_NEAR(key_value(r, "SAMPLE_DISTANCE"), refused ? 0.1 : 0.2, 1e-6) << c.name;
    EXPECT_NEAR(key_value(r, "WAVELENGTH"), refused ? 1.0e-10 : 1.5e-10, 1e-16) << c.name;
  }
}

// Keys that hold a bad value (a hand-edited settings file) do not reach the
// powder interface: it keeps its own start values.
TEST(GeometryChecks, BadKeysAreNotTakenIntoTheInterface) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.files["image.vso"] = flat_image();
  run.home_files[".venso.def"] =
      "DATABASE DEFAULT VALUES FILE\n!!! DO NOT ALTER YOURSELF !!!\nWAVELENGTH\n0.0\n"
      "SAMPLE_DISTANCE\n-1.0\nX_BEAM_CENTRE\n32.0\nY_BEAM_CENTRE\n32.0\n";
  run.input = "GUI\nPOWDER DIFFRACTION (2-D)\nINPUT\nimage.vso\nO.K.\n" +
              integrate("2-THETA", "") + "EXIT\nEXIT MENU\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find(distance_refused), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(wavelength_refused), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  int nx = 0, ny = 0;
  written_values(r, "out.vso", nx, ny);
  EXPECT_EQ(nx, 20) << r.out;
  EXPECT_GT(key_value(r, "SAMPLE_DISTANCE"), 0.0);
  EXPECT_GT(key_value(r, "WAVELENGTH"), 0.0);
}

// CALIBRANT's form takes a starting distance above 0 only.
TEST(GeometryChecks, CalibrantFormRefusesADistanceOfZero) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.files["image.vso"] = flat_image();
  run.files["good.geo"] = geometry_file("0.1", "1.0e-10");
  run.input = "LOAD GEOMETRY\ngood.geo\nGUI\nPOWDER DIFFRACTION (2-D)\nINPUT\nimage.vso\nO.K.\n"
              "CALIBRANT\nSILICON\nDISTANCE\n0\nCANCEL\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  // The refused value stops the command stream: nothing is refined.
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"Enter real value within given range", "is no answer to"}), 2u)
      << r.out;
  EXPECT_EQ(r.out.find("Too poor initial values"), std::string::npos) << r.out;
  EXPECT_NEAR(key_value(r, "SAMPLE_DISTANCE"), 0.1, 1e-6);
}

}  // namespace
