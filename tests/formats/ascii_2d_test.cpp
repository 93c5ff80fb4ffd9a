// 2-D text files: numbers in any arrangement of lines read as an image, and
// the region written as rounded integers or reals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/ascii_2d.h"
#include "formats/dialogues/format_readers.h"
#include "services/status.h"
#include "services/text_files.h"
#include "tests/e2e/harness.h"
#include "tests/support/piped_stdin.h"

namespace {

// Drives reading and writing of 2-D text files from the value scan up to the keyboard dialogues.
// Input mostly comes from strings opened as streams, while the dialogue tests use real files in a
// scratch directory. with_piped_stdin supplies the typed answers and returns what was printed; the
// test bodies print their results as a bracketed record into that same output, so messages and
// results can be searched together, and in order where find_in_order is used. Arrays and sizes
// start with values the input does not contain, which shows what a call changed and what it left
// alone.
struct ValuesCase {
  const char* name;
  std::string text;
  // nx and ny are the size of the image in the file, ignore the lines skipped before it, and
  // keep_x and keep_y the size of the arrays that receive it.
  int nx, ny, ignore, keep_x, keep_y;
  int result;
  std::vector<float> values;  // with result 0
};

TEST(AsciiInput, NumbersInAnyArrangement) {
  // Line ends only separate values, so nx alone decides where a row ends. With nx = 4 and keep_x =
  // 2, the values 1 to 8 leave 1, 2, 5, 6: 3 and 4 are consumed, or the second row would start
  // with them. With keep_y = 2 of ny = 3 the scan succeeds after two rows, whereas 10 values for a
  // 4 x 3 image that is kept whole give result 1.
  const std::vector<ValuesCase> cases = {
      {"blanks and commas", "1 2 3\n4,5,6\n", 3, 2, 0, 3, 2, 0, {1, 2, 3, 4, 5, 6}},
      {"one per line", "1\n2\n3\n4\n5\n6\n", 3, 2, 0, 3, 2, 0, {1, 2, 3, 4, 5, 6}},
      {"all on one line, tabs too", "1\t2 3  4,,5 6", 3, 2, 0, 3, 2, 0, {1, 2, 3, 4, 5, 6}},
      {"an empty line gives nothing", "1 2 3\n\n\n4 5 6\n", 3, 2, 0, 3, 2, 0, {1, 2, 3, 4, 5, 6}},
      {"a heading ignored", "x y z\n1 2 3\n4 5 6\n", 3, 2, 1, 3, 2, 0, {1, 2, 3, 4, 5, 6}},
      {"a heading read is passed over", "x y z\n1 2 3\n4 5 6\n", 3, 2, 0, 3, 2, 0,
       {1, 2, 3, 4, 5, 6}},
      {"forms of numbers", "-1.5 +2 3e2\n.25 1.5D1 7.\n", 3, 2, 0, 3, 2, 0,
       {-1.5f, 2, 300, 0.25f, 15, 7}},
      {"columns beyond the arrays are read and dropped", "1 2 3 4\n5 6 7 8\n", 4, 2, 0, 2, 2, 0,
       {1, 2, 5, 6}},
      {"rows beyond the arrays are not read", "1 2\n3 4\nwords\n", 2, 3, 0, 2, 2, 0,
       {1, 2, 3, 4}},
      {"too few values", "1 2 3 4 5 6 7 8 9 10", 4, 3, 0, 4, 3, 1, {}},
      {"more lines ignored than the file has", "1 2\n3 4\n", 2, 1, 5, 2, 1, 1, {}},
      {"no line end at the end", "1 2\n3 4", 2, 2, 0, 2, 2, 0, {1, 2, 3, 4}},
  };
  for (const ValuesCase& c : cases) {
    // fmemopen takes a writable buffer and reads from it directly, so each case gets its own copy,
    // which must live until the stream is closed.
    std::string text = c.text;
    std::FILE* file = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(file, nullptr);
    std::vector<float> values;
    int status = st_good_value;
    int result = -1;
    const std::string out = with_piped_stdin("", [&] {
      result = fio_2dascii_values(file, c.nx, c.ny, c.ignore, c.keep_x, c.keep_y, values, status);
      // status is printed as 1 when it is still good, which is expected even where result is 1:
      // too few values is not a status error.
      std::printf("[result=%d status=%d values=", result, status == st_good_value);
      for (float v : values) std::printf("%g,", static_cast<double>(v));
      std::printf("]\n");
    });
    std::fclose(file);
    SCOPED_TRACE(c.name);
    std::string expected = "[result=" + std::to_string(c.result) + " status=1 values=";
    // After a failure the expected text stops at "values=", so whatever the vector then holds is
    // not compared.
    if (c.result == 0) {
      for (float v : c.values) {
        char number[32];
        std::snprintf(number, sizeof number, "%g,", static_cast<double>(v));
        expected += number;
      }
      expected += "]";
    }
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    // Words that do not convert add no value, so the numbers after them still fill the image from
    // its first pixel; each such word is warned about, with its line number.
    if (std::string(c.name) == "a heading read is passed over") {
      EXPECT_EQ(find_in_order(out, {"WARNING: Failed to convert:         x",
                                    "         on line     1 of input file",
                                    "WARNING: Failed to convert:         z"}),
                3u)
          << out;
    }
  }
}

// Lines as the reader gives them: line ends taken off, NUL bytes kept, a
// line longer than the longest line cut there and its rest passed over.
TEST(LineReader, LinesAsGiven) {
  using namespace std::string_literals;
  // The limit counts the characters before the line end: a line of exactly this length is whole,
  // and one more character makes it cut.
  const std::string longest(io_max_line_length, 'a');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
    std::vector<bool> cut;
  };
  // The s suffix keeps the NUL bytes; a plain literal converted to a string would end at the first
  // one. In the last case "bcd" must vanish: if it were left in the stream, the second line would
  // be "bcd" and not "z".
  const Case cases[] = {
      {"line ends of both kinds", "a\r\nb\n\nc", {"a", "b", "", "c"}, {false, false, false, false}},
      {"NUL bytes within a line", "1 2\0 3\n4\0\n"s, {"1 2\0 3"s, "4\0"s}, {false, false}},
      {"a line of the longest length", longest + "\nz\n", {longest, "z"}, {false, false}},
      {"the longest length at the end", longest, {longest}, {false}},
      {"a longer line cut", longest + "bcd\r\nz\n", {longest, "z"}, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    std::FILE* file = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(file, nullptr);
    {
      FioLineReader reader(file);
      std::string_view line;
      for (std::size_t i = 0; i < c.lines.size(); ++i) {
        ASSERT_TRUE(reader.next(line)) << "line " << i + 1;
        EXPECT_EQ(line.size(), c.lines[i].size()) << "line " << i + 1;
        // Compared as a view with its length, so bytes after a NUL count too. EXPECT_TRUE also
        // keeps a failure from printing a line of the longest length.
        EXPECT_TRUE(line == c.lines[i]) << "line " << i + 1;
        EXPECT_EQ(reader.cut(), c.cut[i]) << "line " << i + 1;
        // Numbers start at 1, and a cut line counts once however long its rest is.
        EXPECT_EQ(reader.number(), static_cast<int>(i + 1));
      }
      // A line end at the end of the text does not start another, empty line.
      EXPECT_FALSE(reader.next(line));
      EXPECT_FALSE(reader.failed());
    }
    std::fclose(file);
  }
}

// A NUL byte spoils only its own token; a line cut at the longest line says
// so, and the values beyond the cut are not input.
TEST(AsciiInput, NulBytesAndCutLines) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string text;
    const char* values;
    std::vector<std::string> said;
  };
  // In both cases the 2 is lost and the scan goes on to the next line for its third value, giving
  // 1, 3, 4. The first warning is matched only up to the 2, where the NUL stands in the token. In
  // the second case the 2 comes after 1 and io_max_line_length blanks, so it lies past the cut.
  const Case cases[] = {
      {"a NUL byte within a token", "1 2\0x 3\n4\n"s, "1,3,4,",
       {"WARNING: Failed to convert:         2"}},
      {"a line cut", "1" + std::string(io_max_line_length, ' ') + "2\n3 4\n", "1,3,4,",
       {"WARNING: Line 1 of the input file is longer than " +
        std::to_string(io_max_line_length) + " characters: the rest of it is not input"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    std::FILE* file = fmemopen(text.data(), text.size(), "r");
    ASSERT_NE(file, nullptr);
    const std::string out = with_piped_stdin("", [&] {
      std::vector<float> values;
      int status = st_good_value;
      // One row of three values is asked for, so the scan must cross the line end to fill it.
      const int result = fio_2dascii_values(file, 3, 1, 0, 3, 1, values, status);
      std::printf("[result=%d values=", result);
      for (float v : values) std::printf("%g,", static_cast<double>(v));
      std::printf("]\n");
    });
    std::fclose(file);
    EXPECT_NE(out.find("[result=0 values=" + std::string(c.values) + "]"), std::string::npos)
        << out;
    for (const std::string& line : c.said) EXPECT_NE(out.find(line), std::string::npos) << out;
  }
}

TEST(AsciiInput, ProgressLines) {
  std::string text;
  // 5000 values, 100 to a line, to match the 100 x 50 image read below.
  for (int k = 0; k < 5000; ++k) text += std::to_string(k % 7) + (k % 100 == 99 ? "\n" : " ");
  std::FILE* file = fmemopen(text.data(), text.size(), "r");
  const std::string out = with_piped_stdin("", [&] {
    std::vector<float> values;
    int status = st_good_value;
    fio_2dascii_values(file, 100, 50, 0, 100, 50, values, status);
  });
  std::fclose(file);
  // A line is printed at every 2000 values: 2000 of 5000 is 40% and 4000 is 80%. The next would be
  // due at 6000, past the end.
  EXPECT_EQ(find_in_order(out, {"INFO: Number of values input =       2000 ( 40%)",
                                "INFO: Number of values input =       4000 ( 80%)"}),
            2u)
      << out;
  EXPECT_EQ(out.find("6000"), std::string::npos);
}

TEST(AsciiInput, KeyboardDialogueAndTheCurrentData) {
  ScratchDir dir;
  const std::string path = dir.file("grid.txt");
  write_bytes(path, "header line\n1 2 3\n4 5 6\n7 8 9\n10 11 12\n");
  // Each read takes four answers: file name, X size, Y size and lines to ignore. The second gives
  // only the name and three empty lines, so it succeeds only if the first read's answers are
  // offered as defaults.
  const std::string answers = path + "\n3\n4\n1\n" +      // first read
                              path + "\n\n\n\n" +          // the same again by default
                              path + "\n3\n5\n1\n";        // one row too many
  const std::string out = with_piped_stdin(answers, [&] {
    for (int k = 0; k < 3; ++k) {
      // Fresh arrays for each read, so nothing in them can carry over; only the remembered answers
      // pass from one read to the next.
      std::vector<float> x(3), y(4), data(12, -3.0f), var(12, -4.0f);
      FioInputRead read = given_read("", false, -9);
      VsoDataSet set = array_set(3, 4, x.data(), y.data(), data.data(), var.data());
      // Sizes no read can produce, so 3x4 in the record proves that the read set them.
      set.xnumdat = set.ynumdat = -7;
      set.title = "old";
      int status = st_good_value;
      fio_in_2dascii(read, set, status);
      const int retstat = read.retstat, xnum = set.xnumdat, ynum = set.ynumdat;
      const std::string &title = set.title, &xl = set.xlabel, &yl = set.ylabel, &zl = set.zlabel;
      std::printf("[retstat=%d size=%dx%d d=%g,%g,%g v=%g x=%g y=%g title=%s labels=%s/%s/%s]\n",
                  retstat, xnum, ynum, static_cast<double>(data[0]),
                  static_cast<double>(data[5]), static_cast<double>(data[11]),
                  static_cast<double>(var[11]), static_cast<double>(x[2]),
                  static_cast<double>(y[3]), title.c_str(), xl.c_str(), yl.c_str(), zl.c_str());
    }
  });
  // Pixels 0, 5 and 11 hold 1, 6 and 12, since the heading is skipped and the rows follow on. The
  // variance of the last pixel equals its value, 12, and the axes give pixel centres: the third
  // column is at 2.5, the fourth row at 3.5. The third read asks for five rows with room for four:
  // it warns, keeps 3x4 and still returns 0, although the file has no fifth row.
  EXPECT_EQ(find_in_order(
                out, {"X NUMBER PIXELS", "Y NUMBER PIXELS", "Sample of start of the input file:",
                      "header line", "7 8 9", "NUMBER OF LINES TO IGNORE",
                      "[retstat=0 size=3x4 d=1,6,12 v=12 x=2.5 y=3.5 title=" + path +
                          " labels=Columns/Rows/Intensity]",
                      "X NUMBER PIXELS (Range: 1 to 10000000) [3]",
                      "NUMBER OF LINES TO IGNORE (Range: 0 to 1000) [1]",
                      "[retstat=0 size=3x4 d=1,6,12",
                      "WARNING: Internal dimensions are too small to input all of the data",
                      "[retstat=0 size=3x4"}),
            12u)
      << out;
  // A file that ends early leaves the current data as it was.
  write_bytes(path, "1 2 3\n4\n");
  const std::string short_out = with_piped_stdin(path + "\n3\n2\n0\n", [&] {
    std::vector<float> x(3), y(2), data(6, -3.0f), var(6, -4.0f);
    FioInputRead read = given_read("", false, -9);
    VsoDataSet set = array_set(3, 2, x.data(), y.data(), data.data(), var.data());
    set.xnumdat = set.ynumdat = -7;
    set.title = "old";
    int status = st_good_value;
    fio_in_2dascii(read, set, status);
    const int retstat = read.retstat, xnum = set.xnumdat, ynum = set.ynumdat;
    const std::string& title = set.title;
    std::printf("[retstat=%d status=%d size=%dx%d d=%g title=%s]\n", retstat,
                status == st_good_value, xnum, ynum, static_cast<double>(data[0]),
                title.c_str());
  });
  // Four of the six values are there, so retstat is 1 while status stays good. The -7 sizes, the
  // -3 pixel and the old title show that nothing was stored on the way to the failure.
  EXPECT_NE(short_out.find("[retstat=1 status=1 size=-7x-7 d=-3 title=old]"), std::string::npos)
      << short_out;
}

// Returns what the dialogue printed, followed by a record of the two results; the file itself is
// left on the disc for the caller to read. The answers are the file name and then YES for integers
// or NO for reals. The region is given by first and last pixel, counted from 1 and both included.
std::string write_ascii(const std::string& answers, int xmaxdat, int ymaxdat, int xs, int ys,
                        int xe, int ye, const std::vector<float>& data) {
  return with_piped_stdin(answers, [&] {
    int failed = 0, status = st_good_value;
    fio_out_2dascii(false, "in.tif",
                    {.xmaxdat = xmaxdat, .ymaxdat = ymaxdat, .xstrelm = xs, .ystrelm = ys,
                     .xendelm = xe, .yendelm = ye, .data = data.data()},
                    failed, status);
    std::printf("[failed=%d status=%d]\n", failed, status);
  });
}

TEST(AsciiOutput, IntegersAndReals) {
  ScratchDir dir;
  const std::string path = dir.file("o.asc");
  // The 99 around the region would show up in the output if the writer took a pixel from outside
  // it.
  std::vector<float> data(4 * 6, 99.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The 3 x 5 region from (2, 2).
  const float region[15] = {2.5f, -2.5f, 1e9f, 0, 7, 8, 9, 10, 11, 12, 13, 14, -9999999.4f, nan,
                            0.5f};
  // Moves the region in by one column and one row: k = 0 goes to index 5, which is pixel (2, 2),
  // and k = 14 to index 23, the last pixel of the array.
  for (int k = 0; k < 15; ++k) data[(k / 3 + 1) * 4 + (k % 3 + 1)] = region[k];
  const std::string header =
      "(ROQ)^2 2-D text output of image region:\n"
      "Number of pixels in X direction =          3\n"
      "Number of pixels in Y direction =          5\n"
      "X starting pixel of ROI =          2\n"
      "Y starting pixel of ROI =          2\n"
      "ROI pixel values follow (X-direction changing fastest, bottom left first):\n";
  std::string out = write_ascii(path + "\nYES\n", 4, 6, 2, 2, 4, 6, data);
  ASSERT_NE(out.find("[failed=0 status=" + std::to_string(st_good_value) + "]"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("INFO: Data region is      3 *      5 pixels"), std::string::npos);
  // Ten integers to a line, whatever the region's width, so 15 values make lines of ten and five.
  // -9999999 fills its eight places exactly and therefore touches the stars of the NaN after it;
  // 0.5 rounds up to 1.
  EXPECT_EQ(read_bytes(path), header +
                                  "       3      -3********       0       7       8       9"
                                  "      10      11      12\n"
                                  "      13      14-9999999********       1\n");
  // Reals, and the answers offered again as defaults.
  out = with_piped_stdin(path + "\nYES\n\nNO\n", [&] {
    // The first pass writes integers and the second takes the same name by an empty answer but
    // says NO to integers, so the file read below holds the reals of the second pass.
    for (int k = 0; k < 2; ++k) {
      int failed = 0, status = st_good_value;
      fio_out_2dascii(false, "in.tif",
                      {.xmaxdat = 4, .ymaxdat = 6, .xstrelm = 2, .ystrelm = 2, .xendelm = 4,
                       .yendelm = 6, .data = data.data()},
                      failed, status);
    }
  });
  EXPECT_NE(out.find("ASCII FILE NAME [" + path + "]"), std::string::npos) << out;
  EXPECT_NE(out.find("OUTPUT INTEGERS (OTHERWISE REALS) [YES]"), std::string::npos) << out;
  const std::string reals = read_bytes(path);
  ASSERT_EQ(reals.substr(0, header.size()), header);
  // Four reals to a line, the last line taking the three left over. 1e9 fits here, though it was
  // starred as an integer, and -9999999.4f appears as -9999999 because a float of that size holds
  // whole numbers only.
  EXPECT_EQ(reals.substr(header.size()),
            "  2.5000000E+00 -2.5000000E+00  1.0000000E+09  0.0000000E+00\n"
            "  7.0000000E+00  8.0000000E+00  9.0000000E+00  1.0000000E+01\n"
            "  1.1000000E+01  1.2000000E+01  1.3000000E+01  1.4000000E+01\n"
            " -9.9999990E+06            NAN  5.0000000E-01\n");
  // Exactly ten integers: no empty line after them.
  std::vector<float> ten(10, 1.0f);
  write_ascii(path + "\nYES\n", 10, 1, 1, 1, 10, 1, ten);
  const std::string exact = read_bytes(path);
  std::string ten_line;
  for (int k = 0; k < 10; ++k) ten_line += "       1";
  // 83 is two characters for the heading's colon and line end, 80 for ten integers and one for the
  // last line end. Without this check a shorter file would make the unsigned subtraction below
  // wrap round.
  ASSERT_GE(exact.size(), 83u);
  // Starting at the heading's colon shows that there is exactly one line of values, with nothing
  // before or after it.
  EXPECT_EQ(exact.substr(exact.size() - 83), ":\n" + ten_line + "\n");
}

TEST(AsciiOutput, FaultsAndEscapes) {
  std::vector<float> data(4, 1.0f);
  // No answers are supplied: the region is judged first, so the status is that of the bad X range
  // (3 in an array 2 wide).
  std::string out = write_ascii("", 2, 2, 1, 1, 3, 2, data);
  EXPECT_NE(out.find("[failed=0 status=180005]"), std::string::npos) << out;
  out = write_ascii("", 2, 2, 1, 0, 2, 2, data);
  EXPECT_NE(out.find("[failed=0 status=180006]"), std::string::npos) << out;
  // The literal is two backslashes and a line end, typed at the file name prompt. An escape is
  // told by status alone, and failed stays 0.
  out = write_ascii("\\\\\n", 2, 2, 1, 1, 2, 2, data);
  EXPECT_NE(out.find("[failed=0 status=" + std::to_string(st_escape_value) + "]"),
            std::string::npos)
      << out;
  // The opposite of an escape: a file that cannot be written sets failed and leaves status good,
  // so a caller has to look at both.
  out = write_ascii("/no/such/dir/a.asc\nYES\n", 2, 2, 1, 1, 2, 2, data);
  EXPECT_NE(out.find("WARNING: Output file not written: /no/such/dir/a.asc (no such folder); no "
                     "file was written"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[failed=1 status=" + std::to_string(st_good_value) + "]"),
            std::string::npos)
      << out;
}

TEST(OutputHelp, PagedOnTheTerminal) {
  // The empty lines answer the pauses between pages; the last text searched for is the end of the
  // help, so the paging must get through all of it.
  const std::string out = with_piped_stdin("\n\n\n\n\n\n", [] {
    int status = st_good_value;
    fio_inp_outhelp(false, status);
  });
  EXPECT_EQ(find_in_order(out, {"VENSO FILE FORMAT OUTPUT CHOICES", "BINARY (UNFORMATTED)",
                                "This allows flexible interactive output of binary",
                                "TIFF 16 BIT", "END OF HELP TEXT"}),
            5u)
      << out;
}

}  // namespace
