// Predictive Huffman coding of 16-bit images, the "HUFFMAN" file format.
//
// File (every integer big-endian, so that files move between machines):
// columns, rows, 16, predictor (1-4), min_symbol, max_symbol (4 bytes each),
// then one code-length byte and one 4-byte code value per table entry
// (max_symbol - min_symbol + 2 entries; entry 0 the escape, entry k the
// residual min_symbol - 1 + k), then the bit stream, most significant bit
// first, the last byte filled with 0 bits. A residual outside the range is
// the escape's code and 16 bits, or 16 bits of -32768 and 32 more.
//
// Prediction from the left (a), upper (b), upper-left (c) and upper-right (d)
// neighbours: the first pixel 0; the first row a; the first column b (for
// predictor 4 (b + d) / 2 unless the region is one column wide); elsewhere
// 1: a, 2: (a + b) / 2, 3: (a + b + c) / 3, 4: (a + b + c + d) / 4, with
// (a + b + c) / 3 in the last column for predictor 4.
#pragma once

#include <cstdint>
#include <cstdio>

inline constexpr int fio_huffman_table_size = 512;

// Result codes of the coder (0 done).
enum : int {
  fio_huff_bad_mode = 1,       // mode or predictor out of range
  fio_huff_bad_symbols = 2,    // symbol range
  fio_huff_table_size = 3,     // table too large or damaged
  fio_huff_bad_array = 4,      // array dimensions (or no memory)
  fio_huff_bad_x_region = 5,   // X region; decoder: image larger than the array
  fio_huff_bad_y_region = 6,   // Y region; decoder: stream ended early
  fio_huff_long_code = 7,      // a code longer than 32 bits
  fio_huff_no_code = 8,        // mode 1: a symbol of the image has no code
  fio_huff_bad_stream = 9,     // bits that match no code, or a bad predictor
  fio_huff_io = 10,            // the file system failed to write or read
};

// Codes the region xstrelm..xendelm x ystrelm..yendelm (1-based) of `image`
// (row stride xmaxdat) onto `file`, open for writing, from its position on.
// Mode 0 builds the code into `lengths` and `codes` (at least max_symbol -
// min_symbol + 2 entries); mode 1 codes with them as they stand. Nothing is
// written on a failure; a null file gives fio_huff_io.
void fio_huffman_write(std::FILE* file, int mode, int predictor, int min_symbol, int max_symbol,
                       int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                       int yendelm, const std::uint16_t* image, int* lengths, int* codes,
                       int& result);

// Decodes `file`, open for reading, from its position on into `image` (row
// stride xmaxdat); nx, ny receive the size from the file. An image larger
// than the array, a damaged table, a stream that ends early or holds bits
// matching no code is refused (the array may then hold part of the image);
// a null file gives fio_huff_io. A decode that succeeded shows the size, the
// predictor and the symbol range on the terminal; a refused one shows none.
void fio_huffman_read(std::FILE* file, int xmaxdat, int ymaxdat, int& nx, int& ny,
                      std::uint16_t* image, int& result);

// fio_huffman_write onto the stream `file_id`, which must be the open output
// stream (fio_output_stream); any other id gives fio_huff_io.
void fio_out_2di2c(int file_id, int mode, int predictor, int min_symbol, int max_symbol,
                   int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                   int yendelm, const std::uint16_t* image, int* lengths, int* codes,
                   int& result);

// fio_huffman_read from the stream `file_id`, which must be the open input
// stream (fio_input_stream); any other id gives fio_huff_io.
void fio_in_2di2c(int file_id, int xmaxdat, int ymaxdat, int& nx, int& ny,
                  std::uint16_t* image, int& result);

// The program's side: the 16-bit buffer (row stride xmaxdat) into the data
// values as unsigned numbers, and the region into a packed buffer (`columns`
// values per row), rounded half away from zero and limited to 0..65535.
void fio_in_subhuff(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat,
                    const std::uint16_t* buffer, float* data, int& status);
void fio_subouthuff(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                    int yendelm, const float* data, int columns, int rows,
                    std::uint16_t* buffer, int& status);

// Bits of the stream each core starts decoding at once (0 the default); the
// image read is the same for any value. For tests of the cut points.
void fio_huffman_piece_bits(std::int64_t bits);
