// The keyboard command table and the dispatcher, run on small program arrays.
#include "shell/dispatcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "graphics/workstations.h"
#include "plot/plot_settings.h"
#include "services/memory.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "shell/command_table.h"
#include "shell/program_arrays.h"
#include "shell/shell_state.h"
#include "tests/support/capture.h"
#include "tests/support/input_state.h"
#include "tests/support/piped_stdin.h"

namespace {

// Checks the parallel lists of words, helps and commands against each other: index i must describe
// the same command in each of them.
TEST(CommandTable, HoldsTheWordsWithTheirHelps) {
  const auto& words = vso_key_words();
  const auto& helps = vso_key_helps();
  std::set<std::string> distinct(words.begin(), words.end());
  // Duplicate words would collapse in the set and lower the count, so this also proves the words
  // distinct. A new command changes the number.
  EXPECT_EQ(distinct.size(), 135u);
  for (int i = 0; i < vso_num_commands; ++i) {
    SCOPED_TRACE(words[i]);
    EXPECT_LE(words[i].size(), 40u);
    EXPECT_LE(helps[i].size(), 80u);
    // rfind with position 0 tests for a prefix: a help text has to begin with its own command
    // word, a colon and a space.
    EXPECT_EQ(helps[i].rfind(words[i] + ": ", 0), 0u);
    EXPECT_NE(vso_key_commands[i].action, nullptr);
  }
  // Alphabetical but for "TITLE" before "THRESHOLD" and the digits last.
  EXPECT_EQ(words.front(), "?");
  // These fixed positions shift when a word is inserted ahead of them, so they have to be adjusted
  // together with the table.
  EXPECT_EQ(words[119], "TITLE");
  EXPECT_EQ(words[120], "THRESHOLD");
  EXPECT_EQ(words[133], "1-D INTERPOLATION");
  EXPECT_EQ(words.back(), "3-D SURFACE PLOT");
}

// A 6 x 4 current data set and memory, with variances, over the whole array.
// The commands run in the test process: their questions meet the end of an
// empty input, and the input state is put back afterwards.
struct Dispatcher : ::testing::Test {
  // Declared first, so it is constructed before the other members and destroyed after them; the
  // empty input is in place during SetUp, the test body and TearDown.
  EmptyStdin empty_input;
  VsoShellState s;
  // `command` goes both ways: run() puts the word to execute in it, and the dispatcher replaces it
  // with the default offered next.
  std::string command, display_command = "IMAGE", graphics_type = "banner";
  // Set by the dispatcher to the vso_need_ code of what was missing, or to vso_need_none when the
  // command could run.
  int precondition = -1;
  bool continue_loop = true;
  // Refers to the program's global arrays, not to a copy. What SetUp allocates there must be
  // released by TearDown, or it would leak into the next test.
  VsoComArrays& a = vso_com_arrays;

  void SetUp() override {
    int status = st_good_value;
    st_def_system(status);
    s.graphics = false;
    vso_arrays(6, 4, s.max_vec_values, s.max_vectors, true, true, false, 0, s.mask_allocated, a,
               status);
    // A fatal failure in SetUp makes the framework skip the test body, so no test touches arrays
    // that were not allocated.
    ASSERT_EQ(status, st_good_value);
    // Rows follow one another with 6 elements each, so element (x, y), counted from 1, starts as
    // (y - 1) * 6 + x with half of that as its variance: element (2, 2) is 8 with variance 4. The
    // memory is uniform, 10 with variance 2.
    for (int i = 0; i < 24; ++i) {
      a.current.data[i] = static_cast<float>(i + 1);
      a.current.variances[i] = 0.5f * static_cast<float>(i + 1);
      a.memory.data[i] = 10.0f;
      a.memory.variances[i] = 2.0f;
    }
    // Axis values are the element centres: the first element lies at 0.5.
    for (int x = 0; x < 6; ++x) a.current.x_axis[x] = static_cast<float>(x) + 0.5f;
    for (int y = 0; y < 4; ++y) a.current.y_axis[y] = static_cast<float>(y) + 0.5f;
    // xnumdat and ynumdat give the defined size, the strelm and endelm pairs the region of
    // interest. Region limits count from 1 and include both ends, so at first the region covers
    // the whole array.
    s.current.xnumdat = s.current.xendelm = 6;
    s.current.ynumdat = s.current.yendelm = 4;
    s.current.xstrelm = s.current.ystrelm = 1;
    s.memory.xnumdat = s.memory.xendelm = 6;
    s.memory.ynumdat = s.memory.yendelm = 4;
    s.memory.xstrelm = s.memory.ystrelm = 1;
    s.current.defined = true;
    s.memory.defined = true;
  }
  // The arrays are freed according to the flags as they stand at this point. A test that changes
  // memory_exists, variances_exist or mask_allocated has to leave them agreeing with what is
  // really allocated.
  void TearDown() override {
    int status = st_good_value;
    vso_freearrays(s.memory_exists, s.current.variances_exist, s.mask_allocated, false, 0, a,
                   status);
  }

  // Runs one command word; returns what it wrote.
  std::string run(const std::string& word, int& status) {
    // The word is copied into the member because the dispatcher overwrites its argument with the
    // next default, which tests then read from `command`.
    command = word;
    return capture_stdout([&] {
      vso_keysub(vso_key_helps(), s, command, display_command, graphics_type, precondition,
                 continue_loop, status);
    });
  }
  // For commands that must succeed: a status other than good is reported as a failure together
  // with the word.
  std::string run(const std::string& word) {
    int status = st_good_value;
    std::string out = run(word, status);
    EXPECT_EQ(status, st_good_value) << word;
    return out;
  }
  // Coordinates count from 1. The row length is the array width 6, even when a test sets a smaller
  // defined size. Reading through a.current means that the value follows the blocks when a command
  // swaps them.
  float data(int x, int y) const { return a.current.data[(y - 1) * 6 + (x - 1)]; }
  float variance(int x, int y) const { return a.current.variances[(y - 1) * 6 + (x - 1)]; }
};

// Takes away one or more needs of a command and checks which one is reported. With several missing
// the order of the checks shows: IMAGE with neither graphics nor data reports the graphics.
TEST_F(Dispatcher, MissingNeedsStopTheCommand) {
  struct Case {
    const char* name;
    const char* word;
    bool data, memory, memory_arrays, variances, graphics;
    int memory_size;  // defined X size of the memory (the ROI ends at 6)
    int expected;
  };
  const Case cases[] = {
      {"ADD without data", "ADD", false, true, true, true, false, 6, vso_need_data},
      {"ADD with an empty memory", "ADD", true, false, true, true, false, 6, vso_need_memory},
      {"ADD past the memory's size", "ADD", true, true, true, true, false, 5, vso_need_memory_roi},
      {"SUBTRACT past the memory's size", "SUBTRACT", true, true, true, true, false, 5,
       vso_need_memory_roi},
      {"WEIGHTED AVERAGE with an empty memory", "WEIGHTED AVERAGE", true, false, true, true, false,
       6, vso_need_memory},
      {"WEIGHTED AVERAGE past the memory's size", "WEIGHTED AVERAGE", true, true, true, true, false,
       5, vso_need_memory_roi},
      {"WEIGHTED AVERAGE without variances", "WEIGHTED AVERAGE", true, true, true, false, false, 6,
       vso_need_variances},
      {"OFFSET/SCALE past the memory's size", "OFFSET/SCALE", true, true, true, true, false, 5,
       vso_need_memory_roi},
      {"IMAGE without graphics nor data", "IMAGE", false, false, true, true, false, 6,
       vso_need_graphics},
      {"IMAGE with graphics, without data", "IMAGE", false, false, true, true, true, 6,
       vso_need_data},
      {"PLOT DATA without graphics", "PLOT DATA", true, true, true, true, false, 6,
       vso_need_graphics},
      {"BLUR without data", "BLUR", false, true, false, true, false, 6, vso_need_data},
      {"BLUR without memory arrays", "BLUR", true, true, false, true, false, 6,
       vso_need_memory_arrays},
      {"EXCHANGE without memory arrays", "EXCHANGE", true, true, false, true, false, 6,
       vso_need_memory_arrays},
      {"RECALL with an empty memory", "RECALL", false, false, true, true, false, 6,
       vso_need_memory},
      {"V2C without variances", "V2C", true, true, true, false, false, 6, vso_need_variances},
      {"CONTOUR PLOT without graphics runs", "CONTOUR PLOT", true, true, true, true, false, 6,
       vso_need_none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case sets each of these flags afresh, so nothing carries over from the case before. Only
    // the flags claim that something is missing; the arrays stay allocated, which is why data(1,
    // 1) can still be read.
    s.current.defined = c.data;
    s.memory.defined = c.memory;
    s.memory_exists = c.memory_arrays;
    s.current.variances_exist = c.variances;
    s.graphics = c.graphics;
    // The region still ends at column 6, so a memory 5 wide cannot cover it and the arithmetic
    // commands are refused.
    s.memory.xnumdat = c.memory_size;
    const float before = data(1, 1);
    int status = st_good_value;
    run(c.word, status);
    EXPECT_EQ(precondition, c.expected);
    // A missing need is not an error status; `precondition` alone tells of it.
    EXPECT_EQ(status, st_good_value);
    if (c.expected != vso_need_none) {
      // A refused command must not have touched the data before it noticed what was missing.
      EXPECT_EQ(data(1, 1), before);
    }
    // Put back for TearDown too, which decides by these flags what to free.
    s.memory_exists = true;
    s.current.variances_exist = true;
  }
}

TEST_F(Dispatcher, LeavesTheNextDefault) {
  struct Case {
    const char* word;
    const char* next;
    // The command asks a question, which the end of the test's input
    // answers with the user escape.
    bool asks = false;
  };
  // The commands run one after another on the same state, so what STORE, EXCHANGE or TRANSPOSE
  // leaves is what the later ones meet.
  const Case cases[] = {
      {"?", "HELP"},
      {"CADD", "CMULTIPLY", true},
      {"CMULTIPLY", "CADD", true},
      {"MESSAGE", "SLEEP"},
      {"SLEEP", "MESSAGE", true},
      {"FILTER", "FILTER"},
      {"STORE", "INPUT DATA"},
      {"EXCHANGE", "PLOT DATA"},
      {"FULL REGION", "OUTPUT DATA"},
      {"TRANSPOSE", "ROI"},
      {"RE-BIN", "RE-BIN"},
      {"REBIN", "REBIN"},
      {"CLOSE LOG", "OPEN LOG"},
      {"BLUR", "EXCHANGE", true},
      {"SMOOTH", "EXCHANGE", true},
  };
  // EXCHANGE offers the last display command again. The fixture's value is "IMAGE", so a different
  // one here shows that the offer really comes from this variable.
  display_command = "PLOT DATA";
  for (const Case& c : cases) {
    int status = st_good_value;
    run(c.word, status);
    // A question cancelled by the end of the input may leave the escape status, so both outcomes
    // are accepted, but the next default must be right either way.
    if (c.asks)
      EXPECT_TRUE(status == st_good_value || status == st_escape_value) << c.word;
    else
      EXPECT_EQ(status, st_good_value) << c.word;
    EXPECT_EQ(command, c.next) << c.word;
    EXPECT_EQ(precondition, vso_need_none) << c.word;
  }
}

TEST_F(Dispatcher, OnlyTableWordsAreDispatched) {
  int status = st_good_value;
  // An unknown word gives a warning and sends the user back to INPUT DATA.
  EXPECT_EQ(run("NOT A COMMAND", status), "WARNING: Illegal command, please re-enter\n");
  EXPECT_EQ(command, "INPUT DATA");
  // The word "null" is passed over silently, without a warning and without a new default.
  EXPECT_EQ(run("null", status), "");
  EXPECT_EQ(command, "null");
  // The status is also an input. An escape or a missing answer on entry is reset to good, the word
  // is not carried out, and EXIT is offered. CLEAR DATA is used because it would turn the 1 at (1,
  // 1) into 0 if it ran.
  for (int special : {st_escape_value, st_noanswer_value}) {
    status = special;
    EXPECT_EQ(run("CLEAR DATA", status), "");
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(command, "EXIT");
    EXPECT_EQ(data(1, 1), 1.0f);
  }
  // Any other bad status: nothing runs.
  status = st_mod_io + st_code_read;
  run("CLEAR DATA", status);
  EXPECT_EQ(status, st_mod_io + st_code_read);
  EXPECT_EQ(data(1, 1), 1.0f);
}

TEST_F(Dispatcher, ArithmeticWithTheMemoryOverTheRegion) {
  // The region is just elements (2, 2) and (3, 2); their neighbours serve to show that nothing
  // outside it changes.
  s.current.xstrelm = 2;
  s.current.xendelm = 3;
  s.current.ystrelm = s.current.yendelm = 2;
  // data(2,2) = 8, var 4; memory 10, var 2.
  run("ADD");
  EXPECT_EQ(data(2, 2), 18.0f);
  EXPECT_EQ(variance(2, 2), 6.0f);
  EXPECT_EQ(data(1, 2), 7.0f);  // outside the region
  EXPECT_EQ(data(2, 1), 2.0f);
  // The memory is taken away again, 18 - 10 = 8, but variances add in a difference as well: 6 + 2
  // = 8 and not the original 4.
  run("SUBTRACT");
  EXPECT_EQ(data(2, 2), 8.0f);
  EXPECT_EQ(variance(2, 2), 8.0f);
  // Product variance from the values before the multiplication:
  // d1^2 var2 + d2^2 var1 = 100 * 8 + 64 * 2.
  run("MULTIPLY");
  EXPECT_EQ(data(2, 2), 80.0f);
  EXPECT_EQ(variance(2, 2), 928.0f);
  run("CLEAR DATA");
  // Clearing zeroes values and variances inside the region only. Element (4, 2) keeps 10, its own
  // starting value 6 + 4, and not something copied from the memory.
  EXPECT_EQ(data(3, 2), 0.0f);
  EXPECT_EQ(variance(3, 2), 0.0f);
  EXPECT_EQ(data(4, 2), 10.0f);
}

TEST_F(Dispatcher, WeightedAverageByTheVariances) {
  s.current.xstrelm = s.current.xendelm = 1;
  s.current.ystrelm = s.current.yendelm = 1;
  // data 1 (var 0.5), memory 10 (var 2): (2 * 1 + 0.5 * 10) / 2.5, var 1 / 2.5.
  run("WEIGHTED AVERAGE");
  // 2.8 and 0.4 have no exact binary form, so these are compared with a float tolerance, whereas
  // the sums and products in the test above are exact.
  EXPECT_FLOAT_EQ(data(1, 1), 2.8f);
  EXPECT_FLOAT_EQ(variance(1, 1), 0.4f);
  EXPECT_EQ(command, "OUTPUT DATA");
}

TEST_F(Dispatcher, StoreThenRecallBringsTheDataSetBack) {
  // Starts from an undefined memory, so that the flag checked below can only come from STORE.
  s.memory.defined = false;
  s.current.title = "Sample A";
  s.current.xlabel = "Column";
  s.current.zlabel = "Counts";
  s.current.x_pixel_size = 5.0e-5f;
  // The defined size, 5 x 3, is smaller than the 6 x 4 array, and the region is smaller still,
  // columns 2 to 4. The three extents differ so that the checks can tell which one STORE copies.
  s.current.xnumdat = 5;
  s.current.ynumdat = 3;
  s.current.xstrelm = 2, s.current.ystrelm = 1, s.current.xendelm = 4, s.current.yendelm = 3;
  run("STORE");
  EXPECT_TRUE(s.memory.defined);
  EXPECT_EQ(s.memory.xnumdat, 5);
  EXPECT_EQ(s.memory.ynumdat, 3);
  EXPECT_EQ(s.memory.xstrelm, 2);
  EXPECT_EQ(s.memory.title, "Sample A");
  EXPECT_EQ(s.memory.x_pixel_size, 5.0e-5f);
  // The array index is 2 * 6 + 4 = 16, where the value is 17. Column 5 lies outside the region but
  // inside the defined size, so it is the defined size that is copied.
  EXPECT_EQ(a.memory.data[2 * 6 + 4], 17.0f);  // element (5, 3)
  EXPECT_EQ(a.memory.data[5], 10.0f);          // (6, 1) lies outside the defined size
  EXPECT_EQ(a.memory.variances[0], 0.5f);
  EXPECT_EQ(a.memory.x_axis[4], 4.5f);

  // The current data changes; recall restores it from the memory.
  run("CLEAR DATA");
  // RECALL has to work without current data, and has to set this flag itself.
  s.current.defined = false;
  s.current.title = "changed";
  s.current.xnumdat = 6;
  s.current.xstrelm = 1;
  s.current.x_pixel_size = 1.0f;
  run("RECALL");
  EXPECT_TRUE(s.current.defined);
  EXPECT_EQ(s.current.xnumdat, 5);
  EXPECT_EQ(s.current.xstrelm, 2);
  EXPECT_EQ(s.current.title, "Sample A");
  EXPECT_EQ(s.current.x_pixel_size, 5.0e-5f);
  EXPECT_EQ(data(2, 1), 2.0f);
  EXPECT_EQ(data(5, 3), 17.0f);
  EXPECT_EQ(command, "FIT");
}

TEST_F(Dispatcher, ExchangeThenDisplayCommand) {
  // The addresses are noted first because EXCHANGE swaps the pointers of the two data blocks
  // instead of copying their values.
  float* data_block = a.current.data;
  float* memory_block = a.memory.data;
  s.current.title = "current";
  s.memory.title = "memory";
  run("EXCHANGE");
  EXPECT_EQ(a.current.data, memory_block);
  EXPECT_EQ(a.memory.data, data_block);
  EXPECT_EQ(s.current.title, "memory");
  // The default offered comes from display_command, which the fixture sets to "IMAGE".
  EXPECT_EQ(command, "IMAGE");
}

TEST_F(Dispatcher, V2cTwiceRestoresDataAndVariances) {
  float* data_block = a.current.data;
  float* variance_block = a.current.variances;
  // V2C also works by swapping pointers: the variance block becomes the data, so element (1, 1)
  // reads 0.5, its former variance. A second call swaps the blocks back.
  run("V2C");
  EXPECT_EQ(a.current.data, variance_block);
  EXPECT_EQ(data(1, 1), 0.5f);
  run("V2C");
  EXPECT_EQ(a.current.data, data_block);
  EXPECT_EQ(a.current.variances, variance_block);
}

// The handlers of these commands are stand-ins: they produce nothing, so
// the memory keeps its flag, size, region, title and values.
// The commands built so far ask a question first, which the end of the
// test's input cancels, or refuse the region (3 wide: no power of two).
TEST_F(Dispatcher, StandInsAndCancelledResultsInTheMemoryLeaveTheMemoryAsItWas) {
  const char* words[] = {
      "AUTOCORRELATION",       "BLUR",      "HISTOGRAM", "MEDIAN FILTER", "MOVE/ROTATE",
      "POWER SPECTRUM",        "PREDICTOR", "RE-BIN",    "REFLECT",       "SPATIAL FILTERING",
      "SURFACE INTERPOLATION"};
  // Run with the flag in both states, since a command that always set it or always cleared it
  // would pass one of the two.
  for (bool defined : {false, true}) {
    for (const char* word : words) {
      SCOPED_TRACE(std::string(word) + (defined ? " over a defined memory" : ""));
      s.memory.defined = defined;
      // The memory's size, region and title are made different from those of the current data, so
      // bookkeeping copied over by mistake would show.
      s.memory.xnumdat = 3, s.memory.ynumdat = 2;
      s.memory.xstrelm = 1, s.memory.ystrelm = 1, s.memory.xendelm = 3, s.memory.yendelm = 2;
      s.memory.title = "old memory";
      s.current.xstrelm = 2, s.current.xendelm = 4, s.current.ystrelm = 2, s.current.yendelm = 3;
      s.current.title = "current";
      int status = st_good_value;
      run(word, status);
      // Cancelling the question may return the escape status; a command that ends without a result
      // returns good.
      EXPECT_TRUE(status == st_good_value || status == st_escape_value) << word;
      EXPECT_EQ(s.memory.defined, defined);
      EXPECT_EQ(s.memory.xnumdat, 3);
      EXPECT_EQ(s.memory.ynumdat, 2);
      EXPECT_EQ(s.memory.xendelm, 3);
      EXPECT_EQ(s.memory.title, "old memory");
      EXPECT_EQ(a.memory.data[0], 10.0f);
      EXPECT_EQ(s.current.title, "current");
      EXPECT_EQ(s.current.xendelm, 4);
    }
  }
}

TEST_F(Dispatcher, FullRegionIsTheDefinedSize) {
  // A size smaller than the 6 x 4 array shows that the region grows to the defined size and not to
  // the allocated one. It starts as the single element (3, 2), so that all four limits have to
  // move except ystrelm's partner yendelm, which is already 2.
  s.current.xnumdat = 5;
  s.current.ynumdat = 2;
  s.current.xstrelm = 3, s.current.ystrelm = 2, s.current.xendelm = 3, s.current.yendelm = 2;
  run("FULL REGION");
  EXPECT_EQ(s.current.xstrelm, 1);
  EXPECT_EQ(s.current.ystrelm, 1);
  EXPECT_EQ(s.current.xendelm, 5);
  EXPECT_EQ(s.current.yendelm, 2);
}

TEST_F(Dispatcher, ExitFromTheGuiNeedsNoConfirmation) {
  s.gui = true;
  // Empty output means that no confirmation was asked. The main loop ends through continue_loop,
  // and the command word is left as it is.
  EXPECT_EQ(run("QUIT"), "");
  EXPECT_FALSE(continue_loop);
  EXPECT_EQ(command, "QUIT");
}

TEST_F(Dispatcher, DisplayChoicesByTheRowsOfTheRegion) {
  struct Case {
    const char* name;
    int ystrelm, yendelm;
    const char* graphics_type;
  };
  const Case cases[] = {{"three rows: contour", 1, 3, "contour"},
                        {"two rows from row 1: graph of row 1", 1, 2, "x/y graph"},
                        {"one row, not row 1: nothing drawn", 3, 3, "banner"}};
  // The drawings go to a kernel without workstations, from the plotting
  // defaults the graphics set when they open.
  int kernel_status = st_good_value;
  dg_open(0, kernel_status);
  gs_def_attributes(kernel_status);
  ASSERT_EQ(kernel_status, st_good_value);
  for (const Case& c : cases) {
    // Reset for each case, otherwise the type left by the case before would hide that the last one
    // draws nothing.
    graphics_type = "banner";
    s.current.ystrelm = c.ystrelm;
    s.current.yendelm = c.yendelm;
    run("CONTOUR PLOT");
    EXPECT_EQ(graphics_type, c.graphics_type) << c.name;
    EXPECT_EQ(command, "PRINT GRAPHICS") << c.name;
  }
  // PLOT DATA and IMAGE are refused without graphics, unlike CONTOUR PLOT above. The region is
  // still the single row 3 of the last case, yet the type becomes "image".
  s.graphics = true;
  run("PLOT DATA");
  EXPECT_EQ(graphics_type, "image");
  EXPECT_EQ(display_command, "PLOT DATA");
  EXPECT_EQ(command, "Z-SCALE");
  run("IMAGE");
  EXPECT_EQ(display_command, "IMAGE");
  EXPECT_EQ(command, "EXIT");
}

TEST_F(Dispatcher, ColourTableNameIsStored) {
  // The table is chosen by name from the input, its levels by default.
  const std::string out = with_piped_stdin("black-purple\n\n", [&] {
    int status = st_good_value;
    dg_open(0, status);
    // The text returned by run() is dropped, so the line printed below is what carries the outcome
    // out of the callback.
    run("COLOUR TABLE");
    int length = 0, result = 0;
    std::string value;
    io_inq_keyvalue("COLOUR_TABLE", length, value, result, status);
    // Only the first `length` characters belong to the value. The lower-case, shortened name typed
    // in is stored as the full name of the table.
    std::printf("stored %d [%s]\n", result, value.substr(0, static_cast<std::size_t>(length)).c_str());
  });
  EXPECT_NE(out.find("stored 0 [BLACK-PURPLE-WHITE]"), std::string::npos) << out;
}

TEST_F(Dispatcher, FitTakesAClearedMaskWhenThereIsNone) {
  int status = st_good_value;
  // Frees the fixture's mask by hand. The pointer and the flag are cleared with it, so that
  // neither FIT nor TearDown takes the freed block for a valid one.
  io_free(a.current.mask, status);
  a.current.mask = nullptr;
  s.mask_allocated = false;
  // The sub-menu meets the end of the input at its first prompt and ends
  // with the escape status; the mask was made before it was entered.
  status = st_good_value;
  run("FIT", status);
  EXPECT_EQ(status, st_escape_value);
  ASSERT_TRUE(s.mask_allocated);
  ASSERT_NE(a.current.mask, nullptr);
  // A new mask must have no element masked, over the full 6 x 4 array.
  for (int i = 0; i < 24; ++i) EXPECT_FALSE(a.current.mask[i]);
  EXPECT_EQ(command, "EXCHANGE");
}

TEST_F(Dispatcher, MessagesOnly) {
  EXPECT_EQ(run("FILTER"), "WARNING: Not yet implemented\n");
  const std::string fast = run("FAST IMAGE");
  // Only the beginning of the message is pinned here and its last line below, which leaves the
  // wording in between free.
  EXPECT_EQ(fast.rfind("WARNING: The command \"FAST IMAGE\" has been removed as the normal "
                       "PostScript\n",
                       0),
            0u);
  EXPECT_NE(fast.find("         remove it from any macros.\n"), std::string::npos);
}

}  // namespace
