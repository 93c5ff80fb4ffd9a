/*
 * Moves bytes between open file descriptors and memory at explicit offsets, repeating the system
 * calls until the whole amount is done. The plain loops serve one stretch of a file; the scattered
 * read splits rows into bands over the cores, joins rows that follow each other in the file and
 * fills the caller's memory directly. Its bands share one failure flag, which keeps them from
 * starting further runs once it is set. Scratch memory belongs to the calling thread, so it needs
 * no lock.
 */
#include "formats/codecs/band_reads.h"

#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "formats/codecs/stream_io.h"

int fio_input_fd() {
  return io_file_in.open && io_file_in.file != nullptr ? fileno(io_file_in.file) : -1;
}

std::int64_t fio_pread_all(int fd, std::int64_t offset, std::int64_t n, void* buffer) {
  if (fd < 0 || offset < 0 || n < 0) return -1;
  auto* to = static_cast<unsigned char*>(buffer);
  std::int64_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, to + done, static_cast<std::size_t>(n - done),
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += got;
  }
  return done;
}

unsigned char* fio_thread_scratch(std::size_t n) {
  thread_local std::vector<std::uint64_t> scratch;
  // Rounded up to whole 8-byte words: 9 bytes take 2. The buffer only grows, and growing may move
  // it, so a pointer from an earlier call on the same thread must not be used after a larger
  // request.
  const std::size_t words = (n + 7) / 8;
  if (scratch.size() < words) scratch.resize(words);
  return reinterpret_cast<unsigned char*>(scratch.data());
}

bool fio_pwrite_all(int fd, const void* buffer, std::int64_t n, std::int64_t offset) {
  const auto* from = static_cast<const unsigned char*>(buffer);
  std::int64_t done = 0;
  while (done < n) {
    const ssize_t put = ::pwrite(fd, from + done, static_cast<std::size_t>(n - done),
                                 static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    // Zero bytes written counts as failure too, since repeating the call could loop without end.
    if (put <= 0) return false;
    done += put;
  }
  return true;
}

bool fio_scatter_rows(int fd, int rows, std::int64_t row_bytes,
                      const std::function<std::int64_t(int)>& offset,
                      const std::function<void*(int)>& destination) {
  if (rows < 1) return true;
  if (fd < 0 || row_bytes < 1) return false;
  fio_pixel_reads_start();
  constexpr int most = 1024;  // the system's limit of pieces a call
  const int band = row_block_rows(static_cast<std::size_t>(row_bytes), 4 << 20);
  std::atomic<bool> failed{false};
  for_row_blocks(0, rows - 1, band, [&](int y0, int y1) {
    std::vector<iovec> pieces;
    for (int first = y0; first <= y1 && !failed.load(std::memory_order_relaxed);) {
      const std::int64_t start = offset(first);
      int last = first;
      // Only rising offsets join a run; rows stored bottom up are read one at a time.
      while (last < y1 && last - first + 1 < most && offset(last + 1) == offset(last) + row_bytes)
        ++last;
      pieces.clear();
      for (int i = first; i <= last; ++i)
        pieces.push_back({destination(i), static_cast<std::size_t>(row_bytes)});
      const std::int64_t bytes = row_bytes * (last - first + 1);
      std::int64_t done = 0;
      std::size_t at = 0;
      while (done < bytes) {
        const ssize_t got = ::preadv(fd, pieces.data() + at, static_cast<int>(pieces.size() - at),
                                     static_cast<off_t>(start + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
          failed.store(true, std::memory_order_relaxed);
          return;
        }
        done += got;
        // The pieces read whole are passed over, a piece read in part cut.
        for (std::size_t rest = static_cast<std::size_t>(got); rest > 0;) {
          // With three 100-byte rows and 250 bytes got, the first two pieces are used up and the
          // third keeps 50 bytes, its base moved on by 50, for the next preadv.
          const std::size_t take = std::min(rest, pieces[at].iov_len);
          pieces[at].iov_base = static_cast<char*>(pieces[at].iov_base) + take;
          pieces[at].iov_len -= take;
          rest -= take;
          if (pieces[at].iov_len == 0) ++at;
        }
      }
      first = last + 1;
    }
  });
  if (!failed.load()) return true;
  fio_note_arrays_overwritten();
  return false;
}
