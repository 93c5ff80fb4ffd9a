/*
 * Moves rectangular regions between a two-dimensional float array and binary files. The three
 * readers differ in integer width only: they share the argument checks, turn the wanted region
 * into file coordinates and convert the file chunk by chunk through the caller's buffer. The two
 * writers share one routine, which checks, may ask for the scaling limits, and then takes a fast
 * path for gap-free integer data or a value-by-value path through ValueCoder and RecordSink. A
 * change to the scaling or rounding has to be made in both paths. Rows and columns are 1-based,
 * and each array row takes xmaxdat values.
 */
#include "services/binary_arrays.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "services/byte_order.h"
#include "services/prompts.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"

namespace {

// Start value of the minimum and maximum search and outer bound handed to the limit prompts; it
// lies below the largest float, about 3.4e38.
constexpr float huge_real = 1.7e38f;
// Longest record in bytes that the writers accept; the readers instead compare record_length with
// the size of the caller's buffer.
constexpr int max_record_length = 12000;

// A single byte has no order; this overload lets the templates below compile for bytes too.
std::uint8_t swapped(std::uint8_t v) { return v; }
std::uint16_t swapped(std::uint16_t v) { return __builtin_bswap16(v); }
std::uint32_t swapped(std::uint32_t v) { return __builtin_bswap32(v); }

// Byte order and sign are template parameters, so the loop tests neither for each value. The bits
// stay unsigned until the last casts: the byte 0xFF gives -1 when Signed and 255 when not.
template <typename Value, bool Swap, bool Signed>
void convert_run(const Value* in, std::int64_t n, float* out, std::ptrdiff_t stride) {
  using Unsigned = std::make_unsigned_t<Value>;
  for (std::int64_t k = 0; k < n; ++k) {
    Unsigned bits;
    std::memcpy(&bits, in + k, sizeof bits);
    // The swap has to come before the conversion to float, while the value is still a bit pattern:
    // 0x0100 (256) becomes 0x0001 (1).
    if constexpr (Swap) bits = swapped(bits);
    if constexpr (Signed)
      out[k * stride] = static_cast<float>(static_cast<Value>(bits));
    else
      out[k * stride] = static_cast<float>(bits);
  }
}

// Converts n file values to reals stored `stride` apart (-1 mirrors).
template <typename Value>
void convert_values(const Value* in, std::int64_t n, float* out, std::ptrdiff_t stride, bool swap,
                    bool signed_values) {
  if (swap)
    signed_values ? convert_run<Value, true, true>(in, n, out, stride)
                  : convert_run<Value, true, false>(in, n, out, stride);
  else
    signed_values ? convert_run<Value, false, true>(in, n, out, stride)
                  : convert_run<Value, false, false>(in, n, out, stride);
}

// What a reader is asked to do, after its arguments are checked.
struct ReadRegion {
  // These are positions in the file, with any reversal already worked out; the two flags only
  // steer where the values land in the output.
  std::int64_t first_row;  // file rows first_row..last_row are read whole
  std::int64_t last_row;
  std::int64_t first_column;  // file columns stored
  std::int64_t last_column;
  bool x_reversed;
  bool y_reversed;
};

// The checks common to the three readers; true when the call is refused.
bool reader_fault(int xnum, int ynum, int xstart, int ystart, int xend, int yend, int x_binning,
                  int y_binning, int record_length, std::int64_t start_byte, int buffer_length,
                  int value_size, int xmaxdat, int ymaxdat, const char* position, int& status) {
  // The first check that fails decides the code, so their order matters: array dimensions, then
  // image size, then region, then the remaining arguments.
  const auto refuse = [&](int code) {
    st_set(code, position, status);
    return true;
  };
  if (xmaxdat <= 0) return refuse(vso_bad_xdim);
  if (ymaxdat <= 0) return refuse(vso_bad_ydim);
  if (xnum <= 0 || xstart <= 0) return refuse(vso_bad_xinteger);
  if (ynum <= 0 || ystart <= 0) return refuse(vso_bad_yinteger);
  if (xend > xnum || xstart > xend) return refuse(vso_bad_xregion);
  if (yend > ynum || ystart > yend) return refuse(vso_bad_yregion);
  if (x_binning <= 0 || record_length <= 0 || start_byte <= 0)
    return refuse(vso_bad_xinteger);
  if (y_binning <= 0) return refuse(vso_bad_yinteger);
  // buffer_length counts values and record_length bytes, so a record of 512 bytes needs a buffer
  // of at least 256 two-byte values. The product is formed in 64 bits so that a large buffer does
  // not overflow it.
  if (static_cast<std::int64_t>(buffer_length) * value_size < record_length)
    return refuse(vso_bad_xrelation);
  // Factors above 1 pass the range checks but are refused here, so past this point one file value
  // gives at most one output value.
  if (x_binning != 1 || y_binning != 1) {
    io_write("ERROR: Re-binning on input not yet implemented", status);
    return refuse(st_code_other);
  }
  return false;
}

// Reads the file rows of the region whole, in chunks of the caller's buffer,
// and stores the values of the region's columns as reals.
template <typename Value>
void read_region(std::FILE* file, bool swap, bool signed_values, const ReadRegion& region,
                 std::int64_t xnum, std::int64_t start_byte, int buffer_length, Value* buffer,
                 int xmaxdat, int ymaxdat, float* data, const char* position, int& status) {
  constexpr std::int64_t size = sizeof(Value);
  const std::int64_t columns = region.last_column - region.first_column + 1;
  const std::int64_t rows = region.last_row - region.first_row + 1;
  // Byte offset of the first wanted row, start_byte being 1-based. With start_byte 513, two-byte
  // values, xnum 100 and first_row 3 it is 512 + 2 * 100 * 2 = 912.
  const std::int64_t offset = start_byte - 1 + size * xnum * (region.first_row - 1);
  if (file == nullptr || ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
    st_set(io_read_failed, position, status);
    return;
  }
  const std::int64_t total = xnum * rows;
  std::int64_t passed = 0;  // values read since the start of the first row
  while (passed < total) {
    // Chunks are bounded by the buffer and not by rows, so one chunk may hold several rows or end
    // in the middle of one.
    const std::int64_t count = std::min<std::int64_t>(buffer_length, total - passed);
    if (std::fread(buffer, size, static_cast<std::size_t>(count), file) !=
        static_cast<std::size_t>(count)) {
      // A short read has separate codes for end of file and read error. Values converted from
      // earlier chunks stay in data.
      st_set(st_mod_io + (std::feof(file) ? st_code_eof : st_code_read), position, status);
      return;
    }
    // Walk the chunk one row piece at a time.
    std::int64_t i = 0;
    while (i < count) {
      // The position follows from the count of values passed, so a row split between chunks
      // continues correctly. With xnum 10 and a buffer of 25 values, the second chunk starts at
      // row 2 (0-based), column 6, and its first piece is 5 values long.
      const std::int64_t row = (passed + i) / xnum;  // 0-based among the rows read
      const std::int64_t column = (passed + i) % xnum + 1;
      const std::int64_t piece = std::min(xnum - column + 1, count - i);
      // With y_reversed the last file row read becomes output row 1: of 20 rows, row 0 goes to 20
      // and row 19 to 1.
      const std::int64_t out_row = region.y_reversed ? rows - row : row + 1;
      // Rows that do not fit the array are still read but not stored. With y_reversed these are
      // the first file rows, not the last.
      if (out_row <= ymaxdat) {
        // Only the columns whose output position lies within xmaxdat.
        const std::int64_t from = std::max(
            {column, region.first_column,
             region.x_reversed ? region.first_column + columns - xmaxdat : region.first_column});
        const std::int64_t to =
            std::min({column + piece - 1, region.last_column,
                      region.x_reversed ? region.last_column : region.first_column + xmaxdat - 1});
        if (from <= to) {
          // Mirrored example: file columns 4 to 8 with xmaxdat 3 give from = 4 + 5 - 3 = 6, which
          // lands in output column 5 - (6 - 4) = 3; columns 7 and 8 follow in 2 and 1.
          const std::int64_t out_column = region.x_reversed ? columns - (from - region.first_column)
                                                            : from - region.first_column + 1;
          float* out = data + (out_row - 1) * xmaxdat + (out_column - 1);
          // The output pointer belongs to file column `from`; when mirrored, later file columns go
          // to its left, hence the stride of -1.
          convert_values(buffer + i + (from - column), to - from + 1, out,
                         region.x_reversed ? -1 : 1, swap, signed_values);
        }
      }
      i += piece;
    }
    passed += count;
  }
}

// Common body of the three readers. The caller's region is given in the output's orientation,
// after any reversal, and is turned into file positions here.
template <typename Value>
void read_integers(const char* position, int unit, bool swap, bool signed_values, bool x_reversed,
                   bool y_reversed, int xnum, int ynum, int xstart, int ystart, int xend, int yend,
                   int x_binning, int y_binning, int record_length, std::int64_t start_byte,
                   int buffer_length, Value* buffer, int xmaxdat, int ymaxdat, int& xnumdat,
                   int& ynumdat, float* data, int& status) {
  if (st_bad(position, status)) return;
  if (reader_fault(xnum, ynum, xstart, ystart, xend, yend, x_binning, y_binning, record_length,
                   start_byte, buffer_length, sizeof(Value), xmaxdat, ymaxdat, position, status))
    return;
  // A reversed range is counted from the other end. With ynum 100, ystart 11 and yend 30,
  // y_reversed gives file rows 71 to 90, and file row 90 becomes output row 1.
  const ReadRegion region{y_reversed ? ynum - yend + 1 : ystart,
                          y_reversed ? ynum - ystart + 1 : yend,
                          x_reversed ? xnum - xend + 1 : xstart,
                          x_reversed ? xnum - xstart + 1 : xend,
                          x_reversed,
                          y_reversed};
  read_region(io_unit_file(unit), swap, signed_values, region, xnum, start_byte, buffer_length,
              buffer, xmaxdat, ymaxdat, data, position, status);
  // The counts are set after success only, so a failed read leaves the caller's xnumdat and
  // ynumdat as they were. They are cut to the array size just as the stored columns and rows were.
  if (status != st_good_value) return;
  xnumdat = std::min(xmaxdat, xend - xstart + 1);
  ynumdat = std::min(ymaxdat, yend - ystart + 1);
}

// The dimensions are judged before the region, which is compared with them; argument 1 stands for
// x and 2 for y. An empty region (start beyond end) is refused, so code after this check has at
// least one element.
bool region_fault(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  const char* position, int& status) {
  int code = 0;
  if (xmaxdat < 1)
    code = st_argcode(st_kind_dimension, 1);
  else if (ymaxdat < 1)
    code = st_argcode(st_kind_dimension, 2);
  else if (xstrelm < 1 || xendelm > xmaxdat || xstrelm > xendelm)
    code = st_argcode(st_kind_region, 1);
  else if (ystrelm < 1 || yendelm > ymaxdat || ystrelm > yendelm)
    code = st_argcode(st_kind_region, 2);
  if (code == 0) return false;
  st_set(st_mod_io + code, position, status);
  return true;
}

// Converts reals to the bytes of one output value, in the machine's order.
class ValueCoder {
 public:
  // The limits must give a non-zero divisor, which uwrite_rarray checks before it builds a coder.
  // For reals the limits play no part in the conversion and the size is 4 whatever num_bytes says.
  ValueCoder(bool integers, int num_bytes, float lower, float upper)
      : integers_(integers), num_bytes_(integers ? num_bytes : 4), lower_(lower) {
    if (!integers) return;
    // Maps lower to 0 and upper to 255. With limits 0 and 510 the scale is 0.5, so 101 gives 50.5,
    // rounded to 51, and 600 gives 300, limited to 255.
    if (num_bytes == 1) scale_ = 255.0f / (upper - lower);
    if (num_bytes == 2) scale_ = 65535.0f / (upper - lower);
    // Four-byte output is scaled about zero by the larger magnitude, so zero stays zero and signs
    // are kept. With limits -2 and 4 the scale is 536870912, and the value 4 reaches 2147483648,
    // which put() limits to 2147483647.
    if (num_bytes == 4) scale_ = 2147483648.0f / std::max(std::fabs(lower), std::fabs(upper));
  }
  int size() const { return num_bytes_; }

  void put(float v, unsigned char* out) const {
    if (!integers_) {
      std::memcpy(out, &v, 4);
      return;
    }
    // The product is a float; limiting in double keeps every conversion
    // within the target's range (NaN becomes 0).
    const float product = num_bytes_ == 4 ? v * scale_ : (v - lower_) * scale_;
    // std::round takes halves away from zero; scale_run has to follow the same rule so that both
    // write paths agree.
    double n = std::round(static_cast<double>(product));
    // This must precede the clamp, which would let NaN through to an integer conversion that is
    // undefined for it.
    if (std::isnan(n)) n = 0.0;
    if (num_bytes_ == 1) {
      const auto b = static_cast<std::uint8_t>(std::clamp(n, 0.0, 255.0));
      std::memcpy(out, &b, 1);
    } else if (num_bytes_ == 2) {
      const auto h = static_cast<std::uint16_t>(std::clamp(n, 0.0, 65535.0));
      std::memcpy(out, &h, 2);
    } else {
      // The range is symmetric, so the lowest int32 value, -2147483648, is never written.
      const auto w = static_cast<std::int32_t>(std::clamp(n, -2147483647.0, 2147483647.0));
      std::memcpy(out, &w, 4);
    }
  }

 private:
  bool integers_;
  int num_bytes_;
  float lower_;
  float scale_ = 1.0f;
};

// Writes whole records from a first record on; reports the first failure.
class RecordSink {
 public:
  // The capacity is rounded down to whole values: a 10-byte record of 4-byte values holds 2, and
  // its last 2 bytes stay zero.
  RecordSink(int unit, int record_length, int value_size, bool swap, std::int64_t record_number)
      : file_(io_unit_file(unit)),
        record_(static_cast<std::size_t>(record_length), 0),
        value_size_(value_size),
        capacity_(record_length / value_size),
        swap_(swap),
        record_number_(record_number) {
    errno = 0;
    // Record numbers are 1-based, so record 1 starts at byte 0. The product is formed in 64 bits
    // because record_number is.
    ok_ = file_ != nullptr &&
          ::fseeko(file_, static_cast<off_t>((record_number - 1) * record_length), SEEK_SET) == 0;
    if (!ok_) error_ = file_ == nullptr ? EBADF : errno;
  }

  bool ok() const { return ok_; }
  int error() const { return error_; }
  int filled() const { return filled_; }
  int capacity() const { return capacity_; }
  std::int64_t record_number() const { return record_number_; }
  unsigned char* next_value() { return record_.data() + filled_ * value_size_; }
  void advance() { ++filled_; }

  // Writes the record (the rest zero) and starts the next one.
  void write() {
    if (!ok_) return;
    // Values are collected in machine order and reversed in place just before output. The unfilled
    // rest is zero and needs no swap.
    if (swap_) {
      for (int v = 0; v < filled_; ++v) {
        unsigned char* p = record_.data() + v * value_size_;
        std::reverse(p, p + value_size_);
      }
    }
    errno = 0;
    if (std::fwrite(record_.data(), 1, record_.size(), file_) != record_.size()) {
      ok_ = false;
      error_ = errno != 0 ? errno : EIO;
      return;
    }
    ++record_number_;
    filled_ = 0;
    // Clearing makes a later, partly filled record end in zeros instead of values left over from
    // this one.
    std::fill(record_.begin(), record_.end(), 0);
  }

  // Writes a partly filled record, if there is one, and then flushes: stdio buffers output, so a
  // full disk may only show at this point, while the failure can still be reported.
  void finish() {
    if (filled_ > 0) write();
    errno = 0;
    if (ok_ && std::fflush(file_) != 0) {
      ok_ = false;
      error_ = errno != 0 ? errno : EIO;
    }
  }

 private:
  std::FILE* file_;
  std::vector<unsigned char> record_;
  int value_size_;
  int capacity_;
  bool swap_;
  std::int64_t record_number_;
  int filled_ = 0;
  bool ok_ = true;
  int error_ = 0;
};

// The number shown is an errno value: EBADF when the unit has no file, EIO when a write or flush
// failed without setting errno.
void report_write_failure(int error, int& status) {
  io_write(" ", status);
  io_write("ERROR: Failed to output binary data to a file. May be the file system,", status);
  io_write("       or your quota, are full.", status);
  io_write(" ", status);
  char line[64];
  std::snprintf(line, sizeof line, "       I/O status value = %8d", error);
  io_write(line, status);
  io_write("       (This value is system dependent; see system documentation.)", status);
  io_write(" ", status);
}

std::string real_field(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%14.7g", static_cast<double>(value));
  return text;
}


// Scaled integers of one row, rounded half away from zero and limited (NaN
// gives 0), as ValueCoder::put: the whole part and the exactly known
// fraction decide the rounding. Float comparisons raise no traps here, so
// that the compiler may vectorise the loop.
template <typename Out, bool Swap>
#if defined(__GNUC__) && !defined(__clang__)
[[gnu::optimize("no-trapping-math")]]
#endif
void scale_run(const float* in, int n, float offset, float scale, double low, double high,
               Out* out) {
  if constexpr (sizeof(Out) <= 2) {
    // After the limiting below, p lies within -1 to 65536, so 32-bit integers hold each step,
    // including the rounding by one.
    const auto lo = static_cast<std::int32_t>(low), hi = static_cast<std::int32_t>(high);
    for (int i = 0; i < n; ++i) {
      float p = (in[i] - offset) * scale;
      // NaN becomes -1 and so 0; beyond the range by more than one the
      // value only needs limiting.
      p = p > -1.0f ? p : -1.0f;
      p = p < 65536.0f ? p : 65536.0f;
      const auto t = static_cast<std::int32_t>(p);
      // Casting to an integer drops the fraction, so f has the sign of p. For p = 50.5, t is 50, f
      // is 0.5 and r is 51; for p = -0.5, r is -1 and is then limited to 0.
      const float f = p - static_cast<float>(t);
      std::int32_t r = t + (f >= 0.5f ? 1 : 0) - (f <= -0.5f ? 1 : 0);
      r = r < lo ? lo : (r > hi ? hi : r);
      const auto v = static_cast<Out>(r);
      out[i] = Swap ? swapped(v) : v;
    }
  } else {
    const auto lo = static_cast<std::int64_t>(low), hi = static_cast<std::int64_t>(high);
    for (int i = 0; i < n; ++i) {
      float p = in[i] * scale;
      // Only NaN differs from itself. Without this line the next comparison would be false for NaN
      // and give the lowest output value instead of 0.
      p = p != p ? 0.0f : p;
      // The bounds of 2^32 are exact as floats and lie outside the int32 range, so no value that
      // fits is altered, while infinities become castable to 64 bits.
      p = p > -4294967296.0f ? p : -4294967296.0f;
      p = p < 4294967296.0f ? p : 4294967296.0f;
      const auto t = static_cast<std::int64_t>(p);
      const float f = p - static_cast<float>(t);
      std::int64_t r = t + (f >= 0.5f ? 1 : 0) - (f <= -0.5f ? 1 : 0);
      r = r < lo ? lo : (r > hi ? hi : r);
      // Going through int32 to uint32 keeps the two's complement bits, so -1 becomes 0xFFFFFFFF,
      // and lets the swap work on an unsigned value.
      const auto v = static_cast<Out>(static_cast<std::uint32_t>(static_cast<std::int32_t>(r)));
      out[i] = Swap ? swapped(v) : v;
    }
  }
}

// Fast path of uwrite_rarray for integers whose records have no gaps. Record boundaries can then
// be ignored: the region is one run of bytes from the first record on, and only its end needs
// padding. The caller has already checked the region, the limits and the record length.
void write_contiguous(int unit, int xmaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                      const float* data, int record_length, int num_bytes, bool swap, float lower,
                      float upper, std::int64_t& record_number, int& write_failed, int& status) {
  std::FILE* file = io_unit_file(unit);
  const int nx = xendelm - xstrelm + 1, ny = yendelm - ystrelm + 1;
  // The scales of ValueCoder.
  float scale = 1.0f, offset = 0.0f;
  double low = 0.0, high = 255.0;
  if (num_bytes == 1) {
    scale = 255.0f / (upper - lower);
    offset = lower;
  } else if (num_bytes == 2) {
    scale = 65535.0f / (upper - lower);
    offset = lower;
    high = 65535.0;
  } else {
    scale = 2147483648.0f / std::max(std::fabs(lower), std::fabs(upper));
    low = -2147483647.0;
    high = 2147483647.0;
  }
  errno = 0;
  bool ok = file != nullptr &&
            ::fseeko(file, static_cast<off_t>((record_number - 1) * record_length), SEEK_SET) == 0;
  int error = file == nullptr ? EBADF : errno;
  // About a million values go into one transfer, and at least one row however wide it is: nx =
  // 2048 gives 512 rows.
  const int rows_per_write = std::max(1, (1 << 20) / nx);
  std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min(rows_per_write, ny)) * nx *
                                    num_bytes);
  const int block = row_block_rows(static_cast<std::size_t>(nx) * 4);
  for (int first = 0; first < ny && ok; first += rows_per_write) {
    const int rows = std::min(rows_per_write, ny - first);
    // Each row fills its own nx * num_bytes bytes of the buffer, so blocks of rows can be
    // converted in any order without touching each other's output.
    for_row_blocks(0, rows - 1, block, [&](int y0, int y1) {
      for (int r = y0; r <= y1; ++r) {
        const float* in =
            data + static_cast<std::ptrdiff_t>(ystrelm - 1 + first + r) * xmaxdat + (xstrelm - 1);
        unsigned char* out = buffer.data() + static_cast<std::size_t>(r) * nx * num_bytes;
        if (num_bytes == 1)
          scale_run<std::uint8_t, false>(in, nx, offset, scale, low, high, out);
        else if (num_bytes == 2 && swap)
          scale_run<std::uint16_t, true>(in, nx, offset, scale, low, high,
                                         reinterpret_cast<std::uint16_t*>(out));
        else if (num_bytes == 2)
          scale_run<std::uint16_t, false>(in, nx, offset, scale, low, high,
                                          reinterpret_cast<std::uint16_t*>(out));
        else if (swap)
          scale_run<std::uint32_t, true>(in, nx, offset, scale, low, high,
                                         reinterpret_cast<std::uint32_t*>(out));
        else
          scale_run<std::uint32_t, false>(in, nx, offset, scale, low, high,
                                          reinterpret_cast<std::uint32_t*>(out));
      }
    });
    const std::size_t bytes = static_cast<std::size_t>(rows) * nx * num_bytes;
    errno = 0;
    if (std::fwrite(buffer.data(), 1, bytes, file) != bytes) {
      ok = false;
      error = errno != 0 ? errno : EIO;
    }
  }
  // The last record is completed with zeros.
  const std::int64_t total = static_cast<std::int64_t>(nx) * ny * num_bytes;
  // The outer remainder turns a full record of padding into none. With 512-byte records, 1000
  // bytes need 512 - 488 = 24 zeros, while 1024 bytes need 512 % 512 = 0.
  const std::int64_t tail = (record_length - total % record_length) % record_length;
  if (ok && tail > 0) {
    const std::vector<unsigned char> zeros(static_cast<std::size_t>(tail), 0);
    errno = 0;
    if (std::fwrite(zeros.data(), 1, zeros.size(), file) != zeros.size()) {
      ok = false;
      error = errno != 0 ? errno : EIO;
    }
  }
  errno = 0;
  // Flushing brings out errors of data still held by stdio, before success is reported and the
  // record number moves on.
  if (ok && std::fflush(file) != 0) {
    ok = false;
    error = errno != 0 ? errno : EIO;
  }
  // Moves on to the record after the last one written: 1000 bytes plus 24 of padding advance it by
  // 2 with 512-byte records. After a failure it keeps its first value, though part of the data may
  // already be in the file.
  if (ok) record_number += (total + tail) / record_length;
  write_failed = ok ? 0 : 1;
  if (!ok) report_write_failure(error, status);
}

}  // namespace

void io_inp_2di2(int unit, bool swap, bool signed_values, bool x_reversed, bool y_reversed,
                 int xnum, int ynum, int xstart, int ystart, int xend, int yend, int x_binning,
                 int y_binning, int record_length, std::int64_t start_byte, int buffer_length,
                 std::int16_t* buffer, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                 float* data, int& status) {
  // The buffer's element type selects the value width in read_integers; the text names this
  // routine in status reports.
  read_integers("Subroutine IO_INP_2DI2 V0.4", unit, swap, signed_values, x_reversed, y_reversed,
                xnum, ynum, xstart, ystart, xend, yend, x_binning, y_binning, record_length,
                start_byte, buffer_length, buffer, xmaxdat, ymaxdat, xnumdat, ynumdat, data,
                status);
}

void io_inp_2dbyte(int unit, bool signed_values, bool x_reversed, bool y_reversed, int xnum,
                   int ynum, int xstart, int ystart, int xend, int yend, int x_binning,
                   int y_binning, int record_length, std::int64_t start_byte, int buffer_length,
                   std::int8_t* buffer, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                   float* data, int& status) {
  // Single bytes have no order, so swap is fixed at false.
  read_integers("Subroutine IO_INP_2DBYTE V0.4", unit, false, signed_values, x_reversed, y_reversed,
                xnum, ynum, xstart, ystart, xend, yend, x_binning, y_binning, record_length,
                start_byte, buffer_length, buffer, xmaxdat, ymaxdat, xnumdat, ynumdat, data,
                status);
}

void io_inp_2di4(int unit, bool swap, bool signed_values, bool x_reversed, bool y_reversed,
                 int xnum, int ynum, int xstart, int ystart, int xend, int yend, int x_binning,
                 int y_binning, int record_length, std::int64_t start_byte, int buffer_length,
                 std::int32_t* buffer, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                 float* data, int& status) {
  read_integers("Subroutine IO_INP_2DI4 V0.4", unit, swap, signed_values, x_reversed, y_reversed,
                xnum, ynum, xstart, ystart, xend, yend, x_binning, y_binning, record_length,
                start_byte, buffer_length, buffer, xmaxdat, ymaxdat, xnumdat, ynumdat, data,
                status);
}

void io_rminmax(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm, int xendelm,
                int yendelm, float& minimum, float& maximum, int& status) {
  static constexpr const char* position = "Subroutine IO_RMINMAX V0.1";
  if (st_bad(position, status)) return;
  if (region_fault(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, position, status)) return;
  // Starting from the opposite extremes lets the first ordinary value replace both. NaN compares
  // false and is passed over; a region of nothing but NaN returns 1.7e38 as minimum and -1.7e38 as
  // maximum.
  float low = huge_real;
  float high = -huge_real;
  for (int y = ystrelm; y <= yendelm; ++y) {
    const float* row = data + static_cast<std::ptrdiff_t>(y - 1) * xmaxdat;
    for (int x = xstrelm - 1; x < xendelm; ++x) {
      low = std::min(low, row[x]);
      high = std::max(high, row[x]);
    }
  }
  minimum = low;
  maximum = high;
}

namespace {

// Common body of both writers. Checks come first, then the optional questions, then the choice
// between the two output paths. A failed write is told through write_failed and messages; no error
// code is set for it here.
void uwrite_rarray(bool ask_limits, int unit, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, const float* data, int record_length,
                   std::string_view data_type, int num_bytes, bool big_endian, bool line_records,
                   bool by_columns, bool rows_reversed, std::int64_t& record_number, float& lower,
                   float& upper, int& write_failed, int& status) {
  static constexpr const char* position = "Subroutine IO_UWRITE_RARRAY V0.5";
  if (st_bad(position, status)) return;
  if (region_fault(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, position, status)) return;
  const auto refuse_record_length = [&] {
    // The message goes out under a status of its own, so that printing it cannot disturb the code
    // set next in the caller's status.
    int said = st_good_value;
    io_put(io_format("record_length = %6d\n", record_length), said);
    st_set(io_bad_xinteger, position, status);
  };
  if (record_length < 1) {
    refuse_record_length();
    return;
  }
  if (record_length > max_record_length) {
    st_set(io_bad_xlimit, position, status);
    return;
  }
  // Only the first letter of the type counts, in either case; an empty text becomes a blank and is
  // refused below.
  const char type = data_type.empty() ? ' ' : data_type.front();
  const bool integers = type == 'I' || type == 'i';
  if (!integers && type != 'R' && type != 'r') {
    st_set(io_bad_xtext, position, status);
    return;
  }
  if (num_bytes != 1 && num_bytes != 2 && num_bytes != 4) {
    int said = st_good_value;
    io_put(io_format("ERROR: Unsupported data type: num_bytes = %6d\n", num_bytes), said);
    st_set(io_bad_xinteger, position, status);
    return;
  }
  // Real output is always of 4-byte values; a record holds at least one.
  const int value_size = integers ? num_bytes : 4;
  if (record_length < value_size) {
    refuse_record_length();
    return;
  }
  // Swapping is needed only when the order asked for differs from the machine's, and not for
  // single bytes.
  const bool swap = value_size > 1 && big_endian != io_big_endian(status);

  if (ask_limits) {
    float data_min = 0.0f;
    float data_max = 0.0f;
    io_rminmax(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, data_min, data_max,
               status);
    io_write("INFO: Data minimum value = " + real_field(data_min), status);
    io_write("INFO: Data maximum value = " + real_field(data_max), status);
    // The proposed limits aim at a scale of 1 for 2 and 4 bytes. Two-byte data from 12 to 4000 get
    // 0 and 65535, so the scale is 65535 / 65535 and whole numbers stay unchanged. One-byte data
    // are instead stretched up to their own maximum.
    const float bottom = num_bytes == 4 ? -2147483648.0f : 0.0f;
    lower = std::min(data_min, bottom);
    static const std::string errors[] = {"Enter a valid real number"};
    static const std::string lower_help[] = {"Enter lowest value to be scaled to output range"};
    static const std::string upper_help[] = {"Enter Highest value to be scaled to output range"};
    io_inpr(true, -huge_real, data_max, true, "LOWER LIMIT OF RANGE", lower_help, errors, lower,
            status);
    upper = num_bytes == 1   ? data_max
            : num_bytes == 2 ? std::max(data_max, 65535.0f)
                             : std::max(data_max, 2147483648.0f);
    // This question is given the lower limit just entered, so it has to come second.
    io_inpr(true, lower, huge_real, true, "UPPER LIMIT OF RANGE", upper_help, errors, upper,
            status);
    if (status != st_good_value) return;
  }
  // These are the cases where the scale would divide by zero. Four-byte output divides by the
  // larger magnitude, so equal limits are accepted there unless both are zero.
  if (integers &&
      (num_bytes == 4 ? std::max(std::fabs(lower), std::fabs(upper)) == 0.0f : lower == upper)) {
    int said = st_good_value;
    io_put(io_format("ERROR: The limits of the range give no scale: lower = %g, upper = %g\n",
                     static_cast<double>(lower), static_cast<double>(upper)), said);
    st_set(io_bad_xrelation, position, status);
    return;
  }

  const int per_record = record_length / value_size;
  const int row_length = (by_columns ? yendelm - ystrelm : xendelm - xstrelm) + 1;
  // Gap-free output needs natural row order, records of a whole number of values and, with
  // line_records, rows that exactly fill a record. Otherwise padding, cutting or reordering is
  // needed and the slower path below is taken.
  if (integers && !by_columns && !rows_reversed && record_length % value_size == 0 &&
      (!line_records || per_record == row_length)) {
    // The values follow each other without gaps: converted a block of rows
    // at a time on several cores and written in one transfer.
    write_contiguous(unit, xmaxdat, xstrelm, ystrelm, xendelm, yendelm, data, record_length,
                     num_bytes, swap, lower, upper, record_number, write_failed, status);
    return;
  }

  const ValueCoder coder(integers, num_bytes, lower, upper);
  RecordSink sink(unit, record_length, value_size, swap, record_number);
  // The outer loop runs over output lines, which are columns of the region with by_columns and
  // rows otherwise.
  const int outer_first = by_columns ? xstrelm : ystrelm;
  const int outer_last = by_columns ? xendelm : yendelm;
  const int inner_first = by_columns ? ystrelm : xstrelm;
  const int inner_last = by_columns ? yendelm : xendelm;
  // rows_reversed has no effect together with by_columns.
  const bool outer_reversed = rows_reversed && !by_columns;
  for (int o = 0; o <= outer_last - outer_first && sink.ok(); ++o) {
    const int line = outer_reversed ? outer_last - o : outer_first + o;
    for (int e = inner_first; e <= inner_last; ++e) {
      const int x = by_columns ? line : e;
      const int y = by_columns ? e : line;
      // A line longer than its record is cut: of 10 two-byte values, a 16-byte record keeps the
      // first 8. Without line_records the values run on into the next record instead.
      if (line_records && sink.filled() == sink.capacity()) break;
      coder.put(data[static_cast<std::ptrdiff_t>(y - 1) * xmaxdat + (x - 1)], sink.next_value());
      sink.advance();
      if (!line_records && sink.filled() == sink.capacity()) sink.write();
    }
    if (line_records) {
      // A short line is filled up with the lower limit, put through the same coder: that gives 0
      // for 1- and 2-byte integers, but the scaled limit for 4-byte ones and the limit itself for
      // reals.
      while (sink.filled() < sink.capacity()) {
        coder.put(lower, sink.next_value());
        sink.advance();
      }
      sink.write();
    }
  }
  // Without line_records the last record may be only partly filled; it has to go out before
  // record_number is read back, so that the number includes it.
  sink.finish();
  record_number = sink.record_number();
  write_failed = sink.ok() ? 0 : 1;
  if (!sink.ok()) report_write_failure(sink.error(), status);
}

}  // namespace

// With ask_limits the chosen limits come back in lower and upper; without it they are used as
// given and left unchanged.
void io_uwrite_rarray(bool ask_limits, int unit, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                      int xendelm, int yendelm, const float* data, int record_length,
                      std::string_view data_type, int num_bytes, bool big_endian, bool line_records,
                      bool by_columns, bool rows_reversed, std::int64_t& record_number,
                      float& lower, float& upper, int& write_failed, int& status) {
  uwrite_rarray(ask_limits, unit, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data,
                record_length, data_type, num_bytes, big_endian, line_records, by_columns,
                rows_reversed, record_number, lower, upper, write_failed, status);
}

// Same as io_uwrite_rarray but never asks, so lower and upper must hold usable limits on entry
// when the output is integers.
void io_write_rarray(int unit, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                     int yendelm, const float* data, int record_length, std::string_view data_type,
                     int num_bytes, bool big_endian, bool line_records, bool by_columns,
                     bool rows_reversed, std::int64_t& record_number, float& lower, float& upper,
                     int& write_failed, int& status) {
  uwrite_rarray(false, unit, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data,
                record_length, data_type, num_bytes, big_endian, line_records, by_columns,
                rows_reversed, record_number, lower, upper, write_failed, status);
}
