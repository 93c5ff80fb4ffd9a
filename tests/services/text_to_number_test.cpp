/*
 * Checks the conversions of a text token to an integer, a real, a double and a logical. The table
 * tests hand over a found flag opposite to the expected one together with a sentinel value, so a
 * missing store and an unwanted store both show. One table of real forms serves single and double
 * precision, while cases that depend on precision or range have tests of their own. A refused
 * token is reported through found alone, with the status still good.
 */
#include "services/text_to_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

#include "services/status.h"

namespace {

// Blanks around the number are skipped, but the rest must be one integer within 32 bits: a TAB in
// front, an inner blank, a second sign or a decimal point refuses the token. So 2147483647 is
// taken, and 2147483648, one more, is refused rather than wrapped.
TEST(TextToInteger, Table) {
  struct Case {
    const char* name;
    const char* token;
    bool found;
    int value;
  };
  // The smallest value is written as -2147483647 - 1 because the literal 2147483648 does not fit
  // an int.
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
    // A refused token must leave the caller's value at -99; storing 0 on failure would be caught
    // here.
    EXPECT_EQ(value, c.found ? c.value : -99);
  }
}

// The value is a double so that the same row can be compared exactly as given for io_toktd and
// after narrowing for io_toktr. It is not read where found is false.
struct RealCase {
  const char* name;
  const char* token;
  bool found;
  double value;
};

// Accepted and refused real forms; values as decimal numbers.
const RealCase real_cases[] = {
    {"integer", "3", true, 3.0},
    {"negative with point", "-2.5", true, -2.5},
    {"leading blanks", "   7.25", true, 7.25},
    {"no implied decimals", "12", true, 12.0},
    {"trailing point", "12.", true, 12.0},
    {"point and zero", "12.0", true, 12.0},
    {"leading point", ".5", true, 0.5},
    {"plus sign", "+4.", true, 4.0},
    {"E exponent", "1.5e3", true, 1500.0},
    {"D exponent", "1.5D3", true, 1500.0},
    {"E exponent without point", "15E3", true, 15000.0},
    {"D exponent without point", "2d-1", true, 0.2},
    {"sign exponent", "1.5+3", true, 1500.0},
    {"negative sign exponent", "2.5-2", true, 0.025},
    {"power of ten caret", "1.5*10^3", true, 1500.0},
    {"power of ten stars", "15*10**2", true, 1500.0},
    {"negative power of ten", "1.5*10**-3", true, 0.0015},
    {"percent", "50%", true, 0.5},
    {"percent with point", "2.5%", true, 0.025},
    {"small percent", "5%", true, 0.05},
    {"pi", "pi", true, 3.1415926},
    {"PI", "PI", true, 3.1415926},
    {"pi percent", "PI%", true, 0.031415926},
    {"pi power of ten", "PI*10^2", true, 314.15926},
    {"E last gives no exponent", "1e", true, 1.0},
    {"E last after a point", "1.5E", true, 1.5},
    {"percent ends the mantissa", "5%E1", true, 0.5},
    {"below the float range becomes 0", "1e-50", true, 0.0},
    {"blank", "     ", false, 0},
    {"empty", "", false, 0},
    {"E first", "e5", false, 0},
    {"D first", "D5", false, 0},
    {"plain product", "2*5", false, 0},
    {"percent in the exponent", "1.5E3%", false, 0},
    {"percent alone", "%", false, 0},
    {"caret without exponent", "1.5*10^", false, 0},
    {"stars without exponent", "2*10**", false, 0},
    {"E and a sign alone", "1E-", false, 0},
    {"point alone", ".", false, 0},
    {"sign alone", "-", false, 0},
    {"sign and point", "-.", false, 0},
    {"blank inside", "1 .5", false, 0},
    {"two points", "1.2.3", false, 0},
    {"letters", "abc", false, 0},
    {"sign exponent without point", "15+3", false, 0},
    {"infinity word", "inf", false, 0},
    {"not a number word", "nan", false, 0},
    {"beyond the float range", "1e39", false, 0},
};

// A bare sign starts an exponent only after a decimal point: "1.5+3" is 1500, but "15+3" is
// refused. The two ends of the float range differ as well: "1e-50" is found and gives 0, while
// "1e39" is not found.
TEST(TextToReal, Table) {
  for (const RealCase& c : real_cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    bool found = !c.found;
    float value = -99.0f;
    io_toktr(c.token, found, value, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(found, c.found);
    if (c.found) {
      // The expected double is narrowed first, and the comparison then allows four units in the
      // last place, since scaling by a power of ten may round differently from the literal.
      EXPECT_FLOAT_EQ(value, static_cast<float>(c.value));
    } else {
      EXPECT_EQ(value, -99.0f);
    }
  }
}

TEST(TextToDouble, SameForms) {
  for (const RealCase& c : real_cases) {
    // The float range limits do not apply at double precision.
    if (std::string_view(c.token) == "1e39" || std::string_view(c.token) == "1e-50") continue;
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    bool found = !c.found;
    double value = -99.0;
    io_toktd(c.token, found, value, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(found, c.found);
    if (c.found) {
      // The tolerance is relative: 1500.0 allows 1.5e-12 and 0.0015 allows 1.5e-18. It would
      // shrink to nothing for an expected zero, but the one accepted row with zero, "1e-50", is
      // skipped above.
      EXPECT_NEAR(value, c.value, std::fabs(c.value) * 1e-15);
    } else {
      EXPECT_EQ(value, -99.0);
    }
  }
}

// Compares exactly, unlike the shared table. The exponent 99999999999999 is itself too large for a
// 32-bit integer, and the token must still be refused as out of range instead of wrapping to a
// small exponent.
TEST(TextToDouble, FullPrecisionAndRange) {
  struct Case {
    const char* name;
    const char* token;
    bool found;
    double value;
  };
  const Case cases[] = {
      {"eighteen characters", "0.1234567890123456", true, 0.1234567890123456},
      {"short field at double precision", "0.1", true, 0.1},
      {"pi keeps its nine characters", "PI", true, 3.1415926},
      {"float range is no limit", "1e39", true, 1e39},
      {"large D exponent", "1.5D300", true, 1.5e300},
      {"below the double range becomes 0", "1e-400", true, 0.0},
      {"negative below the range", "-1e-400", true, -0.0},
      {"beyond the double range", "1e309", false, 0},
      {"long exponent beyond the range", "1*10^99999999999999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    bool found = !c.found;
    double value = -99.0;
    io_toktd(c.token, found, value, status);
    EXPECT_EQ(found, c.found);
    if (c.found) {
      EXPECT_EQ(value, c.value);
      // EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign that "-1e-400" must keep needs a check
      // of its own.
      EXPECT_EQ(std::signbit(value), std::signbit(c.value));
    }
  }
}

TEST(TextToReal, PrecisionOfLongFields) {
  // A field beyond 14 characters is read at double precision and rounded.
  int status = st_good_value;
  bool found = false;
  float value = 0;
  io_toktr("0.1234567890123456", found, value, status);
  ASSERT_TRUE(found);
  EXPECT_EQ(value, static_cast<float>(0.1234567890123456));
  // This is the largest float written with more digits than a float holds; it must round to that
  // limit and not be refused as beyond it.
  io_toktr("3.40282346638528859e38", found, value, status);
  ASSERT_TRUE(found);
  EXPECT_EQ(value, std::numeric_limits<float>::max());
  // 3.5e38 lies above the largest float, about 3.4028e38, though a double holds it. found is still
  // true from the call before, so the check also shows that the call clears it.
  io_toktr("3.5000000000000000e38", found, value, status);
  EXPECT_FALSE(found);
}

// The words are a fixed list and not prefixes: "YES" is taken, "YE" and "YESSIR" are not. Trailing
// blanks are ignored but a leading blank refuses the token, and the dots must come in pairs, so
// "TRUE." fails where ".true." passes.
TEST(TextToLogical, Table) {
  struct Case {
    const char* token;
    bool found;
    bool value;
  };
  const Case cases[] = {
      {"y", true, true},        {"yes", true, true},      {"\"YES\"", true, true},
      {"t", true, true},        {"True", true, true},     {"1", true, true},
      {".true.", true, true},   {"Oui", true, true},      {"ya", true, true},
      {"N", true, false},       {"no", true, false},      {"non", true, false},
      {"\"no\"", true, false},  {"f", true, false},       {"false", true, false},
      {".FALSE.", true, false}, {"0", true, false},       {"nein", true, false},
      {"YES   ", true, true},   {"YE", false, false},     {"JA", false, false},
      {"SI", false, false},     {"ON", false, false},     {"TRUE.", false, false},
      {"", false, false},       {"   ", false, false},    {" YES", false, false},
      {"YESSIR", false, false}, {"2", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    int status = st_good_value;
    bool found = !c.found;
    bool value = !c.value;
    io_toktl(c.token, found, value, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(found, c.found);
    // For a refused token the test leaves the value open, so callers should look at found first.
    if (c.found) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// "NO" and eight blanks fill the ten characters compared; "MORE" begins at the eleventh and has no
// effect.
TEST(TextToLogical, ComparesTheFirstTenCharacters) {
  int status = st_good_value;
  bool found = false;
  bool value = false;
  io_toktl("NO        MORE", found, value, status);
  EXPECT_TRUE(found);
  EXPECT_FALSE(value);
}

// The values start different from what the tokens would give, 1 against 7 and false against "Y",
// so a conversion that ran in spite of the bad status would show. The status itself must also come
// back as it was, so the first error is kept.
TEST(TextToNumber, BadStatusOnEntryDoesNothing) {
  int status = st_mod_io + 5;
  bool found = true;
  int i = 1;
  float r = 1;
  double d = 1;
  bool l = false;
  io_tokti("7", found, i, status);
  io_toktr("7", found, r, status);
  io_toktd("7", found, d, status);
  io_toktl("Y", found, l, status);
  EXPECT_EQ(status, st_mod_io + 5);
  EXPECT_TRUE(found);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(r, 1.0f);
  EXPECT_EQ(d, 1.0);
  EXPECT_FALSE(l);
}

}  // namespace
