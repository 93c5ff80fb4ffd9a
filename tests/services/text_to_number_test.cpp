#include "services/text_to_number.h"

#include <gtest/gtest.h>

#include "services/status.h"

namespace {

TEST(TextToInteger, Table) {
  struct Case {
    const char* name;
    const char* token;
    bool found;
    int value;
  };
  const Case cases[] = {
      {"plain", "42", true, 42},
      {"leading blanks and sign", "  -17", true, -17},
      {"plus sign", "+8", true, 8},
      {"trailing blanks", "5   ", true, 5},
      {"largest", "2147483647", true, 2147483647},
      {"smallest", "-2147483648", true, -2147483647 - 1},
      {"beyond the largest", "2147483648", false, 0},
      {"beyond the smallest", "-2147483649", false, 0},
      {"blank", "    ", false, 0},
      {"empty", "", false, 0},
      {"sign alone", "-", false, 0},
      {"two signs", "+-3", false, 0},
      {"decimal point", "1.0", false, 0},
      {"letters", "12a", false, 0},
      {"blank inside", "1 2", false, 0},
      {"TAB before", "\t3", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    bool found = !c.found;
    int value = -99;
    io_tokti(c.token, found, value, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(value, c.found ? c.value : -99);
  }
}

}  // namespace
