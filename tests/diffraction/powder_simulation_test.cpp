// Powder patterns simulated from a 2-theta scan and single Gaussian rings:
// the flat-detector factor, the polarisation factor, the scan ends, the
// refusals, and the rings found again at their 2-theta by re-binning; the
// simulation's kernel on its own, without its form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "diffraction/integration/tilted_radial.h"
#include "diffraction/simulation/powder_simulation.h"
#include "services/io_state.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

// Compares simulated powder images with values worked out independently from the detector
// geometry. One group of tests goes through vso_2thetatorings and its form: it runs under
// with_piped_stdin, so the results come back as printed text that the test searches and parses.
// Another calls vso_simulate_powder_rings or vso_addpowderring directly and inspects the arrays.
// Output arrays of the scan simulations start at -7, so a pixel that was not written can be told
// from a computed one. Pixel numbers start at 1 and pixel x has its centre at x - 0.5.
constexpr float deg = 3.1415925f / 180.0f;
constexpr int N = 120;   // output region, square
constexpr int NX = 601;  // array width: the scan's length

// Holds the inputs of one simulation and, after run, its results. Lengths are in metres, the beam
// centre in pixels and the tilt angles in radians, while the scan's own axis is in degrees.
struct Simulation {
  std::vector<float> scan_x, scan;
  float distance = 0.05f, factor = 0.0f, xb = 60.0f, yb = 60.0f, rotation = 0.0f, tilt = 0.0f;
  float xsize = 1e-4f, ysize = 1e-4f;
  bool polarisation = false;
  int scan_rows = 1;
  std::vector<float> out = std::vector<float>(std::size_t(NX) * N, -7.0f);
  bool defined = false;
  int xnum = 0, ynum = 0, xs = 0, ys = 0, xe = 0, ye = 0;
  std::string title, xl, yl;
  int status = st_good_value;

  // A scan I(2theta) sampled every 0.1 degree from 0 to 60.
  explicit Simulation(float (*f)(float)) {
    for (int i = 0; i <= 600; ++i) {
      scan_x.push_back(i * 0.1f);
      scan.push_back(f(i * 0.1f));
    }
  }
  // Builds both data sets over local arrays, except for the image, which goes straight into `out`.
  // The geometry and pixel sizes are copied back afterwards, so a caller that goes on with them
  // uses the values the simulation ended with.
  void run() {
    // The scan fills just the first row; the other rows stay 0 and come into play when scan_rows
    // is more than 1.
    std::vector<float> data(std::size_t(NX) * N, 0.0f), x(NX), axis_x(NX), axis_y(N);
    for (int i = 0; i < NX; ++i) {
      data[i] = scan[i];
      x[i] = scan_x[i];
    }
    VsoDataSet current;
    current.data = data.data();
    current.x_axis = x.data();
    current.xmaxdat = NX;
    current.ymaxdat = N;
    current.xendelm = NX;
    current.yendelm = scan_rows;
    current.title = "SCAN";
    VsoDataSet memory;
    memory.data = out.data();
    memory.x_axis = axis_x.data();
    memory.y_axis = axis_y.data();
    memory.xmaxdat = NX;
    memory.ymaxdat = N;
    // An empty region to start from: a refusal has to leave these zeros, which the tests look for
    // as region=0,0,0,0.
    memory.xstrelm = memory.ystrelm = memory.xendelm = memory.yendelm = 0;
    memory.x_pixel_size = xsize;
    memory.y_pixel_size = ysize;
    VsoGeometry g;
    g.distance = distance;
    g.x_beam = xb;
    g.y_beam = yb;
    g.tilt_rotation = rotation;
    g.tilt_angle = tilt;
    vso_2thetatorings(g, polarisation, factor, current, memory, status);
    distance = g.distance;
    xb = g.x_beam;
    yb = g.y_beam;
    rotation = g.tilt_rotation;
    tilt = g.tilt_angle;
    xsize = memory.x_pixel_size;
    ysize = memory.y_pixel_size;
    defined = memory.defined;
    title = memory.title;
    xl = memory.xlabel;
    yl = memory.ylabel;
    xnum = memory.xnumdat;
    ynum = memory.ynumdat;
    xs = memory.xstrelm;
    ys = memory.ystrelm;
    xe = memory.xendelm;
    ye = memory.yendelm;
  }
  // Rows are NX apart although just N columns are simulated, so pixel (60, 60) is element 59 * 601
  // + 59 = 35518.
  float at(int x, int y) const { return out[std::size_t(y - 1) * NX + (x - 1)]; }
  // 2theta of a pixel centre, untilted.
  double two_theta(int x, int y) const {
    // For pixel (100, 60) with the default settings dx is 39.5 pixels or 3.95 mm, which at 50 mm
    // gives about 4.5 degrees.
    const double dx = xsize * (x - 0.5 - xb), dy = ysize * (y - 0.5 - yb);
    return std::atan2(std::sqrt(dx * dx + dy * dy), distance);
  }
};

// Runs the simulation with the form answered from a command stream.
std::string simulate(Simulation& s, const std::string& form_input) {
  // The lambda runs in a forked child, so what it changes in `s` is lost to the caller. Whatever a
  // test wants to check has to be printed here.
  return with_piped_stdin(form_input, [&] {
    int status = st_good_value;
    st_def_system(status);
    // A forked child has no pool workers: its row blocks run here.
    set_row_block_threads(1);
    // Set before the run, so that the form takes its answers from the piped text.
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    s.run();
    std::printf("[status=%s defined=%d region=%d,%d,%d,%d title=%s]\n",
                s.status == st_good_value ? "good" : std::to_string(s.status).c_str(),
                s.defined, s.xs, s.ys, s.xe, s.ye, s.title.c_str());
    // The tests parse these same pixels; one that is missing from this list would come back from
    // parse as -1e30.
    const int probe[][2] = {{60, 60}, {100, 60}, {61, 110}, {1, 1}, {30, 90}};
    for (const auto& p : probe)
      std::printf("[v %d %d = %.7g ]\n", p[0], p[1], s.at(p[0], p[1]));
  });
}

// The value equals the angle in degrees, so a pixel shows directly which 2-theta it was given.
float ramp(float t) { return t; }
float flat(float) { return 2.0f; }

// The key holds both coordinates and the equals sign, so (1, 1) cannot match (61, 110). A missing
// key returns a number far from any expected value, which makes the comparison fail, and atof
// stops at the blank before the bracket.
double parse(const std::string& out, int x, int y) {
  char key[32];
  std::snprintf(key, sizeof key, "[v %d %d = ", x, y);
  const std::size_t at = out.find(key);
  if (at == std::string::npos) return -1e30;
  return std::atof(out.c_str() + at + std::string(key).size());
}

// The form's region defaults to the size of the data, 601 pixels wide, so the ends are set to 120
// here. The closing O.K. is left to the caller.
const std::string region = "X-END PIXEL\n120\nY-END PIXEL\n120\n";

TEST(PowderSimulation, FlatDetectorAndPolarisationFactors) {
  struct Case {
    const char* name;
    float (*scan)(float);
    bool polarisation;
    float factor;
    // The expected value at a pixel of 2-theta t (radians) and azimuth psi.
    double (*expected)(double t, double psi);
  };
  const Case cases[] = {
      {"a ramp times cos^3 2theta", ramp, false, 0.0f,
       [](double t, double) { return t / deg * std::pow(std::cos(t), 3); }},
      {"polarisation 0: (1 + cos^2 2theta) / 2 at every azimuth", flat, true, 0.0f,
       [](double t, double) {
         // With a factor of 0 the azimuth term drops out, leaving the mean of 1 and cos^2.
         return 2.0 * std::pow(std::cos(t), 3) * 0.5 * (1 + std::pow(std::cos(t), 2));
       }},
      {"polarisation 0.9 depends on the azimuth", flat, true, 0.9f,
       [](double t, double psi) {
         const double p = std::pow(std::cos(t), 2);
         // Along x, psi = 0 and the bracket is 0.1 + 1.9 p; along y, psi = 90 degrees and it is
         // 1.9 + 0.1 p. Both tend to 2 at the beam centre, where p = 1, so half the bracket tends
         // to 1.
         return 2.0 * std::pow(std::cos(t), 3) * 0.5 * ((1 + p) - 0.9 * std::cos(2 * psi) * (1 - p));
       }},
  };
  for (const Case& c : cases) {
    Simulation s(c.scan);
    s.polarisation = c.polarisation;
    s.factor = c.factor;
    const std::string out = simulate(s, region + "O.K.\n");
    ASSERT_NE(out.find("[status=good defined=1 region=1,1,120,120 title=SCAN]"),
              std::string::npos)
        << c.name << "\n" << out;
    const int probe[][2] = {{60, 60}, {100, 60}, {61, 110}, {1, 1}, {30, 90}};
    for (const auto& p : probe) {
      const double dx = p[0] - 0.5 - 60.0, dy = p[1] - 0.5 - 60.0;
      // The child's copy of `s` is gone, but two_theta needs just the geometry, and that still
      // holds the values the child started from.
      const double expected = c.expected(s.two_theta(p[0], p[1]), std::atan2(dy, dx));
      // The margin is 0.002 plus 0.2 % of the value, so it stays usable near the beam centre,
      // where the ramp goes to 0.
      EXPECT_NEAR(parse(out, p[0], p[1]), expected, 2e-3 * (1 + std::fabs(expected)))
          << c.name << " pixel " << p[0] << "," << p[1] << "\n" << out;
    }
  }
}

TEST(PowderSimulation, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    int scan_rows;
    std::string input;
    std::string expect;
  };
  const Case cases[] = {
      {"three rows are no scan along X", 3, "",
       "WARNING: The 2-theta scan needs to be defined in the X-direction"},
      {"cancel", 1, "CANCEL\n", "[status=good defined=0"},
      {"a reversed output region", 1, "X-START PIXEL\n50\nX-END PIXEL\n10\nO.K.\n",
       "WARNING: The end of the output region lies before its start"},
  };
  for (const Case& c : cases) {
    Simulation s(flat);
    s.scan_rows = c.scan_rows;
    const std::string out = simulate(s, c.input);
    // Cancelling counts as a good status, so the message or status differs from case to case,
    // while the undefined memory and the untouched pixel below are common to them.
    EXPECT_NE(out.find(c.expect), std::string::npos) << c.name << "\n" << out;
    EXPECT_NE(out.find("defined=0 region=0,0,0,0"), std::string::npos) << c.name << "\n" << out;
    EXPECT_NE(out.find("[v 60 60 = -7 ]"), std::string::npos) << c.name << "\n" << out;
  }
}

// Two Gaussian peaks at 10 and 25 degrees on a small background, wider
// than the angle a pixel spans.
float two_peaks(float t) {
  // The peaks have a standard deviation of 2 degrees and lie 7.5 of these apart, so they hardly
  // overlap: the scan reaches 101 at 10 degrees and 51 at 25.
  return 1.0f + 100.0f * std::exp(-0.5f * std::pow((t - 10.0f) / 2.0f, 2)) +
         50.0f * std::exp(-0.5f * std::pow((t - 25.0f) / 2.0f, 2));
}

TEST(PowderSimulation, RingsComeBackAtTheirTwoTheta) {
  // A tilted detector: the simulated rings re-binned with the same geometry
  // and the flat-detector factor taken off give the scan again.
  Simulation here(two_peaks);
  // At 10 mm a pixel of 0.1 mm spans about 0.57 degrees near the beam, and the ring at 25 degrees
  // has a radius of about 47 pixels, which fits into the region of 120.
  here.distance = 0.01f;
  here.tilt = 8.0f * deg;
  here.rotation = 30.0f * deg;
  here.xb = 55.0f;
  here.yb = 62.0f;
  const std::string captured = with_piped_stdin(region + "O.K.\n", [&] {
    int st = st_good_value;
    st_def_system(st);
    // A forked child has no pool workers: its row blocks run here.
    set_row_block_threads(1);
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    here.run();
    // The empty parentheses set the mask to false throughout, so no pixel is left out. A
    // vector<bool> would not do, as it has no plain bool array to pass.
    std::unique_ptr<bool[]> mask(new bool[std::size_t(NX) * N]());
    // 400 bins of 0.1 degree reach 40 degrees, the same limit the comparison with the scan uses
    // below.
    const int bins = 400;
    std::vector<float> x(bins), v(bins), var(bins), w(bins);
    int n = 0;
    // Filled after run, from the values it copied back, so the re-binning uses the geometry the
    // rings were made with.
    VsoGeometry g;
    g.x_beam = here.xb;
    g.y_beam = here.yb;
    g.tilt_rotation = here.rotation;
    g.tilt_angle = here.tilt;
    g.x_pixel_size = here.xsize;
    g.y_pixel_size = here.ysize;
    g.distance = here.distance;
    VsoScanRequest angle;
    angle.scan_type = 1;
    angle.bin_step = 0.1f * deg;
    vso_tiltradial(g, angle, NX, N, 1, 1, N, N, here.out.data(), mask.get(), bins, n, x.data(),
                   v.data(), var.data(), w.data(), st);
    // Has to come before the search for peaks and the comparison, since the binned values still
    // carry the flat-detector factor that the scan does not have.
    vso_lorentz(1, false, bins, n, x.data(), v.data(), var.data(), st);
    // The largest bin near each ring, and the worst difference from the
    // scan over the bins well filled by pixels.
    for (float ring : {10.0f, 25.0f}) {
      // With no bin within 2 degrees of the ring, best stays -1 and the printed position of -1
      // fails the check on the peak.
      int best = -1;
      for (int b = 0; b < n; ++b)
        if (std::fabs(x[b] - ring) < 2.0f && (best < 0 || v[b] > v[best])) best = b;
      std::printf("[peak %g at %g]\n", ring, best >= 0 ? x[best] : -1.0f);
    }
    double worst = 0;
    for (int b = 0; b < n; ++b)
      if (w[b] > 20.0f && x[b] < 40.0f)
        worst = std::max(worst, double(std::fabs(v[b] - two_peaks(x[b])) / two_peaks(x[b])));
    std::printf("[status=%d worst=%g]\n", st == st_good_value ? 0 : st, worst);
  });
  float at10 = 0, at25 = 0;
  ASSERT_EQ(std::sscanf(captured.c_str() + captured.find("[peak 10 at"), "[peak 10 at %g]", &at10),
            1)
      << captured;
  ASSERT_EQ(std::sscanf(captured.c_str() + captured.find("[peak 25 at"), "[peak 25 at %g]", &at25),
            1)
      << captured;
  EXPECT_NEAR(at10, 10.0f, 0.1f) << captured;
  EXPECT_NEAR(at25, 25.0f, 0.1f) << captured;
  double worst = 1;
  ASSERT_EQ(std::sscanf(captured.c_str() + captured.find("worst="), "worst=%lg", &worst), 1);
  EXPECT_LT(worst, 0.15) << captured;
}

TEST(PowderSimulation, AddedRings) {
  struct Case {
    const char* name;
    float two_theta_deg, tilt_deg;
  };
  const Case cases[] = {{"untilted ring at 20 degrees", 20.0f, 0.0f},
                        {"ring at 20 degrees on a detector tilted by 15", 20.0f, 15.0f},
                        {"ring at 35 degrees tilted by -10", 35.0f, -10.0f}};
  for (const Case& c : cases) {
    std::vector<float> data(std::size_t(N) * N, 0.0f);
    int status = st_good_value;
    const float d = 0.01f, rot = 40.0f * deg, tilt = c.tilt_deg * deg;
    vso_addpowderring(N, N, 1, 1, N, N, 1e-4f, 1e-4f, 60.0f, 60.0f, d, c.two_theta_deg * deg, 5.0f,
                      0.5e-4f, rot, tilt, data.data(), status);
    ASSERT_EQ(status, st_good_value) << c.name;
    // Pixels on the crest of the ring have the ring's scattering angle by
    // the plane geometry of the tilted detector.
    int crest = 0;
    for (int y = 1; y <= N; ++y)
      for (int x = 1; x <= N; ++x) {
        // Keeps pixels above 90 % of the height of 5. For a Gaussian that is within 0.46 widths of
        // the crest, here about a quarter of a pixel, so the scattering angle there is close to
        // that of the ring.
        if (data[std::size_t(y - 1) * N + (x - 1)] < 4.5f) continue;
        ++crest;
        const double dx = 1e-4 * (x - 0.5 - 60), dy = 1e-4 * (y - 0.5 - 60);
        // Turns the pixel's offset into axes along and across the tilt direction; the tilt changes
        // just the part along u.
        const double u = dx * std::cos(rot) + dy * std::sin(rot);
        const double v = dy * std::cos(rot) - dx * std::sin(rot);
        // The tilt shortens u across the beam by cos and moves the point along the beam by u sin.
        // With u = 3 mm, v = 0 and a tilt of 15 degrees that is 2.90 mm at 10.78 mm, or 15.0
        // degrees, against 16.7 untilted.
        const double t = std::atan2(std::sqrt(u * u * std::cos(tilt) * std::cos(tilt) + v * v),
                                    d + u * std::sin(tilt));
        ASSERT_NEAR(t / deg, c.two_theta_deg, 0.5) << c.name << " pixel " << x << "," << y;
      }
    // An image without a ring would skip the loop's check for each pixel and pass, so a minimum of
    // crest pixels is asked for.
    EXPECT_GT(crest, 20) << c.name;
  }
  // A ring at 2theta 0 is a Gaussian spot of the given width.
  std::vector<float> spot(std::size_t(N) * N, 0.0f);
  int status = st_good_value;
  // A beam centre of 60.5 is the middle of pixel 61, element 60 in each direction, so the spot's
  // full height falls on one pixel.
  vso_addpowderring(N, N, 1, 1, N, N, 1e-4f, 1e-4f, 60.5f, 60.5f, 0.1f, 0.0f, 10.0f, 2e-4f, 0.0f,
                    0.0f, spot.data(), status);
  EXPECT_NEAR(spot[std::size_t(60) * N + 60], 10.0f, 1e-3f);
  // Two pixels of 1e-4 m are one width of 2e-4 m, so the value is 10 * exp(-0.5), about 6.07.
  EXPECT_NEAR(spot[std::size_t(60) * N + 62], 10.0f * std::exp(-0.5f), 1e-3f);
  // The corner is about 42 widths away, where the Gaussian is too small for a float, so it can be
  // compared with 0 exactly.
  EXPECT_EQ(spot[0], 0.0f);
  struct Fault {
    const char* name;
    int xs, xe, ys;
    float width, xsize;
    int expected;
  };
  const Fault faults[] = {{"width 0", 1, N, 1, 0.0f, 1e-4f, 20021},
                          {"pixel size 0", 1, N, 1, 1e-4f, 0.0f, 20021},
                          {"X region past the array", 1, N + 1, 1, 1e-4f, 1e-4f, 20005},
                          {"Y region from 0", 1, N, 0, 1e-4f, 1e-4f, 20006}};
  for (const Fault& f : faults) {
    std::vector<float> data(std::size_t(N) * N, 0.0f);
    status = st_good_value;
    vso_addpowderring(N, N, f.xs, f.ys, f.xe, N, f.xsize, 1e-4f, 60, 60, 0.1f, 0.1f, 1, f.width, 0,
                      0, data.data(), status);
    EXPECT_EQ(status, f.expected) << f.name;
    EXPECT_EQ(data[std::size_t(60) * N + 60], 0.0f) << f.name;
  }
}

// The kernel without its form: a memory smaller than the data it follows,
// a request outside the memory and the memory framed for the result.
struct RingsKernelCase {
  static constexpr int MX = 40, MY = 30;
  std::vector<float> scan_x = std::vector<float>(NX), scan = std::vector<float>(std::size_t(NX) * 2);
  std::vector<float> out = std::vector<float>(std::size_t(MX) * MY, -7.0f);
  std::vector<float> ax = std::vector<float>(MX, -1.0f), ay = std::vector<float>(MY, -1.0f);
  VsoDataSet current, memory;
  VsoGeometry geometry;
  VsoRingsRequest request;
  RingsKernelCase() {
    // I(2theta) = 2theta in degrees, every 0.1 degree from 0 to 60.
    for (int i = 0; i < NX; ++i) scan_x[i] = scan[i] = i * 0.1f;
    // The data sets point into this object's own vectors. A copy of the object would still point
    // at the original's arrays, and resizing a vector would leave its pointer behind.
    current.data = scan.data();
    current.x_axis = scan_x.data();
    current.xmaxdat = NX;
    current.ymaxdat = 2;
    current.xendelm = NX;
    current.yendelm = 1;
    current.title = "SCAN";
    memory.data = out.data();
    memory.x_axis = ax.data();
    memory.y_axis = ay.data();
    memory.xmaxdat = MX;
    memory.ymaxdat = MY;
    memory.xstrelm = memory.ystrelm = memory.xendelm = memory.yendelm = 0;
    geometry.distance = 0.02f;
    geometry.x_beam = 20.3f;
    geometry.y_beam = 14.7f;
    // The region leaves a border on each side of the 40 by 30 memory, which shows a write outside
    // it. The pixels are not square and the centre is not on a pixel edge, so mixing up x and y
    // changes the result.
    request.xstrelm = 3;
    request.ystrelm = 2;
    request.xendelm = 37;
    request.yendelm = 29;
    request.x_pixel_size = 1.0e-4f;
    request.y_pixel_size = 1.5e-4f;
    request.polarisation = true;
    request.polarisation_factor = 0.5f;
  }
  float at(int x, int y) const { return out[std::size_t(y - 1) * MX + (x - 1)]; }
};

TEST(PowderRingsKernel, EveryPixelOfTheRegionTakesTheScanAtItsTwoTheta) {
  // Three threads for this test, so that the rows can be divided among workers and still have to
  // give the same image.
  const ScopedRowBlockThreads threads(3);
  RingsKernelCase k;
  int status = st_good_value;
  vso_simulate_powder_rings(k.geometry, k.request, k.current, k.memory, status);
  ASSERT_EQ(status, st_good_value);
  for (int y = 1; y <= RingsKernelCase::MY; ++y)
    for (int x = 1; x <= RingsKernelCase::MX; ++x) {
      const bool inside = x >= 3 && x <= 37 && y >= 2 && y <= 29;
      if (!inside) {
        ASSERT_EQ(k.at(x, y), -7.0f) << x << "," << y;
        continue;
      }
      const double dx = 1.0e-4 * (x - 0.5 - 20.3), dy = 1.5e-4 * (y - 0.5 - 14.7);
      const double t = std::atan2(std::hypot(dx, dy), 0.02);
      const double p = std::pow(std::cos(t), 2);
      const double expected = t / deg * std::pow(std::cos(t), 3) * 0.5 *
                              ((1 + p) - 0.5 * std::cos(2 * std::atan2(dy, dx)) * (1 - p));
      ASSERT_NEAR(k.at(x, y), expected, 2e-3 * (1 + std::fabs(expected))) << x << "," << y;
    }
  const VsoDataSet& m = k.memory;
  EXPECT_TRUE(m.defined);
  EXPECT_EQ(m.xstrelm, 3);
  EXPECT_EQ(m.ystrelm, 2);
  EXPECT_EQ(m.xendelm, 37);
  EXPECT_EQ(m.yendelm, 29);
  // The numbers of columns and rows count from pixel 1 to the end of the region, so X gives 37 and
  // not the region's width of 35.
  EXPECT_EQ(m.xnumdat, 37);
  EXPECT_EQ(m.ynumdat, 29);
  EXPECT_EQ(m.x_pixel_size, 1.0e-4f);
  EXPECT_EQ(m.y_pixel_size, 1.5e-4f);
  EXPECT_EQ(m.x_axis[36], 36.5f);
  EXPECT_EQ(m.y_axis[28], 28.5f);
  // Element 36 belongs to pixel 37, the last of the region; the next one still has its start
  // value, so the axis was not written further.
  EXPECT_EQ(m.x_axis[37], -1.0f);
  EXPECT_EQ(m.title, "SCAN");
  EXPECT_EQ(m.xlabel, "X-direction");
}

TEST(PowderRingsKernel, RefusalsLeaveTheMemory) {
  struct Case {
    const char* name;
    // Changes a set-up that is otherwise valid, so the status expected can be put down to that one
    // change. The kernel case is built anew for each entry.
    void (*spoil)(RingsKernelCase&);
    int expected;
  };
  const Case cases[] = {
      {"an output region wider than the memory", [](RingsKernelCase& k) { k.request.xendelm = 41; },
       vso_bad_xregion},
      {"an output region higher than the memory", [](RingsKernelCase& k) { k.request.yendelm = 31; },
       vso_bad_yregion},
      {"a reversed output region", [](RingsKernelCase& k) { k.request.xstrelm = 38; }, vso_bad_xregion},
      {"a memory without arrays", [](RingsKernelCase& k) { k.memory.data = nullptr; }, vso_no_memory},
      {"a scan of one point", [](RingsKernelCase& k) { k.current.xstrelm = k.current.xendelm = 4; },
       vso_bad_xregion},
      {"a pixel size of 0", [](RingsKernelCase& k) { k.request.y_pixel_size = 0.0f; }, vso_bad_xreal},
      {"a distance of 0", [](RingsKernelCase& k) { k.geometry.distance = 0.0f; }, vso_bad_xreal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RingsKernelCase k;
    c.spoil(k);
    int status = st_good_value;
    vso_simulate_powder_rings(k.geometry, k.request, k.current, k.memory, status);
    EXPECT_EQ(status, c.expected);
    EXPECT_FALSE(k.memory.defined);
    EXPECT_EQ(k.memory.xendelm, 0);
    for (float v : k.out) ASSERT_EQ(v, -7.0f);
  }
}

// Through the form: the memory's arrays smaller than the data's, which the
// form's region defaults to, refuse the simulation instead of being written
// past their end.
TEST(PowderSimulation, MemorySmallerThanTheDataIsRefused) {
  // O.K. alone accepts the default region, which follows the scan's 601 columns. The memory has
  // 40, so the X region is what gets refused.
  const std::string out = with_piped_stdin("O.K.\n", [] {
    int status = st_good_value;
    st_def_system(status);
    set_row_block_threads(1);
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    RingsKernelCase k;
    k.current.ymaxdat = 2;
    bool polarisation = false;
    float factor = 0.0f;
    vso_2thetatorings(k.geometry, polarisation, factor, k.current, k.memory, status);
    bool untouched = !k.memory.defined;
    // One changed element is enough to clear the flag, which is printed because the array itself
    // stays in the child.
    for (float v : k.out) untouched = untouched && v == -7.0f;
    std::printf("[status=%d untouched=%d]\n", status, int(untouched));
  });
  EXPECT_NE(out.find("[status=" + std::to_string(vso_bad_xregion) + " untouched=1]"),
            std::string::npos)
      << out;
}

}  // namespace
