// CCP4 pack decompression against the encoder of the fixtures, and the MAR
// readers on generated mar345 and old MAR files of either byte order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/ccp4_pack.h"
#include "formats/codecs/stream_io.h"
#include "formats/dialogues/format_readers.h"
#include "image_plate_fixtures.h"
#include "services/settings_store.h"
#include "tests/support/capture.h"

namespace {

// Decodes a packed stream written to a file into an xm x ym array.
int decode_file(const std::string& path, int xm, int ym, std::vector<float>& data, int& x,
                int& y) {
  int status = good_status(), result = 0, id = 0;
  fio_fileopen(path, "READ", result, id, status);
  EXPECT_EQ(result, 0);
  // Kept apart from result, which the close call overwrites. The initial -9 shows up if the
  // decoder returns no outcome.
  int decoded = -9;
  fio_in_pckc(id, xm, ym, decoded, data.data(), x, y);
  fio_fileclosec(id, result);
  return decoded;
}

TEST(Ccp4Pack, RoundTripAgainstAnIndependentEncoder) {
  // The arrays xm x ym may be smaller than the image x by y. Two columns is the narrowest image
  // the encoder takes, and one row uses no prediction from a row above.
  struct Case {
    const char* name;
    int x, y, xm, ym;
  } cases[] = {
      {"square image", 37, 23, 37, 23},
      {"two columns", 2, 40, 2, 40},
      {"one row", 300, 1, 300, 1},
      {"arrays narrower: rows decoded whole, cut", 50, 20, 31, 20},
      {"arrays lower: later rows not decoded", 40, 30, 40, 11},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    // The seed changes the pixels and also which blocks the encoder stores wider than they need.
    for (unsigned seed = 1; seed <= 3; ++seed) {
      const std::vector<int> pixels = plate_pixels(c.x, c.y, seed);
      // The text and binary bytes in front make the decoder search for the identifier line instead
      // of expecting it at the start.
      write_bytes(dir.file("p"), "some header text\n\x01\x02 binary\n" + ccp4_pack(pixels, c.x, c.y, seed));
      // Pixels are never negative, so an element left at -7 counts as wrong.
      std::vector<float> data(static_cast<std::size_t>(c.xm) * c.ym, -7.0f);
      int x = 0, y = 0;
      ASSERT_EQ(decode_file(dir.file("p"), c.xm, c.ym, data, x, y), fio_pack_done) << c.name;
      // The size reported is that of the image in the file, even where the arrays hold less of it:
      // 50 x 20 for arrays of 31 x 20.
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
      // Mismatches are counted so that a bad decode gives one failure for each case and seed, not
      // one for each pixel. The two strides differ: c.xm in the array, c.x in the file.
      int wrong = 0;
      for (int j = 0; j < std::min(c.y, c.ym); ++j)
        for (int i = 0; i < std::min(c.x, c.xm); ++i)
          wrong += data[static_cast<std::size_t>(j) * c.xm + i] !=
                   static_cast<float>(pixels[static_cast<std::size_t>(j) * c.x + i]);
      EXPECT_EQ(wrong, 0) << c.name << " seed " << seed;
    }
  }
}

TEST(Ccp4Pack, SmallStreamsDecodeAsTheLayoutSays) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string bits;
    int x, y;
    std::vector<float> expected;
  };
  PackBits firstrow;  // 4 differences of width 8: 10, 1, 1, 1
  // A block starts with six bits: the low three give the count as a power of two, 2^2 = 4, and the
  // next three the width code, where 5 stands for 8 bits.
  firstrow.put(2 | (5 << 3), 6);
  for (int d : {10, 1, 1, 1}) firstrow.put(static_cast<std::uint32_t>(d), 8);
  PackBits negative;  // width 4: 1111 is -1, 0111 is 7
  // Count code 1 gives two differences and width code 1 gives 4 bits. The pixels are 7 and then 7
  // - 1 = 6.
  negative.put(1 | (1 << 3), 6);
  negative.put(7, 4);
  negative.put(15, 4);
  // The byte 6 has count code 6 and width code 0: 64 differences that take no bits, of which the
  // image needs 8. In the second case each pixel is predicted by the one before, so 10, 1, 1, 1
  // becomes 10, 11, 12, 13.
  const Case cases[] = {
      {"a block of 64 zero-width differences is an image of zeros", "\x06", 4, 2,
       std::vector<float>(8, 0.0f)},
      {"the first row adds up its differences", firstrow.bytes, 4, 1, {10, 11, 12, 13}},
      {"a value below zero is stored as its unsigned 16 bits", negative.bytes, 2, 1, {7, 6}},
  };
  for (const Case& c : cases) {
    char id[64];
    std::snprintf(id, sizeof id, "\nCCP4 packed image, X: %04d, Y: %04d\n", c.x, c.y);
    write_bytes(dir.file("s"), id + c.bits);
    std::vector<float> data(c.expected.size(), -1.0f);
    int x = 0, y = 0;
    ASSERT_EQ(decode_file(dir.file("s"), c.x, c.y, data, x, y), fio_pack_done) << c.name;
    EXPECT_EQ(data, c.expected) << c.name;
  }
  // 7 - 8 wraps: -1 is 65535.
  PackBits wrap;
  wrap.put(1 | (1 << 3), 6);
  // The first pixel is 0 and the second difference, 1111 in four bits, is -1, so the sum falls
  // below the unsigned range.
  wrap.put(0, 4);
  wrap.put(15, 4);
  write_bytes(dir.file("w"), std::string("\nCCP4 packed image, X: 0002, Y: 0001\n") + wrap.bytes);
  std::vector<float> data(2);
  int x = 0, y = 0;
  ASSERT_EQ(decode_file(dir.file("w"), 2, 1, data, x, y), fio_pack_done);
  EXPECT_EQ(data[1], 65535.0f);
}

TEST(Ccp4Pack, MissingOrCutStreamsAreFailures) {
  ScratchDir dir;
  const std::vector<int> pixels = plate_pixels(20, 10, 4);
  const std::string packed = ccp4_pack(pixels, 20, 10);
  // The identifier line is 37 bytes long, so the cut at 38 leaves a single byte of the stream: one
  // block header and two bits. A size of zero counts as no identifier at all.
  struct Case {
    const char* name;
    std::string bytes;
    int result;
  } cases[] = {
      {"no identifier line", "just text\nand more text\n", fio_pack_no_identifier},
      {"identifier of a size of zero", "\nCCP4 packed image, X: 0000, Y: 0004\n\x06",
       fio_pack_no_identifier},
      {"stream cut in the middle", packed.substr(0, packed.size() / 2), fio_pack_cut_short},
      {"stream cut after the identifier", packed.substr(0, 38), fio_pack_cut_short},
      {"a line longer than 1023 characters is passed over",
       std::string(3000, 'a') + "\n" + packed, fio_pack_done},
  };
  for (const Case& c : cases) {
    write_bytes(dir.file("c"), c.bytes);
    // Room for the 20 x 10 image of the packed stream; the other cases get the same arrays.
    std::vector<float> data(200, -5.0f);
    int x = 0, y = 0;
    EXPECT_EQ(decode_file(dir.file("c"), 20, 10, data, x, y), c.result) << c.name;
  }
}

// The current data of one MAR read.
struct MarRead {
  // The capacity of the arrays, which is also their row length; xnumdat and ynumdat hold the size
  // actually read.
  int xmaxdat, ymaxdat;
  std::vector<float> x_axis, y_axis, data;
  std::string title = "old title", xlabel, ylabel, zlabel;
  float px = 9.0f, py = 9.0f;
  // The 7s, like the old title and the 9.0 pixel sizes, stand for data already loaded, so a test
  // can tell whether a refused read changed them.
  int xnumdat = 7, ynumdat = 7, retstat = -9, status = st_good_value;
  std::string out;
  MarRead(int xm, int ym)
      : xmaxdat(xm), ymaxdat(ym), x_axis(xm), y_axis(ym), data(static_cast<std::size_t>(xm) * ym, -3.0f) {}
  // Counts columns and rows from 1. The stride is the array width, not the image width: in arrays
  // 40 wide, (1, 2) is element 40.
  float at(int i, int j) const { return data[static_cast<std::size_t>(j - 1) * xmaxdat + (i - 1)]; }
  void read(const std::string& path, bool packed = false) {
    status = good_status();
    FioInputRead read = given_read(path, true, retstat);
    VsoDataSet set = array_set(xmaxdat, ymaxdat, x_axis.data(), y_axis.data(), data.data());
    // The description goes into the set before the read and is taken back after it, so what the
    // reader leaves alone comes back unchanged. The pixels need no copying, as the set points at
    // the vectors.
    give_description(*this, set);
    out = capture_stdout([&] { fio_in_mar(packed, read, set, status); });
    retstat = read.retstat;
    take_description(set, *this);
  }
};

// The distance is not part of the data set; the reader leaves it in the settings store, from where
// it is fetched here.
float distance_key() {
  float v = 0;
  int result = 0, status = st_good_value;
  io_inq_rkeyvalue("SAMPLE_DISTANCE", v, result, status);
  return v;
}

// The file's row r (from 1) as it lands in the array: the image turned
// upside down, so the file's first row is the top row.
int file_pixel(const std::vector<int>& p, int x, int i, int r) {
  return p[static_cast<std::size_t>(r - 1) * x + (i - 1)];
}

TEST(MarInput, Mar345InEitherByteOrderWithOverflows) {
  ScratchDir dir;
  const int x = 30, y = 12;
  const std::vector<int> pixels = plate_pixels(x, y, 7);
  // With 30 columns, address 31 is the first pixel of row 2 and 360 the last of the image.
  // Addresses 0 and 361 lie just outside: they count towards the 5 reported but must only give
  // warnings.
  const std::vector<Overflow> overflows = {{1, 100000}, {31, 200000}, {x * y, 300000},
                                           {0, 5}, {x * y + 1, 6}};
  for (bool big : {false, true}) {
    write_bytes(dir.file("m.mar3450"), mar345_file(pixels, x, y, overflows, big));
    MarRead m(40, 20);
    m.read(dir.file("m.mar3450"));
    ASSERT_EQ(m.retstat, 0) << m.out;
    EXPECT_EQ(m.xnumdat, x);
    EXPECT_EQ(m.ynumdat, y);
    EXPECT_NE(m.out.find("INFO: Image size =     30    12 Number of overloaded pixels =        5"),
              std::string::npos) << m.out;
    EXPECT_NE(m.out.find("WARNING: Invalid Overloaded pixel address:              0"), std::string::npos);
    EXPECT_NE(m.out.find("WARNING: Invalid Overloaded pixel address:            361"), std::string::npos);
    EXPECT_NE(m.out.find("      Date and time of scan = Wed Dec 16 12:00:00 2026"), std::string::npos);
    EXPECT_NE(m.out.find("      Sample to detector distance =  150.00 mm\n"), std::string::npos) << m.out;
    // The header's 150000 is printed as 150.00 mm and stored in metres. The pixel sizes, 150 and
    // 100 in the header, become metres too.
    EXPECT_FLOAT_EQ(distance_key(), 0.15f);
    EXPECT_FLOAT_EQ(m.px, 150e-6f);
    EXPECT_FLOAT_EQ(m.py, 100e-6f);
    // Address 1 is column 1 of the file's first row, now the top row.
    EXPECT_EQ(m.at(1, y), 100000.0f);
    EXPECT_EQ(m.at(1, y - 1), 200000.0f);
    // Address 360 is the last column of file row 12, which lands in array row 1.
    EXPECT_EQ(m.at(x, 1), 300000.0f);
    EXPECT_EQ(m.at(5, y), static_cast<float>(file_pixel(pixels, x, 5, 1)));
    // Array row 3 holds file row 12 - 3 + 1 = 10, which is y - 2.
    EXPECT_EQ(m.at(7, 3), static_cast<float>(file_pixel(pixels, x, 7, y - 2)));
    // The axis gives pixel centres, so the first column is at 0.5.
    EXPECT_EQ(m.x_axis[0], 0.5f);
    EXPECT_EQ(m.title, dir.file("m.mar3450"));
    EXPECT_EQ(m.zlabel, "Intensity");
  }
}

TEST(MarInput, Mar345LargerThanTheArrays) {
  ScratchDir dir;
  const int x = 30, y = 12;
  const std::vector<int> pixels = plate_pixels(x, y, 8);
  // Address 360 is column 30 of row 12, outside the 20 x 10 arrays, while address 2 is inside. The
  // empty date leaves out the date record, so the scan time is printed blank.
  write_bytes(dir.file("m"), mar345_file(pixels, x, y, {{x * y, 99999}, {2, 77777}}, false, ""));
  MarRead m(20, 10);
  m.read(dir.file("m"));
  ASSERT_EQ(m.retstat, 0) << m.out;
  EXPECT_EQ(m.xnumdat, 20);
  EXPECT_EQ(m.ynumdat, 10);
  EXPECT_NE(m.out.find("WARNING: The image is bigger than the presently defined program arrays"),
            std::string::npos);
  EXPECT_NE(m.out.find("      Date and time of scan =\n"), std::string::npos) << m.out;
  // Rows 1..10 of the file, turned over; the overflow beyond the arrays is
  // passed over.
  EXPECT_EQ(m.at(2, 10), 77777.0f);
  // The turn is made within the ten rows kept, so file row r lands in array row 11 - r and row 10
  // comes to the bottom.
  EXPECT_EQ(m.at(20, 1), static_cast<float>(file_pixel(pixels, x, 20, 10)));
}

TEST(MarInput, OldLayoutPlainAndPackedWithTheirOverflows) {
  ScratchDir dir;
  struct Case {
    const char* name;
    int x, y, xm, ym;
    bool big, packed;
    int overflows;
  } cases[] = {
      {"plain, native order, a standard width", 1200, 3, 1200, 3, false, false, 3},
      {"plain, other order, arrays smaller than the image", 64, 9, 50, 4, true, false, 4},
      {"packed, other order", 70, 8, 70, 8, true, true, 2},
      {"packed, more overflows than one chunk holds", 1200, 2, 1200, 2, false, true, 900},
  };
  for (const Case& c : cases) {
    const std::vector<int> pixels = plate_pixels(c.x, c.y, 11);
    std::vector<Overflow> overflows;
    // Steps of 7 give distinct addresses in each case, even for 900 of them in 2400 pixels, so the
    // order in which overflows are applied does not matter.
    for (int k = 0; k < c.overflows; ++k)
      overflows.push_back({1 + (k * 7) % (c.x * c.y), 70000 + k});
    write_bytes(dir.file("o"), old_mar_file(pixels, c.x, c.y, overflows, c.big, c.packed));
    MarRead m(c.xm, c.ym);
    m.title.clear();
    m.read(dir.file("o"), c.packed);
    ASSERT_EQ(m.retstat, 0) << c.name << m.out;
    const int ny = std::min(c.y, c.ym);
    EXPECT_EQ(m.xnumdat, std::min(c.x, c.xm)) << c.name;
    EXPECT_EQ(m.ynumdat, ny) << c.name;
    EXPECT_FLOAT_EQ(m.px, 150e-6f);
    // The date field is 24 characters long and its four trailing blanks stay in the title.
    EXPECT_EQ(m.title, dir.file("o") + " 16-DEC-2026 12:00:00    ") << c.name;
    // Overflows are applied to the whole image in file order, where addresses count, and only the
    // part that fits the arrays is compared.
    std::vector<int> expected = pixels;
    for (const Overflow& o : overflows) expected[static_cast<std::size_t>(o.address - 1)] = o.value;
    int wrong = 0;
    // Rows are turned within ny, the rows kept, not the image height: of 9 rows in arrays of 4,
    // file row 1 is array row 4 and rows 5 to 9 are absent.
    for (int r = 1; r <= ny; ++r)
      for (int i = 1; i <= m.xnumdat; ++i)
        wrong += m.at(i, ny - r + 1) != static_cast<float>(file_pixel(expected, c.x, i, r));
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

TEST(MarInput, DamagedFilesAreRefusedAndTheCurrentDataKept) {
  ScratchDir dir;
  const std::vector<int> pixels = plate_pixels(30, 12, 3);
  const std::string good = mar345_file(pixels, 30, 12, {{5, 70000}}, false);
  std::string zero_width = good;
  // Bytes 4 to 7 hold the width, bytes 8 to 11 the number of overflows and bytes 20 to 23 the
  // number of pixels.
  zero_width.replace(4, 4, word_bytes(0, false));
  std::string wrong_size = good;
  // The header now gives 390 pixels, while the packed image still says 30 x 12 = 360.
  wrong_size.replace(20, 4, word_bytes(30 * 13, false));
  std::string many_overflows = good;
  // 2^28 pairs of 8 bytes would take 2 GiB, so the count has to be checked against the length of
  // the file.
  many_overflows.replace(8, 4, word_bytes(1 << 28, false));
  const std::string old_plain = old_mar_file(plate_pixels(64, 6, 2), 64, 6, {{1, 9}}, true, false);
  std::string old_zero = old_plain;
  old_zero.replace(0, 4, word_bytes(0, true));
  // In the mar345 file the 4096-byte header and one 64-byte overflow record put the packed image
  // at 4160. A cut at 4170 breaks its identifier line, and 4160 + 37 + 50 leaves 50 bytes of
  // stream. The old file has 128 bytes of header and 768 of pixels, so 600 ends inside the image.
  struct Case {
    const char* name;
    std::string bytes;
    const char* warning;
  } cases[] = {
      {"empty file", "", "WARNING: Problem reading in file header"},
      {"header cut short", good.substr(0, 40), "WARNING: Problem reading in file header"},
      {"a width of 0", zero_width, "WARNING: The file header gives no valid image size"},
      {"no packed image", good.substr(0, 4170), "WARNING: The file holds no packed image"},
      {"packed image cut short", good.substr(0, 4160 + 37 + 50),
       "WARNING: The packed image is cut short"},
      {"packed image not of the header's size", wrong_size, "is not the size the header gives"},
      {"more overflows than the file holds", many_overflows, "shorter than its overloaded pixels"},
      {"old layout cut inside the image", old_plain.substr(0, 600),
       "WARNING: The file is shorter than the image its header gives"},
      {"old layout of width 0", old_zero, "WARNING: Problem reading in file header"},
  };
  for (const Case& c : cases) {
    write_bytes(dir.file("d"), c.bytes);
    MarRead m(40, 20);
    m.read(dir.file("d"));
    EXPECT_NE(m.retstat, 0) << c.name;
    // A refusal is reported through retstat alone; the status stays good.
    EXPECT_EQ(m.status, st_good_value) << c.name;
    EXPECT_NE(m.out.find(c.warning), std::string::npos) << c.name << "\n" << m.out;
    // These are the values MarRead starts with, so the refused file has replaced neither the size
    // nor the description.
    EXPECT_EQ(m.xnumdat, 7) << c.name;
    EXPECT_EQ(m.title, "old title") << c.name;
    EXPECT_EQ(m.px, 9.0f) << c.name;
    EXPECT_FALSE(io_file_in.open) << c.name;
  }
}

}  // namespace
