/*
 * Reads and writes whole byte ranges at explicit offsets, repeating the system call until the
 * range is done, so the descriptor's own file position is neither used nor moved. The buffer it
 * lends out belongs to the calling thread.
 */
#include "formats/band_reads.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "formats/stream_io.h"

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
    // End of file is no error: the caller gets the smaller count and must compare it with n.
    if (got == 0) break;
    done += got;
  }
  return done;
}

unsigned char* fio_thread_scratch(std::size_t n) {
  thread_local std::vector<std::uint64_t> scratch;
  const std::size_t words = (n + 7) / 8;
  // Growing may move the buffer, so a pointer from an earlier call in the same thread may no
  // longer be valid.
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
    if (put <= 0) return false;
    done += put;
  }
  return true;
}
