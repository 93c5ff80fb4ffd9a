// The TIFF writer called directly, without questions: the bytes of a small
// 8-bit image (header, the entries a reader needs, pixels top row first,
// scaling, padding to whole records) and its refusals.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/tiff_writer.h"
#include "services/status.h"

namespace {

// Calls the TIFF writer on tiny arrays and checks the file it leaves byte by byte, or that it
// leaves none. The written file is read back whole into a string. One helper decodes an unsigned
// number at an offset, taking the byte order from the file's first byte, and the other uses it to
// walk the first directory to a tag's value. The helpers check no bounds, so the tests assert the
// file size before they look up entries. The writer reports through two values, `status` and
// `retstat`, and the refusal test meets both.
std::uint32_t tiff_codec_number(const std::string& b, std::size_t at, int n) {
  const bool big = b[0] == 'M';
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    const auto byte = static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    v |= static_cast<std::uint32_t>(byte) << (8 * (big ? n - 1 - i : i));
  }
  return v;
}

// The value of the directory entry of `tag` (a short or a long).
std::uint32_t tiff_codec_entry(const std::string& b, int tag) {
  // Bytes 4 to 7 of the header hold the directory's offset. The directory is a 2-byte count
  // followed by entries of 12 bytes: tag at 0, type at 2, count at 4, value at 8.
  const std::uint32_t first = tiff_codec_number(b, 4, 4);
  const std::uint32_t count = tiff_codec_number(b, first, 2);
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::size_t at = first + 2 + 12 * k;
    if (tiff_codec_number(b, at, 2) != static_cast<std::uint32_t>(tag)) continue;
    // Type 3 is a short, which sits in the first two bytes of the 4-byte value field. Reading four
    // bytes in a big-endian file would turn 8 into 0x00080000.
    return tiff_codec_number(b, at + 8, tiff_codec_number(b, at + 2, 2) == 3 ? 2 : 4);
  }
  // A missing tag gives a value no test expects, so its check fails instead of passing on a
  // plausible 0.
  return 0xffffffffu;
}

TEST(TiffWriterCodec, BytesOfASmallScaledImage) {
  ScratchDir dir;
  const std::string path = dir.file("k.tif");
  // 3 x 2 array, region columns 2..3 of both rows; row 1 is the bottom.
  const std::vector<float> data = {9, 0, 10, 9, 20, -5};
  int retstat = -1, status = st_good_value;
  // Columns 2..3 give 0, 10 from row 1 and 20, -5 from row 2; the 9s lie outside and must not
  // appear. The scale 0..20 maps to 0..255, so 10 becomes 127.5, rounded to 128, and -5 is clipped
  // to 0.
  fio_write_tiff_file(path, 3, 2, 2, 1, 3, 2, data.data(), "A title", 1e-4f, 1e-4f, 8, 0.0f,
                      20.0f, retstat, status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_EQ(retstat, 0);
  const std::string b = read_bytes(path);
  // The pixels start at byte 512, and their 4 bytes are padded to a second block of 512.
  ASSERT_EQ(b.size(), 1024u);
  const char order = std::endian::native == std::endian::big ? 'M' : 'I';
  EXPECT_EQ(b.substr(0, 2), std::string(2, order));
  EXPECT_EQ(tiff_codec_number(b, 2, 2), 42u);
  EXPECT_EQ(tiff_codec_entry(b, 256), 2u);    // width
  EXPECT_EQ(tiff_codec_entry(b, 257), 2u);    // length
  EXPECT_EQ(tiff_codec_entry(b, 258), 8u);    // bits
  EXPECT_EQ(tiff_codec_entry(b, 259), 1u);    // no compression
  EXPECT_EQ(tiff_codec_entry(b, 273), 512u);  // strip offset
  EXPECT_EQ(tiff_codec_entry(b, 279), 4u);    // strip bytes
  EXPECT_NE(b.find("A title"), std::string::npos);
  // Top row (20 -> 255, -5 -> 0) first, then the bottom (0 -> 0, 10 -> 128).
  EXPECT_EQ(b.substr(512, 4), std::string("\xff\x00\x00\x80", 4));
  EXPECT_EQ(b.substr(516), std::string(508, '\0'));
}

TEST(TiffWriterCodec, RealsAreStoredAsTheyAre) {
  ScratchDir dir;
  const std::string path = dir.file("r.tif");
  const std::vector<float> data = {1.5f, -2.25f};
  int retstat = -1, status = st_good_value;
  // Depth -32 asks for reals. The equal scale limits 0 and 0 must not touch the values, which are
  // compared with the array's own memory; that works since the file has the machine's byte order.
  fio_write_tiff_file(path, 2, 1, 1, 1, 2, 1, data.data(), "", 1e-4f, 1e-4f, -32, 0.0f, 0.0f,
                      retstat, status);
  ASSERT_EQ(retstat, 0);
  const std::string b = read_bytes(path);
  ASSERT_EQ(b.size(), 1024u);
  EXPECT_EQ(tiff_codec_entry(b, 258), 32u);
  EXPECT_EQ(tiff_codec_entry(b, 339), 3u);  // IEEE reals
  EXPECT_EQ(b.substr(512, 8), std::string(reinterpret_cast<const char*>(data.data()), 8));
}

TEST(TiffWriterCodec, RefusalsLeaveNoFile) {
  ScratchDir dir;
  const std::vector<float> data(4, 1.0f);
  struct Case {
    const char* name;
    int xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm;
  };
  const std::vector<Case> cases = {
      {"no columns", 0, 2, 1, 1, 1, 1},
      {"region past the array", 2, 2, 1, 1, 3, 2},
      {"rows out of order", 2, 2, 1, 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string(c.name) + ".tif");
    int retstat = -1, status = st_good_value;
    fio_write_tiff_file(path, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                        data.data(), "", 1e-4f, 1e-4f, 8, 0.0f, 1.0f, retstat, status);
    // Bad dimensions or limits show in `status`, and no file may be left under the name.
    EXPECT_NE(status, st_good_value);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  int retstat = -1, status = st_good_value;
  // The region is valid here, but the directory `none` was not made, so the file cannot be opened;
  // that failure is reported in `retstat`.
  fio_write_tiff_file(dir.file("none/x.tif"), 2, 2, 1, 1, 2, 2, data.data(), "", 1e-4f, 1e-4f, 8,
                      0.0f, 1.0f, retstat, status);
  EXPECT_EQ(retstat, 1);
}

}  // namespace
