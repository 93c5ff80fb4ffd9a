// The display interaction seen in venso's window on a virtual X server of
// the test's own: a click on the data shows the click box, a click on the
// colour bar opens the intensity-scaling menu and a second one on the bar
// takes the range between the two (real XTest clicks); printing from the
// keyboard puts pages into one PostScript file that Ghostscript renders.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/gui/x_session.h"

namespace {

constexpr unsigned long blue = 0x0000ff, yellow = 0xffff00;

// The pages of a PostScript file rendered by Ghostscript at 36 dots an inch.
struct Page {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

std::vector<Page> render_pages(const std::string& ps_file, std::string& messages) {
  std::vector<Page> pages;
  const std::string base = ps_file + "_page", log = ps_file + ".log";
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r36 -sOutputFile=" +
                              base + "%d.png " + ps_file + " > " + log + " 2>&1";
  const int code = std::system(command.c_str());
  std::ifstream in(log);
  messages.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (code != 0) return pages;
  for (int n = 1;; ++n) {
    const std::string png = base + std::to_string(n) + ".png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str())) break;
    image.format = PNG_FORMAT_RGB;
    Page page;
    page.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, page.rgb.data(), 0, nullptr)) {
      page.width = static_cast<int>(image.width);
      page.height = static_cast<int>(image.height);
    }
    pages.push_back(std::move(page));
    std::remove(png.c_str());
  }
  return pages;
}

// Pixels of a page that are neither black, white nor grey.
int coloured_pixels(const Page& page) {
  int n = 0;
  for (std::size_t k = 0; k + 2 < page.rgb.size(); k += 3)
    n += !(page.rgb[k] == page.rgb[k + 1] && page.rgb[k + 1] == page.rgb[k + 2]);
  return n;
}

// Black pixels of a page: lines, texts.
int dark_pixels(const Page& page) {
  int n = 0;
  for (std::size_t k = 0; k + 2 < page.rgb.size(); k += 3)
    n += page.rgb[k] < 64 && page.rgb[k + 1] < 64 && page.rgb[k + 2] < 64;
  return n;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// The value stored under a key of the defaults file, "" when absent.
std::string key_value(const std::string& defaults, const std::string& key) {
  const std::size_t at = defaults.find("\n" + key + "\n");
  if (at == std::string::npos) return "";
  const std::size_t start = at + key.size() + 2;
  return defaults.substr(start, defaults.find('\n', start) - start);
}

// A 40 x 30 image of a Gaussian peak of 1000 at its middle.
const std::string peak_image =
    "CREATE DATA\n40\n30\nGAUSSIAN\n20\n15\n1000\n0\n5\n5\n";

class DisplayWindow : public XSessionTest {
 protected:
  std::future<VensoResult> start(const std::vector<std::string>& args, const std::string& input) {
    VensoRun run;
    run.args = args;
    run.input = input;
    run.env["DISPLAY"] = server->name();
    run.timeout = std::chrono::seconds(120);
    return std::async(std::launch::async, [run] { return run_venso(run); });
  }
  // The number of different colours in a rectangle of the window.
  int colours_in(int x1, int y1, int x2, int y2) {
    std::set<unsigned long> seen;
    for (int row = y1; row <= y2; row += 2)
      for (int column = x1; column <= x2; column += 2)
        seen.insert(pixel(display, window.id, column, row));
    return static_cast<int>(seen.size());
  }
  bool wait_until(const std::function<bool()>& condition, int seconds = 40) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      window = look_for(display, "VENSO GRAPHICS WINDOW");
      if (window.found && condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
};

// Window positions on the portrait page (500 x 707): the top menu's
// "POWDER DIFFRACTION (2-D)", the image and its colour bar as the powder
// interface draws them, its "EXIT" and the top menu's "EXIT MENU".
constexpr int powder_x = 250, powder_y = 590;
constexpr int image_x = 250, image_y = 250;
constexpr int bar_y = 545, bar_low_x = 150, bar_high_x = 400;
constexpr int exit_x = 65, exit_y = 618, exit_menu_y = 700;

TEST_F(DisplayWindow, ClicksShowTheBoxAndTakeTheRangeFromTheColourBar) {
  auto finished = start({"-key", "-dim40x30"}, peak_image + "GUI\nEXIT\nYES\n");
  // The top menu, then the powder interface with the image drawn.
  ASSERT_TRUE(wait_for_pixel(5, 497, [](unsigned long p) { return p == blue; }));
  settle_from({}, std::chrono::seconds(1));
  click(display, powder_x, powder_y);
  ASSERT_TRUE(wait_until([&] { return colours_in(150, 150, 350, 350) > 20; }));
  ASSERT_TRUE(wait_until([&] { return pixel(display, window.id, exit_x, exit_y) == yellow; }));
  // No box yet: the top left corner is the page's white.
  EXPECT_EQ(colours_in(0, 5, 70, 60), 1);

  click(display, image_x, image_y);
  EXPECT_TRUE(wait_until([&] {
    bool text = false;
    for (int row = 5; row < 60 && !text; ++row)
      for (int column = 0; column < 70 && !text; ++column)
        text = (pixel(display, window.id, column, row) & 0xffff00) == 0;
    return text;
  })) << "blue text of the click box";

  // The intensity-scaling menu comes over the interface's menu; the keys
  // stored at the end show that the second click on the bar was taken.
  click_and_settle(bar_low_x, bar_y, std::chrono::seconds(3));
  click_and_settle(bar_high_x, bar_y, std::chrono::seconds(3));
  click_and_settle(exit_x, exit_y);
  ASSERT_TRUE(wait_for_pixel(5, 497, [](unsigned long p) { return p == blue; }));
  click(display, powder_x, exit_menu_y);

  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  const std::string def = r.file("~/.venso.def");
  EXPECT_EQ(key_value(def, "Z_SCALING_MODE").substr(0, 1), "1") << def;
  // The bar spans the data range 0..1000 (as drawn, up to the peak's value)
  // along the frame; the two clicks at about a quarter and four fifths of
  // it give a range inside, in the same proportions.
  const float minimum = std::stof(key_value(def, "Z_SCALING_MINIMUM"));
  const float maximum = std::stof(key_value(def, "Z_SCALING_MAXIMUM"));
  EXPECT_GT(minimum, 150.0f) << def;
  EXPECT_LT(minimum, 320.0f) << def;
  EXPECT_GT(maximum, 780.0f) << def;
  EXPECT_LT(maximum, 950.0f) << def;
}

TEST_F(DisplayWindow, KeyboardPrintsAddPagesToOneFileUntilItIsEnded) {
  auto finished = start({"-key", "-dim40x30", "-com"},
                        peak_image + "IMAGE\nEXIT\nPRINT GRAPHICS\nprinted.ps\nPRINT GRAPHICS\n"
                                     "END GRAPHICS FILE\nEXIT\nYES\n");
  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(count_of(r.out, "Enter name of PostScript output file"), 1u) << r.out;
  EXPECT_EQ(count_of(r.out, "INFO: Finished writing graphics file"), 2u) << r.out;
  ASSERT_TRUE(r.exists("printed.ps")) << r.out;
  const std::string ps = r.file("printed.ps");
  EXPECT_EQ(count_of(ps, "showpage"), 2u);
  EXPECT_EQ(ps.substr(ps.size() - 25), "% End of PostScript file\n");
  std::string messages;
  const std::vector<Page> pages = render_pages(r.path("printed.ps"), messages);
  ASSERT_EQ(pages.size(), 2u) << messages;
  for (const Page& page : pages) EXPECT_GT(coloured_pixels(page), 2000) << "the image in colour";
}

TEST_F(DisplayWindow, PrintedPagesFollowTheColourOptionAndTheDrawingsType) {
  struct Case {
    const char* name;
    std::string commands;  // before "PRINT GRAPHICS" and the file name
    std::string answers;   // after the file name
    std::size_t continue_questions;
    int colour;  // 1 in colour, 0 grey only, 2 black lines, -1 not looked at
  };
  const Case cases[] = {
      {"black and white", "POSTSCRIPT OPTIONS\nIMAGE\nEXIT\n", "", 0, 0},
      {"start page", "", "", 0, -1},
      {"two rows as graphs", "PIXEL REGION\n1\n1\n40\n2\nCONTOUR PLOT\n", "YES\n", 1, 2},
      {"graphs ended after the first", "PIXEL REGION\n1\n1\n40\n2\nCONTOUR PLOT\n", "NO\n", 1,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto finished = start({"-key", "-dim40x30", "-com"},
                          peak_image + c.commands + "PRINT GRAPHICS\nout.ps\n" + c.answers +
                              "END GRAPHICS FILE\nEXIT\nYES\n");
    const VensoResult r = finished.get();
    EXPECT_EQ(r.exit_code, 0) << r.out;
    ASSERT_TRUE(r.exists("out.ps")) << r.out;
    EXPECT_EQ(count_of(r.out, "CONTINUE"), c.continue_questions) << r.out;
    std::string messages;
    const std::vector<Page> pages = render_pages(r.path("out.ps"), messages);
    ASSERT_EQ(pages.size(), 1u) << messages;
    EXPECT_EQ(r.out.find("WARNING: Unknown type of graphics to output"), std::string::npos)
        << r.out;
    if (c.colour == 1) {
      EXPECT_GT(coloured_pixels(pages[0]), 0);
    } else if (c.colour == 0) {
      EXPECT_EQ(coloured_pixels(pages[0]), 0);
    } else if (c.colour == 2) {
      EXPECT_GT(dark_pixels(pages[0]), 200);
    }
  }
}

TEST_F(DisplayWindow, AnEmptyFileNamePrintsNothingAndAsksAgainNextTime) {
  auto finished = start({"-key", "-dim40x30", "-com"},
                        peak_image + "IMAGE\nEXIT\nPRINT GRAPHICS\n\nPRINT GRAPHICS\n\nEXIT\nYES\n");
  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(count_of(r.out, "Enter name of PostScript output file"), 2u) << r.out;
  EXPECT_EQ(r.out.find("INFO: Writing graphics file"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("INFO: Finished writing graphics file"), std::string::npos) << r.out;
}

// An escape in the middle of a print ends the page and gives the window
// back: the next drawing is seen on the screen, not added to the file.
TEST_F(DisplayWindow, AfterAFailedPrintTheWindowIsDrawnInAgain) {
  auto finished = start({"-key", "-dim40x30", "-com"},
                        peak_image +
                            "PIXEL REGION\n1\n1\n40\n2\nCONTOUR PLOT\nPRINT GRAPHICS\nesc.ps\n"
                            "\\\\\nYES\nPIXEL REGION\n1\n1\n40\n30\nIMAGE\nEXIT\nSLEEP\n6\nEND GRAPHICS FILE\nEXIT\nYES\n");
  EXPECT_TRUE(wait_until([&] { return colours_in(150, 150, 350, 350) > 20; }, 60))
      << "the image drawn in the window";
  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  ASSERT_TRUE(r.exists("esc.ps")) << r.out;
  const std::string ps = r.file("esc.ps");
  EXPECT_EQ(count_of(ps, "showpage"), 1u);
  std::string messages;
  EXPECT_EQ(render_pages(r.path("esc.ps"), messages).size(), 1u) << messages;
}

TEST_F(DisplayWindow, TheStoredScalingIsOfferedAtTheNextStart) {
  VensoRun run;
  run.args = {"-key", "-dim16x8", "-com"};
  run.input = "Z-SCALE\n\n\n\n\nEXIT\nYES\n";
  run.env["DISPLAY"] = server->name();
  run.home_files[".venso.def"] =
      "DATABASE DEFAULT VALUES FILE\n!!! DO NOT ALTER YOURSELF !!!\n"
      "Z_SCALING_MODE\n1\nZ_SCALING_MINIMUM\n2.5\nZ_SCALING_MAXIMUM\n40.0\n"
      "Z_SCALING_LOG\nTRUE\n";
  const VensoResult r = run_venso(run);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> expected = {"IMAGE Z-SCALING MODE", "[1]", "[2.500000]",
                                             "[40.00000]", "LOGARITHMIC IMAGE SCALING", "[YES]"};
  EXPECT_EQ(find_in_order(r.out, expected), expected.size()) << r.out;
  const std::string def = r.file("~/.venso.def");
  EXPECT_EQ(key_value(def, "Z_SCALING_MINIMUM").substr(0, 8), "2.500000") << def;
  EXPECT_EQ(key_value(def, "Z_SCALING_LOG").substr(0, 4), "TRUE") << def;
}

// The interface's road, answers typed: a zoom on one row sets the graph's
// range and the row's part; the first FULL gives the whole row, the second
// the whole image.
TEST_F(DisplayWindow, AGraphIsZoomedAndWidenedInTwoSteps) {
  const std::string row = "PIXEL REGION\n1\n5\n40\n5\n";
  const std::string enter = "GUI\nPOWDER DIFFRACTION (2-D)\n";
  const std::string leave_and_show = "EXIT\nEXIT MENU\nPIXEL REGION\n\n\n\n\n";
  auto finished = start({"-key", "-dim40x30", "-com"},
                        "CREATE DATA\n40\n30\n" + row + enter + "ZOOM IN\n2\n10.2\n0\n20.7\n5\n" +
                            leave_and_show + enter + "FULL\n" + leave_and_show + enter +
                            "FULL\n" + leave_and_show + "EXIT\nYES\n");
  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> expected = {
      "INFO: Zoom pixel region =     11:     21",
      "X-LOWER LIMIT (Range: 1 to 40) [11]", "Y-LOWER LIMIT (Range: 1 to 30) [5]",
      "X-UPPER LIMIT (Range: 11 to 40) [21]", "Y-UPPER LIMIT (Range: 5 to 30) [5]",
      "X-LOWER LIMIT (Range: 1 to 40) [1]", "Y-LOWER LIMIT (Range: 1 to 30) [5]",
      "X-UPPER LIMIT (Range: 1 to 40) [40]", "Y-UPPER LIMIT (Range: 5 to 30) [5]",
      "X-LOWER LIMIT (Range: 1 to 40) [1]", "Y-LOWER LIMIT (Range: 1 to 30) [1]",
      "X-UPPER LIMIT (Range: 1 to 40) [40]", "Y-UPPER LIMIT (Range: 1 to 30) [30]"};
  EXPECT_EQ(find_in_order(r.out, expected), expected.size()) << r.out;
}

// Each print from an interface makes a file of its own, finished at once;
// an empty name makes none.
TEST_F(DisplayWindow, InterfacePrintsMakeAFileEach) {
  auto finished = start({"-key", "-dim40x30", "-com"},
                        peak_image + "GUI\nPOWDER DIFFRACTION (2-D)\nPRINT\nfirst.ps\nPRINT\n"
                                     "second.ps\nPRINT\n\nEXIT\nEXIT MENU\nEXIT\nYES\n");
  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(count_of(r.out, "Enter name of PostScript output file"), 3u) << r.out;
  EXPECT_EQ(count_of(r.out, "INFO: Finished writing graphics file"), 2u) << r.out;
  for (const char* name : {"first.ps", "second.ps"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(r.exists(name)) << r.out;
    const std::string ps = r.file(name);
    EXPECT_EQ(count_of(ps, "showpage"), 1u);
    EXPECT_EQ(ps.substr(ps.size() - 25), "% End of PostScript file\n");
    std::string messages;
    const std::vector<Page> pages = render_pages(r.path(name), messages);
    ASSERT_EQ(pages.size(), 1u) << messages;
    EXPECT_GT(coloured_pixels(pages[0]), 2000) << "the image in colour";
  }
}

// A file that cannot be written is reported by the output layer; the print
// is not an error of the command, and the next one asks for a name again.
TEST_F(DisplayWindow, AFileThatCannotBeOpenedIsReportedAndAskedAgain) {
  auto finished = start({"-key", "-dim40x30", "-com"},
                        peak_image + "IMAGE\nEXIT\nPRINT GRAPHICS\nno_such_directory/out.ps\n"
                                     "PRINT GRAPHICS\nout.ps\nEND GRAPHICS FILE\nEXIT\nYES\n");
  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> expected = {
      "Enter name of PostScript output file", "ERROR: Failed to open ASCII text file",
      "ENTER COMMAND", "Enter name of PostScript output file",
      "INFO: Finished writing graphics file"};
  EXPECT_EQ(find_in_order(r.out, expected), expected.size()) << r.out;
  EXPECT_EQ(r.out.find("RESET \"status\""), std::string::npos) << r.out;
  EXPECT_EQ(count_of(r.out, "INFO: Finished writing graphics file"), 1u) << r.out;
  EXPECT_TRUE(r.exists("out.ps"));
}

// Every page end is followed by the next page's set-up, in landscape with
// the turn of the page again; Ghostscript still renders only the pages
// drawn.
TEST_F(DisplayWindow, EveryPageEndIsFollowedByTheNextPagesSetUp) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string options;  // commands before the first print
    bool landscape;
  };
  const std::string turn = "5871 0 translate 90 rotate";
  const Case cases[] = {
      {"colour portrait", {}, "", false},
      {"grey portrait", {}, "POSTSCRIPT OPTIONS\n", false},
      {"colour landscape", {"-landscape"}, "", true},
      {"grey landscape", {"-landscape"}, "POSTSCRIPT OPTIONS\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"-key", "-dim40x30", "-com"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto finished = start(args, peak_image + c.options +
                                    "IMAGE\nEXIT\nPRINT GRAPHICS\npages.ps\nPRINT GRAPHICS\n"
                                    "END GRAPHICS FILE\nEXIT\nYES\n");
    const VensoResult r = finished.get();
    EXPECT_EQ(r.exit_code, 0) << r.out;
    ASSERT_TRUE(r.exists("pages.ps")) << r.out;
    const std::string ps = r.file("pages.ps");
    EXPECT_EQ(count_of(ps, "showpage"), 2u);
    EXPECT_EQ(count_of(ps, "\n0.1 0.1 scale\n"), 3u) << "the first page's and one after each end";
    EXPECT_EQ(count_of(ps, turn), c.landscape ? 3u : 0u);
    const std::string last_page =
        "showpage\n0.1 0.1 scale\n" + (c.landscape ? turn + "\n" : std::string()) +
        "% End of PostScript file\n";
    ASSERT_GE(ps.size(), last_page.size());
    EXPECT_EQ(ps.substr(ps.size() - last_page.size()), last_page);
    // The set-up after the first page end, without the font line.
    const std::size_t first_end = ps.find("showpage\n");
    ASSERT_NE(first_end, std::string::npos);
    const std::string set_up = "showpage\n0.1 0.1 scale\n" + (c.landscape ? turn + "\n" : "");
    EXPECT_EQ(ps.substr(first_end, set_up.size()), set_up) << ps.substr(first_end, 80);
    std::string messages;
    EXPECT_EQ(render_pages(r.path("pages.ps"), messages).size(), 2u) << messages;
  }
}

// A user range of one value is corrected once: the warnings come with the
// first display only, and the corrected range is what "Z-SCALE" offers.
TEST_F(DisplayWindow, ACorrectedUserRangeIsKept) {
  VensoRun run;
  run.args = {"-key", "-dim40x30", "-com"};
  run.input = peak_image + "PLOT DATA\nPLOT DATA\nZ-SCALE\n\n\n\n\nEXIT\nYES\n";
  run.env["DISPLAY"] = server->name();
  run.timeout = std::chrono::seconds(120);
  run.home_files[".venso.def"] =
      "DATABASE DEFAULT VALUES FILE\n!!! DO NOT ALTER YOURSELF !!!\n"
      "Z_SCALING_MODE\n1\nZ_SCALING_MINIMUM\n5.0\nZ_SCALING_MAXIMUM\n5.0\n";
  const VensoResult r = run_venso(run);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(count_of(r.out, "WARNING: The minimum data value is greater than the user input maximum"),
            1u)
      << r.out;
  EXPECT_EQ(count_of(r.out, "Use \"Z-SCALE\" to change values or scaling mode"), 1u) << r.out;
  const std::vector<std::string> expected = {"IMAGE Z-SCALING MODE", "[1]", "[5.000000]",
                                             "[1005.000]"};
  EXPECT_EQ(find_in_order(r.out, expected), expected.size()) << r.out;
}

}  // namespace
