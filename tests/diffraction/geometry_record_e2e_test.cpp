// The powder interface's geometry record through the venso binary: a
// calibration cancelled or refused, on an image without usable pixel sizes
// or with pixel sizes edited in its form, leaves the beam centre as it was
// (it used to come back as 0 / 0).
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

namespace {

std::string geo_rec_image(float pixel_size) {
  constexpr int n = 32;
  std::vector<float> x(n), y(n), v(n * n, 1.0f);
  for (int i = 0; i < n; ++i) x[i] = y[i] = i + 0.5f;
  const std::string name =
      ::testing::TempDir() + "geometry_record_image_" + std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, n, n, 1, 1, n, n, x.data(), y.data(), v.data(), nullptr, "flat",
                       "X", "Y", "Z", false, pixel_size, pixel_size, retstat, status);
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::remove(name.c_str());
  return bytes.str();
}

TEST(GeometryRecordE2E, CalibrationEndedWithoutAResultKeepsTheBeamCentre) {
  // Cancelled at the choice of calibrant, or refused after the form set or
  // changed the pixel sizes (two clicks are too few).
  const std::string refused =
      "SILICON\nX-PIXEL SIZE\n100\nY-PIXEL SIZE\n50\nO.K.\n2\n10\n10\n20\n20\n";
  struct Case {
    const char* name;
    float pixel_size;
    std::string answers;
  };
  const Case cases[] = {{"pixel sizes 0", 0.0f, "CANCEL\n"},
                        {"pixel sizes 100 microns", 1.0e-4f, "CANCEL\n"},
                        {"pixel sizes 0, set in the form", 0.0f, refused},
                        {"pixel sizes 200 microns, changed in the form", 2.0e-4f, refused}};
  for (const Case& c : cases) {
    VensoRun run;
    run.args = {"-nogr", "-dim64x64", "-com"};
    run.files["image.vso"] = geo_rec_image(c.pixel_size);
    run.files["in.geo"] =
        "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = 0.1\n"
        "X_BEAM_CENTRE = 12.5\nY_BEAM_CENTRE = 14.5\nWAVELENGTH = 1.0e-10\n";
    run.input =
        "LOAD GEOMETRY\nin.geo\nGUI\nPOWDER DIFFRACTION (2-D)\nINPUT\nimage.vso\nO.K.\n"
        "CALIBRANT\n" + c.answers + "EXIT\nEXIT MENU\nEXIT\nYES\n";
    VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.out;
    const std::string defaults = r.file("~/.venso.def");
    EXPECT_NE(defaults.find("X_BEAM_CENTRE\n12.5"), std::string::npos) << c.name << "\n"
                                                                        << defaults;
    EXPECT_NE(defaults.find("Y_BEAM_CENTRE\n14.5"), std::string::npos) << c.name << "\n"
                                                                        << defaults;
  }
}

}  // namespace
