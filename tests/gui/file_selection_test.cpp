// The file selection tool on a recording device fed with queued clicks and
// typed lines: how the lists are sized, what a click or a typed name
// chooses in each mode, completion, scrolling, the menu commands and the
// answer from a macro. Each dialogue runs in a child process, so that the
// state the tool keeps for the run starts afresh.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/transform.h"
#include "gui/file_selection.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "plot/colours.h"
#include "services/io_state.h"
#include "services/text_files.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/piped_stdin.h"

namespace fs = std::filesystem;

namespace {

// mkdtemp writes the unique letters over the X's in place, so the pattern has to be a writable
// array. The destructor deletes the directory with all it holds.
struct TempDir {
  std::string path;
  TempDir() {
    char pattern[] = "/tmp/venso_fsel_XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(path); }
  void file(const std::string& name) const { std::ofstream(path + "/" + name) << "x\n"; }
  void dir(const std::string& name) const { fs::create_directories(path + "/" + name); }
};

// The first member is the kind of event: 0 a click, 2 a line ended by Return, 3 a line ended by
// Tab.
ScriptedEvent click_at(float x, float y) { return {0, x, y, ""}; }
ScriptedEvent typed(const std::string& text, bool tab = false) { return {tab ? 3 : 2, 0, 0, text}; }

float mid(float a, float b) { return (a + b) / 2.0f; }

// The centre of a row of a drawn list.
ScriptedEvent row_click(const GsListLayout& list, int row) {
  const float dy = gs_db_fileselection.dy;
  return click_at(mid(list.box.x1, list.box.x2),
                  list.box.y2 - dy - list.pitch * (static_cast<float>(row) + 0.5f));
}

// The middle of menu item k (1-based) of the menu drawn last.
ScriptedEvent menu_click(int k) {
  // These are the boxes of the last menu drawn, so the click has to be worked out after learn()
  // and before another menu is drawn.
  const GsDrawnMenu& m = gs_drawn_menu;
  return click_at(mid(m.bx1[k - 1], m.bx2[k - 1]), mid(m.by1[k - 1], m.by2[k - 1]));
}
constexpr int cancel_item = 1, types_item = 5;

// The "O.K." of a warning box in the standard GUI region along the bottom.
ScriptedEvent warning_ok() {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int s = st_good_value;
  // The point follows from the region alone, so no warning has to be drawn first. A region 1 wide
  // and 0.15 high at the origin gives x = 1 - 0.0625 - 0.01 = 0.9275 and y = 0.005 + 0.005 = 0.01.
  gs_inq_guiregion(x1, y1, x2, y2, s);
  const float w = x2 - x1, h = y2 - y1;
  return click_at(x2 - w / 16.0f - w / 100.0f, y1 + h / 30.0f + 0.005f);
}

// A button of the yes/no box drawn in the GUI region: 0 CANCEL, 2 YES, 3 NO.
ScriptedEvent yes_no_click(int i) {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int s = st_good_value;
  gs_inq_guiregion(x1, y1, x2, y2, s);
  // The region is a grid of two columns and three rows, with the buttons in the two lower rows.
  // Button 3 gets row 2 and column 2: its centre is 1.5 w from the left edge and 2.5 h below the
  // top.
  const float w = (x2 - x1) / 2.0f, h = (y2 - y1) / 3.0f;
  const int row = i / 2 + 1, column = i % 2 + 1;
  return click_at(x1 + (static_cast<float>(column) - 0.5f) * w,
                  y2 - static_cast<float>(1 + row) * h + h / 2.0f);
}

// A test makes its files, calls learn() in its own process to get the boxes, turns them into
// clicks and hands these to run(). The lists have to look the same in both, or the clicks land on
// other rows.
struct FileSelection : KernelTest {
  void SetUp() override {
    KernelTest::SetUp();
    open_active(1, 11);
    gs_def_graphics(status);
    gs_def_colours(status);
    ASSERT_EQ(status, st_good_value);
    scripted_queue = true;
  }

  // Draws the tool once for the name, without answering it, so that the
  // boxes of its screen are known; the dialogue ends on the empty queue.
  void learn(const std::string& start, int mode = 1) {
    // Events left in the queue would answer the dialogue and could change the screen whose boxes
    // are wanted.
    scripted_events.clear();
    const std::string title[1] = {"TEST"};
    int result = -5, s = st_good_value;
    std::string name = start;
    gs_fileselection(title, {}, mode, 0, result, name, s);
  }

  // Runs the dialogue in a child with the queued events and the log file
  // open; gives what it printed: "result <r> [<name>] <status good>" and
  // the log.
  std::string run(const std::string& start, int mode, std::vector<ScriptedEvent> events,
                  bool confirm = false, int calls = 1) {
    // The child's printed text is the return value. Checks belong in the caller, because a failed
    // expectation inside the lambda would stay in the child.
    return with_piped_stdin("", [&] {
      int s = st_good_value;
      // The process number keeps apart the logs of tests that run at the same time in one
      // directory.
      std::string log = "file_selection_test_" + std::to_string(getpid()) + ".log";
      int opened = 0;
      io_open_asciifile(false, "WRITE", io_unit_log, log, opened, s);
      io_dbdb.log_open = opened == 0;
      const std::string title[1] = {"TEST"};
      for (int call = 0; call < calls; ++call) {
        // Each call gets the whole list again, and none gets events left over from the call
        // before.
        scripted_events.assign(events.begin(), events.end());
        // The tests expect 0 or 1, so a result that was never set shows up in the printed text.
        int result = -5;
        std::string name = start;
        s = st_good_value;
        gs_fileselection(title, {}, mode, confirm ? 1 : 0, result, name, s);
        std::printf("result %d [%s] %d\n", result, name.c_str(), s == st_good_value);
      }
      io_close_unit(io_unit_log);
      std::ifstream in(log);
      std::stringstream text;
      text << in.rdbuf();
      std::printf("log {%s}\n", text.str().c_str());
      std::remove(log.c_str());
    });
  }
};

// The expected count across is the longest name held between 20 and 25, the limits passed to
// gs_draw_slist: 5 gives 20, 23 stays 23 and 40 gives 25.
TEST_F(FileSelection, ListsAreSizedForTheirNames) {
  // A list of n names of one length in an area 0.3 wide and 0.6 high.
  struct Case {
    const char* name;
    int count, length;
    int across;  // characters the list is sized for
    bool vbar, hbar;
  };
  const Case cases[] = {
      {"short names are sized for twenty", 3, 5, 20, false, false},
      {"names of 23 characters widen the count", 3, 23, 23, false, false},
      {"longer names keep 25 and bring the horizontal bar", 3, 40, 25, false, true},
      {"more names than lines bring the vertical bar", 60, 5, 20, true, false},
  };
  const GsBox area{0.1f, 0.2f, 0.4f, 0.8f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GsNameList list(100, 10000);
    for (int k = 0; k < c.count; ++k) {
      std::string name(static_cast<std::size_t>(c.length), static_cast<char>('a' + k % 26));
      list.store.replace(static_cast<std::size_t>(k * c.length), name.size(), name);
      // Names lie end to end in the store and starts holds 1-based positions, so names of five
      // characters begin at 1, 6 and 11. The order entries count from 1 as well.
      list.starts[static_cast<std::size_t>(k)] = k * c.length + 1;
      list.order[static_cast<std::size_t>(k)] = k + 1;
    }
    // One entry past the last name marks the end, so the last name's length is also the difference
    // of two neighbouring starts.
    list.starts[static_cast<std::size_t>(c.count)] = c.count * c.length + 1;
    list.num_names = list.num_selected = c.count;
    GsListLayout layout;
    int s = st_good_value;
    gs_draw_slist(area, 25, 20, 0.001f, 0.001f, list, 1, 1, "EMPTY", layout, s);
    ASSERT_EQ(s, st_good_value);
    EXPECT_EQ(layout.has_vbar, c.vbar);
    EXPECT_EQ(layout.has_hbar, c.hbar);
    EXPECT_EQ(layout.longest, c.length);
    const float width = layout.box.x2 - layout.box.x1;
    // A character is 1/1.7 as wide as it is high. Twenty of them in a box 0.3 wide give a height
    // of 1.7 * 0.3 / 20 = 0.0255 and, without a vertical bar, a pitch of 0.02805.
    EXPECT_NEAR(layout.char_height, 1.7f * width / static_cast<float>(c.across), 1e-6);
    EXPECT_NEAR(layout.pitch, (c.vbar ? 1.2f : 1.1f) * layout.char_height, 1e-6);
    // The horizontal bar takes a fifteenth of the height and a gap, which puts the bottom of the
    // list at 0.2 + 0.04 + 0.001 = 0.241.
    const float bottom = c.hbar ? area.y1 + 0.6f / 15.0f + 0.001f : area.y1;
    EXPECT_NEAR(layout.box.y1, bottom, 1e-6);
    // Only whole lines count: 0.6 / 0.02805 is 21.4, so 21 lines fit and sixty names need the bar.
    EXPECT_EQ(layout.lines_shown, static_cast<int>((area.y2 - bottom) / layout.pitch));
    if (c.vbar) {
      EXPECT_NEAR(layout.box.x2, area.x2 - 0.3f / 15.0f - 0.001f, 1e-6);
    }
  }
  GsNameList empty(10, 100);
  GsListLayout layout;
  int s = st_good_value;
  // The left edge at 0.4 lies beyond the right edge at 0.1, and such an area is refused through
  // the status.
  gs_draw_slist({0.4f, 0.2f, 0.1f, 0.8f}, 25, 20, 0, 0, empty, 1, 1, "E", layout, s);
  EXPECT_EQ(s, 140013);
}

// The files are made in the reverse of their sorted order. Row 1 is b.dat because a.txt sorts
// before it and sub is not among the files.
TEST_F(FileSelection, AClickedFileIsChosenWithItsDirectory) {
  TempDir d;
  d.file("b.dat");
  d.file("a.txt");
  d.dir("sub");
  learn(d.path + "/x");
  const std::string out =
      run(d.path + "/x", 1, {row_click(gs_db_fileselection.files, 1)});
  EXPECT_NE(out.find("result 0 [" + d.path + "/b.dat] 1"), std::string::npos) << out;
  EXPECT_NE(out.find("GUI: FILE SELECTION\nFILE = >" + d.path + "/b.dat"), std::string::npos)
      << out;
}

// Mode 1 asks for an existing file, mode 4 for one that does not exist yet. A refusal puts up a
// warning and then returns to the dialogue, so those cases click O.K. before CANCEL, and the start
// name comes back with result 1.
TEST_F(FileSelection, TheModeTestAppliesToClicksAndTypedPaths) {
  TempDir d;
  d.file("b.dat");
  d.dir("sub");
  d.file("sub/inner.dat");
  learn(d.path + "/x");
  const GsListLayout files = gs_db_fileselection.files;
  learn(d.path + "/x");
  const ScriptedEvent cancel = menu_click(cancel_item);
  struct Case {
    const char* name;
    int mode;
    std::vector<ScriptedEvent> events;
    std::string result;
    std::string warning;
  };
  // In the last case the 4095 characters grow further by the directory and its slash. The blank
  // line brings no warning, so its next event is already the cancel.
  const Case cases[] = {
      {"an output that must be new refuses a clicked existing file", 4,
       {row_click(files, 0), warning_ok(), cancel}, "result 1 [" + d.path + "/x] 1",
       " !!! FILE MUST NOT ALREADY EXIST !!!"},
      {"a typed path into a sub-directory is found there", 1, {typed("sub/inner.dat")},
       "result 0 [" + d.path + "/sub/inner.dat] 1", ""},
      {"a typed existing path is refused for a new output", 4,
       {typed("sub/inner.dat"), warning_ok(), cancel}, "result 1 [" + d.path + "/x] 1",
       " !!! FILE MUST NOT ALREADY EXIST !!!"},
      {"a typed new name in another directory is taken for a new output", 4,
       {typed("sub/new.dat")}, "result 0 [" + d.path + "/sub/new.dat] 1", ""},
      {"a missing input keeps the dialogue open", 1,
       {typed("nothing.dat"), warning_ok(), cancel}, "result 1 [" + d.path + "/x] 1",
       " !!! FILE DOES NOT EXIST, OR WRONG PATH !!!"},
      {"a blank line does nothing", 1, {typed(""), cancel}, "result 1 [" + d.path + "/x] 1", ""},
      {"a name too long to join to the directory is refused, not cut", 3,
       {typed(std::string(4095, 'a')), warning_ok(), cancel}, "result 1 [" + d.path + "/x] 1",
       " !!! PATH NAME TOO LONG !!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = run(d.path + "/x", c.mode, c.events);
    EXPECT_NE(out.find(c.result), std::string::npos) << out;
    if (!c.warning.empty()) {
      EXPECT_NE(out.find("WARNING: GUI WARNING MESSAGE\n" + c.warning), std::string::npos) << out;
    }
  }
}

// "out" fits both output files, whose common beginning is "output_". A second Tab there can add
// nothing, and the dialogue is still open for the cancel.
TEST_F(FileSelection, TabCompletesAndNeverChooses) {
  TempDir d;
  d.file("output_1.dat");
  d.file("output_2.dat");
  d.dir("subdir");
  d.file("subdir/inner.dat");
  learn(d.path + "/x", 3);
  const ScriptedEvent cancel = menu_click(cancel_item);
  // The first row is also clicked after the tool has entered subdir, so it has to lie at the same
  // place in both lists.
  const GsListLayout files = gs_db_fileselection.files;
  // Two matches: the common beginning; the dialogue waits for Return.
  std::string out = run(d.path + "/x", 3, {typed("out", true), typed("output_", true), cancel});
  EXPECT_NE(out.find("result 1 [" + d.path + "/x] 1"), std::string::npos) << out;
  // Return then takes the completed name.
  out = run(d.path + "/x", 3, {typed("output_1", true), typed("output_1.dat")});
  EXPECT_NE(out.find("result 0 [" + d.path + "/output_1.dat] 1"), std::string::npos) << out;
  // One matching directory is entered; its file is then listed first.
  out = run(d.path + "/x", 3, {typed("subd", true), row_click(files, 0)});
  EXPECT_NE(out.find("result 0 [" + d.path + "/subdir/inner.dat] 1"), std::string::npos) << out;
}

// With confirm set, a chosen name is followed by the yes/no box, so its click comes straight after
// the row click. After NO the tool goes on and needs the cancel; after the other two buttons it
// has ended.
TEST_F(FileSelection, CancelInTheConfirmationIsACancel) {
  TempDir d;
  d.file("b.dat");
  learn(d.path + "/x");
  const GsListLayout files = gs_db_fileselection.files;
  const ScriptedEvent cancel = menu_click(cancel_item);
  struct Case {
    const char* name;
    std::vector<ScriptedEvent> events;
    std::string result;
  };
  const Case cases[] = {
      {"YES takes the name", {row_click(files, 0), yes_no_click(2)},
       "result 0 [" + d.path + "/b.dat] 1"},
      {"NO goes on with the selection", {row_click(files, 0), yes_no_click(3), cancel},
       "result 1 [" + d.path + "/x] 1"},
      {"CANCEL leaves without a name and a good status",
       {row_click(files, 0), yes_no_click(0)}, "result 1 [" + d.path + "/x] 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = run(d.path + "/x", 1, c.events, true);
    EXPECT_NE(out.find(c.result), std::string::npos) << out;
  }
  // Runs the CANCEL case again for its log entry; the index relies on the order of the table.
  const std::string out = run(d.path + "/x", 1, cases[2].events, true);
  EXPECT_NE(out.find("FILE = ><CANCEL>"), std::string::npos) << out;
}

TEST_F(FileSelection, UpDirStopsAtTheRoot) {
  // The directory of "/x" is the root itself, so a single click on the up button already tries to
  // leave it.
  learn("/x");
  const GsBox up = gs_db_fileselection.up_dir;
  const std::string out = run("/x", 1,
                              {click_at(mid(up.x1, up.x2), mid(up.y1, up.y2)), warning_ok(),
                               menu_click(cancel_item)});
  EXPECT_NE(out.find("WARNING: You can't go above the \"root\" directory"), std::string::npos)
      << out;
  EXPECT_NE(out.find("result 1 [/x] 1"), std::string::npos) << out;
}

TEST_F(FileSelection, TypesFilterThisAndEveryLaterCall) {
  TempDir d;
  d.file("a.txt");
  d.file("b.dat");
  d.file("c.dat");
  learn(d.path + "/x");
  const GsListLayout files = gs_db_fileselection.files;
  // TYPES "dat", then the first listed file; a second call in the same run
  // lists only .dat files from the start.
  const std::string out = run(d.path + "/x", 1,
                              {menu_click(types_item), typed("dat"), row_click(files, 0)}, false);
  EXPECT_NE(out.find("result 0 [" + d.path + "/b.dat] 1"), std::string::npos) << out;
  // run() repeats the same events in each call, so both calls are made here in one child. The
  // second has no TYPES command: its row 0 would be a.txt if the type had been forgotten.
  const std::string later = with_piped_stdin("", [&] {
    const std::string title[1] = {"TEST"};
    for (const auto& events : {std::vector<ScriptedEvent>{menu_click(types_item), typed("dat"),
                                                          row_click(files, 0)},
                               std::vector<ScriptedEvent>{row_click(files, 0)}}) {
      scripted_events.assign(events.begin(), events.end());
      int result = -5, s = st_good_value;
      std::string name = d.path + "/x";
      gs_fileselection(title, {}, 1, 0, result, name, s);
      std::printf("result %d [%s]\n", result, name.c_str());
    }
  });
  // The second search starts one character further on, or it would find the first call's line
  // again.
  const std::size_t first = later.find("result 0 [" + d.path + "/b.dat]");
  ASSERT_NE(first, std::string::npos) << later;
  EXPECT_NE(later.find("result 0 [" + d.path + "/b.dat]", first + 1), std::string::npos)
      << "the type stays in force\n" << later;
}

TEST_F(FileSelection, ScrollingByAPageAndBack) {
  TempDir d;
  // One more name than lines: the lines shown are learnt from a first
  // drawing with the same bars.
  for (int k = 0; k < 40; ++k) d.file("f" + std::to_string(100 + k));
  learn(d.path + "/x");
  const GsListLayout files = gs_db_fileselection.files;
  ASSERT_TRUE(files.has_vbar);
  const int lines = files.lines_shown;
  // A page is two lines less than the list shows, so three lines are the fewest that give a page
  // of at least one line.
  ASSERT_GE(lines, 3);
  // This leaves f100 to f(100 + lines), which is lines + 1 names, so only entry 1 or entry 2 can
  // be at the top.
  for (int k = lines + 1; k < 40; ++k) fs::remove(d.path + "/f" + std::to_string(100 + k));
  learn(d.path + "/x");
  ASSERT_TRUE(gs_db_fileselection.files.has_vbar);
  const GsBox bar = gs_db_fileselection.files.vbar;
  // The bar has six equal parts counted from the bottom. Part 1 goes to the end, 2 a page down, 4
  // a line back and 5 a page up.
  const auto element = [&](int e) {
    return click_at(mid(bar.x1, bar.x2),
                    bar.y1 + (static_cast<float>(e) - 0.5f) * (bar.y2 - bar.y1) / 6.0f);
  };
  std::string out = run(d.path + "/x", 1, {element(2), row_click(files, 0)});
  EXPECT_NE(out.find("result 0 [" + d.path + "/f101] 1"), std::string::npos)
      << "a page down shows entry 2 first\n" << out;
  out = run(d.path + "/x", 1, {element(2), element(5), row_click(files, 0)});
  EXPECT_NE(out.find("result 0 [" + d.path + "/f100] 1"), std::string::npos)
      << "a page up goes back to entry 1\n" << out;
  out = run(d.path + "/x", 1, {element(1), row_click(files, lines - 1)});
  EXPECT_NE(out.find("result 0 [" + d.path + "/f" + std::to_string(100 + lines) + "] 1"),
            std::string::npos)
      << "the end shows the last entry on the last line\n" << out;
}

TEST_F(FileSelection, ADirectoryOfTwentyThousandFilesIsListedAndScrolled) {
  TempDir d;
  for (int k = 0; k < 20000; ++k) {
    char name[32];
    // 7919 and 20000 have no common factor, so every number from 0 to 19999 comes up once, in
    // scattered order: 0, 7919, 15838, 3757. The leading zeros make the sorted order of the names
    // that of their numbers.
    std::snprintf(name, sizeof name, "img%05d.tif", (k * 7919) % 20000);
    std::ofstream(d.path + "/" + name);
  }
  learn(d.path + "/x");
  const GsListLayout files = gs_db_fileselection.files;
  ASSERT_TRUE(files.has_vbar);
  const int lines = files.lines_shown;
  const GsBox bar = files.vbar;
  const auto element = [&](int e) {
    return click_at(mid(bar.x1, bar.x2),
                    bar.y1 + (static_cast<float>(e) - 0.5f) * (bar.y2 - bar.y1) / 6.0f);
  };
  char expected[32];
  // To the end: the last line shows the last name in order.
  std::string out = run(d.path + "/x", 1, {element(1), row_click(files, lines - 1)});
  EXPECT_NE(out.find("result 0 [" + d.path + "/img19999.tif] 1"), std::string::npos) << out;
  // Two pages down and one line back: entry 1 + 2 (L - 2) - 1 on top.
  std::snprintf(expected, sizeof expected, "img%05d.tif", 2 * (lines - 2) - 1);
  // With 20 lines a page is 18: the top goes from entry 1 to 19 and 37, then back to 36. The
  // numbers in the names begin at 0, so that is img00035.tif.
  out = run(d.path + "/x", 1, {element(2), element(2), element(4), row_click(files, 0)});
  EXPECT_NE(out.find("result 0 [" + d.path + "/" + expected + "] 1"), std::string::npos) << out;
}

// Nothing is learnt, as the answer is read from standard input. Mode 1 asks for an existing file,
// yet the typed name is accepted without one.
TEST_F(FileSelection, AMacroAnswersWithTheNameAsTyped) {
  struct Case {
    const char* name;
    std::string input;
    std::string expect;
  };
  // Once C++ has read the escapes, the second input is a line of two backslashes.
  const Case cases[] = {
      {"the answer is taken verbatim", "some/where.dat\n", "result 0 [some/where.dat] 1"},
      {"an escape is a cancel", "\\\\\n", "result 1 [start.dat] 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = with_piped_stdin(c.input, [&] {
      io_dbdb.inmacro = io_dbdb.stdin_commands = true;
      const std::string title[1] = {"TEST"};
      int result = -5, s = st_good_value;
      std::string name = "start.dat";
      gs_fileselection(title, {}, 1, 0, result, name, s);
      std::printf("result %d [%s] %d\n", result, name.c_str(), s == st_good_value);
    });
    EXPECT_NE(out.find("FILE NAME"), std::string::npos) << out;
    EXPECT_NE(out.find(c.expect), std::string::npos) << out;
  }
}

TEST_F(FileSelection, CommonBeginningOfFlaggedNames) {
  GsNameList files(10, 100), dirs(10, 100);
  const auto fill = [](GsNameList& list, std::vector<std::string> names,
                       std::vector<bool> flags) {
    // The first list gets the starts 1, 10 and 19, and 24 for its end. The flags mark the names
    // that take part in the completion.
    int at = 1;
    for (std::size_t k = 0; k < names.size(); ++k) {
      list.store.replace(static_cast<std::size_t>(at - 1), names[k].size(), names[k]);
      list.starts[k] = at;
      at += static_cast<int>(names[k].size());
      list.flags[k] = flags[k];
    }
    list.starts[names.size()] = at;
    list.num_names = static_cast<int>(names.size());
  };
  fill(files, {"frame_001", "frame_002", "other"}, {true, true, false});
  fill(dirs, {"frames"}, {true});
  std::string common = "fr";
  int s = st_good_value;
  // Both lists count together: the files alone would give "frame_00", and the flagged directory
  // "frames" cuts this to "frame".
  gs_subfile(files, dirs, common, s);
  EXPECT_EQ(common, "frame");
  fill(files, {"a", "b", "c"}, {false, false, false});
  fill(dirs, {"d"}, {false});
  common = "kept";
  gs_subfile(files, dirs, common, s);
  EXPECT_EQ(common, "kept") << "no flagged name leaves the text";
  GsNameList one(1, 10);
  gs_subfile(one, dirs, common, s);
  EXPECT_EQ(s, 140005);
}

}  // namespace
