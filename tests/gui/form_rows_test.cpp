// Forms built from rows: the same drawing as the parallel arrays give, and
// the edited values written back into the rows.
#include "gui/form_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/graphics_open.h"
#include "plot/colours.h"
#include "services/io_state.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/piped_stdin.h"

namespace {

const std::string rows_title[] = {"ROWS FORM", "CONTROL FORM"};
const std::string rows_help[] = {"The help of the rows form"};

// These rows hold the same values, in the same order, as the parallel arrays of the first test, so
// a change here has to be made there too. The colour row is an integer row with another type: its
// 3 is kept in integer_value.
std::vector<GsFormRow> sample_rows() {
  return {
      gs_integer_row("X-DIM", "FIRST DIMENSION", "Enter the first dimension", true, 1, 10, 5),
      gs_real_row("FACTOR", "SCALE FACTOR", "Enter the scale factor", true, -1.0f, 2.0f, 0.5f),
      gs_real_row("CENTRE", "CENTRE (PIXELS)", "Enter the centre", false, 0.0f, 0.0f, 12.25f),
      gs_logical_row("LOG", "LOGARITHMIC SCALING", "YES for logarithmic scaling", true),
      gs_integer_row("LINE COLOUR", "COLOUR OF THE LINES", "Choose the line colour", false, 0, 0,
                     3, gs_form_colour),
  };
}

struct FormRows : KernelTest {
  void SetUp() override {
    KernelTest::SetUp();
    open_active(1, 11);
    gs_def_graphics(status);
    gs_def_colours(status);
    ASSERT_EQ(status, st_good_value);
    scripted_queue = true;  // no events: the form is drawn, then its input fails
  }
};

// Draws one form through gs_form and again through gs_form_rows, and compares what the device
// recorded. Nothing answers either form, so both calls also have to end with the same status.
TEST_F(FormRows, DrawnAsTheParallelArraysDrawIt) {
  constexpr int n = 5;
  std::array<std::string, n + 5> labels = {"X-DIM", "FACTOR", "CENTRE", "LOG", "LINE COLOUR"};
  const std::array<int, n> types = {gs_form_integer, gs_form_real, gs_form_real, gs_form_logical,
                                    gs_form_colour};
  const std::string descriptions[n] = {"FIRST DIMENSION", "SCALE FACTOR", "CENTRE (PIXELS)",
                                       "LOGARITHMIC SCALING", "COLOUR OF THE LINES"};
  std::array<std::string, n + 5> prompts = {"Enter the first dimension", "Enter the scale factor",
                                            "Enter the centre", "YES for logarithmic scaling",
                                            "Choose the line colour"};
  const bool ranges[n] = {true, true, false, false, false};
  // Each row uses the arrays of its own type: rows 0 and 4 the integers, 1 and 2 the reals, 3 the
  // logicals. The other places are zeros that only keep the indices in step.
  const std::array<int, n> ilower = {1, 0, 0, 0, 0}, iupper = {10, 0, 0, 0, 0};
  const std::array<float, n> rlower = {0, -1.0f, 0, 0, 0}, rupper = {0, 2.0f, 0, 0, 0};
  std::array<int, n> integers = {5, 0, 0, 0, 3};
  bool logicals[n] = {false, false, false, true, false};
  std::array<float, n> reals = {0, 0.5f, 12.25f, 0, 0};
  std::array<std::string, n> texts{};
  int result = 0, s = st_good_value;
  // The first form sets up what later ones find in place: compare the second.
  for (int pass = 0; pass < 2; ++pass) {
    // Clearing the log in each pass leaves just the second drawing in it. The status is reset as
    // well, because the first pass ends with failed input.
    device_log.clear();
    s = st_good_value;
    gs_form(rows_title, rows_help, n, labels, types, descriptions, prompts, ranges, ilower,
            iupper, rlower, rupper, integers, logicals, reals, texts, result, s);
  }
  const std::vector<std::string> by_arrays = device_log;
  // Two empty logs would compare equal and prove nothing.
  ASSERT_FALSE(by_arrays.empty());

  device_log.clear();
  std::vector<GsFormRow> rows = sample_rows();
  int rows_result = 0, rows_status = st_good_value;
  gs_form_rows(rows_title, rows_help, rows, rows_result, rows_status);
  EXPECT_EQ(rows_status, s);
  EXPECT_EQ(device_log, by_arrays);
}

// The input names a row by its label, gives the new value on the next line and ends with O.K. Only
// X-DIM and CENTRE are edited; the other three rows have to come back with the values they started
// with.
TEST_F(FormRows, EditedValuesComeBackInTheRows) {
  const std::string out = with_piped_stdin("X-DIM\n7\nCENTRE\n3.5\nO.K.\n", [] {
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    std::vector<GsFormRow> rows = sample_rows();
    // The result starts at 7, so the 0 in the expected text must have been written by the call.
    int result = 7, s = st_good_value;
    gs_form_rows(rows_title, rows_help, rows, result, s);
    std::printf("[result %d int %d real %g %g log %d colour %d]\n", result,
                rows[0].integer_value, double(rows[1].real_value), double(rows[2].real_value),
                int(rows[3].logical_value), rows[4].integer_value);
  });
  EXPECT_NE(out.find("[result 0 int 7 real 0.5 3.5 log 1 colour 3]"), std::string::npos) << out;
}

// The edited name is read from text_value, while the integer row beside it keeps its 5. The type
// is printed too, so a change to that field would show.
TEST_F(FormRows, FileNameComesBackInItsRow) {
  const std::string out = with_piped_stdin("OUTPUT FILE\nnew.txt\nO.K.\n", [] {
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    std::vector<GsFormRow> rows = {
        gs_integer_row("X-DIM", "FIRST DIMENSION", "Enter the first dimension", true, 1, 10, 5),
        gs_text_row("OUTPUT FILE", "NAME OF THE OUTPUT FILE", "Enter the output file name",
                    gs_form_output_file, "old.txt")};
    int result = 7, s = st_good_value;
    gs_form_rows(rows_title, rows_help, rows, result, s);
    std::printf("[result %d int %d file %s type %d]\n", result, rows[0].integer_value,
                rows[1].text_value.c_str(), rows[1].type);
  });
  EXPECT_NE(out.find("[result 0 int 5 file new.txt type 8]"), std::string::npos) << out;
}

// An empty vector must come back as a bad status. The test does not fix which one, so the number
// may change.
TEST_F(FormRows, NoRowsIsRefusedAsGsFormRefusesIt) {
  std::vector<GsFormRow> none;
  int result = 0, s = st_good_value;
  gs_form_rows(rows_title, rows_help, none, result, s);
  EXPECT_NE(s, st_good_value);
}

}  // namespace
