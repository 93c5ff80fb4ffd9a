/*
 * Checks the byte-order and record-length queries and the helpers that swap or set a caller's
 * variables. The tests start from a chosen status, make the call and compare the variables passed
 * by reference. A bad status on entry stops the swaps, while the byte-order query still answers
 * and leaves that status as it was.
 */
#include "services/byte_order.h"

#include <gtest/gtest.h>

#include <string>

#include "services/status.h"

namespace {

TEST(ByteOrder, LittleEndianMachine) {
  int status = st_good_value;
  EXPECT_FALSE(io_big_endian(status));
  EXPECT_EQ(io_big_endianc(), 0);
}

TEST(ByteOrder, AnsweredWhateverTheStatus) {
  int status = st_mod_io + st_code_open;
  EXPECT_FALSE(io_big_endian(status));
  EXPECT_EQ(status, st_mod_io + st_code_open);
}

TEST(ByteOrder, RecordLengthsCountedInBytes) {
  int status = st_good_value;
  // Starts at 0, so the 1 expected below can only come from the call.
  int bytes_per_unit = 0;
  io_recl(bytes_per_unit, status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(bytes_per_unit, 1);
}

TEST(Swap, ValuesChangePlaces) {
  int status = st_good_value;
  int i1 = 3, i2 = -7;
  io_iswap(i1, i2, status);
  EXPECT_EQ(i1, -7);
  EXPECT_EQ(i2, 3);
  float a[2] = {1.0f, 2.0f};
  float* p1 = &a[0];
  float* p2 = &a[1];
  io_iswap(p1, p2, status);
  EXPECT_EQ(p1, &a[1]);
  EXPECT_EQ(p2, &a[0]);
  EXPECT_EQ(a[0], 1.0f);  // the values themselves stay where they are
  bool l1 = true, l2 = false;
  io_lswap(l1, l2, status);
  EXPECT_FALSE(l1);
  EXPECT_TRUE(l2);
  float r1 = 1.5f, r2 = -2.5f;
  io_rswap(r1, r2, status);
  EXPECT_EQ(r1, -2.5f);
  EXPECT_EQ(r2, 1.5f);
  double d1 = 1.0e300, d2 = 0.25;
  io_dswap(d1, d2, status);
  EXPECT_EQ(d1, 0.25);
  EXPECT_EQ(d2, 1.0e300);
  float target = 0.0f;
  io_rset(4.5f, target, status);
  EXPECT_EQ(target, 4.5f);
  EXPECT_EQ(status, st_good_value);
}

TEST(Swap, SameVariableTwiceIsUnchanged) {
  int status = st_good_value;
  int value = 42;
  io_iswap(value, value, status);
  EXPECT_EQ(value, 42);
  std::string text = "title";
  io_cswap(text, text, status);
  EXPECT_EQ(text, "title");
}

TEST(Swap, TextsOfUnequalLengthKeepTheirWholeValues) {
  int status = st_good_value;
  std::string first = "short";
  std::string second = "a much longer title of the memory";
  io_cswap(first, second, status);
  EXPECT_EQ(first, "a much longer title of the memory");
  EXPECT_EQ(second, "short");
}

// The first text is saved in an intermediate of 256 characters, so it comes back cut: of its 300
// characters, indices 0 to 255 survive, ending in the 'z', and the 'y' at index 256 is lost. The
// second text goes straight across and keeps all 300.
TEST(Swap, LongTextLosesWhatPassesTheIntermediate) {
  int status = st_good_value;
  std::string first(300, 'a');
  first[255] = 'z';
  first[256] = 'y';
  std::string second(300, 'b');
  io_cswap(first, second, status);
  EXPECT_EQ(first, std::string(300, 'b'));
  ASSERT_EQ(second.size(), 256u);
  EXPECT_EQ(second.back(), 'z');
}

TEST(Swap, BadStatusChangesNothing) {
  // A module code plus an error code makes a bad status.
  int status = st_mod_io + st_code_open;
  int i1 = 1, i2 = 2;
  io_iswap(i1, i2, status);
  std::string t1 = "x", t2 = "y";
  io_cswap(t1, t2, status);
  EXPECT_EQ(i1, 1);
  EXPECT_EQ(t1, "x");
}

}  // namespace
