// Every keyboard command and every item of the GUI top menu, driven once
// from outside with the answers it asks for. Each must come back to its
// prompt with a good status, without a stream of "not open" messages from
// the graphics kernel, and without eating the lines typed after it. The
// commands run without graphics where they can, and with their window on
// a virtual X server where their road is the window.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/command_table.h"
#include "tests/e2e/harness.h"
#include "tests/gui/x_session.h"
#include "tests/support/own_format_image.h"

namespace {

// n lines that keep the offered defaults.
std::string keep(int n) { return std::string(static_cast<std::size_t>(n), '\n'); }

// The current data and the memory: two 64 x 64 Gaussians.
const std::string two_data_sets =
    "CREATE DATA\n\n\nGAUSSIAN\n" + keep(6) + "EXCHANGE\nCREATE DATA\n\n\nGAUSSIAN\n" + keep(6);

const std::string macro_file =
    "%!*\\ BEGINNING OF IO MACRO FILE\nCADD\n1\n%!*\\ END OF IO MACRO FILE\n";
const char* const end_of_macro = "*** END OF MACRO FILE ***";
const std::string geometry_file =
    "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = 0.1\n"
    "X_BEAM_CENTRE = 32.0\nY_BEAM_CENTRE = 32.0\nWAVELENGTH = 1.0e-10\n";

enum class Road {
  keyboard,  // -nogr: the terminal only
  window,    // the window on a virtual X server, its menus answered from the command stream
};

struct SmokeRow {
  const char* command;
  std::string answers;  // what the command asks, up to its return to the prompt
  Road road = Road::keyboard;
  std::string before = {};  // typed after the two data sets, before the command
  std::map<std::string, std::string> files = {};
  const char* leaves = nullptr;  // a file the command must write
  // Where the command has handed back, when that is not its own line: a
  // macro it replays types commands at the prompt itself.
  const char* returns_after = nullptr;
};

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

const char* const confirmed_exit = "]:EXIT\nCONFIRM EXIT [NO]:YES";

// The output from `echo` on: the prompt first shown after it must read
// `next` (the final "EXIT", confirmed), no report of a bad status may stand
// between, and at most `not_open` kernel lines.
void expect_returned(const VensoResult& r, const std::string& echo, const std::string& prompt,
                     std::size_t not_open = 0, const std::string& next = confirmed_exit) {
  ASSERT_FALSE(r.timed_out) << "did not come back to its prompt:\n" << r.out;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::size_t at = r.out.rfind(echo);
  ASSERT_NE(at, std::string::npos) << "not run: " << echo << "\n" << r.out;
  const std::string after = r.out.substr(at + echo.size());
  const std::size_t back = after.find(prompt);
  ASSERT_NE(back, std::string::npos) << "never back at \"" << prompt << "\":\n" << after;
  const std::size_t answer = after.find("]:", back);
  EXPECT_EQ(after.compare(answer, next.size(), next), 0)
      << "the lines typed after it were not left to the prompt:\n" << after;
  EXPECT_EQ(after.find("STATUS:"), std::string::npos) << after;
  EXPECT_EQ(after.find("RESET \"status\""), std::string::npos) << after;
  EXPECT_LE(count_of(after, "is not open"), not_open) << after;
}

VensoRun smoke_run(Road road, const std::string& display) {
  VensoRun run;
  if (road == Road::keyboard) {
    run.args = {"-nogr", "-dim64x64", "-var"};
  } else {
    run.args = {"-key", "-dim64x64", "-var", "-com"};
    run.env["DISPLAY"] = display;
  }
  // Each run takes well under a second; the margin is for a checked build
  // on a loaded machine. A command that waits for more input than it was
  // given ends the run at the end of the input instead.
  run.timeout = std::chrono::seconds(30);
  return run;
}

void run_row(const SmokeRow& row, const std::string& display) {
  SCOPED_TRACE(row.command);
  VensoRun run = smoke_run(row.road, display);
  run.files = row.files;
  run.input = two_data_sets + row.before + row.command + "\n" + row.answers + "EXIT\nYES\n";
  const VensoResult r = run_venso(run);
  expect_returned(r, row.returns_after ? row.returns_after : std::string("]:") + row.command + "\n",
                  "Main menu: ENTER COMMAND [");
  if (row.leaves != nullptr) {
    EXPECT_TRUE(r.exists(row.leaves)) << row.leaves << "\n" << r.out;
  }
}

std::string an_image() {
  return own_format_image(64, "smoke", [](double x, double y) { return 10.0 + x + 2.0 * y; });
}

// The commands with their answers. The questions of most are kept at their
// defaults; a file, a variable or a log is laid out first where the
// command needs one.
const std::vector<SmokeRow>& keyboard_rows() {
  static const std::vector<SmokeRow> rows = {
      {"?", ""},
      {"ADD", ""},
      {"ANNOTATION LABEL", keep(5) + "a label\n\n"},
      {"ASPECT RATIO", keep(1)},
      {"AUTOCORRELATION", keep(1)},
      {"AXES SCALES", keep(4)},
      {"BLOCK COPY", keep(8), Road::keyboard, "INTERNAL MEMORY\n\n\n"},
      {"BLUR", keep(2)},
      {"BRAGGS' EQUATION", "D-SPACING\n\n\nEXIT\n"},
      {"CADD", keep(1)},
      {"CALCULATOR", "2\n3\n+\nQUIT\n"},
      {"CALIBRATION", "EXIT\n\n"},
      {"CDIVIDE", keep(1)},
      {"CHANGES", ""},
      {"CLEAR DATA", ""},
      {"CLOSE LOG", "", Road::keyboard, "OPEN LOG\n\n"},
      {"CMULTIPLY", keep(1)},
      {"CONCATENATION", keep(3)},
      {"CREATE DATA", keep(2)},
      {"CURVE STYLES", keep(14)},
      {"DEDUCE FILE SEQUENCE", keep(2)},
      {"DEFINE VARIABLE", "#K\nINTEGER VALUE\n5\n"},
      {"DIFFRACTION PATTERN", keep(15)},
      {"DIMENSIONS", keep(4)},
      {"DISPLAY LIMITS", keep(2)},
      {"DIVIDE", ""},
      {"END GRAPHICS FILE", ""},
      {"ENTROPY", ""},
      {"EXCHANGE", ""},
      {"EXIT", "NO\n", Road::keyboard, "", {}, nullptr, "CONFIRM EXIT [NO]:NO\n"},
      {"EXTEND", keep(2)},
      {"FAST IMAGE", ""},
      {"FILTER", ""},
      {"FIT", "EXIT\n"},
      {"FLIP", keep(1)},
      {"FONT", keep(1)},
      {"FUJI LINEARISATION", keep(3)},
      {"FULL REGION", ""},
      {"GAUSSIAN", keep(6)},
      {"GEOMETRY (EXPERIMENT)", "KEYBOARD\n" + keep(9)},
      {"GRID", keep(4)},
      {"HELP", ""},
      {"HISTOGRAM", keep(3)},
      {"I2C", keep(4)},
      {"INFORMATION", ""},
      {"INPUT DATA", "\nin.vso\n", Road::keyboard, "", {{"in.vso", an_image()}}},
      {"INTERNAL MEMORY", keep(2)},
      {"LINEARISE FILM", keep(7)},
      {"LIST VARIABLES", ""},
      {"LOAD GEOMETRY", keep(1), Road::keyboard, "", {{"venso.geo", geometry_file}}},
      {"LOGARITHM", ""},
      {"MACRO", keep(1), Road::keyboard, "", {{"venso.mac", macro_file}}, nullptr, end_of_macro},
      {"MEDIAN FILTER", keep(2)},
      {"MESSAGE", "a message\n\\\\\n"},
      {"MOVE/ROTATE", keep(9)},
      {"MULTIPLY", ""},
      {"NORMALISE", ""},
      {"OFFSET/SCALE", keep(6)},
      {"OPEN LOG", keep(1), Road::keyboard, "", {}, "venso.log"},
      {"OUTPUT DATA", keep(2), Road::keyboard, "", {}, "venso.vso"},
      {"PAGE POSITION", keep(4)},
      {"PAUSE", ""},
      // Without the window the points are typed: one, then none more.
      {"PEEP", "1\n32\n32\n0\n"},
      {"PIXEL REGION", keep(4)},
      {"POISSONIAN NOISE", ""},
      {"POLARISATION EFFECT", ""},
      {"POSTSCRIPT OPTIONS", ""},
      {"POWER SPECTRUM", ""},
      {"PREDICTOR", keep(1)},
      {"PUBLICATION QUALITY", ""},
      {"QUIT", "NO\n"},
      {"RAISE TO A POWER", keep(1)},
      {"REBIN", keep(4)},
      {"RE-BIN", keep(4)},
      {"RECALL", "", Road::keyboard, "STORE\n"},
      {"REFLECT", "1\n1\n10\n10\n\n"},
      {"REGION", keep(4)},
      {"RING (ADD POWDER RING)", keep(10)},
      {"ROI", keep(4)},
      {"RUN MACRO", keep(1), Road::keyboard, "", {{"venso.mac", macro_file}}, nullptr,
       end_of_macro},
      {"SAVE GEOMETRY", keep(1), Road::keyboard, "", {}, "venso.geo"},
      {"SELECT PIXEL OPERATION", keep(4)},
      {"SEQUENCE", "1\n2\n1\nseq.mac\n0\n", Road::keyboard, "", {{"seq.mac", macro_file}}, nullptr,
       "*** END OF SEQUENCE ***"},
      {"SET ANNOTATION STYLE", keep(7)},
      {"SET ARROW STYLE", keep(8)},
      {"SET AXES STYLE", keep(12)},
      {"SET BACKGROUND STYLE", keep(2)},
      {"SET COLOURS", keep(1)},
      {"SET CURVE STYLES", keep(14)},
      {"SET ENUMERATION STYLE", keep(16)},
      {"SET FONT", keep(1)},
      {"SET GRID STYLE", keep(12)},
      {"SET LAYOUT STYLE", keep(5)},
      {"SET PIXEL VALUE", "7\n3\n2.5\n"},
      {"SET TICK POSITIONS", keep(2)},
      {"SET TITLE STYLE", keep(6)},
      {"SET X-LABEL STYLE", keep(6)},
      {"SET Y-LABEL STYLE", keep(7)},
      {"SLEEP", "0\n"},
      {"SMOOTH", keep(2)},
      {"SPATIAL FILTERING", keep(2)},
      {"START MACRO", keep(1), Road::keyboard, "", {}, "venso.mac"},
      {"STATISTICS", ""},
      {"STOP MACRO", "", Road::keyboard, "START MACRO\nrecorded.mac\n", {}, "recorded.mac"},
      {"STORE", ""},
      {"SUBTRACT", ""},
      {"SYMBOL", "#S\nINTEGER VALUE\n3\n"},
      {"SYMMETRIC FUNCTION", "32\n32\n"},
      {"TITLE", "a title\n"},
      {"THRESHOLD", keep(2)},
      {"TRANSPOSE", ""},
      {"UN-DEFINE VARIABLE", "#K\n", Road::keyboard, "DEFINE VARIABLE\n#K\nINTEGER VALUE\n5\n"},
      {"UNIT CELL PARAMETERS", keep(7)},
      {"VARIABLE", "#V\nINTEGER VALUE\n4\n"},
      {"VARIANCES DEFINITION", keep(2)},
      {"V2C", ""},
      {"WAIT", ""},
      {"WEIGHTED AVERAGE", ""},
      {"X-AXIS LABEL", "x\n"},
      {"Y-AXIS LABEL", "y\n"},
      {"Z-AXIS LABEL", "z\n"},
      {"Z-SCALE", keep(2)},
      // One row: the interpolation works along a single row of data.
      {"1-D INTERPOLATION", "1\n64\n1.1\n", Road::keyboard, "CREATE DATA\n64\n1\n"},
  };
  return rows;
}

// The commands whose road is the window: drawn there, their menus answered
// from the command stream.
const std::vector<SmokeRow>& window_rows() {
  static const std::vector<SmokeRow> rows = {
      {"BANNER", "", Road::window},
      {"COLOUR TABLE", keep(2), Road::window},
      {"CONTOUR PLOT", "", Road::window},
      {"DRAW CAKE", "", Road::window, "IMAGE\nEXIT\n"},
      {"IMAGE", "EXIT\n", Road::window},
      {"PLOT DATA", "", Road::window},
      {"PRINT GRAPHICS", "printed.ps\n", Road::window, "PLOT DATA\n", {}, "printed.ps"},
      {"ROTATE LUT", "+ 50\nEXIT\n", Road::window, "IMAGE\nEXIT\n"},
      {"SURFACE INTERPOLATION", "4\n10.5\n10.5\n50.5\n10.5\n10.5\n50.5\n50.5\n50.5\n\n",
       Road::window},
      {"3-D SURFACE PLOT", "EXIT\n", Road::window},
  };
  return rows;
}

// Roads that draw in the window, taken without graphics: each says at most
// once that it cannot be taken, and the session goes on.
TEST(CommandSmoke, GraphicsRoadsWithoutTheWindowSayItOnce) {
  struct Case {
    const char* name;
    SmokeRow row;
  };
  const Case cases[] = {
      {"a 3-D view", {"3-D SURFACE PLOT", ""}},
      {"a 3-D view of one row: its graph", {"3-D SURFACE PLOT", "", Road::keyboard, "CREATE DATA\n64\n1\n"}},
      {"a colour table", {"COLOUR TABLE", keep(2)}},
      {"a rotated colour table", {"ROTATE LUT", ""}},
      {"the banner", {"BANNER", ""}},
      {"a contour plot", {"CONTOUR PLOT", ""}},
      {"the cake outline", {"DRAW CAKE", ""}},
      {"a clicked surface", {"SURFACE INTERPOLATION", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run = smoke_run(Road::keyboard, "");
    run.input = two_data_sets + c.row.before + c.row.command + "\n" + c.row.answers + "EXIT\nYES\n";
    const VensoResult r = run_venso(run);
    const std::string echo = std::string("]:") + c.row.command + "\n";
    expect_returned(r, echo, "Main menu: ENTER COMMAND [", 1);
    const std::size_t at = r.out.rfind(echo);
    if (at == std::string::npos) continue;
    const std::string after = r.out.substr(at);
    EXPECT_LE(count_of(after, "\nWARNING") + count_of(after, "\nERROR"), 1u) << after;
  }
}

// The items of the GUI top menu, entered from the keyboard's "GUI" and
// answered from the command stream: each interface lists its items and is
// left, and the menu's own "EXIT MENU" hands back to the keyboard.
struct MenuRow {
  const char* item;
  std::string answers;
  Road road = Road::keyboard;
};

const std::vector<MenuRow>& top_menu_rows() {
  static const std::vector<MenuRow> rows = {
      {"?", ""},
      {"HELP", ""},
      {"2-D FITTING", "?\nEXIT\n"},
      {"FILE SERIES", "?\nEXIT\n"},
      {"IMAGE PROCESSING (GENERAL)", "?\nEXIT\n"},
      {"KEYBOARD INTERFACE", "INFORMATION\nEXIT\n"},
      {"MACROS / LOG FILE", "?\nEXIT\n"},
      {"KOFT (MULTIPLE 1-D FITTING)", "?\nEXIT\n"},
      {"ON-LINE CRYSTALLOGRAPHY", "?\nEXIT\n"},
      {"POWDER DIFFRACTION (2-D)", "?\nEXIT\n"},
      {"RECIPROCAL SPACE MAPPING", "?\nEXIT\n"},
      {"SAXS / GISAXS", "?\nEXIT\n"},
      {"SET-UP", "?\nEXIT\n"},
      {"TEST", "?\nEXIT\n"},
      {"EXIT MENU", ""},
  };
  return rows;
}

void run_menu_row(const MenuRow& row, const std::string& display) {
  SCOPED_TRACE(row.item);
  VensoRun run = smoke_run(row.road, display);
  // The menu reads the command stream without graphics too.
  if (row.road == Road::keyboard) run.args.push_back("-com");
  const bool leaves_menu = std::string(row.item) == "EXIT MENU";
  run.input = two_data_sets + "GUI\n" + row.item + "\n" + row.answers +
              (leaves_menu ? "" : "EXIT MENU\n") + "EXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_FALSE(r.timed_out) << "did not come back to the menu:\n" << r.out;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::size_t at = r.out.rfind(std::string("]:") + row.item + "\n");
  ASSERT_NE(at, std::string::npos) << "not chosen\n" << r.out;
  const std::string after = r.out.substr(at);
  // The menu takes "EXIT MENU" and the keyboard the final "EXIT".
  const std::string handed_back = "]:EXIT MENU\nMain menu: ENTER COMMAND [";
  const std::size_t back = after.find(handed_back);
  ASSERT_NE(back, std::string::npos) << "not handed back to the keyboard:\n" << after;
  const std::size_t answer = after.find("]:", back + handed_back.size());
  EXPECT_EQ(after.compare(answer, std::string(confirmed_exit).size(), confirmed_exit), 0) << after;
  EXPECT_EQ(after.find("STATUS:"), std::string::npos) << after;
  EXPECT_EQ(count_of(after, "is not open"), 0u) << after;
}

TEST(TopMenuSmoke, EveryItemComesBackToTheMenu) {
  for (const MenuRow& row : top_menu_rows()) run_menu_row(row, "");
}

// The table holds every item the menu offers, read from the menu's own "?"
// list ("ITEM: help" lines up to the exit item's), so that a new item
// cannot go undriven.
TEST(TopMenuSmoke, TheTableHoldsEveryItemOnce) {
  VensoRun run = smoke_run(Road::keyboard, "");
  run.args.push_back("-com");
  run.input = "GUI\n?\nEXIT MENU\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_FALSE(r.timed_out) << r.out;
  const std::size_t at = r.out.find("]:?\n");
  ASSERT_NE(at, std::string::npos) << r.out;
  std::multiset<std::string> offered;
  std::size_t line = at + 4;
  while (line < r.out.size()) {
    const std::size_t end = r.out.find('\n', line);
    const std::string text = r.out.substr(line, end - line);
    const std::size_t colon = text.find(": ");
    if (colon == std::string::npos) break;
    offered.insert(text.substr(0, colon));
    if (text.compare(0, 10, "EXIT MENU:") == 0 || end == std::string::npos) break;
    line = end + 1;
  }
  std::multiset<std::string> in_table;
  for (const MenuRow& row : top_menu_rows()) in_table.insert(row.item);
  EXPECT_EQ(offered.size(), 15u) << r.out;
  EXPECT_EQ(in_table, offered);
}

// Started in the GUI, its last item ends the session once confirmed.
TEST(TopMenuSmoke, ExitVensoEndsTheSessionOnceConfirmed) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  VensoRun run;
  run.args = {"-dim64x64", "-com"};
  run.env["DISPLAY"] = server.name();
  run.input = "EXIT VENSO\nNO\nEXIT VENSO\nYES\n";
  run.timeout = std::chrono::seconds(30);
  const VensoResult r = run_venso(run);
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(find_in_order(r.out, {"]:EXIT VENSO\n", "]:EXIT VENSO\n", "INFO: BYE: VENSO"}), 3u)
      << r.out;
  EXPECT_EQ(r.out.find("STATUS:"), std::string::npos) << r.out;
}

// QUESTION waits in the window by design: its value box is answered by a
// click on O.K., and the keyboard then goes on.
class QuestionSmoke : public XSessionTest {};

TEST_F(QuestionSmoke, AnsweredByAClickInTheWindow) {
  // The right-hand strip of the value box in the GUI region.
  constexpr int strip_column = 462, ok_row = 695, box_column = 200, box_row = 650;
  constexpr unsigned long yellow = 0xffff00, white = 0xffffff;
  VensoRun run;
  run.args = {"-key", "-dim64x64"};
  run.env["DISPLAY"] = server->name();
  run.input = "QUESTION\nINTEGER VALUE\nHow many?\nYES\nYES\n5\nNO\n\\\\\n#N\n"
              "LIST VARIABLES\nEXIT\nYES\n";
  run.timeout = std::chrono::seconds(60);
  auto finished = std::async(std::launch::async, [run] { return run_venso(run); });
  ASSERT_TRUE(wait_for_pixel(strip_column, ok_row, [](unsigned long p) { return p == yellow; }) &&
              wait_for_pixel(box_column, box_row, [](unsigned long p) { return p == white; }))
      << "the value box in the window";
  click(display, strip_column, ok_row);
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const VensoResult r = finished.get();
  expect_returned(r, "]:QUESTION\n", "Main menu: ENTER COMMAND [", 0, "]:LIST VARIABLES\n");
  EXPECT_NE(r.out.find("#N i = 5"), std::string::npos) << r.out;
}

TEST(CommandSmoke, TheTableHoldsEveryKeyboardCommandOnce) {
  std::multiset<std::string> in_table;
  for (const auto* rows : {&keyboard_rows(), &window_rows()})
    for (const SmokeRow& row : *rows) in_table.insert(row.command);
  in_table.insert("QUESTION");  // answered by a click in the window
  in_table.insert("GUI");       // entered for every row of the top menu
  for (const std::string& word : vso_key_words()) EXPECT_EQ(in_table.count(word), 1u) << word;
  EXPECT_EQ(in_table.size(), vso_key_words().size());
}

TEST(CommandSmoke, EveryCommandWithoutGraphicsComesBackToThePrompt) {
  for (const SmokeRow& row : keyboard_rows()) run_row(row, "");
}

TEST(CommandSmoke, EveryCommandInTheWindowComesBackToThePrompt) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  for (const SmokeRow& row : window_rows()) run_row(row, server.name());
}

}  // namespace
