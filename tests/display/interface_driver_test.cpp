// The interface loop with a fake screen: each case types a list of choices
// (from the command stream, without graphics) and checks what the screen's
// actions saw, what the loop drew and the status it returned. The click
// case uses a recorded window and a scripted pointer.
#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "display/interface_items.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "plot/colours.h"
#include "services/io_state.h"
#include "services/status.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/piped_stdin.h"

namespace {

// One of these is made fresh for a test case and handed to the pass by address; the actions and
// the draw and click routines reach it again through gs_kept, so counts and notes start from
// nothing in the next case.
struct FakeKept {
  int draws = 0;
  std::vector<std::string> ran;  // the screen's own actions, in order
  float click_x = 0.0f, click_y = 0.0f;
};

// Must differ from both st_good_value and st_escape_value, since hook_after reports a status that
// is neither of them as "bad".
constexpr int fake_bad_value = 777;

void note(GsPass& p, const char* what) { gs_kept<FakeKept>(p).ran.emplace_back(what); }
// Drawing is counted but not noted in ran, so the order of the actions and the number of drawings
// are checked apart.
void draw(GsPass& p, int&) { ++gs_kept<FakeKept>(p).draws; }
void click(GsPass& p, int&) {
  FakeKept& k = gs_kept<FakeKept>(p);
  k.ran.emplace_back("click");
  k.click_x = p.x;
  k.click_y = p.y;
}
void keep(GsPass& p, int&) { note(p, "keep"); }
void redraw(GsPass& p, int&) { note(p, "redraw"); }
void needy(GsPass& p, int&) { note(p, "needy"); }
// Sets the status directly, where fail goes through st_set with a routine name.
void escape(GsPass& p, int& status) {
  note(p, "escape");
  status = st_escape_value;
}
void fail(GsPass& p, int& status) {
  note(p, "fail");
  st_set(fake_bad_value, "Subroutine FAKE", status);
}
// switch_menu uses the array before its definition, and a const array can be declared ahead only
// with extern. The bound of 2 makes its type complete there, so it must match the definition
// below.
extern const GsItem second_menu[2];
void switch_menu(GsPass& p, int&) {
  note(p, "switch");
  // Takes effect from the next choice: after SWITCH the name OTHER is known and KEEP no longer is.
  p.items = second_menu;
}
void other(GsPass& p, int&) { note(p, "other"); }

// The first flag marks an item that needs data, the second one that leaves the image in place. The
// hook cases expect "menu10", the number of entries here, so adding an item changes their texts
// too.
const GsItem fake_menu[] = {
    {"EXIT", "EXIT: Leave", gs_item_exit, false, true},
    {"?", "?: The list", gs_item_list, false, false},
    {"KEEP", "KEEP: Leaves its picture", keep, false, true},
    {"REDRAW", "REDRAW: Wants the data drawn again", redraw, false, false},
    {"NEEDY", "NEEDY: Needs data", needy, true, false},
    {"ESCAPE", "ESCAPE: A user escape", escape, false, false},
    {"FAIL", "FAIL: A bad status", fail, false, false},
    {"FULL", "FULL: View image of full data", vso_item_full, false, false},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\"", vso_item_exchange, false,
     false},
    {"SWITCH", "SWITCH: Another menu", switch_menu, false, false},
};
const GsItem second_menu[2] = {
    {"EXIT", "EXIT: Leave", gs_item_exit, false, true},
    {"OTHER", "OTHER: Only in the second menu", other, false, false},
};
// The empty first member leaves the menu layout at its defaults, and so do the members after
// click; the later tests fill in those they are about.
const GsScreen fake_screen{{}, draw, click};

// The arrays of both sets, 4 by 3, the current one defined over a smaller
// region; the memory arrays only when asked.
struct Sets {
  // Twelve values are 4 columns by 3 rows. The data sets below point into these vectors, so a copy
  // of a Sets would still point at the arrays of the one it was copied from.
  std::vector<float> data_a = std::vector<float>(12, 1.0f), data_b = std::vector<float>(12, 2.0f);
  std::vector<float> axis_a = std::vector<float>(4), axis_b = std::vector<float>(4);
  VsoDataSet current, memory;
  Sets(bool defined, bool memory_arrays) {
    current.data = data_a.data();
    // One array serves both axes: its four values are enough for the 4 columns and for the 3 rows.
    current.x_axis = current.y_axis = axis_a.data();
    current.xmaxdat = memory.xmaxdat = 4;
    current.ymaxdat = memory.ymaxdat = 3;
    current.xnumdat = 4;
    current.ynumdat = 3;
    // The region starts at 2, 2 and ends at 3, 3, inside the 4 by 3 data, so that FULL has
    // something to widen: "2 2 3 3" becomes "1 1 4 3".
    current.xstrelm = current.ystrelm = 2;
    current.xendelm = 3;
    current.yendelm = 3;
    current.defined = defined;
    // The memory's region is not set in either case. It keeps the defaults of VsoDataSet, which is
    // why the current region reads "1 1 0 0" once EXCHANGE has swapped the sets.
    if (memory_arrays) {
      memory.data = data_b.data();
      memory.x_axis = memory.y_axis = axis_b.data();
    }
  }
};

struct Case {
  const char* name;
  const char* typed;  // the choices, a line each
  bool defined, memory_arrays;
  // Only the fake actions note themselves; EXIT, ?, FULL and EXCHANGE are the real routines and
  // leave no trace here.
  std::string ran;  // the screen's actions, joined by spaces
  int draws;
  int status;       // returned
  const char* said;  // a text the terminal must show ("" none)
  const char* region;  // current region afterwards "xs ys xe ye" ("" unchecked)
  bool exchanged;      // the current set holds the memory's arrays
};

// The expected drawings are the opening one plus one for a pass that does not keep the image.
// SWITCH, OTHER, KEEP, EXIT gives 3: the opening, one after SWITCH and one after OTHER; KEEP is
// not in the second menu, so it neither runs nor causes a drawing.
const Case cases[] = {
    {"EXIT alone ends the loop after the first drawing", "EXIT\n", true, false, "", 1,
     st_good_value, "", "2 2 3 3", false},
    {"an item that keeps the image leaves the data undrawn", "KEEP\nEXIT\n", true, false, "keep",
     1, st_good_value, "", "", false},
    {"an item that does not keep it has the data drawn again", "REDRAW\nEXIT\n", true, false,
     "redraw", 2, st_good_value, "", "", false},
    {"an item needing data warns without it and does not run", "NEEDY\nEXIT\n", false, false, "",
     2, st_good_value, "DATA NEEDED, BUT NONE IS DEFINED", "", false},
    {"an item needing data runs with it", "NEEDY\nEXIT\n", true, false, "needy", 2,
     st_good_value, "", "", false},
    {"? lists the help lines of the items", "?\nEXIT\n", true, false, "", 2, st_good_value,
     "NEEDY: Needs data", "", false},
    {"a user escape goes back to the menu", "ESCAPE\nKEEP\nEXIT\n", true, false, "escape keep", 2,
     st_good_value, "", "", false},
    {"any other bad status ends the interface", "FAIL\nKEEP\nEXIT\n", true, false, "fail", 1,
     fake_bad_value, "", "", false},
    {"the end of input ends the interface, the status reset", "KEEP\n", true, false, "keep", 1,
     st_good_value, "", "", false},
    {"FULL widens the region to the defined data", "FULL\nEXIT\n", true, false, "", 2,
     st_good_value, "", "1 1 4 3", false},
    {"FULL without data leaves the region", "FULL\nEXIT\n", false, false, "", 2, st_good_value,
     "", "2 2 3 3", false},
    {"EXCHANGE without memory arrays warns", "EXCHANGE\nEXIT\n", true, false, "", 2,
     st_good_value, "MEMORY DOES NOT EXIST", "2 2 3 3", false},
    {"EXCHANGE swaps the two sets", "EXCHANGE\nEXIT\n", true, true, "", 2, st_good_value, "",
     "1 1 0 0", true},
    {"an action may put another menu in place", "SWITCH\nOTHER\nKEEP\nEXIT\n", true, false,
     "switch other", 3, st_good_value, "", "", false},
};

TEST(InterfaceDriver, TypedChoicesThroughAFakeScreen) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The callback prints its results, and the checks after it search the returned text, which
    // also holds what the loop itself wrote to the terminal.
    const std::string out = with_piped_stdin(c.typed, [&] {
      int status = st_good_value;
      st_def_system(status);
      // Both flags are needed for the choices to be taken from the piped lines; the hook test
      // clears them to get a loop to which no event can come.
      io_dbdb.inmacro = io_dbdb.stdin_commands = true;
      std::string file_name = "none";
      Sets sets(c.defined, c.memory_arrays);
      FakeKept kept;
      GsPass pass(file_name, sets.current, sets.memory, fake_menu, &kept);
      // Only the current set's flag is raised, so the pair of flags shows whether EXCHANGE swapped
      // them along with the arrays.
      pass.current_mask_shown = true;
      gs_interface(fake_screen, pass, status);
      std::string ran;
      // No space goes before the first name, and an empty list gives "ran []", so the brackets
      // make the comparison exact at both ends.
      for (const std::string& r : kept.ran) ran += (ran.empty() ? "" : " ") + r;
      const VsoDataSet& s = sets.current;
      // Printed from sets.current after the loop, as the items change the caller's own data set.
      // Comparing its data pointer with data_b tells a real swap from a copy of values.
      std::printf("\nran [%s] draws %d status %d region %d %d %d %d exchanged %d masks %d %d\n",
                  ran.c_str(), kept.draws, status, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm,
                  s.data == sets.data_b.data(), pass.current_mask_shown,
                  pass.memory_mask_shown);
    });
    char expected[200];
    std::snprintf(expected, sizeof expected, "ran [%s] draws %d status %d", c.ran.c_str(),
                  c.draws, c.status);
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    // An empty text asks for nothing; it does not mean that the terminal stayed silent.
    if (*c.said != '\0') {
      EXPECT_NE(out.find(c.said), std::string::npos) << out;
    }
    if (*c.region != '\0') {
      EXPECT_NE(out.find(std::string("region ") + c.region), std::string::npos) << out;
    }
    // The flags follow the sets: 1 0 before an exchange, 0 1 after it.
    const std::string swapped = c.exchanged ? "exchanged 1 masks 0 1" : "exchanged 0 masks 1 0";
    EXPECT_NE(out.find(swapped), std::string::npos) << out;
  }
}

TEST(InterfaceDriver, AScreenWhoseEscapeEndsItReturnsTheEscape) {
  // With these three further values the ESCAPE that fake_screen survives ends the loop at once and
  // is handed back to the caller.
  const GsScreen ending{{}, draw, click, true, false, true};
  const std::string out = with_piped_stdin("ESCAPE\nKEEP\nEXIT\n", [&] {
    int status = st_good_value;
    st_def_system(status);
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    std::string file_name = "none";
    Sets sets(true, false);
    FakeKept kept;
    GsPass pass(file_name, sets.current, sets.memory, fake_menu, &kept);
    gs_interface(ending, pass, status);
    // A count of 1 proves that the KEEP typed after ESCAPE was not reached.
    std::printf("\nran %zu %s status %d\n", kept.ran.size(), kept.ran.at(0).c_str(), status);
  });
  EXPECT_NE(out.find("ran 1 escape status " + std::to_string(st_escape_value)),
            std::string::npos)
      << out;
  // The escape is handed back as a status only, without its message on the terminal.
  EXPECT_EQ(out.find("user escape value"), std::string::npos) << out;
}

// The layout an item finds is the one its menu was drawn with.
void note_layout(GsPass& p, int& status) {
  int fill = 0, columns = 0, title = 0, item = 0;
  // Asked while the action runs, because the layout in force at that moment is what the test
  // compares.
  gs_inq_menulayout(fill, columns, title, item, status);
  // The temporary string lives until the call ends, and note stores its own copy of the text.
  note(p, (std::to_string(fill) + " " + std::to_string(columns) + " " + std::to_string(title) +
           " " + std::to_string(item))
              .c_str());
}

TEST(InterfaceDriver, APortraitWindowTakesItsOwnWidths) {
  const GsItem menu[] = {{"EXIT", "", gs_item_exit, false, true},
                         {"LAYOUT", "", note_layout, false, false}};
  // The eight numbers are two layouts interleaved. Formats 1 and 3 take the first, second, fifth
  // and sixth, giving "1 2 12 17"; formats 0 and 2 take the third, fourth, seventh and eighth,
  // giving "0 3 20 21".
  const GsScreen wide{{1, 2, 0, 3, 12, 17, 20, 21}, draw, click};
  int status = st_good_value, saved = 0;
  // The window format outlives a single loop, so it is saved here and put back at the end for the
  // tests that follow.
  gs_inq_windowformat(saved, status);
  const struct {
    int format;
    const char* layout;
  } windows[] = {{1, "1 2 12 17"}, {3, "1 2 12 17"}, {0, "0 3 20 21"}, {2, "0 3 20 21"}};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.format);
    const std::string out = with_piped_stdin("LAYOUT\nEXIT\n", [&] {
      int st = st_good_value;
      st_def_system(st);
      io_dbdb.inmacro = io_dbdb.stdin_commands = true;
      // Set before gs_interface is entered, since the layout is chosen from the format when the
      // menu is drawn.
      gs_set_windowformat(w.format, st);
      std::string file_name = "none";
      Sets sets(true, false);
      FakeKept kept;
      GsPass pass(file_name, sets.current, sets.memory, menu, &kept);
      gs_interface(wide, pass, st);
      std::printf("\nlayout [%s]\n", kept.ran.at(0).c_str());
    });
    EXPECT_NE(out.find(std::string("layout [") + w.layout + "]"), std::string::npos) << out;
  }
  gs_set_windowformat(saved, status);
}

// The hooks of a screen with rules of its own: each notes what it saw.
void hook_menu(GsPass& p, std::span<const std::string> names, int&) {
  // Notes the number of names it was given, so "menu10" shows that the whole of fake_menu was
  // offered.
  note(p, ("menu" + std::to_string(names.size())).c_str());
}
void hook_after(GsPass& p, int& status) {
  // Builds a text such as "after(1,1,KEEP,good)": the input type, whether an action was run, the
  // choice and the status.
  const std::string seen = "after(" + std::to_string(p.input_type) + "," +
                           (p.dispatched ? "1," : "0,") + p.choice + "," +
                           (status == st_good_value    ? "good"
                            : status == st_escape_value ? "escape"
                                                         : "bad") +
                           ")";
  // Noted before the status is reset below, so the text still says "bad" for FAIL although the
  // loop goes on with a good status.
  note(p, seen.c_str());
  // This screen's own rule: its bad status only brings the user back.
  if (status == fake_bad_value) st_def_system(status);
}
// A global because the hook has no argument to carry it; it is set again before a case runs, as
// the hook counts it down.
int hook_answers = 0;  // how often the no-answer hook lets the menu wait again
bool hook_no_answer(GsPass& p, int&) {
  note(p, "no-answer");
  // Compares before it decrements: with 2 the hook says yes, yes, no and is called three times;
  // with 0 it gives way at the first call.
  return hook_answers-- > 0;
}

struct HookCase {
  const char* name;
  const char* typed;
  bool in_macro;  // false: no event can come
  int answers;
  std::string ran;
  int draws;
  int status;
};

TEST(InterfaceDriver, TheHooksOfAScreenWithRulesOfItsOwn) {
  GsScreen hooked{{}, draw, click};
  hooked.draw_menu = hook_menu;
  hooked.after_pass = hook_after;
  hooked.no_answer = hook_no_answer;
  // FAIL ended fake_screen's loop after 1 drawing; here the hook clears the status, so the data
  // are drawn a second time and KEEP still runs. Without events the input type is -1, and the
  // single "menu10" shows that waiting again does not redraw the menu.
  const HookCase cases[] = {
      {"the screen draws its own menu, and sees every pass after its choice", "KEEP\nEXIT\n",
       true, 0, "menu10 keep after(1,1,KEEP,good) menu10 after(1,1,EXIT,good)", 1,
       st_good_value},
      {"a choice that failed is seen undispatched, with nothing chosen",
       "\\\\\nESCAPE\nEXIT\n", true, 0,
       "menu10 after(1,0,,escape) menu10 escape after(1,1,ESCAPE,escape) menu10 "
       "after(1,1,EXIT,good)",
       3, st_good_value},
      {"the hook's status is the one the rules see", "FAIL\nKEEP\nEXIT\n", true, 0,
       "menu10 fail after(1,1,FAIL,bad) menu10 keep after(1,1,KEEP,good) menu10 "
       "after(1,1,EXIT,good)",
       2, st_good_value},
      {"with nothing to come the interface gives way when the hook says so", "", false, 0,
       "menu10 no-answer", 1, st_good_value},
      {"or waits again, nothing redrawn, as after a choice of nothing", "", false, 2,
       "menu10 no-answer after(-1,1,,good) no-answer after(-1,1,,good) no-answer", 1,
       st_good_value},
  };
  for (const HookCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = with_piped_stdin(c.typed, [&] {
      int status = st_good_value;
      st_def_system(status);
      io_dbdb.inmacro = io_dbdb.stdin_commands = c.in_macro;
      hook_answers = c.answers;
      std::string file_name = "none";
      Sets sets(true, false);
      FakeKept kept;
      GsPass pass(file_name, sets.current, sets.memory, fake_menu, &kept);
      gs_interface(hooked, pass, status);
      std::string ran;
      for (const std::string& r : kept.ran) ran += (ran.empty() ? "" : " ") + r;
      std::printf("\nran [%s] draws %d status %d\n", ran.c_str(), kept.draws, status);
    });
    char expected[400];
    std::snprintf(expected, sizeof expected, "ran [%s] draws %d status %d", c.ran.c_str(),
                  c.draws, c.status);
    EXPECT_NE(out.find(expected), std::string::npos) << out;
  }
}

// A click outside the buttons goes to the screen's click routine with its
// position; the pointer then gives out (a bad status), which ends the loop.
struct InterfaceDriverWindow : KernelTest {};

TEST_F(InterfaceDriverWindow, AClickGoesToTheScreenAndAFailedPointerEndsTheLoop) {
  open_active(1, 11);
  gs_def_graphics(status);
  gs_def_colours(status);
  // A failed set-up stops the test here, before the loop could return that status as if the
  // pointer had given it.
  ASSERT_EQ(status, st_good_value);
  scripted_queue = true;
  // The only event in the queue: the loop's next request finds nothing and gets
  // scripted_queue_empty.
  scripted_events.push_back({0, 0.05f, 0.9f, ""});
  std::string file_name = "none";
  Sets sets(true, false);
  FakeKept kept;
  GsPass pass(file_name, sets.current, sets.memory, fake_menu, &kept);
  gs_interface(fake_screen, pass, status);
  EXPECT_EQ(status, scripted_queue_empty);
  ASSERT_EQ(kept.ran, std::vector<std::string>{"click"});
  EXPECT_NEAR(kept.click_x, 0.05f, 1e-4);
  EXPECT_NEAR(kept.click_y, 0.9f, 1e-4);
  // The opening drawing and one more after the click.
  EXPECT_EQ(kept.draws, 2);
  scripted_queue = false;
}

}  // namespace

namespace {

// In menu mode 1 only a button answers: a click beside them is no event,
// and the menu waits on until the pointer gives out.
TEST_F(InterfaceDriverWindow, InModeOneAClickBesideTheButtonsIsNoEvent) {
  open_active(1, 11);
  gs_def_graphics(status);
  gs_def_colours(status);
  ASSERT_EQ(status, st_good_value);
  scripted_queue = true;
  scripted_events.push_back({0, 0.05f, 0.9f, ""});
  std::string file_name = "none";
  Sets sets(true, false);
  FakeKept kept;
  GsPass pass(file_name, sets.current, sets.memory, fake_menu, &kept);
  // The same click as in the test before; only the mode differs, so the different outcome is due
  // to it.
  pass.menu_mode = 1;
  gs_interface(fake_screen, pass, status);
  EXPECT_EQ(status, scripted_queue_empty);
  EXPECT_TRUE(kept.ran.empty());
  // One drawing against two in the test before: a click that is no event does not start a new
  // pass.
  EXPECT_EQ(kept.draws, 1);
  scripted_queue = false;
}

}  // namespace
