// The 2-D text codec called directly, without questions: the writer's known
// bytes, its output read back by the value scan, the line reader, and a bad
// region refused with nothing written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/ascii_2d.h"
#include "services/status.h"

namespace {

// Checks the 2-D text codec's writer, value scan and line reader by direct calls.
// ascii_codec_write runs the writer on a temporary file and reads that file back whole, so a test
// can compare exact bytes together with the two result codes. Known data fixes the layout, a round
// trip sends written values through the scan, and bad regions must leave the file empty. The line
// reader is fed from memory. retstat starts at -7, so a test expecting 0 also shows that the
// writer set it.
struct AsciiWritten {
  int retstat = -7, status = st_good_value;
  std::string bytes;
};

AsciiWritten ascii_codec_write(const std::vector<float>& data, int xmaxdat, int ymaxdat, int xs,
                               int ys, int xe, int ye, bool integers) {
  AsciiWritten w;
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  fio_write_2dascii(file, xmaxdat, ymaxdat, xs, ys, xe, ye, data.data(), integers, w.retstat,
                    w.status);
  // The writer leaves the stream at its end; without the rewind the loop below would read nothing.
  std::rewind(file);
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) w.bytes.append(chunk, n);
  std::fclose(file);
  return w;
}

// The counts are those of the region, not of the array: columns 2..4 give 3 and rows 1..2 give 2.
const std::string ascii_codec_head =
    "(ROQ)^2 2-D text output of image region:\n"
    "Number of pixels in X direction =          3\n"
    "Number of pixels in Y direction =          2\n"
    "X starting pixel of ROI =          2\n"
    "Y starting pixel of ROI =          1\n"
    "ROI pixel values follow (X-direction changing fastest, bottom left first):\n";

TEST(Ascii2dCodec, KnownBytesOfIntegersAndReals) {
  // 4 x 3 array, region columns 2..4 of rows 1..2.
  const std::vector<float> data = {9, 1.5f, -2.5f, 3, 9, 1e9f, NAN, -7.25f, 9, 9, 9, 9};
  const AsciiWritten i = ascii_codec_write(data, 4, 3, 2, 1, 4, 2, true);
  EXPECT_EQ(i.status, st_good_value);
  EXPECT_EQ(i.retstat, 0);
  // Each integer takes eight places and halves round away from zero: 1.5 gives 2, -2.5 gives -3.
  // 1e9 does not fit and NAN has no integer, so each becomes eight stars, 16 in a row.
  EXPECT_EQ(i.bytes, ascii_codec_head + "       2      -3       3" + std::string(16, '*') + "      -7\n");
  const AsciiWritten r = ascii_codec_write(data, 4, 3, 2, 1, 4, 2, false);
  EXPECT_EQ(r.retstat, 0);
  // Reals take 15 places, four to a line, so lines do not follow the region's rows of three.
  EXPECT_EQ(r.bytes, ascii_codec_head +
                         "  1.5000000E+00 -2.5000000E+00  3.0000000E+00  1.0000000E+09\n"
                         "            NAN -7.2500000E+00\n");
}

TEST(Ascii2dCodec, WrittenValuesReadBack) {
  constexpr int nx = 23, ny = 5;
  std::vector<float> data(nx * ny);
  // Whole numbers from -40 to 60, so rounding to integers loses nothing and both forms must read
  // back exactly; k = 3 gives 111 % 101 - 40 = -30.
  for (int k = 0; k < nx * ny; ++k) data[k] = static_cast<float>(k * 37 % 101) - 40.0f;
  for (const bool integers : {true, false}) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    int retstat = -7, status = st_good_value;
    fio_write_2dascii(file, nx, ny, 1, 1, nx, ny, data.data(), integers, retstat, status);
    ASSERT_EQ(retstat, 0);
    std::rewind(file);
    std::vector<float> back;
    // The 6 skips the six heading lines.
    EXPECT_EQ(fio_2dascii_values(file, nx, ny, 6, nx, ny, back, status), 0);
    std::fclose(file);
    EXPECT_EQ(back, data) << integers;
  }
}

TEST(Ascii2dCodec, BadRegionWritesNothing) {
  const std::vector<float> data(6, 1.0f);
  struct Case {
    int xs, ys, xe, ye, code;
  };
  // In a 3 x 2 array, a start below 1, an end past the array or a start after its end is refused:
  // code 5 for X, 6 for Y.
  for (const Case& c : {Case{0, 1, 2, 2, st_mod_fio + 5}, Case{1, 1, 4, 2, st_mod_fio + 5},
                        Case{2, 1, 1, 2, st_mod_fio + 5}, Case{1, 2, 3, 1, st_mod_fio + 6},
                        Case{1, 1, 3, 3, st_mod_fio + 6}}) {
    const AsciiWritten w = ascii_codec_write(data, 3, 2, c.xs, c.ys, c.xe, c.ye, true);
    EXPECT_EQ(w.status, c.code) << c.xs << c.ys << c.xe << c.ye;
    EXPECT_EQ(w.bytes, "");
  }
}

TEST(Ascii2dCodec, LineReaderTakesAnyLineEndAndLength) {
  const std::string long_line(10000, 'x');
  std::string text = "one\r\n\ntwo\n" + long_line + "\nlast";
  std::FILE* file = fmemopen(text.data(), text.size(), "r");
  ASSERT_NE(file, nullptr);
  FioLineReader lines(file);
  std::vector<std::string> got;
  for (std::string_view line; lines.next(line);) got.emplace_back(line);
  std::fclose(file);
  EXPECT_EQ(got, (std::vector<std::string>{"one", "", "two", long_line, "last"}));
  // The empty line counts, and the call that finds the end does not.
  EXPECT_EQ(lines.number(), 5);
  EXPECT_FALSE(lines.failed());
}

}  // namespace
