// The calibration sub-menu's fit and peak tools on small images: their
// refusals, a fit that fails for too few peaks, memory arrays too small for
// the grid, the fitted distortion beside a narrower valid region, and the
// false peak.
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
#include "tests/detector/grid_fixtures.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

// Runs the calibration sub-menu's fit and peak tools in the venso binary on small synthetic images
// and checks what they print, write and refuse. vso_bytes() turns pixel values into the bytes of
// an image file, spline_text() writes distortion functions of constant value, and scripted answers
// lead each run into the CALIBRATION sub-menu. expect_case() judges the printed text, while
// read_values() fetches an image written by the run for comparison pixel by pixel. The answers are
// matched to prompts by position alone, so a prompt added to a command shifts every answer after
// it.
std::string vso_bytes(int width, int height, const std::vector<float>& values) {
  std::vector<float> x(width), y(height);
  for (int i = 0; i < width; ++i) x[i] = i + 0.5f;
  for (int j = 0; j < height; ++j) y[j] = j + 0.5f;
  const std::string name =
      ::testing::TempDir() + "peak_tools_image_" + std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, width, height, 1, 1, width, height, x.data(), y.data(),
                       values.data(), nullptr, "image", "X", "Y", "Z", false, 1e-4f, 1e-4f,
                       retstat, status);
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::remove(name.c_str());
  return s.str();
}

// Values of a ".vso" file left by the run, X fastest; empty when unread.
std::vector<float> read_values(const VensoResult& r, const std::string& name, int w, int h,
                               int& nx, int& ny, std::string& title) {
  // A missing file returns before nx, ny and title are touched, so callers start the sizes at 0
  // and test them. After a failed read those three are set all the same, and the empty vector
  // marks the failure.
  if (!r.exists(name)) return {};
  OwnedSet s(w, h);
  s.set.title = title;
  int status = st_good_value;
  const int retstat = read_venso(r.path(name), s.set, status);
  nx = s.set.xnumdat;
  ny = s.set.ynumdat;
  title = s.set.title;
  if (retstat != 0) return {};
  return s.data;
}

// find_in_order() has to match the whole list, so a message that is missing or out of order fails
// the case. The full output is attached to each failure, as the cases share one log per run.
void expect_case(const VensoCase& c, const VensoResult& r) {
  EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
  EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
  for (const std::string& absent : c.expect_absent) {
    EXPECT_EQ(r.out.find(absent), std::string::npos) << absent << "\n" << r.out;
  }
}

// A clamped spline of 8 knots each way over 0..8 by 0..40, valid over the
// given region, every X coefficient `cx`, every Y coefficient 0.
std::string spline_text(const char* region, const char* cx) {
  // Eight knots each way, four at either end, leave 8 - 4 = 4 cubic coefficients per axis and 16
  // in all. The basis functions of a clamped spline sum to 1 inside the region, so sixteen equal
  // coefficients give the constant cx everywhere.
  const std::string zero = " 0.0000000E+00", w = " 0.8000000E+01", h = " 0.4000000E+02";
  const std::string knots_x = zero + zero + zero + zero + w + "\n" + w + w + w + "\n";
  const std::string knots_y = zero + zero + zero + zero + h + "\n" + h + h + h + "\n";
  // Five coefficients to a line, with the sixteenth on a line of its own.
  auto coefficients = [](const std::string& c) {
    std::string lines;
    for (int i = 0; i < 16; ++i) lines += c + ((i % 5 == 4 || i == 15) ? "\n" : "");
    return lines;
  };
  return "SPATIAL DISTORTION SPLINE INTERPOLATION COEFFICIENTS\n\n  VALID REGION\n" +
         std::string(region) + "\n\n  GRID SPACING, X-PIXEL SIZE, Y-PIXEL SIZE\n" +
         " 0.5000000E+04 0.1000000E+03 0.1000000E+03\n\n  X-DISTORTION\n     8     8\n" + knots_x +
         knots_y + coefficients(cx) + "\n  Y-DISTORTION\n     8     8\n" + knots_x + knots_y +
         coefficients(zero);
}

const std::string peak_refusal = "WARNING: No peak centres have been found you must \"FIND PEAKS\"";
// The commands word this refusal in two ways: RESIDUALS OF FIT and OUTPUT SPATIAL FUNCTION say
// "FIT GRID", CALCULATE FITTED DISTORTION says "FIT GRID PEAKS". The closing quote mark in each
// string keeps one from matching the other.
const std::string function_b =
    "WARNING: No spatial calibration function exists present, you must \"FIT GRID\"";
const std::string function_a =
    "WARNING: No spatial calibration function exists present, you must \"FIT GRID PEAKS\"";
const std::string memory_small = "WARNING: The memory arrays are too small to hold the grid of peaks";

// The closing answers leave the sub-menu and then the program, so the commands passed in must end
// with the run inside CALIBRATION.
VensoResult run_small(const std::string& input) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x40"};
  run.files["image.vso"] = vso_bytes(8, 40, std::vector<float>(8 * 40, 3.0f));
  run.files["whole.spline"] =
      spline_text(" 0.0000000E+00 0.0000000E+00 0.8000000E+01 0.4000000E+02", " 0.2500000E+00");
  // The region reads X and Y minimum, then X and Y maximum. This one starts at X = 1, so the first
  // column, centred at 0.5, lies outside it. Its constant of 0.5 differs from the 0.25 of
  // whole.spline, which tells the two results apart.
  run.files["narrow.spline"] =
      spline_text(" 0.1000000E+01 0.0000000E+00 0.8000000E+01 0.4000000E+02", " 0.5000000E+00");
  run.input = "INPUT DATA\n\nimage.vso\nCALIBRATION\n" + input + "EXIT\nNO\nEXIT\nYES\n";
  return run_venso(run);
}

TEST(PeakTools, RefusalsBeforeAnyPeaksOrFunction) {
  // The second case gives six commands in a row and expects the same refusal six times. DISPLAY
  // DISTORTION is among them and complains of the peaks, not of the missing window, so the peaks
  // are checked first. The last case shows that a function read from a file is not enough for
  // residuals, which also need measured peaks.
  const std::vector<VensoCase> cases = {
      {"the fit needs peaks", {}, "FIT GRID PEAKS\n",
       {peak_refusal, "ENTER COMMAND [FIND PEAKS]"}, {"AVERAGE FIT DISCREPANCY"}},
      {"the peak images and tools need peaks", {},
       "DISPLAY DISTORTION\nTRANSFER DISTORTION\nVIEW PEAKS\nDESTROY GRID PEAKS\nSAVE PEAKS\n"
       "LEARN HOLE PROFILE\n",
       {peak_refusal, peak_refusal, peak_refusal, peak_refusal, peak_refusal, peak_refusal,
        "ENTER COMMAND [FIND PEAKS]"},
       {"DISPLAY X-DISTORTION", "STORE X-DISTORTION", "X-PEAK NUMBER", "peak positions",
        "SIZE OF PROFILE"}},
      {"residuals need a function first", {}, "RESIDUALS OF FIT\n",
       {function_b, "WARNING: to create a function.", "ENTER COMMAND [FIT GRID PEAKS]"},
       {"CALCULATE X-RESIDUALS"}},
      {"the fitted distortion needs a function", {}, "CALCULATE FITTED DISTORTION\n",
       {function_a, "WARNING: to create a function.", "ENTER COMMAND [FIT GRID PEAKS]"},
       {"CALCULATE X-DISTORTION"}},
      {"residuals of a function read from a file need measured peaks", {},
       "INPUT SPATIAL FUNCTION\nwhole.spline\nRESIDUALS OF FIT\n",
       {"ENTER COMMAND [SPATIAL CORRECTION]", peak_refusal, "ENTER COMMAND [FIND PEAKS]"},
       {"CALCULATE X-RESIDUALS"}},
  };
  for (const VensoCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_case(c, run_small(c.input));
  }
}

// The fitted X distortion of a constant spline fills the region; a valid
// region that leaves out the first column warns and zeroes that column
// rather than leaving the earlier result there.
TEST(PeakTools, FittedDistortionAndTheValidRegion) {
  // The first two calculations use whole.spline, once with the default answer and once with YES;
  // the third uses narrow.spline over the same pixels. EXCHANGE brings the result into the current
  // data for OUTPUT DATA. The final CALIBRATION goes back into the sub-menu, where the answers
  // added by run_small() expect to start.
  VensoResult r = run_small(
      "INPUT SPATIAL FUNCTION\nwhole.spline\nCALCULATE FITTED DISTORTION\n\n"
      "CALCULATE FITTED DISTORTION\nYES\nINPUT SPATIAL FUNCTION\nnarrow.spline\n"
      "CALCULATE FITTED DISTORTION\n\nEXIT\nNO\nEXCHANGE\nOUTPUT DATA\n\nfitted.vso\n"
      "CALIBRATION\n");
  EXPECT_EQ(find_in_order(r.out, {"CALCULATE X-DISTORTION", "INFO: Time for calculation = ",
                                  "CALCULATE X-DISTORTION", "INFO: Time for calculation = ",
                                  "WARNING: Active Data Region (ADR) extends outside valid region "
                                  "of",
                                  "spline. Pixels outside the valid region will be ignored.",
                                  "INFO: The valid region of the spline correction function is:",
                                  "      (    1.00,     0.00) to (    8.00,    40.00)",
                                  "INFO: Time for calculation = "}),
            9u)
      << r.out;
  int nx = 0, ny = 0;
  std::string title;
  const std::vector<float> v = read_values(r, "fitted.vso", 8, 40, nx, ny, title);
  ASSERT_EQ(nx, 8) << r.out;
  ASSERT_EQ(ny, 40);
  EXPECT_EQ(title, "X-Distortion Spline Function");
  // The first column held 0.25 after the earlier calculations, so an exact 0 shows that it was
  // cleared and not just skipped. The other seven columns take the new constant.
  for (int j = 0; j < 40; ++j) {
    EXPECT_EQ(v[j * 8], 0.0f) << j;
    for (int i = 1; i < 8; ++i) EXPECT_NEAR(v[j * 8 + i], 0.5f, 1e-6f) << i << "," << j;
  }
}

// A 4 x 4 grid: 16 found peaks can be fitted, 15 cannot. The failed fit
// leaves no function to write.
GridImage grid4() {
  // The three peaks clicked in find_grid4 lie 20 pixels apart, at 40.5 and 60.5, which puts the
  // four columns and rows at 20.5, 40.5, 60.5 and 80.5.
  GridImage g;
  g.width = g.height = 100;
  g.columns = g.rows = 4;
  g.origin = 20.5f;
  g.shift = [](float x, float y, float& dx, float& dy) {
    // A twist that vanishes on the lines x = 40.5 and y = 40.5, where the three clicked peaks lie.
    // At x = y = 80.5 it gives 0.002 * 40 * 40 / 20 = 0.16.
    dx = 0.002f * (x - 40.5f) * (y - 40.5f) / 20.0f;
    dy = 0.0f;
  };
  return g;
}
// Three clicks, each a count of 1 followed by X and Y: a peak, its neighbour along X and its
// neighbour along Y. The empty lines accept the offered defaults of the questions that follow.
const std::string find_grid4 =
    "FIND PEAKS\n1\n40.5\n40.5\n1\n60.5\n40.5\n1\n40.5\n60.5\n\n\n\n\n\n5000\nNO\n\n\n\n\n\n";

TEST(PeakTools, SixteenPeaksFitFifteenDoNot) {
  VensoRun run;
  run.args = {"-nogr", "-dim100x100"};
  run.files["grid.vso"] = vso_bytes(100, 100, grid4().values());
  // The image read after the program arrays are cut to 3 by 3. The 4 by 4 grid of peaks outlives
  // the change of dimensions, so it no longer fits in the memory arrays.
  run.files["small.vso"] = vso_bytes(3, 3, std::vector<float>(9, 1.0f));
  run.timeout = std::chrono::seconds(300);
  // One session, so the order matters: the good fit and the failed save come first, then the
  // smaller arrays, and the peak at (4, 4) is destroyed last. A bicubic polynomial has 4 * 4 = 16
  // coefficients, so the 15 peaks left cannot settle it. The 0 after YES ends the destroying loop.
  run.input = "INPUT DATA\n\ngrid.vso\nCALIBRATION\n" + find_grid4 + "FIT GRID PEAKS\n0.1\n" +
              "SAVE PEAKS\n/dev/full\nYES\n" +
              // Smaller program arrays than the grid of peaks.
              "EXIT\nNO\nDIMENSIONS\n3\n3\nYES\nNO\nINPUT DATA\n\nsmall.vso\nCALIBRATION\n"
              "TRANSFER DISTORTION\nYES\nRESIDUALS OF FIT\nYES\nLEARN HOLE PROFILE\n\n\n"
              // One peak fewer than a bicubic fit needs.
              "DESTROY GRID PEAKS\n4\n4\nYES\n0\nFIT GRID PEAKS\n\nOUTPUT SPATIAL FUNCTION\n"
              "EXIT\nNO\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  // The peaks file not written is a loss the run ends on.
  EXPECT_EQ(r.exit_code, 2) << r.out;
  // The Y fit is still tried after the X fit has failed, and both report invalid arguments. The
  // first fit did offer its function for output; after the failed one OUTPUT SPATIAL FUNCTION
  // finds none, so the old function is not kept.
  EXPECT_EQ(find_in_order(r.out, {"INFO: Number of grid peaks (X/Y) =      4     4 (      16)",
                                  "INFO: Fitting X-Distortion",
                                  "INFO: A weighted least-squares polynomial has been calculated "
                                  "for the",
                                  "      X-distortion", "INFO: X-Distortion Spline",
                                  "INFO: Fitting Y-Distortion", "INFO: Y-Distortion Spline",
                                  "INFO: Worst case fit discrepancies", " [OUTPUT SPATIAL FUNCTION]",
                                  "WARNING: Output file not written: /dev/full (disk full); no "
                                  "file was written",
                                  "RESET \"status\"",
                                  // Too small: refused before anything is asked or written.
                                  memory_small, "Subroutine VSO_DIST2MEM", "RESET \"status\"",
                                  memory_small, "Subroutine VSO_RESIDUALS", "RESET \"status\"",
                                  "WARNING: Program arrays are not big enough to calculate "
                                  "required profile",
                                  "DESTROY PEAK", "INFO: Fitting X-Distortion",
                                  "SURFIT ERROR: m is too small wrt kx and ky",
                                  "WARNING: Spline fit to X-distortion function failed:",
                                  "         Invalid calling arguments",
                                  "INFO: Fitting Y-Distortion",
                                  "WARNING: Spline fit to Y-distortion function failed",
                                  "         Invalid calling arguments",
                                  "ENTER COMMAND [FIT GRID PEAKS]", function_b}),
            28u)
      << r.out;
  // These questions belong to the two commands refused for lack of memory, and must not be asked
  // at all.
  for (const char* absent : {"STORE X-DISTORTION IN MEMORY", "CALCULATE X-RESIDUALS"}) {
    EXPECT_EQ(r.out.find(absent), std::string::npos) << absent;
  }
  EXPECT_FALSE(r.exists("spatial.spline"));
}

// Escapes at the component question and in the peak loops end the command
// and change nothing; input that ends inside a loop ends the program rather
// than asking for ever.
TEST(PeakTools, EscapesAndTheEndOfInput) {
  // Two backslashes and a line end, the escape a user types at a prompt.
  const std::string escape = "\\\\\n";
  // In the first case only the escape in TRANSFER DISTORTION leads to the "status" question,
  // answered with YES. The escape in DESTROY GRID PEAKS comes at the confirmation, and the later
  // VIEW PEAKS still finds peak (1, 1) near 20, so nothing was destroyed. The last two cases stop
  // without EXIT on purpose and expect exit code 1.
  const std::vector<VensoCase> cases = {
      {"escapes", {},
       "TRANSFER DISTORTION\n" + escape + "YES\n" +
           "VIEW PEAKS\n1\n" + escape + "DESTROY GRID PEAKS\n1\n1\n" + escape +
           "VIEW PEAKS\n1\n1\n0\nNO\n" + "EXIT\nNO\nEXIT\nYES\n",
       {"STORE X-DISTORTION IN MEMORY [YES]:\\\\", "RESET \"status\"",
        "Y-PEAK NUMBER TO VIEW", "ENTER COMMAND [EXIT]", "DESTROY PEAK [NO]:\\\\",
        "ENTER COMMAND [DISPLAY DISTORTION]", "Y-PEAK NUMBER TO VIEW",
        "INFO: Position/Distortion =      20.", "OUTPUT VALUES OF ROW OR COLUMN"},
       {"INFO: Peak was not found", "OUTPUT VALUES OF ROW OF PEAKS"}},
      {"a display without the window", {}, "DISPLAY DISTORTION\nEXIT\nNO\nEXIT\nYES\n",
       {"WARNING: Graphics system is turned off. You must \"EXIT\" and restart VENSO",
        "ENTER COMMAND [EXIT]"},
       {"RESET \"status\"", "DISPLAY X-DISTORTION"}},
      // Input that runs out inside a command leaves it not carried out: 1.
      {"input ending in the viewing loop", {}, "VIEW PEAKS\n1\n1\n",
       {"Y-PEAK NUMBER TO VIEW", "ERROR: The input ended inside a command"}, {}, 1},
      {"input ending in the destroying loop", {}, "DESTROY GRID PEAKS\n2\n",
       {"Y-PEAK NUMBER", "ERROR: The input ended inside a command"}, {}, 1},
  };
  for (const VensoCase& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = {"-nogr", "-dim100x100"};
    run.files["grid.vso"] = vso_bytes(100, 100, grid4().values());
    // Bounds a program that would go on asking after its input has ended; the timed_out check
    // below then reports it.
    run.timeout = std::chrono::seconds(120);
    run.input = "INPUT DATA\n\ngrid.vso\nCALIBRATION\n" + find_grid4 + c.input;
    VensoResult r = run_venso(run);
    EXPECT_FALSE(r.timed_out);
    expect_case(c, r);
  }
}

// FALSE PEAK copies the spot at A to the grid position beyond it, away from
// B: with B 12 pixels left of A the copy is centred 12 pixels right of A,
// over a square of side 13, the source read from the array as it is
// changed. The background click is refused outside the region, and an
// escape at a click changes nothing.
TEST(PeakTools, FalsePeak) {
  constexpr int W = 48, H = 24;
  std::vector<float> image(W * H, 10.0f);
  for (int j = 1; j <= H; ++j)
    for (int i = 1; i <= W; ++i) {
      // i and j count from 1, so the centre of element i lies at i - 0.5. The spot at (20.5, 10.5)
      // is therefore centred on element (21, 11), on a background of 10.
      const double dx = i - 0.5 - 20.5, dy = j - 0.5 - 10.5;
      image[(j - 1) * W + i - 1] += static_cast<float>(500.0 * std::exp(-(dx * dx + dy * dy) / 8.0));
    }
  std::vector<float> expect = image;
  // Returns a reference into expect, so the loop below reads elements that it may already have
  // changed. The copy covers columns 27 to 39 from columns 15 to 27: column 27 is raised first and
  // is the source of column 39 later in the same row. Reading from image instead would give other
  // values there. The 10 taken off is the background at the third click, far from the spot.
  auto at = [&](int i, int j) -> float& { return expect[(j - 1) * W + i - 1]; };
  // Centre element INT(20.5 + 12) + 1 = 33, half-width NINT(12 / 2) = 6.
  for (int j = 11 - 6; j <= 11 + 6; ++j)
    for (int i = 33 - 6; i <= std::min(W, 33 + 6); ++i) at(i, j) += at(i - 12, j) - 10.0f;

  const std::string click = "NUMBER OF COORDINATES (GRAPHICAL INPUT)";
  // The clicks come in a fixed order: the spot A, then B, then the background. In the second case
  // the background at X = 60.5 is beyond the 48 columns.
  const std::vector<VensoCase> cases = {
      {"the copy", {}, "FALSE PEAK\n1\n20.5\n10.5\n1\n8.5\n10.5\n1\n45.5\n1.5\n",
       {click, click, click, "Y-COORDINATE (GRAPHICAL INPUT):1.5", "ENTER COMMAND [FALSE PEAK]"},
       {"RESET \"status\"", "WARNING"}},
      {"a background outside the region", {},
       "FALSE PEAK\n1\n20.5\n10.5\n1\n8.5\n10.5\n1\n60.5\n1.5\n",
       {click, click, click,
        "WARNING: The background position lies outside the region of interest;",
        "         no false peak has been created.", "ENTER COMMAND [FALSE PEAK]"},
       {"RESET \"status\""}},
      {"an escape at the second click", {}, "FALSE PEAK\n1\n20.5\n10.5\n\\\\\n",
       {click, click + ":\\\\", "ENTER COMMAND [FALSE PEAK]"},
       {"RESET \"status\"", "WARNING"}},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const VensoCase& c = cases[k];
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = {"-nogr", "-dim48x24"};
    run.files["image.vso"] = vso_bytes(W, H, image);
    // No EXCHANGE here: the command changes the current data in place, and OUTPUT DATA writes them
    // directly.
    run.input = "INPUT DATA\n\nimage.vso\nCALIBRATION\n" + c.input +
                "EXIT\nNO\nOUTPUT DATA\n\nout.vso\nEXIT\nYES\n";
    VensoResult r = run_venso(run);
    expect_case(c, r);
    int nx = 0, ny = 0;
    std::string title;
    const std::vector<float> out = read_values(r, "out.vso", W, H, nx, ny, title);
    ASSERT_EQ(out.size(), image.size()) << r.out;
    // Case 0 alone makes a copy. The refused and the escaped run must write the image as it was
    // read.
    const std::vector<float>& want = k == 0 ? expect : image;
    for (int j = 0; j < H; ++j)
      for (int i = 0; i < W; ++i) {
        // Indices are reported from 1, as in the loops that build the image.
        ASSERT_NEAR(out[j * W + i], want[j * W + i], 1e-3f) << i + 1 << "," << j + 1;
      }
  }
}

}  // namespace
