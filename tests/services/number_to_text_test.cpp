/*
 * Checks the conversion of integers, logicals, floats and doubles to text, mostly by tables of
 * exact expected strings, blanks included. Two round trips feed the float and double texts to the
 * token readers and compare within a relative tolerance, since the texts hold fewer digits than
 * the values. The last tests drive io_vtoc, whose caller chooses length, decimals and form. There
 * a value that does not fit is reported through a flag with a good status, while bad arguments set
 * an error status; both leave the caller's text as it was.
 */
#include "services/number_to_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "services/status.h"
#include "services/text_to_number.h"

namespace {

// The lowest int is written as -2147483647 - 1 because 2147483648 is no int literal. It has no
// positive counterpart, so a conversion that simply negates its argument would overflow on this
// row.
TEST(IntegerToText, Table) {
  const struct {
    int value;
    const char* text;
  } cases[] = {
      {0, "0"},   {7, "7"},         {-9, "-9"},         {42, "42"},
      {-100, "-100"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(io_itoc(c.value), c.text) << c.value;
}

TEST(LogicalToText, Words) {
  EXPECT_EQ(io_ltoc(true), ".TRUE.");
  EXPECT_EQ(io_ltoc(false), ".FALSE.");
}

constexpr float float_inf = std::numeric_limits<float>::infinity();

// Fixed form gives 8 characters for positive and 9 for negative values; outside its range the text
// turns scientific with six decimals. The limits are not symmetric: 99999.9f is already scientific
// while -99999.9f is still fixed. Rows sit on both sides of a limit, such as 0.0999998f and
// 0.0999999f, so a changed comparison or constant shows up here.
TEST(RealToText, Table) {
  const struct {
    const char* name;
    float value;
    const char* text;
  } cases[] = {
      {"zero", 0.0f, "0.0"},
      {"negative zero", -0.0f, "0.0"},
      {"small positive", 0.05f, "5.000000E-02"},
      {"just below the first limit", 0.0999998f, "9.999980E-02"},
      {"first limit", 0.0999999f, " .100000"},
      {"a half", 0.5f, " .500000"},
      {"pi", 3.14159f, "3.141590"},
      {"ten limit itself", 9.99999f, " 9.99999"},
      {"tens", 42.0f, "42.00000"},
      {"hundreds", 123.456f, "123.4560"},
      {"thousands", 1234.5f, "1234.500"},
      {"ten thousands", 12345.6f, "12345.60"},
      {"below the upper limit", 99999.8f, "99999.80"},
      {"upper limit itself", 99999.9f, "9.999990E+04"},
      {"a million", 1.0e6f, "1.000000E+06"},
      {"largest float", std::numeric_limits<float>::max(), "3.402823E+38"},
      {"smallest float", std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
      {"small negative", -0.05f, "-5.000000E-02"},
      {"negative limit of the small ones", -0.0999f, "-9.990000E-02"},
      {"just below that limit", -0.1f, " -.100000"},
      {"negative half", -0.5f, " -.500000"},
      {"minus one", -1.0f, "-1.000000"},
      {"minus five", -5.0f, "-5.000000"},
      {"negative tens", -42.0f, "-42.00000"},
      {"negative hundreds", -123.456f, "-123.4560"},
      {"negative thousands", -1234.5f, "-1234.500"},
      {"negative ten thousands", -12345.6f, "-12345.60"},
      {"negative limit", -99999.9f, "-99999.90"},
      {"large negative", -1.0e6f, "-1.000000E+06"},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {"infinite", float_inf, "Infinity"},
      {"negative infinite", -float_inf, "-Infinity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(io_rtoc(c.value), c.text);
  }
}

// Six decimals after the leading digit round a scientific text by at most 5e-7 of its value, which
// stays inside the 1e-6 allowed here. The values cover both signs and both forms.
TEST(RealToText, ReadsBackToSevenDigits) {
  for (float v : {0.5f, 3.14159f, -0.0123f, 12345.6f, 2.5e-7f, -7.77e11f, 9.87654f}) {
    SCOPED_TRACE(v);
    int status = st_good_value;
    bool found = false;
    float back = 0;
    io_toktr(io_rtoc(v), found, back, status);
    // Without a token, back would still be 0 and the comparison below would mean nothing, so the
    // test stops here.
    ASSERT_TRUE(found);
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-6f);
  }
}

TEST(DoubleToText, Table) {
  const struct {
    const char* name;
    double value;
    const char* text;
  } cases[] = {
      {"zero", 0.0, "0.0"},
      {"small", 0.05, " 5.0000000E-02"},
      {"0.1 lies below the float limit 0.1", 0.1, " 1.0000000E-01"},
      {"a half", 0.5, " .500000000"},
      {"units", 2.25, "2.250000000"},
      {"tens", 12.5, "12.50000000"},
      {"hundreds", 999.5, "999.5000000"},
      {"thousand", 1000.0, " 1.0000000E+03"},
      {"three exponent digits", 1.0e300, "1.0000000E+300"},
      {"rounding past the field", 9.9999999999, "10.000000000"},
      {"small negative", -0.05, "-5.0000000E-02"},
      {"negative half", -0.5, "  -.500000000"},
      {"minus five", -5.0, " -5.00000000"},
      {"negative tens", -50.0, "-50.0000000"},
      {"negative hundreds", -500.0, "-500.0000000"},
      {"negative thousands", -5000.0, "-5.0000000E+03"},
      {"negative three exponent digits", -1.0e-300, "-1.0000000E-300"},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(io_dtoc(c.value), c.text);
  }
}

// The tolerance is ten times tighter than for floats: eight significant digits in scientific form
// round by at most 5e-8 of the value.
TEST(DoubleToText, ReadsBack) {
  for (double v : {0.5, 0.1, -0.25, 42.125, 1.0e300, -1.0e-300, 123.4567891}) {
    SCOPED_TRACE(v);
    int status = st_good_value;
    bool found = false;
    double back = 0;
    io_toktd(io_dtoc(v), found, back, status);
    ASSERT_TRUE(found);
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-7);
  }
}

// One call of io_vtoc with its expected outcome. Where converted is false, text is "old", the
// value the caller's string had before the call.
struct VtocCase {
  const char* name;
  float value;
  int max_chars;
  int decimals;
  bool keep_point;
  bool drop_zeros;
  bool exponent_allowed;
  bool converted;
  const char* text;
};

// Room for a leading zero is judged before trailing zeros are dropped: 0.5 with 4 decimals is
// first .5000, which fills 5 characters, so the result is .5 and not 0.5. Without an exponent
// max_chars does not limit the result, as 123456.00 shows for a length of 5. With one allowed,
// 0.005 needs the 7 characters of 5.00E-3 and is refused at 6. 999999 rounds to 10.00E5 and must
// be renormalised to 1.00E6.
TEST(ValueToText, Table) {
  const VtocCase cases[] = {
      // The colour operands: 5 characters, 4 decimals, no exponent.
      {"half without room for a zero", 0.5f, 5, 4, false, true, false, true, ".5"},
      {"one", 1.0f, 5, 4, false, true, false, true, "1"},
      {"zero", 0.0f, 5, 4, false, true, false, true, "0"},
      {"quarter", 0.25f, 5, 4, false, true, false, true, ".25"},
      {"cut after the nudge", 0.123456f, 5, 4, false, true, false, true, ".1235"},
      // Axis numbers.
      {"half with room for a zero", 0.5f, 8, 2, false, true, false, true, "0.5"},
      {"whole number", 12.0f, 8, 2, false, true, false, true, "12"},
      {"tiny negative", -0.001f, 8, 2, false, true, false, true, "0"},
      {"tiny negative with zeros kept", -0.001f, 8, 2, true, false, false, true, "0.00"},
      {"negative with a zero put in", -0.25f, 8, 2, false, false, false, true, "-0.25"},
      {"negative without room for a zero", -0.25f, 4, 2, false, false, false, true, "-.25"},
      {"exact half not rounded up", 0.125f, 8, 2, false, false, false, true, "0.12"},
      {"point kept", 3.0f, 8, 2, true, true, false, true, "3."},
      {"no decimals", 17.4f, 4, 0, false, false, false, true, "17"},
      {"no decimals, rounded, with the point", 17.6f, 4, 0, true, false, false, true, "18."},
      {"large value in fixed form is written whole", 123456.0f, 5, 2, false, false, false, true,
       "123456.00"},
      // Scientific form.
      {"small value", 0.005f, 8, 2, false, false, true, true, "5.00E-3"},
      {"small value, zeros dropped", 0.005f, 8, 2, false, true, true, true, "5.E-3"},
      {"small value without room", 0.005f, 6, 2, false, false, true, false, "old"},
      {"large value", 123456.0f, 8, 2, false, false, true, true, "1.23E5"},
      {"large negative", -12345678.0f, 8, 2, false, false, true, true, "-1.23E7"},
      {"carry into the next power", 999999.0f, 8, 2, false, false, true, true, "1.00E6"},
      {"largest float", std::numeric_limits<float>::max(), 8, 2, false, false, true, true,
       "3.40E38"},
      {"fits in fixed form", 99.0f, 6, 2, false, false, true, true, "99.00"},
      {"zero stays fixed", 0.0f, 6, 2, false, false, true, true, "0.00"},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), 8, 2, false, false, true, false,
       "old"},
  };
  for (const VtocCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    // Starting from the opposite of the expected flag makes a call that never sets it fail the
    // test.
    bool converted = !c.converted;
    std::string text = "old";
    io_vtoc(c.value, c.max_chars, c.decimals, c.keep_point, c.drop_zeros, c.exponent_allowed,
            converted, text, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(converted, c.converted);
    EXPECT_EQ(text, c.text);
  }
}

// The value 1.5 is harmless in each row, so the refusal comes from the length and decimals alone.
TEST(ValueToText, RefusedArguments) {
  const struct {
    const char* name;
    int max_chars;
    int decimals;
    int status;
  } cases[] = {
      {"no characters", 0, 0, 10017},
      {"negative decimals", 5, -1, 10017},
      {"more decimals than characters", 5, 6, 10013},
      {"longer than the text", io_vtoc_max_length + 1, 2, 10009},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    // Resets the status system so that the position read below belongs to this row's error and not
    // to the previous one.
    st_def_system(status);
    bool converted = false;
    std::string text = "old";
    io_vtoc(1.5f, c.max_chars, c.decimals, false, false, false, converted, text, status);
    EXPECT_EQ(status, c.status);
    // The prefix compared is exactly the 23 characters of the expected literal; whatever follows
    // it in the position text is left open.
    EXPECT_EQ(st_inq_position().substr(0, 23), "Subroutine IO_VTOC V0.1");
    EXPECT_EQ(text, "old");
  }
}

// The float nearest to -1/3 is -0.3333333432674407958984375. Thirty decimals are asked for, but
// the text ends after twenty, rounded there to ...079590.
TEST(ValueToText, LongestAllowedField) {
  int status = st_good_value;
  bool converted = false;
  std::string text;
  io_vtoc(-1.0f / 3.0f, io_vtoc_max_length, 30, false, false, false, converted, text, status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_TRUE(converted);
  // The scratch form carries twenty decimals.
  EXPECT_EQ(text, "-0.33333334326744079590");
}

}  // namespace
