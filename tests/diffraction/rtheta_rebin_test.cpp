// The azimuth / radial re-binning: conservation of intensity, the wrap of
// azimuth bins, a pixel next to the beam centre, the Lorentz rows, the first
// defaults and their hold to the result arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "diffraction/integration/rtheta_rebin.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

// Tests vso_rtheta2 by direct calls and vso_rtheta through its questions and answers. The
// intensity and Lorentz tests pass a Frame through rebin and examine the Result by sums, shares or
// pairs of runs that differ in one setting, so they need no table of expected bins. The dialogue
// test uses run, which feeds typed answers to a child process and prints the state after each
// call; the test then searches that text. Azimuth runs fastest in the result arrays, so bin (a, b)
// counted from 0 is at b * na + a.
struct Frame {
  int n;
  std::vector<float> data;
  std::unique_ptr<bool[]> mask;
  explicit Frame(int size, bool masked = false)
      : n(size), data(std::size_t(size) * size), mask(new bool[std::size_t(size) * size]) {
    for (int i = 0; i < size * size; ++i) {
      data[i] = float((i * 7) % 11) + 1.0f;
      mask[i] = masked;
    }
  }
};

struct Result {
  int na, nr, status = st_good_value;
  // The constructor sizes weight from values.size(), which works because members are initialised
  // in the order declared here; values must stay first.
  std::vector<float> values, weight;
  Result(int a, int r) : na(a), nr(r), values(std::size_t(a) * r), weight(values.size()) {}
  double sum() const {
    double s = 0;
    for (float v : values) s += v;
    return s;
  }
};

VsoGeometry centred_at(float xb, float yb) {
  VsoGeometry g;
  g.x_beam = xb;
  g.y_beam = yb;
  g.x_pixel_size = g.y_pixel_size = 1e-4f;
  g.distance = 0.1f;
  return g;
}

// One limit fills both fields, as scan_type decides its unit: radians for an angle scan, metres
// for a radial one. Callers therefore write 60 * 1e-4f for 60 pixels of radius.
VsoScanRequest request(bool conserve, bool angle, int lorentz, int na, int nr, float limit) {
  VsoScanRequest r;
  r.scan_type = angle ? 1 : 0;
  r.maximum_two_theta = r.outer_limit = limit;
  r.num_azimuthal = na;
  r.num_radial = nr;
  r.conserve_intensity = conserve;
  r.lorentz_type = lorentz;
  return r;
}

Result rebin(const Frame& f, float xb, float yb, bool conserve, bool angle, int lorentz, int na,
             int nr, float limit) {
  Result r(na, nr);
  vso_rtheta2(centred_at(xb, yb), request(conserve, angle, lorentz, na, nr, limit), f.n, f.n, 1,
              1, f.n, f.n, f.data.data(), f.mask.get(), na, nr, na, nr, r.weight.data(),
              r.values.data(), r.status);
  return r;
}

TEST(RthetaRebin, ConservesIntensityAndWrapsAzimuth) {
  // Every pixel lies wholly inside radial positions 0..Nr; one sits 1e-6 m
  // from the beam centre, so its azimuthal extent spans many turns.
  Frame f(40);
  // Summed in double, so that the rounding of this reference stays far below the relative
  // tolerance of 1e-5 allowed to the float bins.
  double total = 0;
  for (float v : f.data) total += v;
  const struct {
    const char* name;
    float xb, yb;
  } cases[] = {{"centre on a pixel corner", 20.0f, 20.0f},
               {"centre 1e-6 m from a pixel centre", 20.51f, 20.5f}};
  for (const auto& c : cases) {
    const Result r = rebin(f, c.xb, c.yb, true, false, 0, 36, 60, 60 * 1e-4f);
    ASSERT_EQ(r.status, st_good_value) << c.name;
    EXPECT_NEAR(r.sum(), total, total * 1e-5) << c.name;
  }
  // A single pixel just below 360 degrees: its extent crosses 0 and is
  // shared by the last and the first azimuth bin.
  Frame one(40, true);
  one.mask[std::size_t(19) * 40 + 35] = false;  // (36, 20): dx = 15.5, dy = -0.5 pixels
  const Result w = rebin(one, 20.0f, 20.0f, true, false, 0, 36, 60, 60 * 1e-4f);
  double first = 0, last = 0, other = 0;
  for (int b = 0; b < 60; ++b)
    for (int a = 0; a < 36; ++a) {
      // The conditional yields one of the three variables itself, so the weight is added straight
      // to the total for its azimuth bin, over all radial rows.
      const float v = w.weight[std::size_t(b) * 36 + a];
      (a == 0 ? first : a == 35 ? last : other) += v;
    }
  // The part of the azimuthal extent phi -+ r_p / R beyond 360 degrees.
  const double r = std::sqrt(15.5 * 15.5 + 0.25), h = 0.5641896 / r;
  const double phi = std::atan2(-0.5, 15.5) + 2 * M_PI;
  // With r = 15.508 pixels, h is 0.03638 rad and the pixel centre lies 0.03225 rad below a full
  // turn. The part past it is 0.00413 of 0.07276, so bin 1 gets about 0.057 and bin 36 about
  // 0.943. Azimuth bins are 10 degrees wide, so no third bin is reached.
  EXPECT_NEAR(first, (phi + h - 2 * M_PI) / (2 * h), 1e-4);
  EXPECT_NEAR(first + last, 1.0, 1e-5);
  EXPECT_NEAR(other, 0.0, 1e-6);
}

TEST(RthetaRebin, LorentzRowsOfANormalisedAngleResult) {
  Frame f(60);
  const float limit = 3.0f * 3.1415925f / 180.0f;
  // Each Lorentz run has a partner with lorentz 0 or, for the angle result, serves against it;
  // only that one setting differs within a pair, so any difference comes from the correction.
  const Result none = rebin(f, 30.0f, 30.0f, false, true, 0, 12, 20, limit);
  const Result partial = rebin(f, 30.0f, 30.0f, false, true, 1, 12, 20, limit);
  const Result radial = rebin(f, 30.0f, 30.0f, false, false, 1, 12, 20, 20 * 1e-4f);
  const Result radial0 = rebin(f, 30.0f, 30.0f, false, false, 0, 12, 20, 20 * 1e-4f);
  const Result conserved = rebin(f, 30.0f, 30.0f, true, true, 1, 12, 20, limit);
  const Result conserved0 = rebin(f, 30.0f, 30.0f, true, true, 0, 12, 20, limit);
  for (int b = 1; b <= 20; ++b) {
    const double c = std::cos((b - 1) * limit / 20);
    // Follows one azimuth column, the sixth, outwards through the 20 rows.
    const std::size_t i = std::size_t(b - 1) * 12 + 5;
    // The factor is small: row 11 starts at 1.5 degrees, where 1 / cos^3 is about 1.00103, ten
    // times the tolerance. Row 1 starts at 0 and must be unchanged. A row that is 0 in both
    // results passes too, with a tolerance of 0.
    EXPECT_NEAR(partial.values[i], none.values[i] / (c * c * c), 1e-4 * none.values[i]) << b;
    // Equality is exact from here on, because Lorentz applies only to a normalised angle result
    // and must leave radial and conserved ones untouched.
    EXPECT_EQ(radial.values[i], radial0.values[i]) << b;
    EXPECT_EQ(conserved.values[i], conserved0.values[i]) << b;
  }
}

TEST(RthetaRebin, BinsBeyondTheResultRefused) {
  Frame f(20);
  struct Case {
    const char* name;
    VsoScanRequest scan;
    int xmaxout;
    int expected;
  };
  // The requests are otherwise valid, so each status code can be tied to a single cause.
  const Case cases[] = {
      {"20 azimuth bins into a result 10 wide", request(true, true, 0, 20, 20, 0.05f), 10,
       110005},
      {"an outer limit of 0", request(true, true, 0, 10, 10, 0.0f), 10, 110014},
      {"a Q result", [] {
         // request() can only give scan types 0 and 1, so the type is set by hand.
         VsoScanRequest q = request(true, true, 0, 10, 10, 0.05f);
         q.scan_type = 2;
         return q;
       }(), 10, 110017},
  };
  for (const Case& c : cases) {
    // Both arrays hold 20 x 20 values, more than the 10 x 10 result declared in the call. The -1
    // marks the output as untouched, since binned positive data cannot produce it.
    std::vector<float> w(400), out(400, -1.0f);
    int status = st_good_value;
    vso_rtheta2(centred_at(10, 10), c.scan, 20, 20, 1, 1, 20, 20, f.data.data(), f.mask.get(),
                c.xmaxout, 10, 20, 20, w.data(), out.data(), status);
    EXPECT_EQ(status, c.expected) << c.name;
    EXPECT_EQ(out[0], -1.0f) << c.name << ": nothing written";
  }
}

// Runs the command calls times in a child process on one unmasked 100 x 100 frame with the beam at
// its middle, and returns what was printed. The input must hold the answers for all the calls, as
// they read the same stream one after another.
std::string run(const std::string& input, int xmaxout, int ymaxout, int calls = 1) {
  return with_piped_stdin(input, [&] {
    int status = st_good_value;
    st_def_system(status);
    // A forked child has no pool workers: its row blocks run here.
    set_row_block_threads(1);
    Frame f(100);
    VsoDataSet current;
    current.data = f.data.data();
    current.mask = f.mask.get();
    current.xmaxdat = current.ymaxdat = current.xnumdat = current.ynumdat = 100;
    current.xendelm = current.yendelm = 100;
    current.title = "IMAGE";
    // These vectors own the storage that memory points to, so they have to outlive the calls;
    // their sizes must agree with the xmaxdat and ymaxdat given below.
    std::vector<float> x(xmaxout), y(ymaxout), out(std::size_t(xmaxout) * ymaxout);
    VsoDataSet memory;
    memory.data = out.data();
    memory.x_axis = x.data();
    memory.y_axis = y.data();
    memory.xmaxdat = xmaxout;
    memory.ymaxdat = ymaxout;
    VsoGeometry g = centred_at(50, 50);
    float p = 0.99f;
    bool polarisation = false;
    // Kept outside the loop because vso_rtheta updates them: the zeros make the first call work
    // out its own bin numbers, and the second call starts from those the first one left.
    int lorentz = 1, na = 0, nr = 0;
    // A status that is not good ends the loop after its lines are printed, so an escaped dialogue
    // still shows its geometry.
    for (int k = 0; k < calls && status == st_good_value; ++k) {
      vso_rtheta(g, polarisation, p, lorentz, na, nr, current, memory, status);
      std::printf("[status=%s na=%d nr=%d title=%s y1=%g]\n",
                  status == st_good_value ? "good" : std::to_string(status).c_str(), na, nr,
                  memory.title.c_str(), y[0]);
      // Pixel sizes are printed in micrometres from both the geometry and the data set, so a case
      // can tell whether the two were changed together.
      std::printf("[beam=%g,%g distance=%g pixels=%g,%g data pixels=%g,%g]\n", g.x_beam,
                  g.y_beam, g.distance, g.x_pixel_size * 1e6f, g.y_pixel_size * 1e6f,
                  current.x_pixel_size * 1e6f, current.y_pixel_size * 1e6f);
    }
  });
}

TEST(RthetaRebin, Dialogue) {
  struct Case {
    const char* name;
    std::string input;
    int xmaxout, ymaxout, calls;
    std::vector<std::string> expect;
  };
  // The defaults follow from the frame: its half diagonal is 50 * sqrt(2) = 70.7 pixels, hence 71
  // radial bins, and 71 pixels of 1e-4 m at 0.1 m are atan(0.071) = 4.06 degrees. In the radial
  // case a bin is one pixel, 0.1 mm, so the first bin centre is y1=0.05.
  const Case cases[] = {
      // 180 azimuth bins do not fit a data array 100 wide: held to 100.
      {"first defaults from the region", "\nNO\n\nYES\n\n\n\n\n", 200, 200, 1,
       {"WARNING : This option is still in a developmental stage", "NUMBER OF AZIMUTH BINS",
        "[100]", "NUMBER OF 2-THETA ANGLE BINS", "[71]", "MAXIMUM 2-THETA LIMIT (DEGREES)", "4.06",
        "CONSERVE INTEGRATED INTENSITY", "[status=good na=100 nr=71 title=IMAGE: Azimuth/2-theta"}},
      {"equal radial limit in X pixels; 91 degrees never asked", "\nNO\n\nNO\n\n\n\n\n", 200,
       200, 1,
       {"NUMBER OF RADIAL DISTANCE BINS", "MAXIMUM RADIAL LIMIT (X PIXELS)", "71",
        "[status=good na=100 nr=71 title=IMAGE: Azimuth/Radial Distance y1=0.05]"}},
      {"91 degrees refused", "\nNO\n\nYES\n\n\n91\n4\n\n", 200, 200, 1,
       {"MAXIMUM 2-THETA LIMIT (DEGREES)", "Must be within given range", "[status=good"}},
      {"defaults held to a smaller result", "\nNO\n\nYES\n\n\n\n\n", 50, 40, 1,
       {"NUMBER OF AZIMUTH BINS", "50", "NUMBER OF 2-THETA ANGLE BINS", "40",
        "[status=good na=50 nr=40"}},
      {"new pixel sizes go to the data and the geometry",
       "YES\n30\n30\n50\n60\n\n\n\nNO\n\nYES\n\n\n\n\n", 200, 200, 1,
       {"CHANGE BEAM CENTRE AND/OR TILT VALUES", "[status=good",
        "[beam=30,30 distance=0.1 pixels=50,60 data pixels=50,60]"}},
      // The beam centre and pixel sizes answered, then an escape at the
      // distance.
      {"an escape in the geometry questions changes nothing", "YES\n30\n30\n50\n60\n\\\n", 200,
       200, 1,
       {"SAMPLE TO DETECTOR DISTANCE (MILLIMETRES)", "[status=",
        "[beam=50,50 distance=0.1 pixels=100,100 data pixels=100,100]"}},
      {"second call offers the last sizes",
       "\nNO\n\nYES\n90\n30\n\n\n\nNO\n\nYES\n\n\n\n\n", 200, 200, 2,
       {"[status=good na=90 nr=30", "NUMBER OF AZIMUTH BINS", "90", "[status=good na=90 nr=30"}},
  };
  for (const Case& c : cases) {
    const std::string out = run(c.input, c.xmaxout, c.ymaxout, c.calls);
    std::size_t at = 0;
    for (const std::string& e : c.expect) {
      // Each search starts after the previous match, so the texts must appear in the listed order.
      // The two-call case depends on this: its second "NUMBER OF AZIMUTH BINS" has to come after
      // the first status line and cannot be met by the first call's question.
      const std::size_t found = out.find(e, at);
      ASSERT_NE(found, std::string::npos) << c.name << ": missing " << e << "\n" << out;
      at = found + e.size();
    }
  }
}

}  // namespace
