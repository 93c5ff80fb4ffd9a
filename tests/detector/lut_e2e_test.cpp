// The look-up table commands of the keyboard "CALIBRATION" sub-menu, driven
// through the venso binary.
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

// Drives the look-up table commands of the venso binary on a 16 by 16 image of random values:
// build, correct, store and load, and the refusals when a table or function is absent.
// calibration() packs the image, a spline of zero distortion and the scripted answers into one
// VensoRun. The tests then look for the expected messages in order in the printed output, and two
// of them read the written image back and compare it with a second call of image_values().
constexpr int N = 16;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A new generator with a fixed seed in each call repeats the same values, so a test can call this
// again for its expected data. Values start at 1, which keeps the relative tolerance used later
// above zero.
std::vector<float> image_values() {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> d(1.0f, 1000.0f);
  std::vector<float> v(N * N);
  for (float& x : v) x = d(rng);
  return v;
}

std::string image_file() {
  std::vector<float> x(N), y(N), values = image_values();
  for (int i = 0; i < N; ++i) x[i] = y[i] = i + 0.5f;
  // The process id keeps test processes that run side by side from overwriting each other's file
  // before it is read back.
  const std::string name = ::testing::TempDir() + "lut_image_" + std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, N, N, 1, 1, N, N, x.data(), y.data(), values.data(), nullptr,
                       "grid image", "X", "Y", "Z", false, 1e-4f, 1e-4f, retstat, status);
  const std::string bytes = slurp(name);
  std::remove(name.c_str());
  return bytes;
}

// The title goes in as the set's starting title and comes back as the one after the read. A
// missing file, a failed read or a size other than 16 by 16 gives an empty vector, so callers
// check the size before they index.
std::vector<float> read_image(const VensoResult& r, const std::string& name, std::string& title) {
  if (!r.exists(name)) return {};
  OwnedSet s(N, N, false, -1.0f);
  s.set.title = title;
  int status = st_good_value;
  const int retstat = read_venso(r.path(name), s.set, status);
  title = s.set.title;
  if (retstat != 0 || s.set.xnumdat != N || s.set.ynumdat != N) return {};
  return s.data;
}

// The function of no distortion over 0..16 x 0..16.
std::string zero_spline() {
  const std::string zero = " 0.0000000E+00", w = " 0.1600000E+02";
  // Eight knots, four at 0 and four at 16, clamp a cubic spline with no inner knots. That leaves 8
  // - 4 = 4 coefficients each way, hence the 16 written below.
  const std::string knots = zero + zero + zero + zero + w + "\n" + w + w + w + "\n";
  std::string c;
  for (int i = 0; i < 16; ++i) c += zero + ((i % 5 == 4 || i == 15) ? "\n" : "");
  return "SPATIAL DISTORTION SPLINE INTERPOLATION COEFFICIENTS\n\n  VALID REGION\n" + zero +
         zero + w + w + "\n\n  GRID SPACING, X-PIXEL SIZE, Y-PIXEL SIZE\n" +
         " 0.5000000E+04 0.1000000E+03 0.1000000E+03\n\n  X-DISTORTION\n     8     8\n" + knots +
         knots + c + "\n  Y-DISTORTION\n     8     8\n" + knots + knots + c;
}

// The commands start inside the CALIBRATION sub-menu and must bring their own way out of it and of
// the program. zero.spline lies beside the image in every run but counts for nothing until INPUT
// SPATIAL FUNCTION names it, which the refusal cases rely on.
VensoRun calibration(const std::string& commands) {
  VensoRun run;
  run.args = {"-nogr", "-dim16x16"};
  run.files["image.vso"] = image_file();
  run.files["zero.spline"] = zero_spline();
  run.input = "INPUT DATA\n\nimage.vso\nCALIBRATION\n" + commands;
  return run;
}

// Build, correct, store (without flat field), load: the fast correction
// reproduces the data, the file is the exact 761 bytes, and loading it
// offers FAST CORRECTION again.
TEST(LookUpTableCommands, BuildCorrectStoreAndLoad) {
  // The empty answer after LOAD LOOK-UP TABLE takes the offered name, table.dclt. The corrected
  // image lands in the memory array, so EXCHANGE has to come before OUTPUT DATA.
  VensoResult r = run_venso(calibration(
      "INPUT SPATIAL FUNCTION\nzero.spline\nLOOK-UP TABLE (SPATIAL DISTORTION)\n"
      "FAST CORRECTION\n\nSTORE LOOK-UP TABLE\ntable.dclt\nNO\nLOAD LOOK-UP TABLE\n\n"
      "FAST CORRECTION\n\nEXIT\nNO\nEXCHANGE\nOUTPUT DATA\n\nout.vso\nEXIT\nYES\n"));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"ENTER COMMAND [SPATIAL CORRECTION]",
                                  "INFO: Starting to create spatial distortion look-up table",
                                  "INFO: Time for creation of LUT = ",
                                  "ENTER COMMAND [EXIT]",
                                  "INFO: The corrected pixel dimension in X is     100.0000 microns",
                                  "OVER-LOADED PIXEL VALUE",
                                  "NOTE: Corrected data is in the \"memory\" array.",
                                  "OUTPUT FILE NAME",
                                  "STORE INVERSE NORMALISED FLAT-FIELD RESPONSE (MUST BE PRESENT)",
                                  "INPUT FILE NAME [table.dclt]",
                                  "ENTER COMMAND [FAST CORRECTION]",
                                  "INFO: Time for correction = "}),
            12u)
      << r.out;
  ASSERT_TRUE(r.exists("table.dclt")) << r.out;
  // 248 bytes of header, 2 for the first pixel's shift, 255 for the shifts of the other pixels and
  // 256 fraction masks.
  EXPECT_EQ(r.file("table.dclt").size(), 761u);
  std::string title;
  const std::vector<float> out = read_image(r, "out.vso", title), in = image_values();
  ASSERT_EQ(out.size(), in.size()) << r.out;
  // The allowance grows with the value: 0.002 at 1000, 0.000002 at 1.
  for (std::size_t k = 0; k < in.size(); ++k) EXPECT_NEAR(out[k], in[k], 2e-6f * in[k]) << k;
  // Loading the table named the data, and the correction keeps the name.
  EXPECT_EQ(title, "Inverse Flat-Field Response Image");
}

// A table loaded back names the current data as the inverse flat-field
// response, whether or not it was stored with the flat field; only a stored
// flat field gives the data new values (here the image itself, to the
// 16 bits it was stored with).
TEST(LookUpTableCommands, LoadedTableNamesTheDataAndAFlatFieldGivesTheValues) {
  struct Case {
    const char* name;
    const char* store_flat_field;
    float tolerance;
  };
  // Values below 1000 held in 16 bits have steps of at most 1000 / 65535, about 0.015, the
  // allowance with a flat field. Without one the data must come back exactly.
  const Case cases[] = {
      {"with the flat field", "YES", 1000.0f / 65535.0f},
      {"without the flat field", "NO", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VensoResult r = run_venso(calibration(
        "INPUT SPATIAL FUNCTION\nzero.spline\nLOOK-UP TABLE (SPATIAL DISTORTION)\n"
        "STORE LOOK-UP TABLE\ntable.dclt\n" + std::string(c.store_flat_field) +
        "\nLOAD LOOK-UP TABLE\ntable.dclt\nEXIT\nNO\nOUTPUT DATA\n\nloaded.vso\nEXIT\nYES\n"));
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::string title;
    const std::vector<float> out = read_image(r, "loaded.vso", title), in = image_values();
    ASSERT_EQ(out.size(), in.size()) << r.out;
    EXPECT_EQ(title, "Inverse Flat-Field Response Image");
    for (std::size_t k = 0; k < in.size(); ++k) EXPECT_NEAR(out[k], in[k], c.tolerance) << k;
  }
}

TEST(LookUpTableCommands, RefusalsWithoutATableOrFunction) {
  // The first three cases also give text that would show the command going ahead, and it must be
  // absent. The last case runs FAST CORRECTION after the failed load to show that no table came
  // from it.
  const std::vector<VensoCase> cases = {
      {"fast correction without a table", {"-nogr", "-dim16x16"},
       "FAST CORRECTION\nEXIT\nNO\nEXIT\nYES\n",
       {"WARNING: No spatial distortion look-up table is defined, you must use",
        "         \"LOOK-UP TABLE (SPATIAL DISTORTION)\" or", "         \"LOAD LOOK-UP TABLE\"",
        "[LOOK-UP TABLE (SPATIAL DISTORTION)]"},
       {"OVER-LOADED PIXEL VALUE"}},
      {"store without a table", {"-nogr", "-dim16x16"}, "STORE LOOK-UP TABLE\nEXIT\nNO\nEXIT\nYES\n",
       {"WARNING: No spatial distortion look-up table is defined, you must use",
        "         \"LOOK-UP TABLE(SPATIAL DISTORTION)\"",
        "[LOOK-UP TABLE (SPATIAL DISTORTION)]"},
       {"OUTPUT FILE NAME"}},
      {"build without a function", {"-nogr", "-dim16x16"},
       "LOOK-UP TABLE (SPATIAL DISTORTION)\nEXIT\nNO\nEXIT\nYES\n",
       {"WARNING: No spatial calibration function exists present, you must \"FIT GRID\"",
        "ENTER COMMAND [EXIT]"},
       {"INFO: Starting to create"}},
      {"load of a file that is not there", {"-nogr", "-dim16x16"},
       "LOAD LOOK-UP TABLE\nabsent.dclt\nFAST CORRECTION\nEXIT\nNO\nEXIT\nYES\n",
       {"WARNING: Error in opening file:", "absent.dclt", "ENTER COMMAND [FAST CORRECTION]",
        "WARNING: No spatial distortion look-up table is defined"},
       {}},
  };
  for (const VensoCase& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run = calibration(c.input);
    VensoResult r = run_venso(run);
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    for (const std::string& absent : c.expect_absent)
      EXPECT_EQ(r.out.find(absent), std::string::npos) << absent << "\n" << r.out;
  }
}

}  // namespace
