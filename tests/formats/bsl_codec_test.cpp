// The BSL/OTOKO codec called directly, without questions: the header file's
// known bytes read back, images of every type decoded from known bytes, the
// writer's image read back, and refusals that leave the array alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/bsl_format.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"

namespace {

struct BslHeaderRead {
  std::vector<FioBslDataSet> sets;
  std::string fault;
  int status = st_good_value;
};

// Opens the file as text, reads every data set the header lists and closes it again. Failures to
// open are EXPECTs, as the function returns a value; fault and status go back unchecked for the
// test to judge.
BslHeaderRead bsl_codec_header(const std::string& path) {
  BslHeaderRead h;
  int opened = 1, stream = 0;
  fio_fileopen(path, "READ_ASCII", opened, stream, h.status);
  EXPECT_EQ(opened, 0);
  fio_in_bslheader(stream, h.sets, h.fault, h.status);
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
  return h;
}

struct BslImageRead {
  // These starting values are not valid results, so an output the reader did not set can be
  // recognised.
  int retstat = -7, status = st_good_value, nx = -1, ny = -1;
  std::vector<float> data;
};

BslImageRead bsl_codec_image(const std::string& path, const FioBslDataSet& set, int image,
                             int xmaxdat, int ymaxdat) {
  BslImageRead r;
  // The array is filled with -99, a value that none of the test images contains, to show which
  // elements the reader wrote.
  r.data.assign(static_cast<std::size_t>(xmaxdat) * ymaxdat, -99.0f);
  int opened = 1, stream = 0;
  fio_fileopen(path, "READ", opened, stream, r.status);
  EXPECT_EQ(opened, 0);
  FioImageView view = array_view(xmaxdat, ymaxdat, nullptr, nullptr, r.data.data());
  // The sizes start at -1 in the view and are copied back after the read, so a refusal that leaves
  // them alone returns -1.
  view.xnumdat = r.nx;
  view.ynumdat = r.ny;
  fio_read_bsl_image(stream, set, image, view, r.retstat, r.status);
  r.nx = view.xnumdat;
  r.ny = view.ynumdat;
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
  return r;
}

// Lets the caller write to a temporary file and returns its bytes. The rewind is needed between
// writing and reading the same stream, and the file disappears when it is closed.
std::string bsl_codec_written(auto write) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  write(file);
  std::rewind(file);
  std::string bytes;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
  std::fclose(file);
  return bytes;
}

TEST(BslCodec, HeaderBytesAndReadBack) {
  ScratchDir dir;
  int retstat = -7, status = st_good_value;
  const std::string bytes = bsl_codec_written([&](std::FILE* f) {
    fio_write_bslheader(f, "A title   ", 3, 2, "B01001.BSL", retstat, status);
  });
  EXPECT_EQ(retstat, 0);
  // The fourth number records the byte order of the machine that wrote the file, 1 for
  // little-endian, so the expected text depends on where the test runs.
  const char* order = std::endian::native == std::endian::big ? "       0" : "       1";
  // The title loses its trailing blanks and the second title line is a single blank. Then come ten
  // numbers of 8 characters each and the name of the data file padded to 80.
  EXPECT_EQ(bytes, "A title\n \n       3       2       1" + std::string(order) +
                       "       0       0       0       0       0       0\n" + "B01001.BSL" +
                       std::string(70, ' ') + "\n");
  write_bytes(dir.file("A01000.BSL"), bytes);
  const BslHeaderRead h = bsl_codec_header(dir.file("A01000.BSL"));
  EXPECT_EQ(h.fault, "");
  ASSERT_EQ(h.sets.size(), 1u);
  EXPECT_EQ(h.sets[0].columns, 3);
  EXPECT_EQ(h.sets[0].rows, 2);
  EXPECT_EQ(h.sets[0].images, 1);
  EXPECT_EQ(h.sets[0].byte_order, std::endian::native == std::endian::big ? 0 : 1);
  EXPECT_EQ(h.sets[0].type, 0);
  EXPECT_EQ(h.sets[0].name, "B01001.BSL");
}

TEST(BslCodec, HeaderFaultsAreNamed) {
  ScratchDir dir;
  struct Case {
    const char* text;
    const char* fault;
    std::size_t sets;
  };
  // The faults follow the order in which the fields are read: columns, rows, the type as fifth
  // number, then the line with the file name. The last case lists two data sets, and the end of
  // the file after a complete set is no fault.
  const Case cases[] = {
      {"t\n \n", "WARNING: Could not input number of X-pixels", 0},
      {"t\n", "WARNING: Could not input number of X-pixels", 0},
      {"t\n \n4\n", "WARNING: Could not input number of Y-pixels", 0},
      {"t\n \n4 5 1 0 x\nD.BSL\n", "WARNING: Could not input data type", 0},
      {"t\n \n4 5 1 0 0\n", "WARNING: Could not input header file information.", 0},
      {"t\n \n4 5 1 0 0\nD1.BSL\n2 2 3 1 4\nD2.BSL\n", "", 2},
  };
  for (const Case& c : cases) {
    write_bytes(dir.file("h.BSL"), c.text);
    const BslHeaderRead h = bsl_codec_header(dir.file("h.BSL"));
    EXPECT_EQ(h.fault, c.fault) << c.text;
    EXPECT_EQ(h.sets.size(), c.sets) << c.text;
  }
}

// The second of two 2 x 2 images in either byte order, of every type.
TEST(BslCodec, KnownBytesOfEveryType) {
  ScratchDir dir;
  const std::string path = dir.file("D.BSL");
  struct Case {
    int byte_order, type;
    std::string image2;  // the bytes of the second of two 2 x 2 images
    std::vector<float> values;
  };
  // Shifting the bits out from the top gives the high byte first on any machine, so the expected
  // bytes do not depend on the one running the test.
  const auto be_real = [](float v) {
    std::uint32_t u = 0;
    std::memcpy(&u, &v, 4);
    return std::string{static_cast<char>(u >> 24), static_cast<char>(u >> 16),
                       static_cast<char>(u >> 8), static_cast<char>(u)};
  };
  // The length is given because the literal contains zero bytes, the first of which would
  // otherwise end the string.
  const std::string i2_be("\x00\x01\xff\xfe\x80\x00\x7f\xff", 8);
  const std::string i2_le("\x01\x00\xfe\xff\x00\x80\xff\x7f", 8);
  const std::string r4_be = be_real(1.5f) + be_real(-2.0f) + be_real(1e20f) + be_real(0.25f);
  std::string r4_le = r4_be;
  for (std::size_t k = 0; k < r4_le.size(); k += 4)
    std::reverse(r4_le.begin() + static_cast<std::ptrdiff_t>(k),
                 r4_le.begin() + static_cast<std::ptrdiff_t>(k + 4));
  // Types 3 and 4 read the same bytes as signed and unsigned, so FF FE is -2 in one and 65534 in
  // the other. Type 0 holds 4-byte reals.
  const Case cases[] = {
      {0, 3, i2_be, {1, -2, -32768, 32767}},   {1, 3, i2_le, {1, -2, -32768, 32767}},
      {0, 4, i2_be, {1, 65534, 32768, 32767}}, {1, 4, i2_le, {1, 65534, 32768, 32767}},
      {0, 0, r4_be, {1.5f, -2.0f, 1e20f, 0.25f}}, {1, 0, r4_le, {1.5f, -2.0f, 1e20f, 0.25f}},
  };
  for (const Case& c : cases) {
    // The first image is filled with 0x55 and has the size of the second, so a wrong offset would
    // bring in values that do not match.
    write_bytes(path, std::string(c.image2.size(), '\x55') + c.image2);
    const FioBslDataSet set{2, 2, 2, c.byte_order, c.type, "D.BSL"};
    const BslImageRead r = bsl_codec_image(path, set, 2, 3, 3);
    ASSERT_EQ(r.retstat, 0) << c.type << c.byte_order;
    EXPECT_EQ(r.nx, 2);
    EXPECT_EQ(r.ny, 2);
    // The array is 3 wide and the image 2, so the second image row starts at element 3, and
    // element 2 must keep its fill value.
    EXPECT_EQ((std::vector<float>{r.data[0], r.data[1], r.data[3], r.data[4]}), c.values)
        << c.type << " " << c.byte_order;
    EXPECT_EQ(r.data[2], -99.0f);
  }
}

TEST(BslCodec, WrittenImageReadsBack) {
  ScratchDir dir;
  // 4 x 3 array, region columns 2..3 of rows 2..3.
  const std::vector<float> data = {0, 0, 0, 0, 0, 1.5f, -2, 0, 0, 3e7f, 4, 0};
  int retstat = -7, status = st_good_value;
  const std::string bytes = bsl_codec_written([&](std::FILE* f) {
    fio_write_bsl_image(f, 4, 3, 2, 2, 3, 3, data.data(), retstat, status);
  });
  ASSERT_EQ(retstat, 0);
  // Four reals of 4 bytes: the data file holds only the region, with no header or padding.
  ASSERT_EQ(bytes.size(), 16u);
  write_bytes(dir.file("D.BSL"), bytes);
  // The image is written in the byte order of the machine, so the set used to read it must declare
  // the same.
  const FioBslDataSet set{2, 2, 1, std::endian::native == std::endian::big ? 0 : 1, 0, "D.BSL"};
  const BslImageRead r = bsl_codec_image(dir.file("D.BSL"), set, 1, 2, 2);
  ASSERT_EQ(r.retstat, 0);
  EXPECT_EQ(r.data, (std::vector<float>{1.5f, -2, 3e7f, 4}));
}

TEST(BslCodec, RefusalsLeaveTheArray) {
  ScratchDir dir;
  const std::string path = dir.file("D.BSL");
  // That makes 23 bytes where three images of 8 need 24, so only the last image is incomplete.
  write_bytes(path, std::string(8 * 3 - 1, '\x01'));  // three 2 x 2 2-byte images, one short
  struct Case {
    const char* name;
    FioBslDataSet set;
    int image, retstat;
  };
  // A short file and a request that makes no sense have different return values. In the second
  // case an image takes 2 * 3 * 2 = 12 bytes, so the second one needs 24 and the file is one
  // short.
  const Case cases[] = {
      {"short", {2, 2, 3, 0, 3, "D.BSL"}, 3, fio_bsl_short},
      {"longer image claimed", {2, 3, 2, 0, 4, "D.BSL"}, 2, fio_bsl_short},
      {"type", {2, 2, 3, 0, 1, "D.BSL"}, 1, fio_bsl_unreadable},
      {"image beyond", {2, 2, 2, 0, 3, "D.BSL"}, 3, fio_bsl_unreadable},
      {"image 0", {2, 2, 2, 0, 3, "D.BSL"}, 0, fio_bsl_unreadable},
      {"no columns", {0, 2, 2, 0, 3, "D.BSL"}, 1, fio_bsl_unreadable},
  };
  for (const Case& c : cases) {
    const BslImageRead r = bsl_codec_image(path, c.set, c.image, 3, 3);
    EXPECT_EQ(r.retstat, c.retstat) << c.name;
    EXPECT_EQ(r.status, st_good_value) << c.name;
    EXPECT_EQ(r.nx, -1) << c.name;
    EXPECT_EQ(r.data, std::vector<float>(9, -99.0f)) << c.name;
  }
  // The writer refuses a region outside the array before writing.
  const std::vector<float> data(6, 1.0f);
  int retstat = -7, status = st_good_value;
  const std::string bytes = bsl_codec_written([&](std::FILE* f) {
    fio_write_bsl_image(f, 3, 2, 1, 1, 3, 3, data.data(), retstat, status);
  });
  // Row 3 of a 2-row array is refused through the status, and the empty output shows that no byte
  // went out first.
  EXPECT_EQ(status, st_mod_fio + 6);
  EXPECT_EQ(bytes, "");
}

}  // namespace
