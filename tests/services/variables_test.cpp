/*
 * Checks the table of typed variables behind the command language, where the texts share one store
 * of limited size. The outcome comes in a return code apart from the status: 0 is success, 1 an
 * unknown name or a full table, 2 a text without room, and 3 a change of type or one text variable
 * too many. Several tests set, shrink and remove entries in a given order, because the layout of
 * the store depends on that history.
 */
#include "services/variables.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/services/variable_helpers.h"
#include "tests/support/capture.h"

namespace {

// The table outlives a single test, so it is emptied on both sides: before, because tests count
// variables and fill the table to its limit, and after, so that later tests in the same program
// find nothing left over.
class VariableTable : public ::testing::Test {
 protected:
  void SetUp() override { clear_variables(); }
  void TearDown() override { clear_variables(); }
};

TEST_F(VariableTable, TypedValuesRoundTrip) {
  EXPECT_EQ(set_int("N", 5), 0);
  EXPECT_EQ(set_var("R", 'r', 0, false, 2.5f), 0);
  EXPECT_EQ(set_var("L", 'l', 0, true), 0);
  EXPECT_EQ(set_text("S", "abc def"), 0);
  EXPECT_EQ(set_text("U", "12", 'u'), 0);
  const VarValue n = inq_var("N");
  EXPECT_EQ(n.retstat, 0);
  EXPECT_EQ(n.type, 'i');
  EXPECT_EQ(n.ivalue, 5);
  EXPECT_EQ(inq_var("R").rvalue, 2.5f);
  EXPECT_TRUE(inq_var("L").lvalue);
  const VarValue s = inq_var("S");
  EXPECT_EQ(s.type, 's');
  EXPECT_EQ(s.text, "abc def");
  EXPECT_EQ(s.text_length, 7);
  EXPECT_EQ(inq_var("U").type, 'u');
  EXPECT_EQ(inq_var("nothing").retstat, 1);
  EXPECT_EQ(var_count(), 5);
}

// A variable keeps its first type until it is removed. The refusal returns 3, prints a warning and
// leaves the old value in place. Types 's' and 'u' both hold text but still count as different.
TEST_F(VariableTable, ChangeOfTypeIsRefusedWithWarning) {
  set_int("X", 5);
  int rc = -1;
  const std::string out = capture_stdout([&] { rc = set_var("X", 'r', 0, false, 2.5f); });
  EXPECT_EQ(rc, 3);
  EXPECT_EQ(out, "WARNING: Attempt to change data type or variable\n");
  EXPECT_EQ(inq_var("X").type, 'i');
  EXPECT_EQ(inq_var("X").ivalue, 5);
  set_text("T", "a", 'u');
  EXPECT_EQ(capture_stdout([&] { rc = set_text("T", "b", 's'); }).empty(), false);
  EXPECT_EQ(rc, 3);
}

TEST_F(VariableTable, NamesAreCaseSensitiveAndTrailingBlanksDoNotCount) {
  set_int("X", 1);
  set_int("x", 2);
  EXPECT_EQ(var_count(), 2);
  EXPECT_EQ(inq_var("X   ").ivalue, 1);
  EXPECT_EQ(inq_var("x").ivalue, 2);
  EXPECT_EQ(inq_var(" X").retstat, 1);  // a leading blank is part of the name
}

// Setting, inquiry and removal must cut a name in the same way, or a long name could be stored and
// never found again. The cut drops "6789" here, so names that differ only after character 32 share
// one variable.
TEST_F(VariableTable, LongNamesAreCutTo32Consistently) {
  const std::string long_name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";  // 36 characters
  EXPECT_EQ(set_int(long_name, 1), 0);
  EXPECT_EQ(set_int(long_name, 2), 0);
  EXPECT_EQ(var_count(), 1);
  EXPECT_EQ(inq_var(long_name).ivalue, 2);
  EXPECT_EQ(inq_var(long_name.substr(0, 32)).ivalue, 2);
  int status = st_good_value;
  int retstat = -1;
  io_unset_variable(long_name, retstat, status);
  EXPECT_EQ(retstat, 0);
  EXPECT_EQ(var_count(), 0);
}

// The limit applies to new entries only; a program with a full table can still update the
// variables it has.
TEST_F(VariableTable, FullTableRefusesNewNamesOnly) {
  for (int i = 1; i <= io_max_variables; ++i) ASSERT_EQ(set_int("V" + std::to_string(i), i), 0);
  EXPECT_EQ(set_int("ONE_TOO_MANY", 1), 1);
  EXPECT_EQ(var_count(), io_max_variables);
  EXPECT_EQ(inq_var("ONE_TOO_MANY").retstat, 1);
  EXPECT_EQ(set_int("V7", 70), 0);
  EXPECT_EQ(inq_var("V7").ivalue, 70);
}

// Text variables have a limit of their own, reported as 3 and not as the 1 of a full table. The
// refused name must not stay behind as an entry without a value.
TEST_F(VariableTable, FiftyFirstTextValueIsRefused) {
  for (int i = 1; i <= io_max_varstrings; ++i) ASSERT_EQ(set_text("S" + std::to_string(i), "t"), 0);
  EXPECT_EQ(set_text("S51", "t"), 3);
  EXPECT_EQ(inq_var("S51").retstat, 1);
  EXPECT_EQ(var_count(), io_max_varstrings);
}

// An empty text is a value like others: the variable exists and inquiry returns 0, unlike an
// unknown name.
TEST_F(VariableTable, EmptyTextHasLengthZero) {
  EXPECT_EQ(set_text("E", ""), 0);
  const VarValue e = inq_var("E");
  EXPECT_EQ(e.retstat, 0);
  EXPECT_EQ(e.text_length, 0);
  EXPECT_EQ(e.text, "");
  // A declared length beyond the text given is blank padded.
  int status = st_good_value;
  int rc = -1;
  io_set_variable("P", 's', 0, false, 0.0f, 5, "ab", rc, status);
  EXPECT_EQ(inq_var("P").text, "ab   ");
}

TEST_F(VariableTable, TextsShrinkInPlaceAndGrowByMovingWithCompaction) {
  const std::string a(2400, 'a');
  const std::string b(2400, 'b');
  ASSERT_EQ(set_text("A", a), 0);
  ASSERT_EQ(set_text("B", b), 0);
  ASSERT_EQ(set_text("A", "short"), 0);
  EXPECT_EQ(inq_var("A").text, "short");
  EXPECT_EQ(inq_var("B").text, b);
  // Longer than its room and than the free end of the store: only room after
  // compaction.
  const std::string longer(2500, 'c');
  // The two texts first took 4800 characters. The new 2500 and B's 2400 make 4900, which fits only
  // when the room that A gave up is joined to the free end. B has to move for this, so its text is
  // read again to show that its entry followed.
  ASSERT_EQ(set_text("A", longer), 0);
  EXPECT_EQ(inq_var("A").text, longer);
  EXPECT_EQ(inq_var("B").text, b);
  ASSERT_EQ(set_text("B", "bb"), 0);
  EXPECT_EQ(inq_var("B").text, "bb");
  EXPECT_EQ(inq_var("A").text, longer);
}

// Four removed texts of 1000 characters must give their room back, since 4990 would not fit beside
// them.
TEST_F(VariableTable, StoreEmptiedByRemovalTakesAnAlmostFullText) {
  for (int i = 1; i <= 4; ++i)
    ASSERT_EQ(set_text("T" + std::to_string(i), std::string(1000, 'x')), 0);
  int status = st_good_value;
  int rc = -1;
  for (int i = 1; i <= 4; ++i) io_unset_variable("T" + std::to_string(i), rc, status);
  const std::string big(4990, 'y');
  EXPECT_EQ(set_text("BIG", big), 0);
  EXPECT_EQ(inq_var("BIG").text, big);
}

TEST_F(VariableTable, TextWithoutRoomLosesItsValue) {
  ASSERT_EQ(set_text("A", std::string(3000, 'a')), 0);
  ASSERT_EQ(set_text("B", std::string(1000, 'b')), 0);
  // The new text would need 3000 + 2500 = 5500 characters. The old text of B is given up before
  // the lack of room is reported, so a return of 2 means that the earlier value is gone too.
  EXPECT_EQ(set_text("B", std::string(2500, 'b')), 2);
  const VarValue lost = inq_var("B");
  EXPECT_EQ(lost.retstat, 0);
  EXPECT_EQ(lost.type, '*');
  EXPECT_EQ(inq_var("A").text, std::string(3000, 'a'));
  int rc = -1;
  // B now has type '*', so even a short text is a change of type and is refused with 3. The
  // capture keeps the warning out of the test output.
  capture_stdout([&] { rc = set_text("B", "b"); });
  EXPECT_EQ(rc, 3);
  // A new variable whose text does not fit is not created at all.
  EXPECT_EQ(set_text("C", std::string(2500, 'c')), 2);
  EXPECT_EQ(inq_var("C").retstat, 1);
}

// Removal closes the gap, so V4 moves from number 4 to 3 and V5 from 5 to 4; a number held across
// a removal may mean another variable. The texts are read afterwards because the entries must keep
// their link to the store while they move.
TEST_F(VariableTable, RemovalRenumbersTheLaterVariables) {
  set_int("V1", 1);
  set_text("V2", "two");
  set_text("V3", "three");
  set_var("V4", 'r', 0, false, 4.0f);
  set_text("V5", "five");
  int status = st_good_value;
  int rc = -1;
  io_unset_variable("V3", rc, status);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(io_var_number("V4", status), 3);
  EXPECT_EQ(io_var_number("V5", status), 4);
  EXPECT_EQ(inq_var("V4").rvalue, 4.0f);
  EXPECT_EQ(inq_var("V5").text, "five");
  EXPECT_EQ(inq_var("V2").text, "two");
  io_unset_variable("V3", rc, status);
  EXPECT_EQ(rc, 1);
}

// Valid numbers run from 1 to the count. Outside that range the count is still delivered, so
// number 0 serves to ask for the count alone, and the name and type stay untouched.
TEST_F(VariableTable, InquiryByNumberOutsideTheTable) {
  set_int("A", 1);
  set_int("B", 2);
  int status = st_good_value;
  for (int number : {0, 3}) {
    int count = -1;
    int rc = -1;
    std::string name = "unchanged";
    char type = '?';
    int ivalue = 0;
    bool lvalue = false;
    float rvalue = 0.0f;
    int length = 0;
    std::string text;
    io_inq_varnum(number, count, rc, name, type, ivalue, lvalue, rvalue, length, text, status);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(type, '?');
  }
}

TEST_F(VariableTable, BadStatusDoesNothing) {
  int status = st_mod_io + 5;
  int rc = -1;
  io_set_variable("Q", 'i', 1, false, 0.0f, 0, "", rc, status);
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(io_var_number("Q", status), 0);
  int good = st_good_value;
  // Number 0 is returned both for a bad status and for an unknown name, so only this second
  // inquiry, with a good status, proves that Q was not stored.
  EXPECT_EQ(io_var_number("Q", good), 0);
  st_def_system(status);
}

}  // namespace
