// AVERAGE and SUMMATION of the file-series interface driven through the
// venso binary by a command stream: values, titles, counts and the files
// that are left out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

// Lets the program's own writer make a one-row image in the test temporary directory, reads the
// bytes back and removes the file, so a run can be given its input as a plain string. The process
// id in the name keeps test processes running side by side apart, and removal before the return
// lets the next call use the same title again.
std::string series_avg_row_image(const std::vector<float>& values, const char* title) {
  const int nx = static_cast<int>(values.size());
  std::vector<float> x(nx), y(1, 0.5f);
  // Pixel centres lie on the halves: two values get x of 0.5 and 1.5, and the single row has y of
  // 0.5.
  for (int i = 0; i < nx; ++i) x[i] = i + 0.5f;
  const std::string name = ::testing::TempDir() + "series_avg_" + title + "_" +
                           std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, nx, 1, 1, 1, nx, 1, x.data(), y.data(), values.data(), nullptr,
                       title, "X", "Y", "Z", false, 1e-4f, 1e-4f, retstat, status);
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::remove(name.c_str());
  return bytes.str();
}

// The default state, with no size, no data and an empty title, stands for an output that is
// missing or could not be read.
struct SeriesAvgRead {
  int nx = 0, ny = 0;
  std::vector<float> data;
  std::string title;
};

// Gives back the empty state when the run wrote no such file or the reader returns an error, so
// the caller's comparison fails with its own message instead of indexing into nothing.
SeriesAvgRead series_avg_read(const VensoResult& r, const std::string& name) {
  SeriesAvgRead out;
  if (!r.exists(name)) return out;
  OwnedSet s(64, 64, false, -1.0f);
  int status = st_good_value;
  if (read_venso(r.path(name), s.set, status) != 0) return SeriesAvgRead{};
  out.nx = s.set.xnumdat;
  out.ny = s.set.ynumdat;
  out.title = s.set.title;
  // Copies the first row only, which is the whole image here because every input has one row. The
  // set is 64 wide, so elements past nx do not belong to the image.
  out.data.assign(s.data.begin(), s.data.begin() + out.nx);
  return out;
}

// One command stream with its input files and the result it must give. The same files can serve
// several cases, since each run gets its own copy.
struct SeriesAverageCase {
  const char* what;
  std::map<std::string, std::vector<float>> images;  // file name: one row of values
  // The first file name, YES to accept it, the last file name, then the increment. An empty line
  // at the end takes the default increment.
  std::string answers;  // from the command to the increment
  std::vector<float> expected;
  std::string title;
  std::vector<std::string> expect;  // in this order
};

// Runs each case in a fresh program and checks three things: the messages in order, the values
// written and the title. The title matters when a file is left out, as it then carries the count,
// such as 2 of 3.
TEST(SeriesAverage, AverageAndSummationOfASeries) {
  // Every choice of these files has a different sum in the first pixel (1, 3, 5, 4, 6, 8 or 9), so
  // a summation that takes a wrong file shows in the data.
  const std::vector<float> one{1, 2}, two{3, 4}, three{5, 6};
  // An average divides by the files read, not by the length of the series: without a2 it is (1 +
  // 5) / 2 = 3, where dividing by 3 would give 2. The values of 50 and 100 belong to files that
  // must not be added. Increment 2 from b1 takes b1 and b3, giving 1 + 3 = 4 and 2 + 4 = 6, and
  // steps past b4, which the title still names.
  const SeriesAverageCase cases[] = {
      {"average of three",
       {{"a1.vso", one}, {"a2.vso", two}, {"a3.vso", three}},
       "AVERAGE\na1.vso\nYES\na3.vso\n1\n",
       {3, 4},
       "a1.vso to a3.vso",
       {"INFO: Input a2.vso", "INFO: Input a3.vso",
        "INFO: Number of correctly input images =      3"}},
      {"summation of three",
       {{"a1.vso", one}, {"a2.vso", two}, {"a3.vso", three}},
       "SUMMATION\na1.vso\nYES\na3.vso\n1\n",
       {9, 12},
       "a1.vso to a3.vso",
       {"INFO: Number of correctly input images =      3"}},
      {"a missing file in the middle is left out",
       {{"a1.vso", one}, {"a3.vso", three}},
       "AVERAGE\na1.vso\nYES\na3.vso\n1\n",
       {3, 4},
       "a1.vso to a3.vso, 2 of 3",
       {"WARNING: File not input: a2.vso", "INFO: Input a3.vso",
        "INFO: Number of correctly input images =      2"}},
      {"a file of another size is left out",
       {{"a1.vso", one}, {"a2.vso", {100, 100, 100}}, {"a3.vso", three}},
       "SUMMATION\na1.vso\nYES\na3.vso\n1\n",
       {6, 8},
       "a1.vso to a3.vso, 2 of 3",
       {"WARNING: File not input: a2.vso", "INFO: Number of correctly input images =      2"}},
      {"a smaller file is left out",
       {{"a1.vso", one}, {"a2.vso", {100}}, {"a3.vso", three}},
       "SUMMATION\na1.vso\nYES\na3.vso\n1\n",
       {6, 8},
       "a1.vso to a3.vso, 2 of 3",
       {"WARNING: File not input: a2.vso", "INFO: Number of correctly input images =      2"}},
      {"a descending series takes the default increment",
       {{"a1.vso", one}, {"a2.vso", two}, {"a3.vso", three}},
       "SUMMATION\na3.vso\nYES\na1.vso\n\n",
       {9, 12},
       "a3.vso to a1.vso",
       {"INFO: Input a2.vso", "INFO: Input a1.vso",
        "INFO: Number of correctly input images =      3"}},
      {"increment 2 uses every second file and keeps the last name in the title",
       {{"b1.vso", one}, {"b2.vso", {50, 50}}, {"b3.vso", two}, {"b4.vso", three}},
       "SUMMATION\nb1.vso\nYES\nb4.vso\n2\n",
       {4, 6},
       "b1.vso to b4.vso",
       {"INFO: Input b3.vso", "INFO: Number of correctly input images =      2"}},
      {"one file",
       {{"a1.vso", one}},
       "AVERAGE\na1.vso\nYES\na1.vso\n1\n",
       {1, 2},
       "a1.vso to a1.vso",
       {"INFO: Number of correctly input images =      1"}},
      {"NO to the first file asks again",
       {{"a1.vso", one}, {"a2.vso", two}, {"a3.vso", three}},
       "SUMMATION\na3.vso\nNO\na2.vso\nYES\na3.vso\n1\n",
       {8, 10},
       "a2.vso to a3.vso",
       {"INFO: Number of correctly input images =      2"}},
  };
  for (const SeriesAverageCase& c : cases) {
    VensoRun run;
    run.args = {"-nogr", "-dim64x64", "-com"};
    for (const auto& [name, values] : c.images)
      run.files[name] = series_avg_row_image(values, "row");
    // Each prompt takes one line, so the answers of a case must match the prompts exactly; one too
    // many or too few would shift the OUTPUT and EXIT lines onto the wrong prompts.
    run.input = "GUI\nFILE SERIES\n" + c.answers +
                "OUTPUT\nVENSO FORMAT\nNO\nout.vso\nEXIT\nEXIT MENU\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    // A failure here ends the whole test, so the cases after it are not run; the checks below let
    // the loop go on.
    ASSERT_EQ(r.exit_code, 0) << c.what << "\n" << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << c.what << "\n" << r.out;
    const SeriesAvgRead out = series_avg_read(r, "out.vso");
    // Exact comparison is fine, as the sums and averages are small whole numbers that a float
    // holds exactly.
    EXPECT_EQ(out.data, c.expected) << c.what << "\n" << r.out;
    EXPECT_EQ(out.title, c.title) << c.what;
  }
}

// The names x and y hold no number to count along. The stream has no answer for an increment,
// because the command must end after the second name and leave EXIT to the menu.
TEST(SeriesAverage, NamesWithoutASequenceDefineNoSeries) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.files["x.vso"] = series_avg_row_image({1, 2}, "x");
  run.files["y.vso"] = series_avg_row_image({3, 4}, "y");
  run.input = "GUI\nFILE SERIES\nAVERAGE\nx.vso\nYES\ny.vso\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("COULD NOT DEDUCE REQUIRED FILE SEQUENCE"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Number of correctly input images"), std::string::npos) << r.out;
}

// DISPLAY comes before any file is read, so it must warn and return to the menu, where the
// question mark then lists the choices.
TEST(SeriesAverage, MenuListsItsChoicesAndWarnsWithoutData) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.input = "GUI\nFILE SERIES\nDISPLAY\n?\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"DATA NEEDED, BUT NONE IS DEFINED", "EXIT: Exit VENSO",
                                  "AVERAGE: Create average from a series of files",
                                  "OUTPUT: Save data in an output file"}),
            4u)
      << r.out;
}

TEST(SeriesAverage, ReciprocalSpaceMappingWarnsAtEveryEntryAndRunsTheSameCommands) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.files["a1.vso"] = series_avg_row_image({1, 2}, "row");
  run.files["a2.vso"] = series_avg_row_image({3, 4}, "row");
  run.input = "GUI\nRECIPROCAL SPACE MAPPING\nEXIT\nRECIPROCAL SPACE MAPPING\nHELP\n"
              "SUMMATION\na1.vso\nYES\na2.vso\n1\nOUTPUT\nVENSO FORMAT\nNO\nout.vso\n"
              "EXIT\nEXIT MENU\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // Searched for twice because the interface is entered twice. The third text, from HELP, cannot
  // match this warning, which has a comma and another word after "development".
  const std::string warning = "This interface is under development, incomplete and likely to change";
  EXPECT_EQ(find_in_order(r.out, {warning, warning, "development and likely to change.",
                                  "INFO: Number of correctly input images =      2"}),
            4u)
      << r.out;
  EXPECT_EQ(series_avg_read(r, "out.vso").data, (std::vector<float>{4, 6})) << r.out;
}

// A user escape at the increment prompt ends the command and leaves the
// menu running with a good status.
TEST(SeriesAverage, UserEscapeAtTheIncrementReturnsToTheMenu) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.files["a1.vso"] = series_avg_row_image({1, 2}, "row");
  run.files["a2.vso"] = series_avg_row_image({3, 4}, "row");
  // The four backslashes in the literal send two to the program, which is the escape. The question
  // mark after it must reach the menu; the listing checked below shows that it did.
  run.input = "GUI\nFILE SERIES\nSUMMATION\na1.vso\nYES\na2.vso\n\\\\\n?\n"
              "OUTPUT\nVENSO FORMAT\nNO\nout.vso\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("Number of correctly input images"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("SUMMATION: Sum together a series of images from file"),
            std::string::npos)
      << r.out;
  // The first file stays the current data.
  EXPECT_EQ(series_avg_read(r, "out.vso").data, (std::vector<float>{1, 2})) << r.out;
}

}  // namespace
