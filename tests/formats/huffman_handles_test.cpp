// The Huffman codec works on the file handle it is given: two files open at
// once, each read back from its own handle whatever the program's streams
// hold, and stream ids other than the coder's own refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/huffman_coder.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"

namespace {

// Round-trips small generated images through the Huffman codec, both by raw FILE handle and by the
// program's numbered streams. The image maker and the write helper feed both tests, and each
// handle is owned by a pointer that closes it when it goes out of scope. The first test
// interleaves reads from two handles with a program stream left open on a third file; the second
// offers wrong ids and null handles and expects an error code with the output untouched. The
// program's streams outlive a single call, so each test closes the ones it opened.
struct HuffFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using HuffFile = std::unique_ptr<std::FILE, HuffFileCloser>;

// The seed shifts the base by 37 and turns the modulo term, so images differ in content as well as
// size: pixel (0,0) is 1038 for seed 1 and 1076 for seed 2.
std::vector<std::uint16_t> huff_handles_image(int nx, int ny, int seed) {
  std::vector<std::uint16_t> v(static_cast<std::size_t>(nx) * ny);
  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x)
      v[static_cast<std::size_t>(y) * nx + x] =
          static_cast<std::uint16_t>(1000 + seed * 37 + 3 * x - 2 * y + (x * y + seed) % 5);
  return v;
}

// Codes the whole image, its corners counted from 1, with predictor 3. The result starts at -1, so
// a call that never sets it cannot pass for success.
int huff_handles_write(std::FILE* file, int nx, int ny, const std::vector<std::uint16_t>& image) {
  std::vector<int> lengths(fio_huffman_table_size), codes(fio_huffman_table_size);
  int result = -1;
  fio_huffman_write(file, 0, 3, -127, 127, nx, ny, 1, 1, nx, ny, image.data(), lengths.data(),
                    codes.data(), result);
  return result;
}

TEST(HuffmanHandles, TwoFilesOpenAtOnceEachReadFromItsOwnHandle) {
  ScratchDir dir;
  const auto a = huff_handles_image(13, 7, 1), b = huff_handles_image(5, 9, 2),
             c = huff_handles_image(4, 4, 3);
  // Mode "w+b" lets the same handle be written and then read back without reopening.
  HuffFile fa(std::fopen(dir.file("a.huf").c_str(), "w+b"));
  HuffFile fb(std::fopen(dir.file("b.huf").c_str(), "w+b"));
  ASSERT_TRUE(fa && fb);
  ASSERT_EQ(huff_handles_write(fa.get(), 13, 7, a), 0);
  ASSERT_EQ(huff_handles_write(fb.get(), 5, 9, b), 0);

  // The program's input stream open on a third file all the while.
  ASSERT_EQ(huff_handles_write(HuffFile(std::fopen(dir.file("c.huf").c_str(), "wb")).get(), 4, 4,
                               c),
            0);
  int opened = 1, stream = 0, status = st_good_value;
  // The temporary handle that wrote c.huf closed at the end of its statement, so the bytes are on
  // file before this opens it.
  fio_fileopen(dir.file("c.huf"), "READ", opened, stream, status);
  ASSERT_EQ(opened, 0);

  // Writing left both positions at the end, and C requires a reposition or flush between writing
  // and reading on one handle.
  std::rewind(fa.get());
  std::rewind(fb.get());
  struct Read {
    std::FILE* file;
    int nx, ny;
    const std::vector<std::uint16_t>* expected;
  };
  // Read in the opposite order to the writing, so a mix-up of handles shows in the sizes as well.
  for (const Read& r : {Read{fb.get(), 5, 9, &b}, Read{fa.get(), 13, 7, &a}}) {
    // Wider than both images, so rows land 20 apart: pixel (2,3) of b is at 62 here but at 17 in
    // the image.
    std::vector<std::uint16_t> back(20 * 20, 0xABCD);
    int nx = 0, ny = 0, result = -1;
    fio_huffman_read(r.file, 20, 20, nx, ny, back.data(), result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(nx, r.nx);
    ASSERT_EQ(ny, r.ny);
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x)
        ASSERT_EQ(back[static_cast<std::size_t>(y) * 20 + x],
                  (*r.expected)[static_cast<std::size_t>(y) * nx + x])
            << x << " " << y;
  }
  // The program's stream was not read: it still decodes from its start.
  std::vector<std::uint16_t> back(16);
  int nx = 0, ny = 0, result = -1;
  fio_in_2di2c(fio_input_stream, 4, 4, nx, ny, back.data(), result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(back, c);
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
}

TEST(HuffmanHandles, OtherStreamIdsAreRefused) {
  ScratchDir dir;
  const auto image = huff_handles_image(6, 6, 4);
  ASSERT_EQ(huff_handles_write(HuffFile(std::fopen(dir.file("i.huf").c_str(), "wb")).get(), 6, 6,
                               image),
            0);
  int opened = 1, stream = 0, status = st_good_value, closed = 0;
  fio_fileopen(dir.file("i.huf"), "READ", opened, stream, status);
  ASSERT_EQ(opened, 0);
  // Both streams are open, so the refusals below come from the id and not from a stream that is
  // closed.
  fio_fileopen(dir.file("o.huf"), "WRITE", opened, stream, status);
  ASSERT_EQ(opened, 0);
  for (const int id : {0, fio_output_stream, 7}) {
    std::vector<std::uint16_t> back(36, 0xABCD);
    // Values no decode would give, so an early write to the size shows even when the call fails.
    int nx = -5, ny = -5, result = -1;
    fio_in_2di2c(id, 6, 6, nx, ny, back.data(), result);
    EXPECT_EQ(result, fio_huff_io) << id;
    EXPECT_EQ(nx, -5) << id;
    EXPECT_EQ(back, std::vector<std::uint16_t>(36, 0xABCD)) << id;
  }
  std::vector<int> lengths(fio_huffman_table_size), codes(fio_huffman_table_size);
  for (const int id : {0, fio_input_stream, 7}) {
    int result = -1;
    fio_out_2di2c(id, 0, 1, -127, 127, 6, 6, 1, 1, 6, 6, image.data(), lengths.data(),
                  codes.data(), result);
    EXPECT_EQ(result, fio_huff_io) << id;
  }
  fio_fileclosec(fio_output_stream, closed);
  // Read after the close, when anything buffered would have reached the file; empty means the
  // refused calls wrote nothing.
  EXPECT_EQ(read_bytes(dir.file("o.huf")), "");
  // The input stream is where it was: the file decodes whole.
  std::vector<std::uint16_t> back(36);
  int nx = 0, ny = 0, result = -1;
  fio_in_2di2c(fio_input_stream, 6, 6, nx, ny, back.data(), result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(back, image);
  fio_fileclosec(fio_input_stream, closed);
  // A null handle is refused by both halves.
  fio_huffman_read(nullptr, 6, 6, nx, ny, back.data(), result);
  // The result was 0 after the decode above, so the error code must come from this call.
  EXPECT_EQ(result, fio_huff_io);
  EXPECT_EQ(huff_handles_write(nullptr, 6, 6, image), fio_huff_io);
}

}  // namespace
