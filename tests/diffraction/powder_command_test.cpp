// The POWDER DIFFRACTION dialogue: defaults of the step, refusals, the
// questions asked for each kind of scan, the Lorentz factor on equal-angle
// scans only, the empty scan and the PDS file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "diffraction/integration/powder_command.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

// Scripts the powder dialogue from a string of answers and judges it by the text that comes back.
// The tests hand run an input and these settings; run builds an image and a marked memory, calls
// the command, then prints bracketed lines with the resulting status, scan, geometry and memory
// state. The tests search that text, so the bracketed formats and the expected strings must change
// together. Lengths here are in metres: the defaults are 100 micron pixels at 100 millimetres.
struct Options {
  float xsize = 1e-4f, ysize = 1e-4f, distance = 0.1f;
  int lorentz = 1;
  bool masked = false;
  std::string title = "IMAGE";
};

// Runs the command on a 50 x 50 image of ones about (25, 25) and prints the
// outcome after the dialogue.
std::string run(const std::string& input, const Options& s) {
  // The dialogue and the printf lines below come back in one string, which lets a test check their
  // order as well as their presence.
  return with_piped_stdin(input, [&] {
    int status = st_good_value;
    st_def_system(status);
    // A forked child has no pool workers: its row blocks run here.
    set_row_block_threads(1);
    const int n = 50;
    std::vector<float> axis(n), data(n * n, 1.0f);
    // Pixel centres lie at half-integers, so the image spans 0 to 50 and a beam at 25 is its exact
    // middle.
    for (int i = 0; i < n; ++i) axis[i] = i + 0.5f;
    // A std::vector<bool> packs its bits and cannot supply the bool pointer the data set takes.
    std::unique_ptr<bool[]> mask(new bool[n * n]);
    for (int i = 0; i < n * n; ++i) mask[i] = s.masked;
    VsoDataSet current;
    // The data sets only point into these local arrays, which must outlive the call and the
    // printing after it.
    current.data = data.data();
    // One array can serve both axes because the image is square.
    current.x_axis = current.y_axis = axis.data();
    current.mask = mask.get();
    current.xmaxdat = current.ymaxdat = current.xnumdat = current.ynumdat = n;
    current.xendelm = current.yendelm = n;
    current.variances_exist = true;
    current.title = s.title;
    current.x_pixel_size = s.xsize;
    current.y_pixel_size = s.ysize;
    // The memory holds 7s and no scan.
    std::vector<float> mx(n, 7.0f), my(n, 7.0f), mv(n * n, 7.0f), mvar(n * n, 7.0f);
    VsoDataSet memory;
    memory.data = mv.data();
    memory.x_axis = mx.data();
    memory.y_axis = my.data();
    memory.variances = mvar.data();
    memory.xmaxdat = memory.ymaxdat = n;
    // This marks "no scan": a command that ends early must still show bins=-1 afterwards.
    memory.xnumdat = -1;
    memory.x_pixel_size = 0.0f;
    memory.title = memory.xlabel = memory.zlabel = "unset";
    // The pixel sizes of the geometry are not set here, so the escape case can expect them still
    // at 0,0 while the data keep 100,100.
    VsoGeometry g;
    g.distance = s.distance;
    g.x_beam = g.y_beam = 25.0f;
    float p = 0.99f;
    bool polarisation = true;
    // A local copy is passed so that the type chosen in the dialogue can be printed: answering
    // NONE turns the initial 1 into lorentz=0.
    int lorentz = s.lorentz;
    vso_powderdiffraction(g, polarisation, p, lorentz, 1.0f, current, memory, status);
    std::printf("[status=%s]\n", status == st_good_value ? "good" : std::to_string(status).c_str());
    // The step is printed as stored, in radians for an equal-angle scan and metres for an
    // equal-radial one: 0.057 degrees shows as 0.000994838, 90 microns as 9e-05.
    std::printf("[bins=%d lorentz=%d step=%.6g]\n[title=%s][xlabel=%s][zlabel=%s]\n",
                memory.xnumdat, lorentz, memory.x_pixel_size, memory.title.c_str(),
                memory.xlabel.c_str(), memory.zlabel.c_str());
    // Index 9 is the tenth bin. The line is left out for short or absent scans, whose arrays still
    // hold the 7s.
    if (memory.xnumdat > 10) std::printf("[x10=%.5g v10=%.5g]\n", mx[9], mv[9]);
    std::printf("[beam=%g,%g pixels=%g,%g data pixels=%g,%g]\n", g.x_beam, g.y_beam,
                g.x_pixel_size * 1e6f, g.y_pixel_size * 1e6f, current.x_pixel_size * 1e6f,
                current.y_pixel_size * 1e6f);
    const auto seven = [](float v) { return v == 7.0f; };
    // One changed element in the values, axis or variances is enough to suppress the line, so its
    // presence proves that an abandoned command wrote nothing there.
    if (!memory.defined && std::all_of(mv.begin(), mv.end(), seven) &&
        std::all_of(mx.begin(), mx.end(), seven) && std::all_of(mvar.begin(), mvar.end(), seven))
      std::printf("[memory kept]\n");
  });
}

// Table of complete dialogues. An empty line in an input accepts the offered default, and a lone
// backslash is the user escape.
TEST(PowderCommand, Dialogue) {
  Options radial_pixels;
  // With 100 microns in y, the mean offered for the radial step is (80 + 100) / 2 = 90 microns.
  radial_pixels.xsize = 0.8e-4f;
  Options far;
  // One 100 micron pixel at 0.2 m subtends about 0.02865 degrees, offered as 0.029; at 0.1 m it is
  // 0.0573, offered as 0.057.
  far.distance = 0.2f;
  Options bad_lorentz;
  bad_lorentz.lorentz = 2;
  Options masked;
  masked.masked = true;
  struct Case {
    const char* name;
    Options setup;
    std::string input;
    // Texts may have other output between them, but one that appears only before its predecessor
    // counts as missing.
    std::vector<std::string> expect;  // in order
    // Searched for in the whole output, regardless of position.
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"geometry report, then an equal-angle scan with the rounded step",
       {},
       "\nNO\n\nYES\n\n\nNO\n",
       {"INFO: The current pixel coordinates for the beam centre =     25.000    25.000",
        "INFO: The current pixel sizes (microns) =    100.000   100.000",
        "INFO: The current sample to detector distance (millimetres) =    100.000",
        "INFO: The rotation angle of the tilt plane =    0.000",
        "CHANGE BEAM CENTRE AND/OR TILT VALUES", "CORRECT FOR X-RAY BEAM POLARISATION",
        "Ready for input of Lorentz Geometry", "TYPE OF LORENTZIAN CORRECTION TO APPLY",
        "PRODUCE EQUAL ANGLE PIXEL SCAN", "2 THETA SCAN ANGULAR PIXEL STEP (DEGREES)", "[5.700000E-02]",
        "TAKE ACCOUNT OF SPATIAL DISTORTION",
        "SAVE DATA IN \"POWDER DIFFRACTION STANDARD\" FORMAT", "[status=good]",
        "step=0.00099483", "[title=IMAGE: Angular Profile]",
        "[xlabel=Two-Theta Angle (degrees)]", "[zlabel=Intensity (normalised)]"},
       {"BEAM POLARISATION (AT SAMPLE)"}},
      {"twice the distance halves the default step", far, "\nNO\n\nYES\n\n\nNO\n",
       {"2 THETA SCAN ANGULAR PIXEL STEP (DEGREES)", "[2.900000E-02]", "[status=good]"},
       {}},
      {"a step below 0.001 degrees refused and asked again", {}, "\nNO\n\nYES\n0.0005\n0.1\n\nNO\n",
       {"2 THETA SCAN ANGULAR PIXEL STEP (DEGREES)", "Must be within given range",
        "[status=good]", "step=0.00174533"},
       {}},
      {"equal-radial: mean pixel size offered, no PDS question", radial_pixels,
       "\nNO\n\nNO\n\n\n",
       {"RADIAL PIXEL SIZE (MICRONS)", "90", "TAKE ACCOUNT OF SPATIAL DISTORTION",
        "[status=good]", "step=9e-05", "[title=IMAGE: Radial Profile]",
        "[xlabel=Radial distance (mm)]"},
       {"POWDER DIFFRACTION STANDARD"}},
      {"a Lorentz type of 2 refused before any question", bad_lorentz, "\n",
       {"CHANGE BEAM CENTRE AND/OR TILT VALUES", "[status=110017]"},
       {"CORRECT FOR X-RAY BEAM POLARISATION"}},
      {"polarisation value asked on YES, Lorentz changed to NONE", {},
       "\nYES\n0.5\nNONE\nYES\n\n\nNO\n",
       {"BEAM POLARISATION (AT SAMPLE)", "TYPE OF LORENTZIAN CORRECTION TO APPLY",
        "[status=good]", "lorentz=0"},
       {}},
      {"new geometry asked on YES", {}, "YES\n30\n30\n\n\n\n\n\nNO\n\nYES\n\n\nNO\n",
       {"X-PIXEL COORDINATE OF BEAM CENTRE", "SAMPLE TO DETECTOR DISTANCE (MILLIMETRES)",
        "TILT PLANE ROTATION ANGLE (DEGREES)", "[status=good]"},
       {}},
      {"a fully masked region warns, keeps the status good and the memory as it was", masked,
       "\nNO\n\nYES\n\n\n",
       {"WARNING: No unmasked pixel of the region reached the scan", "[status=good]",
        "[bins=-1", "[title=unset]", "[memory kept]"},
       {"POWDER DIFFRACTION STANDARD"}},
      {"new pixel sizes go to the data and the geometry", {},
       "YES\n30\n30\n50\n60\n\n\n\nNO\n\nYES\n\n\nNO\n",
       {"[status=good]", "[beam=30,30 pixels=50,60 data pixels=50,60]"},
       {}},
      // The pixel sizes answered, then an escape at the distance.
      {"an escape in the geometry questions changes nothing", {},
       "YES\n30\n30\n50\n60\n\\\n",
       {"SAMPLE TO DETECTOR DISTANCE (MILLIMETRES)", "[bins=-1",
        "[beam=25,25 pixels=0,0 data pixels=100,100]", "[memory kept]"},
       {"CORRECT FOR X-RAY BEAM POLARISATION", "[status=good]"}},
      {"user escape at the step prompt ends the command", {}, "\nNO\n\nYES\n\\\n",
       {"2 THETA SCAN ANGULAR PIXEL STEP (DEGREES)", "[bins=-1", "[title=unset]",
        "[memory kept]"},
       {"TAKE ACCOUNT OF SPATIAL DISTORTION", "[status=good]"}},
  };
  for (const Case& c : cases) {
    const std::string out = run(c.input, c.setup);
    std::size_t at = 0;
    for (const std::string& e : c.expect) {
      const std::size_t found = out.find(e, at);
      ASSERT_NE(found, std::string::npos) << c.name << ": missing " << e << "\n" << out;
      // Moving past the match keeps a repeated text from being satisfied twice by one occurrence.
      at = found + e.size();
    }
    for (const std::string& a : c.absent)
      EXPECT_EQ(out.find(a), std::string::npos) << c.name << ": " << a << "\n" << out;
  }
}

// The two runs differ only in the scan type and the questions that follow from it, so a difference
// in the values comes from that choice.
TEST(PowderCommand, LorentzOnlyOnEqualAngleScans) {
  // Partial powder Lorentz (type 1) kept from the start: the equal-angle
  // scan of ones grows as 1/cos^3 2theta; the equal-radial one stays 1.
  const std::string angle = run("\nNO\n\nYES\n\n\nNO\n", {});
  // The Lorentz question comes before the choice of scan, so its Return is needed here too.
  const std::string radial = run("\nNO\n\nNO\n\n\n", {});
  float x = 0, v = 0;
  // Both numbers must be read, or the comparisons below would use stale values.
  ASSERT_EQ(std::sscanf(angle.c_str() + angle.find("[x10="), "[x10=%g v10=%g]", &x, &v), 2)
      << angle;
  // Unlike the stored step, the axis is in degrees. At the tenth bin, near 0.54 degrees, the
  // factor is about 1.00013, which the five printed digits give as 1.0001.
  const double c = std::cos(x * M_PI / 180.0);
  EXPECT_NEAR(v, 1.0 / (c * c * c), 1e-4) << angle;
  EXPECT_GT(v, 1.0f);
  ASSERT_EQ(std::sscanf(radial.c_str() + radial.find("[x10="), "[x10=%g v10=%g]", &x, &v), 2)
      << radial;
  // The tenth bin centre is 9.5 steps of 0.1 mm.
  EXPECT_NEAR(x, 0.95f, 1e-4f);  // millimetres, not degrees
  EXPECT_NEAR(v, 1.0f, 1e-5f) << radial;
}

TEST(PowderCommand, PdsFileWrittenOnRequest) {
  const std::string name = ::testing::TempDir() + "pow_scan.pds";
  // A file left by an earlier run would otherwise satisfy the check below.
  std::remove(name.c_str());
  const std::string out = run("\nNO\n\nYES\n\n\nYES\n" + name + "\n", {});
  EXPECT_NE(out.find("[status=good]"), std::string::npos) << out;
  std::ifstream in(name);
  // This shows that the file exists and opens; its contents are not examined.
  EXPECT_TRUE(in.good()) << out;
  std::remove(name.c_str());
}

}  // namespace
