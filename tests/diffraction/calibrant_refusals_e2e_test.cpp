// CALIBRANT through the venso binary where the image cannot give the
// geometry asked for: a wavelength that does not fit and is held, clicks on
// the wrong ring, a first ring that shows over too short an arc. Each ends
// with its message and the record as it was loaded; a strongly tilted
// detector, for contrast, is stored where the image has it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/diffraction/calibrant_scene.h"
#include "tests/e2e/harness.h"

namespace {

constexpr double refusal_degree = CalibrantScene::degree;

// The scene is built with the beam centre in pixels and lengths in metres, while tilt and rotation
// come in degrees and are turned into radians here. The lab6 flag picks the d-spacings drawn, so
// it has to agree with the calibrant name given in the same row.
CalibrantScene refusal_scene(int size, double distance, double wavelength, double x_beam,
                             double y_beam, double tilt, double rotation, bool lab6) {
  CalibrantScene s;
  s.size = size;
  s.pixel = 172.0e-6;
  s.distance = distance;
  s.wavelength = wavelength;
  s.x_beam = x_beam;
  s.y_beam = y_beam;
  s.tilt = tilt * refusal_degree;
  s.rotation = rotation * refusal_degree;
  s.d_spacings = lab6 ? calibrant_lab6 : calibrant_silicon;
  s.samples = 2;
  return s;
}

// Looks up the line that follows the key in the saved defaults. The newlines on both sides make
// the match a whole line, so TILT_ANGLE cannot match inside a longer key; the offset of 2 skips
// them both. A missing key gives NaN, which fails every EXPECT_NEAR and EXPECT_LT it reaches.
double refusal_key(const VensoResult& r, const std::string& key) {
  const std::string defaults = r.file("~/.venso.def");
  const auto at = defaults.find("\n" + key + "\n");
  if (at == std::string::npos) return std::nan("");
  return std::atof(defaults.c_str() + at + key.size() + 2);
}

// One run of the program. An empty messages list selects the checks against the true scene;
// otherwise the stored record is compared with the start values.
struct RefusalRow {
  const char* name;
  CalibrantScene scene;
  const char* calibrant;
  int ring;                    // the ring clicked (0: the first)
  double from, to;             // azimuths of the 8 clicks (degrees)
  double start_wavelength;     // factor of the true one
  // Each answer needs its own trailing newline, as the text is pasted straight into the input.
  std::string form;            // answers before "O.K."
  std::vector<std::string> messages;  // none: it refines
};

TEST(CalibrantRefusalsE2E, EachEndsWithItsMessageAndTheRecordAsLoaded) {
  const std::vector<RefusalRow> rows = {
      {"a wavelength 10 % long, not refined",
       refusal_scene(320, 0.15, 0.6e-10, 158.3, 163.6, 3.0, 30.0, true),
       "LANTHANUM HEXABORIDE", 0, 0.0, 315.0, 1.1, "REFINE WAVELENGTH\nNO\n",
       {"WARNING: The refined geometry misses ring ", " pixels on average, inside its cone:",
        "WARNING: The rings fit a wavelength ", " % shorter than the one held: the wavelength held "
        "does not fit them",
        "WARNING: The rings do not fit the refined geometry; nothing is stored"}},
      {"clicks on the second ring", refusal_scene(320, 0.04, 0.8e-10, 158.3, 163.6, 0.0, 0.0, false),
       "SILICON", 1, 0.0, 315.0, 1.0, "",
       {"WARNING: Too poor initial values for distance and wavelength"}},
      // Ring 1 shows over 23 degrees at the left edge, the beam 148 pixels
      // beyond it.
      {"ring 1 on the image over 23 degrees only",
       refusal_scene(400, 0.1, 0.8e-10, -148.0, 203.6, 0.0, 0.0, false), "SILICON", 0, -10.0,
       10.0, 1.0, "",
       {"WARNING: The coordinates do not define the first ring",
        "(they span ", "degrees of it: too short an arc to fix a circle)"}},
      {"a 20 degree tilt is stored",
       refusal_scene(320, 0.04, 0.8e-10, 158.3, 163.6, 20.0, 120.0, false), "SILICON", 0, 0.0,
       315.0, 1.0, "", {}},
  };
  for (const RefusalRow& row : rows) {
    SCOPED_TRACE(row.name);
    const CalibrantScene& s = row.scene;
    // The start is 8 pixels off the true centre (6.4 and 4.8 along the axes) and 3 % long in
    // distance, far more than the tolerances below, so a kept record and a refined one cannot be
    // confused.
    const double start_x = s.x_beam + 6.4, start_y = s.y_beam - 4.8;
    const double start_distance = s.distance * 1.03;
    const double start_wavelength = s.wavelength * row.start_wavelength;
    std::ostringstream geometry;
    // Nine significant digits keep the rounding in the file below the tolerances of the
    // comparisons with the start values.
    geometry.precision(9);
    geometry << "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = "
             << start_distance << "\nX_BEAM_CENTRE = " << start_x << "\nY_BEAM_CENTRE = "
             << start_y << "\nWAVELENGTH = " << start_wavelength << "\nX_PIXEL_SIZE = " << s.pixel
             << "\nY_PIXEL_SIZE = " << s.pixel << "\n";
    std::ostringstream clicks;
    // The count sent first must equal the number of coordinate pairs the loop writes.
    clicks << "8\n";
    for (int k = 0; k < 8; ++k) {
      double x = 0.0, y = 0.0;
      // Both ends of the range are clicked: 0 to 315 gives steps of 45 degrees without repeating
      // the first point, -10 to 10 steps of about 2.9 degrees.
      s.ring_point(row.ring, (row.from + (row.to - row.from) * k / 7.0) * refusal_degree, x, y);
      clicks << std::round(x) << "\n" << std::round(y) << "\n";
    }
    const std::string dim = std::to_string(s.size);
    VensoRun run;
    run.args = {"-nogr", "-dim" + dim + "x" + dim, "-com"};
    run.files["image.vso"] = s.image_file("refusal_");
    run.files["in.geo"] = geometry.str();
    run.timeout = std::chrono::seconds(300);
    // Answers are consumed in order: the geometry is loaded before the image, and the row's form
    // answers come before the O.K. that precedes the clicks.
    run.input = "LOAD GEOMETRY\nin.geo\nGUI\nPOWDER DIFFRACTION (2-D)\nINPUT\nimage.vso\nO.K.\n"
                "CALIBRANT\n" + std::string(row.calibrant) + "\n" + row.form + "O.K.\n" +
                clicks.str() + "EXIT\nEXIT MENU\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    // A refusal still ends the program normally, so this holds for all rows.
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const double x = refusal_key(r, "X_BEAM_CENTRE"), y = refusal_key(r, "Y_BEAM_CENTRE");
    const double distance = refusal_key(r, "SAMPLE_DISTANCE");
    const double tilt = refusal_key(r, "TILT_ANGLE"), rotation = refusal_key(r, "TILT_ROTATION");
    if (!row.messages.empty()) {
      // Messages are given as fragments around the printed numbers, which leaves those values
      // free.
      for (const std::string& m : row.messages) EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
      EXPECT_EQ(r.out.find("ERROR:"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("INFO: Stability indicator"), std::string::npos) << r.out;
      EXPECT_NEAR(x, start_x, 1e-4);
      EXPECT_NEAR(y, start_y, 1e-4);
      EXPECT_NEAR(distance, start_distance, 1e-9);
      EXPECT_NEAR(refusal_key(r, "WAVELENGTH"), start_wavelength, 1e-18);
      // The geometry file has no tilt entry, so the key may be absent or zero afterwards.
      EXPECT_TRUE(std::isnan(tilt) || tilt == 0.0) << tilt;
      continue;
    }
    EXPECT_LT(std::hypot(x - s.x_beam, y - s.y_beam), 0.05) << r.out;
    // Tilts are compared as vectors, in degrees, which avoids trouble with rotations a full turn
    // apart. At 20 degrees of tilt, the limit of 0.05 allows a rotation error of about 0.14
    // degrees.
    EXPECT_LT(std::hypot(tilt * std::cos(rotation) - s.tilt * std::cos(s.rotation),
                         tilt * std::sin(rotation) - s.tilt * std::sin(s.rotation)) /
                  refusal_degree,
              0.05)
        << r.out;
    EXPECT_NEAR(distance, s.distance, 2e-5) << r.out;
  }
}

}  // namespace
