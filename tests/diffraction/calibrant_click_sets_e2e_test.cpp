// CALIBRANT through the venso binary on rings that show only in part: a
// 512 x 512 silicon image of 75 micron pixels whose beam centre lies near a
// corner, so that every ring is an arc of about a quarter turn, on a
// detector tilted by 4 degrees in a plane turned -40 degrees, with and
// without Poisson noise. The refinement starts from the record, about 8
// pixels and 3 % off, with the default settings, from clicks on the first ring;
// each set of clicks must end with the stored centre and tilt where the
// image has them, or with the one message and nothing stored. The tilted
// full-ring image with broad rings (1024 x 1024 LaB6, clicks on a circle
// about the start) is a row of the same table.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/diffraction/calibrant_scene.h"
#include "tests/e2e/harness.h"

namespace {

constexpr double partial_degree = CalibrantScene::degree;

CalibrantScene quarter_rings(CalibrantScene::Noise noise) {
  return calibrant_quarter_rings(noise, 78);
}

CalibrantScene broad_lab6_rings() {
  CalibrantScene s;
  s.size = 1024;
  s.pixel = 1.0e-4;
  s.x_beam = 512.3;
  s.y_beam = 505.6;
  s.distance = 0.12;
  s.wavelength = 0.7e-10;
  s.rotation = 40.0 * partial_degree;
  s.tilt = 2.07 * partial_degree;
  s.d_spacings = calibrant_lab6;
  s.sigma_pixels = 6.0;
  s.background = 40.0;
  s.peak = 800.0;
  s.decay = 0.0;
  s.samples = 1;
  s.noise = CalibrantScene::Noise::gaussian;
  s.noise_sigma = 2.0;
  s.seed = 58;
  return s;
}

enum class Scene { quarter_exact, quarter_noisy, broad_lab6 };

const std::string& partial_image(Scene which) {
  static const std::string exact =
      quarter_rings(CalibrantScene::Noise::none).image_file("quarter_exact_");
  static const std::string noisy =
      quarter_rings(CalibrantScene::Noise::poisson).image_file("quarter_noisy_");
  static const std::string broad = broad_lab6_rings().image_file("broad_lab6_");
  return which == Scene::quarter_exact ? exact : which == Scene::quarter_noisy ? noisy : broad;
}

CalibrantScene partial_scene(Scene which) {
  if (which == Scene::broad_lab6) return broad_lab6_rings();
  return quarter_rings(which == Scene::quarter_exact ? CalibrantScene::Noise::none
                                                     : CalibrantScene::Noise::poisson);
}

// Where the clicks go: on the first ring at the given azimuths (degrees
// about the true centre), exact or rounded to whole pixels; or on a circle
// of the first ring's untilted radius about the start centre.
enum class Clicks { on_ring, on_ring_rounded, start_circle };

struct PartialRow {
  const char* name;
  Scene scene;
  std::vector<double> azimuths;
  Clicks clicks;
  double start_dx, start_dy, start_distance;  // pixels, pixels, factor
  std::string form;                           // answers before "O.K."
  const char* message;  // the one message of a refusal; null when it refines
  double centre_pixels, tilt_degrees;  // tolerances of the stored values
  double distance_m;                   // tolerance, 0 when not checked
  const char* also;                    // a line the run must show, or null
};

std::string click_lines(const PartialRow& row, const CalibrantScene& s) {
  std::ostringstream out;
  out.precision(9);
  out << row.azimuths.size() << "\n";
  const double r1 = s.distance * std::tan(s.ring_two_theta(0)) / s.pixel;
  for (const double a : row.azimuths) {
    double x = 0.0, y = 0.0;
    if (row.clicks == Clicks::start_circle) {
      x = s.x_beam + row.start_dx + r1 * std::cos(a * partial_degree);
      y = s.y_beam + row.start_dy + r1 * std::sin(a * partial_degree);
    } else {
      s.ring_point(0, a * partial_degree, x, y);
      if (row.clicks == Clicks::on_ring_rounded) {
        x = std::round(x);
        y = std::round(y);
      }
    }
    out << x << "\n" << y << "\n";
  }
  return out.str();
}

double partial_key(const VensoResult& r, const std::string& key) {
  const std::string defaults = r.file("~/.venso.def");
  const auto at = defaults.find("\n" + key + "\n");
  if (at == std::string::npos) return std::nan("");
  return std::atof(defaults.c_str() + at + key.size() + 2);
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::vector<double> spread(double from, double to, int n) {
  std::vector<double> a;
  for (int k = 0; k < n; ++k) a.push_back(from + (to - from) * k / (n - 1));
  return a;
}

TEST(CalibrantClickSetsE2E, ClickSetsEndAtTheTrueGeometryOrWithOneMessage) {
  const char* no_ring = "WARNING: The coordinates do not define the first ring";
  // Eight clicks on which an ellipse fit does not converge.
  const std::vector<double> eight = spread(-80.0, -10.0, 8);
  const char* circle_used = "WARNING: The ellipse fit to the coordinates did not converge";
  const std::vector<double> four = {-85.0, -58.0, -30.0, -3.0};
  const Clicks rounded = Clicks::on_ring_rounded;
  const std::vector<PartialRow> rows = {
      {"3 clustered at one end", Scene::quarter_exact, {-92.0, -86.0, -80.0}, rounded, 6.0, -5.0,
       1.03, "", no_ring, 0, 0, 0, nullptr},
      {"6 clustered at one end", Scene::quarter_exact, spread(-92.0, -80.0, 6), rounded, 6.0, -5.0,
       1.03, "", no_ring, 0, 0, 0, nullptr},
      {"4 rounded", Scene::quarter_exact, four, rounded, 6.0, -5.0, 1.03, "", nullptr, 0.02, 0.02,
       0, nullptr},
      {"5 rounded", Scene::quarter_exact, spread(-90.0, 2.0, 5), rounded, 6.0, -5.0, 1.03, "",
       nullptr, 0.02, 0.02, 0, nullptr},
      {"8 rounded", Scene::quarter_exact, eight, rounded, 6.0, -5.0, 1.03, "", nullptr, 0.02, 0.02,
       0, circle_used},
      {"8 exact", Scene::quarter_exact, eight, Clicks::on_ring, 6.0, -5.0, 1.03, "", nullptr, 0.02,
       0.02, 0, nullptr},
      {"4 rounded, Poisson noise", Scene::quarter_noisy, four, rounded, 6.0, -5.0, 1.03, "",
       nullptr, 0.1, 0.05, 0, nullptr},
      {"8 rounded, Poisson noise", Scene::quarter_noisy, eight, rounded, 6.0, -5.0, 1.03, "",
       nullptr, 0.1, 0.05, 0, circle_used},
      {"broad full rings, tilted, 8 about the start", Scene::broad_lab6, spread(11.25, 326.25, 8),
       Clicks::start_circle, 3.0, 4.0, 1.02, "REFINE WAVELENGTH\nNO\n", nullptr, 0.02, 0.02,
       0.02e-3, nullptr},
  };
  for (const PartialRow& row : rows) {
    SCOPED_TRACE(row.name);
    const CalibrantScene s = partial_scene(row.scene);
    const double start_x = s.x_beam + row.start_dx, start_y = s.y_beam + row.start_dy;
    const double start_distance = s.distance * row.start_distance;
    std::ostringstream geometry;
    geometry.precision(9);
    geometry << "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = "
             << start_distance << "\nX_BEAM_CENTRE = " << start_x
             << "\nY_BEAM_CENTRE = " << start_y << "\nWAVELENGTH = " << s.wavelength
             << "\nX_PIXEL_SIZE = " << s.pixel << "\nY_PIXEL_SIZE = " << s.pixel << "\n";
    const std::string dim = std::to_string(s.size);
    const char* calibrant = row.scene == Scene::broad_lab6 ? "LANTHANUM HEXABORIDE" : "SILICON";
    VensoRun run;
    run.args = {"-nogr", "-dim" + dim + "x" + dim, "-com"};
    run.files["image.vso"] = partial_image(row.scene);
    run.files["in.geo"] = geometry.str();
    run.timeout = std::chrono::seconds(400);
    run.input = "LOAD GEOMETRY\nin.geo\nGUI\nPOWDER DIFFRACTION (2-D)\nINPUT\nimage.vso\nO.K.\n"
                "CALIBRANT\n" + std::string(calibrant) + "\n" + row.form + "O.K.\n" +
                click_lines(row, s) + "EXIT\nEXIT MENU\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const double x = partial_key(r, "X_BEAM_CENTRE"), y = partial_key(r, "Y_BEAM_CENTRE");
    const double tilt = partial_key(r, "TILT_ANGLE"), rotation = partial_key(r, "TILT_ROTATION");
    const double distance = partial_key(r, "SAMPLE_DISTANCE");
    if (row.message != nullptr) {
      // One message, no pass, and the record as it was loaded.
      EXPECT_NE(r.out.find(row.message), std::string::npos) << r.out;
      EXPECT_EQ(count_of(r.out, "WARNING"), 1) << r.out;
      EXPECT_EQ(r.out.find("ERROR:"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("INFO: Refined"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("WARNING: Too poor initial values"), std::string::npos) << r.out;
      EXPECT_NEAR(x, start_x, 1e-4);
      EXPECT_NEAR(y, start_y, 1e-4);
      EXPECT_NEAR(distance, start_distance, 1e-9);
      EXPECT_TRUE(std::isnan(tilt) || tilt == 0.0) << tilt;
      continue;
    }
    const double centre_error = std::hypot(x - s.x_beam, y - s.y_beam);
    // The tilt as a vector, so that the plane's rotation counts as much as
    // it moves the detector.
    const double tx = tilt * std::cos(rotation) - s.tilt * std::cos(s.rotation);
    const double ty = tilt * std::sin(rotation) - s.tilt * std::sin(s.rotation);
    const double tilt_error = std::hypot(tx, ty) / partial_degree;
    RecordProperty(std::string(row.name) + " centre error (pixels)", std::to_string(centre_error));
    RecordProperty(std::string(row.name) + " tilt error (degrees)", std::to_string(tilt_error));
    EXPECT_LT(centre_error, row.centre_pixels) << "x " << x << " y " << y << "\n" << r.out;
    EXPECT_LT(tilt_error, row.tilt_degrees)
        << "tilt " << tilt / partial_degree << " rotation " << rotation / partial_degree << "\n"
        << r.out;
    EXPECT_NE(r.out.find("INFO: Stability indicator"), std::string::npos) << r.out;
    // The geometry fits converged; on the full rings every fit did.
    EXPECT_EQ(r.out.find("WARNING: Problem fitting the powder pattern"), std::string::npos)
        << r.out;
    if (row.clicks == Clicks::start_circle) {
      EXPECT_EQ(r.out.find("WARNING: Problem fitting"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("No further improvement"), std::string::npos) << r.out;
    }
    if (row.also != nullptr) {
      EXPECT_NE(r.out.find(row.also), std::string::npos) << r.out;
    }
    if (row.distance_m > 0.0) {
      EXPECT_NEAR(distance, s.distance, row.distance_m) << r.out;
    }
  }
}

}  // namespace
