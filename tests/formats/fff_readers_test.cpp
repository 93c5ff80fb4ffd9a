/*
 * Checks the readers of named, typed items in a file of 512-byte records. Each test lays down
 * bytes by hand or through the item writers, opens them on one shared unit, reads items by name
 * and looks at the state handed back: 0 for a whole read, -1 for one cut to the caller's room, 1
 * for an absent item, 2 for another type and 3 for damage. The separate status stays good where a
 * test checks it after such outcomes. The unit has to be closed before other bytes are opened on
 * it.
 */
#include "formats/codecs/fff_readers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/fff_records.h"
#include "formats/codecs/record_files.h"
#include "tests/support/capture.h"

namespace {

constexpr int unit = 32;

class FffRead : public ::testing::Test {
 protected:
  void SetUp() override { status = good_status(); }
  void TearDown() override { fio_close_recordfile(unit); }
  void open_with(const std::string& bytes) {
    write_bytes(path, bytes);
    // Starts at a value other than 0, so the assertion holds only if the open call sets it.
    int result = 1;
    fio_open_recordfile(path, "READ", 512, unit, result, status);
    ASSERT_EQ(result, 0);
  }
  ScratchDir dir;
  // Uses dir in its initialiser, so dir must stay declared above it: members are initialised in
  // order of declaration.
  std::string path = dir.file("read.fff");
  int status = st_good_value;
};

TEST_F(FffRead, SingleValues) {
  // In the hand-made headers eight hex digits follow the colon, then a type letter, then the
  // value. The item "bad" claims 0x1f0 = 496 characters, but its text begins after 5 + 8 + 1 + 8 =
  // 22 bytes, and 22 + 496 = 518 passes the end of the 512-byte record.
  open_with(fixture_string_item("s30", std::string(30, 'a')) +
            fixture_record("\\i:00000000i80000005") + fixture_real_item("r", -1.0f) +
            fixture_record("\\bad:00000000s000001f0xyz"));
  int state = 9;
  std::string text = "old";
  fio_fread_string(unit, "s30", 20, state, text, status);
  EXPECT_EQ(state, -1);
  EXPECT_EQ(text, std::string(20, 'a'));
  fio_fread_string(unit, "s30", 80, state, text, status);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(text, std::string(30, 'a'));
  int i = 0;
  fio_fread_integer(unit, "i", state, i, status);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(i, -5);
  float r = 0.0f;
  fio_fread_real(unit, "r", state, r, status);
  EXPECT_EQ(r, -1.0f);
  // Asks for an integer item as a real: the type letter is checked, and r keeps the value of the
  // read before.
  fio_fread_real(unit, "i", state, r, status);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(r, -1.0f);
  // A length pointing past the record: refused, text untouched.
  text = "kept";
  // The limit of 600 is above the 496 claimed, so the refusal comes from the record's end and not
  // from the caller's limit.
  fio_fread_string(unit, "bad", 600, state, text, status);
  EXPECT_EQ(state, 3);
  EXPECT_EQ(text, "kept");
  capture_stdout([&] { fio_fread_integer(unit, "none", state, i, status); });
  EXPECT_EQ(state, 1);
  EXPECT_EQ(status, st_good_value);
}

TEST_F(FffRead, ArraysAreCutToTheCallersArrayWithTheFileSize) {
  // Each value holds its own column and row (column 7 of row 3 is 3007), so a row read with the
  // wrong stride shows up at once.
  std::vector<float> values(100 * 80);
  for (int j = 0; j < 80; ++j)
    for (int i = 0; i < 100; ++i) values[static_cast<std::size_t>(j * 100 + i)] = i + 1000.0f * j;
  open_with(fixture_rarray_item("a", 100, 80, values, false));
  std::vector<float> out(51 * 51, -7.0f);
  int state = 0, nx = 0, ny = 0;
  const auto lines = capture_stdout_lines(
      [&] { fio_fread_rarray(unit, false, "a", 51, 51, state, nx, ny, out.data(), status); });
  EXPECT_EQ(state, -1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "File array size =        100        80");
  // The sizes handed back are those of the part stored; the full 100 x 80 appears only in the
  // printed line.
  EXPECT_EQ(nx, 51);
  EXPECT_EQ(ny, 51);
  for (int j = 0; j < 51; ++j)
    for (int i = 0; i < 51; ++i)
      ASSERT_EQ(out[static_cast<std::size_t>(j * 51 + i)], i + 1000.0f * j) << i << "," << j;
}

TEST_F(FffRead, OtherByteOrderReadsTheSameWithTheSwap) {
  const std::vector<float> values = {1.5f, -2.25f, 3.0e10f, 4.0f, 5.0f, 6.0f};
  // The fixture's flag depends on the host, so the file is in the foreign byte order on either
  // kind of machine and the reader's swap is really needed.
  const bool host_big = std::endian::native == std::endian::big;
  open_with(fixture_rarray_item("a", 3, 2, values, !host_big));
  std::vector<float> out(4 * 3, 0.0f);
  int state = 0, nx = 0, ny = 0;
  fio_fread_rarray(unit, true, "a", 4, 3, state, nx, ny, out.data(), status);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(nx, 3);
  EXPECT_EQ(ny, 2);
  EXPECT_EQ(out[0], 1.5f);
  EXPECT_EQ(out[2], 3.0e10f);
  EXPECT_EQ(out[4], 4.0f);  // row 2 lands at its own row of the wider array
  // The caller's rows are 4 wide, so the third value of row 2 is at 4 + 2 = 6, while index 3, past
  // the end of the file's first row, stays untouched.
  EXPECT_EQ(out[6], 6.0f);
  EXPECT_EQ(out[3], 0.0f);
}

TEST_F(FffRead, ZeroRowsReadNothing) {
  open_with(fixture_record("\\e:00000000ar00000020000000020000000500000000"));
  std::vector<float> out(10, 3.0f);
  int state = 9, nx = -1, ny = -1;
  fio_fread_rarray(unit, false, "e", 10, 1, state, nx, ny, out.data(), status);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(nx, 5);
  EXPECT_EQ(ny, 0);
  EXPECT_EQ(out[0], 3.0f);
}

TEST_F(FffRead, CutShortDataIsReportedNotTakenAsWhole) {
  // 300 reals of 4 bytes need 1200 bytes, which is three data records. Keeping 1024 bytes leaves
  // the header and 128 values.
  std::vector<float> values(300, 1.0f);
  std::string bytes = fixture_rarray_item("a", 300, 1, values, false);
  bytes.resize(512 + 512);  // the third record of data is missing
  open_with(bytes);
  std::vector<float> out(300);
  int state = 0, nx = 0, ny = 0;
  fio_fread_rarray(unit, false, "a", 300, 1, state, nx, ny, out.data(), status);
  EXPECT_EQ(state, 3);
  EXPECT_EQ(status, st_good_value);
}

// A record count of 0 is right for an item with no rows, as in ZeroRowsReadNothing, but here the
// sizes 2 x 1 call for 8 bytes of data. The reader has to compare the count with the sizes.
TEST_F(FffRead, CountTooSmallForTheSizesIsDamage) {
  // Two values announced with no data record: the next item must not be
  // taken as data.
  open_with(fixture_record("\\a:00000000ar00000020000000020000000200000001") +
            fixture_string_item("next", "text"));
  float out[2] = {9.0f, 9.0f};
  int state = 0, nx = 0, ny = 0;
  fio_fread_rarray(unit, false, "a", 2, 1, state, nx, ny, out, status);
  EXPECT_EQ(state, 3);
}

TEST_F(FffRead, LogicalsInPackedWordsInBothByteOrders) {
  // 40 x 2 logicals: element e in bit e mod 31 of word e / 31.
  bool mask[80] = {};
  // Picks the edges: 30 is the last bit of word 0, 31 the first of word 1, 40 starts row 2 in the
  // middle of word 1 (bit 9), and 79 is the last element, bit 17 of word 2.
  for (int e : {0, 30, 31, 40, 48, 79}) mask[e] = true;
  for (bool swapped : {false, true}) {
    std::uint32_t words[128] = {};
    for (int e = 0; e < 80; ++e)
      if (mask[e]) words[e / 31] |= 1u << (e % 31);
    if (swapped)
      for (auto& w : words) w = __builtin_bswap32(w);
    std::string data(512, '\0');
    std::memcpy(data.data(), words, 512);
    open_with(fixture_record("\\m:00000001al00000001000000020000002800000002") + data);
    bool out[80] = {};
    int state = 0, nx = 0, ny = 0;
    fio_fread_l1array(unit, swapped, "m", 40, 2, state, nx, ny, out, status);
    // Closed within the loop because the next pass writes the same path and opens the same unit
    // again.
    fio_close_recordfile(unit);
    EXPECT_EQ(state, 0);
    for (int e = 0; e < 80; ++e) EXPECT_EQ(out[e], mask[e]) << e << (swapped ? " swapped" : "");
  }
}

TEST_F(FffRead, StringArraysKeepTheTailOfLongerElements) {
  std::string data = "alpha       beta        ";
  data.resize(512, '\0');
  open_with(fixture_record("\\n:00000001as00000008000000020000000c00000002") + data);
  // The file's elements are 0x0c = 12 characters long. The first string is longer and keeps its
  // last 8 characters, while the second is shorter and grows to 12.
  std::vector<std::string> names = {std::string(20, 'x'), "short"};
  int state = 0, count = 0;
  fio_fread_carray(unit, "n", 2, 20, state, count, names, status);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(names[0], "alpha       xxxxxxxx");
  EXPECT_EQ(names[1], "beta        ");
}

TEST_F(FffRead, WritersAndReadersAgreeOnEveryArrayType) {
  fio_close_recordfile(unit);
  int result = 1;
  fio_open_recordfile(path, "WRITE", 512, unit, result, status);
  int record = 1;
  const int ints[6] = {-1, 2, -2147483647, 4, 5, 2147483647};
  // Writes only columns 2 to 3 of the 3 x 2 array, so the item in the file is 2 x 2 and the value
  // -1 must not come back.
  io_fwrite_iarray(unit, "ints", 3, 2, 2, 1, 3, 2, ints, record, status);
  const std::string strings[] = {"one", "three", "x"};
  io_fwrite_carray(unit, "names", 3, 2, 3, strings, record, status);
  fio_close_recordfile(unit);
  fio_open_recordfile(path, "READ", 512, unit, result, status);
  int out[4] = {}, state = 0, nx = 0, ny = 0;
  fio_fread_iarray(unit, false, "ints", 2, 2, state, nx, ny, out, status);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(nx, 2);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], -2147483647);
  EXPECT_EQ(out[2], 5);
  EXPECT_EQ(out[3], 2147483647);
  std::vector<std::string> names(2);
  int count = 0;
  fio_fread_carray(unit, "names", 2, 10, state, count, names, status);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(names[0], "three");
  // Strings of one item share the length of the longest written, here the 5 of "three", so the
  // shorter one returns padded with blanks.
  EXPECT_EQ(names[1], "x    ");
}

}  // namespace
