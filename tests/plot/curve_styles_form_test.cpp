// The curve styles dialogue in its form mode, answered from the command
// stream as a macro answers forms: a label chooses a variable, the next line
// is its value, "O.K." or "CANCEL" ends the form.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gui/graphics_open.h"
#include "plot/colours.h"
#include "plot/curve_styles.h"
#include "plot_dialogues/style_dialogues.h"
#include "services/io_state.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/piped_stdin.h"

namespace {

struct CurveStylesForm : KernelTest {
  void SetUp() override {
    KernelTest::SetUp();
    open_active(1, 11);
    gs_def_graphics(status);
    gs_def_colours(status);
    ASSERT_EQ(status, st_good_value);
  }
  // Runs the form dialogue on the typed lines and prints the styles of
  // curves 4 to 7 and the status.
  std::string run(const std::string& typed) {
    return with_piped_stdin(typed, [&] {
      io_dbdb.inmacro = io_dbdb.stdin_commands = true;
      int s = st_good_value;
      gs_inp_curvestyles(true, s);
      for (int c = 4; c <= 7; ++c) {
        bool line = false, markers = false, errors = false;
        int type = 0, colour = 0, line_type = 0, line_colour = 0, interpolation = 0;
        float size = 0, width = 0;
        bool closed = false;
        int t = st_good_value;
        gs_inq_curvestyle(c, line, markers, errors, t);
        gs_inq_curvemarkers(c, type, colour, size, t);
        gs_inq_curveline(c, line_type, line_colour, width, closed, interpolation, t);
        std::printf("curve %d flags %d%d%d marker %d line type %d\n", c, line, markers, errors,
                    type, line_type);
      }
      std::printf("status %d\n", s);
    });
  }
};

TEST_F(CurveStylesForm, LastBelowFirstAsksAgainAndACancelKeepsTheFlags) {
  // Range 5..6 after a last curve below the first (the control form comes
  // again with the remembered range, 1..1); markers switched on; line type 3 and marker 7 accepted; the
  // error-box form cancelled: line and marker styles stay, the element
  // flags are not written, and curves outside the range keep their styles.
  const std::string out = run(
      "FIRST CURVE\n5\nLAST CURVE\n3\nDRAW MARKERS\nYES\nO.K.\n"
      "FIRST CURVE\n5\nLAST CURVE\n6\nO.K.\n"
      "LINE TYPE\n3\nO.K.\n"
      "MARKER\n7\nO.K.\n"
      "CANCEL\n");
  // The control form came twice: the last curve was asked twice.
  const std::size_t first_ask = out.find("Enter number of last curve");
  ASSERT_NE(first_ask, std::string::npos) << out;
  EXPECT_NE(out.find("Enter number of last curve", first_ask + 1), std::string::npos) << out;
  EXPECT_NE(out.find("curve 4 flags 101 marker 5 line type 1"), std::string::npos) << out;
  EXPECT_NE(out.find("curve 5 flags 101 marker 7 line type 3"), std::string::npos) << out;
  EXPECT_NE(out.find("curve 6 flags 101 marker 7 line type 3"), std::string::npos) << out;
  EXPECT_NE(out.find("curve 7 flags 101 marker 8 line type 1"), std::string::npos) << out;
  EXPECT_NE(out.find("status " + std::to_string(st_escape_value)), std::string::npos) << out;
}

TEST_F(CurveStylesForm, AcceptedFormsWriteTheFlagsOfTheRange) {
  // Curves 4..7: the line switched off, markers on (their form accepted as
  // shown), error boxes off.
  const std::string out = run(
      "FIRST CURVE\n4\nLAST CURVE\n7\nDRAW LINE\nNO\nDRAW MARKERS\nYES\nDRAW ERRORS\nNO\nO.K.\n"
      "MARKER\n9\nO.K.\n");
  for (int c = 4; c <= 7; ++c)
    EXPECT_NE(out.find("curve " + std::to_string(c) + " flags 010 marker 9"), std::string::npos)
        << out;
  EXPECT_NE(out.find("status " + std::to_string(st_good_value)), std::string::npos) << out;
  EXPECT_EQ(out.find("Enter style used for drawing lines"), std::string::npos) << out;
}

}  // namespace
