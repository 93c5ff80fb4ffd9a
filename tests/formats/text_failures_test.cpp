// The failure roads of the text readers and the GSAS writer: a file that
// ends early, holds a word where a number belongs, or cannot be written is
// reported in words, and leaves the status good with no error position
// behind, so that no later command reports an error nobody made.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/text_1d.h"
#include "formats/dialogues/format_readers.h"
#include "formats/dialogues/format_writers.h"
#include "services/io_state.h"
#include "services/status.h"
#include "services/tokens.h"
#include "tests/support/piped_stdin.h"

namespace {

// The functions below bring readers and a writer with different parameters to the one signature of
// call, so that a single loop can run them all. Their results are dropped; the checks use the
// printed output and the status.
struct Case {
  const char* name;
  std::string file;     // laid as "t" in a scratch directory
  std::string answers;  // the questions' answers after the file name
  std::function<void(const std::string& path, int& status)> call;
  std::string expect;   // a line the road writes
};

// Room for more points than any file in the table supplies, so the array size never cuts the input
// short and the end of the file is what the reader meets.
constexpr int most = 64;

// The data set is built from pointers into these vectors, so they must live until the reader
// returns.
void pds(const std::string& path, int& status) {
  std::vector<float> x(most), y(1), v(most);
  FioInputRead read = given_read(path);
  VsoDataSet set = array_set(most, 1, x.data(), y.data(), v.data());
  fio_in_pds(read, set, status);
}

void zelopin(const std::string& path, int& status) {
  std::vector<float> x(most), y(1), v(most);
  FioInputRead read = given_read(path);
  VsoDataSet set = array_set(most, 1, x.data(), y.data(), v.data());
  fio_in_zelopin(read, set, status);
}

// The path is ignored because this reader asks for the name itself. Its answers therefore begin
// with "t", which is found because the child has changed to the scratch directory.
void free_format(const std::string&, int& status) {
  std::vector<float> x(most), v(most);
  std::string title;
  int n = 10;
  fio_in_freeformat("", most, n, x.data(), v.data(), title, status);
}

// Both axes and the image are sized for the largest square, 64 x 64, while the size actually read,
// 3 x 2 here, comes from the answers.
void ascii_2d(const std::string& path, int& status) {
  std::vector<float> x(most), y(most), v(most * most);
  FioInputRead read = given_read(path);
  VsoDataSet set = array_set(most, most, x.data(), y.data(), v.data());
  fio_in_2dascii(read, set, status);
}

void calibrant_list(const std::string& path, int& status) {
  std::vector<float> v(most);
  int retstat = 0, n = 0;
  fio_in_1dascii(path, most, retstat, n, v.data(), status);
}

// The path is itself an ordinary file, so no directory can exist below it and opening the output
// fails whatever rights the user has.
void gsas_into_missing_directory(const std::string& path, int& status) {
  const std::vector<float> x = {1, 2, 3}, y = {0.5f}, v = {10, 20, 30};
  std::string output = path + "/no/such/dir/scan.gsas";
  int retstat = 0;
  fio_out_gsas(true, "in.vso", true,
               {.xmaxdat = 3, .ymaxdat = 1, .xendelm = 3, .yendelm = 1, .x_axis = x.data(),
                .y_axis = y.data(), .data = v.data(), .title = "T", .xlabel = "X", .ylabel = "Y",
                .zlabel = "Z"},
               output, retstat, status);
}

// Start 1, step 1 and end 40 claim 40 points. The intensities that follow supply 10, which is
// where the expected "Only   10" comes from.
const std::string pds_header =
    "scan\n   Start     Step      End     Monitor\n    1.000    1.000   40.000        1.0\n";
// A blank line of 80 characters, then ten values in fields of 8 characters. The first 81
// characters are the blank line with its newline, and the case with a word reuses them to start a
// second block.
const std::string intensities = std::string(80, ' ') + "\n" +
                                "     100     200     300     400     500     600     700     800"
                                "     900    1000\n";

// Runs each failure in its own child and asks two things of it: that the trouble was named in
// words, and that the shared status was left as if nothing had happened.
TEST(TextFailures, NoErrorPositionIsLeftBehind) {
  const Case cases[] = {
      {"PDS with fewer points than its header claims", pds_header + intensities, "", pds,
       "WARNING: Only   10 X/Y coordinates have been found"},
      {"PDS that ends in its header", "scan\n   Start\n", "", pds,
       "WARNING: The file ends before its scan range"},
      {"PDS with a word among the intensities", pds_header + intensities + intensities.substr(0, 81) + "     abc\n",
       "", pds, "WARNING: Only   10 X/Y coordinates have been found"},
      {"ZELOPIN with fewer points than it claims", "t\nX\nY\n10\n1 2\n2 3\n", "", zelopin,
       "WARNING: Only        2 X/Y coordinates have been found"},
      {"ZELOPIN with a word for a value", "t\nX\nY\n2\n1 2\n2 abc\n", "", zelopin,
       "WARNING: Problem inputting Y-coordinate value"},
      {"1-D text with fewer lines than those to skip", "1 2\n2 3\n", "t\n\n5\n", free_format,
       "INFO:    0 X/Y coordinates per data-set have been found"},
      {"1-D text with a word for a value", "1 2\n2 abc\n3 4\n", "t\n\n0\n0\n3\n1\n2\n",
       free_format, "could not be converted (set to zero)"},
      {"2-D text that ends early", "1 2 3\n4 5\n", "3\n2\n0\n", ascii_2d,
       "WARNING: The file ended before all of the values were input"},
      {"2-D text with a word among the values", "1 2 3\n4 x 5 6\n", "3\n2\n0\n", ascii_2d,
       "WARNING: Failed to convert:         x"},
      {"a calibrant list with a word and a blank line", "2.5\nabc\n\n1.2\n", "", calibrant_list,
       "WARNING: Problem inputting data value:abc"},
      {"GSAS output into a directory that does not exist", "", "", gsas_into_missing_directory,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_bytes(dir.file("t"), c.file);
    // The child keeps the change of directory and the altered input state away from the test
    // process and from the cases that follow.
    const std::string out = with_piped_stdin(c.answers, [&] {
      // If the directory cannot be entered the status line is never printed, so the checks below
      // fail and the case cannot pass unnoticed.
      if (chdir(dir.file("").c_str()) != 0) return;
      int status = good_status();
      // Set after good_status(), whose first call resets the input state and would undo them.
      io_dbdb.inmacro = io_dbdb.stdin_commands = true;
      c.call(dir.file("t"), status);
      // The position is kept apart from the status value, so a good status could still hide an old
      // one. The brackets make an empty position visible as [].
      std::printf("status good %d position [%s]\n", status == st_good_value,
                  std::string(used_part(st_inq_position())).c_str());
    });
    EXPECT_NE(out.find("status good 1 position []\n"), std::string::npos) << out;
    EXPECT_NE(out.find(c.expect), std::string::npos) << out;
  }
}

}  // namespace
