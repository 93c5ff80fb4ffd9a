// Forms on a recording device fed with queued clicks, and from a command
// stream: the refusals, logical flips, "?" and "CANCEL", the editors of
// listed values, the value texts and the text splitter.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/forms.h"
#include "gui/messages.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "plot/colours.h"
#include "services/io_state.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/piped_stdin.h"

namespace {

float mid(float a, float b) { return (a + b) / 2.0f; }

// A form of up to 20 variables with room for the control buttons.
struct FormData {
  explicit FormData(int n, int items = 25)
      : n(n), labels(static_cast<std::size_t>(items)), prompts(static_cast<std::size_t>(items)),
        types(static_cast<std::size_t>(items), gs_form_logical),
        descriptions(static_cast<std::size_t>(items), "A VARIABLE"),
        flags_store(std::make_unique<bool[]>(static_cast<std::size_t>(items))),
        ilow(static_cast<std::size_t>(items), 1),
        ihigh(static_cast<std::size_t>(items), 10), rlow(static_cast<std::size_t>(items)),
        rhigh(static_cast<std::size_t>(items)), ints(static_cast<std::size_t>(items), 5),
        reals(static_cast<std::size_t>(items)), texts(static_cast<std::size_t>(items)),
        logicals(std::make_unique<bool[]>(static_cast<std::size_t>(items))),
        items(items) {
    for (int i = 0; i < n; ++i) {
      labels[static_cast<std::size_t>(i)] = "VAR" + std::to_string(i + 1);
      prompts[static_cast<std::size_t>(i)] = "Prompt of variable " + std::to_string(i + 1);
    }
  }
  int n;
  std::vector<std::string> labels, prompts;
  std::vector<int> types;
  std::vector<std::string> descriptions;
  std::unique_ptr<bool[]> flags_store;
  std::vector<int> ilow, ihigh;
  std::vector<float> rlow, rhigh;
  std::vector<int> ints;
  std::vector<float> reals;
  std::vector<std::string> texts;
  std::unique_ptr<bool[]> logicals;
  int items;

  int run(int& result, int& status) {
    static const std::string title[1] = {"TEST FORM"};
    static const std::string help[1] = {"The help of the test form"};
    const auto count = static_cast<std::size_t>(items);
    gs_form(title, help, n, labels, types, descriptions, prompts,
            std::span<const bool>(flags_store.get(), count), ilow, ihigh, rlow, rhigh, ints,
            std::span<bool>(logicals.get(), count), reals, texts, result, status);
    return status;
  }
};

ScriptedEvent button(int k) {
  const GsDrawnMenu& m = gs_drawn_menu;
  return {0, mid(m.bx1[k - 1], m.bx2[k - 1]), mid(m.by1[k - 1], m.by2[k - 1]), ""};
}

struct Forms : KernelTest {
  void SetUp() override {
    KernelTest::SetUp();
    open_active(1, 11);
    gs_def_graphics(status);
    gs_def_colours(status);
    ASSERT_EQ(status, st_good_value);
    scripted_queue = true;
  }
  // Draws the form once without answering it, so that its buttons are known.
  void learn(FormData& form) {
    scripted_events.clear();
    int result = 0, s = st_good_value;
    form.run(result, s);
  }
};

TEST_F(Forms, ArgumentsAreChecked) {
  struct Case {
    const char* name;
    int n, items, status;
  };
  const Case cases[] = {
      {"no variables", 0, 25, 140017},
      {"more than twenty", 21, 26, 140009},
      {"no room for the control buttons", 20, 24, 140005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormData form(c.n, c.items);
    int result = 7, s = st_good_value;
    EXPECT_EQ(form.run(result, s), c.status);
    EXPECT_EQ(result, 7);
  }
  FormData twenty(20, 25);
  learn(twenty);
  scripted_events = {button(21)};
  int result = 7, s = st_good_value;
  twenty.run(result, s);
  EXPECT_EQ(s, st_good_value) << "twenty variables with room for the buttons";
  EXPECT_EQ(result, 0);
}

TEST_F(Forms, ALogicalFlipsOnEachClick) {
  struct Case {
    const char* name;
    int clicks;
    bool expected;
  };
  const Case cases[] = {{"one click", 1, false}, {"two clicks", 2, true}, {"none", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormData form(2, 7);
    form.logicals[0] = true;
    learn(form);
    scripted_events.clear();
    for (int k = 0; k < c.clicks; ++k) scripted_events.push_back(button(1));
    scripted_events.push_back(button(3));  // "O.K." is the first control, n + 1
    int result = 7, s = st_good_value;
    form.run(result, s);
    EXPECT_EQ(s, st_good_value);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(form.logicals[0], c.expected);
    EXPECT_FALSE(form.logicals[1]) << "the other variable is left";
  }
}

TEST_F(Forms, CancelAndTwoVariablesOfOneLabel) {
  FormData form(2, 7);
  form.labels[1] = form.labels[0];
  learn(form);
  scripted_events = {button(1), button(4)};  // both flip, then "CANCEL"
  int result = 7, s = st_good_value;
  form.run(result, s);
  EXPECT_EQ(s, st_good_value);
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(form.logicals[0] && form.logicals[1])
      << "the changed values are left for the caller to discard";
  EXPECT_EQ(form.labels[2], "O.K.");
  EXPECT_EQ(form.prompts[6], "INFO: General information on using the form");
}

TEST_F(Forms, QuestionMarkShowsItsHelpInTheMessageWindow) {
  FormData form(3, 8);
  learn(form);
  // "?" shows its lines in the message window, closed by a click on its "O.K."
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_message(x1, y1, x2, y2, status);
  GsMessageLayout window;
  const std::string probe[1] = {"x"};
  gs_draw_message(probe, 1, x1, y1, x2, y2, window, status);
  const ScriptedEvent message_ok{0, mid(window.ok[0], window.ok[2]), mid(window.ok[1], window.ok[3]),
                                 ""};
  const std::vector<ScriptedEvent> events = {button(6), message_ok, button(4)};
  const std::string out = with_piped_stdin("", [&] {
    scripted_events.assign(events.begin(), events.end());
    int result = 7, s = st_good_value;
    form.run(result, s);
    std::printf("result %d clicks left %zu\n", result, scripted_events.size());
  });
  // The window took the click on its "O.K." and the form the one on its own.
  EXPECT_NE(out.find("result 0 clicks left 0"), std::string::npos) << out;
}

TEST_F(Forms, BlankLabelsCannotBeDrawn) {
  FormData form(1, 6);
  form.labels[0] = "";
  const std::string out = with_piped_stdin("", [&] {
    int result = 7, s = st_good_value;
    form.run(result, s);
    std::printf("status %d\n", s);
  });
  EXPECT_NE(out.find("status 140017"), std::string::npos) << out;
}

TEST_F(Forms, AChoiceListAfterTheTwelfthWarns) {
  FormData form(13, 18);
  form.types[12] = gs_form_choice;
  form.texts[12] = "kept";
  learn(form);
  const std::vector<ScriptedEvent> events = {button(13)};
  const std::string out = with_piped_stdin("", [&] {
    scripted_events.assign(events.begin(), events.end());
    int result = 7, s = st_good_value;
    form.run(result, s);
    std::printf("value [%s]\n", form.texts[12].c_str());
  });
  EXPECT_NE(out.find("value [kept]"), std::string::npos) << out;
}

TEST_F(Forms, TypedAnswersFromTheCommandStream) {
  FormData form(3, 8);
  form.types[0] = gs_form_integer;
  form.flags_store[0] = true;
  form.types[1] = gs_form_scan_type;
  form.types[2] = gs_form_colour;
  form.labels = {"X-DIM", "SCAN", "COLOUR", "", "", "", "", ""};
  form.ints[1] = 1;
  form.ints[2] = 1;
  const std::string out =
      with_piped_stdin("X-DIM\n300\nO.K.\nO.K.\n7\nSCAN\nD-SPACINGS\nCOLOUR\n(1 INDEX)\nO.K.\n", [&] {
        io_dbdb.inmacro = io_dbdb.stdin_commands = true;
        int result = 7, s = st_good_value;
        form.run(result, s);
        bool found = false;
        int one_index = 0;
        int t = st_good_value;
        gs_give_colour("(1 INDEX)", found, one_index, t);
        std::printf("result %d ints %d %d %d expected colour %d\n", result, form.ints[0],
                    form.ints[1], form.ints[2], one_index);
      });
  EXPECT_NE(out.find("MENU CHOICE (GRAPHICAL INPUT)"), std::string::npos) << out;
  const std::size_t at = out.find("result 0 ints 7 3 ");
  ASSERT_NE(at, std::string::npos) << "300 is outside 1 to 10 and asked again\n" << out;
  const std::string tail = out.substr(at);
  int colour = 0, expected = -1;
  ASSERT_EQ(std::sscanf(tail.c_str(), "result 0 ints 7 3 %d expected colour %d", &colour,
                        &expected),
            2);
  EXPECT_EQ(colour, expected);
}

TEST_F(Forms, ValueTexts) {
  const std::string fifty(50, 'x');
  const std::string path = "/data/run/" + std::string(40, 'f');
  struct Case {
    const char* name;
    int type, integer;
    bool logical;
    float real;
    std::string text, expected;
  };
  const Case cases[] = {
      {"integer", gs_form_integer, 512, false, 0, "", "512"},
      {"logical", gs_form_logical, 0, true, 0, "", "YES"},
      {"long text", gs_form_text, 0, false, 0, fifty, std::string(42, 'x') + "..."},
      {"long file name shows its end", gs_form_input_file, 0, false, 0, path,
       path.substr(path.size() - 45)},
      {"scan type", gs_form_scan_type, 3, false, 0, "", "D-SPACINGS"},
      {"colour", gs_form_colour, 3, false, 0, "", "RED"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gs_form_value_text(c.type, c.integer, c.logical, c.real, c.text), c.expected)
        << c.name;
  }
}

TEST_F(Forms, TextsSplitIntoBoxLines) {
  const std::string word45(45, 'w');
  struct Case {
    const char* name;
    int chars, mode;
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"words break at the last blank", 15, 1, "CREATE VARIANCE ARRAYS",
       {"CREATE VARIANCE", "ARRAYS"}},
      {"a word without blanks is cut", 15, 1, word45,
       {word45.substr(0, 15), word45.substr(15, 15), word45.substr(30, 15)}},
      {"a path splits after its last slash", 15, 2, "/data/run/f.dat", {"/data/run/", "f.dat"}},
      {"a bare file name is one line", 15, 2, "frame0001.tif", {"frame0001.tif"}},
      {"exactly twice the width cuts in two", 4, 0, "abcdefgh", {"abcd", "efgh"}},
      {"a blank text is one blank line", 10, 1, "   ", {" "}},
      {"an unknown mode gives nothing", 10, 3, "abc", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gs_sprompt_lines(c.chars, c.mode, c.text), c.lines) << c.name;
  }
  int s = st_good_value;
  gs_sprompt(false, 6, 10, 1, "x", 0, 0, 1, 1, s);
  EXPECT_EQ(s, 140017);
  s = st_good_value;
  gs_sprompt(false, 5, 10, 1, "x", 0, 1, 1, 1, s);
  EXPECT_EQ(s, 140014);
}

TEST_F(Forms, ListEditorsFromTheCommandStream) {
  const std::string out = with_piped_stdin("RADIAL\n?\nO.K.\nBYTE VALUES\n", [&] {
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    device_log.clear();
    int s = st_good_value, scan = 2;
    gs_inp_scantype(true, "SCAN", {}, {}, scan, s);
    std::string type = "REAL (4-BYTE IEEE)";
    gs_inp_datatype(true, "TYPE", {}, {}, type, s);
    bool marked = false;
    for (const std::string& line : device_log) marked = marked || line == "10 set_update";
    std::printf("scan %d type [%s] marked %d\n", scan, type.c_str(), marked);
  });
  // The helps go to the message window, answered here by the typed "O.K.".
  EXPECT_NE(out.find("MENU CHOICE (GRAPHICAL INPUT) [null]:?\nENTER COMMAND: [O.K.]:O.K."),
            std::string::npos)
      << "\"?\" shows the helps\n" << out;
  EXPECT_NE(out.find("scan 0 type [BYTE VALUES] marked 1"), std::string::npos) << out;
}

TEST_F(Forms, AChoiceListWithoutChoicesWarns) {
  gs_db_fchoices = {};
  const std::string out = with_piped_stdin("", [&] {
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    int s = st_good_value;
    std::string value = "kept";
    gs_inp_formmenu(1, "CHOOSE", {}, {}, value, s);
    std::printf("value [%s]\n", value.c_str());
  });
  EXPECT_NE(out.find("value [kept]"), std::string::npos) << out;
  gs_db_fchoices.counts[0] = 3;
  gs_db_fchoices.texts[0] = {"FIRST", "SECOND", "THIRD"};
  const std::string chosen = with_piped_stdin("SECOND\n", [&] {
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    int s = st_good_value;
    std::string value = "kept";
    gs_inp_formmenu(1, "CHOOSE", {}, {}, value, s);
    std::printf("value [%s]\n", value.c_str());
  });
  EXPECT_NE(chosen.find("value [SECOND]"), std::string::npos) << chosen;
  gs_db_fchoices = {};
}

}  // namespace
