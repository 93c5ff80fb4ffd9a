// What a keyboard fit leaves for the scientist, driven through "FIT" with
// the graphics off: the error column against a closed form, the memory and
// the last sum of squares of the fitted values, a model of fixed values,
// pixels that are not finite, damaged model and parameter files, and the
// graphical choices offered without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/fff_records.h"
#include "formats/codecs/record_files.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/imageproc/image_fixture.h"

namespace {

// Runs the whole program on small images and judges it by what it prints and the files it leaves.
// A test builds an image and a model, as text from fo_model_file or as binary items from
// fo_parameter_file, and most of them hand both to fo_fit, which types the commands and returns
// the transcript with the image written last. fo_result and fo_last then read numbers back from
// that transcript, and fo_check_refusal holds the checks shared by the damaged files. The image
// side of 32 is repeated as text in the -dim32x32 argument and in the polynomial domain of 0.5 to
// 31.5, so these must change together.
constexpr int fo_n = 32;

// A repeatable deviate in -0.5..0.5 for pixel (x, y).
double fo_noise(int x, int y) {
  // Unsigned arithmetic wraps by definition, so a pixel gets the same deviate in every run and on
  // every platform. The tests depend on this: some compare printed digits that another noise
  // pattern could change.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^
                    static_cast<std::uint32_t>(y) * 19349663u ^ 0x9e3779b9u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // The low 24 bits over 2^24 give 0 up to just below 1, so the result runs from -0.5 inclusive to
  // just below 0.5.
  return (h & 0xffffff) / double(0x1000000) - 0.5;
}

// Pixels are numbered from 1 and `f` is called with the centre of the pixel: pixel (15, 18) is
// evaluated at (14.5, 17.5). Model positions are in the same coordinates, so a centre of 15.2 lies
// in pixel 16.
TestImage fo_image(const std::function<double(double, double)>& f) {
  TestImage im(fo_n, fo_n);
  im.fill([&](int x, int y) { return static_cast<float>(f(x - 0.5, y - 0.5)); });
  return im;
}

// Height 10 at (15.2, 16.7), widths 2 and 3, axis at 0.25 radians.
double fo_peak(double x, double y) {
  // The offsets are turned by the angle first, so that u runs along the first axis and v along the
  // second, each in units of its own width. The tests compare fitted values with 15.2, 16.7 and 10
  // written as literals; a change here must be made there too.
  const double dx = x - 15.2, dy = y - 16.7, a = 0.25;
  const double u = (dx * std::cos(a) + dy * std::sin(a)) / 2.0;
  const double v = (dy * std::cos(a) - dx * std::sin(a)) / 3.0;
  return 10.0 * std::exp(-0.5 * (u * u + v * v));
}

// One parameter of a text model file. The code is the parameter's place times 10000, plus its type
// times 100, plus its feature: 30601 is parameter 3 of a type 6 feature that is number 1. Value
// and scale are kept as text so that a test decides the exact characters in the file, such as
// 1.0E38.
struct FoParameter {
  const char* name;
  int code;
  std::string value;
  bool fixed;
  std::string scale;
  std::string label = "";  // the name, when it is made at run time
};

// An ordinal right-aligned in 2 characters, as the model's names hold it.
std::string fo_field(int n) { return (n < 10 ? " " : "") + std::to_string(n); }

std::string fo_model_file(const std::vector<FoParameter>& p, int features,
                          const std::string& head = "") {
  std::string m = "! VENSO Fit Model Parameter File\n \n" + head +
                  "NUMBER_OF_FUNCTIONS = " + std::to_string(features) + "\n" +
                  "NUMBER_OF_PARAMETERS = " + std::to_string(p.size()) + "\n";
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Indices in the file start at 1 and are written without padding, as in "(3)". The tests that
    // damage a file search for this spelling, while the program's own SAVE MODEL pads to "( 3)".
    const std::string at = "(" + std::to_string(i + 1) + ") = ";
    // A label, when there is one, replaces the name. It owns its text, which a name assembled at
    // run time needs because `name` is only a pointer.
    m += "PARAMETER_NAMES" + at + (p[i].label.empty() ? p[i].name : p[i].label) + "\n";
    m += "MODEL_PARAMETERS_INFO" + at + std::to_string(p[i].code) + "\n";
    m += "MODEL_PARAMETERS" + at + p[i].value + "\n";
    m += std::string("PARAMETER_CONSTRAINTS") + at + (p[i].fixed ? "True" : "False") + "\n";
    m += "SCALE_FACTORS" + at + p[i].scale + "\n";
  }
  return m;
}

// One 2-D Gaussian started off the peak.
std::string fo_gaussian(bool fixed = false) {
  // The start is near enough to fo_peak for the fit to reach it, yet differs from it in each of
  // the six values, so a fitted value cannot be mistaken for an unchanged one. `fixed` holds all
  // six at once; tests that hold a single parameter edit the text afterwards.
  return fo_model_file({{"GAU 1 XCe", 10601, "14.5", fixed, "0.1"},
                        {"GAU 1 YCe", 20601, "17.5", fixed, "0.1"},
                        {"GAU 1 MAX", 30601, "8.0", fixed, "0.1"},
                        {"GAU 1 1SD", 40601, "2.4", fixed, "0.1"},
                        {"GAU 1 2SD", 50601, "2.6", fixed, "0.1"},
                        {"GAU 1 ANG", 60601, "0.1", fixed, "0.01"}},
                       1);
}

// A constant background alone: the Chebyshev series of orders 0, 0 is a
// quarter of its coefficient.
std::string fo_level(const char* start) {
  // Being a quarter of its coefficient, a start of "1.0" is a level of 0.25, and a fitted level of
  // 5 needs a coefficient of 20. The domain runs from the centre of the first pixel, 0.5, to that
  // of the last, 31.5.
  return fo_model_file({{"PCH 0X 0Y", 12001, start, false, "0.1"}}, 1,
                       "X_ORDER = 0\nY_ORDER = 0\nX_MIN_POLY = 0.5\nY_MIN_POLY = 0.5\n"
                       "X_MAX_POLY = 31.5\nY_MAX_POLY = 31.5\n");
}

// "FIT" on the image with `commands` at the fit prompt, then `after` at the
// main prompt; the current data is written to out.vso at the end.
ImageRun fo_fit(const TestImage& image, const std::string& commands,
                const std::map<std::string, std::string>& files = {},
                const std::string& after = "", int exit_code = 0) {
  // The input is one stream in which each line answers the next prompt. `commands` must therefore
  // end with a newline and leave the program at the fit prompt, where the EXIT added here returns
  // to the main menu; `after` must end at the main prompt in the same way.
  VensoRun run;
  run.args = {"-nogr", "-com", "-dim32x32"};
  run.files = files;
  // Set after the copy of `files`, so the image given as argument wins over an entry of the same
  // name.
  run.files["in.vso"] = vso_bytes(image);
  // OUTPUT DATA writes whatever is the current data at that point. With "EXCHANGE\n" as `after`
  // the memory takes its place, and out.vso then holds the image of the fitted model instead of
  // the input.
  run.input = "INPUT DATA\n\nin.vso\nFIT\n" + commands + "EXIT\n" + after +
              "OUTPUT DATA\n\nout.vso\nEXIT\nYES\n";
  // The image starts empty and stays so when the run wrote no out.vso. Callers that read pixels
  // check its size first.
  ImageRun r{run_venso(run), TestImage()};
  // EXPECT and not ASSERT: a function that returns a value cannot use the ASSERT macros. The run
  // is returned even after a mismatch, so the caller's own checks still report.
  EXPECT_EQ(r.result.exit_code, exit_code) << r.result.out;
  if (r.result.exists("out.vso")) r.output = vso_image(r.result.file("out.vso"));
  return r;
}

// The value of a results line "NAME  value  error": value and error.
bool fo_result(const std::string& out, const std::string& name, double& value, double& error) {
  // The newline before the name ties the match to the start of a line, and the blank after it
  // keeps one name from matching the beginning of a longer one. The search runs from the end, so
  // the last table printed is the one read.
  const std::size_t at = out.rfind("\n" + name + " ");
  if (at == std::string::npos) return false;
  std::istringstream line(out.substr(at + 1 + name.size()));
  // False when either number cannot be read, for instance when a word stands in the error column.
  // The caller must not use value or error then.
  return static_cast<bool>(line >> value >> error);
}

// The number after the last `label`.
double fo_last(const std::string& out, const std::string& label) {
  // The label can be printed more than once in a run, and searching from the end gives the final
  // figure. strtod skips leading blanks and also accepts "nan" and "inf", which is why a caller
  // interested in a finite sum tests for that itself.
  const std::size_t at = out.rfind(label);
  if (at == std::string::npos) return -9.99e30;
  return std::strtod(out.c_str() + at + label.size(), nullptr);
}

TEST(FitOutcome, TheErrorOfAFittedLevelIsItsClosedForm) {
  // A level of 3.5 with repeatable noise of amplitude 0.2. The model is
  // c / 4 at every pixel: c = 4 mean, and its standard error is
  // 4 sqrt(SS / ((n - 1) n)) with SS the sum of squared deviations.
  const TestImage image = fo_image([](double x, double y) {
    // `f` receives pixel centres, so 14.5 is cut to 14. Each pixel keeps its own pair of whole
    // numbers and with it its own deviate. The factor 0.4 on a deviate of at most 0.5 in size
    // gives the 0.2 of the description.
    return 3.5 + 0.4 * fo_noise(static_cast<int>(x), static_cast<int>(y));
  });
  // Mean and squares are taken from the stored single-precision pixels and not from the formula,
  // so the expected values carry the same rounding as the data the program reads.
  double mean = 0.0;
  for (float v : image.data) mean += v;
  const double n = image.data.size();
  mean /= n;
  double ss = 0.0;
  for (float v : image.data) ss += (v - mean) * (v - mean);
  // The model changes by 1/4 for a unit change of c, so the sum of squared derivatives over n
  // pixels is n / 16. The variance of c is then SS / (n - 1) * 16 / n, whose root is this
  // expression. With noise spread evenly over 0.4 and n = 1024 it comes to about 0.014.
  const double want = 4.0 * std::sqrt(ss / ((n - 1.0) * n));

  const ImageRun r = fo_fit(image, "LOAD MODEL\nl.mdl\nOPTIMISE\nRESULTS\n", {{"l.mdl", fo_level("1.0")}});
  double value = 0.0, error = 0.0;
  ASSERT_TRUE(fo_result(r.result.out, "PCH 0X 0Y", value, error)) << r.result.out;
  // A level near 3.5 gives a coefficient near 14, printed as 1.40 with an exponent. The check of
  // the layout below looks for those digits, so it also rests on the noise being the same each
  // time: a slightly lower mean would print 1.39.
  EXPECT_NEAR(value, 4.0 * mean, 1e-4 * value);
  EXPECT_NEAR(error, want, 0.01 * want) << r.result.out;
  // The layout of the line is kept: name, value in 12, error in 9.
  EXPECT_NE(r.result.out.find("\nPCH 0X 0Y   1.40"), std::string::npos) << r.result.out;
}

TEST(FitOutcome, AnExactFitShowsErrorsOfZeroAndFixedParametersKeepZero) {
  // A noise-free level fitted exactly; the Gaussian fitted with its angle
  // held: the angle's error is 0, the others are small but not 0.
  const ImageRun level =
      fo_fit(fo_image([](double, double) { return 5.0; }), "LOAD MODEL\nl.mdl\nOPTIMISE\nRESULTS\n",
             {{"l.mdl", fo_level("1.0")}});
  // The error starts at 1.0 so that the comparison with 0 can be met only by a number read from
  // the line.
  double value = 0.0, error = 1.0;
  ASSERT_TRUE(fo_result(level.result.out, "PCH 0X 0Y", value, error)) << level.result.out;
  EXPECT_EQ(error, 0.0) << level.result.out;

  std::string held = fo_gaussian();
  // The 32 is the length of the text searched for. Should fo_model_file spell the line
  // differently, find returns npos and replace throws, so the test stops instead of running with
  // the angle free.
  held.replace(held.find("PARAMETER_CONSTRAINTS(6) = False"), 32, "PARAMETER_CONSTRAINTS(6) = True");
  const TestImage noisy = fo_image([](double x, double y) {
    return fo_peak(x, y) + 0.1 * fo_noise(static_cast<int>(x), static_cast<int>(y));
  });
  // The angle is held at its start of 0.1 while the peak was drawn at 0.25. The other five
  // parameters settle as well as they can around it, and their errors come from that misfit as
  // well as from the noise.
  const ImageRun peak = fo_fit(noisy, "LOAD MODEL\ng.mdl\nOPTIMISE\nRESULTS\n", {{"g.mdl", held}});
  ASSERT_TRUE(fo_result(peak.result.out, "GAU 1 ANG", value, error)) << peak.result.out;
  EXPECT_EQ(error, 0.0);
  ASSERT_TRUE(fo_result(peak.result.out, "GAU 1 XCe", value, error)) << peak.result.out;
  EXPECT_GT(error, 0.0);
  EXPECT_LT(error, 0.05);
}

// A level and one Gaussian, as the model builder scales them, the
// Gaussian started at (x, y) with the height and widths given.
std::vector<FoParameter> fo_level_gaussian(const std::string& x, const std::string& y,
                                           const std::string& width = "2.0", int feature = 2) {
  // The level is feature 1 and the first Gaussian feature 2, but names count the Gaussians alone:
  // feature 2 is "GAU 1" and feature 3 "GAU 2". The feature number goes into the codes and the
  // smaller ordinal into the labels.
  const std::string f = std::to_string(feature), g = "GAU" + fo_field(feature - 1);
  std::vector<FoParameter> p;
  // Only the call for feature 2 brings the level along. The list for feature 3 holds six Gaussian
  // parameters and can be appended to the first without giving the model a second background. A
  // coefficient of 8.0 is a level of 2, already the true one of fo_peak_on_level.
  if (feature == 2) p.push_back({"PCH 0X 0Y", 12001, "8.0", false, "0.2"});
  const char* tails[] = {" XCe", " YCe", " MAX", " 1SD", " 2SD", " ANG"};
  // `width` sets the first width alone; the second stays at 3.0.
  const std::string values[] = {x, y, "8.0", width, "3.0", "0.25"};
  const char* scales[] = {"1.0", "1.0", "2.0", "1.0", "1.0", "0.17"};
  for (int k = 0; k < 6; ++k)
    p.push_back({"", (k + 1) * 10000 + 600 + feature, values[k], false, scales[k]});
  // The last six entries are the Gaussian's, whether or not the level stands before them, so they
  // are counted from the end.
  for (int k = 0; k < 6; ++k) p[p.size() - 6 + k].label = g + tails[k];
  return p;
}

// A model with a background needs its orders and its polynomial domain, or the file is refused as
// damaged. Both orders are 0 here, which leaves a single coefficient.
std::string fo_level_head() {
  return "X_ORDER = 0\nY_ORDER = 0\nX_MIN_POLY = 0.5\nY_MIN_POLY = 0.5\n"
         "X_MAX_POLY = 31.5\nY_MAX_POLY = 31.5\n";
}

// The peak on a level of 2 with noise of amplitude 0.5.
double fo_peak_on_level(double x, double y) {
  // The deviate is at most 0.5 in size, so the noise stays within 0.25 either side, small beside
  // the height of 10.
  return 2.0 + fo_peak(x, y) + 0.5 * fo_noise(static_cast<int>(x), static_cast<int>(y));
}

// A fit can come to an end and still be worthless, because a feature has gone or because the data
// say nothing about a parameter. Each case must give its warnings in order, leave the loaded model
// unchanged and put nothing in the memory. The same commands are then run from a good start, which
// shows that the refusals come from the starts and not from the commands.
TEST(FitOutcome, AFitThatLosesAFeatureOrCannotDetermineAParameterIsNotMade) {
  struct Case {
    const char* name;
    std::vector<FoParameter> model;
    int features;
    std::vector<std::string> warnings;  // in order
  };
  // Two Gaussians of one place and shape, only their heights varied: the
  // data tell the sum of the heights, not how it is shared.
  std::vector<FoParameter> coincident = fo_level_gaussian("15.0", "16.5");
  // The list becomes the level, feature 2 and feature 3, 13 parameters in all, which is why the
  // case states three features.
  for (const FoParameter& p : fo_level_gaussian("15.0", "16.5", "2.0", 3)) coincident.push_back(p);
  // The level has its text in `name` and an empty label, so the length test leaves it free and
  // also keeps substr from throwing on a string that is too short. In "GAU 1 MAX" position 5 is
  // the blank before MAX; the labels with another ending are held. Three parameters stay free: the
  // level and the two heights.
  for (FoParameter& p : coincident) p.fixed = p.label.size() > 5 && p.label.substr(5) != " MAX";
  std::vector<FoParameter> spare = fo_level_gaussian("15.0", "16.5");
  // Of a third feature the model does not have.
  spare.push_back({"SPARE", 10603, "1.0", false, "0.1"});
  // Parameters are numbered through the whole list: the level is 1, the Gaussian 2 to 7 and the
  // spare one 8. XCe is therefore parameter 2 and the first width parameter 5. For the coincident
  // pair the expected text begins at " MAX)" because either of the two heights may be the one
  // named.
  const Case cases[] = {
      {"a start five widths off drives the height below 0", fo_level_gaussian("25.2", "16.7"), 2,
       {"WARNING: GAU 1 has height <= 0: it is not in the fitted model",
        "WARNING: A feature of the model vanished: the fit is not made"}},
      {"a centre beside the region", fo_level_gaussian("-3.0", "16.0"), 2,
       {"WARNING: GAU 1 has height <= 0: it is not in the fitted model",
        "WARNING: A feature of the model vanished: the fit is not made"}},
      {"a centre far outside the region", fo_level_gaussian("1000.0", "1000.0"), 2,
       {"WARNING: parameter 2 (GAU 1 XCe) is not determined by the data in the region",
        "WARNING: parameter 7 (GAU 1 ANG) is not determined by the data in the region",
        "WARNING: The data do not determine the model: the fit is not made"}},
      {"a width started at 1e38", fo_level_gaussian("15.2", "16.7", "1.0E38"), 2,
       {"WARNING: parameter 5 (GAU 1 1SD) is not determined by the data in the region",
        "WARNING: The data do not determine the model: the fit is not made"}},
      {"two coincident features", coincident, 3,
       {" MAX) is not determined by the data in the region",
        "WARNING: The data do not determine the model: the fit is not made"}},
      {"a parameter of no feature", spare, 2,
       {"WARNING: parameter 8 (SPARE) is not determined by the data in the region",
        "WARNING: The data do not determine the model: the fit is not made"}},
  };
  // The model is saved on both sides of OPTIMISE. Comparing the two files shows whether the fit
  // changed the values the model holds.
  const std::string steps = "LOAD MODEL\ng.mdl\nSAVE MODEL\nbefore.mdl\nOPTIMISE\nRESULTS\n"
                            "SAVE MODEL\nafter.mdl\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageRun r = fo_fit(fo_image(fo_peak_on_level), steps,
                              {{"g.mdl", fo_model_file(c.model, c.features, fo_level_head())}},
                              "EXCHANGE\n", 1);
    const std::string& out = r.result.out;
    // The problem warning and the sum of squares come before the reason, and RESULTS after it. Its
    // table still shows the values reached, but under a heading that says they are not in the
    // model.
    std::vector<std::string> said = {"WARNING: Problem fitting the model to the data",
                                     "INFO: Sum of squares = "};
    said.insert(said.end(), c.warnings.begin(), c.warnings.end());
    said.push_back("RESULTS");
    said.push_back("VALUES REACHED BY A FIT THAT FAILED: NOT IN THE MODEL");
    // find_in_order gives the number of texts found one after the other, so equality with the size
    // means that all were there and in this order.
    EXPECT_EQ(find_in_order(out, said), said.size()) << out;
    EXPECT_EQ(out.find("PARAMETERS OF FIT"), std::string::npos) << out;
    EXPECT_EQ(out.find("INFO: Elapse time"), std::string::npos) << out;
    EXPECT_NE(out.find(" undefined\n"), std::string::npos) << out;
    // The model keeps the values it was loaded with, and the memory is no
    // fit model: it stays undefined, so the stream stops at its output.
    ASSERT_TRUE(r.result.exists("before.mdl")) << out;
    // The files are compared as a whole, so a change in any saved value, and not just in the
    // parameter named by the warning, fails the case.
    EXPECT_EQ(r.result.file("before.mdl"), r.result.file("after.mdl")) << out;
    EXPECT_NE(out.find("EXCHANGE\nMain menu: ENTER COMMAND [IMAGE]:OUTPUT DATA\n"
                       "WARNING: No data exists at the moment"),
              std::string::npos)
        << out;
    EXPECT_FALSE(r.result.exists("out.vso")) << out;
  }
  // The same model from a start near the peak is a fit.
  const ImageRun r = fo_fit(fo_image(fo_peak_on_level), steps,
                            {{"g.mdl", fo_model_file(fo_level_gaussian("15.0", "16.5"), 2,
                                                     fo_level_head())}},
                            "EXCHANGE\n");
  const std::string& out = r.result.out;
  // The good start must raise no warning at all, so that none of the conditions above is triggered
  // by a normal fit of noisy data.
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  EXPECT_EQ(find_in_order(out, {"INFO: Elapse time", "PARAMETERS OF FIT",
                                "Errors assume equal variances of all data values (unweighted fit)"}),
            3u)
      << out;
  EXPECT_NE(r.result.file("before.mdl"), r.result.file("after.mdl")) << out;
  // The title tells the model image from the input. It shows that EXCHANGE found a defined memory,
  // which is exactly what the refused fits must not leave.
  EXPECT_EQ(r.output.title.substr(0, 9), "FIT MODEL") << out;
}

TEST(FitOutcome, TheMemoryAndTheLastSumOfSquaresAreThoseOfTheFittedValues) {
  // A flat image of 5.0 fitted exactly by a level: the memory holds 5.0
  // everywhere and the sum of squares printed last is that of the fit.
  const ImageRun r = fo_fit(fo_image([](double, double) { return 5.0; }),
                            "LOAD MODEL\nl.mdl\nOPTIMISE\n", {{"l.mdl", fo_level("1.0")}},
                            "EXCHANGE\n");
  // Checked first because an output that was not written is an empty image, and the loop over its
  // pixels would then pass without testing one.
  ASSERT_EQ(r.output.nx, fo_n) << r.result.out;
  EXPECT_EQ(r.output.title.substr(0, 9), "FIT MODEL");
  for (float v : r.output.data) ASSERT_NEAR(v, 5.0f, 1e-5f) << r.result.out;
  EXPECT_LT(fo_last(r.result.out, "INFO: Sum of squares = "), 1e-6) << r.result.out;
}

TEST(FitOutcome, AModelOfFixedValuesGivesItsResultsAndItsImage) {
  // Every parameter held: the results of the values as they are, the
  // elapsed time and the model image in the memory.
  const ImageRun r = fo_fit(fo_image(fo_peak), "LOAD MODEL\ng.mdl\nOPTIMISE\nRESULTS\n",
                            {{"g.mdl", fo_gaussian(true)}}, "EXCHANGE\n");
  // With no free parameter there is nothing to vary, yet the fit must count as made: the start
  // value 14.5 is printed unchanged with an error of 0.
  const std::string& out = r.result.out;
  EXPECT_EQ(out.find("RESULTS MUST BE DEFINED"), std::string::npos) << out;
  EXPECT_EQ(find_in_order(out, {"INFO: Elapse time = ", "PARAMETERS OF FIT",
                                "GAU 1 XCe   1.45000E+01  0.00E+00"}),
            3u)
      << out;
  ASSERT_EQ(r.output.nx, fo_n) << out;
  // Pixel (15, 18) has its centre at (14.5, 17.5), exactly the start centre, so its value is the
  // height itself whatever the widths and the angle are.
  EXPECT_EQ(r.output.title.substr(0, 9), "FIT MODEL");
  // The model of the start values: height 8 at (14.5, 17.5).
  EXPECT_NEAR(r.output.v(15, 18), 8.0f, 0.01f);
}

// The image has no noise, so with the one bad pixel left out the fit must still reach the peak's
// own values. The cases put the bad pixel both where the model is almost 0 and where it is large,
// since a wrong treatment could go unnoticed far from the peak.
TEST(FitOutcome, PixelsThatAreNotFiniteTakeNoPartInTheFit) {
  struct Case {
    const char* name;
    float value;
    int x, y;  // the pixel replaced
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"NaN far from the peak", std::numeric_limits<float>::quiet_NaN(), 2, 30},
      {"NaN on the peak", std::numeric_limits<float>::quiet_NaN(), 16, 17},
      {"+Inf far from the peak", inf, 30, 3},
      {"+Inf near the peak", inf, 18, 19},
      {"-Inf far from the peak", -inf, 3, 3},
      {"-Inf near the peak", -inf, 14, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestImage image = fo_image(fo_peak);
    // The pixel is replaced after the image is drawn. At (16, 17), for instance, the peak is about
    // 9.9 high: a NaN counted as 0 there would leave a residual of that size and pull the centre
    // and the height away.
    image.v(c.x, c.y) = c.value;
    const ImageRun r =
        fo_fit(image, "LOAD MODEL\ng.mdl\nOPTIMISE\nRESULTS\n", {{"g.mdl", fo_gaussian()}});
    const std::string& out = r.result.out;
    EXPECT_EQ(out.find("WARNING: Problem fitting"), std::string::npos) << out;
    const double ss = fo_last(out, "INFO: Sum of squares = ");
    // A single pixel that is not finite would make the whole sum NaN or infinite if it were
    // counted. What is left of the sum here is rounding.
    EXPECT_TRUE(std::isfinite(ss) && ss < 1e-3) << out;
    double value = 0.0, error = 0.0;
    ASSERT_TRUE(fo_result(out, "GAU 1 XCe", value, error)) << out;
    EXPECT_NEAR(value, 15.2, 1e-3) << out;
    ASSERT_TRUE(fo_result(out, "GAU 1 YCe", value, error)) << out;
    EXPECT_NEAR(value, 16.7, 1e-3) << out;
    ASSERT_TRUE(fo_result(out, "GAU 1 MAX", value, error)) << out;
    EXPECT_NEAR(value, 10.0, 1e-2) << out;
  }
}

TEST(FitOutcome, AFitWhoseSumOfSquaresIsNotFiniteIsReportedAsFailed) {
  // A start height beyond the single-precision range: every evaluation
  // overflows, and the fit is reported as failed, with no results.
  std::string huge = fo_gaussian();
  // 1.0E38 is below the largest float, about 3.4E38, so the file still loads; 1e39 would be
  // refused as not finite. Its square, 1e76, is far outside the range of a float.
  huge.replace(huge.find("MODEL_PARAMETERS(3) = 8.0"), 25, "MODEL_PARAMETERS(3) = 1.0E38");
  // The scale is raised with the value, so that a step in the height is not lost in the rounding
  // of a number of that size.
  huge.replace(huge.find("SCALE_FACTORS(3) = 0.1"), 22, "SCALE_FACTORS(3) = 1.0E37");
  const ImageRun r = fo_fit(fo_image(fo_peak), "LOAD MODEL\ng.mdl\nOPTIMISE\nRESULTS\n",
                            {{"g.mdl", huge}});
  const std::string& out = r.result.out;
  EXPECT_NE(out.find("WARNING: Problem fitting the model to the data"), std::string::npos) << out;
  // RESULTS after this failure finds nothing to show and says so. This differs from a fit refused
  // for its model, whose reached values are still listed under their own heading.
  EXPECT_NE(out.find("RESULTS MUST BE DEFINED USING \"OPTIMISE\""), std::string::npos) << out;
  EXPECT_EQ(out.find("PARAMETERS OF FIT"), std::string::npos) << out;
  EXPECT_EQ(out.find("RESET \"status\""), std::string::npos) << out;
}

// A damaged file offered after a model was saved is refused, and stops the
// command stream: the earlier model is not saved again under the new name,
// nor fitted.
struct FoDamaged {
  const char* name;
  std::string file;
  // Searched for as one piece. A warning of two lines is written with the newline inside it, so
  // the second line must follow the first directly.
  std::string warning;
};

// `load` is the command sequence that offers the file named bad, by LOAD MODEL for text or by
// INPUT PARAMETERS for binary files. A good model is loaded and saved before it, and the same save
// and an OPTIMISE follow it. What is missing after the run then shows where the stream stopped.
// The run must end with exit code 1.
void fo_check_refusal(const FoDamaged& c, const std::string& load) {
  SCOPED_TRACE(c.name);
  const ImageRun r = fo_fit(fo_image(fo_peak),
                            "LOAD MODEL\ng.mdl\nSAVE MODEL\nbefore.mdl\n" + load +
                                "SAVE MODEL\nafter.mdl\nOPTIMISE\n",
                            {{"g.mdl", fo_gaussian()}, {"bad", c.file}}, "", 1);
  const std::string& out = r.result.out;
  EXPECT_NE(out.find(c.warning), std::string::npos) << out;
  // The words before " file" are left out, so that one check serves both kinds of file.
  EXPECT_NE(out.find(" file not loaded: bad"), std::string::npos) << out;
  EXPECT_NE(out.find("The command stream is stopped"), std::string::npos) << out;
  EXPECT_EQ(out.find("RESET \"status\""), std::string::npos) << out;
  // A damaged file must be told apart from one of another kind or of an older layout, so these two
  // messages must not appear beside the real reason.
  EXPECT_EQ(out.find("File is not a VENSO model parameter file"), std::string::npos) << out;
  EXPECT_EQ(out.find("Old parameter file"), std::string::npos) << out;
  // Without this the missing after.mdl would prove nothing: the stream might have stopped before
  // the damaged file was offered.
  ASSERT_TRUE(r.result.exists("before.mdl")) << out;
  EXPECT_FALSE(r.result.exists("after.mdl")) << out;
  EXPECT_EQ(out.find("INFO: Number of function calls = "), std::string::npos) << out;
}

TEST(FitOutcome, ADamagedModelFileIsRefusedWithOneMessage) {
  auto with = [](const std::string& from, const std::string& to) {
    std::string m = fo_gaussian();
    m.replace(m.find(from), from.size(), to);
    return m;
  };
  // The values sit at or beyond a limit that the warning states. Equal ends of the domain are
  // refused, not only reversed ones. Orders 9 and 9 are each allowed, but (9 + 1) * (9 + 1) = 100
  // coefficients are one too many for the two digits that a code has for them. The count of 249 is
  // refused for itself, although the file holds just six parameters.
  const FoDamaged cases[] = {
      {"no iterations", with("NUMBER_OF_FUNCTIONS", "ITERATIONS_PER_PARAMETER = 0\nNUMBER_OF_FUNCTIONS"),
       "WARNING: ITERATIONS_PER_PARAMETER of the model file is not within 0.1 to 200"},
      {"iterations below the least",
       with("NUMBER_OF_FUNCTIONS", "ITERATIONS_PER_PARAMETER = 0.05\nNUMBER_OF_FUNCTIONS"),
       "WARNING: ITERATIONS_PER_PARAMETER of the model file is not within 0.1 to 200"},
      {"iterations too many", with("NUMBER_OF_FUNCTIONS", "ITERATIONS_PER_PARAMETER = 1E9\nNUMBER_OF_FUNCTIONS"),
       "WARNING: ITERATIONS_PER_PARAMETER of the model file is not within 0.1 to 200"},
      {"a negative accuracy", with("NUMBER_OF_FUNCTIONS", "ALPHA = -1.0\nNUMBER_OF_FUNCTIONS"),
       "WARNING: ALPHA of the model file is not within 1e-07 to 100"},
      {"an empty polynomial domain",
       with("NUMBER_OF_FUNCTIONS", "X_MIN_POLY = 5.0\nX_MAX_POLY = 5.0\nNUMBER_OF_FUNCTIONS"),
       "WARNING: X_MIN_POLY of the model file is not below X_MAX_POLY"},
      {"the lowest feature code", with("INFO(3) = 30601", "INFO(3) = -2147483648"),
       "WARNING: MODEL_PARAMETERS_INFO( 3) of the model file is not within 0 to 99999999"},
      {"a code of nine digits", with("INFO(3) = 30601", "INFO(3) = 100030601"),
       "WARNING: MODEL_PARAMETERS_INFO( 3) of the model file is not within 0 to 99999999"},
      {"more parameters than the capacity",
       with("NUMBER_OF_PARAMETERS = 6", "NUMBER_OF_PARAMETERS = 249"),
       "WARNING: The model is not loaded: 249 parameters: at most 200"},
      {"an order beyond 39", with("NUMBER_OF_FUNCTIONS", "X_ORDER = 45\nNUMBER_OF_FUNCTIONS"),
       "WARNING: The model is not loaded: X order 45: at most 39"},
      {"more coefficients than one feature holds",
       with("NUMBER_OF_FUNCTIONS", "X_ORDER = 9\nY_ORDER = 9\nNUMBER_OF_FUNCTIONS"),
       "WARNING: The model is not loaded: 100 background coefficients: at most 99"},
      {"more features than the codes number",
       with("NUMBER_OF_FUNCTIONS = 1", "NUMBER_OF_FUNCTIONS = 100"),
       "WARNING: The model is not loaded: 100 features: at most 99"},
  };
  for (const FoDamaged& c : cases) fo_check_refusal(c, "LOAD MODEL\nbad\n");
}

TEST(FitOutcome, AModelFileWithAValueMissingOrNotConvertedIsRefused) {
  // fo_gaussian(): line 3 NUMBER_OF_FUNCTIONS, 4 NUMBER_OF_PARAMETERS, then
  // five lines a parameter from line 5; parameter 3's value on line 17, and
  // the last line 34.
  auto damaged = [](int line) {
    // The expected first line of the warning; the detail goes on a second line of its own.
    return "WARNING: The model file is damaged (line " + std::to_string(line) +
           "): the model is not loaded";
  };
  const std::string value = "MODEL_PARAMETERS(3) = 8.0";
  struct Row {
    const char* name;
    std::string from, to;  // the line changed
    int line;
    std::string detail;    // the second line of the warning
  };
  const std::string real = ": not a finite number";
  const Row rows[] = {
      {"not a number", value, "MODEL_PARAMETERS(3) = NaN", 17, "MODEL_PARAMETERS(3) = NaN" + real},
      {"infinite", value, "MODEL_PARAMETERS(3) = Inf", 17, "MODEL_PARAMETERS(3) = Inf" + real},
      {"beyond a real", value, "MODEL_PARAMETERS(3) = 1e39", 17,
       "MODEL_PARAMETERS(3) = 1e39" + real},
      {"a word", value, "MODEL_PARAMETERS(3) = abc", 17, "MODEL_PARAMETERS(3) = abc" + real},
      {"a decimal comma", value, "MODEL_PARAMETERS(3) = 1,5", 17,
       "MODEL_PARAMETERS(3) = 1,5" + real},
      {"an empty value", value, "MODEL_PARAMETERS(3) = ", 17, "MODEL_PARAMETERS(3) =" + real},
      {"a number and more", value, "MODEL_PARAMETERS(3) = 15.0 junk", 17,
       "MODEL_PARAMETERS(3) = 15.0 junk" + real},
      {"a scale that is a word", "SCALE_FACTORS(3) = 0.1", "SCALE_FACTORS(3) = abc", 19,
       "SCALE_FACTORS(3) = abc" + real},
      {"a code with a point", "INFO(3) = 30601", "INFO(3) = 30601.0", 16,
       "MODEL_PARAMETERS_INFO(3) = 30601.0: not a whole number"},
      {"a constraint of neither", "CONSTRAINTS(3) = False", "CONSTRAINTS(3) = Maybe", 18,
       "PARAMETER_CONSTRAINTS(3) = Maybe: neither True nor False"},
      {"a shape key that is a word", "NUMBER_OF_FUNCTIONS", "X_ORDER = one\nNUMBER_OF_FUNCTIONS", 3,
       "X_ORDER = one: not a whole number"},
      {"a weighting of neither", "NUMBER_OF_FUNCTIONS",
       "WEIGHTED_FIT = Sometimes\nNUMBER_OF_FUNCTIONS", 3,
       "WEIGHTED_FIT = Sometimes: neither True nor False"},
      {"a value line missing", value + "\n", "", 33, "MODEL_PARAMETERS( 3) is missing"},
      {"a name line missing", "PARAMETER_NAMES(2) = GAU 1 YCe\n", "", 33,
       "PARAMETER_NAMES( 2) is missing"},
      {"a constraint line missing", "PARAMETER_CONSTRAINTS(6) = False\n", "", 33,
       "PARAMETER_CONSTRAINTS( 6) is missing"},
      {"no count of parameters", "NUMBER_OF_PARAMETERS = 6\n", "", 33,
       "NUMBER_OF_PARAMETERS is missing"},
      // Every line of the file names a key it knows, once, and an index of
      // a parameter it holds.
      {"an index given twice", "SCALE_FACTORS(3) = 0.1",
       "SCALE_FACTORS(3) = 0.1\nMODEL_PARAMETERS(3) = 9.0", 20,
       "MODEL_PARAMETERS(3) = 9.0: given twice (first on line 17)"},
      {"a shape key given twice", "NUMBER_OF_PARAMETERS = 6",
       "NUMBER_OF_PARAMETERS = 6\nNUMBER_OF_FUNCTIONS = 1", 5,
       "NUMBER_OF_FUNCTIONS = 1: given twice (first on line 3)"},
      {"an index of 0", value, "MODEL_PARAMETERS(0) = 8.0", 17,
       "MODEL_PARAMETERS(0) = 8.0: index not within 1 to the number of parameters"},
      {"a negative index", value, "MODEL_PARAMETERS(-3) = 8.0", 17,
       "MODEL_PARAMETERS(-3) = 8.0: index not within 1 to the number of parameters"},
      {"no index", value, "MODEL_PARAMETERS = 8.0", 17,
       "MODEL_PARAMETERS = 8.0: index not within 1 to the number of parameters"},
      {"an index beyond the capacity", value, "MODEL_PARAMETERS(201) = 8.0", 17,
       "MODEL_PARAMETERS(201) = 8.0: index not within 1 to the number of parameters"},
      {"an index above the count", "SCALE_FACTORS(6) = 0.01",
       "SCALE_FACTORS(6) = 0.01\nMODEL_PARAMETERS(7) = 1.0", 35,
       "MODEL_PARAMETERS( 7): index above NUMBER_OF_PARAMETERS (6)"},
      {"a key the file does not know", value, value + "\nMODEL_PARAMETER(3) = 8.0", 18,
       "MODEL_PARAMETER(3) = 8.0: not a key of a model file"},
      {"a key of no index given one", "NUMBER_OF_FUNCTIONS = 1", "NUMBER_OF_FUNCTIONS(1) = 1", 3,
       "NUMBER_OF_FUNCTIONS(1) = 1: a key of no index given one"},
      {"a key that cannot be read", value, "MODEL_PARAMETERS(3 = 8.0", 17,
       "MODEL_PARAMETERS(3 = 8.0: not a line of a model file"},
  };
  for (const Row& r : rows) {
    // Each row starts from a fresh sound file, so it has one kind of damage and the line numbers
    // are not shifted by the row before.
    std::string file = fo_gaussian();
    file.replace(file.find(r.from), r.from.size(), r.to);
    // The detail is indented by nine blanks, the width of "WARNING: ", and the newline that closes
    // it means that no further text may follow on that line.
    fo_check_refusal({r.name, file, damaged(r.line) + "\n         " + r.detail + "\n"},
                     "LOAD MODEL\nbad\n");
  }
  // A background needs its domain: the file ends at line 11 without it.
  fo_check_refusal({"a background without its domain",
                    fo_model_file({{"PCH 0X 0Y", 12001, "1.0", false, "0.1"}}, 1,
                                  "X_ORDER = 0\nY_ORDER = 0\n"),
                    damaged(11) + "\n         X_MIN_POLY is missing\n"},
                   "LOAD MODEL\nbad\n");
}

TEST(FitOutcome, AModelIsBuiltFromItsFileAloneWithLogicalsOfAnyCase) {
  struct Row {
    const char* name;
    std::string weighting, constraint;
    // SAVE MODEL writes True or False whatever spelling was read, so the accepted spellings can be
    // checked through the saved file.
    const char* weighted, *held;  // as SAVE MODEL writes them
  };
  const Row rows[] = {
      {"capitals", "TRUE", "TRUE", "True", "True"},
      {"small letters", "true", "false", "True", "False"},
      {"as written", "False", "True", "False", "True"},
      {"single letters", "F", "T", "False", "True"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string m = fo_gaussian();
    m.replace(m.find("PARAMETER_CONSTRAINTS(4) = False"), 32, "PARAMETER_CONSTRAINTS(4) = " + row.constraint);
    // The 19 is the length of the key, which is put back after the new line.
    m.replace(m.find("NUMBER_OF_FUNCTIONS"), 19, "WEIGHTED_FIT = " + row.weighting + "\nNUMBER_OF_FUNCTIONS");
    // The model loaded first has its own weighting, iterations and
    // parameter 4: none of them passes to the second.
    std::string first = fo_gaussian();
    // The first model has both logicals True. The rows that ask for False are thus the ones that
    // would show a value carried over from it; the iterations are checked in each row.
    first.replace(first.find("NUMBER_OF_FUNCTIONS"), 19,
                  "WEIGHTED_FIT = True\nITERATIONS_PER_PARAMETER = 20.0\nNUMBER_OF_FUNCTIONS");
    first.replace(first.find("PARAMETER_CONSTRAINTS(4) = False"), 32, "PARAMETER_CONSTRAINTS(4) = True");
    const ImageRun r = fo_fit(fo_image(fo_peak), "LOAD MODEL\nfirst\nLOAD MODEL\nm\nSAVE MODEL\nout.mdl\n",
                              {{"first", first}, {"m", m}});
    const std::string saved = r.result.file("out.mdl");
    EXPECT_EQ(r.result.out.find("WARNING"), std::string::npos) << r.result.out;
    EXPECT_NE(saved.find(std::string("WEIGHTED_FIT = ") + row.weighted + "\n"), std::string::npos)
        << saved;
    // The saved index is padded to two characters, unlike the one in the file that was read.
    EXPECT_NE(saved.find(std::string("PARAMETER_CONSTRAINTS( 4) = ") + row.held + "\n"),
              std::string::npos)
        << saved;
    // The second model states no iterations, so it must get the default of 11.5 and not the 20.0
    // of the model loaded before it.
    EXPECT_NE(saved.find("ITERATIONS_PER_PARAMETER =   11.500    \n"), std::string::npos) << saved;
  }
}

TEST(FitOutcome, TheResultsSayWhereTheErrorsComeFrom) {
  struct Row {
    const char* name;
    // Whether the program is started with -var. The weighting the model asks for is a separate
    // choice, and the errors come from the variances only when both are given.
    bool variances;
    const char* weighting;
    const char* said;
  };
  const Row rows[] = {
      {"unweighted", true, "False", "Errors assume equal variances of all data values (unweighted fit)"},
      {"weighted", true, "True", "Errors from the variances of the data values (weighted fit)"},
      {"weighting asked without variances", false, "True",
       "Errors assume equal variances of all data values (unweighted fit)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestImage image = fo_image(fo_peak_on_level);
    // The variances take the values 0.04, 0.05 and 0.06 in turn. They are all above 0, and
    // unequal, so a weighted fit is not simply the unweighted one again.
    image.fill_variances([](int x, int y) { return 0.04f + 0.01f * ((x + y) % 3); });
    std::string model = fo_model_file(fo_level_gaussian("15.0", "16.5"), 2,
                                      fo_level_head() + "WEIGHTED_FIT = " + row.weighting + "\n");
    VensoRun run;
    run.args = {"-nogr", "-com", "-dim32x32"};
    // The image is given its variances in each row; the argument alone separates the second row
    // from the third. The run is put together here because fo_fit passes a set list of arguments.
    if (row.variances) run.args.push_back("-var");
    run.files = {{"in.vso", vso_bytes(image)}, {"g.mdl", model}};
    run.input = "INPUT DATA\n\nin.vso\nFIT\nLOAD MODEL\ng.mdl\nOPTIMISE\nRESULTS\nEXIT\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    // The newlines inside the expected texts require whole lines, in the order of heading, origin
    // of the errors and column titles.
    EXPECT_EQ(find_in_order(r.out, {"PARAMETERS OF FIT\n", std::string(row.said) + "\n",
                                    "No Quantity  Value      Error"}),
              3u)
        << r.out;
  }
}

// A parameter file of one 2-D Gaussian written item by item; `damage`
// changes what a damaged file of each kind has.
enum class FoPar {
  // Each value other than the first names a single departure from the sound file, so a refusal can
  // be traced to one cause. results_named is the exception among the variants: it is consistent
  // and must load.
  sound, short_scales, cut_short, iterations, code, too_many, count_above, count_below,
  results_unnamed, results_short, results_named, unknown_item, item_twice
};

// Writes the items with the program's own record routines, reads the finished file back as bytes
// and removes it. The caller passes those bytes to a run under a name of its own. The order of the
// items matters, as the tests expect damage at a record number counted from the start of the file.
std::string fo_parameter_file(FoPar damage) {
  constexpr int unit = 43;
  const std::string name = image_fixture::scratch_path("damaged.par");
  int opened = 1, status = st_good_value, r = 1;
  fio_open_recordfile(name, "WRITE", fff_record_length, unit, opened, status);
  // make_unique sets the elements of an array to false, so no pixel is masked.
  std::unique_ptr<bool[]> mask = std::make_unique<bool[]>(fo_n * fo_n);
  io_fwrite_string(unit, "$FFF_START", "VENSO Parameter File", r, status);
  io_fwrite_string(unit, "$BIG_ENDIAN", "FALSE", r, status);
  io_fwrite_l1array(unit, "data_mask", fo_n, fo_n, 1, 1, fo_n, fo_n, mask.get(), r, status);
  // The count of 249 agrees with the arrays written below, which leaves the limit of 200 as the
  // one thing wrong. The counts of 7 and 5 lie on either side of the six parameters the arrays
  // hold.
  const int stated = damage == FoPar::too_many      ? 249
                     : damage == FoPar::count_above ? 7
                     : damage == FoPar::count_below ? 5
                                                    : 6;
  io_fwrite_integer(unit, "total_params", stated, r, status);
  io_fwrite_integer(unit, "number_features", 1, r, status);
  // Placed directly after the two counts, so the extra item, or the repeated one of the next line,
  // begins at record 7, the number quoted in the warnings.
  if (damage == FoPar::unknown_item) io_fwrite_integer(unit, "number_limits", 2, r, status);
  if (damage == FoPar::item_twice) io_fwrite_integer(unit, "number_features", 2, r, status);
  // Three results are stated in all three variants. They differ in the names written further down:
  // none, two or three.
  const bool results = damage == FoPar::results_unnamed || damage == FoPar::results_short ||
                       damage == FoPar::results_named;
  io_fwrite_integer(unit, "number_results", results ? 3 : 0, r, status);
  io_fwrite_real(unit, "x_min_poly", 0.5f, r, status);
  io_fwrite_real(unit, "x_max_poly", 31.5f, r, status);
  io_fwrite_real(unit, "iters_per_param",
                 damage == FoPar::iterations ? std::numeric_limits<float>::quiet_NaN() : 11.5f, r,
                 status);
  std::vector<float> values = {15.0f, 16.0f, 9.0f, 2.0f, 3.0f, 0.2f};
  std::vector<int> codes;
  // Gives 10601 to 60601, the same codes that fo_gaussian writes as text.
  for (int i = 1; i <= 6; ++i) codes.push_back(i * 10000 + 601);
  // The lowest int is formed by a subtraction because 2147483648 does not fit an int, so its
  // negative cannot be written as an int literal.
  if (damage == FoPar::code) codes[2] = -2147483647 - 1;
  std::vector<std::string> names = {"GAU 1 XCe", "GAU 1 YCe", "GAU 1 MAX",
                                    "GAU 1 1SD", "GAU 1 2SD", "GAU 1 ANG"};
  // 249 parameters: the Gaussian's six then more of a feature 2.
  if (damage == FoPar::too_many)
    for (int i = 7; i <= 249; ++i) {
      values.push_back(1.0f);
      codes.push_back(10602);
      names.push_back("SPARE");
    }
  const int n = static_cast<int>(values.size());
  const std::vector<float> scales(values.size(), 0.1f);
  io_fwrite_rarray(unit, "parameter_values", n, 1, 1, 1, n, 1, values.data(), r, status);
  io_fwrite_iarray(unit, "parameter_descriptions", n, 1, 1, 1, n, 1, codes.data(), r, status);
  // The array keeps its full size n in memory and only its first three elements are written, so
  // the file holds scales for half of the parameters.
  const int scale_count = damage == FoPar::short_scales ? 3 : n;
  io_fwrite_rarray(unit, "parameter_scales", n, 1, 1, 1, scale_count, 1, scales.data(), r, status);
  io_fwrite_carray(unit, "parameter_names", n, 1, n, names, r, status);
  const std::vector<std::string> result_names = {"AREA 1", "AREA 2", "AREA 3"};
  // For results_unnamed the item is left out altogether, which the program must count as 0 names.
  if (damage == FoPar::results_short || damage == FoPar::results_named)
    io_fwrite_carray(unit, "result_names", 3, 1, damage == FoPar::results_short ? 2 : 3,
                     result_names, r, status);
  io_fwrite_string(unit, "$FFF_END", "End of parameter data", r, status);
  // Closed before it is read back, so that the bytes below are those of the complete file.
  fio_close_recordfile(unit);
  std::string bytes = image_fixture::file_bytes(name);
  std::remove(name.c_str());
  // Cut in the middle of the items after the polynomial domain.
  if (damage == FoPar::cut_short) bytes.resize(bytes.size() / 2 / 512 * 512 + 100);
  return bytes;
}

TEST(FitOutcome, ADamagedParameterFileIsRefusedAndCalledSo) {
  const FoDamaged cases[] = {
      {"arrays of different lengths", fo_parameter_file(FoPar::short_scales),
       "WARNING: The parameter file is damaged: the model is not loaded"},
      {"a file cut short", fo_parameter_file(FoPar::cut_short),
       "WARNING: The parameter file is damaged: the model is not loaded"},
      {"iterations not a number", fo_parameter_file(FoPar::iterations),
       "WARNING: The parameter file is damaged: the model is not loaded"},
      {"the lowest feature code", fo_parameter_file(FoPar::code),
       "WARNING: The parameter file is damaged: the model is not loaded"},
      {"more parameters than the fit takes", fo_parameter_file(FoPar::too_many),
       "WARNING: The model is not loaded: 249 parameters: at most 200"},
      // Counts the file states that its arrays do not hold, one above and
      // one below.
      {"a parameter count above the arrays", fo_parameter_file(FoPar::count_above),
       "WARNING: The file states 7 parameters but its parameter arrays hold 6\n"
       "WARNING: The parameter file is damaged: the model is not loaded"},
      {"a parameter count below the arrays", fo_parameter_file(FoPar::count_below),
       "WARNING: The file states 5 parameters but its parameter arrays hold 6\n"
       "WARNING: The parameter file is damaged: the model is not loaded"},
      {"results stated and none named", fo_parameter_file(FoPar::results_unnamed),
       "WARNING: The file states 3 results but names 0\n"
       "WARNING: The parameter file is damaged: the model is not loaded"},
      {"fewer result names than results", fo_parameter_file(FoPar::results_short),
       "WARNING: The file states 3 results but names 2\n"
       "WARNING: The parameter file is damaged: the model is not loaded"},
      // Items after the counts, at record 7 (start, byte order, the mask
      // header and its one record of 32 x 32 logicals, two counts).
      {"an item no parameter file holds", fo_parameter_file(FoPar::unknown_item),
       "WARNING: Item \"number_limits\" at record 7 is not an item of a parameter file\n"
       "WARNING: The parameter file is damaged: the model is not loaded"},
      {"an item given twice", fo_parameter_file(FoPar::item_twice),
       "WARNING: Item \"number_features\" at record 7 is given twice (first at record 6)\n"
       "WARNING: The parameter file is damaged: the model is not loaded"},
  };
  for (const FoDamaged& c : cases) {
    // FILE answers the question for the input method and the next line gives the name.
    fo_check_refusal(c, "INPUT PARAMETERS\nFILE\nbad\n");
  }
  // The sound file of the same making loads.
  const ImageRun r = fo_fit(fo_image(fo_peak), "INPUT PARAMETERS\nFILE\ngood\nOPTIMISE\nRESULTS\n",
                            {{"good", fo_parameter_file(FoPar::sound)}});
  // The file starts the centre at 15.0, so 1.5200 can come only from a fit that started from the
  // loaded values and reached the peak at 15.2.
  EXPECT_NE(r.result.out.find("GAU 1 XCe   1.5200"), std::string::npos) << r.result.out;
  // So does one whose stated result count its names meet.
  const ImageRun named = fo_fit(fo_image(fo_peak), "INPUT PARAMETERS\nFILE\ngood\nOPTIMISE\n",
                                {{"good", fo_parameter_file(FoPar::results_named)}});
  EXPECT_EQ(named.result.out.find("damaged"), std::string::npos) << named.result.out;
  // The count of function calls shows that OPTIMISE ran on the loaded model, which the absence of
  // the word "damaged" alone would not.
  EXPECT_NE(named.result.out.find("INFO: Number of function calls = "), std::string::npos)
      << named.result.out;
}

TEST(FitOutcome, AModelWithoutParametersIsRefusedAtOptimise) {
  // A file that states 0 parameters and holds none is consistent, so it loads and is refused only
  // at OPTIMISE. Unlike a damaged file, this does not stop the stream: the run ends with exit code
  // 0, and MASK STATISTICS is there to show that the next command is still carried out.
  const ImageRun r = fo_fit(fo_image(fo_peak), "LOAD MODEL\ne.mdl\nOPTIMISE\nMASK STATISTICS\n",
                            {{"e.mdl", fo_model_file({}, 0)}});
  const std::string& out = r.result.out;
  EXPECT_NE(out.find("WARNING: The model has no parameter to fit"), std::string::npos) << out;
  EXPECT_EQ(out.find("RESET \"status\""), std::string::npos) << out;
  // The next line of the stream reaches the menu.
  EXPECT_NE(out.find("INFO: Total number of elements in active data region"), std::string::npos)
      << out;
}

TEST(FitOutcome, SaveModelSaysWhenItCannotOpenItsFile) {
  // The model not saved is a loss: the run ends with status 2.
  const ImageRun r = fo_fit(fo_image(fo_peak), "LOAD MODEL\ng.mdl\nSAVE MODEL\nno/such/dir/m.mdl\n",
                            {{"g.mdl", fo_gaussian()}}, "", 2);
  EXPECT_NE(r.result.out.find("WARNING: Output file not written: no/such/dir/m.mdl (no such "
                              "folder); no file was written"),
            std::string::npos)
      << r.result.out;
}

TEST(FitOutcome, NormalisationDividesTheVariancesByTheProfileSquared) {
  // Columns of level 1 + x / 8 with variances 2 + x / 16: the profile of a
  // column is its level over the largest, the value becomes the largest
  // level, the variance (2 + x / 16) / p^2.
  TestImage image(fo_n, fo_n);
  // Column 8 as an example: its level is 2 and the largest, in column 32, is 5, so p = 0.4. The
  // value becomes 2 / 0.4 = 5 and the variance 2.5 / 0.16 = 15.625.
  image.fill([](int x, int) { return 1.0f + x / 8.0f; });
  image.fill_variances([](int x, int) { return 2.0f + x / 16.0f; });
  VensoRun run;
  run.args = {"-nogr", "-com", "-dim32x32", "-var"};
  run.files["in.vso"] = vso_bytes(image);
  // NORMALISATION leaves its result in the memory, so EXCHANGE is needed before OUTPUT DATA to
  // write that image and not the input.
  run.input = "INPUT DATA\n\nin.vso\nFIT\nNORMALISATION\nYES\nEXIT\nEXCHANGE\n"
              "OUTPUT DATA\n\nout.vso\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const TestImage out = vso_image(r.file("out.vso"));
  ASSERT_EQ(out.nx, fo_n) << r.out;
  // Stops the test when the output carries no variances, since the loop below reads them.
  ASSERT_TRUE(out.has_variances) << r.out;
  const double largest = 1.0 + fo_n / 8.0;
  // The input does not change along a column, so every seventh row is enough, while each column
  // has a profile value of its own and is tested.
  for (int y = 1; y <= fo_n; y += 7)
    for (int x = 1; x <= fo_n; ++x) {
      const double p = (1.0 + x / 8.0) / largest;
      EXPECT_NEAR(out.v(x, y), largest, 1e-4 * largest) << x;
      EXPECT_NEAR(out.var(x, y), (2.0 + x / 16.0) / (p * p), 1e-4 * (2.0 + x / 16.0) / (p * p))
          << x;
    }
}

TEST(FitOutcome, GraphicalInputIsNotOfferedWithoutAWindow) {
  // The second asks the file venso.par, which does not exist: a refused
  // load, which stops the command stream.
  const ImageRun r = fo_fit(fo_image(fo_peak),
                            "INPUT PARAMETERS\nGRAPHICALLY\nINPUT PARAMETERS\n\n\n", {}, "", 1);
  const std::string& out = r.result.out;
  EXPECT_NE(out.find("Input method [FILE]"), std::string::npos) << out;
  EXPECT_EQ(out.find("Input method [GRAPHICALLY]"), std::string::npos) << out;
  // Counted, not merely searched for: the explicit GRAPHICALLY must be answered once, and the
  // second INPUT PARAMETERS, where blank lines take the defaults, must not bring the message
  // again. That holds only if the default method offered is FILE.
  std::size_t said = 0;
  for (std::size_t at = out.find("needs the graphics window"); at != std::string::npos;
       at = out.find("needs the graphics window", at + 1))
    ++said;
  EXPECT_EQ(said, 1u) << out;
  EXPECT_EQ(out.find("is not open"), std::string::npos) << out;
}

}  // namespace
