// Readers and writers that spread their rows over the cores: the same
// results and the same files at every thread count, images of many bands,
// the stream left where a sequential read leaves it, and a table-driven
// Huffman decoder checked against a bit-by-bit decoder written here.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/huffman_coder.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tiff_reader.h"
#include "formats/codecs/tiff_writer.h"
#include "services/row_blocks.h"
#include "tests/support/capture.h"

namespace {

// One thread comes first, so the sequential result is the one the runs with 3 and 8 threads are
// compared with.
constexpr int thread_counts[] = {1, 3, 8};

// Restores the machine's thread count when a test ends.
struct Threads {
  // Being a destructor, it also runs when a failed ASSERT leaves the test early, so a forced
  // thread count does not reach the tests that follow.
  ~Threads() { set_row_block_threads(0); }
};

// The 16-bit value stored at file column c, row r (0-based).
std::uint16_t pattern(int c, int r) { return static_cast<std::uint16_t>(c * 37 + r * 1009 + 5); }

// Lays out a raw file: header bytes of 'h', then the rows from the top without padding, so pixel
// (c, r) starts at byte header + 2 * (r * xnum + c). The values wrap at 65536 and pass 32767, as
// in pattern(299, 1399) = 46403, so they compare equal only if the reader takes them as unsigned.
std::string le16_rows(int xnum, int ynum, int header) {
  std::string bytes(static_cast<std::size_t>(header), 'h');
  for (int r = 0; r < ynum; ++r)
    for (int c = 0; c < xnum; ++c) {
      // The low byte goes first, whatever the byte order of the machine: pattern(0, 0) = 5 gives
      // the bytes 05 00.
      const std::uint16_t v = pattern(c, r);
      bytes += static_cast<char>(v & 0xFF);
      bytes += static_cast<char>(v >> 8);
    }
  return bytes;
}

TEST(BandReads, RawRowsMatchAtEveryThreadCountAndLeaveTheStreamAfterThem) {
  Threads restore;
  // 600 bytes a row: several hundred rows make many bands.
  constexpr int xnum = 300, ynum = 1400, header = 77;
  ScratchDir dir;
  // A trailer after the image, so that the end of the file is not the end
  // of the rows.
  write_bytes(dir.file("rows.raw"), le16_rows(xnum, ynum, header) + "trailer");
  // The region xs..xe, ys..ye counts from 1, includes both ends and refers to the image after any
  // mirroring. The last two numbers are the size of the array, which may be wider than the region
  // or too small for it.
  struct Case {
    const char* name;
    bool x_reverse, y_reverse;
    int xs, ys, xe, ye, xmaxdat, ymaxdat;
  } cases[] = {
      {"whole", false, false, 1, 1, xnum, ynum, xnum, ynum},
      {"region into a wider array", false, false, 11, 101, 250, 1300, 400, 1300},
      {"both mirrors", true, true, 1, 1, xnum, ynum, xnum, ynum},
      {"Y mirror, cut by the array", false, true, 5, 3, 290, 1390, 200, 900},
      {"X mirror, cut by the array", true, false, 2, 1, xnum, ynum, 150, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> first;
    for (int threads : thread_counts) {
      set_row_block_threads(threads);
      int status = good_status(), result = 0, id = 0;
      fio_fileopen(dir.file("rows.raw"), "READ", result, id, status);
      ASSERT_EQ(result, 0);
      // 4096 values hold 13 whole rows of 300 pixels, far fewer than the image has, so the buffer
      // alone cannot carry the read.
      std::vector<std::int16_t> buffer(4096);
      // No stored pixel is negative, so an element that still holds -7 was not written.
      std::vector<float> data(static_cast<std::size_t>(c.xmaxdat) * c.ymaxdat, -7.0f);
      int xnumdat = 0, ynumdat = 0;
      capture_stdout([&] {
        // The start of the pixels is given as a byte number counted from 1, hence header + 1; the
        // short file below has no header and passes 1.
        fio_inp_2di2(fio_input_stream, false, false, c.x_reverse, c.y_reverse, false, xnum, ynum,
                     c.xs, c.ys, c.xe, c.ye, 1, 1, header + 1, static_cast<int>(buffer.size()),
                     buffer.data(), c.xmaxdat, c.ymaxdat, xnumdat, ynumdat, data.data(), status);
      });
      ASSERT_EQ(status, st_good_value);
      // The next byte of the stream follows the rows of the region (all
      // of them when a mirror reads the whole region).
      const int nx = std::min(c.xe - c.xs + 1, c.xmaxdat);
      const int ny = std::min(c.ye - c.ys + 1, c.ymaxdat);
      // A Y mirror turns the last row asked for into the first one in the file. With ye = 1390 of
      // 1400 rows the reading starts at file row 11.
      const int first_row = c.y_reverse ? ynum - c.ye + 1 : c.ys;
      // Without a mirror the reading stops after the rows that fit the array; with either mirror
      // it covers the full height of the region. The X mirror case keeps 1000 rows but reads 1400,
      // so the stream ends at 77 + 600 * 1400 = 840077, just before the trailer.
      const int rows = c.x_reverse || c.y_reverse ? c.ye - c.ys + 1 : ny;
      EXPECT_EQ(ftello(io_file_in.file),
                header + 2LL * xnum * (first_row - 1 + rows));
      fio_fileclosec(id, result);
      ASSERT_EQ(xnumdat, nx);
      ASSERT_EQ(ynumdat, ny);
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          // x and y are 0-based positions in the image as delivered, and fc and fr are where that
          // pixel lies in the file. With the Y mirror and ys = 3, the first output row has y = 2
          // and comes from file row 1397.
          const int x = c.xs - 1 + i, y = c.ys - 1 + j;
          const int fc = c.x_reverse ? xnum - 1 - x : x, fr = c.y_reverse ? ynum - 1 - y : y;
          ASSERT_EQ(data[static_cast<std::size_t>(j) * c.xmaxdat + i], pattern(fc, fr))
              << i << "," << j << " with " << threads << " threads";
        }
      // Only the wider array has a free last element, as 240 of its 400 columns and 1200 of its
      // 1300 rows are filled; there the fill value must survive. Where the region fills the array,
      // the element is compared with itself.
      EXPECT_EQ(data[static_cast<std::size_t>(c.xmaxdat) * c.ymaxdat - 1],
                nx == c.xmaxdat && ny == c.ymaxdat ? data.back() : -7.0f)
          << "nothing outside the region";
      if (first.empty()) first = data;
      else EXPECT_EQ(data, first) << threads << " threads";
    }
  }
}

// Only the last byte is missing, so every row but the last is whole. The failure of the one band
// that holds the last row has to reach the caller at each thread count.
TEST(BandReads, AShortFileIsStillRefused) {
  Threads restore;
  constexpr int xnum = 300, ynum = 900;
  ScratchDir dir;
  const std::string bytes = le16_rows(xnum, ynum, 0);
  write_bytes(dir.file("short.raw"), bytes.substr(0, bytes.size() - 1));
  for (int threads : thread_counts) {
    set_row_block_threads(threads);
    int status = good_status(), result = 0, id = 0;
    fio_fileopen(dir.file("short.raw"), "READ", result, id, status);
    std::vector<std::int16_t> buffer(65536);
    std::vector<float> data(static_cast<std::size_t>(xnum) * ynum);
    // The sizes start at -1, which no successful read gives, so the check below can tell that the
    // refused read left them alone.
    int xnumdat = -1, ynumdat = -1;
    capture_stdout([&] {
      fio_inp_2di2(fio_input_stream, false, false, false, false, false, xnum, ynum, 1, 1, xnum,
                   ynum, 1, 1, 1, static_cast<int>(buffer.size()), buffer.data(), xnum, ynum,
                   xnumdat, ynumdat, data.data(), status);
    });
    fio_fileclosec(id, result);
    EXPECT_NE(status, st_good_value) << threads << " threads";
    EXPECT_EQ(xnumdat, -1) << "the sizes are not passed off as new";
  }
}

// The values run from -900.5 to at most 69099.5, inside the limits -1000 and 70000 given to the
// writer. Each ends in .5 and is small enough for a float to hold exactly, so the 32-bit real file
// can be compared without a tolerance.
std::vector<float> tiff_values(int nx, int ny) {
  std::vector<float> v(static_cast<std::size_t>(nx) * ny);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>((i * 7919) % 70000) - 900.5f;
  return v;
}

// The outcome of the read goes back through result, as the caller decides what to expect of it.
// The checks in here are EXPECTs because an ASSERT cannot be used in a function that returns a
// value.
std::vector<float> read_tiff(const std::string& file, int nx, int ny, int& result) {
  std::vector<float> data(static_cast<std::size_t>(nx) * ny, -1.0f);
  int status = good_status(), id = 0;
  FioImageView view = array_view(nx, ny, nullptr, nullptr, data.data());
  FioInputRegion region{1, 1, nx, ny, 1, 1};
  fio_fileopen(file, "READ", result, id, status);
  capture_stdout([&] { fio_in_iqrimage(id, 1, false, false, view, region, result, status); });
  const int got_x = view.xnumdat, got_y = view.ynumdat;
  // Closing reports into a variable of its own, so that it does not overwrite the reader's result.
  int closed = 0;
  fio_fileclosec(id, closed);
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(got_x, nx);
  EXPECT_EQ(got_y, ny);
  return data;
}

TEST(BandReads, TiffFilesAndImagesAreTheSameAtEveryThreadCount) {
  Threads restore;
  // Rows of 1234 pixels: a band is a little over 50 rows of 16 bits, and
  // the end of the pixels is padded to a whole record.
  constexpr int nx = 1234, ny = 601;
  const std::vector<float> values = tiff_values(nx, ny);
  ScratchDir dir;
  // The minus sign marks reals: -32 is the one format here that must return the input unchanged,
  // while 8 and 16 bits are only compared between thread counts.
  for (int bits : {8, 16, -32}) {
    SCOPED_TRACE(bits);
    std::string first_file;
    std::vector<float> first_image;
    for (int threads : thread_counts) {
      set_row_block_threads(threads);
      const std::string file = dir.file("t" + std::to_string(threads) + ".tif");
      int status = good_status(), retstat = -1;
      fio_write_tiff_file(file, nx, ny, 1, 1, nx, ny, values.data(), "bands", 1e-4f, 1e-4f, bits,
                          -1000.0f, 70000.0f, retstat, status);
      ASSERT_EQ(retstat, 0);
      const std::string bytes = read_bytes(file);
      ASSERT_EQ(bytes.size() % 512, 0u);
      int result = -1;
      const std::vector<float> image = read_tiff(file, nx, ny, result);
      EXPECT_EQ(result, 0);
      if (bits == -32) {
        EXPECT_EQ(image, values) << "reals come back as written";
      }
      if (first_file.empty()) {
        first_file = bytes;
        first_image = image;
      } else {
        // Comparing inside EXPECT_TRUE keeps a failure from printing two binary files of a
        // megabyte or so.
        EXPECT_TRUE(bytes == first_file) << threads << " threads";
        EXPECT_EQ(image, first_image) << threads << " threads";
      }
    }
    // A file cut inside its pixels is refused, whatever the threads.
    write_bytes(dir.file("cut.tif"), first_file.substr(0, first_file.size() / 2));
    // The cut file is half of the one written with a single thread, so the pixels end in the
    // middle of the image and the later bands find nothing to read.
    for (int threads : thread_counts) {
      set_row_block_threads(threads);
      int result = 0, status = good_status(), id = 0;
      std::vector<float> data(static_cast<std::size_t>(nx) * ny);
      FioImageView view = array_view(nx, ny, nullptr, nullptr, data.data());
      FioInputRegion region{1, 1, nx, ny, 1, 1};
      fio_fileopen(dir.file("cut.tif"), "READ", result, id, status);
      capture_stdout([&] { fio_in_iqrimage(id, 1, false, false, view, region, result, status); });
      int closed = 0;
      fio_fileclosec(id, closed);
      EXPECT_NE(result, 0) << threads << " threads";
    }
  }
}

// Huffman files made here: a header, a table and a bit string.
std::string huffman_file(int nx, int ny, int predictor, int min_symbol, int max_symbol,
                         const std::vector<std::pair<int, std::uint32_t>>& table,
                         const std::string& bits) {
  // The layout is six 32-bit words, then the code lengths of all entries at one byte each, then
  // all the codes at 32 bits each, then the packed bit string.
  std::string f;
  auto word = [&f](std::uint32_t v) {
    // Words are stored high byte first. A negative min_symbol goes in as its two's complement, so
    // -2 becomes FF FF FF FE.
    for (int i = 3; i >= 0; --i) f += static_cast<char>(v >> (8 * i));
  };
  for (int v : {nx, ny, 16, predictor, min_symbol, max_symbol}) word(static_cast<std::uint32_t>(v));
  for (const auto& [length, code] : table) f += static_cast<char>(length);
  for (const auto& [length, code] : table) word(code);
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    unsigned char byte = 0;
    // The first bit of the string becomes the highest bit of the byte, and a last partial byte is
    // filled up with zeros: "10110" is stored as 10110000.
    for (std::size_t k = 0; k < 8; ++k)
      byte = static_cast<unsigned char>(byte << 1 | (i + k < bits.size() && bits[i + k] == '1'));
    f += static_cast<char>(byte);
  }
  return f;
}

// The residuals of a bit string, one bit at a time: the shortest code that
// matches (the first entry of its length), escapes with their 16 bits.
std::vector<int> slow_residuals(const std::vector<std::pair<int, std::uint32_t>>& table,
                                int min_symbol, const std::string& bits, int count) {
  // The bits must consist of codes from the table, with count residuals in them. Reading past the
  // end of the string throws, since at() checks its index.
  std::vector<int> out;
  std::size_t at = 0;
  auto take = [&](int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 1 | (bits.at(at++) == '1');
    return v;
  };
  while (static_cast<int>(out.size()) < count) {
    int entry = -1;
    // Lengths are tried from 1 upwards and the search stops at the first match, which is what
    // makes the shortest code win. For the bits "000" the 2-bit code "00" matches before the 3-bit
    // one is tried.
    for (int length = 1; length <= 32 && entry < 0; ++length) {
      std::uint32_t v = 0;
      // The bits are only looked at here; the position moves on after a match, by the length of
      // the code found.
      for (int i = 0; i < length; ++i) v = v << 1 | (bits.at(at + i) == '1');
      for (std::size_t e = 0; e < table.size() && entry < 0; ++e)
        if (table[e].first == length && table[e].second == v) entry = static_cast<int>(e);
      if (entry >= 0) at += static_cast<std::size_t>(length);
    }
    // Entry 0 is the escape, whose next 16 bits are the residual as a signed number. Any other
    // entry stands for min_symbol - 1 + entry, so with min_symbol -2 entry 1 is -2 and entry 5 is
    // 2.
    if (entry == 0) out.push_back(static_cast<std::int16_t>(take(16)));
    else out.push_back(min_symbol - 1 + entry);
  }
  return out;
}

TEST(BandReads, TableDecodingAgreesWithABitByBitDecoder) {
  // Residuals -2..2 and the escape, with codes of 2 to 13 bits (the long
  // one beyond the direct table); residual 2's "000" is shadowed by the
  // shorter "00" of residual 0, as the shortest code wins. Random strings
  // of codes, escapes among them.
  const int min_symbol = -2, max_symbol = 2;
  const std::vector<std::pair<int, std::uint32_t>> table = {
      {4, 0b1111}, {13, 0b1110000000000}, {2, 0b10}, {2, 0b00}, {2, 0b01}, {3, 0b000}};
  ScratchDir dir;
  std::uint32_t seed = 12345;
  // The comma makes the generator step first and then return bits 16 to 30 of the new seed, a
  // number from 0 to 32767. The low bits are dropped because they repeat after short periods in a
  // generator of this kind.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int trial = 0; trial < 20; ++trial) {
    // Sizes start at 1, so images of a single row or column can come up, where the predictors have
    // fewer neighbours to use.
    const int nx = 1 + static_cast<int>(next() % 40), ny = 1 + static_cast<int>(next() % 30);
    const int predictor = 1 + static_cast<int>(next() % 4);
    std::string bits;
    for (int i = 0; i < nx * ny; ++i) {
      // One pick in eight is an escape and the others index the seven codes below. The shadowed
      // "000" is not among them, though three zeros in a row can still arise where two codes meet.
      const int pick = static_cast<int>(next() % 8);
      if (pick == 0) {
        bits += "1111";
        // At most 15 bits are set, so the escaped residuals here are 0 to 32767.
        const std::uint32_t v = next() & 0x7FFF;
        for (int b = 15; b >= 0; --b) bits += (v >> b & 1) ? '1' : '0';
      } else {
        const char* codes[] = {"1110000000000", "10", "00", "01", "1110000000000", "10", "00"};
        bits += codes[pick - 1];
      }
    }
    const std::string path = dir.file("table.huf");
    write_bytes(path, huffman_file(nx, ny, predictor, min_symbol, max_symbol, table, bits));
    const std::vector<int> r = slow_residuals(table, min_symbol, bits, nx * ny);
    // The image from the residuals and the predictors, the plain way.
    std::vector<int> want(static_cast<std::size_t>(nx) * ny);
    auto at = [&](int x, int y) { return want[static_cast<std::size_t>(y) * nx + x]; };
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) {
        // The neighbours used lie to the left or in the row above, so the row order of the loops
        // has already filled them. The last column has no pixel above to the right, and predictor
        // 4 therefore falls back to the mean of three there.
        int p;
        if (x == 0 && y == 0) p = 0;
        else if (y == 0) p = at(x - 1, 0);
        else if (x == 0) p = predictor == 4 && nx > 1 ? (at(0, y - 1) + at(1, y - 1)) / 2 : at(0, y - 1);
        else if (predictor == 1) p = at(x - 1, y);
        else if (predictor == 2) p = (at(x - 1, y) + at(x, y - 1)) / 2;
        else if (predictor == 3 || x == nx - 1)
          p = (at(x - 1, y) + at(x, y - 1) + at(x - 1, y - 1)) / 3;
        else p = (at(x - 1, y) + at(x, y - 1) + at(x - 1, y - 1) + at(x + 1, y - 1)) / 4;
        // The sum wraps to 16 bits, as a residual may lead below 0 or above 65535: a prediction of
        // 0 with residual -2 gives 65534.
        want[static_cast<std::size_t>(y) * nx + x] = (p + r[static_cast<std::size_t>(y) * nx + x]) & 0xFFFF;
      }
    int opened = 1, stream = 0, status = good_status(), result = -1, got_x = 0, got_y = 0;
    fio_fileopen(path, "READ", opened, stream, status);
    std::vector<std::uint16_t> back(static_cast<std::size_t>(nx) * ny);
    capture_stdout([&] { fio_in_2di2c(1, nx, ny, got_x, got_y, back.data(), result); });
    int closed = 0;
    fio_fileclosec(fio_input_stream, closed);
    ASSERT_EQ(result, 0) << "trial " << trial;
    for (std::size_t i = 0; i < back.size(); ++i)
      ASSERT_EQ(back[i], want[i]) << "trial " << trial << ", pixel " << i;
  }
}

TEST(BandReads, HuffmanFilesAreTheSameAtEveryThreadCount) {
  Threads restore;
  // Rows of 1500 pixels, 600 of them: several blocks of rows coded apart
  // and joined bit for bit.
  constexpr int nx = 1500, ny = 600;
  std::vector<std::uint16_t> image(static_cast<std::size_t>(nx) * ny);
  std::uint32_t seed = 99;
  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // The largest possible value is 9025, so nothing is cut at 16 bits. The term (x * y) % 300
      // makes jumps, about 200 from pixel to pixel in row 200, and so gives predictor 1 residuals
      // outside the -127..127 passed to the writer.
      image[static_cast<std::size_t>(y) * nx + x] =
          static_cast<std::uint16_t>(3000 + 3 * x + 2 * y + (x * y) % 300 + (seed >> 27));
    }
  ScratchDir dir;
  for (int predictor = 1; predictor <= 4; ++predictor) {
    SCOPED_TRACE(predictor);
    std::string first;
    for (int threads : thread_counts) {
      set_row_block_threads(threads);
      const std::string path = dir.file("p.huf");
      std::vector<int> lengths(fio_huffman_table_size), codes(fio_huffman_table_size);
      int opened = 1, stream = 0, status = good_status(), result = -1, closed = 0;
      fio_fileopen(path, "WRITE", opened, stream, status);
      fio_out_2di2c(2, 0, predictor, -127, 127, nx, ny, 1, 1, nx, ny, image.data(),
                    lengths.data(), codes.data(), result);
      // The output has to be closed before its bytes are read back, or part of them could still
      // sit in a buffer.
      fio_fileclosec(fio_output_stream, closed);
      ASSERT_EQ(result, 0);
      const std::string bytes = read_bytes(path);
      if (first.empty()) first = bytes;
      else EXPECT_TRUE(bytes == first) << threads << " threads";
      fio_fileopen(path, "READ", opened, stream, status);
      std::vector<std::uint16_t> back(image.size());
      int got_x = 0, got_y = 0;
      capture_stdout([&] { fio_in_2di2c(1, nx, ny, got_x, got_y, back.data(), result); });
      fio_fileclosec(fio_input_stream, closed);
      ASSERT_EQ(result, 0);
      // Agreement between thread counts would not show an error common to all of them, so each
      // file must also decode to the original image.
      EXPECT_TRUE(back == image);
    }
  }
}

}  // namespace
