// The Huffman coder on several cores: files the same byte for byte at any
// number of threads, and the decoder that starts at cut points of the bit
// stream giving what the one-thread decoder gives, on streams made to trip
// it: escapes, long codes, a lone symbol, thin images, damaged streams.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/huffman_coder.h"
#include "formats/codecs/stream_io.h"
#include "services/row_blocks.h"
#include "services/status.h"

namespace {

// Each test its own files: the tests run side by side, and so do the test
// runs of other builds on the same machine, so the files go into a directory
// of this process's own.
std::string scratch(const char* name) {
  static const ScratchDir dir;
  return dir.file(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "_" + name);
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void lay(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Sets the threads (and the decoder's cut points) for one scope.
struct Cores {
  Cores(int threads, std::int64_t piece_bits) {
    set_row_block_threads(threads);
    fio_huffman_piece_bits(piece_bits);
  }
  ~Cores() {
    set_row_block_threads(0);
    fio_huffman_piece_bits(0);
  }
};

// The file's bytes, empty when the coder refused.
std::string encode(int predictor, int nx, int ny, const std::vector<std::uint16_t>& image) {
  const std::string path = scratch("cores_encode.huf");
  std::vector<int> lengths(fio_huffman_table_size), codes(fio_huffman_table_size);
  int opened = 1, stream = 0, status = st_good_value, result = -1, closed = 0;
  fio_fileopen(path, "WRITE", opened, stream, status);
  EXPECT_EQ(opened, 0);
  fio_out_2di2c(2, 0, predictor, -127, 127, nx, ny, 1, 1, nx, ny, image.data(), lengths.data(),
                codes.data(), result);
  fio_fileclosec(fio_output_stream, closed);
  EXPECT_EQ(result, 0);
  return result == 0 ? slurp(path) : std::string();
}

struct Decoded {
  int result = -1, nx = 0, ny = 0;
  std::vector<std::uint16_t> array;
  bool operator==(const Decoded&) const = default;
};

// Decodes the bytes into an array a little larger than the image.
Decoded decode(const std::string& bytes, int xmaxdat, int ymaxdat) {
  const std::string path = scratch("cores_decode.huf");
  lay(path, bytes);
  Decoded d;
  d.array.assign(static_cast<std::size_t>(xmaxdat) * ymaxdat, 0xABCD);
  int opened = 1, stream = 0, status = st_good_value, closed = 0;
  fio_fileopen(path, "READ", opened, stream, status);
  EXPECT_EQ(opened, 0);
  fio_in_2di2c(1, xmaxdat, ymaxdat, d.nx, d.ny, d.array.data(), d.result);
  fio_fileclosec(fio_input_stream, closed);
  return d;
}

// An image whose predictor-1 residuals in raster order are `residuals`
// (the first one the first pixel's value).
std::vector<std::uint16_t> from_residuals(int nx, int ny, const std::vector<int>& residuals) {
  std::vector<std::uint16_t> v(static_cast<std::size_t>(nx) * ny);
  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x) {
      const int i = y * nx + x;
      const int p = x > 0 ? v[i - 1] : y > 0 ? v[i - nx] : 0;
      v[i] = static_cast<std::uint16_t>((p + residuals[i]) & 0xFFFF);
    }
  return v;
}

struct Sample {
  const char* name;
  int predictor, nx, ny;
  std::vector<std::uint16_t> image;
};

std::vector<Sample> samples() {
  std::mt19937 random(11);
  std::vector<Sample> list;
  auto every_predictor = [&](const char* name, int nx, int ny,
                             const std::vector<std::uint16_t>& image) {
    for (int p = 1; p <= 4; ++p) list.push_back({name, p, nx, ny, image});
  };
  {
    // Residuals of Fibonacci counts, shuffled: codes up to 16 bits and more,
    // beyond the decoder's direct table; a first pixel and one jump that are
    // escapes of 16 and of 48 bits.
    std::vector<int> r;
    int a = 1, b = 1;
    for (int s = 0; s < 18; ++s) {
      r.insert(r.end(), a, s - 9);
      const int c = a + b;
      a = b, b = c;
    }
    std::shuffle(r.begin(), r.end(), random);
    const int nx = 97, ny = static_cast<int>(r.size()) / nx;
    r.resize(static_cast<std::size_t>(nx) * ny);
    r[0] = 30000;
    r[r.size() / 2] = 40000;
    list.push_back({"long codes", 1, nx, ny, from_residuals(nx, ny, r)});
  }
  std::vector<std::uint16_t> noisy(61 * 47);
  for (auto& v : noisy) v = static_cast<std::uint16_t>(random());
  every_predictor("noise: escapes of both sizes", 61, 47, noisy);
  std::vector<std::uint16_t> smooth(150 * 90);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 150; ++x)
      smooth[y * 150 + x] = static_cast<std::uint16_t>(9000 + 13 * x - 5 * y + random() % 12);
  every_predictor("smooth: short codes", 150, 90, smooth);
  every_predictor("lone symbol", 40, 30, std::vector<std::uint16_t>(40 * 30, 500));
  std::vector<std::uint16_t> column(300), line(300);
  for (int i = 0; i < 300; ++i) {
    column[i] = static_cast<std::uint16_t>(20000 + (i * i) % 97 + random() % 3);
    line[i] = static_cast<std::uint16_t>(65535 - 3 * i - random() % 5);
  }
  every_predictor("one pixel wide", 1, 300, column);
  every_predictor("one row", 300, 1, line);
  return list;
}

TEST(HuffmanCores, FilesAreTheSameAtAnyNumberOfThreads) {
  for (const Sample& s : samples()) {
    SCOPED_TRACE(std::string(s.name) + ", predictor " + std::to_string(s.predictor));
    std::string one;
    {
      Cores cores(1, 0);
      one = encode(s.predictor, s.nx, s.ny, s.image);
    }
    for (int threads : {2, 3, 8}) {
      Cores cores(threads, 0);
      EXPECT_EQ(encode(s.predictor, s.nx, s.ny, s.image), one) << threads << " threads";
    }
  }
}

// FNV-1a of the bytes.
std::uint64_t fingerprint(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// A region of 700 x 530 pixels at (5, 3) of an array 713 x 540: several
// blocks of rows on the coder's side and several tiles on the decoder's,
// a gradient with noise, spikes that are escapes of 16 bits and pixels next
// to them that are escapes of 48.
struct Wide {
  static constexpr int xmaxdat = 713, ymaxdat = 540, x0 = 5, y0 = 3, nx = 700, ny = 530;
  std::vector<std::uint16_t> array;
  Wide() : array(static_cast<std::size_t>(xmaxdat) * ymaxdat) {
    std::mt19937 random(29);
    for (int y = 0; y < ymaxdat; ++y)
      for (int x = 0; x < xmaxdat; ++x) {
        std::uint32_t v = 8000 + 6 * x + 4 * y + (x * y) % 700 + random() % 64;
        const std::uint32_t dice = random() % 1000;
        if (dice == 0) v = random() % 65536;
        if (dice == 1) v = (x + y) % 2 ? 0 : 65535;
        array[static_cast<std::size_t>(y) * xmaxdat + x] = static_cast<std::uint16_t>(v);
      }
  }
  std::vector<std::uint16_t> region() const {
    std::vector<std::uint16_t> v;
    for (int y = y0; y < y0 + ny; ++y)
      v.insert(v.end(), array.begin() + y * xmaxdat + x0, array.begin() + y * xmaxdat + x0 + nx);
    return v;
  }
  std::string encode(int predictor, int min_symbol, int max_symbol) const {
    const std::string path = scratch("wide.huf");
    std::vector<int> lengths(fio_huffman_table_size), codes(fio_huffman_table_size);
    int opened = 1, stream = 0, status = st_good_value, result = -1, closed = 0;
    fio_fileopen(path, "WRITE", opened, stream, status);
    fio_out_2di2c(2, 0, predictor, min_symbol, max_symbol, xmaxdat, ymaxdat, x0 + 1, y0 + 1,
                  x0 + nx, y0 + ny, array.data(), lengths.data(), codes.data(), result);
    fio_fileclosec(fio_output_stream, closed);
    EXPECT_EQ(result, 0);
    return slurp(path);
  }
};

TEST(HuffmanCores, FilesKeepTheirBytes) {
  // Fingerprints of files written before; a faster coder writes the same.
  struct Case {
    int predictor, min_symbol, max_symbol;
    std::size_t size;
    std::uint64_t print;
  };
  const Case cases[] = {
      {1, -127, 127, 708487, 12553795724673147130ull},
      {2, -127, 127, 677053, 10395658618835127158ull},
      {3, -127, 127, 676853, 11850714276468047384ull},
      {4, -127, 127, 670673, 18343056305877495536ull},
      {1, -40, 60, 749107, 6032594627147129619ull},
      {4, 0, 0, 788547, 14646327293309464235ull},
      {3, -255, 255, 580358, 9438047597974392244ull},
  };
  const Wide wide;
  for (const Case& c : cases) {
    for (int threads : {1, 3}) {
      SCOPED_TRACE("predictor " + std::to_string(c.predictor) + ", symbols " +
                   std::to_string(c.min_symbol) + ".." + std::to_string(c.max_symbol) + ", " +
                   std::to_string(threads) + " threads");
      Cores cores(threads, 0);
      const std::string bytes = wide.encode(c.predictor, c.min_symbol, c.max_symbol);
      EXPECT_EQ(bytes.size(), c.size);
      EXPECT_EQ(fingerprint(bytes), c.print);
    }
  }
}

TEST(HuffmanCores, ACallFromInsideARowBlockCodesOnItsOwnThread) {
  // There the pool runs the coder's tasks one after another on one thread:
  // the writing task comes first and must not wait for blocks that no other
  // task codes yet.
  const Wide wide;
  std::string alone;
  {
    Cores cores(1, 0);
    alone = wide.encode(4, -127, 127);
  }
  Cores cores(4, 0);
  std::string inside;
  for_row_blocks(0, 1, 1, [&](int y0, int) {
    if (y0 == 0) inside = wide.encode(4, -127, 127);
  });
  EXPECT_EQ(inside, alone);
}

TEST(HuffmanCores, WideImagesDecodeAtAnyNumberOfThreads) {
  const Wide wide;
  const std::vector<std::uint16_t> want = wide.region();
  for (int predictor = 1; predictor <= 4; ++predictor) {
    const std::string bytes = wide.encode(predictor, -127, 127);
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE("predictor " + std::to_string(predictor) + ", " + std::to_string(threads) +
                   " threads");
      Cores cores(threads, threads == 3 ? 20000 : 0);
      const Decoded d = decode(bytes, Wide::nx, Wide::ny);
      ASSERT_EQ(d.result, 0);
      EXPECT_TRUE(d.array == want);
    }
  }
}

TEST(HuffmanCores, ManyThreadsDecodeTheSameTimeAfterTime) {
  // More threads than cores, so that the groups of rows and the pieces are
  // often set aside halfway: any rebuilding that runs ahead of the rows it
  // reads shows as a pixel off in one of the rounds.
  const Wide wide;
  const std::vector<std::uint16_t> want = wide.region();
  for (int predictor = 2; predictor <= 4; ++predictor) {
    const std::string bytes = wide.encode(predictor, -127, 127);
    for (int round = 0; round < 6; ++round)
      for (int threads : {16, 32}) {
        SCOPED_TRACE("predictor " + std::to_string(predictor) + ", " + std::to_string(threads) +
                     " threads, round " + std::to_string(round));
        Cores cores(threads, round % 2 ? 20000 : 0);
        const Decoded d = decode(bytes, Wide::nx, Wide::ny);
        ASSERT_EQ(d.result, 0);
        ASSERT_TRUE(d.array == want);
      }
  }
}

TEST(HuffmanCores, SymbolsBeyondSixteenBitsAreNotCountedAsEscapes) {
  // Symbols about 40000: the residual +40000 has a code, -40000 is an escape
  // of 48 bits, the first column escapes of 16. Three blocks of rows.
  const int nx = 4096, ny = 130, min_symbol = 39990, max_symbol = 40010;
  std::vector<std::uint16_t> image(static_cast<std::size_t>(nx) * ny);
  std::mt19937 random(17);
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<std::uint16_t>((i % 2 ? 40000 : 0) + random() % 6);
  auto encode_at = [&](int threads) {
    Cores cores(threads, 0);
    const std::string path = scratch("beyond.huf");
    std::vector<int> lengths(fio_huffman_table_size), codes(fio_huffman_table_size);
    int opened = 1, stream = 0, status = st_good_value, result = -1, closed = 0;
    fio_fileopen(path, "WRITE", opened, stream, status);
    fio_out_2di2c(2, 0, 1, min_symbol, max_symbol, nx, ny, 1, 1, nx, ny, image.data(),
                  lengths.data(), codes.data(), result);
    fio_fileclosec(fio_output_stream, closed);
    EXPECT_EQ(result, 0);
    return slurp(path);
  };
  const std::string bytes = encode_at(1);
  EXPECT_EQ(encode_at(3), bytes);
  // The stream is as long as its codes, by the file's own code lengths.
  const int entries = max_symbol - min_symbol + 2;
  ASSERT_GT(bytes.size(), static_cast<std::size_t>(24 + 5 * entries));
  auto length = [&](int e) { return static_cast<unsigned char>(bytes[24 + e]); };
  std::int64_t bits = 0;
  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * nx + x;
      const int p = x > 0 ? image[i - 1] : y > 0 ? image[i - nx] : 0;
      const int r = image[i] - p;
      if (r >= min_symbol && r <= max_symbol) bits += length(r - min_symbol + 1);
      else bits += length(0) + (r < -32767 || r > 32767 ? 48 : 16);
    }
  EXPECT_EQ(bytes.size(), static_cast<std::size_t>(24 + 5 * entries + (bits + 7) / 8));
  for (int threads : {1, 4}) {
    Cores cores(threads, 0);
    const Decoded d = decode(bytes, nx, ny);
    EXPECT_EQ(d.result, 0) << threads << " threads";
    EXPECT_TRUE(d.array == image) << threads << " threads";
  }
}

// Damaged variants of a good file: cut at several points, bits inverted in
// the middle, and the table missing the code of an entry used (so that bits
// come that match no code).
std::vector<std::pair<std::string, std::string>> variants(const std::string& good) {
  const std::size_t head = 24 + 5 * 256;
  const std::size_t stream = good.size() - head;
  std::vector<std::pair<std::string, std::string>> list = {{"whole", good}};
  for (std::size_t cut : {stream / 3, stream / 2, stream - 1, stream > 9 ? stream - 9 : 0})
    list.push_back({"cut to " + std::to_string(cut), good.substr(0, head + cut)});
  std::string inverted = good;
  for (std::size_t i = head + stream / 3; i < head + stream / 3 + 4 && i < good.size(); ++i)
    inverted[i] = static_cast<char>(~inverted[i]);
  list.push_back({"bits inverted", inverted});
  // The entry with the shortest code loses it.
  std::size_t shortest = 24;
  for (std::size_t e = 24; e < 24 + 256; ++e)
    if (good[e] != 0 && (good[shortest] == 0 || good[e] < good[shortest])) shortest = e;
  std::string holed = good;
  holed[shortest] = 0;
  list.push_back({"a code taken out", holed});
  return list;
}

TEST(HuffmanCores, CutPointDecoderGivesWhatTheOneThreadDecoderGives) {
  for (const Sample& s : samples()) {
    const std::string good = encode(s.predictor, s.nx, s.ny, s.image);
    ASSERT_FALSE(good.empty());
    for (const auto& [variant, bytes] : variants(good)) {
      SCOPED_TRACE(std::string(s.name) + ", predictor " + std::to_string(s.predictor) + ", " +
                   variant);
      const int xmaxdat = s.nx + 2, ymaxdat = s.ny + 1;
      Decoded alone;
      {
        Cores cores(1, 0);
        alone = decode(bytes, xmaxdat, ymaxdat);
      }
      if (variant == "whole") {
        ASSERT_EQ(alone.result, 0);
        for (int y = 0; y < s.ny; ++y)
          for (int x = 0; x < s.nx; ++x)
            ASSERT_EQ(alone.array[y * xmaxdat + x], s.image[y * s.nx + x]) << x << "," << y;
      }
      // Cut points a few bits apart up to a few pieces in all; odd sizes
      // so that they fall inside codes.
      for (std::int64_t piece_bits : {5, 13, 64, 333, 4099}) {
        Cores cores(4, piece_bits);
        EXPECT_EQ(decode(bytes, xmaxdat, ymaxdat), alone) << "pieces of " << piece_bits << " bits";
      }
    }
  }
}

TEST(HuffmanCores, RowsRebuiltAtWidthsAndHeightsAroundTheirRoads) {
  // Widths about those from which four, eight and sixteen rows go side by
  // side, heights that leave rows over; short pieces, so that rows come
  // known a few at a time and the rows done together start anywhere.
  std::mt19937 random(41);
  for (int nx : {2, 3, 8, 9, 23, 24, 25, 39, 40, 41, 48, 65, 66, 67, 73, 74, 129, 130, 131, 137,
                 138, 200})
    for (int ny : {1, 9, 17, 26, 40, 150}) {
      std::vector<std::uint16_t> image(static_cast<std::size_t>(nx) * ny);
      for (auto& v : image) v = static_cast<std::uint16_t>(60000 + random() % 9000);
      for (int predictor = 1; predictor <= 4; ++predictor) {
        SCOPED_TRACE(std::to_string(nx) + " x " + std::to_string(ny) + ", predictor " +
                     std::to_string(predictor));
        const std::string bytes = encode(predictor, nx, ny, image);
        for (int threads : {2, 5}) {
          Cores cores(threads, 97);
          const Decoded d = decode(bytes, nx, ny);
          ASSERT_EQ(d.result, 0);
          ASSERT_TRUE(d.array == image) << threads << " threads";
        }
      }
    }
}

TEST(HuffmanCores, RowGroupsRebuiltSideBySideAcrossTheirStretches) {
  // Groups of sixteen rows rebuilt on several cores, each a stretch of
  // columns behind the group above: widths that end a stretch exactly, one
  // short of it and one past it, and rounds that leave groups of fewer rows.
  std::mt19937 random(43);
  for (int nx : {40, 41, 286, 287, 288, 289, 543, 544, 545, 1000})
    for (int ny : {16, 33, 100}) {
      std::vector<std::uint16_t> image(static_cast<std::size_t>(nx) * ny);
      for (auto& v : image) v = static_cast<std::uint16_t>(20000 + random() % 5000);
      for (int predictor = 2; predictor <= 4; ++predictor) {
        SCOPED_TRACE(std::to_string(nx) + " x " + std::to_string(ny) + ", predictor " +
                     std::to_string(predictor));
        const std::string bytes = encode(predictor, nx, ny, image);
        for (int threads : {2, 3, 8}) {
          Cores cores(threads, 4099);
          const Decoded d = decode(bytes, nx, ny);
          ASSERT_EQ(d.result, 0);
          ASSERT_TRUE(d.array == image) << threads << " threads";
        }
      }
    }
}

TEST(HuffmanCores, BlocksOfFewerBitsThanAByte) {
  // One column of 65539 rows: the coder's last block of rows is three
  // pixels, whose codes do not fill a byte.
  const int nx = 1, ny = 65539;
  std::vector<std::uint16_t> image(ny);
  for (int y = 0; y < ny; ++y) image[y] = static_cast<std::uint16_t>(100 + (y % 3));
  std::string one;
  {
    Cores cores(1, 0);
    one = encode(1, nx, ny, image);
  }
  for (int threads : {2, 3}) {
    Cores cores(threads, 0);
    EXPECT_EQ(encode(1, nx, ny, image), one) << threads << " threads";
    const Decoded d = decode(one, nx, ny);
    ASSERT_EQ(d.result, 0);
    EXPECT_TRUE(d.array == image) << threads << " threads";
  }
}

TEST(HuffmanCores, ImagesAtTheArraysOwnStrideAndNothingBeside) {
  // Rows of the region land at the array's stride; the array's margin keeps
  // its values whatever road the decoder takes.
  std::vector<std::uint16_t> image(70 * 40);
  std::mt19937 random(3);
  for (auto& v : image) v = static_cast<std::uint16_t>(4000 + random() % 300);
  for (int predictor = 1; predictor <= 4; ++predictor) {
    SCOPED_TRACE(predictor);
    const std::string bytes = encode(predictor, 70, 40, image);
    Cores cores(3, 50);
    const Decoded d = decode(bytes, 75, 44);
    ASSERT_EQ(d.result, 0);
    for (int y = 0; y < 44; ++y)
      for (int x = 0; x < 75; ++x) {
        const std::uint16_t want = x < 70 && y < 40 ? image[y * 70 + x] : 0xABCD;
        ASSERT_EQ(d.array[y * 75 + x], want) << x << "," << y;
      }
  }
}

}  // namespace
