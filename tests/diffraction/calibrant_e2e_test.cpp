// CALIBRANT in the powder-diffraction interface, driven through the venso
// binary by a command stream: a synthetic calibrant image of known tilted
// geometry, with noise, refined from a start off in distance and centre.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/virtual_server.h"

namespace {

constexpr int N = 400;
constexpr double pixel_metres = 1.0e-4;
constexpr double pi = 3.14159265358979323846;

struct Truth {
  double x_beam = 200.3, y_beam = 195.6;  // pixels
  double distance = 0.07;                 // m
  double wavelength = 0.5e-10;            // m
  double rotation = 30.0 * pi / 180.0;
  double tilt = 3.0 * pi / 180.0;
  double polarisation = 0.0;
};

const double silicon[6] = {3.1355e-10, 1.9201e-10, 1.6375e-10, 1.3577e-10, 1.2459e-10,
                           1.1086e-10};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Rings of Gaussian profile in 2-theta (sigma 1.2 pixels at the distance)
// on a background of 50, with Gaussian noise of 3: the scattering angle of
// each pixel centre from the tilted plane, which holds (u cos tau, v,
// L + u sin tau) in the frame of the beam, u along the tilt direction.
std::string calibrant_image(const Truth& t, int n = N) {
  std::vector<float> x(n), y(n), v(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i) x[i] = y[i] = i + 0.5f;
  std::mt19937 random(2026);
  std::normal_distribution<double> noise(0.0, 3.0);
  const double sigma = 1.2 * pixel_metres / t.distance;
  double two_theta[6];
  for (int k = 0; k < 6; ++k) two_theta[k] = 2.0 * std::asin(t.wavelength / (2.0 * silicon[k]));
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      const double dx = (i - 0.5 - t.x_beam) * pixel_metres,
                   dy = (j - 0.5 - t.y_beam) * pixel_metres;
      const double u = dx * std::cos(t.rotation) + dy * std::sin(t.rotation);
      const double w = -dx * std::sin(t.rotation) + dy * std::cos(t.rotation);
      const double across = std::hypot(u * std::cos(t.tilt), w);
      const double along = t.distance + u * std::sin(t.tilt);
      const double angle = std::atan2(across, along);
      const double azimuth = std::atan2(dy, dx);
      const double c2 = std::cos(angle) * std::cos(angle);
      const double p = 0.5 * ((1 + c2) - t.polarisation * (1 - c2) * std::cos(2 * azimuth));
      double value = 50.0;
      for (int k = 0; k < 6; ++k) {
        const double d = (angle - two_theta[k]) / sigma;
        value += (1000.0 / (k + 1)) * p * std::exp(-0.5 * d * d);
      }
      v[static_cast<std::size_t>(j - 1) * n + i - 1] = static_cast<float>(value + noise(random));
    }
  const std::string name =
      ::testing::TempDir() + "calibrant_image_" + std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, n, n, 1, 1, n, n, x.data(), y.data(), v.data(), nullptr, "silicon",
                       "X", "Y", "Z", false, 1e-4f, 1e-4f, retstat, status);
  const std::string bytes = slurp(name);
  std::remove(name.c_str());
  return bytes;
}

std::string geometry_file(double distance, double x_beam, double y_beam, double wavelength) {
  std::ostringstream s;
  s.precision(9);
  s << "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = " << distance
    << "\nX_BEAM_CENTRE = " << x_beam << "\nY_BEAM_CENTRE = " << y_beam
    << "\nWAVELENGTH = " << wavelength << "\n";
  return s.str();
}

// Eight clicks on a circle of the first ring's untilted radius about a
// centre 5 pixels away from the true one.
std::string clicks(const Truth& t, int n = 8) {
  const double r =
      t.distance * std::tan(2.0 * std::asin(t.wavelength / (2.0 * silicon[0]))) / pixel_metres;
  std::ostringstream s;
  s << n << "\n";
  for (int k = 0; k < n; ++k) {
    const double a = 2.0 * pi * (k + 0.25) / n;
    s << t.x_beam + 3.0 + r * std::cos(a) << "\n" << t.y_beam + 4.0 + r * std::sin(a) << "\n";
  }
  return s.str();
}

struct Session {
  std::string geometry;
  std::string choices;  // after "POWDER DIFFRACTION (2-D)"
  std::map<std::string, std::string> files = {};
  std::map<std::string, std::string> home_files = {};
  std::string display = "";  // the graphics are off without one
};

VensoResult run(const Session& s, const std::string& image) {
  VensoRun r;
  r.args = {"-nogr", "-dim400x400", "-com"};
  if (!s.display.empty()) {
    r.args = {"-dim400x400", "-key", "-com"};
    r.env["DISPLAY"] = s.display;
  }
  r.files = s.files;
  r.files["image.vso"] = image;
  r.files["in.geo"] = s.geometry;
  r.home_files = s.home_files;
  r.timeout = std::chrono::seconds(240);
  r.input = "LOAD GEOMETRY\nin.geo\nGUI\nPOWDER DIFFRACTION (2-D)\n" + s.choices +
            "EXIT\nEXIT MENU\nEXIT\nYES\n";
  return run_venso(r);
}

// The number after `label` on the last line holding it (and `tail`, when
// given); NaN when absent. `which` picks the first or second number.
double last_value(const std::string& out, const std::string& label, int which = 0,
                  const std::string& tail = "") {
  std::istringstream lines(out);
  std::string found;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(label, 0) == 0 && line.find(tail) != std::string::npos) found = line;
  if (found.empty()) return std::nan("");
  std::istringstream values(found.substr(label.size()));
  double a = std::nan(""), b = std::nan("");
  values >> a >> b;
  return which == 0 ? a : b;
}

double key_value(const VensoResult& r, const std::string& key) {
  const std::string defaults = r.file("~/.venso.def");
  const auto at = defaults.find(key + "\n");
  if (at == std::string::npos) return std::nan("");
  return std::atof(defaults.c_str() + at + key.size() + 1);
}

const Truth truth;
const std::string& silicon_image() {
  static const std::string image = calibrant_image(truth);
  return image;
}

TEST(CalibrantE2E, RefinesATiltedGeometryFromAStartOffInDistanceAndCentre) {
  // 2 % off in distance, 5 pixels off in centre; the wavelength is known.
  Session s{geometry_file(truth.distance * 1.02, truth.x_beam + 3.0, truth.y_beam + 4.0,
                          truth.wavelength),
            "INPUT\nimage.vso\nO.K.\nCALIBRANT\nSILICON\nREFINE WAVELENGTH\nNO\nO.K.\n" +
                clicks(truth)};
  VensoResult r = run(s, silicon_image());
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"INFO: Best fit centre X / Y (pixels) = ",
                                  "INFO: Number of acceptable coordinates on ring = ",
                                  "INFO: Estimated sample to detector distance = ",
                                  "INFO: Refined Beam centre = ", "Energy (keV) = ",
                                  "INFO: Stability indicator"}),
            6u)
      << r.out;
  const double x = last_value(r.out, "INFO: Refined Beam centre = ", 0, "(pixels)");
  const double y = last_value(r.out, "INFO: Refined Beam centre = ", 1, "(pixels)");
  const double distance_mm = last_value(r.out, "INFO: Refined sample to detector distance = ");
  const double tilt = last_value(r.out, "INFO: Refined tilt angle = ");
  const double rotation = last_value(r.out, "INFO: Refined tilt plane rotation angle = ");
  EXPECT_NEAR(distance_mm, truth.distance * 1000.0, truth.distance * 1000.0 * 5e-4) << r.out;
  EXPECT_NEAR(x, truth.x_beam, 0.1) << r.out;
  EXPECT_NEAR(y, truth.y_beam, 0.1) << r.out;
  EXPECT_NEAR(tilt, 3.0, 0.05) << r.out;
  EXPECT_NEAR(rotation, 30.0, 2.0) << r.out;
  // The interface stores the refined geometry on leaving.
  EXPECT_NEAR(key_value(r, "SAMPLE_DISTANCE"), truth.distance, truth.distance * 5e-4);
  EXPECT_NEAR(key_value(r, "X_BEAM_CENTRE"), truth.x_beam, 0.1);
  EXPECT_NEAR(key_value(r, "Y_BEAM_CENTRE"), truth.y_beam, 0.1);
  EXPECT_NEAR(key_value(r, "TILT_ANGLE"), truth.tilt, 0.05 * pi / 180.0);
  // The confirmed form's settings are kept as keys.
  const std::string defaults = r.file("~/.venso.def");
  for (const char* key :
       {"CALI_NUMBER_SECTIONS\n90", "CALI_REJECT_OUTLIERS\nTRUE", "CALI_FULL_INFO\nTRUE",
        "CALI_REFINE_WAVELENGTH\nFALSE", "CALI_EXTRA_ITERATIONS\nFALSE",
        "CALI_REFINE_POLARISATION\nFALSE", "CALI_REJECT_LIMIT\n"})
    EXPECT_NE(defaults.find(key), std::string::npos) << key << "\n" << defaults;
}

// The polarisation of the intensities is refined when its key asks for it.
TEST(CalibrantE2E, RefinesThePolarisationWhenItsKeyIsSet) {
  // Wide angles, where the polarisation changes the intensity round a ring
  // by several per cent.
  Truth polarised = truth;
  polarised.polarisation = 0.6;
  polarised.distance = 0.03;
  polarised.wavelength = 1.0e-10;
  polarised.tilt = 0.0;
  Session s{geometry_file(polarised.distance, polarised.x_beam, polarised.y_beam,
                          polarised.wavelength),
            "INPUT\nimage.vso\nO.K.\nCALIBRANT\nSILICON\nREFINE WAVELENGTH\nNO\nFULL INFO\nNO\n"
            "O.K.\n" +
                clicks(polarised),
            {},
            {{".venso.def", "DATABASE DEFAULT VALUES FILE\n!!! DO NOT ALTER YOURSELF !!!\n"
                            "CALI_REFINE_POLARISATION\nTRUE\n"}}};
  VensoResult r = run(s, calibrant_image(polarised));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("ring, azimuth, intensity = "), std::string::npos) << r.out;
  const double p = last_value(r.out, "INFO: Refined polarisation factor = ");
  EXPECT_NEAR(p, 0.6, 0.05) << r.out;
  EXPECT_NE(r.file("~/.venso.def").find("CALI_REFINE_POLARISATION\nTRUE"), std::string::npos);
}

// The ways out before any refinement: nothing refined, the record as it was.
TEST(CalibrantE2E, EndsWithoutRefiningWhenCancelledOrStartedBadly) {
  const std::string start =
      geometry_file(truth.distance * 1.02, truth.x_beam + 3.0, truth.y_beam + 4.0, truth.wavelength);
  struct Case {
    const char* name;
    std::string geometry;
    std::string choices;
    std::vector<std::string> expect;
    bool form_keys;  // the CALI_ keys were written
    std::map<std::string, std::string> files;
  };
  const std::vector<Case> cases = {
      {"before any input", start, "CALIBRANT\n", {"DATA NEEDED, BUT NONE IS DEFINED"}, false, {}},
      {"menu cancelled", start, "INPUT\nimage.vso\nO.K.\nCALIBRANT\nCANCEL\n", {}, false, {}},
      {"form cancelled", start, "INPUT\nimage.vso\nO.K.\nCALIBRANT\nSILICON\nCANCEL\n", {}, false, {}},
      {"two clicks", start,
       "INPUT\nimage.vso\nO.K.\nCALIBRANT\nSILICON\nO.K.\n2\n100\n100\n120\n120\n",
       {"WARNING: Less than three coordinates input"}, true, {}},
      {"distance 30 % off",
       geometry_file(truth.distance * 1.3, truth.x_beam, truth.y_beam, truth.wavelength),
       "INPUT\nimage.vso\nO.K.\nCALIBRANT\nSILICON\nO.K.\n" + clicks(truth),
       {"WARNING: The calculated sample to detector distance (given the initial",
        "         correct ring.", "WARNING: Too poor initial values for distance and wavelength"},
       true, {}},
      // A wavelength at which the first ring cannot diffract gives no
      // estimate at all: refused the same way.
      {"no cone for the first ring",
       geometry_file(truth.distance, truth.x_beam, truth.y_beam, 7.0e-10),
       "INPUT\nimage.vso\nO.K.\nCALIBRANT\nSILICON\nO.K.\n" + clicks(truth),
       {"WARNING: Too poor initial values for distance and wavelength"}, true, {}},
      {"user file without a d-spacing", start,
       "INPUT\nimage.vso\nO.K.\nCALIBRANT\nUSER DEFINED\nempty.Ds\n",
       {"WARNING: No D-spacings in the calibrant file"}, false, {{"empty.Ds", "\n  \nabc\n"}}},
  };
  for (const Case& c : cases) {
    Session s{c.geometry, c.choices, c.files};
    VensoResult r = run(s, silicon_image());
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.find("INFO: Refined"), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.find("INFO: Calculating centre of gravity coordinates on powder rings"),
              std::string::npos)
        << c.name << "\n" << r.out;
    const std::string defaults = r.file("~/.venso.def");
    EXPECT_EQ(defaults.find("CALI_NUMBER_SECTIONS") != std::string::npos, c.form_keys)
        << c.name << "\n" << defaults;
    const double loaded = c.geometry == start ? truth.distance * 1.02
                          : c.name == std::string("distance 30 % off") ? truth.distance * 1.3
                                                                      : truth.distance;
    EXPECT_NEAR(key_value(r, "SAMPLE_DISTANCE"), loaded, 1e-6) << c.name << "\n" << defaults;
  }
}

// A user file with blank and unreadable lines: only the numbers are
// d-spacings, and the refinement runs on them; the key keeps the name.
TEST(CalibrantE2E, UserFileOfDSpacings) {
  const std::string file = "3.1355\n\n# comment\n1.9201\n1.6375\n\n1.3577\n1.2459\n1.1086\n";
  Session s{geometry_file(truth.distance * 1.02, truth.x_beam + 3.0, truth.y_beam + 4.0,
                          truth.wavelength),
            "INPUT\nimage.vso\nO.K.\nCALIBRANT\nUSER DEFINED\nmy.Ds\nREFINE WAVELENGTH\nNO\nO.K.\n" +
                clicks(truth),
            {{"my.Ds", file}}};
  VensoResult r = run(s, silicon_image());
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const double distance_mm = last_value(r.out, "INFO: Refined sample to detector distance = ");
  EXPECT_NEAR(distance_mm, truth.distance * 1000.0, truth.distance * 1000.0 * 5e-4) << r.out;
  EXPECT_NE(r.out.find("INFO: Ring  6, Number of coordinates = "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("INFO: Ring  7, Number of coordinates = "), std::string::npos) << r.out;
  EXPECT_NE(r.file("~/.venso.def").find("CALIBRANT_USER_FILE\n"), std::string::npos);
  EXPECT_NE(r.file("~/.venso.def").find("my.Ds"), std::string::npos);
}

// With the window open the rings, their bands and the found points are
// drawn over the image while the answers come from the command stream.
TEST(CalibrantE2E, RefinesWithTheGraphicsWindowOpen) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  Session s{geometry_file(truth.distance * 1.02, truth.x_beam + 3.0, truth.y_beam + 4.0,
                          truth.wavelength),
            "INPUT\nimage.vso\nO.K.\nCALIBRANT\nSILICON\nREFINE WAVELENGTH\nNO\nO.K.\n" +
                clicks(truth)};
  s.display = server.name();
  VensoResult r = run(s, silicon_image());
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NEAR(last_value(r.out, "INFO: Refined Beam centre = ", 0, "(pixels)"), truth.x_beam, 0.1)
      << r.out;
  EXPECT_NEAR(last_value(r.out, "INFO: Refined tilt angle = "), 3.0, 0.05) << r.out;
  EXPECT_NEAR(key_value(r, "SAMPLE_DISTANCE"), truth.distance, truth.distance * 5e-4);
}

// The centre is a pixel position: after the pixel sizes are changed in the
// form it must still name the same pixel when the refinement ends early.
TEST(CalibrantE2E, EditedPixelSizesKeepTheCentrePixel) {
  Session s{geometry_file(truth.distance, 203.3, 199.6, truth.wavelength),
            "INPUT\nimage.vso\nO.K.\nCALIBRANT\nSILICON\nX-PIXEL SIZE\n200\nY-PIXEL SIZE\n50\n"
            "O.K.\n2\n100\n100\n120\n120\n"};
  VensoResult r = run(s, silicon_image());
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("WARNING: Less than three coordinates input"), std::string::npos) << r.out;
  EXPECT_NEAR(key_value(r, "X_BEAM_CENTRE"), 203.3, 1e-3) << r.file("~/.venso.def");
  EXPECT_NEAR(key_value(r, "Y_BEAM_CENTRE"), 199.6, 1e-3) << r.file("~/.venso.def");
}

// A calibration cancelled in the keyboard FIT sub-menu changes nothing:
// the sub-menu's built-in starting geometry is not written to the settings
// on leaving as if it had been measured (its beam centre once came back
// from a conversion to metres a rounding away, and so passed for changed).
TEST(CalibrantE2E, ACancelInTheFitMenuStoresNoGeometry) {
  VensoRun r;
  r.args = {"-nogr", "-dim400x400", "-com"};
  r.files["image.vso"] = silicon_image();
  r.input = "INPUT DATA\n\nimage.vso\nFIT\nSILICON CALIBRATION\nSILICON\nCANCEL\nEXIT\nEXIT\nYES\n";
  VensoResult result = run_venso(r);
  ASSERT_EQ(result.exit_code, 0) << result.out;
  EXPECT_NE(result.out.find("Fit sub-menu: ENTER COMMAND [POWDER DIFFRACTION]"), std::string::npos)
      << result.out;
  const std::string defaults = result.file("~/.venso.def");
  for (const char* key : {"X_BEAM_CENTRE", "Y_BEAM_CENTRE", "SAMPLE_DISTANCE", "WAVELENGTH"})
    EXPECT_EQ(defaults.find(key), std::string::npos) << key << "\n" << defaults;
}

// In the FIT sub-menu with no centre key, the refinement with the centre
// held fits the distance and tilt about the sub-menu's own starting centre
// (1000, 1000). Where the rings do not refute that centre, the stored
// geometry is the one fitted, that centre with them (a centre of 0, 0, or
// none, beside a distance and tilt fitted about another would describe a
// detector the rings never showed); where they do (the beam 4 pixels
// away), nothing is stored.
TEST(CalibrantE2E, AHeldCentreInTheFitMenuIsStoredOnlyWithTheGeometryFittedAboutIt) {
  struct Case {
    const char* name;
    double x_beam;  // of the image; the sub-menu holds 1000
    bool stored;
  };
  const Case cases[] = {
      {"the image's beam at the held centre", 1000.0, true},
      {"the image's beam 4 pixels from the held centre", 1004.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Truth held = truth;
    held.x_beam = c.x_beam;
    held.y_beam = 1000.0;
    VensoRun r;
    r.args = {"-nogr", "-dim1200x1200", "-com"};
    r.files["image.vso"] = calibrant_image(held, 1200);
    r.timeout = std::chrono::seconds(240);
    // The image's six rings only: the table's further rings would lie in it.
    r.files["six.Ds"] = "3.1355\n1.9201\n1.6375\n1.3577\n1.2459\n1.1086\n";
    r.input = "INPUT DATA\nVENSO STANDARD FORMAT\nimage.vso\nFIT\nSILICON CALIBRATION\n"
              "USER DEFINED\nsix.Ds\nDISTANCE\n" +
              std::to_string(held.distance * 1.02 * 1000.0) + "\nWAVELENGTH\n" +
              std::to_string(held.wavelength * 1.0e10) +
              "\nREFINE BEAM X/Y\nNO\nREFINE WAVELENGTH\nNO\nO.K.\n" + clicks(held) +
              "EXIT\nEXIT\nYES\n";
    VensoResult result = run_venso(r);
    ASSERT_EQ(result.exit_code, 0) << result.out;
    const std::string defaults = result.file("~/.venso.def");
    EXPECT_EQ(result.out.find("INFO: Stability indicator") != std::string::npos, c.stored)
        << result.out;
    if (!c.stored) {
      EXPECT_NE(result.out.find("nothing is stored"), std::string::npos) << result.out;
      // (The distance and wavelength typed as start values are the
      // sub-menu's record's, which it writes back on leaving.)
      for (const char* key : {"X_BEAM_CENTRE", "Y_BEAM_CENTRE", "TILT_ANGLE", "TILT_ROTATION"})
        EXPECT_EQ(defaults.find(key), std::string::npos) << key << "\n" << defaults;
      continue;
    }
    EXPECT_NEAR(key_value(result, "X_BEAM_CENTRE"), 1000.0, 1e-3) << defaults;
    EXPECT_NEAR(key_value(result, "Y_BEAM_CENTRE"), 1000.0, 1e-3) << defaults;
    EXPECT_NEAR(key_value(result, "SAMPLE_DISTANCE"), held.distance, held.distance * 5e-4);
    EXPECT_NEAR(key_value(result, "TILT_ANGLE"), held.tilt, 0.05 * pi / 180.0);
  }
}

}  // namespace

// The form's DESCRIPTIONS column names each variable; "?" lists the help
// line of each, the line that tells what to enter.
TEST(CalibrantE2E, QuestionMarkListsTheHelpLinesOfTheForm) {
  Session s{geometry_file(truth.distance, truth.x_beam, truth.y_beam, truth.wavelength),
            "INPUT\nimage.vso\nO.K.\nCALIBRANT\nSILICON\n?\nCANCEL\n"};
  VensoResult r = run(s, silicon_image());
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> listed = {
      "[null]:?\nEnter approximate sample to detector distance (mm)\n",
      "Enter approximate X-ray wavelength (Angstroms)\n",
      "Enter number of azimuthal divisions to find average ring positions\n",
      "Refine detector non-orthogonality\n",
      "Enter \"YES\" to add extra partialfitting iterations for difficult probl\n",
      "O.K.: Return with new values\n"};
  EXPECT_EQ(find_in_order(r.out, listed), listed.size()) << r.out;
  EXPECT_EQ(r.out.find("SAMPLE TO DETECTOR DISTANCE (MM) (STARTING)"), std::string::npos) << r.out;
  EXPECT_EQ(r.file("~/.venso.def").find("CALI_NUMBER_SECTIONS"), std::string::npos);
}
