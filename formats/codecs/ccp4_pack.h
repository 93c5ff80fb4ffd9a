// CCP4 "pack" decompression of the image plate formats. The packed image
// follows the identifier line "CCP4 packed image, X: xxxx, Y: yyyy"; its bit
// stream (least significant bit first) holds blocks of a 6-bit header (low
// 3 bits: 2^n differences; high 3 bits: their width, one of 0, 4, 5, 6, 7,
// 8, 16, 32) and two's-complement differences from a prediction:
//   first row:  v(p) = v(p-1) + d        (v(0) = d)
//   later rows: v(p) = d + (v(p-1) + v(p-X+1) + v(p-X) + v(p-X-1) + 2) / 4
// with 16-bit signed values, the division truncating towards zero.
#pragma once

// Results of fio_in_pckc.
inline constexpr int fio_pack_done = 0;
inline constexpr int fio_pack_no_memory = 2;
inline constexpr int fio_pack_no_identifier = 3;  // no identifier line in the stream
inline constexpr int fio_pack_cut_short = 4;      // the stream ended inside the image
inline constexpr int fio_pack_bad_size = 5;       // the identifier gives no image

// Searches the input stream from its current position for the identifier
// line; false at the end of the stream. The stream is then just after it.
bool fio_find_pckc(int& x_pixels, int& y_pixels);

// Decodes the bit stream that follows the identifier of an image of x_pixels
// by y_pixels into data as fio_in_pckc does; the result as there.
void fio_decode_pckc(int x_pixels, int y_pixels, int xmaxdat, int ymaxdat, int& result,
                     float* data);

// Finds the identifier from the input stream's current position and decodes
// the image: rows beyond ymaxdat are not decoded, columns beyond xmaxdat are
// decoded and dropped; stream row r goes to data row r, each value stored
// unsigned (0..65535). x_pixels and y_pixels return the identifier's size.
// The input stream is left after the last byte used.
void fio_in_pckc(int file_id, int xmaxdat, int ymaxdat, int& result, float* data, int& x_pixels,
                 int& y_pixels);
