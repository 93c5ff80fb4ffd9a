// The number texts of messages and fields: the printf-like texts that grow
// and the fields that fill their width with asterisks.
#include "services/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A text wider than its width keeps all its characters, while a field never exceeds the width.
// -1234567 in width 4 therefore gives eight characters, but 123456 in width 4 gives four
// asterisks. With 8 decimals, 100.0 needs exactly 12 characters and fits, whereas 1000.0 needs 13
// and turns into 12 asterisks.
TEST(NumberText, Table) {
  const struct {
    const char* name;
    std::string got;
    const char* want;
  } cases[] = {
      {"integer right-aligned", io_integer_text(42, 6), "    42"},
      {"integer wider than its width grows", io_integer_text(-1234567, 4), "-1234567"},
      {"fixed rounds an exact half to even", io_fixed_text(2.5, 6, 0), "     2"},
      {"fixed decimals", io_fixed_text(3.14159, 10, 4), "    3.1416"},
      {"fixed negative", io_fixed_text(-0.5, 8, 3), "  -0.500"},
      {"fixed that does not fit grows", io_fixed_text(123456.0, 4, 1), "123456.0"},
      {"scientific", io_scientific_text(0.012345, 12, 5), " 1.23450E-02"},
      {"scientific of 14.7", io_scientific_text(-1.0e-10, 14, 7), "-1.0000000E-10"},
      {"integer field", io_integer_field(512, 8), "     512"},
      {"integer field overflow", io_integer_field(123456, 4), "****"},
      {"fixed field", io_fixed_field(100.0, 12, 8), "100.00000000"},
      {"fixed field overflow", io_fixed_field(1000.0, 12, 8), "************"},
  };
  // EXPECT_EQ carries on after a mismatch, so one run names each failing row.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

}  // namespace
