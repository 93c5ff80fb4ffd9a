// The beam centre as a user sets it: the keyboard command
// "GEOMETRY (EXPERIMENT)" with its beam-centre menu, the clicked points
// typed as the coordinate input takes them from a command stream, and the
// geometry prompts that follow; the settings keys checked afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

// The expected texts below depend on this size: the middle of a 64-pixel region is (1 + 64) / 2 =
// 32.5, the default centre the tests look for. The argument "-dim64x64" in geometry_run repeats it
// as text, so both must change together.
constexpr int N = 64;

// An N x N image of 100-micron pixels, value f(x, y) at each pixel centre.
std::string image_file(const std::function<double(double, double)>& f) {
  return own_format_image(N, "beam", f);
}

// The keyboard, averaging, circle and ellipse cases work from typed coordinates alone, so a
// constant image serves them. The Gaussian test also uses it as data without a peak.
const auto flat = [](double, double) { return 1.0; };

// A direct-beam mark: an elliptical Gaussian on a background.
const auto spot = [](double x, double y) {
  const double dx = x - 40.3, dy = y - 37.7, t = 0.4;
  // Offsets turned by 0.4 rad into the spot's own axes. The divisors 9 and 4 below are squared
  // sigmas, so the spot has sigma 3 along u and 2 along v.
  const double u = dx * std::cos(t) + dy * std::sin(t), v = dy * std::cos(t) - dx * std::sin(t);
  return 20.0 + 900.0 * std::exp(-0.5 * (u * u / 9.0 + v * v / 4.0));
};

// A grazing-incidence streak: mirror-symmetric about x = 27.3, uniform in Y.
const auto streak = [](double x, double) {
  // The centre 27.3 lies well away from the default 32.5, so a run that merely keeps the default
  // cannot pass the symmetry test.
  return 1.0 + 100.0 * std::exp(-0.5 * std::pow((x - 27.3) / 5.0, 2));
};

// A real key of the settings file written at the end of the run.
std::optional<float> key(const VensoResult& r, const std::string& name) {
  // The settings file is read as pairs of lines, a name and then its value.
  std::istringstream in(r.file("~/.venso.def"));
  for (std::string line; std::getline(in, line);) {
    // The whole line must equal the name, so a key whose name merely begins or ends like this one
    // is passed over.
    if (line != name) continue;
    std::string value;
    // A name on the last line has no value after it and counts as absent.
    if (!std::getline(in, value)) break;
    // stof throws on text that does not start with a number, which fails the test rather than
    // passing for an absent key.
    return std::stof(value);
  }
  return std::nullopt;
}

// The geometry prompts after the menu, each kept with Return.
const std::string keep_geometry = "\n\n\n\n\n\n\n";

// Runs the program once on an image of f, with the whole session as one command stream. The menu
// text must end with a newline, because "EXIT" is joined directly to it and would otherwise become
// part of the last answer.
VensoResult geometry_run(const std::function<double(double, double)>& f, const std::string& menu,
                         std::vector<std::string> extra_args = {}) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64"};
  for (const std::string& a : extra_args) run.args.push_back(a);
  run.files["image.vso"] = image_file(f);
  // The order matters: the image is input before the geometry command needs it, and the confirmed
  // exit lets the settings file be written, which key() then reads.
  run.input = "INPUT DATA\n\nimage.vso\nGEOMETRY (EXPERIMENT)\n" + menu + "EXIT\nYES\n";
  return run_venso(run);
}

// After the two centre coordinates the answers are wavelength, distance, X pixel size, two
// Returns, tilt angle and detector rotation. The Returns keep the Y pixel size and the tilt plane
// rotation, which is why those keys are expected at 100 microns and 0.
TEST(GeometryCommand, KeyboardCentreThenThePromptsWriteTheRecord) {
  VensoResult r = geometry_run(flat, "KEYBOARD\n40.25\n30.5\n1.5406\n150\n75\n\n\n0.5\n90\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The defaults: the middle of the region, 1.488 Angstroms, 200 mm.
  EXPECT_EQ(find_in_order(r.out, {"INPUT METHOD FOR BEAM CENTRE", "X-PIXEL COORDINATE OF BEAM CENTRE",
                                  "32.5", "WAVELENGTH (Angstroms) (0.0 for keV )", "1.488",
                                  "INFO: Energy = ", "SAMPLE TO DETECTOR DISTANCE (MILLIMETRES)",
                                  "200", "X-DIRECTION PIXEL SIZE (MICRONS)",
                                  "TILT PLANE ROTATION ANGLE (DEGREES)",
                                  "ROTATION OFFSET ANGLE OF DETECTOR (DEGREES)"}),
            11u)
      << r.out;
  // The centre report belongs to the methods that work a centre out; a typed centre goes straight
  // on to the prompts.
  EXPECT_EQ(r.out.find("Beam/symmetry centre"), std::string::npos) << r.out;
  struct Expect {
    const char* key;
    float value, tolerance;
  };
  // The prompts take Angstroms, millimetres, microns and degrees, while the file holds metres and
  // radians: 150 mm becomes 0.15 and 90 degrees 1.5707963. The tolerances follow the size of each
  // value, since 1e-4 would accept any wavelength at all.
  const Expect keys[] = {
      {"X_BEAM_CENTRE", 40.25f, 1e-4f},      {"Y_BEAM_CENTRE", 30.5f, 1e-4f},
      {"WAVELENGTH", 1.5406e-10f, 1e-15f},   {"SAMPLE_DISTANCE", 0.15f, 1e-6f},
      {"X_PIXEL_SIZE", 7.5e-5f, 1e-10f},     {"Y_PIXEL_SIZE", 1e-4f, 1e-10f},
      {"TILT_ROTATION", 0.0f, 1e-7f},        {"TILT_ANGLE", 0.5f * 3.1415925f / 180.0f, 1e-6f},
      {"DETECTOR_ROTATION", 1.5707963f, 1e-5f},
  };
  for (const Expect& e : keys) {
    const std::optional<float> v = key(r, e.key);
    // Stops before the dereference below when the key is missing.
    ASSERT_TRUE(v.has_value()) << e.key << "\n" << r.file("~/.venso.def");
    EXPECT_NEAR(*v, e.value, e.tolerance) << e.key;
  }
}

// Each row: the menu answers up to the first geometry prompt, what the
// terminal shows, and the beam-centre keys afterwards (absent: nothing
// stored, the prompts then escaped so that only the menu could have).
struct MenuCase {
  const char* name;
  std::function<double(double, double)> image;
  std::string menu;
  // True answers the first geometry prompt with the escape and a YES; false accepts the prompts
  // with Returns, which stores the centre they offer.
  bool escape_after;
  std::vector<std::string> expect;
  // An empty optional demands that the key is absent from the file, not that its value goes
  // unchecked.
  std::optional<float> x, y;
  float tolerance = 1e-4f;
  std::vector<std::string> absent = {};
};

// Joins the menu answers to the chosen ending, runs the program, then checks the terminal text
// before the stored keys.
void check_menu_case(const MenuCase& c) {
  SCOPED_TRACE(c.name);
  VensoResult r = geometry_run(c.image, c.menu + (c.escape_after ? "\\\\\nYES\n" : keep_geometry));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The texts must appear in the listed order, so a count short of the full list means one is
  // missing or out of place.
  EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
  for (const std::string& text : c.absent) {
    EXPECT_EQ(r.out.find(text), std::string::npos) << text;
  }
  const std::optional<float> x = key(r, "X_BEAM_CENTRE"), y = key(r, "Y_BEAM_CENTRE");
  // Presence is compared first, so the values below are read only where both sides have one.
  ASSERT_EQ(x.has_value(), c.x.has_value()) << r.file("~/.venso.def");
  ASSERT_EQ(y.has_value(), c.y.has_value());
  if (c.x) {
    EXPECT_NEAR(*x, *c.x, c.tolerance);
  }
  if (c.y) {
    EXPECT_NEAR(*y, *c.y, c.tolerance);
  }
}

// Typed clicks are a count followed by X and Y in turn. The pair (10, 20) and (30, 40) averages to
// (20, 30) pixels, or (2, 3) mm at 0.1 mm a pixel. With five clicks the pairs give (20, 30) and
// (22, 32), hence (21, 31); including the fifth would give (26.8, 34.8).
TEST(BeamCentreMenu, ClickedMethodsAtTheKeyboard) {
  // The four circle clicks lie 10 pixels from (25.5, 33.25). The ellipse has half axes 10 and 5
  // about (30, 30), and its fifth click is the point at 45 degrees: 30 + 7.0710678 and 30 +
  // 3.5355339. Three clicks for a circle, or five for an ellipse, equal the number of fitted
  // parameters, so no spread is left to estimate an error from.
  const MenuCase cases[] = {
      {"the average of a symmetric pair",
       flat,
       "AVERAGED GRAPHICAL\n2\n10\n20\n30\n40\n",
       true,
       {"NUMBER OF COORDINATES (GRAPHICAL INPUT)",
        "INFO: Beam/symmetry centre (mm) = (  2.000000    ,   3.000000    )",
        "INFO: Beam/symmetry centre (pixels) = (  20.00000    ,   30.00000    )"},
       20.0f,
       30.0f},
      {"an odd last click is dropped",
       flat,
       "AVERAGED GRAPHICAL\n5\n10\n20\n30\n40\n12\n22\n32\n42\n50\n50\n",
       false,
       {"INFO: Beam/symmetry centre (pixels) = (  21.00000    ,   31.00000    )"},
       21.0f,
       31.0f},
      {"one click has no pair: warned, the centre kept and not stored",
       flat,
       "AVERAGED GRAPHICAL\n1\n10\n20\n",
       true,
       {"WARNING: Less than two coordinates input",
        "INFO: Beam/symmetry centre (pixels) = (  32.50000    ,   32.50000    )"},
       std::nullopt,
       std::nullopt,
       1e-4f,
       {"NaN", "nan"}},
      {"no click at all",
       flat,
       "AVERAGED GRAPHICAL\n0\n",
       true,
       {"WARNING: Less than two coordinates input"},
       std::nullopt,
       std::nullopt,
       1e-4f,
       {"NaN", "nan"}},
      {"a circle through four clicks",
       flat,
       "CIRCLE COORDINATES\n4\n35.5\n33.25\n25.5\n43.25\n15.5\n33.25\n25.5\n23.25\n",
       false,
       {"NUMBER OF COORDINATES (GRAPHICAL INPUT)", "INFO: Best fit radius (mm) = ",
        "INFO: Best fit radius (X-pixels) = ", "INFO: Estimated coordinate radial position error (mm) = ",
        "INFO: Beam/symmetry centre (pixels) = ("},
       25.5f,
       33.25f,
       1e-3f},
      {"a circle through exactly three clicks has an undetermined error",
       flat,
       "CIRCLE COORDINATES\n3\n35.5\n33.25\n25.5\n43.25\n15.5\n33.25\n",
       false,
       {"INFO: The coordinate radial position error is totally undetermined"},
       25.5f,
       33.25f,
       1e-3f},
      {"a circle of two clicks: warned, nothing stored",
       flat,
       "CIRCLE COORDINATES\n2\n35.5\n33.25\n25.5\n43.25\n",
       true,
       {"WARNING: Less than three coordinates input",
        "INFO: Beam/symmetry centre (pixels) = (  32.50000    ,   32.50000    )"},
       std::nullopt,
       std::nullopt},
      {"an ellipse through five clicks",
       flat,
       "ELLIPSE COORDINATES\n5\n40\n30\n30\n35\n20\n30\n30\n25\n37.0710678\n33.5355339\n",
       false,
       {"NUMBER OF COORDINATES (GRAPHICAL INPUT)", "INFO: Best fit radius 1, radius 2 (mm) = ",
        "INFO: Best fit angle of axis 1 (degrees) = ",
        "INFO: The coordinate radial position error is totally undetermined"},
       30.0f,
       30.0f,
       1e-3f},
      {"an ellipse of four clicks warns and offers the menu again",
       flat,
       "ELLIPSE COORDINATES\n4\n40\n30\n30\n35\n20\n30\n30\n25\nGRAPHICAL COORDINATE\n1\n12.5\n17.5\n",
       false,
       {"WARNING: Less than five coordinates input", "INPUT METHOD FOR BEAM CENTRE",
        "INFO: Beam/symmetry centre (pixels) = (  12.50000    ,   17.50000    )"},
       12.5f,
       17.5f},
      {"one clicked coordinate", flat, "GRAPHICAL COORDINATE\n1\n12.5\n17.5\n", true,
       {"NUMBER OF COORDINATES (GRAPHICAL INPUT)"}, 12.5f, 17.5f},
      {"an escaped click input stores nothing", flat, "GRAPHICAL COORDINATE\n\\\\\n", true,
       {"NUMBER OF COORDINATES (GRAPHICAL INPUT)"}, std::nullopt, std::nullopt},
      {"no change stores nothing", flat, "NO CHANGE\n", true, {"INPUT METHOD FOR BEAM CENTRE"},
       std::nullopt, std::nullopt},
      {"the menu's own lists", flat, "?\nHELP\nNO CHANGE\n", true,
       {"KEYBOARD: Single keyboard entered X/Y coordinate", "Welcome to the VENSO Beam",
        "END OF HELP TEXT"},
       std::nullopt, std::nullopt},
  };
  // A failed ASSERT returns from check_menu_case only, so the remaining rows still run.
  for (const MenuCase& c : cases) check_menu_case(c);
}

TEST(BeamCentreMenu, GaussianFitOfTheDirectBeamMark) {
  // The click is 2.7 and 1.8 pixels off the centre, far beyond the tolerance of 0.01, so handing
  // back the clicked point would fail.
  const MenuCase cases[] = {
      {"a synthetic spot clicked on its flank",
       spot,
       "2-D GAUSSIAN FIT\n1\n43.0\n39.5\n",
       false,
       {"NUMBER OF COORDINATES (GRAPHICAL INPUT)", "INFO: X-centre = ", "      Y-centre = ",
        "      Sigma of first axis = ", "INFO: Beam/symmetry centre (pixels) = ("},
       40.3f,
       37.7f,
       0.01f},
      {"flat data has no mark: nothing changes",
       flat,
       "2-D GAUSSIAN FIT\n1\n43.0\n39.5\n",
       true,
       {"ERROR: Problem with finding initial parameters for the Gaussian fit"},
       std::nullopt,
       std::nullopt,
       1e-4f,
       {"Beam/symmetry centre"}},
  };
  for (const MenuCase& c : cases) check_menu_case(c);
}

TEST(BeamCentreMenu, SymmetryOfAProjection) {
  // The line along X through the middle row, the region 6 pixels either side;
  // the fitted centre offered by the prompts is kept with Return.
  check_menu_case({"a streak symmetric about x = 27.3",
                   streak,
                   "FIT 1-D PROJECTION\n2\n5\n32\n55\n32\n2\n30\n26\n30\n38\nYES\n\n\n",
                   false,
                   {"NUMBER OF COORDINATES (GRAPHICAL INPUT)",
                    "NUMBER OF COORDINATES (GRAPHICAL INPUT)", "IS THE DEFINED PROJECTION REGION O.K.",
                    "X-PIXEL COORDINATE OF BEAM CENTRE", "INFO: Beam/symmetry centre (pixels) = ("},
                   27.3f,
                   32.0f,
                   0.05f});
  // The escape comes at the first of the two coordinate inputs, before there is a line to project
  // along.
  check_menu_case({"an escaped region input stores nothing", streak,
                   "FIT 1-D PROJECTION\n\\\\\n", true, {"NUMBER OF COORDINATES (GRAPHICAL INPUT)"},
                   std::nullopt, std::nullopt});
}

}  // namespace
