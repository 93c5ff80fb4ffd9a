// RESULTS at a terminal while the commands come from the command stream or
// a macro: a table longer than a page runs to its end, and the next
// command is read as a command, not taken as the pager's key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/harness.h"
#include "tests/imageproc/image_fixture.h"
#include "tests/support/pty_run.h"

namespace {

// Two Gaussians on a level: 13 parameters and 2 results, 20 lines.
std::string frt_model() {
  std::string m = "! VENSO Fit Model Parameter File\n \nX_ORDER = 0\nY_ORDER = 0\n"
                  "X_MIN_POLY = 0.5\nY_MIN_POLY = 0.5\nX_MAX_POLY = 31.5\nY_MAX_POLY = 31.5\n"
                  "NUMBER_OF_FUNCTIONS = 3\nNUMBER_OF_PARAMETERS = 13\n";
  // Six entries per Gaussian, in the same order as the columns of values, since the loop below
  // uses one index k for both.
  const char* tails[] = {" XCe", " YCe", " MAX", " 1SD", " 2SD", " ANG"};
  const char* values[2][6] = {{"9.0", "10.0", "8.0", "2.0", "3.0", "0.0"},
                              {"22.0", "21.0", "6.0", "2.0", "3.0", "0.0"}};
  int i = 0;
  // Each call advances the shared index i once, so entries number from 1 and the five keyed lines
  // of one parameter carry the same index. The total must equal NUMBER_OF_PARAMETERS: 1 + 2 * 6 =
  // 13.
  auto put = [&](const std::string& name, int code, const std::string& value) {
    const std::string at = "(" + std::to_string(++i) + ") = ";
    m += "PARAMETER_NAMES" + at + name + "\nMODEL_PARAMETERS_INFO" + at + std::to_string(code) +
         "\nMODEL_PARAMETERS" + at + value + "\nPARAMETER_CONSTRAINTS" + at +
         "False\nSCALE_FACTORS" + at + "0.5\n";
  };
  put("PCH 0X 0Y", 12001, "4.0");
  // The code changes with both k and g: g = 0, k = 0 gives 10602, and g = 1, k = 5 gives 60603.
  for (int g = 0; g < 2; ++g)
    for (int k = 0; k < 6; ++k)
      put("GAU " + std::to_string(g + 1) + tails[k], (k + 1) * 10000 + 600 + g + 2, values[g][k]);
  return m;
}

// The peaks lie slightly off the model's starting centres, 9.3 against 9.0 for example, and the
// level is 1.0 against 4.0, so the optimiser has something to move.
TestImage frt_image() {
  TestImage image(32, 32);
  image.fill([](int x, int y) {
    auto peak = [&](double x0, double y0, double h) {
      // Index 1 maps to 0.5 and index 32 to 31.5, matching the X and Y limits written in the
      // model.
      const double dx = x - 0.5 - x0, dy = y - 0.5 - y0;
      return h * std::exp(-0.5 * (dx * dx / 4.0 + dy * dy / 9.0));
    };
    // The last term is a repeatable ripple from 0 to 0.08, so the model can't match the data
    // exactly.
    return static_cast<float>(1.0 + peak(9.3, 10.2, 8.0) + peak(21.7, 20.6, 6.0) +
                              0.02 * ((x * 7 + y * 3) % 5));
  });
  return image;
}

class FitResultsAtTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so this has to be a writable array.
    char work[] = "/tmp/venso_frt_work_XXXXXX";
    ASSERT_NE(mkdtemp(work), nullptr);
    work_ = work;
    std::ofstream(work_ + "/in.vso", std::ios::binary) << vso_bytes(frt_image());
    std::ofstream(work_ + "/g.mdl") << frt_model();
  }
  void TearDown() override { std::filesystem::remove_all(work_); }
  PtyResult run(const char* option, const std::vector<PtyStep>& steps) {
    const std::string work = work_;
    return run_in_pty(
        [work, option] {
          if (chdir(work.c_str()) != 0) return 127;
          setenv("HOME", work.c_str(), 1);
          unsetenv("DISPLAY");
          // execl returns only on failure, so the 127 below reports a program that couldn't be
          // started.
          execl(venso_binary(), venso_binary(), "-nogr", "-dim32x32", option,
                static_cast<char*>(nullptr));
          return 127;
        },
        steps, std::chrono::seconds(60));
  }
  std::string work_;
};

// SAVE MODEL follows RESULTS directly, so after.mdl shows that the command after the table was
// obeyed.
const std::string frt_fit = "INPUT DATA\n\nin.vso\nFIT\nLOAD MODEL\ng.mdl\nOPTIMISE\nRESULTS\n"
                            "SAVE MODEL\nafter.mdl\nEXIT\nEXIT\nYES\n";

TEST_F(FitResultsAtTerminal, TheCommandStreamIsNotPaged) {
  // The whole stream typed at once, as a pipe would give it.
  const PtyResult r = run("-com", {{"Main menu: ENTER COMMAND", frt_fit, 0}});
  EXPECT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("(This is NOT more)"), std::string::npos) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"PARAMETERS OF FIT", "GAU 2 ANG", "SAVE MODEL"}), 3u) << r.out;
  EXPECT_TRUE(std::filesystem::exists(work_ + "/after.mdl")) << r.out;
}

TEST_F(FitResultsAtTerminal, AMacroIsNotPaged) {
  // The search matches the second EXIT, the one followed by YES. The macro keeps the first EXIT,
  // and the final exit is typed at the terminal.
  std::ofstream(work_ + "/fit.mac") << frt_fit.substr(0, frt_fit.find("EXIT\nYES"));
  // The empty step types nothing; it waits for after.mdl to appear before the next prompt is
  // looked for.
  const PtyResult r = run("-key", {{"Main menu: ENTER COMMAND", "MACRO\rfit.mac\r", 0},
                                   {"after.mdl", "", 0},
                                   {"Main menu: ENTER COMMAND", "EXIT\r", 0},
                                   {"CONFIRM EXIT", "YES\r", 0}});
  EXPECT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.out.find("(This is NOT more)"), std::string::npos) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"PARAMETERS OF FIT", "GAU 2 ANG", "SAVE MODEL"}), 3u) << r.out;
  EXPECT_TRUE(std::filesystem::exists(work_ + "/after.mdl")) << r.out;
}

}  // namespace
