/*
 * Loads a rectangular region of a raw binary image into a float array and writes a region of a
 * float array back out. The typed input functions each pass a constant BlockKind to one shared
 * template, which validates the arguments, positions the file, reads whole rows in sequence and
 * converts them with the requested byte swap, signedness and reversals. Regions are 1-based and
 * inclusive, and the float arrays are stored row by row with a stride of xmaxdat. Failures are
 * reported through the status argument.
 */
#include "formats/raw_blocks.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <type_traits>


#include "formats/stream_io.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// What differs between the input functions apart from the element type; the strings are literals,
// so nothing here owns memory.
struct BlockKind {
  const char* position;
  int module;               // base of the argument-fault codes
  int swap_code;            // stream-layer swap for the element size
  const char* rebin_message;
};

constexpr const char* rebin_text = "ERROR: Re-binning, transposing on input not yet implemented";

inline float to_real(std::int8_t v, bool signed_values) {
  return signed_values || v >= 0 ? static_cast<float>(v) : static_cast<float>(v + 256);
}
inline float to_real(std::int16_t v, bool signed_values) {
  return signed_values || v >= 0 ? static_cast<float>(v) : static_cast<float>(v + 65536);
}
inline float to_real(std::int32_t v, bool signed_values) {
  return signed_values || v >= 0 ? static_cast<float>(v)
                                 : static_cast<float>(static_cast<double>(v) + 4294967296.0);
}
inline float to_real(float v, bool) { return v; }

// Identity overload: convert_row instantiates the swapping branches for bytes too, so the call
// must compile.
inline std::int8_t swapped(std::int8_t v) { return v; }
inline std::int16_t swapped(std::int16_t v) {
  return static_cast<std::int16_t>(__builtin_bswap16(static_cast<std::uint16_t>(v)));
}
inline std::int32_t swapped(std::int32_t v) {
  return static_cast<std::int32_t>(__builtin_bswap32(static_cast<std::uint32_t>(v)));
}
// Swaps the bit pattern through an integer, because a numeric conversion would change the value
// instead of reordering its bytes.
inline float swapped(float v) {
  return std::bit_cast<float>(__builtin_bswap32(std::bit_cast<std::uint32_t>(v)));
}

// One value as a real: unsigned values through the unsigned type, so that
// the conversion needs no branch.
template <typename T, bool Swap, bool Signed>
inline float value_of(T v) {
  // The swap has to come first, since sign and magnitude depend on byte order: 0x00FF becomes
  // 0xFF00, which is -256 signed or 65280 unsigned.
  if constexpr (Swap) v = swapped(v);
  // Floats take this branch whatever Signed is, as make_unsigned_t does not accept them. 32-bit
  // integers above 2^24 may be rounded: 16777217 becomes 16777216.
  if constexpr (std::is_floating_point_v<T> || Signed) return static_cast<float>(v);
  else return static_cast<float>(static_cast<std::make_unsigned_t<T>>(v));
}

// n values from `in` on (backwards with `reverse`) to out[0 .. n-1]; the
// choices are fixed per row so that each loop is a plain one.
template <typename T, bool Swap, bool Signed>
void convert_run(const T* __restrict in, int n, bool reverse, float* __restrict out) {
  // With reverse, `in` must point at the rightmost wanted value and have n-1 values before it. The
  // __restrict qualifiers require that input and output do not overlap.
  if (reverse)
    for (int i = 0; i < n; ++i) out[i] = value_of<T, Swap, Signed>(in[-i]);
  else
    for (int i = 0; i < n; ++i) out[i] = value_of<T, Swap, Signed>(in[i]);
}

// Turns the run-time flags into template arguments once per row, keeping the tests out of the
// per-value loop.
template <typename T>
void convert_row(const T* in, int n, bool reverse, bool swap, bool signed_values, float* out) {
  if (swap) {
    if (signed_values) convert_run<T, true, true>(in, n, reverse, out);
    else convert_run<T, true, false>(in, n, reverse, out);
  } else {
    if (signed_values) convert_run<T, false, true>(in, n, reverse, out);
    else convert_run<T, false, false>(in, n, reverse, out);
  }
}

// Returns ok unchanged so that calls can be chained with ||; the first failure stops the chain, so
// a single code is set.
bool check(bool ok, int code, const BlockKind& kind, int& status) {
  if (!ok) st_set(kind.module + code, kind.position, status);
  return ok;
}

// buffer_size counts values of T, not bytes, and start_byte is 1-based. xnumdat and ynumdat are
// assigned only on success; after a failed read, data may already hold rows from earlier pieces.
template <typename T>
void read_block(const BlockKind& kind, int file_id, bool swap, bool signed_values,
                bool x_reverse, bool y_reverse, bool transpose, int xnum, int ynum, int xstart,
                int ystart, int xend, int yend, int x_rebin, int y_rebin,
                std::int64_t start_byte, int buffer_size, T* buffer, int xmaxdat, int ymaxdat,
                int& xnumdat, int& ynumdat, float* data, int& status) {
  if (st_bad(kind.position, status)) return;
  // Region codes report ends beyond the image or before their start, integer codes report values
  // below 1. start_byte and the buffer share the x integer code, so the code alone does not
  // identify the argument.
  const int x_range = st_argcode(st_kind_region, 1), y_range = st_argcode(st_kind_region, 2);
  const int x_value = st_argcode(st_kind_integer, 1), y_value = st_argcode(st_kind_integer, 2);
  if (!check(xmaxdat >= 1, 1, kind, status) || !check(ymaxdat >= 1, 2, kind, status) ||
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
  const std::int64_t s = sizeof(T);
  // The first file row of the region.
  const int r1 = y_reverse ? ynum - yend + 1 : ystart;

  int result = 0;
  std::int64_t got = 0;
  // A zero-length read that sets the file position for the sequential reads below, which take no
  // offset. For start_byte 513, 2-byte values, xnum 100 and r1 7 the offset is 512 + 2*100*6 =
  // 1712. s is 64-bit, so the product is formed in 64 bits.
  fio_filepreadc(file_id, (start_byte - 1) + s * xnum * (static_cast<std::int64_t>(r1) - 1), 0,
                 0, fio_swap_none, result, got, buffer);
  if (result != 0) {
    st_set(st_mod_io + st_code_baddata, kind.position, status);
    return;
  }
  // Tested after positioning, so a file error takes precedence over this one.
  if (x_rebin != 1 || y_rebin != 1 || transpose) {
    io_write(kind.rebin_message, status);
    st_set(st_code_other, kind.position, status);
    return;
  }
  // Clipping keeps the low-numbered array columns and rows, counted after any reversal.
  const int keep_x = std::min(nx, xmaxdat), keep_y = std::min(ny, ymaxdat);
  if (keep_x < nx || keep_y < ny)
    io_write("WARNING: The image is bigger than the program arrays; only the part that fits "
             "is input",
             status);

  // Whole file rows are read in large pieces (the caller's buffer when it
  // holds several rows, else scratch of about 4 MiB) and converted row by
  // row.
  const std::int64_t row_values = xnum;
  // For 2-byte values and xnum 2048, 4 MiB gives 1024 rows, so 1500 rows are read as 1024 and then
  // 476. The lower bound of 1 lets a row longer than the limit still be read whole.
  const int rows_per_piece = static_cast<int>(std::clamp<std::int64_t>(
      std::max<std::int64_t>(buffer_size, (std::int64_t{4} << 20) / s) / row_values, 1, ny));
  std::unique_ptr<T[]> scratch;
  T* piece = buffer;
  // The caller's buffer is used only if a complete piece fits in it; a smaller one is left
  // untouched and scratch is allocated.
  if (static_cast<std::int64_t>(rows_per_piece) * row_values > buffer_size) {
    // Left uninitialised because each piece is read before it is converted.
    scratch = std::make_unique_for_overwrite<T[]>(static_cast<std::size_t>(rows_per_piece) *
                                                  static_cast<std::size_t>(row_values));
    piece = scratch.get();
  }
  // With xnum 10 and columns 2 to 4 reversed, this is 8, and convert_run then takes indices 8, 7
  // and 6.
  const int first_column = x_reverse ? xnum - xstart : xstart - 1;  // 0-based
  for (int row = 0; row < ny; row += rows_per_piece) {
    const int rows = std::min(rows_per_piece, ny - row);
    const std::int64_t bytes = s * row_values * rows;
    // Read without swapping, because value_of swaps during conversion; doing both would undo the
    // swap.
    fio_filereadc(file_id, bytes, bytes, fio_swap_none, result, got, piece);
    if (result != 0) {
      st_set(st_mod_io + st_code_baddata, kind.position, status);
      return;
    }
    for (int r = 0; r < rows; ++r) {
      // Reversed rows fill the array from the bottom: with ny 3, successive file rows go to array
      // rows 3, 2 and 1.
      const int array_row = y_reverse ? ny - (row + r) : row + r + 1;
      // This must skip, not stop: with y_reverse the rows that do not fit come first. For ny 5 and
      // ymaxdat 3, array rows 5 and 4 are passed over before 3, 2 and 1 are stored.
      if (array_row > keep_y) continue;
      // The destination advances by xmaxdat, not keep_x, so elements beyond keep_x in each row
      // stay as they were.
      convert_row(piece + static_cast<std::int64_t>(r) * row_values + first_column, keep_x,
                  x_reverse, swap, signed_values,
                  data + static_cast<std::int64_t>(array_row - 1) * xmaxdat);
    }
  }
  xnumdat = keep_x;
  ynumdat = keep_y;
}

}  // namespace

// The buffer's type selects the 16-bit instantiation of read_block. With signed_values false, a
// stored -1 is delivered as 65535.
void fio_inp_2di2(int file_id, bool swap, bool signed_values, bool x_reverse, bool y_reverse,
                  bool transpose, int xnum, int ynum, int xstart, int ystart, int xend, int yend,
                  int x_rebin, int y_rebin, std::int64_t start_byte, int buffer_size,
                  std::int16_t* buffer, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                  float* data, int& status) {
  static constexpr BlockKind kind{"Subroutine FIO_INP_2DI2 V0.5", st_mod_fio, fio_swap_pairs,
                                  rebin_text};
  read_block(kind, file_id, swap, signed_values, x_reverse, y_reverse, transpose, xnum, ynum,
             xstart, ystart, xend, yend, x_rebin, y_rebin, start_byte, buffer_size, buffer,
             xmaxdat, ymaxdat, xnumdat, ynumdat, data, status);
}

// As for 16 bits, but large values lose precision: an unsigned 4294967295 is delivered as
// 4294967296.
void fio_inp_2di4(int file_id, bool swap, bool signed_values, bool x_reverse, bool y_reverse,
                  bool transpose, int xnum, int ynum, int xstart, int ystart, int xend, int yend,
                  int x_rebin, int y_rebin, std::int64_t start_byte, int buffer_size,
                  std::int32_t* buffer, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                  float* data, int& status) {
  static constexpr BlockKind kind{"Subroutine FIO_INP_2DI4 V0.4", st_mod_io, fio_swap_quads,
                                  rebin_text};
  read_block(kind, file_id, swap, signed_values, x_reverse, y_reverse, transpose, xnum, ynum,
             xstart, ystart, xend, yend, x_rebin, y_rebin, start_byte, buffer_size, buffer,
             xmaxdat, ymaxdat, xnumdat, ynumdat, data, status);
}

// Takes no swap flag, since a single byte has no byte order. With signed_values false, a stored
// -56 is delivered as 200.
void fio_inp_2dbyte(int file_id, bool signed_values, bool x_reverse, bool y_reverse,
                    bool transpose, int xnum, int ynum, int xstart, int ystart, int xend,
                    int yend, int x_rebin, int y_rebin, std::int64_t start_byte,
                    int buffer_size, std::int8_t* buffer, int xmaxdat, int ymaxdat,
                    int& xnumdat, int& ynumdat, float* data, int& status) {
  static constexpr BlockKind kind{"Subroutine FIO_INP_2DBYTE V0.5", st_mod_fio, fio_swap_none,
                                  "ERROR: Re-binning/transposing on input not yet implemented"};
  read_block(kind, file_id, false, signed_values, x_reverse, y_reverse, transpose, xnum, ynum,
             xstart, ystart, xend, yend, x_rebin, y_rebin, start_byte, buffer_size, buffer,
             xmaxdat, ymaxdat, xnumdat, ynumdat, data, status);
}

// Passes true for signed_values merely to fill the parameter; value_of ignores it for floats.
void fio_inp_2dr4(int file_id, bool swap, bool x_reverse, bool y_reverse, bool transpose,
                  int xnum, int ynum, int xstart, int ystart, int xend, int yend, int x_rebin,
                  int y_rebin, std::int64_t start_byte, int buffer_size, float* buffer,
                  int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat, float* data,
                  int& status) {
  static constexpr BlockKind kind{"Subroutine FIO_INP_2DR4 V0.4", st_mod_fio, fio_swap_quads,
                                  rebin_text};
  read_block(kind, file_id, swap, true, x_reverse, y_reverse, transpose, xnum, ynum, xstart,
             ystart, xend, yend, x_rebin, y_rebin, start_byte, buffer_size, buffer, xmaxdat,
             ymaxdat, xnumdat, ynumdat, data, status);
}

// Writes the region row by row from the current file position, so the caller must have positioned
// the file. If a write fails, the rows before it have already been passed on.
void fio_out_2dr4(int file_id, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                  int yendelm, const float* data, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_2DR4 V0.1";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(st_mod_fio + 1, position, status);
  if (ymaxdat < 1) return st_set(st_mod_fio + 2, position, status);
  // The three x faults share one code, and the y faults below share another.
  if (xstrelm < 1 || xendelm > xmaxdat || xstrelm > xendelm)
    return st_set(st_mod_fio + st_argcode(st_kind_region, 1), position, status);
  if (ystrelm < 1 || yendelm > ymaxdat || ystrelm > yendelm)
    return st_set(st_mod_fio + st_argcode(st_kind_region, 2), position, status);
  const std::int64_t n = xendelm - xstrelm + 1;
  for (int y = ystrelm; y <= yendelm; ++y) {
    // With xmaxdat 100, y 3 and xstrelm 5, the row starts at index 204.
    const float* row = data + static_cast<std::int64_t>(y - 1) * xmaxdat + (xstrelm - 1);
    int result = 0;
    std::int64_t written = 0;
    fio_filewrealc(file_id, n, n, row, result, written);
    if (result != 0) {
      io_write("ERROR: Failed to write the data to the output file", status);
      st_set(st_mod_fio + st_code_write, position, status);
      return;
    }
  }
}

// Reverses the four bytes, so 0x01020304 becomes 0x04030201; a second call restores the value.
int Fio_int_byte_swap(int value) {
  return static_cast<int>(__builtin_bswap32(static_cast<std::uint32_t>(value)));
}

// The result is a reordered bit pattern and may even be a NaN, so it should not be used in
// arithmetic until it is in native order.
float Fio_float_byte_swap(float value) {
  return std::bit_cast<float>(__builtin_bswap32(std::bit_cast<std::uint32_t>(value)));
}
