/*
 * Checks how numbered file names are taken apart, rebuilt and stepped. io_filesequence derives
 * prefix, number range, digit count, postfix and extension from a first and a last name;
 * io_filename builds one member from such parts, and one test chains the two to prove that they
 * agree. io_newfilename steps the number within a single name and can test whether the resulting
 * file exists. Name problems come back in a result code, apart from the status, and outputs start
 * with marker values so that untouched ones can be recognised.
 */
#include "services/numbered_file_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "services/status.h"

namespace fs = std::filesystem;

namespace {

// The initial values are ones that no successful deduction in these tables yields for the result,
// numbers and strings, so a field that was not written is visible.
struct Sequence {
  int result = 99;
  int start = -100, end = -100, step = -100;
  std::string prefix = "old", postfix = "old", extension = "old";
  bool variable = false;
  int digits = -100;
};

// The status must be good even when the names cannot be deduced; that failure is carried by result
// alone, which the callers check.
Sequence deduce(const char* first, const char* last) {
  Sequence s;
  int status = st_good_value;
  io_filesequence(first, last, s.result, s.start, s.end, s.step, s.prefix, s.variable, s.digits,
                  s.postfix, s.extension, status);
  EXPECT_EQ(status, st_good_value);
  return s;
}

struct SequenceCase {
  const char* name;
  const char* first;
  const char* last;
  const char* prefix;
  int start, end, step;
  bool variable;
  int digits;  // -100: left as it was (variable width)
  const char* postfix;
  const char* extension;
};

// Numbers of equal length give a fixed width: 008 and 012 give three digits. Unequal lengths give
// a variable width, and digits is then not written. The number is the whole run of digits, not
// just the part that differs: a_0010_b and a_0020_b differ in one character, yet yield 10 and 20
// with four digits. Likewise scan1 and scan10 share "scan1", but the prefix must stop at "scan".
// Identical names become a series of one with zero digits, which io_filename turns back into a
// name without a number.
TEST(FileSeries, Deduction) {
  const SequenceCase cases[] = {
      {"fixed width", "run_008.tif", "run_012.tif", "run_", 8, 12, 1, false, 3, "", ".tif"},
      {"variable width", "img1.tif", "img10.tif", "img", 1, 10, 1, true, -100, "", ".tif"},
      {"postfix", "a_0010_b.dat", "a_0020_b.dat", "a_", 10, 20, 1, false, 4, "_b", ".dat"},
      {"descending", "scan20.x", "scan10.x", "scan", 20, 10, -1, false, 2, "", ".x"},
      {"no extension, first is the start of the last", "scan1", "scan10", "scan", 1, 10, 1, true,
       -100, "", ""},
      {"no extension, last is the start of the first", "scan10", "scan1", "scan", 10, 1, -1, true,
       -100, "", ""},
      {"numbers of different length", "img9", "img10", "img", 9, 10, 1, true, -100, "", ""},
      {"numbers of equal length", "img1", "img9", "img", 1, 9, 1, false, 1, "", ""},
      {"four digits", "scan_0010.dat", "scan_0050.dat", "scan_", 10, 50, 1, false, 4, "", ".dat"},
      {"the initial defaults", "venso_999.vso", "venso_001.vso", "venso_", 999, 1, -1, false, 3, "",
       ".vso"},
      {"several dots after the number", "r_01.a.b", "r_02.a.b", "r_", 1, 2, 1, false, 2, "",
       ".a.b"},
      {"identical names", "single.tif", "single.tif", "single", 1, 1, 1, false, 0, "", ".tif"},
      {"identical names without a dot", "single", "single", "single", 1, 1, 1, false, 0, "", ""},
      {"identical names ending in a dot", "single.", "single.", "single", 1, 1, 1, false, 0, "",
       ""},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Sequence s = deduce(c.first, c.last);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.prefix, c.prefix);
    EXPECT_EQ(s.start, c.start);
    EXPECT_EQ(s.end, c.end);
    EXPECT_EQ(s.step, c.step);
    EXPECT_EQ(s.variable, c.variable);
    EXPECT_EQ(s.digits, c.digits);
    EXPECT_EQ(s.postfix, c.postfix);
    EXPECT_EQ(s.extension, c.extension);
  }
}

// Prefix and start are checked for their initial values, so a caller can rely on its earlier
// settings surviving a failed deduction.
TEST(FileSeries, DeductionFailures) {
  const struct {
    const char* name;
    const char* first;
    const char* last;
  } cases[] = {
      {"the differing parts are no numbers", "scan_a.dat", "scan_b.dat"},
      {"a blank name", "run_1.tif", "   "},
      {"the first name has no number part", "1", "11"},
      {"the last name has no number part", "run12.tif", "run.tif"},
      {"a number beyond the integer range", "r99999999999.x", "r1.x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Sequence s = deduce(c.first, c.last);
    EXPECT_EQ(s.result, -1);
    EXPECT_EQ(s.prefix, "old") << "nothing is set on failure";
    EXPECT_EQ(s.start, -100);
  }
}

// With a fixed width, digits is the total length including the sign: -5 in three characters gives
// -05. A number too long for the width is refused with result -1 rather than cut, as 10 in one
// digit shows, and the name is left alone.
TEST(FileSeries, MemberNames) {
  const struct {
    const char* name;
    const char* prefix;
    int number;
    bool fixed;
    int digits;
    const char* postfix;
    int result;
    const char* expected;
  } cases[] = {
      {"leading zeros", "run_", 42, true, 5, "_b", 0, "run_00042_b"},
      {"variable width", "run_", 42, false, 5, "", 0, "run_42"},
      {"no digits: no number", "single", 7, true, 0, "", 0, "single"},
      {"too many digits", "img", 10, true, 1, "", -1, "unchanged"},
      {"exactly the width", "img", 9, true, 1, "", 0, "img9"},
      {"a negative number keeps its sign first", "n", -5, true, 3, "", 0, "n-05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    int result = 99;
    std::string name = "unchanged";
    io_filename(c.prefix, c.number, c.fixed, c.digits, c.postfix, result, name, status);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(name, c.expected);
  }
  // A negative digit count is an argument error and so appears in the status, unlike a number that
  // is merely too long.
  int status = st_good_value;
  int result = 99;
  std::string name;
  io_filename("a", 1, true, -1, "", result, name, status);
  EXPECT_EQ(status, 10017);
}

// The deduction reports a variable width while io_filename asks for a fixed one, hence the
// negation. 15 is in neither input name, so it shows that members between the ends are built too.
// All three numbers have two digits, which lets "a_00" stand for the padding to four.
TEST(FileSeries, DeducedSeriesRebuildsItsNames) {
  const Sequence s = deduce("a_0010_b.dat", "a_0020_b.dat");
  for (int n : {10, 15, 20}) {
    int status = st_good_value;
    int result = 99;
    std::string name;
    io_filename(s.prefix, n, !s.variable, s.digits, s.postfix, result, name, status);
    EXPECT_EQ(name + s.extension, "a_00" + std::to_string(n) + "_b.dat");
  }
}

// Leading zeros keep the width as long as the number fits: 009 becomes 010 and 0999 becomes 1000,
// while run9 simply grows to run10. With several runs of digits the last one counts, so s12_t034
// plus 2 is s12_t036. The codes tell failures apart: 2 for a one-character base, 3 for no usable
// number, 4 for overflow of the int range. In each of them the output name is untouched.
TEST(FileSeries, NextName) {
  const struct {
    const char* name;
    const char* input;
    int increment;
    int result;
    const char* expected;
  } cases[] = {
      {"directory kept", "/data/run_009.tif", 1, 0, "/data/run_010.tif"},
      {"width grows without zeros", "run9.tif", 1, 0, "run10.tif"},
      {"postfix kept", "a010b.dat", 1, 0, "a011b.dat"},
      {"previous file", "run_010.tif", -1, 0, "run_009.tif"},
      {"zeros give way to a longer number", "x0999.tif", 1, 0, "x1000.tif"},
      {"a large step", "x099.tif", 901, 0, "x1000.tif"},
      {"seven digits with zeros", "img_0000123.cbf", 1, 0, "img_0000124.cbf"},
      {"the last run of digits", "s12_t034.tif", 2, 0, "s12_t036.tif"},
      {"a name without extension", "scan1", 1, 0, "scan2"},
      {"only digits begin the base", "0001.tif", 1, 3, "unchanged"},
      {"no digits", "run.tif", 1, 3, "unchanged"},
      {"a one-character base", "a.tif", 1, 2, "unchanged"},
      {"beyond the integer range", "r2147483647.x", 1, 4, "unchanged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    int result = 99;
    std::string name = "unchanged";
    io_newfilename(c.input, c.increment, 0, result, name, status);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(name, c.expected);
    EXPECT_EQ(status, st_good_value);
  }
}

// Only run_002.tif exists, so the increment decides the case: 1 leads to the existing file, 2 to
// the missing run_003.tif. Mode 4 wants the name to be free and returns 7 for the existing file;
// mode 2 returns 7 for the missing one. Mode 0 accepts the missing run_006.tif without complaint.
TEST(FileSeries, NextNameExistenceTest) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("venso_series_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "run_002.tif").close();
  const std::string first = (dir / "run_001.tif").string();
  const struct {
    int mode;
    int increment;
    int result;
  } cases[] = {{1, 1, 0}, {2, 2, 7}, {4, 1, 7}, {4, 2, 0}, {0, 5, 0}};
  for (const auto& c : cases) {
    // Joins mode and increment into one number for the trace: 42 is mode 4 with increment 2.
    SCOPED_TRACE(c.mode * 10 + c.increment);
    int status = st_good_value;
    int result = 99;
    std::string name;
    io_newfilename(first, c.increment, c.mode, result, name, status);
    EXPECT_EQ(result, c.result);
    EXPECT_FALSE(name.empty()) << "the name is built even when the test fails";
  }
  // The checks above are EXPECT and not ASSERT, so a failed one still lets the test reach this
  // removal.
  fs::remove_all(dir);
}

}  // namespace
