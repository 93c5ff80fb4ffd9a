// The predictive Huffman coder: round trips for every predictor, the code
// construction, and damaged files refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/huffman_coder.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"

namespace {

// Files in a directory of this process's own: test runs of other builds on
// the same machine use the same names.
std::string scratch(const char* name) {
  // Static, so the directory is made on the first call and shared by the tests of this process.
  // Each test uses a file name of its own.
  static const ScratchDir dir;
  return dir.file(name);
}

// Codes the whole image into a file; the coder's result.
int encode(const std::string& path, int mode, int predictor, int nx, int ny,
           const std::vector<std::uint16_t>& image, std::vector<int>& lengths,
           std::vector<int>& codes) {
  // opened starts at 1 so that the 0 checked below must come from the call.
  int opened = 1, stream = 0, status = st_good_value;
  fio_fileopen(path, "WRITE", opened, stream, status);
  EXPECT_EQ(opened, 0);
  int result = -1;
  // The symbols run from -127 to 127 and the region is the whole image. In mode 0 the call fills
  // lengths and codes; in mode 1 it uses those left by an earlier call, which is why the caller
  // owns them.
  fio_out_2di2c(2, mode, predictor, -127, 127, nx, ny, 1, 1, nx, ny, image.data(),
                lengths.data(), codes.data(), result);
  int closed = 0;
  // The stream is closed before returning, because callers read the file back straight away.
  fio_fileclosec(fio_output_stream, closed);
  return result;
}

int decode(const std::string& path, int xmaxdat, int ymaxdat, int& nx, int& ny,
           std::vector<std::uint16_t>& image) {
  int opened = 1, stream = 0, status = st_good_value;
  fio_fileopen(path, "READ", opened, stream, status);
  EXPECT_EQ(opened, 0);
  // Filling with 0xABCD marks the pixels that the decoder does not touch. The array may be larger
  // than the image, whose size comes back in nx and ny.
  image.assign(static_cast<std::size_t>(xmaxdat) * ymaxdat, 0xABCD);
  int result = -1;
  fio_in_2di2c(1, xmaxdat, ymaxdat, nx, ny, image.data(), result);
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
  return result;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void lay(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before decode opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Image {
  const char* name;
  int nx, ny;
  std::vector<std::uint16_t> values;
};

// Images chosen for the edges of the coder: residuals too large for the table, a single symbol,
// and sizes with no left or no upper neighbour.
std::vector<Image> images() {
  // The fixed seed gives the same images on every run.
  std::mt19937 random(7);
  std::vector<Image> list;
  Image noisy{"noisy", 37, 23, {}};
  for (int i = 0; i < 37 * 23; ++i)
    noisy.values.push_back(static_cast<std::uint16_t>(random() & 0xFFFF));
  list.push_back(noisy);
  // Neighbours along a row differ by 20 plus or minus 8, which stays within the symbol range of
  // -127 to 127.
  Image smooth{"smooth with noise", 40, 30, {}};
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      smooth.values.push_back(static_cast<std::uint16_t>(1000 + 20 * x + 7 * y + random() % 9));
  list.push_back(smooth);
  // Every residual is 0, the first pixel's included, so the code has just one symbol and must
  // still get a usable length.
  list.push_back({"constant zeros", 16, 9, std::vector<std::uint16_t>(16 * 9, 0)});
  list.push_back({"constant 500", 5, 4, std::vector<std::uint16_t>(20, 500)});
  Image column{"one pixel wide", 1, 50, {}};
  // The values pass 16 bits near the end: i = 48 gives 66816, which wraps to 1280 and makes a
  // large downward step.
  for (int i = 0; i < 50; ++i) column.values.push_back(static_cast<std::uint16_t>(i * i * 29));
  list.push_back(column);
  Image row{"one row", 33, 1, {}};
  for (int i = 0; i < 33; ++i) row.values.push_back(static_cast<std::uint16_t>(65535 - i * 3));
  list.push_back(row);
  list.push_back({"single pixel", 1, 1, {65535}});
  // Steps of up to 65535 either way do not fit a signed 16-bit residual, so they test the long
  // form of the escape.
  Image extremes{"extremes side by side", 6, 3, {0, 65535, 0, 65535, 1, 65534,
                                                 65535, 0, 32768, 0, 40000, 0,
                                                 0, 0, 65535, 65535, 128, 127}};
  list.push_back(extremes);
  return list;
}

TEST(HuffmanCoder, EveryPredictorRoundTripsEveryImage) {
  const std::string path = scratch("round_trip.huf");
  for (const Image& image : images()) {
    for (int predictor = 1; predictor <= 4; ++predictor) {
      SCOPED_TRACE(std::string(image.name) + ", predictor " + std::to_string(predictor));
      std::vector<int> lengths(fio_huffman_table_size), codes(fio_huffman_table_size);
      ASSERT_EQ(encode(path, 0, predictor, image.nx, image.ny, image.values, lengths, codes), 0);
      // Read into larger arrays: rows land at the array's own stride.
      const int xmaxdat = image.nx + 3, ymaxdat = image.ny + 2;
      int nx = 0, ny = 0;
      std::vector<std::uint16_t> back;
      ASSERT_EQ(decode(path, xmaxdat, ymaxdat, nx, ny, back), 0);
      ASSERT_EQ(nx, image.nx);
      ASSERT_EQ(ny, image.ny);
      // The two indices differ on purpose: the decoded rows are xmaxdat apart and the original
      // rows nx apart.
      for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
          ASSERT_EQ(back[y * xmaxdat + x], image.values[y * nx + x]) << x << "," << y;
      // This is the element just right of the first row. It exists because the array is three
      // columns wider than the image.
      EXPECT_EQ(back[nx], 0xABCD) << "nothing is stored beside the image";
    }
  }
}

TEST(HuffmanCoder, ModeOneReusesTheCodeAndRefusesSymbolsWithoutOne) {
  const std::string path = scratch("mode1.huf");
  std::vector<int> lengths(fio_huffman_table_size), codes(fio_huffman_table_size);
  // Predictor 1 takes the left neighbour, or the pixel above at the start of a row. The symbols
  // here are 10, 1, 1, 1, 0, 1, 1, 1, so only 10, 1 and 0 get a code.
  const std::vector<std::uint16_t> ramp = {10, 11, 12, 13, 10, 11, 12, 13};
  ASSERT_EQ(encode(path, 0, 1, 4, 2, ramp, lengths, codes), 0);
  // Its symbols are 10, 0 and then six times 1, all of which have a code from the first image.
  const std::vector<std::uint16_t> shifted = {10, 10, 11, 12, 11, 12, 13, 14};
  ASSERT_EQ(encode(path, 1, 1, 4, 2, shifted, lengths, codes), 0);
  int nx = 0, ny = 0;
  std::vector<std::uint16_t> back;
  ASSERT_EQ(decode(path, 4, 2, nx, ny, back), 0);
  EXPECT_EQ(back, shifted);
  // A step of 5 never occurred when the code was built.
  const std::vector<std::uint16_t> jump = {10, 15, 20, 25, 30, 35, 40, 45};
  EXPECT_EQ(encode(path, 1, 1, 4, 2, jump, lengths, codes), fio_huff_no_code);
  // Opening for writing had emptied the file, so a size of 0 shows that the symbols were checked
  // before the first byte was written.
  EXPECT_EQ(slurp(path).size(), 0u) << "nothing is written for a refused image";
  // Without any code at all mode 1 is refused too.
  std::vector<int> none(fio_huffman_table_size, 0);
  EXPECT_EQ(encode(path, 1, 1, 4, 2, ramp, none, codes), fio_huff_no_code);
}

TEST(HuffmanCoder, TiesGoToTheFirstEntryAndEscapesCarryTheValue) {
  // 2 x 2 of 100, 101 / 102, 103 with predictor 1: symbols 100, 1, 2, 1.
  const std::string path = scratch("ties.huf");
  std::vector<int> lengths(fio_huffman_table_size), codes(fio_huffman_table_size);
  ASSERT_EQ(encode(path, 0, 1, 2, 2, {100, 101, 102, 103}, lengths, codes), 0);
  // Entry 0 is the escape and residual r sits at entry r + 128, so -127 to 127 fill entries 1 to
  // 255.
  const int entry_of = 128;  // entry of residual 0
  EXPECT_EQ(lengths[0], 0) << "no escape needed";
  // Counts: 1 -> 2, 2 -> 1, 100 -> 1. Pairs: (2, 100) then (1, merged):
  // residual 1 gets "0", residual 2 "10"... built from the last pair back.
  EXPECT_EQ(lengths[entry_of + 1], 1);
  EXPECT_EQ(lengths[entry_of + 2], 2);
  EXPECT_EQ(lengths[entry_of + 100], 2);
  const std::string file = slurp(path);
  // 1304 bytes of header and tables come before the bit stream. The four symbols take 2 + 1 + 2 +
  // 1 = 6 bits, which fill one byte.
  ASSERT_EQ(file.size(), 1304u + 1u);
  // Header words are big-endian.
  EXPECT_EQ(file.substr(0, 8), std::string("\0\0\0\2\0\0\0\2", 8));
  // The word at byte 16 is the smallest symbol, -127 in two's complement.
  EXPECT_EQ(file.substr(16, 4), std::string("\xFF\xFF\xFF\x81", 4));

  // A first pixel of 1000 and a step of -40000 are escapes.
  ASSERT_EQ(encode(path, 0, 1, 2, 1, {1000, 1000}, lengths, codes), 0);
  EXPECT_EQ(lengths[0], 1);
  const std::vector<std::uint16_t> big = {45000, 5000};
  ASSERT_EQ(encode(path, 0, 1, 2, 1, big, lengths, codes), 0);
  // Two escapes, the only symbol, so of a 1-bit code: each then 0x8000 and
  // the 32-bit value (45000 and -40000 lie outside 16 bits).
  const std::string two = slurp(path);
  // Two escapes of 49 bits make 98 bits, rounded up to 13 bytes.
  EXPECT_EQ(two.size(), 1304u + (2 * (1 + 16 + 32) + 7) / 8);
  int nx = 0, ny = 0;
  std::vector<std::uint16_t> back;
  ASSERT_EQ(decode(path, 2, 1, nx, ny, back), 0);
  EXPECT_EQ(back, big);
}

TEST(HuffmanCoder, ThreeLeavesOfFiveFiveAndOne) {
  // Residual symbols 0 (x5), 1 (x5), 2 (x1) in table order; the first
  // pixel's value is 0 so that it counts as residual 0.
  std::vector<std::uint16_t> image = {0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 7};
  const std::string path = scratch("three.huf");
  std::vector<int> lengths(fio_huffman_table_size), codes(fio_huffman_table_size);
  // The tie decides the code. Residual 2 (once) is first paired with residual 0, the earlier of
  // the two that occur five times, and the pair of weight 6 then joins residual 1. That gives 00
  // for 0, 01 for 2 and 1 for residual 1.
  ASSERT_EQ(encode(path, 0, 1, 11, 1, image, lengths, codes), 0);
  EXPECT_EQ(lengths[128], 2);
  EXPECT_EQ(codes[128], 0);
  EXPECT_EQ(lengths[130], 2);
  EXPECT_EQ(codes[130], 1);
  EXPECT_EQ(lengths[129], 1);
  EXPECT_EQ(codes[129], 1);
}

TEST(HuffmanCoder, DamagedFilesAreRefused) {
  const std::string path = scratch("damaged.huf");
  std::vector<int> lengths(fio_huffman_table_size), codes(fio_huffman_table_size);
  std::vector<std::uint16_t> image(12 * 10);
  // The product passes 65535 from i = 68 on and wraps, so the image has large steps both up and
  // down.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint16_t>(i * 977);
  ASSERT_EQ(encode(path, 0, 3, 12, 10, image, lengths, codes), 0);
  const std::string good = slurp(path);
  // Takes the bytes by value, so good stays intact for the next case. The word is written with its
  // highest byte first, as the header has it.
  auto set_word = [](std::string bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (24 - 8 * i));
    return bytes;
  };
  std::string no_codes = good;
  // Bytes 24 to 279 hold the code lengths of the 256 entries, and a length of 0 means that the
  // entry has no code.
  for (int e = 0; e < 256; ++e) no_codes[24 + e] = 0;
  std::string long_length = good;
  long_length[24] = 40;
  std::string flipped = good;
  // Only the bit stream after byte 1304 is inverted, so the header and tables pass their checks
  // and the decoder really runs on wrong bits.
  for (std::size_t i = 1304; i < flipped.size(); ++i) flipped[i] = static_cast<char>(~flipped[i]);
  // The words changed are the width at byte 0, the predictor at 12 and the largest symbol at 20.
  // 0xFFFFFFF0 reads as -16, and 0xFFFFFF00 as -256, below the smallest symbol. The files cut
  // short here all give fio_huff_bad_y_region, while an image too wide or too tall for the array
  // gives fio_huff_bad_x_region.
  const struct {
    const char* name;
    std::string bytes;
    int xmaxdat, ymaxdat;
    int expected;
  } cases[] = {
      {"empty file", "", 20, 20, fio_huff_bad_y_region},
      {"header cut short", good.substr(0, 20), 20, 20, fio_huff_bad_y_region},
      {"table cut short", good.substr(0, 600), 20, 20, fio_huff_bad_y_region},
      {"bit stream cut short", good.substr(0, good.size() - 20), 20, 20, fio_huff_bad_y_region},
      {"image wider than the array", good, 11, 20, fio_huff_bad_x_region},
      {"image taller than the array", good, 20, 9, fio_huff_bad_x_region},
      {"negative width", set_word(good, 0, 0xFFFFFFF0u), 20, 20, fio_huff_bad_x_region},
      {"predictor 7", set_word(good, 12, 7), 20, 20, fio_huff_bad_stream},
      {"symbol range reversed", set_word(good, 20, 0xFFFFFF00u), 20, 20, fio_huff_table_size},
      {"no code at all", no_codes, 20, 20, fio_huff_table_size},
      {"code longer than 32 bits", long_length, 20, 20, fio_huff_table_size},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lay(path, c.bytes);
    int nx = 0, ny = 0;
    std::vector<std::uint16_t> back;
    EXPECT_EQ(decode(path, c.xmaxdat, c.ymaxdat, nx, ny, back), c.expected);
  }
  // Inverted bits decode to something or are refused, but never overrun.
  lay(path, flipped);
  int nx = 0, ny = 0;
  std::vector<std::uint16_t> back;
  // The array is exactly 12 x 10, so one pixel too many would fall beyond its end.
  decode(path, 12, 10, nx, ny, back);
}

TEST(HuffmanCoder, BadArgumentsWriteNothing) {
  const std::string path = scratch("arguments.huf");
  std::vector<int> lengths(fio_huffman_table_size), codes(fio_huffman_table_size);
  const std::vector<std::uint16_t> image(4, 1);
  // Each row spoils one thing and leaves the rest valid, so the expected result has a single
  // cause. The range -300 to 300 needs 601 entries, more than the table has; the X region ends at
  // column 3 of a 2-column image.
  const struct {
    const char* name;
    int mode, predictor, min_symbol, max_symbol, xs, ys, xe, ye, expected;
  } cases[] = {
      {"mode 2", 2, 1, -127, 127, 1, 1, 2, 2, fio_huff_bad_mode},
      {"predictor 0", 0, 0, -127, 127, 1, 1, 2, 2, fio_huff_bad_mode},
      {"range reversed", 0, 1, 5, 4, 1, 1, 2, 2, fio_huff_bad_symbols},
      {"table too large", 0, 1, -300, 300, 1, 1, 2, 2, fio_huff_table_size},
      {"X region outside", 0, 1, -127, 127, 1, 1, 3, 2, fio_huff_bad_x_region},
      {"Y region reversed", 0, 1, -127, 127, 1, 2, 2, 1, fio_huff_bad_y_region},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int opened = 1, stream = 0, status = st_good_value;
    fio_fileopen(path, "WRITE", opened, stream, status);
    // Starts at 0, the value for success, so the expected code must have been set by the call.
    int result = 0;
    fio_out_2di2c(2, c.mode, c.predictor, c.min_symbol, c.max_symbol, 2, 2, c.xs, c.ys, c.xe,
                  c.ye, image.data(), lengths.data(), codes.data(), result);
    int closed = 0;
    fio_fileclosec(fio_output_stream, closed);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(slurp(path).size(), 0u);
  }
}

}  // namespace
