// The "DENZO MAR FORMAT" codec called directly, without questions: the
// header record and the scaled pixels, top row first, in either byte order,
// and a header record too short refused with nothing written.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/denzo_output.h"
#include "formats/dialogues/format_writers.h"
#include "services/status.h"
#include "services/text_files.h"
#include "tests/support/capture.h"

namespace {

struct DenzoWritten {
  int header = -7, image = -7, status = st_good_value;
  std::string bytes;
};

DenzoWritten denzo_codec_write(const std::vector<float>& data, int xmaxdat, int ymaxdat, int xs,
                               int ys, int xe, int ye, int record_length, bool big_endian,
                               float lower, float upper) {
  ScratchDir dir;
  std::string path = dir.file("d.cor");
  DenzoWritten w;
  int opened = 1;
  io_open_asciifile(false, "WRITE", fio_unit_denzo, path, opened, w.status);
  EXPECT_EQ(opened, 0);
  fio_write_denzo_header(fio_unit_denzo, xe - xs + 1, ye - ys + 1, record_length, big_endian,
                         w.header, w.status);
  if (w.header == 0)
    fio_write_denzo_image(fio_unit_denzo, xmaxdat, ymaxdat, xs, ys, xe, ye, data.data(),
                          record_length, big_endian, lower, upper, w.image, w.status);
  io_close_unit(fio_unit_denzo);
  w.bytes = read_bytes(path);
  return w;
}

std::uint32_t denzo_codec_number(const std::string& b, std::size_t at, int n, bool big) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    const auto byte = static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    v |= static_cast<std::uint32_t>(byte) << (8 * (big ? n - 1 - i : i));
  }
  return v;
}

TEST(DenzoCodec, HeaderAndPixelsTopRowFirst) {
  // 4 x 3 array; region columns 2..4 of rows 1..2 (row 1 the bottom).
  const std::vector<float> data = {9, 1, 2.5f, 70000, 9, -4, 65535, 3, 9, 9, 9, 9};
  for (const bool big : {true, false}) {
    const DenzoWritten w = denzo_codec_write(data, 4, 3, 2, 1, 4, 2, 130, big, 0.0f, 65535.0f);
    ASSERT_EQ(w.status, st_good_value);
    ASSERT_EQ(w.header, 0);
    ASSERT_EQ(w.image, 0);
    ASSERT_EQ(w.bytes.size(), 260u);  // the header record, then one record of pixels
    EXPECT_EQ(denzo_codec_number(w.bytes, 0, 4, big), 3u);
    EXPECT_EQ(denzo_codec_number(w.bytes, 4, 4, big), 2u);
    EXPECT_EQ(w.bytes.substr(8, 92), std::string(92, '\0'));
    EXPECT_EQ(w.bytes.substr(100, 24), "**-***-*** **:**:**.**  ");
    EXPECT_EQ(w.bytes.substr(124, 6), std::string(6, '\0'));
    // Top row (row 2) first: -4 limited to 0, 65535, 3; then 1, 2.5 -> 3, 70000 limited.
    const std::uint32_t expected[6] = {0, 65535, 3, 1, 3, 65535};
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(denzo_codec_number(w.bytes, 130 + 2 * static_cast<std::size_t>(k), 2, big),
                expected[k])
          << k << " " << big;
    EXPECT_EQ(w.bytes.substr(142), std::string(118, '\0'));
  }
}

TEST(DenzoCodec, ScalingRangeFillsTheIntegers) {
  const std::vector<float> data = {-10, 0, 10};
  const DenzoWritten w = denzo_codec_write(data, 3, 1, 1, 1, 3, 1, 124, true, -10.0f, 10.0f);
  ASSERT_EQ(w.image, 0);
  EXPECT_EQ(denzo_codec_number(w.bytes, 124, 2, true), 0u);
  EXPECT_EQ(denzo_codec_number(w.bytes, 126, 2, true), 32768u);
  EXPECT_EQ(denzo_codec_number(w.bytes, 128, 2, true), 65535u);
}

TEST(DenzoCodec, RecordTooShortForTheHeaderWritesNothing) {
  const std::vector<float> data(4, 1.0f);
  for (const int length : {0, 123, 12001}) {
    const DenzoWritten w = denzo_codec_write(data, 2, 2, 1, 1, 2, 2, length, true, 0.0f, 1.0f);
    EXPECT_EQ(w.header, 1) << length;
    EXPECT_EQ(w.status, st_good_value) << length;
    EXPECT_EQ(w.bytes, "") << length;
  }
}

}  // namespace

// The writers' entry points refuse a region outside the array before any
// question or file: before, the DENZO writer left a header-only file and the
// BSL writer read beyond the array.
TEST(DenzoCodec, WritersRefuseABadRegionBeforeAsking) {
  const std::vector<float> data(6, 1.0f);
  struct Case {
    int xs, ys, xe, ye, code;
  };
  const auto region = [&](const Case& c) {
    return FioWriteView{.xmaxdat = 3, .ymaxdat = 2, .xstrelm = c.xs, .ystrelm = c.ys,
                        .xendelm = c.xe, .yendelm = c.ye, .data = data.data()};
  };
  for (const Case& c : {Case{1, 1, 4, 2, st_mod_fio + 5}, Case{1, 0, 3, 2, st_mod_fio + 6}}) {
    int retstat = -7, status = st_good_value;
    const std::string out = capture_stdout([&] {
      fio_out_mar(false, "in.img", region(c), retstat, status);
    });
    EXPECT_EQ(status, c.code);
    EXPECT_EQ(out, "");
    retstat = -7;
    status = st_good_value;
    const std::string bsl = capture_stdout([&] {
      FioWriteView view = region(c);
      view.title = "t";
      view.xlabel = "x";
      view.ylabel = "y";
      view.zlabel = "z";
      fio_out_bsl(false, "in.img", view, retstat, status);
    });
    EXPECT_EQ(status, c.code);
    EXPECT_EQ(bsl, "");
  }
}
