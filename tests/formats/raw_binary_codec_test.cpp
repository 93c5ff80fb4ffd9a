// The binary codec called directly, without questions: known bytes of every
// value type decoded, the writer's output read back, and short files refused.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/raw_binary.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"

namespace {

struct BinaryDecoded {
  // retstat and the sizes start at values a successful read does not give, so a test can see
  // whether the codec set them.
  int retstat = -7, status = st_good_value, nx = -1, ny = -1;
  std::vector<float> data;
};

BinaryDecoded binary_codec_read(const std::string& path, const BinaryDataLayout& layout,
                                int xmaxdat, int ymaxdat) {
  BinaryDecoded r;
  // The view below keeps a pointer into this vector, so it gets its full size first and must not
  // be resized before the read is over. -99 marks elements the codec did not write.
  r.data.assign(static_cast<std::size_t>(xmaxdat) * ymaxdat, -99.0f);
  int opened = 0, stream = 0;
  fio_fileopen(path, "READ", opened, stream, r.status);
  // An EXPECT, because the ASSERT macros of gtest return without a value and do not compile in a
  // function that returns one.
  EXPECT_EQ(opened, 0);
  FioImageView view = array_view(xmaxdat, ymaxdat, nullptr, nullptr, r.data.data());
  // The sizes go in and come out through the view, so after a refusal the caller finds the -1 it
  // started with.
  view.xnumdat = r.nx;
  view.ynumdat = r.ny;
  fio_read_binary_data(stream, layout, view, r.retstat, r.status);
  r.nx = view.xnumdat;
  r.ny = view.ynumdat;
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
  return r;
}

TEST(BinaryCodec, KnownBytesOfEveryType) {
  ScratchDir dir;
  const std::string path = dir.file("k.bin");
  struct Case {
    const char* name;
    std::string bytes;  // 3 x 2 values from byte 3 on, after two junk bytes
    int size;
    bool real_values, swap, is_signed;
    std::vector<float> expected;
  };
  // The explicit lengths are needed because the bytes include zeros, where a plain C string would
  // end.
  const std::string ieee_one_le("\x00\x00\x80\x3f", 4), ieee_half_le("\x00\x00\x00\x3f", 4);
  const std::string ieee_one_be("\x3f\x80\x00\x00", 4), ieee_half_be("\x3f\x00\x00\x00", 4);
  // swap means that the file's byte order differs from the machine's, so cases with a fixed order
  // work it out from std::endian. The 4-byte unsigned case can leave it false, as its values are
  // all ones or all zeros and look alike in both orders. The bytes 00 80 in little-endian order
  // are 0x8000, or 32768 unsigned; 80 00 in the swapped signed case gives -32768.
  const std::vector<Case> cases = {
      {"bytes unsigned", std::string("\x01\x02\xff\x80\x00\x7f", 6), 1, false, false, false,
       {1, 2, 255, 128, 0, 127}},
      {"bytes signed", std::string("\x01\x02\xff\x80\x00\x7f", 6), 1, false, false, true,
       {1, 2, -1, -128, 0, 127}},
      {"2-byte unsigned", std::string("\x01\x00\xff\xff\x00\x80\x02\x00\x00\x00\x34\x12", 12),
       2, false, std::endian::native == std::endian::big, false,
       {1, 65535, 32768, 2, 0, 0x1234}},
      {"2-byte signed swapped",
       std::string("\x00\x01\xff\xff\x80\x00\x00\x02\x00\x00\x12\x34", 12), 2, false,
       std::endian::native == std::endian::little, true, {1, -1, -32768, 2, 0, 0x1234}},
      {"4-byte signed",
       std::string("\x01\x00\x00\x00\xff\xff\xff\xff\x00\x00\x01\x00"
                   "\x00\x00\x00\x00\x10\x00\x00\x00\xfe\xff\xff\xff",
                   24),
       4, false, std::endian::native == std::endian::big, true, {1, -1, 65536, 0, 16, -2}},
      {"4-byte unsigned", std::string("\xff\xff\xff\xff", 4) + std::string(20, '\0'), 4, false,
       false, false, {4294967295.0f, 0, 0, 0, 0, 0}},
      {"reals little endian",
       ieee_one_le + ieee_half_le + ieee_one_le + ieee_half_le + ieee_one_le + ieee_half_le, 4,
       true, std::endian::native == std::endian::big, false, {1, 0.5f, 1, 0.5f, 1, 0.5f}},
      {"reals big endian",
       ieee_half_be + ieee_one_be + ieee_half_be + ieee_one_be + ieee_half_be + ieee_one_be, 4,
       true, std::endian::native == std::endian::little, false, {0.5f, 1, 0.5f, 1, 0.5f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(path, "JJ" + c.bytes);
    BinaryDataLayout l;
    l.nx = 3;
    l.ny = 2;
    l.value_size = c.size;
    l.real_values = c.real_values;
    l.swap = c.swap;
    l.signed_values = c.is_signed;
    // Start bytes count from 1, so 3 passes over the two J bytes.
    l.start_byte = 3;
    const BinaryDecoded r = binary_codec_read(path, l, 3, 2);
    ASSERT_EQ(r.status, st_good_value);
    ASSERT_EQ(r.retstat, 0);
    EXPECT_EQ(r.nx, 3);
    EXPECT_EQ(r.ny, 2);
    EXPECT_EQ(r.data, c.expected);
  }
}

// What the writer stores (unsigned 2-byte integers scaled 0..65535, one row
// a record from the first record on) reads back as the same whole values,
// cut to a smaller array where the array is smaller.
TEST(BinaryCodec, WriterOutputReadsBack) {
  ScratchDir dir;
  const std::string path = dir.file("w.bin");
  const int nx = 7, ny = 5;
  std::vector<float> image(nx * ny);
  // The largest value is 34 * 1000 + 3 = 34003. It fits the unsigned range but lies above 32767,
  // so reading the file as signed would show.
  for (int k = 0; k < nx * ny; ++k) image[static_cast<std::size_t>(k)] = 1000.0f * k + 3.0f;
  for (bool big : {true, false}) {
    SCOPED_TRACE(big ? "big endian" : "little endian");
    BinaryFileLayout out;
    // A record is one row of 14 bytes. Starting at record 3 leaves 28 bytes ahead of the data, and
    // the file comes to 14 * 7 = 98 bytes.
    out.record_length = 2 * nx;
    out.first_record = 3;
    out.big_endian = big;
    int retstat = -1, status = st_good_value;
    fio_write_binary_file(path, nx, ny, 1, 1, nx, ny, image.data(), out, retstat, status);
    ASSERT_EQ(status, st_good_value);
    ASSERT_EQ(retstat, 0);
    ASSERT_EQ(read_bytes(path).size(), static_cast<std::size_t>(2 * nx * (ny + 2)));

    BinaryDataLayout in;
    in.nx = nx;
    in.ny = ny;
    in.value_size = 2;
    in.swap = big != (std::endian::native == std::endian::big);
    in.start_byte = 2 * 2 * nx + 1;
    const BinaryDecoded whole = binary_codec_read(path, in, nx, ny);
    ASSERT_EQ(whole.retstat, 0);
    EXPECT_EQ(whole.data, image);

    // Rows are still 7 values apart in the file, so the second row of the cut image begins with
    // image[7] and not image[4].
    const BinaryDecoded cut = binary_codec_read(path, in, 4, 3);
    ASSERT_EQ(cut.retstat, 0);
    EXPECT_EQ(cut.nx, 4);
    EXPECT_EQ(cut.ny, 3);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cut.data[static_cast<std::size_t>(j * 4 + i)],
                  image[static_cast<std::size_t>(j * nx + i)]);
  }
}

TEST(BinaryCodec, DescriptionsTheFileCannotHoldAreRefused) {
  ScratchDir dir;
  const std::string path = dir.file("s.bin");
  // 24 bytes hold twelve 2-byte values from byte 1 on. 13 values need 26 bytes, and 12 values from
  // byte 2 would end at byte 25.
  write_bytes(path, std::string(24, '\x01'));
  struct Case {
    const char* name;
    int nx, ny, size, start_byte;
  };
  const std::vector<Case> cases = {
      {"one value too many", 13, 1, 2, 1},
      {"start byte past the fit", 12, 1, 2, 2},
      {"no columns", 0, 4, 2, 1},
      {"start byte 0", 2, 2, 2, 0},
      {"no such value size", 2, 2, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BinaryDataLayout l;
    l.nx = c.nx;
    l.ny = c.ny;
    l.value_size = c.size;
    l.start_byte = c.start_byte;
    const BinaryDecoded r = binary_codec_read(path, l, 16, 4);
    EXPECT_EQ(r.status, st_good_value);
    // A refusal gives 5 with a good status, and the size and all 64 elements keep their start
    // values, so the caller's image survives.
    EXPECT_EQ(r.retstat, 5);
    EXPECT_EQ(r.nx, -1);
    EXPECT_EQ(r.ny, -1);
    EXPECT_EQ(r.data, std::vector<float>(64, -99.0f));
  }
  // Exactly the file's size is accepted.
  BinaryDataLayout l;
  l.nx = 11;
  l.ny = 1;
  // Two bytes passed over and 11 * 2 bytes of data make exactly 24. value_size keeps its default,
  // which the result shows to be 2: the bytes 01 01 give 257 in either order.
  l.start_byte = 3;
  const BinaryDecoded r = binary_codec_read(path, l, 16, 4);
  EXPECT_EQ(r.retstat, 0);
  EXPECT_EQ(r.data[10], 257.0f);
}

}  // namespace
