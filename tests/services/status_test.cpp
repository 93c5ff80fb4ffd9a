/*
 * Checks the report printed for a status, the split of a status number into module and code, and
 * the life of the saved error position. That position is shared by the whole process, so report()
 * resets it before it saves and prints. A status reads as module * 10000 + code: 10017 is code 17
 * of module 1, 140013 code 13 of module 14.
 */
#include "services/status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/capture.h"

namespace {

// The reset must come before the save: a position already held is not replaced, so one left by an
// earlier test would be printed instead. A null position leaves the field blank.
std::vector<std::string> report(int status, const char* position = nullptr) {
  int s = st_good_value;
  st_def_system(s);
  if (position) st_save(position);
  return capture_stdout_lines([&] { st_out(status); });
}

TEST(StatusReport, GoodWithoutPositionWritesNothing) {
  EXPECT_TRUE(report(st_good_value).empty());
}

TEST(StatusReport, GoodWithPositionWritesFiveLines) {
  auto lines = report(st_good_value, "Subroutine IO_MALLOC V0.1");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "STATUS: The \"status\" value appears to be good, but an error position has");
  EXPECT_EQ(lines[3], "Subroutine IO_MALLOC V0.1");
}

TEST(StatusReport, EscapeIgnoresPosition) {
  auto lines = report(st_escape_value, "Subroutine X V0.1");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "STATUS: The \"status\" value is set to the user escape value");
}

// unknown_warning marks codes that have no text of their own; their report has one more line, ten
// instead of nine.
struct ReportCase {
  const char* name;
  int status;
  const char* module_line;
  const char* message;
  bool unknown_warning;
};

TEST(StatusReport, ModuleAndMessageTable) {
  // Codes 13 and 16 name the same fault for the first and the fourth dimension. A negative status
  // still gets the text of its code, as -10001 does for code 1, but no module.
  const ReportCase cases[] = {
      {"integer range", 10017, "IO: Input/Output and Status",
       "First dimension: integer value out of acceptable range", false},
      {"allocation", 11002, "IO: Input/Output and Status",
       "Bad memory allocation: Memory allocation failed", false},
      {"gs relation", 140013, "GS: \"Graphics System\"",
       "First dimension: illegal relationship between two variables", false},
      {"fourth relation", 110016, "VENSO (VSO): 2-D fitting module",
       "Fourth of greater dimension: illegal relationship between two variables", false},
      {"second region", 20006, "MA: Mathematics", "Second dimension data region illegally defined",
       false},
      {"code 49", 10049, "IO: Input/Output and Status", "Undefined error value", true},
      {"code 0", 10000, "IO: Input/Output and Status", "Undefined error value", true},
      {"negative", -10001, "UNKNOWN:", "First array dimension illegally defined", false},
      {"no answer", st_noanswer_value, "UNKNOWN:", "Undefined error value", true},
      {"module 9", 90001, "UNKNOWN:", "First array dimension illegally defined", false},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto lines = report(c.status, "Subroutine TEST V1.0");
    ASSERT_EQ(lines.size(), c.unknown_warning ? 10u : 9u);
    EXPECT_EQ(lines[1], "STATUS: The error was identified in module:");
    EXPECT_EQ(lines[2], c.module_line);
    EXPECT_EQ(lines[5], "Subroutine TEST V1.0");
    EXPECT_EQ(lines.back(), c.message);
    const bool has_warning =
        lines[6].rfind("WARNING: Unknown value for the status variable; value = ", 0) == 0;
    EXPECT_EQ(has_warning, c.unknown_warning);
    if (has_warning) {
      // The prefix is 56 characters long, so this takes the number field behind it. stoll skips
      // the blanks that pad a short number such as 10049 to 14 places.
      const std::string value = lines[6].substr(56);
      EXPECT_EQ(value.size(), 14u);
      EXPECT_EQ(std::stoll(value), c.status);
    }
  }
}

TEST(StatusCodes, ErrorCode) {
  // The three special values come back unchanged; other numbers lose their sign and module.
  EXPECT_EQ(st_errorcode(st_good_value), st_good_value);
  EXPECT_EQ(st_errorcode(st_escape_value), st_escape_value);
  EXPECT_EQ(st_errorcode(st_noanswer_value), st_noanswer_value);
  EXPECT_EQ(st_errorcode(21003), 1003);
  EXPECT_EQ(st_errorcode(-10017), 17);
  EXPECT_EQ(st_errorcode(20005), 5);
}

TEST(StatusPosition, FirstSaveSurvivesUntilReset) {
  int s = st_good_value;
  st_def_system(s);
  st_save("Subroutine FIRST V0.1");
  st_save("Subroutine SECOND V0.1");
  // The position is a field of 132 characters padded with blanks, so only the 21 characters of the
  // text are compared.
  EXPECT_EQ(st_inq_position().substr(0, 21), "Subroutine FIRST V0.1");
  st_def_system(s);
  EXPECT_EQ(st_inq_position(), std::string(132, ' '));
  // This save takes effect only because of the reset above; its 140 characters are cut to 132.
  st_save(std::string(140, 'x'));
  EXPECT_EQ(st_inq_position(), std::string(132, 'x'));
}

}  // namespace
