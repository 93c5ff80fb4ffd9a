// Positioned reads and writes for the readers and writers whose pixels are
// the bulk of the work: rows read or written in bands on several cores, each
// band converted while its bytes are still in cache.
//
// The reads never move the input stream's position nor touch its buffer, so
// several threads may read at once; the stream layer's own reads are not
// safe for that.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

#include "formats/codecs/stream_io.h"
#include "services/row_blocks.h"

// Reads up to n bytes from the 0-based offset of an open file descriptor;
// the count read (short only at the end of the file), -1 when the system
// fails.
std::int64_t fio_pread_all(int fd, std::int64_t offset, std::int64_t n, void* buffer);

// The descriptor of the file open on the input stream, -1 when none is.
int fio_input_fd();

// Scratch of at least n bytes (8-byte aligned) owned by the calling thread,
// kept for its next call.
unsigned char* fio_thread_scratch(std::size_t n);

// Rows longer than this are left to the readers' buffered roads.
inline constexpr std::int64_t fio_band_row_limit = std::int64_t{4} << 20;

// Reads rows 0..rows-1 of row_bytes bytes each of the file open on `fd`
// (the input stream's: fio_input_fd()), row i at the file offset
// offset(i), in bands of rows over the cores; rows stored one after another
// (in either direction) come with one read. use(i, bytes) is called once for
// every row with its bytes; calls for different bands run at the same time,
// so each must write only what belongs to its row. False when a read failed
// or came short; when rows had been used already, that is noted
// (fio_note_arrays_overwritten): the caller's image is then lost.
template <class Offset, class Use>
bool fio_read_row_bands(int fd, int rows, std::int64_t row_bytes, Offset&& offset, Use&& use) {
  if (rows < 1) return true;
  if (fd < 0) return false;
  if (row_bytes < 1 || row_bytes > fio_band_row_limit) return false;
  fio_pixel_reads_start();
  const int band = row_block_rows(static_cast<std::size_t>(row_bytes), 128 * 1024);
  std::atomic<bool> failed{false}, used{false};
  for_row_blocks(0, rows - 1, band, [&](int y0, int y1) {
    unsigned char* scratch =
        fio_thread_scratch(static_cast<std::size_t>(y1 - y0 + 1) * static_cast<std::size_t>(row_bytes));
    for (int first = y0; first <= y1 && !failed.load(std::memory_order_relaxed);) {
      // The run of rows from `first` whose bytes follow each other.
      const std::int64_t start = offset(first);
      int last = first;
      std::int64_t step = 0;
      if (first < y1) {
        const std::int64_t next = offset(first + 1);
        if (next == start + row_bytes || next == start - row_bytes) step = next - start;
      }
      if (step != 0)
        while (last < y1 && offset(last + 1) == offset(last) + step) ++last;
      const std::int64_t count = static_cast<std::int64_t>(last - first + 1);
      const std::int64_t low = step < 0 ? start + step * (count - 1) : start;
      const std::int64_t bytes = count * row_bytes;
      if (low < 0 || fio_pread_all(fd, low, bytes, scratch) != bytes) {
        failed.store(true, std::memory_order_relaxed);
        return;
      }
      used.store(true, std::memory_order_relaxed);
      for (int i = first; i <= last; ++i)
        use(i, static_cast<const unsigned char*>(scratch + (offset(i) - low)));
      first = last + 1;
    }
  });
  if (!failed.load()) return true;
  if (used.load()) fio_note_arrays_overwritten();
  return false;
}

// Reads rows 0..rows-1 of row_bytes bytes each of the file open on `fd`,
// row i from the file offset offset(i), straight into destination(i) (the
// caller's memory: no copy of the bytes through a buffer), rows that follow
// each other in the file in one scattered read, the bands of rows over the
// cores. False when a read failed or came short; some rows may then have
// been read already, which is noted (fio_note_arrays_overwritten).
bool fio_scatter_rows(int fd, int rows, std::int64_t row_bytes,
                      const std::function<std::int64_t(int)>& offset,
                      const std::function<void*(int)>& destination);

// Writes n bytes at the 0-based offset of an open file descriptor; false
// when the system fails.
bool fio_pwrite_all(int fd, const void* buffer, std::int64_t n, std::int64_t offset);

// Writes rows 0..rows-1 of row_bytes bytes each at the current position of
// `file` and after it, then `pad` zero bytes, in bands of rows over the
// cores: fill(i, bytes) gives row i's bytes, calls for different bands
// running at the same time. The file is left positioned after the last
// byte. False when a write failed.
template <class Fill>
bool fio_write_row_bands(std::FILE* file, int rows, std::int64_t row_bytes, std::int64_t pad,
                         Fill&& fill) {
  if (std::fflush(file) != 0) return false;
  const off_t start = ftello(file);
  if (start < 0 || row_bytes < 1) return false;
  const int fd = fileno(file);
  const int band = row_block_rows(static_cast<std::size_t>(row_bytes), 256 * 1024);
  std::atomic<bool> failed{false};
  if (rows > 0)
    for_row_blocks(0, rows - 1, band, [&](int y0, int y1) {
      if (failed.load(std::memory_order_relaxed)) return;
      const std::int64_t n = static_cast<std::int64_t>(y1 - y0 + 1) * row_bytes;
      unsigned char* scratch = fio_thread_scratch(static_cast<std::size_t>(n));
      for (int i = y0; i <= y1; ++i) fill(i, scratch + static_cast<std::int64_t>(i - y0) * row_bytes);
      if (!fio_pwrite_all(fd, scratch, n, start + static_cast<std::int64_t>(y0) * row_bytes))
        failed.store(true, std::memory_order_relaxed);
    });
  const std::int64_t end = start + static_cast<std::int64_t>(rows) * row_bytes;
  if (!failed.load() && pad > 0) {
    unsigned char* zeros = fio_thread_scratch(static_cast<std::size_t>(pad));
    std::memset(zeros, 0, static_cast<std::size_t>(pad));
    if (!fio_pwrite_all(fd, zeros, pad, end)) failed.store(true);
  }
  return !failed.load() && fseeko(file, static_cast<off_t>(end + pad), SEEK_SET) == 0;
}
