// TIFF input: the structure routines, and the image reader on files built
// here tag by tag (either byte order, any strip layout), its orientation,
// re-binning, mirror, square law and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tiff_reader.h"
#include "formats/dialogues/format_readers.h"
#include "tests/support/capture.h"
#include "tests/support/piped_stdin.h"

namespace {

// One directory entry as the builder takes it: the TIFF field type code and the values, held as
// raw 32-bit patterns. The entry's count field is taken from the number of values.
struct Tag {
  int type;
  std::vector<std::uint32_t> values;
};

// Cuts the low bytes out of v, highest first for big-endian. number(42, 2, true) gives 00 2A and
// with false 2A 00. At most 4 bytes may be asked for, since a shift of 32 or more is undefined.
std::string number(std::uint32_t v, int bytes, bool big) {
  std::string b(static_cast<std::size_t>(bytes), '\0');
  for (int i = 0; i < bytes; ++i)
    b[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * (big ? bytes - 1 - i : i)));
  return b;
}

// A TIFF file: header, one directory of the tags (their values inline or
// after it), then the strips of `pixels` (already in the file's layout).
std::string tiff_file(std::map<int, Tag> tags, const std::string& pixels, int rows_per_strip,
                      int row_bytes, bool big, bool strips_tag = true) {
  // The row count comes from the pixel bytes, not from tag 257, so a test can let the two
  // disagree. std::max keeps a row size of 0 from dividing by zero.
  const int length = static_cast<int>(pixels.size()) / std::max(row_bytes, 1);
  // Rounded up: 3 rows at 2 per strip give (3 + 1) / 2 = 2 strips. With 0 rows per strip
  // everything goes into one strip.
  const int strips = rows_per_strip > 0 ? (length + rows_per_strip - 1) / rows_per_strip : 1;
  // A 2-byte entry count, 12 bytes per entry and the 4-byte link to the next directory. The two
  // strip entries are counted before they are added below, so the caller's tags must not already
  // hold 273 or 279, or the offsets would be wrong.
  const std::size_t directory_size = 2 + 12 * (tags.size() + (strips_tag ? 2 : 0)) + 4;
  // The strip offsets are values inside the directory, so the place of the pixels must be fixed
  // before the directory is built. Two lists of 4 bytes per strip are allowed for, and 64 bytes
  // more for all other values that do not fit inline.
  const std::size_t data_at = 8 + directory_size + 4 * static_cast<std::size_t>(strips) * 2 + 64;
  if (strips_tag) {
    Tag offsets{4, {}}, counts{4, {}};
    for (int k = 0; k < strips; ++k) {
      const int first = rows_per_strip > 0 ? k * rows_per_strip : 0;
      // The last strip may be shorter: 3 rows at 2 per strip give strips of 2 rows and 1 row.
      const int rows = rows_per_strip > 0 ? std::min(rows_per_strip, length - first) : length;
      offsets.values.push_back(static_cast<std::uint32_t>(data_at + static_cast<std::size_t>(first) * row_bytes));
      counts.values.push_back(static_cast<std::uint32_t>(rows * row_bytes));
    }
    // 273 holds the strip addresses, counted from the start of the file, and 279 their sizes in
    // bytes.
    tags[273] = offsets;
    tags[279] = counts;
  }
  // Byte-order mark, version 42, and the address of the directory, which follows directly at byte
  // 8.
  std::string head = (big ? "MM" : "II") + number(42, 2, big) + number(8, 4, big);
  std::string directory = number(static_cast<std::uint32_t>(tags.size()), 2, big);
  std::string extra;
  const std::size_t extra_at = 8 + directory_size;
  // The map runs in ascending tag order, which TIFF demands of directory entries.
  for (const auto& [tag, t] : tags) {
    // SHORT and SSHORT (3, 8) take two bytes, BYTE and SBYTE (1, 6) one. Every other type is
    // written as four, so a type with 8-byte values cannot be built here.
    const int width = t.type == 3 || t.type == 8 ? 2 : t.type == 1 || t.type == 6 ? 1 : 4;
    std::string values;
    for (std::uint32_t v : t.values) values += number(v, width, big);
    directory += number(static_cast<std::uint32_t>(tag), 2, big) + number(static_cast<std::uint32_t>(t.type), 2, big) +
                 number(static_cast<std::uint32_t>(t.values.size()), 4, big);
    // Up to four bytes sit in the entry itself, left-justified in either byte order: the
    // big-endian SHORT 8 becomes 00 08 00 00. Three SHORTs take 6 bytes and go to the extra area.
    if (values.size() <= 4) {
      values.resize(4, '\0');
      directory += values;
    } else {
      // The entry then holds an address, taken before this entry's values are appended, so it
      // points at their first byte.
      directory += number(static_cast<std::uint32_t>(extra_at + extra.size()), 4, big);
      extra += values;
    }
  }
  // A next-directory address of 0 ends the chain: the file has one image.
  directory += number(0, 4, big);
  std::string file = head + directory + extra;
  // Pads up to the address already written in the strip offsets. Extra values longer than the room
  // reserved above would be cut off here.
  file.resize(data_at, '\0');
  return file + pixels;
}

// The pixel bytes of values in the given width and order.
std::string samples(const std::vector<std::uint32_t>& values, int bytes, bool big) {
  // Samples are packed without row padding and only in whole bytes, so 12-bit rows have to be
  // written out by hand.
  std::string out;
  for (std::uint32_t v : values) out += number(v, bytes, big);
  return out;
}

std::map<int, Tag> basic_tags(int width, int length, int bits, int sample_format = 0,
                              int rows_per_strip = 0) {
  // Size (256, 257), bits per sample (258), no compression (259 = 1), black as zero (262 = 1) and
  // one sample per pixel (277).
  std::map<int, Tag> t{{256, {3, {static_cast<std::uint32_t>(width)}}},
                       {257, {4, {static_cast<std::uint32_t>(length)}}},
                       {258, {3, {static_cast<std::uint32_t>(bits)}}},
                       {259, {3, {1}}},
                       {262, {3, {1}}},
                       {277, {3, {1}}}};
  // A zero argument leaves the tag out altogether, which tests what the reader assumes without it.
  // The rows per strip given here must match those given to tiff_file, unless a mismatch is
  // wanted.
  if (sample_format > 0) t[339] = {3, {static_cast<std::uint32_t>(sample_format)}};
  if (rows_per_strip > 0) t[278] = {4, {static_cast<std::uint32_t>(rows_per_strip)}};
  return t;
}

// What one read gave back. The odd starting values (-9, -1) make a field that was never set stand
// out in a failed check.
struct ImageRead {
  int result = -9, xnumdat = -1, ynumdat = -1, status = 0;
  int xend = 0, yend = 0;
  std::vector<float> data;
  std::string out;
  int xmaxdat = 0;
  // Pixel numbers start at 1. The row stride is the array width xmaxdat, not the number of columns
  // read.
  float at(int i, int j) const { return data[static_cast<std::size_t>(j - 1) * xmaxdat + (i - 1)]; }
};

// Inclusive pixel limits in image coordinates, row 1 being the bottom one. The ends of 1000 mean
// "as far as the array allows", since read_image lowers them.
struct Region {
  int xstart = 1, ystart = 1, xend = 1000, yend = 1000, xfactor = 1, yfactor = 1;
};

ImageRead read_image(const std::string& path, int xm, int ym, Region r = {}, bool mirror = false,
                     bool linearise = false) {
  ImageRead out;
  out.xmaxdat = xm;
  // Elements the reader does not write keep -1, which is how the tests find writes outside the
  // result or after a refusal.
  out.data.assign(static_cast<std::size_t>(xm) * ym, -1.0f);
  // Limits the region to what the array can hold after re-binning: start 1, 6 columns and factor 2
  // allow an end of 12. The image size is not considered here; cutting to it is left to the
  // reader.
  out.xend = std::min(r.xend, r.xstart + xm * r.xfactor - 1);
  out.yend = std::min(r.yend, r.ystart + ym * r.yfactor - 1);
  int status = good_status(), opened = 0, id = 0;
  fio_fileopen(path, "READ", opened, id, status);
  // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns one.
  EXPECT_EQ(opened, 0);
  FioImageView view = array_view(xm, ym, nullptr, nullptr, out.data.data());
  view.xnumdat = out.xnumdat;
  view.ynumdat = out.ynumdat;
  FioInputRegion region{r.xstart, r.ystart, out.xend, out.yend, r.xfactor, r.yfactor};
  // The messages are captured because the tests check their wording. The region is passed as a
  // variable and its ends are copied back afterwards.
  out.out = capture_stdout(
      [&] { fio_in_iqrimage(id, 1, mirror, linearise, view, region, out.result, status); });
  out.xend = region.xend;
  out.yend = region.yend;
  out.xnumdat = view.xnumdat;
  out.ynumdat = view.ynumdat;
  fio_fileclosec(id, opened);
  out.status = status;
  return out;
}

// 4 x 3 8-bit image, file rows from the top: 1 2 3 4 / 5 6 7 8 / 9 10 11 12.
std::string grid_4x3(bool big, int rows_per_strip = 0) {
  // Each pixel has its own value, so a wrong row, column or direction shows in the numbers.
  std::vector<std::uint32_t> v;
  for (std::uint32_t i = 1; i <= 12; ++i) v.push_back(i);
  return tiff_file(basic_tags(4, 3, 8, 0, rows_per_strip), samples(v, 1, big), rows_per_strip, 4,
                   big);
}

TEST(TiffInput, TheTopRowOfTheFileBecomesTheTopRowOfTheData) {
  ScratchDir dir;
  for (bool big : {false, true})
    for (int rows_per_strip : {0, 1, 2}) {
      write_bytes(dir.file("g.tif"), grid_4x3(big, rows_per_strip));
      const ImageRead r = read_image(dir.file("g.tif"), 10, 10);
      ASSERT_EQ(r.result, -1) << r.out;  // the region was cut to the image
      EXPECT_EQ(r.xnumdat, 4);
      EXPECT_EQ(r.ynumdat, 3);
      EXPECT_EQ(r.at(1, 3), 1.0f);
      EXPECT_EQ(r.at(4, 3), 4.0f);
      // Data row 1 is the bottom row of the file, so file row r, counted from the top, lands in
      // data row 4 - r.
      EXPECT_EQ(r.at(1, 1), 9.0f);
      EXPECT_EQ(r.at(4, 1), 12.0f);
    }
}

TEST(TiffInput, RegionsRebinningAndMirror) {
  ScratchDir dir;
  write_bytes(dir.file("g.tif"), grid_4x3(false));
  // The rows in file terms are 9 to 12 (row 1), 5 to 8 (row 2) and 1 to 4 (row 3). Factor 2 in X
  // makes 9 + 10 = 19 and 11 + 12 = 23; factor 2 in Y makes 9 + 5 = 14 and drops row 3, which has
  // no partner. Mirroring comes before the region is applied: columns 1 to 3 of the mirrored
  // bottom row are 12, 11, 10, and factor 2 gives 12 + 11 = 23.
  struct Case {
    const char* name;
    Region region;
    bool mirror;
    int result, nx, ny;
    std::vector<float> rows;  // output rows from row 1 up
  } cases[] = {
      {"whole image", {1, 1, 4, 3, 1, 1}, false, 0, 4, 3, {9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}},
      {"mirror: file column 1 becomes output column 4", {1, 1, 4, 3, 1, 1}, true, 0, 4, 3,
       {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"X factor 2 sums neighbours", {1, 1, 4, 3, 2, 1}, false, 0, 2, 3, {19, 23, 11, 15, 3, 7}},
      {"X factor 2 over 3 columns leaves the last one out", {1, 1, 3, 1, 2, 1}, false, 0, 1, 1, {19}},
      {"Y factor 2 from the bottom row", {1, 1, 4, 3, 1, 2}, false, 0, 4, 1, {14, 16, 18, 20}},
      {"a sub-region", {2, 2, 3, 3, 1, 1}, false, 0, 2, 2, {6, 7, 2, 3}},
      {"mirrored sub-region", {1, 1, 2, 1, 1, 1}, true, 0, 2, 1, {12, 11}},
      {"mirrored with factor 2 from the region's start", {1, 1, 3, 1, 2, 1}, true, 0, 1, 1, {23}},
      {"cut at the right and the top", {3, 2, 9, 9, 1, 1}, false, -1, 2, 2, {7, 8, 3, 4}},
  };
  for (const Case& c : cases) {
    // The array is larger than the 4 x 3 image in both directions, so the element just right of
    // every result exists and can be checked. In the last case the ends of 9 drop to 8 and 6 here
    // and the reader cuts them to 4 and 3, hence result -1.
    const ImageRead r = read_image(dir.file("g.tif"), 6, 5, c.region, c.mirror);
    ASSERT_EQ(r.status, st_good_value) << c.name;
    EXPECT_EQ(r.result, c.result) << c.name << r.out;
    ASSERT_EQ(r.xnumdat, c.nx) << c.name;
    ASSERT_EQ(r.ynumdat, c.ny) << c.name;
    std::vector<float> got;
    for (int j = 1; j <= c.ny; ++j)
      for (int i = 1; i <= c.nx; ++i) got.push_back(r.at(i, j));
    EXPECT_EQ(got, c.rows) << c.name;
    EXPECT_EQ(r.at(c.nx + 1, 1), -1.0f) << c.name << ": written outside the result";
  }
}

TEST(TiffInput, SampleTypesAndByteOrders) {
  ScratchDir dir;
  // raw holds the bit patterns put in the file and expected the reals they should become. For the
  // square law, v becomes v * v / 21471: 21471 stays as it is and 1000 becomes about 46.57.
  struct Case {
    const char* name;
    int bits, sample_format;
    std::vector<std::uint32_t> raw;
    std::vector<float> expected;  // in file order
    bool linearise;
  };
  // The patterns are moved between integer and real with memcpy, which keeps every bit; a cast
  // would convert the value instead.
  float nan_bits;
  const std::uint32_t quiet_nan = 0x7FC00000u;
  std::memcpy(&nan_bits, &quiet_nan, 4);
  std::uint32_t minus_half;
  const float m = -0.5f;
  std::memcpy(&minus_half, &m, 4);
  const Case cases[] = {
      {"8-bit unsigned", 8, 0, {0, 255}, {0, 255}, false},
      {"8-bit signed", 8, 2, {0x80, 0x7F}, {-128, 127}, false},
      {"16-bit unsigned", 16, 1, {65535, 1000}, {65535, 1000}, false},
      {"16-bit signed", 16, 2, {0xFFFF, 0x8000}, {-1, -32768}, false},
      {"16-bit square law", 16, 0, {21471, 1000}, {21471, 1000.0f * 1000.0f / 21471.0f}, true},
      {"32-bit unsigned", 32, 1, {0xFFFFFFFFu, 7}, {4294967295.0f, 7}, false},
      {"32-bit without a sample format is unsigned", 32, 0, {0xFFFFFFFFu, 7}, {4294967295.0f, 7}, false},
      {"32-bit signed", 32, 2, {0xFFFFFFFFu, 7}, {-1, 7}, false},
      {"32-bit reals", 32, 3, {minus_half, quiet_nan}, {-0.5f, nan_bits}, false},
      {"8-bit never linearised", 8, 0, {200, 1}, {200, 1}, true},
  };
  for (const Case& c : cases)
    for (bool big : {false, true}) {
      // Two samples per row, so a row takes 2 * bits / 8 = bits / 4 bytes.
      write_bytes(dir.file("t.tif"), tiff_file(basic_tags(2, 1, c.bits, c.sample_format),
                                               samples(c.raw, c.bits / 8, big), 0, c.bits / 4, big));
      const ImageRead r = read_image(dir.file("t.tif"), 2, 1, {1, 1, 2, 1, 1, 1}, false, c.linearise);
      ASSERT_EQ(r.result, 0) << c.name << r.out;
      for (int i = 0; i < 2; ++i) {
        const float want = c.expected[static_cast<std::size_t>(i)];
        // A NaN equals nothing, itself included, so it needs its own check.
        if (std::isnan(want))
          EXPECT_TRUE(std::isnan(r.at(i + 1, 1))) << c.name;
        else
          EXPECT_FLOAT_EQ(r.at(i + 1, 1), want) << c.name << (big ? " MM" : " II");
      }
    }
}

// Rows long enough for the vector roads of the reader, in arrays whose rows
// start at every alignment, against each value decoded here one by one (the
// bits of the reals compared whole, NaNs included); the widest road the
// processor has, and the SSE2 road held to.
TEST(TiffInput, WideRowsMatchTheirValuesBitForBit) {
  ScratchDir dir;
  struct Case {
    const char* name;
    int bits, sample_format;
  };
  const Case cases[] = {
      {"16-bit unsigned", 16, 1}, {"16-bit signed", 16, 2}, {"32-bit reals", 32, 3}};
  // 67 is odd, so a loop over several pixels at a time leaves a remainder. A stride of 70 reals is
  // 280 bytes, which moves each row start by 24 bytes modulo 32: relative to the first row the
  // offsets run 0, 24, 16, 8, 0.
  constexpr int width = 67, length = 5, xmaxdat = 70;
  // Holds the reader to the narrow vectors for one scope. A failed ASSERT returns from the test at
  // once, and the destructor still restores the setting for the tests that follow.
  struct Narrow {
    explicit Narrow(bool narrow) { fio_tiff_narrow_vectors(narrow); }
    ~Narrow() { fio_tiff_narrow_vectors(false); }
  };
  for (bool narrow : {false, true}) {
    const Narrow road(narrow);
    for (const Case& c : cases)
      for (bool big : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (big ? " MM" : " II") + (narrow ? ", SSE2" : ""));
        std::vector<std::uint32_t> raw;
        // Multiplying by an odd constant, with unsigned wrap-around, scatters the values over the
        // whole range. For 16 bits, i = 1 gives 40510, which read as signed is -25026, so both
        // signs occur.
        for (std::uint32_t i = 0; i < width * length; ++i)
          raw.push_back(c.bits == 16 ? (i * 40503u + 7u) & 0xFFFFu : i * 2654435761u);
        write_bytes(dir.file("w.tif"), tiff_file(basic_tags(width, length, c.bits, c.sample_format),
                                                 samples(raw, c.bits / 8, big), 0,
                                                 width * c.bits / 8, big));
        const ImageRead r =
            read_image(dir.file("w.tif"), xmaxdat, length, {1, 1, width, length, 1, 1});
        ASSERT_EQ(r.result, 0) << r.out;
        for (int j = 1; j <= length; ++j)
          for (int i = 1; i <= width; ++i) {
            // File rows count from the top.
            const std::uint32_t v = raw[static_cast<std::size_t>(length - j) * width + (i - 1)];
            float want = 0.0f;
            // Reals are taken over as bits; 16-bit signed values go through int16_t so that the
            // top bit becomes the sign.
            if (c.sample_format == 3) std::memcpy(&want, &v, 4);
            else if (c.sample_format == 2) want = static_cast<float>(static_cast<std::int16_t>(v));
            else want = static_cast<float>(v);
            // Copied to a variable because memcmp needs an address. Comparing bytes tells NaN
            // patterns and the two zeros apart, which == would not.
            const float got = r.at(i, j);
            ASSERT_EQ(std::memcmp(&got, &want, 4), 0) << "pixel " << i << ", " << j;
          }
      }
  }
}

TEST(TiffInput, TwelveBitSamplesPackTwoInThreeBytes) {
  ScratchDir dir;
  // Width 3: each row takes 5 bytes; the second row is 0xABC 0xDEF 0x001.
  const std::string pixels = std::string("\x12\x34\x56\x78\x90", 5) + std::string("\xAB\xCD\xEF\x00\x10", 5);
  // 12 34 56 holds 0x123 and 0x456; 78 90 holds 0x789 and four padding bits, as each row starts on
  // a whole byte (36 bits take 5 bytes). The same pixel bytes serve both byte orders, so the
  // packing must not depend on the mark.
  for (bool big : {false, true}) {
    write_bytes(dir.file("t.tif"), tiff_file(basic_tags(3, 2, 12), pixels, 0, 5, big));
    const ImageRead r = read_image(dir.file("t.tif"), 3, 2);
    ASSERT_EQ(r.ynumdat, 2) << r.out;
    EXPECT_EQ(r.at(1, 2), 0x123);
    EXPECT_EQ(r.at(2, 2), 0x456);
    EXPECT_EQ(r.at(3, 2), 0x789);
    EXPECT_EQ(r.at(1, 1), 0xABC);
    EXPECT_EQ(r.at(2, 1), 0xDEF);
    EXPECT_EQ(r.at(3, 1), 0x001);
    // Starting at the second sample of a pair.
    const ImageRead part = read_image(dir.file("t.tif"), 3, 2, {2, 1, 3, 2, 1, 1});
    // Column 2 begins in the middle of a byte: its top four bits are the low half of the second
    // byte. Column 1 of this result is column 2 of the image.
    EXPECT_EQ(part.at(1, 2), 0x456);
    EXPECT_EQ(part.at(2, 1), 0x001);
  }
}

TEST(TiffInput, ImagesThatCannotBeDecodedAreRefusedUntouched) {
  ScratchDir dir;
  const std::string pixels(12, '\x05');
  // The map is passed by value, so each case changes its own copy and base stays as it was.
  auto with = [](std::map<int, Tag> t, int tag, Tag value) {
    t[tag] = value;
    return t;
  };
  auto without = [](std::map<int, Tag> t, int tag) {
    t.erase(tag);
    return t;
  };
  const std::map<int, Tag> base = basic_tags(4, 3, 8);
  const std::string good = tiff_file(base, pixels, 0, 4, false);
  std::string two_images = good;
  // Result 2 goes with a file whose structure is read but whose image is refused, 3 with a header
  // that is not accepted. In the case of too few strips the tag says 1 row per strip, so 3
  // addresses are needed where the file has one. The header cases replace bytes 0-1 (mark) or 2-3
  // (version, low byte first); the length 2 in their strings keeps the zero byte.
  struct Case {
    const char* name;
    std::string file;
    int result;
    const char* message;
  } cases[] = {
      {"1 bit per pixel", tiff_file(with(base, 258, {3, {1}}), pixels, 0, 4, false), 2,
       "WARNING: Un-supported number of bits per pixel ( 1)"},
      {"no bits per pixel", tiff_file(without(base, 258), pixels, 0, 4, false), 2,
       "does not give the number of bits per pixel"},
      {"compressed", tiff_file(with(base, 259, {3, {5}}), pixels, 0, 4, false), 2,
       "WARNING: The Image has been compressed. Data Decompression is not"},
      {"RGB", tiff_file(with(with(base, 277, {3, {3}}), 258, {3, {8, 8, 8}}), pixels, 0, 4, false), 2,
       "WARNING: The image has 3 samples per pixel"},
      {"tiled", tiff_file(with(base, 322, {3, {16}}), pixels, 0, 4, false), 2,
       "WARNING: The image is stored in tiles"},
      {"no strip offsets", tiff_file(base, pixels, 0, 4, false, false), 2,
       "does not give the address of the image data"},
      {"0 rows per strip", tiff_file(with(base, 278, {4, {0}}), pixels, 0, 4, false), 2,
       "WARNING: The file gives 0 rows per strip"},
      {"fewer strips than rows need", tiff_file(with(base, 278, {4, {1}}), pixels, 0, 4, false), 2,
       "fewer strip addresses"},
      {"strips beyond the end of the file", good.substr(0, good.size() - 3), 2,
       "WARNING: The file ends within its image data (a truncated or damaged file)"},
      {"16-bit reals", tiff_file(with(with(base, 258, {3, {16}}), 339, {3, {3}}), pixels, 0, 8, false), 2,
       "Un-supported sample format (3) for 16 bits"},
      {"bad byte-order mark", "MZ" + good.substr(2), 3,
       "WARNING: The File does not start with II nor with MM."},
      {"version 44", good.substr(0, 2) + std::string("\x2C\x00", 2) + good.substr(4), 3,
       "WARNING: Bad TIFF file, tiff version =           44"},
      {"version 43 is BigTIFF", good.substr(0, 2) + std::string("\x2B\x00", 2) + good.substr(4),
       3, "WARNING: The file is a BigTIFF file (TIFF with 64-bit offsets)"},
  };
  for (const Case& c : cases) {
    write_bytes(dir.file("b.tif"), c.file);
    const ImageRead r = read_image(dir.file("b.tif"), 5, 5);
    // A refusal is reported through the result and the message, while the status stays good.
    EXPECT_EQ(r.status, st_good_value) << c.name;
    EXPECT_EQ(r.result, c.result) << c.name << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << r.out;
    int touched = 0;
    for (float v : r.data) touched += v != -1.0f;
    EXPECT_EQ(touched, 0) << c.name;
  }
}

TEST(TiffInput, RegionsOutsideTheImage) {
  ScratchDir dir;
  write_bytes(dir.file("g.tif"), grid_4x3(false));
  // Column 5 lies just past the image's 4 columns, so nothing is left to cut the region to.
  const ImageRead beyond = read_image(dir.file("g.tif"), 5, 5, {5, 1, 5, 1, 1, 1});
  EXPECT_EQ(beyond.result, 4);
  // Two columns at factor 3 do not fill a single output pixel.
  const ImageRead smaller_than_a_bin = read_image(dir.file("g.tif"), 5, 5, {1, 1, 2, 1, 3, 1});
  EXPECT_EQ(smaller_than_a_bin.result, 4);
  EXPECT_EQ(smaller_than_a_bin.status, st_good_value);
}

// A structure that the file's end cuts off is said in words, with the
// status good, and nothing of the image is stored.
TEST(TiffInput, ShortStructureReadsAreRefusedInWords) {
  ScratchDir dir;
  // A good file first, so that a buffer left from it would be visible.
  write_bytes(dir.file("g.tif"), grid_4x3(false));
  read_image(dir.file("g.tif"), 5, 5);
  const std::string good = grid_4x3(false);
  // The cuts fall at an empty file, twice within the directory address (bytes 4 to 7), within the
  // entry count (bytes 8 and 9) and within the second entry (bytes 22 to 33).
  for (std::size_t cut : {0u, 5u, 7u, 9u, 30u}) {
    write_bytes(dir.file("c.tif"), good.substr(0, cut));
    const ImageRead r = read_image(dir.file("c.tif"), 5, 5);
    EXPECT_EQ(r.status, st_good_value) << cut;
    EXPECT_NE(r.out.find("(a truncated or damaged file)"), std::string::npos) << cut << r.out;
    // Only a non-zero result is asked for, so these checks do not tie a cut to a particular code.
    EXPECT_NE(r.result, 0) << cut;
    int touched = 0;
    for (float v : r.data) touched += v != -1.0f;
    EXPECT_EQ(touched, 0) << cut;
  }
}

TEST(TiffStructure, IntegersAndEntries) {
  // The third argument is big-endian, the fourth unsigned. FF FE is 65534 or 65534 - 65536 = -2
  // read big-endian, and 0xFEFF = 65279 or 65279 - 65536 = -257 read little-endian.
  const unsigned char ff_fe[] = {0xFF, 0xFE};
  EXPECT_EQ(fio_tiff_integer(ff_fe, 2, true, true), 65534);
  EXPECT_EQ(fio_tiff_integer(ff_fe, 2, true, false), -2);
  EXPECT_EQ(fio_tiff_integer(ff_fe, 2, false, true), 0xFEFF);
  EXPECT_EQ(fio_tiff_integer(ff_fe, 2, false, false), -257);
  // A null message means the output is not checked, and expected counts only where the status is
  // good.
  struct Case {
    const char* name;
    int type, count;
    std::uint32_t value;
    int expected, status;
    const char* message;
  } cases[] = {
      {"SSHORT 0xFFFF", 8, 1, 0xFFFF, -1, st_good_value, nullptr},
      {"SHORT 0xFFFF", 3, 1, 0xFFFF, 65535, st_good_value, nullptr},
      {"SBYTE 0x80", 6, 1, 0x80, -128, st_good_value, nullptr},
      {"RATIONAL refused silently", 5, 1, 7, 0, st_mod_fio + st_code_baddata, nullptr},
      {"two values refused", 3, 2, 7, 0, st_mod_fio + st_code_baddata,
       "WARNING: TIFF Integer tag contains        2 values"},
  };
  for (const Case& c : cases)
    for (bool big : {false, true}) {
      const int width = c.type == 3 || c.type == 8 ? 2 : 1;
      // A bare 12-byte entry: tag, type, count, then the value left-justified and padded with
      // zeros. The refused entries need no complete value, since their type or count alone
      // decides.
      std::string e = number(256, 2, big) + number(static_cast<std::uint32_t>(c.type), 2, big) +
                      number(static_cast<std::uint32_t>(c.count), 4, big) + number(c.value, width, big);
      e.resize(12, '\0');
      int status = good_status(), v = 0;
      const std::string out = capture_stdout([&] {
        v = fio_tiff_intentry(reinterpret_cast<const unsigned char*>(e.data()), big, status);
      });
      EXPECT_EQ(status, c.status) << c.name;
      if (c.status == st_good_value) { EXPECT_EQ(v, c.expected) << c.name; }
      if (c.message) { EXPECT_NE(out.find(c.message), std::string::npos) << c.name << out; }
    }
}

TEST(TiffStructure, ImageSize) {
  ScratchDir dir;
  auto tags = basic_tags(1024, 768, 8);
  for (bool big : {false, true}) {
    // One row of pixels stands in for the 768 that the tag gives: the size question is answered
    // from the directory without the image data.
    write_bytes(dir.file("s.tif"), tiff_file(tags, std::string(1024, '\0'), 0, 1024, big));
    int status = good_status(), opened = 0, id = 0, result = -9, width = 0, length = 0;
    fio_fileopen(dir.file("s.tif"), "READ", opened, id, status);
    fio_tiff_imagesize(id, 1, result, width, length, status);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(length, 768);
    // The file has a single directory, so asking for image 2 gives result 2.
    fio_tiff_imagesize(id, 2, result, width, length, status);
    EXPECT_EQ(result, 2);
    fio_fileclosec(id, opened);
  }
  // The explicit length of 25 keeps the zero bytes, at the first of which the string would
  // otherwise end.
  write_bytes(dir.file("mz.tif"), std::string("MZ\x90\x00\x03\x00\x00\x00rest of a program", 25));
  int status = good_status(), opened = 0, id = 0, result = -9, width = 0, length = 0;
  fio_fileopen(dir.file("mz.tif"), "READ", opened, id, status);
  const std::string out = capture_stdout([&] { fio_tiff_imagesize(id, 1, result, width, length, status); });
  fio_fileclosec(id, opened);
  EXPECT_EQ(result, 3);
  EXPECT_EQ(status, st_good_value);
  EXPECT_NE(out.find("WARNING: Bad TIFF file, tiff version = "), std::string::npos) << out;
  // The first eight bytes of the file in decimal: M is 77, Z is 90 and 0x90 is 144.
  EXPECT_NE(out.find("            77   90  144    0    3    0    0    0"), std::string::npos) << out;
  EXPECT_NE(out.find("         (Warning comes from FIO_TIFF_IMAGESIZE.)"), std::string::npos);
}

// The size question of the TIFF input on the open input stream: a bad
// status on entry reads nothing, keeps the status and closes the stream as a
// refusal does; a good one gives the size and leaves the stream open.
TEST(TiffStructure, TheInputSizeQuestion) {
  ScratchDir dir;
  write_bytes(dir.file("s.tif"),
              tiff_file(basic_tags(6, 4, 8), std::string(24, '\0'), 0, 6, false));
  for (bool good : {true, false}) {
    SCOPED_TRACE(good ? "a good status" : "a bad status");
    int status = good_status(), opened = 0, id = 0, width = -1, length = -1, found = -9;
    fio_fileopen(dir.file("s.tif"), "READ", opened, id, status);
    ASSERT_EQ(opened, 0);
    // Spoiled only after the file has been opened, so that the size question alone meets the bad
    // status.
    if (!good) status = st_escape_value;
    const std::string out =
        capture_stdout([&] { found = fio_iq_image_size(width, length, status); });
    EXPECT_EQ(found, good ? 0 : 2);
    EXPECT_EQ(status, good ? st_good_value : st_escape_value);
    // The question takes no unit number; it works on the shared input stream, whose open flag
    // shows whether it was closed.
    EXPECT_EQ(io_file_in.open, good);
    EXPECT_EQ(width, good ? 6 : -1);
    EXPECT_EQ(out.find("INFO: Full image size") != std::string::npos, good) << out;
    fio_fileclosec(id, opened);
  }
}

}  // namespace

namespace {

// fio_in_iq in a child (its kept region is the child's); the defined size
// and the first and last values of the first row.
std::string read_iq(const std::string& answers, bool gui, bool input_options, int xm, int ym,
                    const std::vector<std::string>& paths) {
  // The body runs in a child process, so its variables are lost to the test; each read prints one
  // bracketed line that the tests look for. All paths go through the same child, so what one read
  // keeps can affect the next.
  return with_piped_stdin(answers, [&] {
    for (const std::string& p : paths) {
      int status = good_status();
      std::vector<float> x(xm), y(ym), data(static_cast<std::size_t>(xm) * ym);
      FioInputRead read = given_read(p, gui, -9);
      read.input_options = input_options;
      VsoDataSet set = array_set(xm, ym, x.data(), y.data(), data.data());
      fio_in_iq(false, false, read, set, status);
      const int retstat = read.retstat, nx = set.xnumdat, ny = set.ynumdat;
      // std::max keeps the index at 0 or above when no columns were defined.
      std::printf("[%d %d %d %g %g x1=%g]\n", retstat, nx, ny, static_cast<double>(data[0]),
                  static_cast<double>(data[static_cast<std::size_t>(std::max(nx, 1)) - 1]),
                  static_cast<double>(x[0]));
    }
  });
}

TEST(TiffInput, FilesReadWithoutTheDialogueAreReadWhole) {
  ScratchDir dir;
  std::vector<std::uint32_t> wide(1200 * 2);
  // A period of 251 does not divide the row length, so the second row starts at 1200 % 251 = 196
  // and differs from the first.
  for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<std::uint32_t>(i % 251);
  write_bytes(dir.file("wide.tif"), tiff_file(basic_tags(1200, 2, 8), samples(wide, 1, false), 0,
                                              1200, false));
  write_bytes(dir.file("g.tif"), grid_4x3(true));
  // The first file of a run read without the dialogue is not cut to a
  // region chosen for no file; the next, smaller one is read whole too.
  const std::string out =
      read_iq("", true, false, 1300, 4, {dir.file("wide.tif"), dir.file("g.tif")});
  EXPECT_NE(out.find("[0 1200 2 "), std::string::npos) << out;
  // Keeping the 1200 x 2 region of the first file would leave only two rows here. The row printed
  // is the bottom one, 9 to 12, and the centre of the first pixel is at 0.5.
  EXPECT_NE(out.find("[0 4 3 9 12 x1=0.5]"), std::string::npos) << out;
}

TEST(TiffInput, TheKeyboardDialogue) {
  ScratchDir dir;
  write_bytes(dir.file("g.tif"), grid_4x3(false));
  // A missing file is asked for again; then factor 2 in X, start at
  // column 2, the default end.
  const std::string out = read_iq("no-such.tif\n" + dir.file("g.tif") + "\n2\n1\n2\n1\n\n\n",
                                  false, true, 8, 8, {dir.file("g.tif")});
  EXPECT_NE(out.find("Error in opening file, Please retype name"), std::string::npos) << out;
  EXPECT_NE(out.find("INFO: Full image size =         4 *         3 pixels"), std::string::npos);
  // The highest end is set by the array: 2 + 8 * 2 - 1 = 17. The default of 4 is the image width.
  EXPECT_NE(out.find("RIGHT-HAND PIXEL OF IMAGE REGION (Range: 2 to 17) [4]"), std::string::npos)
      << out;
  // Columns 2+3 of the bottom row; the pixel centre of output 1 is 2.0.
  EXPECT_NE(out.find("[0 1 3 21 21 x1=2]"), std::string::npos) << out;
}

}  // namespace
