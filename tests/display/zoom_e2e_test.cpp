// ZOOM IN and FULL of the powder interface, with the corners typed into the
// command stream: the region of interest that results is read back from the
// defaults of the keyboard's "PIXEL REGION".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

// The interface entered on a 40 x 30 image, the choices made, and the region
// shown afterwards by the prompts of "PIXEL REGION".
VensoResult zoom_run(const std::string& choices) {
  VensoRun run;
  run.args = {"-nogr", "-dim40x30", "-com"};
  // The choices must answer their own questions and end in the powder menu, because the two exits
  // that follow leave that menu and then the GUI. The four empty lines accept the four limits
  // "PIXEL REGION" offers, so the region is shown without being changed.
  run.input = "CREATE DATA\n40\n30\nGUI\nPOWDER DIFFRACTION (2-D)\n" + choices +
              "EXIT\nEXIT MENU\nPIXEL REGION\n\n\n\n\nEXIT\nYES\n";
  return run_venso(run);
}

// The four prompts in the order they are asked, which the search in order and the indices 0 and 3
// below depend on. An upper limit's range starts at the lower limit just accepted: region(6, 4,
// 31, 21) expects "X-UPPER LIMIT (Range: 6 to 40) [31]".
std::vector<std::string> region(int x1, int y1, int x2, int y2) {
  return {"X-LOWER LIMIT (Range: 1 to 40) [" + std::to_string(x1) + "]",
          "Y-LOWER LIMIT (Range: 1 to 30) [" + std::to_string(y1) + "]",
          "X-UPPER LIMIT (Range: " + std::to_string(x1) + " to 40) [" + std::to_string(x2) + "]",
          "Y-UPPER LIMIT (Range: " + std::to_string(y1) + " to 30) [" + std::to_string(y2) + "]"};
}

TEST(Zoom, TwoCornersGiveTheRegionAndFullTheWholeData) {
  struct Case {
    const char* name;
    std::string choices;
    std::vector<std::string> expect;
  };
  // A coordinate falls in the pixel numbered one above its whole part: 5.5 and 3.1 give 6 and 4,
  // 30.2 and 20.7 give 31 and 21.
  const std::string message = "INFO: Zoom pixel region = (     6,      4) to (    31,     21)";
  const Case cases[] = {
      {"top right then bottom left", "ZOOM IN\n2\n30.2\n20.7\n5.5\n3.1\n",
       {message, region(6, 4, 31, 21)[0]}},
      {"bottom left then top right", "ZOOM IN\n2\n5.5\n3.1\n30.2\n20.7\n",
       {message, region(6, 4, 31, 21)[3]}},
      {"a pixel boundary belongs to the pixel above", "ZOOM IN\n2\n10.0\n10.0\n20.0\n20.0\n",
       {"INFO: Zoom pixel region = (    11,     11) to (    21,     21)"}},
      {"corners outside are held to the data", "ZOOM IN\n2\n-3.0\n-3.0\n55.0\n45.0\n",
       {"INFO: Zoom pixel region = (     1,      1) to (    40,     30)"}},
      {"a zoom inside a zoom", "ZOOM IN\n2\n5.5\n3.1\n30.2\n20.7\nZOOM IN\n2\n10.5\n5.5\n12.5\n8.5\n",
       {message, "INFO: Zoom pixel region = (    11,      6) to (    13,      9)"}},
      {"full view after a zoom", "ZOOM IN\n2\n5.5\n3.1\n30.2\n20.7\nFULL\n", {message}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VensoResult r = zoom_run(c.choices);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  }
  // The table's last case checks just the zoom message; the effect of FULL shows in the prompts
  // here.
  const VensoResult full = zoom_run("ZOOM IN\n2\n5.5\n3.1\n30.2\n20.7\nFULL\n");
  const std::vector<std::string> whole = region(1, 1, 40, 30);
  EXPECT_EQ(find_in_order(full.out, whole), whole.size()) << full.out;
  // The same corners without FULL must leave the smaller region, which shows that FULL restored
  // the whole one above.
  const VensoResult zoomed = zoom_run("ZOOM IN\n2\n5.5\n3.1\n30.2\n20.7\n");
  const std::vector<std::string> part = region(6, 4, 31, 21);
  EXPECT_EQ(find_in_order(zoomed.out, part), part.size()) << zoomed.out;
}

TEST(Zoom, CommandsThatNeedDataWarnWithoutIt) {
  VensoRun run;
  run.args = {"-nogr", "-dim40x30", "-com"};
  // With no "CREATE DATA", the three commands must each be refused before asking anything, or they
  // would take the following lines as answers.
  run.input = "GUI\nPOWDER DIFFRACTION (2-D)\nZOOM IN\nZ-SCALING\nPRINT\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  std::size_t n = 0;
  for (std::size_t at = r.out.find("DATA NEEDED, BUT NONE IS DEFINED"); at != std::string::npos;
       at = r.out.find("DATA NEEDED, BUT NONE IS DEFINED", at + 1))
    ++n;
  EXPECT_EQ(n, 3u) << r.out;
}

}  // namespace
