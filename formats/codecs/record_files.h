// Files of fixed-length records addressed by record number (from 1), held on
// numbered units 1 to 99 apart from the text-file units. The keyword-record
// files of the system are opened here with 512-byte records.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Opens `file_name` on `unit` for records of `record_length` bytes. Mode
// "READ" needs an existing regular file (anything else is refused with a
// warning); "WRITE" creates the file or empties an
// existing one, so that no record of an older file survives behind the new
// ones. Result 0 opened; 1 not opened (also for a unit already in use). A
// unit outside 1..99 or a record length below 1 gives 180017.
void fio_open_recordfile(std::string_view file_name, std::string_view mode, int record_length,
                         int unit, int& result, int& status);

// Reads `count` whole records from record number `first` on into `buffer`
// (count x record length bytes). Returns the number of whole records read:
// fewer than `count` at the end of the file or on a read error.
std::int64_t fio_read_records(int unit, std::int64_t first, std::int64_t count, void* buffer);

// Writes `count` records from record number `first` on. False when the
// unit is not open or fewer bytes were written (a full disk, for one).
bool fio_write_records(int unit, std::int64_t first, std::int64_t count, const void* buffer);

// The number of whole records the file on `unit` holds now (0 when none is
// open); searches stop there.
std::int64_t fio_record_count(int unit);

// The first record from `record` on that holds data, passing over a hole of
// a sparse file (beyond the last record when only a hole follows); `record`
// itself where the system cannot tell.
std::int64_t fio_next_data_record(int unit, std::int64_t record);

// The record length of the file open on `unit`, 0 when none is open.
int fio_record_length(int unit);

// Closes the file on `unit`. False when the system reports a failure (the
// last records may then be lost); a unit not open is left alone (true).
bool fio_close_recordfile(int unit);


// Appends a byte stream to consecutive records from a first record on,
// through one buffer of whole records; large appends go straight to the
// file. finish() fills the last record up with zero bytes and writes it.
class FioRecordWriter {
 public:
  // expected_bytes sizes the buffer (at most 1 MiB of records).
  FioRecordWriter(int unit, std::int64_t first_record, std::int64_t expected_bytes);
  void append(const void* bytes, std::int64_t n);
  // False when any write failed.
  bool finish();
  // The record after the last one written (or to be written by finish()).
  std::int64_t next_record() const;
  bool ok() const { return ok_; }

 private:
  bool flush_whole_records();
  int unit_;
  std::int64_t record_length_;
  std::int64_t next_;   // record number of buffer_[0]
  std::vector<char> buffer_;
  std::int64_t fill_ = 0;
  bool ok_ = true;
};

// Reads a byte stream from consecutive records from a first record on;
// large reads go straight into the caller's memory.
class FioRecordReader {
 public:
  FioRecordReader(int unit, std::int64_t first_record, std::int64_t expected_bytes);
  // Reads exactly n bytes; false at the end of the file or on a failure.
  bool read(void* bytes, std::int64_t n);
  // Passes over n bytes (reading only what lies in the current buffer).
  bool skip(std::int64_t n);

 private:
  bool refill();
  int unit_;
  std::int64_t record_length_;
  std::int64_t next_;   // next record to read from the file
  std::int64_t buffer_bytes_ = 0;
  std::vector<char> buffer_;
  std::int64_t begin_ = 0;
  std::int64_t end_ = 0;
};
