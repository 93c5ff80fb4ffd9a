// The 3-D surface viewer, its style menu and the DISPLAY menu's views in
// venso's window on a virtual X server of the test's own, with the choices
// and answers typed into the command stream. The viewer's angles and
// limits are read from the defaults its prompts offer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/gui/x_session.h"

namespace {

const std::string peak_image = "CREATE DATA\n24\n18\nGAUSSIAN\n12\n9\n1000\n0\n4\n4\n";

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// The defaults offered by the prompt, in the order the prompt came.
std::vector<double> defaults_of(const std::string& out, const std::string& prompt) {
  std::vector<double> values;
  for (std::size_t at = out.find(prompt); at != std::string::npos;
       at = out.find(prompt, at + 1)) {
    // A line that names the question (a refused answer's) is no prompt.
    if (at > 0 && out[at - 1] == '"') continue;
    // The default follows the prompt and its range, maybe on the next line.
    const std::size_t open = out.find('[', at);
    if (open == std::string::npos) continue;
    values.push_back(std::strtod(out.c_str() + open + 1, nullptr));
  }
  return values;
}

class SurfaceViewer : public XSessionTest {
 protected:
  VensoResult run(const std::string& input) {
    VensoRun r;
    r.args = {"-key", "-dim24x18", "-com"};
    r.input = peak_image + input + "EXIT\nYES\n";
    r.env["DISPLAY"] = server->name();
    r.timeout = std::chrono::seconds(120);
    return run_venso(r);
  }
};

TEST_F(SurfaceViewer, AnglesTurnAndAreHeldWithinTheirRanges) {
  std::string rotations;
  for (int k = 0; k < 36; ++k) rotations += "+ROT.\n";
  const VensoResult r = run("3-D SURFACE PLOT\n" + rotations +
                            "ANGLE\n\n\nANGLE\n0\n80\n-ROT.\n+ELEV.\n+ELEV.\nANGLE\n\n\n"
                            "ANGLE\n-400\nO.K.\nO.K.\n45\n30\nEXIT\n");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::vector<double> longitude = defaults_of(r.out, "VIEW ROTATION ANGLE");
  const std::vector<double> elevation = defaults_of(r.out, "VIEW ELEVATION ANGLE");
  ASSERT_GE(longitude.size(), 3u) << r.out;
  ASSERT_GE(elevation.size(), 3u) << r.out;
  EXPECT_NEAR(longitude[0], 30.0, 1e-3) << "36 steps of 10 degrees come back to the start";
  EXPECT_NEAR(elevation[0], 60.0, 1e-3);
  EXPECT_NEAR(longitude[2], 350.0, 1e-3) << "-ROT. from 0 gives 350";
  EXPECT_NEAR(elevation[2], 90.0, 1e-3) << "+ELEV. from 80 stops at 90";
  // -400 is refused by the prompt (its error and help lines acknowledged),
  // which asks again with the same default: the stream's next number.
  ASSERT_GE(longitude.size(), 5u) << r.out;
  EXPECT_NEAR(longitude[3], longitude[4], 1e-6);
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
}

TEST_F(SurfaceViewer, NormalModeGetsItsResolutionBackOnALaterEntry) {
  // FAST sets the 3-D limit to 50 and stays after EXIT; NORMAL on the next
  // entry brings back the 200 of normal mode, not the 50 it found.
  const VensoResult r = run(
      "3-D SURFACE PLOT\nFAST\nSTYLE\nLIMITS\n\n\nEXIT\nEXIT\n"
      "3-D SURFACE PLOT\nNORMAL\nSTYLE\nLIMITS\n\n\nEXIT\nEXIT\n");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::vector<double> limits = defaults_of(r.out, "MAXIMUM OUTPUT DIMENSION");
  ASSERT_EQ(limits.size(), 2u) << r.out;
  EXPECT_EQ(limits[0], 50.0);
  EXPECT_EQ(limits[1], 200.0);
}

TEST_F(SurfaceViewer, StyleTogglesTakeTheirOtherForm) {
  struct Case {
    const char* name;
    std::string choices;
    bool refused;  // a choice named an item the menu no longer shows
  };
  const Case cases[] = {
      {"lines are off at first, fill on", "LINES\nNO LINES\nNO FILL\nFILL\n", false},
      {"an item chosen twice is gone the second time", "TOP IMAGE\nTOP IMAGE\n", true},
      {"two choices of a toggle give back its first form",
       "AXES\nNO AXES\nAXES\nLOW IMAGE\nNO LOWER\nLOW IMAGE\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VensoResult r = run("3-D SURFACE PLOT\nSTYLE\n" + c.choices + "EXIT\nEXIT\n");
    // A refused choice stops the command stream.
    EXPECT_EQ(r.exit_code, c.refused ? 1 : 0) << r.out;
    const bool refused =
        r.out.find("WARNING: Entered text does not correspond") != std::string::npos;
    EXPECT_EQ(refused, c.refused) << r.out;
    EXPECT_EQ(r.out.find("is not a choice of this menu: TOP IMAGE") != std::string::npos,
              c.refused)
        << r.out;
  }
}

TEST_F(SurfaceViewer, PrintWritesTheSurfaceIntoAFileOfItsOwn) {
  const VensoResult r = run("3-D SURFACE PLOT\n+ROT.\nPRINT\nsurface.ps\nEXIT\n");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  ASSERT_TRUE(r.exists("surface.ps")) << r.out;
  const std::string ps = r.file("surface.ps");
  EXPECT_EQ(count_of(ps, "showpage"), 1u);
  EXPECT_NE(ps.find("% End of PostScript file"), std::string::npos);
  EXPECT_NE(r.out.find("INFO: Finished writing graphics file"), std::string::npos) << r.out;
}

TEST_F(SurfaceViewer, TheDisplayMenuShowsViewsAndPrintsTheLastOne) {
  struct Case {
    const char* name;
    std::string choices;
    std::vector<std::string> expect;
  };
  const std::string enter = "GUI\nPOWDER DIFFRACTION (2-D)\nDISPLAY\n";
  const std::string leave = "EXIT\nEXIT\nEXIT MENU\n";
  const Case cases[] = {
      {"a contour plot waits in its own menu and prints from it",
       "CONTOUR PLOT\nPRINT\ncontour.ps\nEXIT\n", {"INFO: Finished writing graphics file"}},
      {"3-D lines stay under the menu and are what PRINT prints",
       "3-D LINES\nPRINT\nlines.ps\n", {"INFO: Finished writing graphics file"}},
      {"the 3-D surface from the menu", "3-D SURFACE\n+ZOOM\n-ZOOM\nEXIT\nPRINT\nsurface.ps\n",
       {"INFO: Finished writing graphics file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VensoResult r = run(enter + c.choices + leave);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  }
}

// Logarithmic scaling of data all below zero fails the drawing: the viewer
// leaves and the failure is reported once, before the question on it,
// which the command stream's next line answers.
TEST_F(SurfaceViewer, AFailedDrawingIsReportedOnce) {
  const VensoResult r = run("CMULTIPLY\n-1\nCADD\n-1\n3-D SURFACE PLOT\nLOG\nYES\n");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("WARNING: Logarithmic scaling demanded of data which is all below zero"),
            std::string::npos)
      << r.out;
  const std::size_t stopped = r.out.find("RESET \"status\" [YES]:YES");
  ASSERT_NE(stopped, std::string::npos) << r.out;
  EXPECT_EQ(count_of(r.out.substr(0, stopped), "STATUS: The error was identified in module:"), 1u)
      << r.out;
  EXPECT_EQ(count_of(r.out, "Subroutine GS_3SURFACE V0.11"), 1u) << r.out;
}

}  // namespace
