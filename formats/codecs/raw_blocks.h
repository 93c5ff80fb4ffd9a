// Raw pixel blocks: a rectangle of 1-, 2- or 4-byte integers or 4-byte
// reals stored row after row (X fastest, no padding) from a start byte of
// the file open on the input stream, converted into the real data array.
//
// The region xstart..xend x ystart..yend (1-based, inclusive, inside the
// stored xnum x ynum image) goes to the origin of the array: image pixel
// (xstart + i - 1, ystart + j - 1) to element (i, j). With X (Y) reversal
// image column x is stored as file column xnum + 1 - x (row likewise).
// Unsigned values with the top bit set get 2^8, 2^16 or 2^32 added.
// Only elements inside xmaxdat x ymaxdat are stored; a larger region is cut
// with a warning. A file that does not hold the rows read, or a read that
// fails, gives status 11005 with xnumdat, ynumdat left as they were; the
// array keeps what it held, unless the system failed part-way through the
// rows read in bands (noted by fio_note_arrays_overwritten).
//
// `buffer` is caller scratch of buffer_size values, read in chunks.
#pragma once

#include <cstdint>
#include <functional>

// Applied to each array row (its first element, the values kept) once the
// row holds its converted values, while it is still in cache.
using fio_row_map = std::function<void(float* row, int n)>;

void fio_inp_2di2(int file_id, bool swap, bool signed_values, bool x_reverse, bool y_reverse,
                  bool transpose, int xnum, int ynum, int xstart, int ystart, int xend, int yend,
                  int x_rebin, int y_rebin, std::int64_t start_byte, int buffer_size,
                  std::int16_t* buffer, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                  float* data, int& status);
// As above, with `map` applied to every row kept (after a short read the
// partial image may be left unmapped).
void fio_inp_2di2(int file_id, bool swap, bool signed_values, bool x_reverse, bool y_reverse,
                  bool transpose, int xnum, int ynum, int xstart, int ystart, int xend, int yend,
                  int x_rebin, int y_rebin, std::int64_t start_byte, int buffer_size,
                  std::int16_t* buffer, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                  float* data, const fio_row_map& map, int& status);

void fio_inp_2di4(int file_id, bool swap, bool signed_values, bool x_reverse, bool y_reverse,
                  bool transpose, int xnum, int ynum, int xstart, int ystart, int xend, int yend,
                  int x_rebin, int y_rebin, std::int64_t start_byte, int buffer_size,
                  std::int32_t* buffer, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                  float* data, int& status);

void fio_inp_2dbyte(int file_id, bool signed_values, bool x_reverse, bool y_reverse,
                    bool transpose, int xnum, int ynum, int xstart, int ystart, int xend,
                    int yend, int x_rebin, int y_rebin, std::int64_t start_byte,
                    int buffer_size, std::int8_t* buffer, int xmaxdat, int ymaxdat,
                    int& xnumdat, int& ynumdat, float* data, int& status);

void fio_inp_2dr4(int file_id, bool swap, bool x_reverse, bool y_reverse, bool transpose,
                  int xnum, int ynum, int xstart, int ystart, int xend, int yend, int x_rebin,
                  int y_rebin, std::int64_t start_byte, int buffer_size, float* buffer,
                  int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat, float* data,
                  int& status);

// Checks the arguments of a writer of the region xstrelm..xendelm x
// ystrelm..yendelm: xmaxdat or ymaxdat below 1 give 180001 / 180002, a
// region outside the array or out of order 180005 / 180006, with the
// position recorded. True when refused.
bool fio_bad_region(const char* position, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                    int xendelm, int yendelm, int& status);

// Writes the region row by row as 4-byte reals in the machine's byte order to
// the output stream. A region outside the array gives 180005 / 180006; a
// failed write an error line and 181010.
void fio_out_2dr4(int file_id, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                  int yendelm, const float* data, int& status);

// The argument with its four bytes in reverse order.
int Fio_int_byte_swap(int value);
float Fio_float_byte_swap(float value);
