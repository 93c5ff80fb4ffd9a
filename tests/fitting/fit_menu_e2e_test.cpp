// The keyboard FIT sub-menu as a user drives it: a command stream with the
// graphics off, an image file laid in the work directory, and the terminal
// text, the written model and parameter files and the settings checked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/fff_readers.h"
#include "formats/codecs/fff_records.h"
#include "formats/codecs/own_format.h"
#include "formats/codecs/record_files.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

// Side of the square test image. The "-dim32x32" argument, the polynomial limits 0.5 to 31.5 and
// the expected element counts of 1024 (32 x 32) are written out as literals, so they must be
// changed together with this value.
constexpr int N = 32;

// Reads in binary so that record files come back byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An N x N image, value f(x, y) at each pixel centre.
std::string image_file(const std::function<double(double, double)>& f) {
  // The functions are sampled at pixel centres, so x runs from 0.5 in the first column to 31.5 in
  // the last.
  return own_format_image(N, "fit", f);
}

// Height 10 at (15.2, 16.7), widths 2 and 3, axis at 0.25 radians.
const auto peak = [](double x, double y) {
  // The offset from the centre is turned into the axes of the ellipse and divided by the width
  // along each, so a point one width away along either axis has the value 10 * exp(-0.5), about
  // 6.07. The fit tests expect these constants back, so changing one means changing their expected
  // texts.
  const double dx = x - 15.2, dy = y - 16.7, a = 0.25;
  const double u = (dx * std::cos(a) + dy * std::sin(a)) / 2.0;
  const double v = (dy * std::cos(a) - dx * std::sin(a)) / 3.0;
  return 10.0 * std::exp(-0.5 * (u * u + v * v));
};
// For this flat image the background fit has an exact answer: a constant of 3.5.
const auto level = [](double, double) { return 3.5; };
// Constant along each column, varying between columns.
const auto columns = [](double x, double) { return 1.0 + std::floor(x) * 0.25; };

// One 2-D Gaussian started off the peak.
std::string gaussian_model() {
  // The layout matters beyond the parser: other tests find "NUMBER_OF_PARAMETERS = 6" and
  // "SCALE_FACTORS(3) = 0.1" in this text and replace them by length. If either spelling changes,
  // find returns npos and replace throws.
  std::string m = "! VENSO Fit Model Parameter File\n \nNUMBER_OF_FUNCTIONS = 1\n"
                  "NUMBER_OF_PARAMETERS = 6\n";
  const char* names[] = {"GAU 1 XCe", "GAU 1 YCe", "GAU 1 MAX", "GAU 1 1SD", "GAU 1 2SD",
                         "GAU 1 ANG"};
  // Starting values near but not on the peak: the centre starts at (14.5, 17.5) against (15.2,
  // 16.7), the height at 8 against 10, the angle at 0.1 against 0.25. The optimiser therefore has
  // to move every parameter.
  const char* values[] = {"14.5", "17.5", "8.0", "2.4", "2.6", "0.1"};
  const char* scales[] = {"0.1", "0.1", "0.1", "0.1", "0.1", "0.01"};
  // The file numbers parameters from 1 while the arrays start at 0, hence the i - 1. The info code
  // carries the parameter number in its leading digits: 10601 for the first, 60601 for the sixth.
  for (int i = 1; i <= 6; ++i) {
    const std::string at = "(" + std::to_string(i) + ") = ";
    m += "PARAMETER_NAMES" + at + names[i - 1] + "\n";
    m += "MODEL_PARAMETERS_INFO" + at + std::to_string(i * 10000 + 601) + "\n";
    m += "MODEL_PARAMETERS" + at + values[i - 1] + "\n";
    m += "PARAMETER_CONSTRAINTS" + at + "False\n";
    m += "SCALE_FACTORS" + at + scales[i - 1] + "\n";
  }
  return m;
}

// A Chebyshev background of orders 1, 1 alone.
std::string background_model() {
  // Orders 1 and 1 give (1 + 1) * (1 + 1) = 4 coefficients, which NUMBER_OF_PARAMETERS must match.
  // The limits 0.5 and 31.5 are the centres of the first and last pixels.
  std::string m = "! VENSO Fit Model Parameter File\n \nX_ORDER = 1\nY_ORDER = 1\n"
                  "X_MIN_POLY = 0.5\nY_MIN_POLY = 0.5\nX_MAX_POLY = 31.5\nY_MAX_POLY = 31.5\n"
                  "NUMBER_OF_FUNCTIONS = 1\nNUMBER_OF_PARAMETERS = 4\n";
  const char* names[] = {"PCH 0X 0Y", "PCH 1X 0Y", "PCH 0X 1Y", "PCH 1X 1Y"};
  for (int i = 1; i <= 4; ++i) {
    const std::string at = "(" + std::to_string(i) + ") = ";
    m += "PARAMETER_NAMES" + at + names[i - 1] + "\n";
    m += "MODEL_PARAMETERS_INFO" + at + std::to_string(i * 10000 + 2001) + "\n";
    // The three varying terms start at 0.3 rather than 0, so a fit to a flat image has to remove
    // them as well as raise the constant.
    m += "MODEL_PARAMETERS" + at + (i == 1 ? "1.0" : "0.3") + "\n";
    m += "PARAMETER_CONSTRAINTS" + at + "False\n";
    m += "SCALE_FACTORS" + at + "0.1\n";
  }
  return m;
}

// The input as a command stream, or (`stream` false) as typed at a terminal,
// where a refused answer is asked for again instead of stopping the input.
VensoResult fit_run(const std::function<double(double, double)>& f, const std::string& fit_input,
                    std::map<std::string, std::string> files = {},
                    const std::string& after = "", bool stream = true) {
  // The fit_input must leave the sub-menu with its own EXIT, because the text in `after` and the
  // closing EXIT and YES are meant for the main menu. A missing EXIT would shift every later
  // answer by one command.
  VensoRun run;
  run.args = {"-nogr", "-dim32x32"};
  // With "-com" a refused file or answer stops the run with exit status 1, which several tests
  // rely on. Without it the next input line is taken as the new answer.
  if (stream) run.args.push_back("-com");
  run.files = std::move(files);
  // Assigned after the caller's files are moved in, so a caller's entry named image.vso would be
  // replaced by the generated image.
  run.files["image.vso"] = image_file(f);
  run.input = "INPUT DATA\n\nimage.vso\nFIT\n" + fit_input + after + "EXIT\nYES\n";
  return run_venso(run);
}

// The search resumes one character after each match, so overlapping matches count: "aa" is found
// twice in "aaa". An empty part matches at each position, giving the text length plus one.
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// Counts newline characters, so a last line without one is not included.
std::size_t line_count(const std::string& text) { return count_of(text, "\n"); }

TEST(FitMenu, CommandsThatNeedAModelOrAFitAreRefused) {
  struct Case {
    const char* command;
    const char* warning;
    // The command offered in brackets at the next prompt. After a refusal it is the step that
    // supplies what was lacking; COVARIANCE instead stays on offer itself.
    const char* next_default;
  };
  const Case cases[] = {
      {"OPTIMISE", "PARAMETERS MUST BE DEFINED USING \"INPUT PARAMETERS\"", "[INPUT PARAMETERS]"},
      {"MINIMISE", "PARAMETERS MUST BE DEFINED USING \"INPUT PARAMETERS\"", "[INPUT PARAMETERS]"},
      {"RESULTS", "RESULTS MUST BE DEFINED USING \"OPTIMISE\"", "[OPTIMISE]"},
      {"MODEL", "WARNING: No model parameters, they must be defined using \"INPUT PARAMETERS\"",
       "[INPUT PARAMETERS]"},
      {"CONSTRAIN", "WARNING: No parameters; parameters must be input using INPUT PARAMETERS",
       "[INPUT PARAMETERS]"},
      {"CHANGE SCALE",
       "WARNING: No fit parameters have been defined, define using INPUT PARAMETERS",
       "[INPUT PARAMETERS]"},
      {"OUTPUT PARAMETERS", "WARNING: Parameters must be defined using \"INPUT PARAMETERS\"",
       "[INPUT PARAMETERS]"},
      {"COVARIANCE", "WARNING: Not yet (re-)implemented", "[COVARIANCE]"},
  };
  // Each command gets a run of its own, because it must meet a menu with no model and no fit, and
  // because the prompt's default depends on what came before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const VensoResult r = fit_run(level, std::string(c.command) + "\nEXIT\n");
    // These refusals are warnings that leave the command stream running, so the exit status stays
    // 0, unlike the refused files tested further down.
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(find_in_order(r.out, {"Fit sub-menu: ENTER COMMAND [INPUT PARAMETERS]", c.warning,
                                    std::string("Fit sub-menu: ENTER COMMAND ") + c.next_default}),
              3u)
        << r.out;
  }
}

TEST(FitMenu, AGaussianModelFileFitsTheSyntheticPeak) {
  const VensoResult r =
      fit_run(peak, "LOAD MODEL\ng.mdl\nOPTIMISE\nRESULTS\nSAVE MODEL\nfitted.mdl\nEXIT\n",
              {{"g.mdl", gaussian_model()}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The texts must appear in this order, and the expected number is the length of the list, so
  // both change together. The last text is the integrated intensity: 2 * pi * 2 * 3 * 10 = 376.99,
  // printed as 3.770E+02. The "E-0" after the X centre requires its error to be well below 1.
  EXPECT_EQ(find_in_order(r.out, {"Fit sub-menu: ENTER COMMAND [OPTIMISE]", "INFO: Iteration = ",
                                  "INFO: Number of function calls = ", "INFO: Sum of squares = ",
                                  "INFO: Elapse time = ", "Fit sub-menu: ENTER COMMAND [EXIT]",
                                  "PARAMETERS OF FIT", "No Quantity  Value      Error",
                                  "GAU 1 XCe   1.5200", "E-0", "GAU 1 YCe   1.6700",
                                  "GAU 1 MAX   1.000", "GAU 1 1SD   ", "GAU 1 2SD   ",
                                  "GAU 1 ANG   ", " 3.770E+02"}),
            16u)
      << r.out;
  EXPECT_EQ(r.out.find("WARNING: Problem fitting"), std::string::npos) << r.out;
  // 13 lines, then 5 a parameter.
  const std::string saved = r.file("fitted.mdl");
  // Six parameters give 13 + 5 * 6 = 43 lines.
  EXPECT_EQ(line_count(saved), 13u + 5u * 6u) << saved;
  // Saved indices are padded to two places, "( 4)", where the loaded file had "(4)". The digits
  // pin the fitted first width to 1.9999 against a true 2, so a change to the optimiser or its
  // stopping rule can show up here first.
  EXPECT_NE(saved.find("MODEL_PARAMETERS( 4) =   1.9999    \n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("SCALE_FACTORS( 6) =  0.10000E-01\n"), std::string::npos) << saved;
  // The loaded model has no ALPHA line, so the value written is the program's own setting, the
  // same 1.1000 that the set-up view shows as ACCURACY.
  EXPECT_NE(saved.find("ALPHA =   1.1000    \n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("PARAMETER_NAMES( 1) = GAU 1 XCe \n"), std::string::npos) << saved;
}

TEST(FitMenu, AChebyshevBackgroundFitsAConstantImage) {
  const VensoResult r = fit_run(
      level, "LOAD MODEL\nb.mdl\nOPTIMISE\nRESULTS\nSAVE MODEL\nout.mdl\nEXIT\n",
      {{"b.mdl", background_model()}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The constant of the series is a quarter of the first coefficient.
  EXPECT_EQ(find_in_order(r.out, {"PARAMETERS OF FIT", "PCH 0X 0Y   1.40000E+01"}), 2u) << r.out;
  const std::string saved = r.file("out.mdl");
  // A quarter of 14.0 is 3.5, the level of the image.
  EXPECT_NE(saved.find("MODEL_PARAMETERS( 1) =   14.000    \n"), std::string::npos) << saved;
}

TEST(FitMenu, TheModelFileRoundTrips) {
  // Save, load, save: the same file.
  const VensoResult r = fit_run(level,
                                "LOAD MODEL\ng.mdl\nCONSTRAIN\nMODIFY\n2\n3\nCONSTRAIN\nEXIT\n"
                                "SAVE MODEL\none.mdl\nEXIT\n",
                                {{"g.mdl", gaussian_model()}},
                                "FIT\nLOAD MODEL\none.mdl\nSAVE MODEL\ntwo.mdl\nEXIT\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The second file comes from a new visit to the sub-menu within the same run, where one.mdl is
  // loaded over the model already there.
  const std::string one = r.file("one.mdl"), two = r.file("two.mdl");
  // Checked first because two empty texts would also compare equal.
  EXPECT_FALSE(one.empty());
  EXPECT_EQ(one, two);
  // MODIFY with 2 and 3 constrains that range, so two of the six constraints turn from False to
  // True. Without them the round trip would cover only the value that gaussian_model writes.
  EXPECT_EQ(count_of(one, "= True"), 2u) << one;
}

// A model or parameter file that cannot be saved is told with the file's
// name and reason and ends the run with status 2; a save that works keeps
// the run clean.
TEST(FitMenu, AModelNotSavedIsToldAndEndsTheRunOnALoss) {
  struct Case {
    const char* what;
    const char* command;
    const char* name;
    // Three outcomes are told apart: 0 for a saved file, 2 for a run that finishes but lost an
    // output, and 1 for a stream that was stopped on the way.
    int exit_code;
    const char* said;
  };
  const Case cases[] = {
      {"a model into a folder that is not there", "SAVE MODEL", "none/out.mdl", 2,
       "WARNING: Output file not written: none/out.mdl (no such folder); no file was written"},
      {"a model onto a full device", "SAVE MODEL", "/dev/full", 2,
       "WARNING: Output file not written: /dev/full (disk full); no file was written"},
      {"a model under a name of its own", "SAVE MODEL", "out.mdl", 0,
       "INFO: The run ends with exit status 0"},
      {"parameters into a folder that is not there", "OUTPUT PARAMETERS", "none/out.par", 2,
       "WARNING: Output file not written: none/out.par (no such folder); no file was written"},
      // The record writer's failure is also a bad status, whose question
      // the stream's next line (EXIT) does not answer.
      {"parameters onto a full device", "OUTPUT PARAMETERS", "/dev/full", 1,
       "exit status 1; 1 output not written: /dev/full (disk full)"},
      {"parameters under a name of their own", "OUTPUT PARAMETERS", "out.par", 0,
       "INFO: The run ends with exit status 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VensoResult r =
        fit_run(level, std::string("LOAD MODEL\ng.mdl\n") + c.command + "\n" + c.name + "\nEXIT\n",
                {{"g.mdl", gaussian_model()}});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    // The other cases have nothing to read back; here the file must also hold something, since a
    // clean exit status alone does not show that it was written.
    if (c.exit_code == 0) {
      EXPECT_FALSE(r.file(c.name).empty());
    }
  }
}

TEST(FitMenu, ADamagedModelFileIsRefusedAndChangesNothing) {
  struct Case {
    const char* name;
    // An empty text means that no bad.mdl is laid down at all, which is how the missing file case
    // is made.
    std::string file;
    const char* warning;
  };
  std::string too_many = gaussian_model();
  // The 24 is the length of "NUMBER_OF_PARAMETERS = 6". Only the declared number changes; the file
  // still lists six parameters, so the refusal has to come from the count of 500 against the
  // capacity of 200.
  too_many.replace(too_many.find("NUMBER_OF_PARAMETERS = 6"), 24, "NUMBER_OF_PARAMETERS = 500");
  // The Gaussian model has no X_ORDER line of its own, so the one appended at the end is the one
  // that counts.
  std::string order = gaussian_model() + "X_ORDER = 45\n";
  const Case cases[] = {
      {"not a model file", "something else\n", "WARNING: File is not a VENSO model parameter file"},
      {"header after a blank", " " + gaussian_model(),
       "WARNING: File is not a VENSO model parameter file"},
      {"more parameters than the capacity", too_many,
       "WARNING: The model is not loaded: 500 parameters: at most 200"},
      {"an order beyond 39", order, "WARNING: The model is not loaded: X order 45: at most 39"},
      {"no such file", "", "WARNING: File not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> files = {{"g.mdl", gaussian_model()}};
    if (!c.file.empty()) files["bad.mdl"] = c.file;
    const VensoResult r =
        fit_run(level,
                "LOAD MODEL\ng.mdl\nSAVE MODEL\nbefore.mdl\nLOAD MODEL\nbad.mdl\n"
                "SAVE MODEL\nafter.mdl\nEXIT\n",
                files);
    // A refused model file stops the command stream: the model read before
    // is not saved under the new name.
    ASSERT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.out.find(c.warning), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("The command stream is stopped"), std::string::npos) << r.out;
    // The first save shows that the stream ran as far as the bad file, so the missing after.mdl is
    // due to the refusal and not to an earlier stop.
    EXPECT_TRUE(r.exists("before.mdl"));
    EXPECT_FALSE(r.exists("after.mdl"));
  }
}

TEST(FitMenu, TheParameterFileRoundTripsWithItsConstraintsAndMask) {
  // Parameters 2 and 5 are constrained and a mask is made before the first two saves. Then the
  // mask is cleared and parameters 1 to 6 are released, so that the load of one.par has to bring
  // both back. The third save and the views at the end look at the restored state.
  const VensoResult r = fit_run(
      peak,
      "LOAD MODEL\ng.mdl\nCONSTRAIN\nMODIFY\n2\n2\nCONSTRAIN\nMODIFY\n5\n5\nCONSTRAIN\nEXIT\n"
      "THRESHOLD MASKING\nYES\n0.5\nOUTPUT PARAMETERS\none.par\nOUTPUT PARAMETERS\ntwo.par\n"
      "CLEAR MASK\nCONSTRAIN\nMODIFY\n1\n6\nUNCONSTRAIN\nEXIT\n"
      "INPUT PARAMETERS\nFILE\none.par\nOUTPUT PARAMETERS\nthree.par\nMASK STATISTICS\n"
      "CONSTRAIN\nVIEW\n1\n6\nEXIT\nEXIT\n",
      {{"g.mdl", gaussian_model()}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string one = r.file("one.par");
  ASSERT_FALSE(one.empty());
  // A parameter file consists of whole 512-byte blocks, so a remainder would mean a cut or
  // unpadded last one.
  EXPECT_EQ(one.size() % 512, 0u);
  EXPECT_EQ(one, r.file("two.par"));  // the constraint digit is not added twice
  // Equality here needs the constraints, the mask and the values all restored, since the first two
  // were changed between the save and the load.
  EXPECT_EQ(one, r.file("three.par"));
  // After the load, parameters 2 and 5 alone are fixed again.
  EXPECT_EQ(count_of(r.out, "CONSTRAINED   Value = "), 2u) << r.out;
  EXPECT_NE(r.out.find("PARAMETER NUMBER   2 GAU 1 YCe CONSTRAINED   Value = "), std::string::npos);
  EXPECT_NE(r.out.find("PARAMETER NUMBER   5 GAU 1 2SD CONSTRAINED   Value = "), std::string::npos);
  // The mask came back with the parameters.
  EXPECT_EQ(r.out.find("      Number of masked elements =        0"), std::string::npos) << r.out;
}

TEST(FitMenu, ADamagedParameterFileIsRefused) {
  struct Case {
    const char* name;
    std::string file;
    const char* warning;
  };
  const Case cases[] = {
      {"a text file", std::string(2048, 'x'),
       "WARNING: This is not a Flexible File Format (FFF) file and cannot be read"},
      {"no such file", "", "WARNING: Error in opening file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> files = {{"g.mdl", gaussian_model()}};
    if (!c.file.empty()) files["bad.par"] = c.file;
    const VensoResult r = fit_run(level,
                                  "LOAD MODEL\ng.mdl\nSAVE MODEL\nbefore.mdl\nINPUT PARAMETERS\n"
                                  "FILE\nbad.par\nSAVE MODEL\nafter.mdl\nEXIT\n",
                                  files);
    // A refused parameter file stops the command stream.
    ASSERT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.out.find(c.warning), std::string::npos) << r.out;
    EXPECT_TRUE(r.exists("before.mdl"));
    EXPECT_FALSE(r.exists("after.mdl"));
  }
}

TEST(FitMenu, SetUpViewAndItsRangeRefusals) {
  // Run as at a terminal, because 1025, -1 and 0.05 are refused on purpose and the values after
  // them, 1024, 5 and 200, are the second answers. In a command stream the first refusal would end
  // the run. The two VIEW commands show the settings before and after.
  const VensoResult r = fit_run(level,
                                "SET UP\nVIEW\nDISPLAY FREQUENCY\n1025\n1024\nHALT CRITERION\n1\n"
                                "0.5\nREQUEST CONTINUATION\n-1\n5\nNUMBER ITERATIONS\n0.05\n"
                                "200\nVIEW\nEXIT\nEXIT\n",
                                {}, "", false);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(
                r.out,
                {"FITTING SETUP SUB-MENU: ENTER COMMAND [VIEW]",
                 "ACCURACY :   1.1000     (Average standard deviations per data point)",
                 "DISPLAY FREQUENCY :     10 (Frequency of graphical output)",
                 "HALT CRITERION : 0 (No halt criterion)",
                 "NUMBER ITERATIONS :   11.500     (Per unconstrained parameter)",
                 "User CONTINUATION 'prompts every    1 frames", "GRAPH FREQUENCY", "Must be within set limits",
                 "MAXIMUM GOOD FIT", "Must be within defined limits", "NUMBER PER PARAMETER",
                 "Must be within set limits", "DISPLAY FREQUENCY :   1024",
                 "HALT CRITERION : 1 (Upper limit on goodness of fit)",
                 "HALT VALUE :  0.50000     (Meaning defined by HALT CRITERION)",
                 "NUMBER ITERATIONS :   200.00     (Per unconstrained parameter)",
                 "User CONTINUATION 'prompts every    5 frames"}),
            17u)
      << r.out;
}

TEST(FitMenu, NormalisationOfColumnConstantData) {
  // Every column divided by its mean relative to the largest: the largest
  // column mean everywhere. EXCHANGE shows the memory.
  const VensoResult r = fit_run(columns, "NORMALISATION\nYES\nEXIT\n", {},
                                "EXCHANGE\nSTATISTICS\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"HORIZONTAL NORMALISATION"}), 1u) << r.out;
  const double largest = 1.0 + 31 * 0.25;
  std::ostringstream want;
  want << largest;
  // Only the first three characters, "8.7", are looked for, so the number of decimals and any
  // trailing zeros in the statistics do not matter.
  EXPECT_NE(r.out.find(want.str().substr(0, 3)), std::string::npos) << r.out;
}

TEST(FitMenu, SurfacePolynomialOfAConstantImage) {
  const VensoResult r = fit_run(level, "SURFACE POLYNOMIAL\n1\n1\nEXIT\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"POLYNOMIAL X ORDER", "POLYNOMIAL Y ORDER",
                                  "INFO: 2-D Chebyshev polynomial coefficients calculated",
                                  "INFO: RMS residual = "}),
            4u)
      << r.out;
}

TEST(FitMenu, TheToolsOfOtherSubsystemsAreReached) {
  struct Case {
    const char* name;
    // The command followed by an answer to each of its questions, blank lines included. The number
    // of lines must fit the questions exactly, as the sub-menu reads whatever is left over as
    // commands.
    std::string input;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"mask statistics", "MASK STATISTICS\n",
       {"INFO: Total number of elements in active data region =     1024",
        "      Number of masked elements =        0"}},
      {"mask colour", "SET MASK COLOUR\n\n", {"COLOUR FOR MASKED OFF ELEMENTS"}},
      {"mask to memory", "THRESHOLD MASKING\nYES\n5.0\nTRANSFER MASK TO MEMORY\n",
       {"DECISION THRESHOLD DATA VALUE", "Fit sub-menu: ENTER COMMAND [EXIT]"}},
      {"radial profile", "RADIAL PROFILE\n1.0\n16\n16\n",
       {"RADIAL PIXEL SPACING", "X-COORDINATE OF RADIAL SYMMETRY",
        "Fit sub-menu: ENTER COMMAND [EXIT]"}},
      {"powder diffraction", "POWDER DIFFRACTION\nNO\nNO\nNONE\nNO\n100\nNO\n",
       {"INFO: The current pixel coordinates for the beam centre = ",
        "CHANGE BEAM CENTRE AND/OR TILT VALUES", "Fit sub-menu: ENTER COMMAND [EXIT]"}},
      {"r/theta", "R/THETA RE-BINNING\nNO\nNO\nNONE\nNO\n\n\n\n\n",
       {"NUMBER OF AZIMUTH BINS", "Fit sub-menu: ENTER COMMAND [EXIT]"}},
      {"silicon calibration", "SILICON CALIBRATION\nSILICON\nCANCEL\n",
       {"Fit sub-menu: ENTER COMMAND [POWDER DIFFRACTION]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VensoResult r = fit_run(peak, c.input + "EXIT\n");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    // An answer too many would arrive at the sub-menu as a command and give this warning, so the
    // check also guards the scripted input against a change in the questions.
    EXPECT_EQ(r.out.find("WARNING: Unknown command"), std::string::npos) << r.out;
  }
}

TEST(FitMenu, TheBuiltInGeometryIsNotWrittenAsAMeasuredOne) {
  const VensoResult r = fit_run(level, "MASK STATISTICS\nEXIT\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The settings file is saved by the run itself. Nothing in this run enters a beam centre,
  // distance or wavelength, so their keys must be absent rather than filled with built-in values.
  const std::string defaults = r.file("~/.venso.def");
  EXPECT_EQ(defaults.find("X_BEAM_CENTRE"), std::string::npos) << defaults;
  EXPECT_EQ(defaults.find("SAMPLE_DISTANCE"), std::string::npos) << defaults;
  EXPECT_EQ(defaults.find("WAVELENGTH"), std::string::npos) << defaults;
}

}  // namespace

namespace {

TEST(FitMenu, TheMemoryIsDescribedOnlyWhenValuesWereWrittenIntoIt) {
  struct Case {
    const char* name;
    std::function<double(double, double)> image;
    std::string input;
    // Whether the command leaves data in the memory. Loading a model does not; making the model
    // image or fitting does.
    bool memory_defined;
  };
  const auto zero = [](double, double) { return 0.0; };
  std::string scale_zero = gaussian_model();
  // The 22 is the length of "SCALE_FACTORS(3) = 0.1". A zero scale for the height makes OPTIMISE
  // refuse before it writes a model image to the memory.
  scale_zero.replace(scale_zero.find("SCALE_FACTORS(3) = 0.1"), 22, "SCALE_FACTORS(3) = 0.0");
  const Case cases[] = {
      {"a normalisation", level, "NORMALISATION\nYES\n", true},
      {"an escape from the normalisation", level, "NORMALISATION\n\\\\\nYES\n", false},
      {"a refused normalisation (means of 0)", zero, "NORMALISATION\nYES\n", false},
      {"a model loaded", level, "LOAD MODEL\ng.mdl\n", false},
      {"a fit refused for a scale of 0", peak, "LOAD MODEL\nz.mdl\nOPTIMISE\n", false},
      {"a fit", peak, "LOAD MODEL\ng.mdl\nOPTIMISE\n", true},
      {"the model image", peak, "LOAD MODEL\ng.mdl\nMODEL\n", true},
      {"a surface", level, "SURFACE POLYNOMIAL\n0\n0\n", true},
      {"an escape from the surface orders", level, "SURFACE POLYNOMIAL\n\\\\\nYES\n", false},
      {"a graphical entry without a window", level, "INPUT PARAMETERS\nGRAPHICALLY\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ADD at the main menu needs data in the memory and so serves as the probe: it goes through
    // when the sub-menu wrote there and is refused otherwise.
    const VensoResult r = fit_run(c.image, c.input + "EXIT\n",
                                  {{"g.mdl", gaussian_model()}, {"z.mdl", scale_zero}}, "ADD\n");
    // ADD refused for want of the memory stops the command stream.
    EXPECT_EQ(r.exit_code, c.memory_defined ? 0 : 1) << r.out;
    const bool refused =
        r.out.find("WARNING: No data is stored in the memory at present") != std::string::npos;
    // The exit status alone could come from another stop, so the refusal text is checked as well,
    // in both directions.
    EXPECT_EQ(refused, !c.memory_defined) << r.out;
  }
}

}  // namespace

namespace {

// Shared by the writer below and the read-back in the last test; each closes the unit before it is
// opened again.
constexpr int test_unit = 41;

// A parameter file made item by item: the old kind stops before the
// polynomial domain; the other claims more results than the capacity.
std::string parameter_file(bool old_kind, int results) {
  // The process number keeps test programs running side by side from writing the same file. Calls
  // within one process reuse the name, which works because the file is removed before returning.
  const std::string name =
      ::testing::TempDir() + "fit_par_" + std::to_string(getpid()) + ".par";
  int opened = 1, status = st_good_value, r = 1;
  fio_open_recordfile(name, "WRITE", fff_record_length, test_unit, opened, status);
  // A plain bool array, since std::vector<bool> packs its bits and cannot hand out the bool
  // pointer the writer takes. Every element is set to true, meaning masked, so a load that takes
  // effect shows 1024 masked elements and one that does not leaves 0.
  std::unique_ptr<bool[]> m = std::make_unique<bool[]>(N * N);
  for (int i = 0; i < N * N; ++i) m[i] = true;
  io_fwrite_string(test_unit, "$FFF_START", "VENSO Parameter File", r, status);
  io_fwrite_string(test_unit, "$BIG_ENDIAN", "FALSE", r, status);
  io_fwrite_l1array(test_unit, "data_mask", N, N, 1, 1, N, N, m.get(), r, status);
  io_fwrite_integer(test_unit, "total_params", 6, r, status);
  io_fwrite_integer(test_unit, "number_features", 1, r, status);
  io_fwrite_integer(test_unit, "number_results", results, r, status);
  // The presence of x_min_poly is what sets the newer kind apart. The old kind keeps the mask and
  // the counts, so a reader that applied items before noticing the kind would leave a trace.
  if (!old_kind) {
    io_fwrite_real(test_unit, "x_min_poly", 0.5f, r, status);
    std::vector<float> values = {15.0f, 16.0f, 9.0f, 2.0f, 3.0f, 0.2f};
    std::vector<int> codes;
    std::vector<float> scales(6, 0.1f);
    // The same codes as in gaussian_model, 10601 to 60601, so that the six values are read as one
    // Gaussian.
    for (int i = 1; i <= 6; ++i) codes.push_back(i * 10000 + 601);
    std::vector<std::string> names = {"GAU 1 XCe", "GAU 1 YCe", "GAU 1 MAX",
                                      "GAU 1 1SD", "GAU 1 2SD", "GAU 1 ANG"};
    io_fwrite_rarray(test_unit, "parameter_values", 6, 1, 1, 1, 6, 1, values.data(), r, status);
    io_fwrite_iarray(test_unit, "parameter_descriptions", 6, 1, 1, 1, 6, 1, codes.data(), r,
                     status);
    io_fwrite_rarray(test_unit, "parameter_scales", 6, 1, 1, 1, 6, 1, scales.data(), r, status);
    io_fwrite_carray(test_unit, "parameter_names", 6, 1, 6, names, r, status);
    // One name for each claimed result, so the array really is as long as number_results says and
    // the excess reaches the reader as data, not as a mere count.
    std::vector<std::string> result_names(static_cast<std::size_t>(results), "GAU 1 INT");
    io_fwrite_carray(test_unit, "result_names", results, 1, results, result_names, r, status);
  }
  io_fwrite_string(test_unit, "$FFF_END", "End of parameter data", r, status);
  // Closed before the bytes are read back, so that everything written is in the file.
  fio_close_recordfile(test_unit);
  const std::string bytes = slurp(name);
  std::remove(name.c_str());
  return bytes;
}

TEST(FitMenu, AnOldParameterFileChangesNothing) {
  // The YES after the file name answers the question about resetting the status, which lets the
  // stream go on to the second save.
  const VensoResult r = fit_run(level,
                                "LOAD MODEL\ng.mdl\nSAVE MODEL\nbefore.mdl\nINPUT PARAMETERS\n"
                                "FILE\nold.par\nYES\nSAVE MODEL\nafter.mdl\nMASK STATISTICS\nEXIT\n",
                                {{"g.mdl", gaussian_model()}, {"old.par", parameter_file(true, 1)}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The old file masks all 1024 elements, so a count of 0 afterwards shows that its mask was not
  // taken over, just as the equal model files show that the parameters were not.
  EXPECT_EQ(find_in_order(r.out, {"ERROR: Old parameter file: not compatible with new polynomial "
                                  "fitting",
                                  "RESET \"status\"", "      Number of masked elements =        0"}),
            3u)
      << r.out;
  EXPECT_EQ(r.file("before.mdl"), r.file("after.mdl"));
}

TEST(FitMenu, ResultNamesBeyondTheCapacityAreCapped) {
  const VensoResult r = fit_run(
      level, "INPUT PARAMETERS\nFILE\nmany.par\nOUTPUT PARAMETERS\nout.par\nMASK STATISTICS\nEXIT\n",
      {{"many.par", parameter_file(false, 150)}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The full mask from the file is in force, so the load went through despite its 150 result
  // names.
  EXPECT_NE(r.out.find("      Number of masked elements =     1024"), std::string::npos) << r.out;
  ASSERT_TRUE(r.exists("out.par")) << r.out;
  // Started at values that a successful open and read must change, so a call that does nothing
  // cannot pass: 0 means success for both `opened` and `state`.
  int opened = 1, status = st_good_value, state = 1, results = -1;
  fio_open_recordfile(r.path("out.par"), "READ", fff_record_length, test_unit, opened, status);
  ASSERT_EQ(opened, 0);
  fio_fread_integer(test_unit, "number_results", state, results, status);
  fio_close_recordfile(test_unit);
  EXPECT_EQ(state, 0);
  // Of the 150 results claimed by the input, the program keeps and writes out 100, its capacity.
  EXPECT_EQ(results, 100);
}

}  // namespace
