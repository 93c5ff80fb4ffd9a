/*
 * Writes small images of known values as raw bytes, reads regions of them back through the
 * fio_inp_2d readers and compares the pixels with values worked out separately. stored gives a
 * file pixel its number, encode turns the number into file bytes, and expected says what a reader
 * should make of those bytes, so encode and expected must agree on width, wrapping and the halving
 * of reals. read_case picks the reader that fits a BlockCase. The remaining tests use small fixed
 * data for the sign bit, for refused or failing reads, and for the raw writer and byte-swap
 * helpers.
 */
#include "formats/codecs/raw_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/stream_io.h"
#include "tests/support/capture.h"

namespace {

enum class Kind { byte, i2, i4, r4 };

int size_of(Kind k) { return k == Kind::byte ? 1 : k == Kind::i2 ? 2 : 4; }

// The stored value of file column c, row r (1-based), some of them negative.
double stored(int c, int r) { return c * 7 + r * 100 - 350; }

// Its bytes in the chosen byte order.
std::string encode(Kind kind, double v, bool big_endian) {
  // The first s bytes of b are filled most significant byte first on every host; the file's own
  // order is applied once, at the end.
  unsigned char b[4] = {};
  const int s = size_of(kind);
  if (kind == Kind::r4) {
    // Halving gives the reals fractions, such as -243 to -121.5, which a float holds exactly, so
    // the test can compare for equality.
    const float f = static_cast<float>(v) * 0.5f;
    std::memcpy(b, &f, 4);
    // memcpy gave the float in host order, so a little-endian host must reverse it to match the
    // big-endian layout of the integer branch.
    if (std::endian::native == std::endian::little) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
  } else {
    // The cast goes through a signed integer because converting a negative double straight to
    // unsigned is undefined. Narrow kinds keep only the low bytes: -243 is FFFFFF0D, stored as FF
    // 0D in two bytes and as 0D in one.
    auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
    for (int i = 0; i < s; ++i) b[s - 1 - i] = static_cast<unsigned char>(u >> (8 * i));
  }
  std::string out(reinterpret_cast<char*>(b), static_cast<std::size_t>(s));  // big-endian
  if (!big_endian) std::reverse(out.begin(), out.end());
  return out;
}

// Works out by arithmetic on doubles what a reader should return for a stored value, without using
// the bytes from encode. Reals ignore signed_values. For integers the value is wrapped to the
// width of the kind: -243 as a byte becomes 13, and as an unsigned 2-byte value 65293.
double expected(Kind kind, double v, bool signed_values) {
  if (kind == Kind::r4) return static_cast<float>(v) * 0.5f;
  const double wrap = kind == Kind::byte ? 256.0 : kind == Kind::i2 ? 65536.0 : 4294967296.0;
  const double span = wrap;
  double w = std::fmod(v, span);
  // fmod keeps the sign of its first argument, so a negative remainder is moved up into the range
  // from 0 to span.
  if (w < 0) w += span;  // the stored bits, unsigned
  // The upper half of the range has the top bit set and stands for negatives: the byte 199 becomes
  // -57, while 13 stays 13.
  if (signed_values && w >= span / 2) w -= span;
  return w;
}

struct BlockCase {
  const char* name;
  Kind kind;
  // Makes no difference for bytes: reversing one byte changes nothing, and the byte reader takes
  // no swap argument.
  bool big_endian;
  bool signed_values;
  bool x_reverse, y_reverse;
  // First and last column and row of the region, 1-based and inclusive, counted in the image after
  // mirroring and not in the file.
  int xs, ys, xe, ye;
  // Bytes of filler before the first pixel; the readers are given header + 1 because their start
  // byte counts from 1.
  int header;
  // Counted in elements of the kind, not in bytes.
  int buffer_size;
  // Size of the destination array. xmaxdat is also the distance between its rows, and a region
  // larger than the array is cut to fit.
  int xmaxdat, ymaxdat;
};

void read_case(const BlockCase& c, int xnum, int ynum, std::vector<float>& data, int& xnumdat,
               int& ynumdat, int& status) {
  // Swapping is needed only when the file's order differs from the host's, so the same cases hold
  // on either kind of host.
  const bool swap = c.big_endian != (std::endian::native == std::endian::big);
  int id = 0, result = 0;
  // Four bytes for each element is enough for the widest kind, and int32 storage is aligned for
  // the narrower types it is cast to.
  std::vector<std::int32_t> buffer(static_cast<std::size_t>(c.buffer_size));
  const std::int64_t start = c.header + 1;
  switch (c.kind) {
    case Kind::byte:
      fio_inp_2dbyte(id = fio_input_stream, c.signed_values, c.x_reverse, c.y_reverse, false,
                     xnum, ynum, c.xs, c.ys, c.xe, c.ye, 1, 1, start, c.buffer_size,
                     reinterpret_cast<std::int8_t*>(buffer.data()), c.xmaxdat, c.ymaxdat,
                     xnumdat, ynumdat, data.data(), status);
      break;
    case Kind::i2:
      fio_inp_2di2(fio_input_stream, swap, c.signed_values, c.x_reverse, c.y_reverse, false, xnum,
                   ynum, c.xs, c.ys, c.xe, c.ye, 1, 1, start, c.buffer_size,
                   reinterpret_cast<std::int16_t*>(buffer.data()), c.xmaxdat, c.ymaxdat, xnumdat,
                   ynumdat, data.data(), status);
      break;
    case Kind::i4:
      fio_inp_2di4(fio_input_stream, swap, c.signed_values, c.x_reverse, c.y_reverse, false, xnum,
                   ynum, c.xs, c.ys, c.xe, c.ye, 1, 1, start, c.buffer_size, buffer.data(),
                   c.xmaxdat, c.ymaxdat, xnumdat, ynumdat, data.data(), status);
      break;
    case Kind::r4:
      fio_inp_2dr4(fio_input_stream, swap, c.x_reverse, c.y_reverse, false, xnum, ynum, c.xs,
                   c.ys, c.xe, c.ye, 1, 1, start, c.buffer_size,
                   reinterpret_cast<float*>(buffer.data()), c.xmaxdat, c.ymaxdat, xnumdat,
                   ynumdat, data.data(), status);
      break;
  }
  (void)id;
  (void)result;
}

TEST(RawBlocks, EveryTypeByteOrderSignAndMirror) {
  constexpr int xnum = 7, ynum = 5;
  // Buffer sizes run from 1 to 100 elements, against rows of 7 and an image of 35, so some are
  // smaller than one row and others hold the whole image.
  const BlockCase cases[] = {
      {"bytes unsigned", Kind::byte, false, false, false, false, 1, 1, 7, 5, 0, 100, 7, 5},
      {"bytes signed, header", Kind::byte, true, true, false, false, 1, 1, 7, 5, 1024, 100, 7, 5},
      {"2-byte big-endian signed", Kind::i2, true, true, false, false, 1, 1, 7, 5, 16, 100, 7, 5},
      {"2-byte little-endian unsigned", Kind::i2, false, false, false, false, 1, 1, 7, 5, 0, 3, 7,
       5},
      {"2-byte region, X mirror", Kind::i2, true, false, true, false, 2, 2, 5, 4, 10, 4, 9, 9},
      {"2-byte region, Y mirror", Kind::i2, false, true, false, true, 3, 2, 3, 3, 2, 1, 4, 4},
      {"2-byte both mirrors", Kind::i2, true, true, true, true, 2, 1, 6, 5, 0, 6, 5, 5},
      {"4-byte signed", Kind::i4, true, true, false, false, 1, 1, 7, 5, 8, 5, 7, 5},
      {"4-byte unsigned", Kind::i4, false, false, false, true, 1, 2, 7, 5, 0, 64, 7, 5},
      {"reals big-endian", Kind::r4, true, true, true, false, 1, 1, 7, 5, 4, 2, 7, 5},
      {"reals little-endian", Kind::r4, false, true, false, false, 4, 4, 4, 4, 0, 100, 1, 1},
      {"region larger than the arrays", Kind::i2, true, true, false, false, 1, 1, 7, 5, 0, 9, 3,
       2},
      // Whole rows at a time (buffer of several rows) with the mirrors.
      {"2-byte whole rows, both mirrors", Kind::i2, true, true, true, true, 2, 2, 6, 5, 6, 100, 5,
       4},
      {"2-byte whole rows, X mirror, cut", Kind::i2, true, false, true, false, 2, 1, 7, 5, 0, 14,
       4, 3},
      {"4-byte whole rows, Y mirror, cut", Kind::i4, true, true, false, true, 1, 2, 6, 5, 0, 21, 4,
       2},
      {"reals whole rows, both mirrors", Kind::r4, true, false, true, true, 1, 1, 7, 5, 0, 100, 7,
       5},
  };
  for (const BlockCase& c : cases) {
    ScratchDir dir;
    std::string bytes(static_cast<std::size_t>(c.header), 'h');
    for (int r = 1; r <= ynum; ++r)
      for (int col = 1; col <= xnum; ++col) bytes += encode(c.kind, stored(col, r), c.big_endian);
    write_bytes(dir.file("b.raw"), bytes);
    int status = good_status(), result = 0, id = 0;
    fio_fileopen(dir.file("b.raw"), "READ", result, id, status);
    // Exactly the array's size: a write outside it is caught by the sanitizer.
    std::vector<float> data(static_cast<std::size_t>(c.xmaxdat) * c.ymaxdat, -1.0e30f);
    // Neither -1 nor the fill of -1.0e30 can be a right answer, so a size or pixel that was not
    // set shows up in the comparisons.
    int xnumdat = -1, ynumdat = -1;
    capture_stdout([&] { read_case(c, xnum, ynum, data, xnumdat, ynumdat, status); });
    // Closed before the first assertion, since a failing ASSERT leaves the function at once.
    fio_fileclosec(id, result);
    ASSERT_EQ(status, st_good_value) << c.name;
    const int nx = std::min(c.xe - c.xs + 1, c.xmaxdat), ny = std::min(c.ye - c.ys + 1, c.ymaxdat);
    EXPECT_EQ(xnumdat, nx) << c.name;
    EXPECT_EQ(ynumdat, ny) << c.name;
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) {
        const int x = c.xs + i - 1, y = c.ys + j - 1;
        // The region is chosen in mirrored coordinates, so each position is turned back into a
        // file position: with 7 columns and X mirrored, x = 2 comes from file column 6.
        const int fc = c.x_reverse ? xnum + 1 - x : x, fr = c.y_reverse ? ynum + 1 - y : y;
        const double want = expected(c.kind, stored(fc, fr), c.signed_values || c.kind == Kind::r4);
        // Rows are xmaxdat apart even when the region is narrower: with a region 4 wide in an
        // array 9 wide, row 2 starts at index 9.
        ASSERT_EQ(data[static_cast<std::size_t>((j - 1) * c.xmaxdat + (i - 1))],
                  static_cast<float>(want))
            << c.name << " at " << i << "," << j;
      }
  }
}

TEST(RawBlocks, TheTopBitDecidesBySign) {
  ScratchDir dir;
  // The length is given because the second byte is a NUL, which would end a plain C string after
  // one byte.
  write_bytes(dir.file("s.raw"), std::string("\x80\x00", 2));
  const bool big = std::endian::native == std::endian::big;
  struct {
    bool signed_values, swap;
    float value;
  } cases[] = {{true, !big, -32768.0f}, {false, !big, 32768.0f}, {true, big, 128.0f}};
  for (const auto& c : cases) {
    int status = good_status(), result = 0, id = 0, nx = 0, ny = 0;
    fio_fileopen(dir.file("s.raw"), "READ", result, id, status);
    std::int16_t buffer[4];
    float value = 0.0f;
    fio_inp_2di2(id, c.swap, c.signed_values, false, false, false, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4,
                 buffer, 1, 1, nx, ny, &value, status);
    fio_fileclosec(id, result);
    EXPECT_EQ(value, c.value);
  }
}

TEST(RawBlocks, ShortFilesArgumentFaultsAndRebinning) {
  ScratchDir dir;
  // One byte less than the 24 that 4 by 3 two-byte pixels need, so a read of the whole image runs
  // out at the last pixel.
  write_bytes(dir.file("short.raw"), std::string(2 * 4 * 3 - 1, '\1'));
  std::int16_t buffer[16];
  std::vector<float> data(12, 0.0f);
  struct {
    const char* name;
    int xnum, ynum, xs, xe, ye, rebin, start;
    bool transpose;
    int status;
  } cases[] = {
      {"file ends inside the region", 4, 3, 1, 4, 3, 1, 1, false, st_mod_io + st_code_baddata},
      {"X end beyond the image", 4, 3, 1, 5, 3, 1, 1, false, 180005},
      {"start after end", 4, 3, 3, 2, 3, 1, 1, false, 180005},
      {"Y end beyond the image", 4, 3, 1, 4, 4, 1, 1, false, 180006},
      {"start byte 0", 4, 3, 1, 4, 3, 1, 0, false, 180017},
      {"no columns", 0, 3, 1, 1, 3, 1, 1, false, 180017},
      {"re-binning", 4, 3, 1, 4, 3, 2, 1, false, st_code_other},
      {"transposing", 4, 3, 1, 4, 3, 1, 1, true, st_code_other},
  };
  for (const auto& c : cases) {
    // 77 is a marker: a failed read must leave the sizes as they were.
    int status = good_status(), result = 0, id = 0, nx = 77, ny = 77;
    fio_fileopen(dir.file("short.raw"), "READ", result, id, status);
    capture_stdout([&] {
      fio_inp_2di2(id, false, true, false, false, c.transpose, c.xnum, c.ynum, c.xs, 1, c.xe,
                   c.ye, c.rebin, 1, c.start, 16, buffer, 4, 3, nx, ny, data.data(), status);
    });
    fio_fileclosec(id, result);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(nx, 77) << c.name;  // no defined size for a failed read
  }
  int status = good_status(), nx = 0, ny = 0;
  std::int32_t buffer4[4];
  fio_inp_2di4(fio_input_stream, false, true, false, false, false, 4, 3, 1, 1, 5, 3, 1, 1, 1, 4,
               buffer4, 4, 3, nx, ny, data.data(), status);
  EXPECT_EQ(status, 10005);  // the 4-byte reader reports in the input-output module
}

TEST(RawBlocks, RealsWrittenRawReadBack) {
  ScratchDir dir;
  int status = good_status(), result = 0, id = 0;
  const float data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  fio_fileopen(dir.file("r.raw"), "WRITE", result, id, status);
  // Columns 2 to 3 of rows 2 to 3 hold 6, 7, 10 and 11: four floats, so 16 bytes with no header,
  // in the host's byte order.
  fio_out_2dr4(id, 4, 3, 2, 2, 3, 3, data, status);
  fio_fileclosec(id, result);
  const std::string bytes = read_bytes(dir.file("r.raw"));
  ASSERT_EQ(bytes.size(), 16u);
  float back[4];
  std::memcpy(back, bytes.data(), 16);
  EXPECT_EQ(back[0], 6.0f);
  EXPECT_EQ(back[1], 7.0f);
  EXPECT_EQ(back[2], 10.0f);
  EXPECT_EQ(back[3], 11.0f);
  // The stream is already closed, yet the status is the one for the column range, so the range is
  // checked before anything is written.
  fio_out_2dr4(id, 4, 3, 1, 1, 5, 3, data, status);
  EXPECT_EQ(status, 180005);
  // Reset because status still holds the fault of the call before.
  status = good_status();
  capture_stdout([&] { fio_out_2dr4(id, 4, 3, 1, 1, 4, 3, data, status); });
  EXPECT_EQ(status, st_mod_fio + st_code_write);  // the stream is closed: nothing written
  EXPECT_EQ(Fio_int_byte_swap(0x01020304), 0x04030201);
  EXPECT_EQ(Fio_float_byte_swap(Fio_float_byte_swap(3.5f)), 3.5f);
}

}  // namespace
