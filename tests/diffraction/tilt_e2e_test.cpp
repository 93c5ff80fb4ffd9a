// TILT in the powder-diffraction interface, driven through the venso binary
// by a command stream: a synthetic image of three powder rings on a tilted
// detector, the first ring, its search band and two more rings clicked,
// and the two mirror solutions of the fit.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/diffraction/ring_image.h"
#include "tests/e2e/harness.h"
#include "tests/support/virtual_server.h"

namespace {

const RingScene truth;
constexpr double degree = RingScene::degree;
constexpr double pi = RingScene::pi;

const std::string& image() {
  static const std::string bytes = ring_image_file(truth, "tilt_image_");
  return bytes;
}

std::string geometry_file(double distance, double x_beam, double y_beam, double rotation = 0.0,
                          double tilt = 0.0) {
  std::ostringstream s;
  s.precision(9);
  s << "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = " << distance
    << "\nX_BEAM_CENTRE = " << x_beam << "\nY_BEAM_CENTRE = " << y_beam
    << "\nWAVELENGTH = 1.0e-10\nTILT_ROTATION = " << rotation << "\nTILT_ANGLE = " << tilt
    << "\n";
  return s.str();
}

// The start centre: 2 pixels right and 1 down of the true one.
constexpr double start_x = 202.3, start_y = 194.6;

double radius(int k) { return truth.radius(k); }

// One typed point as the coordinate input takes it: a count and the pair.
std::string point(double x, double y) {
  std::ostringstream s;
  s.precision(8);
  s << "1\n" << x << "\n" << y << "\n";
  return s.str();
}

// The clicks after "NO CHANGE": ring 1 along +Y from the start centre, the
// search limit 8 pixels outside it, and rings 2 and 3 along -X.
std::string ring_clicks() {
  std::ostringstream s;
  s.precision(8);
  s << point(start_x, start_y + radius(0)) << point(start_x, start_y + radius(0) + 8.0) << "2\n"
    << start_x - radius(1) << "\n" << start_y << "\n" << start_x - radius(2) << "\n" << start_y
    << "\n";
  return s.str();
}

struct Session {
  std::string geometry;
  std::string choices;  // after "POWDER DIFFRACTION (2-D)"
  std::string display = "";
};

VensoResult run(const Session& s) {
  VensoRun r;
  r.args = {"-nogr", "-dim400x400", "-com"};
  if (!s.display.empty()) {
    r.args = {"-dim400x400", "-key", "-com"};
    r.env["DISPLAY"] = s.display;
  }
  r.files["image.vso"] = image();
  r.files["in.geo"] = s.geometry;
  r.timeout = std::chrono::seconds(240);
  r.input = "LOAD GEOMETRY\nin.geo\nGUI\nPOWDER DIFFRACTION (2-D)\nINPUT\nimage.vso\nO.K.\n" +
            s.choices + "EXIT\nEXIT MENU\nEXIT\nYES\n";
  return run_venso(r);
}

// The numbers after `label` on the first line holding it after `from`.
std::vector<double> values_after(const std::string& out, std::size_t from, const std::string& label) {
  const std::size_t at = out.find(label, from);
  if (at == std::string::npos) return {};
  std::istringstream line(out.substr(at + label.size(), out.find('\n', at) - at - label.size()));
  std::vector<double> v;
  for (double d; line >> d;) v.push_back(d);
  return v;
}

struct Reported {
  double x = NAN, y = NAN, rotation = NAN, tilt = NAN;
};

// The geometry of the solution reported after `header`.
Reported solution(const std::string& out, const std::string& header) {
  Reported r;
  const std::size_t at = out.rfind(header);
  if (at == std::string::npos) return r;
  const auto centre = values_after(out, at, "INFO: Best fit beam centre (X/Y pixels) = ");
  const auto rotation = values_after(out, at, "INFO: Best fit angle of tilt plane rotation (degrees) = ");
  const auto tilt = values_after(out, at, "INFO: Best fit angle of tilt (degrees) = ");
  if (centre.size() == 2) {
    r.x = centre[0];
    r.y = centre[1];
  }
  if (!rotation.empty()) r.rotation = rotation[0];
  if (!tilt.empty()) r.tilt = tilt[0];
  return r;
}

double key_value(const VensoResult& r, const std::string& key) {
  const std::string defaults = r.file("~/.venso.def");
  const auto at = defaults.find("\n" + key + "\n");
  if (at == std::string::npos) return std::nan("");
  return std::atof(defaults.c_str() + at + key.size() + 2);
}

// The tilt as one vector: (rho, tau) and (rho + pi, -tau) are the same.
void expect_true_tilt(double rotation_deg, double tilt_deg, double tolerance_deg) {
  double rho = rotation_deg * degree, tau = tilt_deg * degree;
  if (tau < 0) {
    tau = -tau;
    rho += pi;
  }
  const double d = std::remainder(rho - truth.rotation, 2 * pi);
  EXPECT_NEAR(tau / degree, truth.tilt / degree, tolerance_deg);
  EXPECT_NEAR(d / degree, 0.0, 2.0);
}

const std::string start_geometry = geometry_file(truth.distance, start_x, start_y);

// The whole road with the window open: "NO CHANGE", ring 1, its band and
// two more rings; both solutions are reported, the first (the true one
// here) is chosen and stored on leaving.
TEST(TiltE2E, TwoSolutionsAndTheChosenOneIsStored) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  Session s{start_geometry, "TILT\nO.K.\nO.K.\nNO CHANGE\n" + ring_clicks() + "1\n",
            server.name()};
  VensoResult r = run(s);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(find_in_order(r.out, {"INFO: Number of acceptable coordinates on first ring = ",
                                  "INFO: Fitting powder rings to centre of gravity coordinates",
                                  "INFO: Alternative fit of powder rings",
                                  "INFO: In the absence of any other information",
                                  "INFO: SOLUTION 1", "INFO: SOLUTION 2",
                                  "WHICH SOLUTION (SEE TERMINAL WINDOW)"}),
            7u)
      << r.out;
  const Reported one = solution(r.out, "INFO: SOLUTION 1");
  EXPECT_NEAR(one.x, truth.x_beam, 0.1) << r.out;
  EXPECT_NEAR(one.y, truth.y_beam, 0.1) << r.out;
  expect_true_tilt(one.rotation, one.tilt, 0.05);
  // The interface stores what TILT returned when it is left.
  EXPECT_NEAR(key_value(r, "X_BEAM_CENTRE"), one.x, 1e-3);
  EXPECT_NEAR(key_value(r, "Y_BEAM_CENTRE"), one.y, 1e-3);
  expect_true_tilt(key_value(r, "TILT_ROTATION") / degree, key_value(r, "TILT_ANGLE") / degree,
                   0.05);
  EXPECT_NEAR(key_value(r, "SAMPLE_DISTANCE"), truth.distance, 1e-7);
}

// With the beam centre or the tilt held there is one solution: it is
// reported on its own and taken without a question.
TEST(TiltE2E, OneSolutionWhenTheCentreOrTheTiltIsHeld) {
  struct Case {
    const char* name;
    std::string geometry, form;
    bool centre_held;
  };
  const Case cases[] = {
      {"centre held at the truth", geometry_file(truth.distance, truth.x_beam, truth.y_beam),
       "REFINE BEAM\nNO\n", true},
      {"tilt held at the truth",
       geometry_file(truth.distance, start_x, start_y, truth.rotation, truth.tilt),
       "REFINE TILT\nNO\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string clicks = c.centre_held ? [] {
      std::ostringstream s;
      s.precision(8);
      s << point(truth.x_beam, truth.y_beam + radius(0))
        << point(truth.x_beam, truth.y_beam + radius(0) + 8.0) << "2\n"
        << truth.x_beam - radius(1) << "\n" << truth.y_beam << "\n"
        << truth.x_beam - radius(2) << "\n" << truth.y_beam << "\n";
      return s.str();
    }() : ring_clicks();
    VensoResult r = run({c.geometry, "TILT\nO.K.\n" + c.form + "O.K.\nNO CHANGE\n" + clicks});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("INFO: SOLUTION\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("INFO: SOLUTION 1"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("WHICH SOLUTION"), std::string::npos) << r.out;
    const Reported one = solution(r.out, "INFO: SOLUTION\n");
    EXPECT_NEAR(one.x, truth.x_beam, 0.1) << r.out;
    EXPECT_NEAR(one.y, truth.y_beam, 0.1) << r.out;
    expect_true_tilt(one.rotation, one.tilt, 0.05);
    EXPECT_NEAR(key_value(r, "X_BEAM_CENTRE"), one.x, 1e-3);
    EXPECT_NEAR(key_value(r, "TILT_ANGLE"), one.tilt * degree, 1e-5);
  }
}

// A cancel anywhere before the result leaves the geometry as it was, and
// the interface goes on.
TEST(TiltE2E, ACancelChangesNothing) {
  struct Case {
    const char* name;
    std::string choices;
    bool solutions;  // the fit ran before the cancel
  };
  const Case cases[] = {
      {"geometry form", "TILT\nCANCEL\n", false},
      {"tilt form", "TILT\nO.K.\nCANCEL\n", false},
      {"ring click", "TILT\nO.K.\nO.K.\nNO CHANGE\n\\\\\n", false},
      {"other rings", "TILT\nO.K.\nO.K.\nNO CHANGE\n" + point(start_x, start_y + radius(0)) +
                          point(start_x, start_y + radius(0) + 8.0) + "\\\\\n",
       false},
      {"solution choice", "TILT\nO.K.\nO.K.\nNO CHANGE\n" + ring_clicks() + "\\\\\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VensoResult r = run({start_geometry, c.choices + "?\n"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out.find("INFO: SOLUTION 2") != std::string::npos, c.solutions) << r.out;
    EXPECT_NE(r.out.find("TILT: Fit tilt and beam centre to powder rings"), std::string::npos)
        << r.out;
    EXPECT_NEAR(key_value(r, "X_BEAM_CENTRE"), start_x, 1e-4) << r.file("~/.venso.def");
    EXPECT_NEAR(key_value(r, "Y_BEAM_CENTRE"), start_y, 1e-4);
    EXPECT_EQ(key_value(r, "TILT_ANGLE"), 0.0);
    EXPECT_EQ(key_value(r, "TILT_ROTATION"), 0.0);
    EXPECT_NEAR(key_value(r, "SAMPLE_DISTANCE"), truth.distance, 1e-7);
  }
}

// The centre goes to metres with the pixel sizes the geometry form leaves
// and comes back with the same: held, it names the same pixel however the
// sizes were edited.
TEST(TiltE2E, EditedPixelSizesKeepAHeldCentre) {
  VensoResult r = run({start_geometry,
                       "TILT\nX-PIXEL SIZE\n200\nY-PIXEL SIZE\n150\nO.K.\nREFINE BEAM\nNO\n"
                       "O.K.\nNO CHANGE\n" +
                           ring_clicks()});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("INFO: SOLUTION\n"), std::string::npos) << r.out;
  EXPECT_NEAR(key_value(r, "X_BEAM_CENTRE"), start_x, 1e-3) << r.file("~/.venso.def");
  EXPECT_NEAR(key_value(r, "Y_BEAM_CENTRE"), start_y, 1e-3);
  EXPECT_NEAR(key_value(r, "X_PIXEL_SIZE"), 200e-6, 1e-10);
}

// Nothing to refine: a warning, and the geometry as it was.
TEST(TiltE2E, NothingToRefine) {
  VensoResult r = run({start_geometry, "TILT\nO.K.\nREFINE BEAM\nNO\nREFINE TILT\nNO\nO.K.\n"
                                       "NO CHANGE\n" + ring_clicks()});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("WARNING: There is nothing left to refine !!!"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("NOTHING LEFT TO REFINE !!!"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("INFO: SOLUTION"), std::string::npos) << r.out;
  EXPECT_NEAR(key_value(r, "X_BEAM_CENTRE"), start_x, 1e-4);
}

}  // namespace
