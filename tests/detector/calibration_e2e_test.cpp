// The keyboard "CALIBRATION" sub-menu driven through the venso binary: a
// distortion spline file read, applied and written again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

// Runs the venso binary with scripted keyboard input and judges it by its terminal output and the
// files it writes. The helpers build a random image and a spline file as bytes, the harness places
// them in the run, and read_image loads the corrected image for comparison with values computed
// here. The size 8 x 40 also stands in the "-dim8x40" arguments and in the limits written by
// spline_text, so all of these must change together.
constexpr int W = 8, H = 40;

// Reads in binary mode so that the bytes pass unchanged; a file that cannot be opened gives an
// empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A W x H image with random values, as a ".vso" file.
std::vector<float> image_values() {
  // The fixed seed matters: a test calls this for its expected values while `correct` calls it
  // again for the input file, and both must get the same image. Values start at 1, so tolerances
  // relative to the pixel never shrink to zero.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> d(1.0f, 1000.0f);
  std::vector<float> v(W * H);
  for (float& x : v) x = d(rng);
  return v;
}
std::string image_file(const std::vector<float>& values) {
  std::vector<float> x(W), y(H);
  // Axis values are pixel centres: 0.5 to 7.5 in X and 0.5 to 39.5 in Y.
  for (int i = 0; i < W; ++i) x[i] = i + 0.5f;
  for (int j = 0; j < H; ++j) y[j] = j + 0.5f;
  // The process number keeps test processes that run at the same time from overwriting each
  // other's file.
  const std::string name = ::testing::TempDir() + "calibration_image_" + std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, W, H, 1, 1, W, H, x.data(), y.data(), values.data(), nullptr,
                       "grid image", "X", "Y", "Z", false, 1e-4f, 1e-4f, retstat, status);
  // The harness takes file contents, not paths, so the temporary file is read back and can be
  // removed at once.
  const std::string bytes = slurp(name);
  std::remove(name.c_str());
  return bytes;
}

// A missing file, a failed read and a wrong size all give an empty vector. Callers must compare
// the size before they index the result.
std::vector<float> read_image(const VensoResult& r, const std::string& name) {
  if (!r.exists(name)) return {};
  OwnedSet s(W, H, false, -1.0f);
  int status = st_good_value;
  const int retstat = read_venso(r.path(name), s.set, status);
  if (retstat != 0 || s.set.xnumdat != W || s.set.ynumdat != H) return {};
  return s.data;
}

// The hand-written function of 8 knots per direction: clamped over 0..W x
// 0..H, every coefficient `cx` for X and 0 for Y.
std::string spline_text(const char* cx) {
  // Each number fills 14 characters including its leading blank, so numbers can be joined without
  // separators. The text given as `cx` must have the same form.
  const std::string zero = " 0.0000000E+00", w = " 0.8000000E+01", h = " 0.4000000E+02";
  // Four knots at each end and none between make one cubic piece per direction. That leaves 8 - 4
  // = 4 coefficients each way, hence 4 x 4 = 16 in all. With all 16 equal, the spline has that
  // same value everywhere, which is what makes the expected pixels easy to compute.
  const std::string knots_x = zero + zero + zero + zero + w + "\n" + w + w + w + "\n";
  const std::string knots_y = zero + zero + zero + zero + h + "\n" + h + h + h + "\n";
  auto coefficients = [](const std::string& c) {
    std::string lines;
    // Breaks the line after every fifth number and after the last, so the 16 coefficients stand in
    // lines of 5, 5, 5 and 1.
    for (int i = 0; i < 16; ++i) lines += c + ((i % 5 == 4 || i == 15) ? "\n" : "");
    return lines;
  };
  // The valid region reads 0, 0, 8, 40. Blank lines and column widths count here, because the
  // round-trip test compares the program's own output with this text as a whole.
  return "SPATIAL DISTORTION SPLINE INTERPOLATION COEFFICIENTS\n\n  VALID REGION\n" + zero +
         zero + w + h + "\n\n  GRID SPACING, X-PIXEL SIZE, Y-PIXEL SIZE\n" +
         " 0.5000000E+04 0.1000000E+03 0.1000000E+03\n\n  X-DISTORTION\n     8     8\n" + knots_x +
         knots_y + coefficients(cx) + "\n  Y-DISTORTION\n     8     8\n" + knots_x + knots_y +
         coefficients(zero);
}

// Reads the image, corrects it through the file with the given block size,
// exchanges and writes the result to out.vso.
VensoResult correct(const std::string& spline, int block, const std::string& extra = "") {
  VensoRun run;
  run.args = {"-nogr", "-dim8x40"};
  run.files["image.vso"] = image_file(image_values());
  run.files["zero.spline"] = spline;
  // Each line answers one prompt and an empty line accepts the default. The empty line after the
  // spline name runs "SPATIAL CORRECTION", which is the default once a function has been read. The
  // overload value 1e30 lies far above the largest pixel of 1000. "EXIT" with "NO" leaves the
  // sub-menu and keeps its arrays, and "EXCHANGE" is needed because the corrected image is in the
  // memory array, while "OUTPUT DATA" writes the current one.
  run.input = "INPUT DATA\n\nimage.vso\nCALIBRATION\nINPUT SPATIAL FUNCTION\nzero.spline\n"
              "\n1e30\n" + std::to_string(block) + "\n" + extra +
              "EXIT\nNO\nEXCHANGE\nOUTPUT DATA\n\nout.vso\nEXIT\nYES\n";
  return run_venso(run);
}

TEST(CalibrationMenu, ZeroFunctionReproducesTheData) {
  const std::vector<float> input = image_values();
  // Both signs of the block size are accepted and must give the same image; 40 covers all rows in
  // one block.
  for (int block : {40, -40}) {
    SCOPED_TRACE(block);
    VensoResult r = correct(spline_text(" 0.0000000E+00"), block);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // find_in_order must match all nine texts in this sequence. The bracketed defaults trace the
    // progress: "FIND PEAKS" on entry, "SPATIAL CORRECTION" once the function is read, "EXIT"
    // after the correction.
    EXPECT_EQ(find_in_order(r.out, {"Calibration sub-menu: ENTER COMMAND [FIND PEAKS]",
                                    "Calibration sub-menu: ENTER COMMAND [SPATIAL CORRECTION]",
                                    "OVER-LOADED PIXEL VALUE",
                                    "INFO: Starting to correct data for spatial distortion",
                                    "INFO: Time for correction = ",
                                    "NOTE: Corrected data is in the \"memory\" array. Use "
                                    "\"EXCHANGE\" in the",
                                    "      main menu to transfer to the working current data "
                                    "array.",
                                    "Calibration sub-menu: ENTER COMMAND [EXIT]",
                                    "DESTROY DYNAMIC ARRAYS"}),
              9u)
        << r.out;
    const std::vector<float> out = read_image(r, "out.vso");
    // Stops here when the output could not be read, since the loop would otherwise index an empty
    // vector.
    ASSERT_EQ(out.size(), input.size()) << r.out;
    for (std::size_t k = 0; k < input.size(); ++k) EXPECT_FLOAT_EQ(out[k], input[k]) << k;
  }
}

// A constant X distortion of 0.25 moves each pixel's content a quarter pixel to the right, so both
// the weights and the direction of the shift are checked.
TEST(CalibrationMenu, QuarterPixelInXSplitsEveryPixel) {
  const std::vector<float> in = image_values();
  for (int block : {40, -40}) {
    SCOPED_TRACE(block);
    VensoResult r = correct(spline_text(" 0.2500000E+00"), block);
    const std::vector<float> out = read_image(r, "out.vso");
    ASSERT_EQ(out.size(), in.size()) << r.out;
    for (int j = 0; j < H; ++j)
      for (int i = 0; i < W; ++i) {
        // A pixel keeps three quarters of its own value and gains a quarter of its left
        // neighbour's: 100 with 200 on its left gives 75 + 50 = 125. Column 0 has no left
        // neighbour and keeps only its 0.75 share; the quarter leaving the last column is lost.
        const float expect = 0.75f * in[j * W + i] + (i > 0 ? 0.25f * in[j * W + i - 1] : 0.0f);
        // The tolerance is relative, one part in ten thousand; it stays above zero because every
        // expected value is at least 0.75.
        EXPECT_NEAR(out[j * W + i], expect, 1e-4f * expect) << i << "," << j;
      }
  }
}

// A block size below 2 in magnitude is asked again.
TEST(CalibrationMenu, BlockSizeOfOneIsAskedAgain) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x40"};
  run.files["image.vso"] = image_file(image_values());
  run.files["zero.spline"] = spline_text(" 0.0000000E+00");
  // After the spline name, the first empty line starts the correction and the second accepts the
  // overload value. Then 1 and -1 are both refused and 2, the smallest size allowed, is taken.
  run.input = "INPUT DATA\n\nimage.vso\nCALIBRATION\nINPUT SPATIAL FUNCTION\nzero.spline\n"
              "\n\n1\n-1\n2\nEXIT\nNO\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  // The warning is listed twice because each refused size must produce its own; a single one would
  // give a count of 2.
  EXPECT_EQ(find_in_order(r.out, {"WARNING: At least 2 rows must be calculated together",
                                  "WARNING: At least 2 rows must be calculated together",
                                  "INFO: Starting to correct data for spatial distortion"}),
            3u)
      << r.out;
}

// OUTPUT SPATIAL FUNCTION writes a file that INPUT SPATIAL FUNCTION reads
// back, line for line the same as the one read.
TEST(CalibrationMenu, FunctionFileRoundTrip) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x40"};
  run.files["image.vso"] = image_file(image_values());
  // The X coefficients are 0.25 and those for Y are 0, so exchanging the two parts would change
  // the file.
  const std::string text = spline_text(" 0.2500000E+00");
  run.files["first.spline"] = text;
  // The function goes from first.spline to second.spline, is read back from there and written
  // again as third.spline.
  run.input =
      "INPUT DATA\n\nimage.vso\nCALIBRATION\nINPUT SPATIAL FUNCTION\nfirst.spline\n"
      "OUTPUT SPATIAL FUNCTION\nsecond.spline\nINPUT SPATIAL FUNCTION\nsecond.spline\n"
      "OUTPUT SPATIAL FUNCTION\nthird.spline\nEXIT\nNO\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_TRUE(r.exists("second.spline")) << r.out;
  ASSERT_TRUE(r.exists("third.spline")) << r.out;
  // Equality of the whole text is possible because 0.25, 8, 40, 100 and 5000 are exact in binary
  // and fit the seven decimals, so no rounding enters.
  EXPECT_EQ(r.file("second.spline"), text);
  EXPECT_EQ(r.file("third.spline"), text);
  // A refused input file prints this phrase. Its absence shows that second.spline was really read,
  // so that third.spline does not merely repeat the function held from first.spline.
  EXPECT_EQ(r.out.find("have not been input"), std::string::npos) << r.out;
}

// Refusals and failed reads: the function commands refuse until a function
// is read, a refused file keeps the default, a write that fails is reported.
TEST(CalibrationMenu, RefusalsAndFailures) {
  // Each case gives a name, the arguments, the input, the texts expected in that order and the
  // texts that must not appear. "/dev/full" accepts being opened but fails each write for lack of
  // space, which reaches the disk-full message without filling a disk. In the case on repeated
  // entries, "NO" at the first exit keeps the function, so the default is still "SPATIAL
  // CORRECTION"; "YES" at the second drops it, and the third entry starts at "FIND PEAKS" again.
  const std::vector<VensoCase> cases = {
      {"spatial correction without a function", {"-nogr", "-dim8x40"},
       "INPUT DATA\n\nimage.vso\nCALIBRATION\nSPATIAL CORRECTION\nEXIT\nNO\nEXIT\nYES\n",
       {"WARNING: No spatial calibration function exists present, you must \"FIT GRID\"",
        "WARNING: to create a function.", "ENTER COMMAND [FIT GRID PEAKS]"},
       {"OVER-LOADED PIXEL VALUE"}},
      {"output without a function", {"-nogr", "-dim8x40"},
       "INPUT DATA\n\nimage.vso\nCALIBRATION\nOUTPUT SPATIAL FUNCTION\nEXIT\nNO\nEXIT\nYES\n",
       {"WARNING: No spatial calibration function exists present, you must \"FIT GRID\"",
        "ENTER COMMAND [EXIT]"},
       {"Name of file for spatial distortion"}},
      {"a file that is no spline file", {"-nogr", "-dim8x40"},
       "INPUT DATA\n\nimage.vso\nCALIBRATION\nINPUT SPATIAL FUNCTION\nimage.vso\nEXIT\nNO\n"
       "EXIT\nYES\n",
       {"WARNING: File is not a distortion spline function file",
        "WARNING: Interpolation function coefficients have not been input",
        "ENTER COMMAND [INPUT SPATIAL FUNCTION]"},
       {}},
      {"a write that fails", {"-nogr", "-dim8x40"},
       "INPUT DATA\n\nimage.vso\nCALIBRATION\nINPUT SPATIAL FUNCTION\nzero.spline\n"
       "OUTPUT SPATIAL FUNCTION\n/dev/full\nNO\nEXIT\nYES\n",
       {"WARNING: Output file not written: /dev/full (disk full); no file was written",
        "RESET \"status\""},
       {}},
      {"the function is kept across entries", {"-nogr", "-dim8x40"},
       "INPUT DATA\n\nimage.vso\nCALIBRATION\nINPUT SPATIAL FUNCTION\nzero.spline\nEXIT\nNO\n"
       "CALIBRATION\nEXIT\nYES\nCALIBRATION\nEXIT\nNO\nEXIT\nYES\n",
       {"ENTER COMMAND [SPATIAL CORRECTION]", "ENTER COMMAND [SPATIAL CORRECTION]",
        "DESTROY DYNAMIC ARRAYS", "ENTER COMMAND [FIND PEAKS]"},
       {}},
      {"escape at the prompt offers EXIT", {"-nogr", "-dim8x40"},
       "INPUT DATA\n\nimage.vso\nCALIBRATION\n\\\\\n\nNO\nEXIT\nYES\n",
       {"ENTER COMMAND [FIND PEAKS]", "ENTER COMMAND [EXIT]", "DESTROY DYNAMIC ARRAYS"},
       {"RESET"}},
      {"no command of the sub-menu is a stand-in", {"-nogr", "-dim8x40"},
       "INPUT DATA\n\nimage.vso\nCALIBRATION\nVIEW PEAKS\nEXIT\nNO\nEXIT\nYES\n",
       {"WARNING: No peak centres have been found you must \"FIND PEAKS\""},
       {"is not available yet"}},
  };
  // Built once, as every case starts from the same image.
  const std::string image = image_file(image_values());
  for (const VensoCase& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = c.args;
    run.input = c.input;
    run.files["image.vso"] = image;
    // Supplied to every case, including those that never read it, so that a refusal cannot come
    // from a missing file.
    run.files["zero.spline"] = spline_text(" 0.0000000E+00");
    VensoResult r = run_venso(run);
    // The exit code is not tested here; a case need only end in time and print the right texts.
    EXPECT_FALSE(r.timed_out);
    // Compared with the size of the case's own list, so texts can be added to a case without
    // adjusting a number.
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    for (const std::string& absent : c.expect_absent)
      EXPECT_EQ(r.out.find(absent), std::string::npos) << absent << "\n" << r.out;
  }
}

// "?" lists the 30 one-line helps and offers "HELP"; "HELP" pages the text
// and offers "?".
TEST(CalibrationMenu, HelpsAndHelpText) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x40"};
  run.files["image.vso"] = image_file(image_values());
  // The empty lines page through the texts, three after "?" and six after "HELP". Longer or
  // shorter texts may need a different number, or the following commands would be read at the
  // wrong prompt.
  run.input = "INPUT DATA\n\nimage.vso\nCALIBRATION\n?\n\n\n\nHELP\n\n\n\n\n\n\nEXIT\nNO\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  // The order is the one in which the program prints the lines, which is not strictly
  // alphabetical: "KESTRANO" follows "OUTPUT". Each line must match the program's text character
  // for character, spelling included.
  const std::vector<std::string> helps = {
      "?: List of available commands",
      "CALCULATE FITTED DISTORTION: output in memory (for X or Y)",
      "DECAY CORRECTION: Correct intenisty decay (Molecular Dynamics)",
      "DESTROY GRID PEAKS: Set \"found\" peaks to missing peaks",
      "DISPLAY DISTORTION: Create 2-D image in memory and display",
      "EXIT: Exit fit sub-menu",
      "FALSE PEAK: Create false peak from existing peak positions",
      "FAST CORRECTION: Using spatial distortion look-up table",
      "FIND PEAKS: Measure centres of grid mask peaks",
      "FIT GRID PEAKS: Fit interpolation function to distortion",
      "FLAT-FIELD CORRECTION: Correct for source distribution, etc",
      "HELP: User help text",
      "INPUT SPATIAL FUNCTION: Recover from file distortion",
      "INVERSE DISTORTED/IDEAL: definition of distortion mapping",
      "LEARN HOLE PROFILE: Average sub-pixel hole profile",
      "LINEARISE INTENSITIES: Correct intensities for non-linearity",
      "LOAD LOOK-UP TABLE: Input distortions LUT from a file",
      "LOOK-UP TABLE (SPATIAL DISTORTION): Create look-up table",
      "OUTPUT SPATIAL FUNCTION: Save current distortion function",
      "KESTRANO CORRECTION FILE: Create KESTRANO calibration file",
      "QUIT: Exit fit sub-menu",
      "RE-CALCULATE DISTORTION: More user choice on distortion",
      "RESIDUALS OF FIT: Fit minus measured distortion (in memory)",
      "SAVE PEAKS: Output peak position to ASCII file",
      "SIZE (IMAGE DISPLAY): Change region size for \"FIND PEAKS\"",
      "SPATIAL CORRECTION: Apply spatial correction function",
      "STORE LOOK-UP TABLE: Save distortions LUT in a file",
      "TRANSFER DISTORTION: Save distortion values in memory",
      "VIEW PEAKS: Examine peak positions and distortions",
      "XRII FLAT-FIELD: Theoretical flat-field calculation",
  };
  ASSERT_EQ(helps.size(), 30u);
  std::vector<std::string> expect = helps;
  // Added to the same list so that one ordered search also proves the sequence: the "HELP" default
  // must come after the last help line, and the "?" default after the help text.
  expect.push_back("ENTER COMMAND [HELP]");
  expect.push_back("BEGINNING OF venso:calibration SUB-MENU HELP TEXT");
  expect.push_back("VENSO:CALIBRATION COMMANDS");
  expect.push_back("ENTER COMMAND [?]");
  EXPECT_EQ(find_in_order(r.out, expect), expect.size()) << r.out;
}

}  // namespace
