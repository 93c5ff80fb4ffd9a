/*
 * Checks the stored form of the items in these record files: numbers as hexadecimal text, logicals
 * packed into words, and headers with their data records byte by byte. The plain tests call the
 * conversions directly. The fixture's tests put items in a scratch file, by the writers or by
 * hand, then look at raw records or at what a search by name finds. The last test writes to a
 * device that is always full and expects the error both in the status and in the printed text.
 */
#include "formats/codecs/fff_records.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/record_files.h"
#include "services/status.h"
#include "tests/support/capture.h"

namespace {

constexpr int unit = 31;

struct HexCase {
  const char* name;
  int value;
  const char* text;
};

// The top bit is the sign and the other 31 bits the magnitude, unlike two's complement: -5 becomes
// 80000005, not fffffffb.
TEST(FffHex, IntegersInSignMagnitudeForm) {
  const HexCase cases[] = {
      {"one", 1, "00000001"},
      {"minus one", -1, "80000001"},
      {"byte", 255, "000000ff"},
      {"zero", 0, "00000000"},
      {"most negative has no magnitude", INT_MIN, "00000000"},
      {"most negative with magnitude", -2147483647, "ffffffff"},
      {"minus five", -5, "80000005"},
  };
  for (const HexCase& c : cases) {
    EXPECT_EQ(io_itohex(c.value), c.text) << c.name;
    // INT_MIN has a magnitude of 2^31, which does not fit in 31 bits, so it is written as zero and
    // cannot make the round trip.
    if (c.value != INT_MIN) {
      EXPECT_EQ(io_hextoi(c.text), c.value) << c.name;
    }
  }
}

// Only a text of eight digits has a sign bit. "ff" stays 255 even when padded with blanks to eight
// characters.
TEST(FffHex, ShortTextsArePlainNonNegativeNumbers) {
  EXPECT_EQ(io_hextoi("ff"), 255);
  EXPECT_EQ(io_hextoi("ff      "), 255);
  EXPECT_EQ(io_hextoi(""), 0);
  EXPECT_EQ(io_hextoi("ffffffff"), -2147483647);
}

TEST(FffHex, RealsAsBitPatterns) {
  EXPECT_EQ(io_rtohex(1.0f), "3f800000");
  // Not the usual bf800000: the bit pattern is taken as an integer and then written in sign and
  // magnitude. As an integer, bf800000 is -0x40800000, which gives c0800000.
  EXPECT_EQ(io_rtohex(-1.0f), "c0800000");
  // The bits of -0.0 are those of INT_MIN, which has no form here, so the sign is lost and plain
  // zero is stored.
  EXPECT_EQ(io_rtohex(-0.0f), "00000000");
  EXPECT_EQ(io_hextor("c0800000"), -1.0f);
  const float zero = io_hextor(io_rtohex(-0.0f));
  EXPECT_EQ(zero, 0.0f);
  // Needed beside the comparison, because -0.0f == 0.0f holds and would hide a sign that came
  // back.
  EXPECT_FALSE(std::signbit(zero));
  const float values[] = {3.25e-12f, -7.5e20f, std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::denorm_min()};
  for (float v : values) EXPECT_EQ(io_hextor(io_rtohex(v)), v) << v;
  // NaN is unequal to itself, so it cannot be part of the loop above.
  EXPECT_TRUE(std::isnan(io_hextor(io_rtohex(std::nanf("")))));
}

TEST(FffPacking, ThirtyOneLogicalsAndMaskWords) {
  std::array<bool, 31> bits{};
  bits[0] = bits[30] = bits[4] = true;
  const int packed = io_pack_integer(bits);
  EXPECT_EQ(packed, 1 + (1 << 4) + (1 << 30));
  std::array<bool, 31> back{};
  io_unpack_integer(packed, back);
  EXPECT_EQ(back, bits);

  // Any value but 0 sets its bit, so 7 and -1 count as true. Bits 0, 2 and 31 give 0x80000005, and
  // unpacking yields 1 for each, not the first values.
  const int values[32] = {1, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1};
  int word = 0;
  io_pack32c(32, values, word);
  EXPECT_EQ(static_cast<std::uint32_t>(word), 0x80000005u);
  int out[32] = {};
  io_unpack32c(word, 32, out);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(out[31], 1);
  // Unpacking uses up its argument, so a caller that needs the word afterwards must keep a copy.
  EXPECT_EQ(word, 0);  // consumed
}

// A file of items written by the writers, opened again for reading.
class FffFile : public ::testing::Test {
 protected:
  void SetUp() override { status = good_status(); }
  void TearDown() override { fio_close_recordfile(unit); }
  void open(const char* mode) {
    int result = 1;
    fio_open_recordfile(path, mode, 512, unit, result, status);
    ASSERT_EQ(result, 0);
  }
  // Numbers records from 1, as the writers do. It reads the file by its path, so the unit must be
  // closed first; bytes past the end of the file come back as zeros.
  std::string file_record(int n) const {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(n - 1) * 512);
    std::string r(512, '\0');
    in.read(r.data(), 512);
    return r;
  }
  ScratchDir dir;
  std::string path = dir.file("items.fff");
  int status = st_good_value;
};

TEST_F(FffFile, SingleValueRecordsByteForByte) {
  open("WRITE");
  int record = 1;
  io_fwrite_string(unit, "$FFF_START", "VENSO Data File", record, status);
  io_fwrite_integer(unit, "count", -1, record, status);
  io_fwrite_real(unit, "size", 1.0f, record, status);
  fio_close_recordfile(unit);
  // The number handed back is the next free record, one past the three written.
  EXPECT_EQ(record, 4);
  EXPECT_EQ(read_bytes(path).size(), 3u * 512);
  EXPECT_EQ(file_record(1), fixture_record("\\$FFF_START:00000000s0000000fVENSO Data File"));
  EXPECT_EQ(file_record(2), fixture_record("\\count:00000000i80000001"));
  EXPECT_EQ(file_record(3), fixture_record("\\size:00000000r3f800000"));
  EXPECT_EQ(status, st_good_value);
}

TEST_F(FffFile, ArrayRecordsAndCounts) {
  open("WRITE");
  int record = 1;
  const float row[3] = {1.0f, 2.0f, 3.0f};
  io_fwrite_rarray(unit, "row", 3, 1, 1, 1, 3, 1, row, record, status);
  // Element 61 is the last bit of the second word (31 + 30) and element 62 the first of the third,
  // so masks of 62 and 63 values fall on either side of a word boundary.
  bool mask[63] = {};
  mask[0] = mask[61] = mask[62] = true;
  io_fwrite_l1array(unit, "mask62", 62, 1, 1, 1, 62, 1, mask, record, status);
  io_fwrite_l1array(unit, "mask63", 63, 1, 1, 1, 63, 1, mask, record, status);
  // Trailing blanks do not count towards the common length, so these strings have length 0 and the
  // item gets a header with a count of 0 and no data record.
  const std::string blanks[] = {"   ", "", "  "};
  io_fwrite_carray(unit, "names", 3, 1, 3, blanks, record, status);
  fio_close_recordfile(unit);
  ASSERT_EQ(status, st_good_value);
  // The first three items take a header and one data record each, and the blank strings a header
  // alone: 1 + 2 + 2 + 2 + 1 = 8.
  EXPECT_EQ(record, 8);

  EXPECT_EQ(file_record(1), fixture_record("\\row:00000001ar00000020000000020000000300000001"));
  std::vector<float> values(128);
  std::memcpy(values.data(), file_record(2).data(), 512);
  EXPECT_EQ(values[0], 1.0f);
  EXPECT_EQ(values[2], 3.0f);
  for (int i = 3; i < 128; ++i) EXPECT_EQ(values[static_cast<std::size_t>(i)], 0.0f) << i;

  auto word = [&](int rec, int k) {
    std::int32_t w = 0;
    std::memcpy(&w, file_record(rec).data() + 4 * k, 4);
    return w;
  };
  EXPECT_EQ(file_record(3).substr(0, 50), "\\mask62:00000001al000000010000000200000" "03e00000001");
  EXPECT_EQ(word(4, 0), 1);
  EXPECT_EQ(word(4, 1), 1 << 30);
  EXPECT_EQ(word(4, 2), 0);
  EXPECT_EQ(word(6, 2), 1);  // the 63rd value opens a third word
  EXPECT_EQ(file_record(7), fixture_record("\\names:00000000as00000008000000020000000000000003"));
}

TEST_F(FffFile, SearchSkipsItemsByTheirCountsAndNeedsTheColon) {
  open("WRITE");
  int record = 1;
  std::vector<float> big(2048 * 2048, 0.5f);
  // The label begins with the name searched for later. A search that compared only the letters,
  // without the colon, would stop at this record.
  io_fwrite_string(unit, "x_axis_label", "Columns", record, status);
  io_fwrite_rarray(unit, "big", 2048, 2048, 1, 1, 2048, 2048, big.data(), record, status);
  const float axis[2] = {0.5f, 1.5f};
  io_fwrite_rarray(unit, "x_axis", 2, 1, 1, 1, 2, 1, axis, record, status);
  ASSERT_EQ(status, st_good_value);
  // The 2048 x 2048 reals take 16777216 bytes, or 32768 records (0x8000). They fill records 3 to
  // 32770, which puts the header of "x_axis" at 32771.
  EXPECT_EQ(record, 1 + 1 + 1 + 32768 + 1 + 1);
  // The file takes its name when it is closed whole.
  fio_close_recordfile(unit);
  EXPECT_EQ(file_record(2).substr(0, 13), "\\big:00008000");
  open("READ");

  bool found = false;
  char type = ' ';
  int item = 0, type_position = 0;
  fio_fread_searchitem(unit, "x_axis", 1, found, type, item, type_position, status);
  EXPECT_TRUE(found);
  EXPECT_EQ(type, 'a');
  EXPECT_EQ(item, 32771);
  // Counted from 1: the six letters of the name, plus the backslash, the colon, the eight digits
  // of the count and the type letter itself.
  EXPECT_EQ(type_position, 6 + 11);

  const auto lines = capture_stdout_lines(
      [&] { fio_fread_searchitem(unit, "absent", 1, found, type, item, type_position, status); });
  EXPECT_FALSE(found);
  EXPECT_EQ(type, '!');
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "INFO: File item not found: absent");
}

TEST_F(FffFile, SearchEndsOnDamagedHeaders) {
  // A header without a colon, one with a negative count and one whose count
  // runs past the end of the file: each search still ends.
  write_bytes(path, fixture_record("\\nocolon") + fixture_record("\\neg:80000005s00000000") +
                        fixture_string_item("wanted", "yes") +
                        fixture_record("\\huge:7fffffffar"));
  open("READ");
  bool found = false;
  char type = ' ';
  int item = 0, position = 0;
  fio_fread_searchitem(unit, "wanted", 1, found, type, item, position, status);
  EXPECT_TRUE(found);
  // Item 3 shows that the search passed each of the two damaged headers by a single record.
  // Obeying the count of -5 would lead it backwards.
  EXPECT_EQ(item, 3);
  // No item has this name, so the search must also get past the count of 0x7fffffff, which would
  // overflow an int when added to the record number.
  capture_stdout([&] { fio_fread_searchitem(unit, "zzz", 1, found, type, item, position, status); });
  EXPECT_FALSE(found);
  EXPECT_EQ(status, st_good_value);
}

TEST_F(FffFile, LongTextsAreCutToTheRecord) {
  open("WRITE");
  int record = 1;
  const std::string title(600, 'T');
  io_fwrite_string(unit, "title", title, record, status);
  fio_close_recordfile(unit);
  const std::string r = file_record(1);
  EXPECT_EQ(r.substr(0, 16), "\\title:00000000s");
  // The header "\title:" with its count, type letter and length takes 7 + 8 + 1 + 8 = 24 bytes.
  // Byte 512 is kept for the newline, which leaves 487 of the 600 characters.
  EXPECT_EQ(io_hextoi(r.substr(16, 8)), 511 - 24);
  EXPECT_EQ(r[510], 'T');
  EXPECT_EQ(r[511], '\n');
}

TEST(FffWriteFailure, AFullDiskIsReportedNotPassedOff) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  int status = good_status();
  int result = 1;
  fio_open_recordfile("/dev/full", "WRITE", 512, unit, result, status);
  ASSERT_EQ(result, 0);
  int record = 1;
  // The capture ends before the unit is closed, so the warning must come from the write itself.
  // The status is looked at after the close, which must not clear it.
  const auto out = capture_stdout([&] { io_fwrite_string(unit, "header", "x", record, status); });
  fio_close_recordfile(unit);
  EXPECT_EQ(status, st_mod_fio + st_code_write);
  EXPECT_NE(out.find("WARNING: Output file not written: /dev/full (disk full); no file was written"),
            std::string::npos)
      << out;
}

}  // namespace
