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

#include "formats/huffman_coder.h"
#include "formats/stream_io.h"
#include "services/row_blocks.h"
#include "services/status.h"

namespace {

// Each test its own files: the tests run side by side.
std::string scratch(const char* name) {
  return testing::TempDir() + testing::UnitTest::GetInstance()->current_test_info()->name() +
         "_" + name;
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
