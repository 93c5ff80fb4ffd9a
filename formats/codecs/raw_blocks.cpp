/*
 * Turns a rectangle of stored pixels into rows of floats, and writes float regions out as raw
 * reals. The typed input functions hand their element type and a small descriptor to one template,
 * which checks the arguments, places the already open input stream and picks one of three roads.
 * Short rows of a file of known size are read in bands and converted straight into the caller's
 * array; otherwise whole rows, or pieces of rows when the buffer is shorter than a row, pass
 * through a staged image. The kept size is handed back only after the chosen road has succeeded.
 */
#include "formats/codecs/raw_blocks.h"

#include <algorithm>
#include <bit>
#include <type_traits>
#include <vector>

#include "formats/codecs/band_reads.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tarvo_format.h"
#include "services/run_outcome.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// What an entry point adds to its element type, so that the shared template reports faults under
// that entry point's own name and code base.
struct BlockKind {
  const char* position;
  int module;               // base of the argument-fault codes
  // Used by the piecewise road alone; the other two read the bytes as stored and reverse them
  // during conversion.
  int swap_code;            // stream-layer swap for the element size
  const char* rebin_message;
};

constexpr const char* rebin_text = "ERROR: Re-binning, transposing on input not yet implemented";

// An unsigned byte 0xFE arrives as -2 and becomes 254.
inline float to_real(std::int8_t v, bool signed_values) {
  return signed_values || v >= 0 ? static_cast<float>(v) : static_cast<float>(v + 256);
}
inline float to_real(std::int16_t v, bool signed_values) {
  return signed_values || v >= 0 ? static_cast<float>(v) : static_cast<float>(v + 65536);
}
// The sum is formed in double because v + 2^32 does not fit an int, and a float sum would round
// twice; the only rounding is the final cast.
inline float to_real(std::int32_t v, bool signed_values) {
  return signed_values || v >= 0 ? static_cast<float>(v)
                                 : static_cast<float>(static_cast<double>(v) + 4294967296.0);
}
// The unused flag keeps the signature equal to the integer overloads, so the template can call
// to_real for reals too.
inline float to_real(float v, bool) { return v; }

// The value with its bytes in reverse order.
template <typename T>
inline T swapped(T v) {
  // The bit casts go through an unsigned type of the same width, so one template serves signed
  // integers and reals without changing a bit pattern.
  if constexpr (sizeof(T) == 1) {
    return v;
  } else if constexpr (sizeof(T) == 2) {
    return std::bit_cast<T>(__builtin_bswap16(std::bit_cast<std::uint16_t>(v)));
  } else {
    return std::bit_cast<T>(__builtin_bswap32(std::bit_cast<std::uint32_t>(v)));
  }
}

// Converts the n values in[0], in[step], ... (step 1 or -1) to reals,
// swapping their bytes first when asked. One loop per case keeps the tests
// out of the per-value work so that each vectorises.
template <typename T, bool Swap, int Step>
void convert_values(const T* in, int n, bool signed_values, float* __restrict out) {
  // With Step -1 the index runs downwards, so `in` must point at the last value of the row: for n
  // = 4 the reads are in[0], in[-1], in[-2], in[-3].
  auto at = [in](int i) { return Swap ? swapped(in[Step * i]) : in[Step * i]; };
  if constexpr (std::is_same_v<T, float>) {
    for (int i = 0; i < n; ++i) out[i] = at(i);
  } else if (signed_values) {
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(at(i));
  } else {
    using U = std::make_unsigned_t<T>;
    // The cast to the unsigned type of the same width gives the same result as to_real: a 16-bit
    // -2 becomes 65534.
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(static_cast<U>(at(i)));
  }
}

// Converts a row of n stored values starting at `in` to reals; with X
// reversal in[n - 1] goes to out[0].
template <typename T>
void convert_row(const T* in, int n, bool swap, bool x_reverse, bool signed_values,
                 float* out) {
  // The two run-time flags select one of four instantiations here, once per row.
  if (x_reverse) {
    if (swap) convert_values<T, true, -1>(in + n - 1, n, signed_values, out);
    else convert_values<T, false, -1>(in + n - 1, n, signed_values, out);
  } else {
    if (swap) convert_values<T, true, 1>(in, n, signed_values, out);
    else convert_values<T, false, 1>(in, n, signed_values, out);
  }
}

// Returns `ok` so that calls can be chained with ||: the first failed test records its code and
// the later ones are not evaluated.
bool check(bool ok, int code, const BlockKind& kind, int& status) {
  if (!ok) st_set(kind.module + code, kind.position, status);
  return ok;
}

template <typename T>
void read_block(const BlockKind& kind, int file_id, bool swap, bool signed_values,
                bool x_reverse, bool y_reverse, bool transpose, int xnum, int ynum, int xstart,
                int ystart, int xend, int yend, int x_rebin, int y_rebin,
                std::int64_t start_byte, int buffer_size, T* buffer, int xmaxdat, int ymaxdat,
                int& xnumdat, int& ynumdat, float* data, const fio_row_map& map,
                int& status) {
  if (st_bad(kind.position, status)) return;
  // Index 1 stands for X and 2 for Y; the start byte and the buffer have no code of their own and
  // are reported with the X value code.
  const int x_range = st_argcode(st_kind_region, 1), y_range = st_argcode(st_kind_region, 2);
  const int x_value = st_argcode(st_kind_integer, 1), y_value = st_argcode(st_kind_integer, 2);
  // Together these tests give 1 <= xstart <= xend <= xnum, and the same for Y. The sizes below are
  // therefore at least 1 and the column arithmetic stays inside a stored row.
  if (!check(xmaxdat >= 1, st_argcode(st_kind_dimension, 1), kind, status) ||
      !check(ymaxdat >= 1, st_argcode(st_kind_dimension, 2), kind, status) ||
      !check(xnum >= 1, x_value, kind, status) || !check(ynum >= 1, y_value, kind, status) ||
      !check(xstart >= 1, x_value, kind, status) || !check(ystart >= 1, y_value, kind, status) ||
      !check(xend <= xnum, x_range, kind, status) || !check(yend <= ynum, y_range, kind, status) ||
      !check(xstart <= xend, x_range, kind, status) ||
      !check(ystart <= yend, y_range, kind, status) ||
      !check(x_rebin >= 1, x_value, kind, status) || !check(y_rebin >= 1, y_value, kind, status) ||
      !check(start_byte >= 1, x_value, kind, status) ||
      !check(buffer_size >= 1 && buffer != nullptr, x_value, kind, status))
    return;

  const int nx = xend - xstart + 1, ny = yend - ystart + 1;
  // Held in 64 bits so that the byte products below are not computed in int.
  const std::int64_t s = sizeof(T);
  // File columns and the first file row of the region.
  const int c1 = x_reverse ? xnum - xend + 1 : xstart;
  // With xnum = 10 and region 3..5 reversed, c1 = 6 and c2 = 8: image column 3 lies in file column
  // 8. Reversed rows work alike, so the file row r1 then holds image row yend.
  const int c2 = x_reverse ? xnum - xstart + 1 : xend;
  const int r1 = y_reverse ? ynum - yend + 1 : ystart;

  int result = 0;
  std::int64_t got = 0;
  // Asks for zero bytes at the first row of the region. This places the stream for the buffered
  // roads, which read on from there without a seek of their own.
  fio_filepreadc(file_id, (start_byte - 1) + s * xnum * (static_cast<std::int64_t>(r1) - 1), 0,
                 0, fio_swap_none, result, got, buffer);
  if (result != 0) {
    st_set(io_bad_data, kind.position, status);
    return;
  }
  if (x_rebin != 1 || y_rebin != 1 || transpose) {
    io_write(kind.rebin_message, status);
    st_set(st_code_other, kind.position, status);
    return;
  }
  // What fits the array; every store below is bounded by these two, while the region itself still
  // decides which file columns and rows are meant.
  const int keep_x = std::min(nx, xmaxdat), keep_y = std::min(ny, ymaxdat);
  if (keep_x < nx || keep_y < ny)
    io_write("WARNING: The image is bigger than the program arrays; only the part that fits "
             "is input",
             status);

  // Counts whole file rows, including columns outside the region, because the piecewise road reads
  // straight through them.
  const std::int64_t total = static_cast<std::int64_t>(xnum) * ny;
  // With Y reversed the first array rows come last in the file: for ny = 5 and keep_y = 3 they are
  // region rows 4, 3 and 2 counted from 0, so reading cannot stop after three rows. Without any
  // reversal the rows beyond keep_y are left unread.
  const int rows_wanted = x_reverse || y_reverse ? ny : keep_y;
  const std::int64_t row_bytes = s * xnum;
  // Counted from 0, the same offset as the seek above: start byte 1025, 200-byte rows and r1 = 3
  // give 1024 + 400 = 1424.
  const std::int64_t first_byte = (start_byte - 1) + row_bytes * (static_cast<std::int64_t>(r1) - 1);
  // A negative size means it is unknown; the length test is then skipped and the band road is not
  // taken.
  const std::int64_t file_size = fio_input_file_size();
  // False only for the piecewise road, which reads all ny rows whatever is kept; the length test
  // must count the rows the chosen road will really read.
  const bool whole_rows = row_bytes <= fio_band_row_limit || buffer_size >= xnum;
  // A file that does not hold the rows read is refused before any value is
  // stored, so that the array keeps what it held.
  if (file_size >= 0 && first_byte + row_bytes * (whole_rows ? rows_wanted : ny) > file_size) {
    st_set(io_bad_data, kind.position, status);
    return;
  }
  // Columns to skip, counted from 0. For xnum = 10, xstart = 3, keep_x = 2 and X reversed it is 10
  // - 3 + 1 - 2 = 6, so file columns 7 and 8 are converted, which hold image columns 4 and 3; the
  // reversal puts column 3 first.
  const int first_col = x_reverse ? xnum - xstart + 1 - keep_x : xstart - 1;
  if (file_size >= 0 && row_bytes <= fio_band_row_limit) {
    // The kept rows are read in bands on several cores, whatever the
    // caller's buffer, and converted straight into the array. The stream is
    // left where the buffered road leaves it.
    const bool read = fio_read_row_bands(
        fio_input_fd(), keep_y, row_bytes,
        [&](int j) {
          // j counts array rows from 0, so only the keep_y rows that land in the array are
          // fetched, even with Y reversed.
          const std::int64_t file_row = y_reverse ? ny - 1 - j : j;
          return first_byte + file_row * row_bytes;
        },
        [&](int j, const unsigned char* bytes) {
          const T* in = reinterpret_cast<const T*>(bytes) + first_col;
          // Array rows lie xmaxdat apart, not keep_x; the elements past keep_x in a row keep their
          // values.
          float* out = data + static_cast<std::int64_t>(j) * xmaxdat;
          convert_row(in, keep_x, swap, x_reverse, signed_values, out);
          // An empty map tests false. Rows are handled on several cores, so a map must depend on
          // nothing but its own row.
          if (map) map(out, keep_x);
        });
    // The position is set past rows_wanted rows, not just the keep_y rows fetched, to match what
    // the whole-row road consumes.
    if (!read || fseeko(io_file_in.file, static_cast<off_t>(first_byte + row_bytes * rows_wanted),
                        SEEK_SET) != 0) {
      st_set(io_bad_data, kind.position, status);
      return;
    }
    xnumdat = keep_x;
    ynumdat = keep_y;
    return;
  }
  // The buffered roads (a file of unknown size, or rows too long for the
  // bands) convert into scratch, copied into the array once every value is
  // read: a read that fails part-way leaves the array as it was.
  FioStagedImage staged(keep_x, keep_y);
  fio_pixel_reads_start();
  if (buffer_size >= xnum) {
    // Whole rows at a time: each chunk of rows is read in one transfer and
    // converted at once while it is still in cache. A reversed Y order reads
    // every row of the region, as the value by value road does, and keeps
    // the rows that land inside the array.
    const int rows_per_read =
        static_cast<int>(std::min<std::int64_t>(buffer_size / xnum, rows_wanted));
    const int row_block = row_block_rows(static_cast<std::size_t>(xnum) * s);
    // A buffer of 65536 values and rows of 3000 give 21 rows per read; 50 wanted rows are then
    // read as 21, 21 and 8.
    for (int first = 0; first < rows_wanted; first += rows_per_read) {
      const int rows = std::min(rows_per_read, rows_wanted - first);
      const std::int64_t n = static_cast<std::int64_t>(rows) * xnum;
      // The bytes are swapped as they are converted, not in a pass of their own.
      fio_filereadc(file_id, n * s, n * s, fio_swap_none, result, got, buffer);
      if (result != 0) {
        st_set(io_bad_data, kind.position, status);
        return;
      }
      // Each file row has an array row of its own, so the result does not depend on the order in
      // which the blocks run. The upper bound y1 is inclusive.
      for_row_blocks(0, rows - 1, row_block, [&](int y0, int y1) {
        for (int r = y0; r <= y1; ++r) {
          // Array rows count from 1 here: with ny = 5 and Y reversed, region row 0 goes to array
          // row 5 and region row 4 to row 1.
          const int array_row = y_reverse ? ny - (first + r) : first + r + 1;
          if (array_row > keep_y) continue;
          // The buffer is refilled for each chunk, so it is indexed by r alone and not by first +
          // r.
          const T* in = buffer + static_cast<std::int64_t>(r) * xnum + first_col;
          float* out = staged.row(array_row);
          convert_row(in, keep_x, swap, x_reverse, signed_values, out);
          if (map) map(out, keep_x);
        }
      });
    }
  } else {
    // A chunk may end anywhere inside a row, so the row and column carry over from one read to the
    // next.
    std::int64_t done = 0;
    int row = 0;  // row being read, 0-based
    int col = 1;  // file column of the next value
    while (done < total) {
      const std::int64_t n = std::min<std::int64_t>(buffer_size, total - done);
      // Here the stream layer reverses the bytes during the read, so to_real below receives values
      // already in machine order.
      fio_filereadc(file_id, n * s, n * s, swap ? kind.swap_code : fio_swap_none, result, got,
                    buffer);
      if (result != 0) {
        st_set(io_bad_data, kind.position, status);
        return;
      }
      std::int64_t at = 0;
      while (at < n) {
        // The values left in both the chunk and the file row. With xnum = 10 and 4-value chunks
        // the runs are 4, 4, 2, then 2 to start the next row.
        const int run = static_cast<int>(std::min<std::int64_t>(n - at, xnum - col + 1));
        const int array_row = y_reverse ? ny - row : row + 1;
        if (array_row <= keep_y) {
          float* out = staged.row(array_row);
          // The part of the run inside the region's file columns; the loop does nothing when they
          // do not overlap.
          const int from = std::max(col, c1), to = std::min(col + run - 1, c2);
          for (int c = from; c <= to; ++c) {
            // Array column counted from 1: with xnum = 10 and xstart = 3 reversed, file column 8
            // gives 1 and file column 6 gives 3.
            const int i = x_reverse ? xnum - xstart + 2 - c : c - xstart + 1;
            if (i <= keep_x) out[i - 1] = to_real(buffer[at + (c - col)], signed_values);
          }
        }
        at += run;
        col += run;
        // A run stops at the end of its row, so col reaches at most xnum + 1 and one row step is
        // enough.
        if (col > xnum) {
          col = 1;
          ++row;
        }
      }
      done += n;
    }
    // Rows are filled in pieces on this road, so the map has to wait until they are complete.
    if (map)
      for (int j = 1; j <= keep_y; ++j) map(staged.row(j), keep_x);
  }
  staged.store(data, xmaxdat);
  xnumdat = keep_x;
  ynumdat = keep_y;
}

}  // namespace

void fio_inp_2di2(int file_id, bool swap, bool signed_values, bool x_reverse, bool y_reverse,
                  bool transpose, int xnum, int ynum, int xstart, int ystart, int xend, int yend,
                  int x_rebin, int y_rebin, std::int64_t start_byte, int buffer_size,
                  std::int16_t* buffer, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                  float* data, const fio_row_map& map, int& status) {
  static constexpr BlockKind kind{"Subroutine FIO_INP_2DI2 V0.5", st_mod_fio, fio_swap_pairs,
                                  rebin_text};
  read_block(kind, file_id, swap, signed_values, x_reverse, y_reverse, transpose, xnum, ynum,
             xstart, ystart, xend, yend, x_rebin, y_rebin, start_byte, buffer_size, buffer,
             xmaxdat, ymaxdat, xnumdat, ynumdat, data, map, status);
}

// The {} becomes an empty fio_row_map, which the template skips.
void fio_inp_2di2(int file_id, bool swap, bool signed_values, bool x_reverse, bool y_reverse,
                  bool transpose, int xnum, int ynum, int xstart, int ystart, int xend, int yend,
                  int x_rebin, int y_rebin, std::int64_t start_byte, int buffer_size,
                  std::int16_t* buffer, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                  float* data, int& status) {
  fio_inp_2di2(file_id, swap, signed_values, x_reverse, y_reverse, transpose, xnum, ynum,
               xstart, ystart, xend, yend, x_rebin, y_rebin, start_byte, buffer_size, buffer,
               xmaxdat, ymaxdat, xnumdat, ynumdat, data, {}, status);
}

void fio_inp_2di4(int file_id, bool swap, bool signed_values, bool x_reverse, bool y_reverse,
                  bool transpose, int xnum, int ynum, int xstart, int ystart, int xend, int yend,
                  int x_rebin, int y_rebin, std::int64_t start_byte, int buffer_size,
                  std::int32_t* buffer, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                  float* data, int& status) {
  // Argument faults of this entry point are built on st_mod_io, while the other three descriptors
  // use st_mod_fio.
  static constexpr BlockKind kind{"Subroutine FIO_INP_2DI4 V0.4", st_mod_io, fio_swap_quads,
                                  rebin_text};
  read_block(kind, file_id, swap, signed_values, x_reverse, y_reverse, transpose, xnum, ynum,
             xstart, ystart, xend, yend, x_rebin, y_rebin, start_byte, buffer_size, buffer,
             xmaxdat, ymaxdat, xnumdat, ynumdat, data, {}, status);
}

void fio_inp_2dbyte(int file_id, bool signed_values, bool x_reverse, bool y_reverse,
                    bool transpose, int xnum, int ynum, int xstart, int ystart, int xend,
                    int yend, int x_rebin, int y_rebin, std::int64_t start_byte,
                    int buffer_size, std::int8_t* buffer, int xmaxdat, int ymaxdat,
                    int& xnumdat, int& ynumdat, float* data, int& status) {
  // Single bytes have no order, hence no swap parameter, no swap code and a fixed false below.
  static constexpr BlockKind kind{"Subroutine FIO_INP_2DBYTE V0.5", st_mod_fio, fio_swap_none,
                                  "ERROR: Re-binning/transposing on input not yet implemented"};
  read_block(kind, file_id, false, signed_values, x_reverse, y_reverse, transpose, xnum, ynum,
             xstart, ystart, xend, yend, x_rebin, y_rebin, start_byte, buffer_size, buffer,
             xmaxdat, ymaxdat, xnumdat, ynumdat, data, {}, status);
}

void fio_inp_2dr4(int file_id, bool swap, bool x_reverse, bool y_reverse, bool transpose,
                  int xnum, int ynum, int xstart, int ystart, int xend, int yend, int x_rebin,
                  int y_rebin, std::int64_t start_byte, int buffer_size, float* buffer,
                  int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat, float* data,
                  int& status) {
  static constexpr BlockKind kind{"Subroutine FIO_INP_2DR4 V0.4", st_mod_fio, fio_swap_quads,
                                  rebin_text};
  // The signed flag is passed as true only to fill the parameter; both conversion paths ignore it
  // for reals.
  read_block(kind, file_id, swap, true, x_reverse, y_reverse, transpose, xnum, ynum, xstart,
             ystart, xend, yend, x_rebin, y_rebin, start_byte, buffer_size, buffer, xmaxdat,
             ymaxdat, xnumdat, ynumdat, data, {}, status);
}

bool fio_bad_region(const char* position, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                    int xendelm, int yendelm, int& status) {
  // Only the first fault found is recorded. The dimensions come first because the region is then
  // judged against them: columns 90..101 of a 100-wide array give fio_bad_xregion.
  int fault = 0;
  if (xmaxdat < 1) fault = fio_bad_xdim;
  else if (ymaxdat < 1) fault = fio_bad_ydim;
  else if (xstrelm < 1 || xendelm > xmaxdat || xstrelm > xendelm) fault = fio_bad_xregion;
  else if (ystrelm < 1 || yendelm > ymaxdat || ystrelm > yendelm) fault = fio_bad_yregion;
  if (fault != 0) st_set(fault, position, status);
  return fault != 0;
}

void fio_out_2dr4(int file_id, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                  int yendelm, const float* data, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_2DR4 V0.1";
  if (st_bad(position, status)) return;
  if (fio_bad_region(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  const std::int64_t n = xendelm - xstrelm + 1;
  for (int y = ystrelm; y <= yendelm; ++y) {
    // Rows are written one at a time because the region may be narrower than the array. For
    // xmaxdat = 100, xstrelm = 3 and y = 2 the row starts at element 102.
    const float* row = data + static_cast<std::int64_t>(y - 1) * xmaxdat + (xstrelm - 1);
    int result = 0;
    std::int64_t written = 0;
    fio_filewrealc(file_id, n, n, row, result, written);
    // The first failure ends the output; rows already handed to the stream are not taken back.
    if (result != 0) {
      io_report_failed_write("", status);
      st_set(fio_write_failed, position, status);
      return;
    }
  }
}

// The casts keep the bit pattern: 0x01020304 becomes 0x04030201.
int Fio_int_byte_swap(int value) {
  return static_cast<int>(__builtin_bswap32(static_cast<std::uint32_t>(value)));
}

// Reverses the stored pattern; a numeric cast to an integer would change the value before the
// swap.
float Fio_float_byte_swap(float value) {
  return std::bit_cast<float>(__builtin_bswap32(std::bit_cast<std::uint32_t>(value)));
}
