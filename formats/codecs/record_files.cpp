/*
 * Keeps a table of files made of fixed-length records and moves whole records between them and
 * memory, with a writer and a reader on top that turn a byte stream into consecutive records.
 * Opening a unit fills its table entry, transfers look the entry up by unit number, and closing
 * clears it. Transfers carry their own file offset, so several readers or writers can work on one
 * unit without sharing a position. A written file takes the place of its target only at the close,
 * so the close result must be checked as well as the writes.
 */
#include "formats/codecs/record_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "services/file_replace.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/tokens.h"

namespace {

struct RecordFile {
  // A descriptor of -1 marks the unit as free; open_unit relies on it.
  int fd = -1;
  int record_length = 0;
  IoReplacement replacement;  // a file written, renamed over its target at the close
  bool failed = false;        // a write failed: the old file stays
};

// The entry index is the unit number itself, hence the one extra element: entry 0 stays unused.
std::array<RecordFile, io_max_unit + 1>& record_units() {
  static std::array<RecordFile, io_max_unit + 1> table;
  return table;
}

// Gives null both for a number out of range and for a unit that is not open, so callers need a
// single test.
RecordFile* open_unit(int unit) {
  if (unit < 1 || unit > io_max_unit) return nullptr;
  RecordFile& f = record_units()[static_cast<std::size_t>(unit)];
  return f.fd >= 0 ? &f : nullptr;
}

}  // namespace

void fio_open_recordfile(std::string_view file_name, std::string_view mode, int record_length,
                         int unit, int& result, int& status) {
  static constexpr const char* position = "Subroutine FIO_OPEN_RECORDFILE V0.1";
  if (st_bad(position, status)) return;
  if (unit < 1 || unit > io_max_unit || record_length < 1) {
    st_set(fio_bad_xinteger, position, status);
    return;
  }
  // Set before the early returns below, so that each of them reports "not opened" and only the
  // last line reports 0.
  result = 1;
  RecordFile& f = record_units()[static_cast<std::size_t>(unit)];
  // The unit must be free in both tables, this one and the text files'; the test comes before any
  // file is touched.
  if (f.fd >= 0 || io_unit_file(unit) != nullptr) return;
  const std::string name(file_name.substr(0, static_cast<std::size_t>(slen(file_name))));
  if (name.empty()) return;
  const bool reading = mode.substr(0, static_cast<std::size_t>(slen(mode))) == "READ";
  int fd = -1;
  if (reading) {
    // Devices, FIFOs and directories have no records to search: /dev/zero
    // would be read without end.
    bool not_regular = false;
    fd = io_open_regular_file(name, not_regular);
    if (not_regular) {
      std::string line = "WARNING: Not a regular file: " + name;
      if (line.size() > 80) line.resize(80);
      io_write(line, status);
    }
  } else {
    // A new file, so that no record of an older file survives behind the
    // new ones and the older file stays whole until the new one is.
    bool not_regular = false;
    std::string reason;
    fd = io_open_replacement(name, f.replacement, not_regular, reason);
    if (not_regular) io_write(io_not_regular_text(name), status);
  }
  // The entry takes its descriptor only after a successful open, so a failed one leaves the unit
  // free.
  if (fd < 0) return;
  f.fd = fd;
  f.failed = false;
  f.record_length = record_length;
  result = 0;
}

std::int64_t fio_read_records(int unit, std::int64_t first, std::int64_t count, void* buffer) {
  RecordFile* f = open_unit(unit);
  if (f == nullptr || first < 1 || count < 1) return 0;
  const std::int64_t length = f->record_length;
  const std::int64_t wanted = count * length;
  auto* bytes = static_cast<char*>(buffer);
  std::int64_t done = 0;
  // Record numbers start at 1: with 512-byte records, record 3 begins at byte 1024.
  const off_t start = static_cast<off_t>((first - 1) * length);
  while (done < wanted) {
    const ssize_t n = ::pread(f->fd, bytes + done, static_cast<std::size_t>(wanted - done),
                              start + static_cast<off_t>(done));
    // pread may deliver less than asked or be interrupted by a signal. Both lead to another round;
    // end of file or a real error ends the loop with what has arrived.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  // A partial last record is not counted, although its bytes are already in the buffer: 1300 bytes
  // of 512-byte records give 2.
  return done / length;
}

bool fio_write_records(int unit, std::int64_t first, std::int64_t count, const void* buffer) {
  RecordFile* f = open_unit(unit);
  if (f == nullptr || first < 1 || count < 0) return false;
  const std::int64_t length = f->record_length;
  const std::int64_t wanted = count * length;
  const auto* bytes = static_cast<const char*>(buffer);
  std::int64_t done = 0;
  const off_t start = static_cast<off_t>((first - 1) * length);
  while (done < wanted) {
    const ssize_t n = ::pwrite(f->fd, bytes + done, static_cast<std::size_t>(wanted - done),
                               start + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The mark stays until the unit is opened again, so one failed write keeps the close from
      // replacing the old file even if later writes succeed.
      f->failed = true;
      return false;
    }
    done += n;
  }
  return true;
}

std::int64_t fio_record_count(int unit) {
  const RecordFile* f = open_unit(unit);
  struct stat st {};
  if (f == nullptr || ::fstat(f->fd, &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_size) / f->record_length;
}

std::int64_t fio_next_data_record(int unit, std::int64_t record) {
  const RecordFile* f = open_unit(unit);
  if (f == nullptr || record < 1) return record;
  // This moves the descriptor's own position, which disturbs nothing because pread and pwrite do
  // not use it.
  const off_t at = ::lseek(f->fd, static_cast<off_t>((record - 1) * f->record_length), SEEK_DATA);
  if (at < 0) {
    // No data after the offset: the rest is one hole.
    if (errno == ENXIO) return fio_record_count(unit) + 1;
    return record;
  }
  // The offset found is turned back into the record that contains it: data starting at byte 4096
  // lie in record 9 of 512-byte records.
  return std::max<std::int64_t>(record, static_cast<std::int64_t>(at) / f->record_length + 1);
}

int fio_record_length(int unit) {
  const RecordFile* f = open_unit(unit);
  return f == nullptr ? 0 : f->record_length;
}

bool fio_close_recordfile(int unit) {
  RecordFile* f = open_unit(unit);
  if (f == nullptr) return true;
  // An entry without a replacement target is simply closed. Otherwise the close is told whether
  // every write succeeded, which decides if the new file takes the target's name.
  const bool closed = f->replacement.target.empty()
                          ? ::close(f->fd) == 0
                          : io_close_replacement(f->fd, f->replacement, !f->failed);
  // A target left behind would make the next file opened for reading on this unit close as if it
  // were a replacement.
  f->replacement = IoReplacement{};
  f->fd = -1;
  f->record_length = 0;
  return closed;
}

namespace {
// Records per buffer: 1 MiB of 512-byte records.
constexpr std::int64_t buffer_bytes = 1 << 20;

// Whole records for the expected bytes, at most about buffer_bytes.
std::size_t buffer_size(std::int64_t record_length, std::int64_t expected_bytes) {
  // With 512-byte records at most 2048 fit; 1300 expected bytes round up to 3 records, 1536 bytes.
  // A record longer than the limit still gets a buffer of one record.
  const std::int64_t most = std::max<std::int64_t>(1, buffer_bytes / record_length);
  const std::int64_t wanted = (std::max<std::int64_t>(expected_bytes, 1) + record_length - 1) /
                              record_length;
  return static_cast<std::size_t>(std::min(most, wanted) * record_length);
}
}  // namespace

FioRecordWriter::FioRecordWriter(int unit, std::int64_t first_record,
                                 std::int64_t expected_bytes)
    : unit_(unit), record_length_(fio_record_length(unit)), next_(first_record) {
  // A unit that is not open has record length 0. The writer then ignores appends, and finish()
  // returns false.
  if (record_length_ <= 0) ok_ = false;
  else buffer_.resize(buffer_size(record_length_, expected_bytes));
}

// Writes the full records and moves the remainder to the front: from 1300 bytes, two 512-byte
// records go out and 276 bytes stay. The record number advances even after a failure, and ok_
// never returns to true.
bool FioRecordWriter::flush_whole_records() {
  const std::int64_t whole = fill_ / record_length_;
  if (whole == 0) return ok_;
  if (ok_ && !fio_write_records(unit_, next_, whole, buffer_.data())) ok_ = false;
  next_ += whole;
  const std::int64_t rest = fill_ - whole * record_length_;
  std::memmove(buffer_.data(), buffer_.data() + whole * record_length_,
               static_cast<std::size_t>(rest));
  fill_ = rest;
  return ok_;
}

void FioRecordWriter::append(const void* bytes, std::int64_t n) {
  if (record_length_ <= 0) return;
  const auto* from = static_cast<const char*>(bytes);
  const auto capacity = static_cast<std::int64_t>(buffer_.size());
  while (n > 0) {
    // Bypassing the buffer is allowed only while it is empty, or these bytes would overtake the
    // ones waiting. The capacity is at least one record, so whole is at least 1 and the loop moves
    // on.
    if (fill_ == 0 && n >= capacity) {
      const std::int64_t whole = n / record_length_;
      if (ok_ && !fio_write_records(unit_, next_, whole, from)) ok_ = false;
      next_ += whole;
      from += whole * record_length_;
      n -= whole * record_length_;
      continue;
    }
    const std::int64_t take = std::min(n, capacity - fill_);
    std::memcpy(buffer_.data() + fill_, from, static_cast<std::size_t>(take));
    fill_ += take;
    from += take;
    n -= take;
    // Flushing as soon as the buffer is full keeps room for at least one byte at the top of the
    // loop.
    if (fill_ == capacity) flush_whole_records();
  }
}

bool FioRecordWriter::finish() {
  if (record_length_ <= 0) return false;
  const std::int64_t rest = fill_ % record_length_;
  if (rest != 0) {
    // The padding fits because the buffer size is a multiple of the record length.
    std::memset(buffer_.data() + fill_, 0, static_cast<std::size_t>(record_length_ - rest));
    fill_ += record_length_ - rest;
  }
  flush_whole_records();
  return ok_;
}

std::int64_t FioRecordWriter::next_record() const {
  // A started record counts as a full one: next_ 5 with 600 bytes waiting and 512-byte records
  // gives 7.
  return record_length_ <= 0 ? next_ : next_ + (fill_ + record_length_ - 1) / record_length_;
}

FioRecordReader::FioRecordReader(int unit, std::int64_t first_record,
                                 std::int64_t expected_bytes)
    : unit_(unit), record_length_(fio_record_length(unit)), next_(first_record) {
  if (record_length_ > 0)
    buffer_bytes_ = static_cast<std::int64_t>(buffer_size(record_length_, expected_bytes));
}

// Called only when the buffer is used up, since it overwrites the content and resets both marks.
// Near the end of the file it may hold fewer records than asked; none at all gives false.
bool FioRecordReader::refill() {
  if (record_length_ <= 0) return false;
  // The buffer is made when first needed: a read of whole records passes it
  // by, and an image array is read so.
  if (buffer_.empty()) buffer_.resize(static_cast<std::size_t>(buffer_bytes_));
  const std::int64_t records = buffer_bytes_ / record_length_;
  const std::int64_t got = fio_read_records(unit_, next_, records, buffer_.data());
  next_ += got;
  begin_ = 0;
  end_ = got * record_length_;
  return got > 0;
}

bool FioRecordReader::read(void* bytes, std::int64_t n) {
  auto* to = static_cast<char*>(bytes);
  while (n > 0) {
    if (begin_ == end_) {
      if (record_length_ > 0 && n >= buffer_bytes_) {
        const std::int64_t whole = n / record_length_;
        const std::int64_t got = fio_read_records(unit_, next_, whole, to);
        next_ += got;
        // On a failure the caller's memory may already hold part of the data.
        if (got < whole) return false;
        to += whole * record_length_;
        n -= whole * record_length_;
        continue;
      }
      if (!refill()) return false;
    }
    const std::int64_t take = std::min(n, end_ - begin_);
    std::memcpy(to, buffer_.data() + begin_, static_cast<std::size_t>(take));
    begin_ += take;
    to += take;
    n -= take;
  }
  return true;
}

bool FioRecordReader::skip(std::int64_t n) {
  while (n > 0) {
    // Skipped bytes are read through the buffer, so skipping past the last whole record fails just
    // as reading does.
    if (begin_ == end_ && !refill()) return false;
    const std::int64_t take = std::min(n, end_ - begin_);
    begin_ += take;
    n -= take;
  }
  return true;
}
