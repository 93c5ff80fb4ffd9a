// 1-D text files: ZELOPIN written and read back, the column reader's layout
// questions and counting rules, and the list reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "detector_reader_calls.h"
#include "format_fixtures.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/text_1d.h"
#include "formats/dialogues/format_writers.h"
#include "services/io_state.h"
#include "tests/e2e/harness.h"
#include "tests/support/capture.h"
#include "tests/support/piped_stdin.h"

namespace {

// Writes row 1 (or the given column) of a 3 x 2 region through the
// automatic road, which asks nothing.
std::string write_zelopin(const ScratchDir& dir, bool variances, int ys, int ye) {
  // The block runs row by row, so 10, 20, 30 is row 1, 40, 50, 60 is row 2, and column 2 is 20 and
  // 50. The variances of row 1 are perfect squares, which makes the errors written from them,
  // their square roots, exactly 2, 3 and 4.
  const std::vector<float> x{1, 2, 3}, y{0.5f, 1.5f};
  const std::vector<float> data{10, 20, 30, 40, 50, 60}, var{4, 9, 16, 1, 1, 1};
  // The name is fixed, so a second call with the same directory writes over the first file. Tests
  // that call twice compare the returned text, not the file.
  std::string out = dir.file("z.zel");
  int retstat = -1, status = good_status();
  capture_stdout([&] {
    // With both flags true the name comes from the caller and the direction from the shape of the
    // region: ys equal to ye leaves one row, written against the X axis. The variances pointer is
    // null when no errors are wanted, and that alone switches the error columns off.
    fio_out_zelopin(true, "in.vso", true,
                    {.xmaxdat = 3, .ymaxdat = 2, .ystrelm = ys, .xendelm = 3, .yendelm = ye,
                     .x_axis = x.data(), .y_axis = y.data(), .data = data.data(),
                     .variances = variances ? var.data() : nullptr, .title = "scan",
                     .xlabel = "2-theta", .ylabel = "rows", .zlabel = "Intensity"},
                    out, retstat, status);
  });
  EXPECT_EQ(retstat, 0);
  EXPECT_EQ(status, st_good_value);
  return read_bytes(out);
}

// Pins the exact bytes: title, X label, Z label and point count on a line each, then one X/Y pair
// per line. The Y label "rows" does not appear, because a row is plotted against X.
TEST(Zelopin, WrittenLines) {
  ScratchDir dir;
  EXPECT_EQ(write_zelopin(dir, false, 1, 1),
            "scan\n2-theta\nIntensity\n          3\n"
            " 1.0000000E+00  1.0000000E+01\n"
            " 2.0000000E+00  2.0000000E+01\n"
            " 3.0000000E+00  3.0000000E+01\n");
  // With variances the count line gains the word Errors and each point two more numbers, the X
  // error and the Y error. The first point has variance 4, so its errors are 0 and 2.
  const std::string with_errors = write_zelopin(dir, true, 1, 1);
  EXPECT_NE(with_errors.find("          3 Errors\n"
                             " 1.0000000E+00  1.0000000E+01  0.0000000E+00  2.0000000E+00\n"),
            std::string::npos)
      << with_errors;
}

// The GUI road that is not automatic asks for the name and the row or column
// in the 1-D output form; from the command stream a label picks a field and
// "O.K." ends the form, "CANCEL" writes nothing.
TEST(Zelopin, OutputFormChoosesTheColumnAndCancelWritesNothing) {
  // The directory has to exist before the table below, whose typed answers contain its path.
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string typed;
    bool written;
  };
  // Each field takes two lines of the command stream, its label and then its value. Answering NO
  // to OUTPUT ROWS turns the output to a column, which COLUMN NUMBER then picks.
  const Case cases[] = {
      {"column 2 chosen", "FILE NAME\n" + dir.file("form.zel") + "\nOUTPUT ROWS\nNO\n"
                          "COLUMN NUMBER\n2\nO.K.\n", true},
      {"cancelled", "CANCEL\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases use the same file name. Without this the cancelled case would find the file of
    // the case before it and fail its check for an empty one.
    std::remove(dir.file("form.zel").c_str());
    // The body runs in a child process, so its variables are lost to the test. What has to be
    // checked is printed there and searched for in the returned output.
    const std::string out = with_piped_stdin(c.typed, [&] {
      // The status system first: its one-time start resets the input state.
      int retstat = -1, status = good_status();
      // These flags make the form take its answers from the command stream. They must follow
      // good_status(), which would otherwise reset them.
      io_dbdb.inmacro = io_dbdb.stdin_commands = true;
      const std::vector<float> x{1, 2, 3}, y{0.5f, 1.5f};
      const std::vector<float> data{10, 20, 30, 40, 50, 60};
      // Left empty because the name comes from the form's FILE NAME field.
      std::string file;
      fio_out_zelopin(true, dir.file("in.vso"), false,
                      {.xmaxdat = 3, .ymaxdat = 2, .xendelm = 3, .yendelm = 2,
                       .x_axis = x.data(), .y_axis = y.data(), .data = data.data(),
                       .title = "scan", .xlabel = "2-theta", .ylabel = "rows",
                       .zlabel = "Intensity"},
                      file, retstat, status);
      std::printf("retstat %d status %d\n", retstat, status);
    });
    const std::string written = read_bytes(dir.file("form.zel"));
    if (c.written) {
      EXPECT_NE(out.find("retstat 0 status " + std::to_string(st_good_value)), std::string::npos)
          << out;
      // Column 2 of the region: the values 20 and 50 against the Y axis.
      EXPECT_NE(written.find(" 5.0000000E-01  2.0000000E+01\n 1.5000000E+00  5.0000000E+01\n"),
                std::string::npos)
          << written << out;
    } else {
      // Cancelling gives a retstat of 1 but leaves the status good, so a caller has to look at
      // retstat to know that no file was made.
      EXPECT_NE(out.find("retstat 1 status " + std::to_string(st_good_value)), std::string::npos)
          << out;
      EXPECT_TRUE(written.empty()) << written;
    }
  }
}

// At the keyboard the file is opened before the row or column is asked for;
// an escape there writes nothing, and a file of that name keeps what it held.
TEST(Zelopin, AnEscapeAtTheRowQuestionKeepsTheOldFile) {
  ScratchDir dir;
  write_bytes(dir.file("old.zel"), "old contents\n");
  // The first line answers the file name question. The second reaches the row question as two
  // backslashes, which is the escape.
  const std::string out = with_piped_stdin(dir.file("old.zel") + "\n\\\\\n", [&] {
    int retstat = -1, status = good_status();
    const std::vector<float> x{1, 2, 3}, y{0.5f, 1.5f};
    const std::vector<float> data{10, 20, 30, 40, 50, 60};
    std::string file;
    // The first flag is false here, which selects the keyboard questions. They are asked even
    // though the third flag is true.
    fio_out_zelopin(false, dir.file("in.vso"), true,
                    {.xmaxdat = 3, .ymaxdat = 2, .xendelm = 3, .yendelm = 2, .x_axis = x.data(),
                     .y_axis = y.data(), .data = data.data(), .title = "scan",
                     .xlabel = "2-theta", .ylabel = "rows", .zlabel = "Intensity"},
                    file, retstat, status);
    // Unlike a cancelled form, an escape is also reported through the status, so both values are
    // printed from the child.
    std::printf("\nretstat %d escaped %d\n", retstat, status == st_escape_value);
  });
  EXPECT_NE(out.find("retstat 1 escaped 1"), std::string::npos) << out;
  EXPECT_EQ(read_bytes(dir.file("old.zel")), "old contents\n") << out;
  const auto folder = std::filesystem::path(dir.file("old.zel")).parent_path();
  // The scratch directory held just old.zel before the call, so any other entry would be a file
  // the writer made and did not remove.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename(), "old.zel") << "nothing else is left behind";
}

// The arrays have room for 5 points and the file holds 3, so xnumdat has to come from the file and
// not from the array size.
TEST(Zelopin, ReadBack) {
  ScratchDir dir;
  write_zelopin(dir, true, 1, 1);
  ReaderArrays a(5, 1);
  int status = good_status();
  const int retstat = call_zelopin(dir.file("z.zel"), a, status);
  ASSERT_EQ(retstat, 0);
  EXPECT_EQ(a.xnumdat, 3);
  EXPECT_EQ(a.title, "scan");
  EXPECT_EQ(a.xlabel, "2-theta");
  EXPECT_EQ(a.zlabel, "Intensity");
  EXPECT_EQ(a.x_axis[2], 3.0f);
  EXPECT_EQ(a.data[2], 30.0f);
  // The file holds the errors 2, 3 and 4, whose squares would be 4, 9 and 16. The reader passes
  // over those columns and gives each point its own value as variance, hence 20 for the second
  // point.
  EXPECT_EQ(a.variances[1], 20.0f) << "variances are the values, not the file's errors";
  EXPECT_EQ(a.px, 1.0f) << "the X step is not a pixel size";
  // io_file_in is state shared beyond this call, so a reader that returned with it open would
  // affect whatever reads next.
  EXPECT_FALSE(io_file_in.open);
}

// Separates two kinds of trouble. A bad or missing point is replaced by 0.0 with a warning and
// retstat stays 0, while a missing, unreadable or zero point count refuses the file with retstat
// 1.
TEST(Zelopin, ReaderCases) {
  struct Case {
    const char* name;
    std::string file;
    // Size of the arrays given to the reader. When the file has more points, the surplus is
    // dropped with a warning: 3 points into 2 places keeps the first 2.
    int xmaxdat;
    int retstat;
    // Expected number of points, -1 where the file is refused.
    int xnumdat;
    std::vector<float> x, y;
    const char* message;
  };
  // The count line promises 100 points and the loop below supplies 40, so the reader has to report
  // the number it found and not the number claimed.
  std::string forty = "t\nx\nz\n100\n";
  for (int i = 1; i <= 40; ++i) forty += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
  // A token that fails to convert costs just that coordinate: "1 q" gives X 1 and Y 0, and "ten 1"
  // gives X 0 and Y 1. A line with too few items loses the whole point, so a lone "1" gives 0 and
  // 0. In "20 2O" the last character is the letter O, and the result is 0, not the leading 2.
  const Case cases[] = {
      {"commas", "t\nx\nz\n2\n1.5,2.5\n3,4\n", 5, 0, 2, {1.5f, 3}, {2.5f, 4}, ""},
      {"fewer lines than said", forty, 50, 0, 40, {1, 2}, {2, 4},
       "WARNING: Only       40 X/Y coordinates have been found"},
      {"more points than the array", "t\nx\nz\n3\n1 1\n2 2\n3 3\n", 2, 0, 2, {1, 2}, {1, 2},
       "WARNING: Too many coordinates, the end ones will not be input"},
      // A point without a usable value counts with 0.0, never with what the
      // array held before.
      {"missing item", "t\nx\nz\n2\n1\n2 5\n", 5, 0, 2, {0, 2}, {0, 5},
       "WARNING: Data items missing from file\n         Point       1 taken as 0.0"},
      {"bad Y", "t\nx\nz\n1\n1 q\n", 5, 0, 1, {1}, {0},
       "WARNING: Problem inputting Y-coordinate value\n"
       "         Y-coordinate of point       1 taken as 0.0"},
      {"bad second Y of three", "t\nx\nz\n3\n10 10\n20 2O\n30 30\n", 5, 0, 3, {10, 20, 30},
       {10, 0, 30}, "         Y-coordinate of point       2 taken as 0.0"},
      {"bad X", "t\nx\nz\n2\nten 1\n2 2\n", 5, 0, 2, {0, 2}, {1, 2},
       "WARNING: Problem inputting X-coordinate value\n"
       "         X-coordinate of point       1 taken as 0.0"},
      {"blank point line", "t\nx\nz\n2\n\n2 2\n", 5, 0, 2, {0, 2}, {0, 2},
       "WARNING: Data items missing from file"},
      {"three lines only", "t\nx\nz\n", 5, 1, -1, {}, {},
       "WARNING: Problem reading from input file"},
      {"empty count line", "t\nx\nz\n \n", 5, 1, -1, {}, {},
       "Error reading in the number of data points"},
      {"count not a number", "t\nx\nz\nmany\n", 5, 1, -1, {}, {},
       "WARNING: Error converting number of data points in file"},
      {"no points", "t\nx\nz\n0\n", 5, 1, -1, {}, {}, "WARNING: The file holds no data points"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    write_bytes(dir.file("c.zel"), c.file);
    ReaderArrays a(c.xmaxdat, 1);
    // Filled with a value that no case expects, so an element the reader skipped cannot pass for
    // the 0.0 it should have stored.
    std::fill(a.x_axis.begin(), a.x_axis.end(), -7.0f);
    int status = good_status(), retstat = -1;
    const std::string out =
        capture_stdout([&] { retstat = call_zelopin(dir.file("c.zel"), a, status); });
    EXPECT_EQ(retstat, c.retstat) << c.name << "\n" << out;
    EXPECT_EQ(a.xnumdat, c.xnumdat) << c.name;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.name << "\n" << out;
    // The lists may be shorter than the points read: of the 40 points in the long file the first
    // two are compared. Refused files have empty lists and nothing is compared.
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      EXPECT_EQ(a.x_axis[i], c.x[i]) << c.name << " " << i;
      EXPECT_EQ(a.data[i], c.y[i]) << c.name << " " << i;
    }
    // Checked in the refused cases too, since an early return must close the file as well.
    EXPECT_FALSE(io_file_in.open) << c.name;
  }
}

// A region one column wide is written down the column without a question. Column 2 holds 20 and
// 40, which go out against the Y values 0.5 and 1.5, and the Y label takes the place of the X
// label on the second line.
TEST(Zelopin, OneColumnRegionWritesAColumn) {
  ScratchDir dir;
  const std::vector<float> x{1, 2}, y{0.5f, 1.5f}, data{10, 20, 30, 40};
  std::string out = dir.file("col.zel");
  int retstat = -1, status = good_status();
  capture_stdout([&] {
    fio_out_zelopin(true, "in.vso", true,
                    {.xmaxdat = 2, .ymaxdat = 2, .xstrelm = 2, .xendelm = 2, .yendelm = 2,
                     .x_axis = x.data(), .y_axis = y.data(), .data = data.data(), .title = "t",
                     .xlabel = "x", .ylabel = "y-label", .zlabel = "z"},
                    out, retstat, status);
  });
  EXPECT_EQ(read_bytes(out), "t\ny-label\nz\n          2\n"
                             " 5.0000000E-01  2.0000000E+01\n 1.5000000E+00  4.0000000E+01\n");
}

// ---------------------------------------------------------------- free format

// Runs the column reader in a child with the answers; prints the values.
std::string free_format(const std::string& answers, int xmaxdat, int start_count) {
  // The reader works in the child, so the count and the points come back as text such as [n=2 1,10
  // 2,20].
  return with_piped_stdin(answers, [&] {
    int status = good_status();
    // The -9 marks elements the reader never stored; y starts as a copy of x and so carries the
    // same mark.
    std::vector<float> x(static_cast<std::size_t>(xmaxdat), -9), y(x);
    // The count goes in as well as out. A starting value other than 0 shows whether the reader
    // changed it.
    int n = start_count;
    std::string name;
    fio_in_freeformat("Enter name of file containing 1-D data", xmaxdat, n, x.data(), y.data(),
                      name, status);
    std::printf("[n=%d", n);
    for (int i = 0; i < n; ++i) std::printf(" %g,%g", x[static_cast<std::size_t>(i)],
                                            y[static_cast<std::size_t>(i)]);
    std::printf("]\n");
  });
}

TEST(FreeFormat, LayoutQuestionsAndCountingRules) {
  ScratchDir dir;
  write_bytes(dir.file("s.txt"), "# header\n1 10 100\n\n2,20,,200\n3\t30\n4 40 400\n");
  struct Case {
    const char* name;
    std::string layout;  // after the file name and the menu: lines, chars, count, X, Y
    int start_count;
    std::vector<std::string> expect;
  };
  // With one line skipped and an allowance of 3, the reader takes "1 10 100", the blank line and
  // "2,20,,200", which gives 2 points. With nothing skipped, the words of "# header" fail to
  // convert and still make a point 0,0, so 5 points come back instead of 4.
  const Case cases[] = {
      {"all values, X and Y columns", "1\n0\n0\n1\n2\n", 0,
       {"[n=4 1,10 2,20 3,30 4,40]"}},
      {"X column 0 counts the values", "1\n0\n0\n0\n3\n", 0,
       {"Line:     5 of file, column of numbers:  3 could not be found (set to zero)",
        "[n=4 1,100 2,200 3,0 4,400]"}},
      {"blank lines use up the allowance", "1\n0\n3\n1\n2\n", 0,
       {"INFO:    2 X/Y coordinates per data-set have been found", "[n=2 1,10 2,20]"}},
      // No column is left to read: the file is refused, not read as zeros.
      {"characters ignored beyond the line", "1\n200\n0\n1\n2\n", 0,
       {"WARNING: The file has no column 2 (its lines hold at most 0): no data input", "[n=0]"}},
      {"more lines ignored than the file has", "50\n", 0,
       {"INFO:    0 X/Y coordinates per data-set have been found", "[n=0]"}},
      {"not a number", "0\n0\n0\n1\n2\n", 0,
       {"Line:     1 of file, column of numbers:  1 could not be converted (set to zero)",
        "Token =", "header", "[n=5 0,0"}},
  };
  for (const Case& c : cases) {
    // The empty line after the file name answers the menu, and the layout answers follow it.
    const std::string out =
        free_format(dir.file("s.txt") + "\n\n" + c.layout, 10, c.start_count);
    // The sample of the file has to come before the results in the output. It runs from the header
    // to the last line, so the user can see the columns before describing them.
    std::vector<std::string> expect{"Enter name of file containing 1-D data",
                                    "Sample of start of the input file:", "# header", "4 40 400"};
    expect.insert(expect.end(), c.expect.begin(), c.expect.end());
    // find_in_order gives the number of texts found one after another, so a smaller result tells
    // how far the output matched.
    EXPECT_EQ(find_in_order(out, expect), expect.size()) << c.name << "\n" << out;
  }
}

// The first answer names a file that does not exist, the second escapes from the question that
// follows.
TEST(FreeFormat, MissingFileAndEscape) {
  const std::string out = free_format("no-such-file\n\\\\\n", 10, 3);
  // The count passed in stays: nothing was read.
  EXPECT_NE(out.find("[n=3 -9,-9"), std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING: File could not be opened"), std::string::npos) << out;
}

// Each line gives one value, its first number; 111 and 311 are ignored. Blank and unreadable lines
// keep their place in the list, so the 5 lines give 5 values.
TEST(OneDimensionalList, FirstNumberOfEachLine) {
  ScratchDir dir;
  write_bytes(dir.file("sample.Ds"), "3.1355 111\n\n1.9201\nx\n1.6375,311\n");
  std::vector<float> values(10, -1.0f);
  int status = good_status(), retstat = -1, n = 0;
  const std::string out = capture_stdout(
      [&] { fio_in_1dascii(dir.file("sample.Ds"), 10, retstat, n, values.data(), status); });
  EXPECT_EQ(retstat, 0);
  EXPECT_EQ(n, 5);
  EXPECT_FLOAT_EQ(values[0], 3.1355f);
  // A line without a usable value counts with 0.0, never with what the
  // array held before.
  EXPECT_EQ(values[1], 0.0f);
  EXPECT_FLOAT_EQ(values[2], 1.9201f);
  EXPECT_EQ(values[3], 0.0f);
  EXPECT_FLOAT_EQ(values[4], 1.6375f);
  // The warnings number the values from 1, so the blank second line is value 2 and the x is value
  // 4.
  EXPECT_EQ(find_in_order(out, {"WARNING: Data items missing from file",
                                "         value       2 taken as 0.0",
                                "WARNING: Problem inputting data value:x",
                                "         value       4 taken as 0.0"}),
            4u)
      << out;
  // At most the maximum; a missing file.
  capture_stdout(
      [&] { fio_in_1dascii(dir.file("sample.Ds"), 2, retstat, n, values.data(), status); });
  // The file has 5 lines, and reading stops at the maximum of 2 without an error.
  EXPECT_EQ(n, 2);
  capture_stdout([&] { fio_in_1dascii(dir.file("none"), 2, retstat, n, values.data(), status); });
  EXPECT_NE(retstat, 0);
  EXPECT_FALSE(io_file_in.open);
}

}  // namespace
