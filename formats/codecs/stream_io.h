// The stream file layer: one input stream and one output stream for the whole
// program, read and written by byte count, positioned, swapped or as text.
//
// The byte-stream routines report through a return code of their own:
// 0 done; 1 bad request (mode, count above the buffer, foreign id); 2 stream
// in the wrong state (already open, or not open); 3 the system failed (open,
// nothing read, end of file, short write); 4 positioning failed; 5 fewer
// bytes read than asked. Their messages go straight to standard output and
// are not logged.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct FioStream {
  std::FILE* file = nullptr;
  int id = -1;     // 1 input, 2 output once opened; kept after a close
  bool open = false;
};

extern FioStream io_file_in;
extern FioStream io_file_out;

inline constexpr int fio_input_stream = 1;
inline constexpr int fio_output_stream = 2;

// Swap codes: 1 exchanges the bytes of every pair, 2 reverses every group of
// four; any other value leaves the bytes. A trailing part group stays.
inline constexpr int fio_swap_none = 0;
inline constexpr int fio_swap_pairs = 1;
inline constexpr int fio_swap_quads = 2;

// Reverses the bytes of every whole pair or quad of the first n bytes.
void fio_swap_bytes(void* buffer, std::int64_t n, int swap);

// Mode 1 "READ" ("rb"), 2 "WRITE" ("wb"), 3 "READ_ASCII" ("r"), 4
// "WRITE_ASCII" ("w"). A second open of a direction gives 2 and leaves the
// open stream alone.
void fio_fileopenc(const char* file_name, int mode, int& result, int& stream_id);

// Reads n bytes at the current position of the input stream.
void fio_filereadc(int stream_id, std::int64_t buffer_size, std::int64_t n, int swap, int& result,
                   std::int64_t& bytes_read, void* buffer);

// Positions the input stream at `offset` bytes from the start, then reads as
// fio_filereadc without its messages; n = 0 only positions.
void fio_filepreadc(int stream_id, std::int64_t offset, std::int64_t buffer_size, std::int64_t n,
                    int swap, int& result, std::int64_t& bytes_read, void* buffer);

// Reads one text line (at most buffer_size - 1 characters, its line end
// included when it fits). A line of a single character comes back as one
// blank. At the end of the file the result is 3 and `line` is left alone.
void fio_asciireadc(int stream_id, int buffer_size, int& result, std::string& line);

// Swaps the first n bytes of the buffer in place (the buffer stays swapped),
// then writes them to the output stream.
void fio_filewritec(int stream_id, std::int64_t buffer_size, std::int64_t n, int swap,
                    void* buffer, int& result, std::int64_t& bytes_written);

// Writes n 4-byte reals in the machine's byte order.
void fio_filewrealc(int stream_id, std::int64_t buffer_size, std::int64_t n, const float* buffer,
                    int& result, std::int64_t& written);

// Closes the input (id 1) or output (id 2) stream. An output file replaces
// the file of its name only here, and only when every write succeeded;
// otherwise (result 3) the old file stays as it was.
void fio_fileclosec(int stream_id, int& result);

// The system's reason why the last failed open of a stream failed.
const std::string& fio_open_failure();

// Closes the output stream after a failed write: the new file is removed,
// the old file of its name stays.
void fio_abandon_output();

// Opens a named file with a mode word "READ", "WRITE", "READ_ASCII" or
// "WRITE_ASCII". A blank name gives 180033, another mode word 180017.
void fio_fileopen(std::string_view file_name, std::string_view mode, int& result, int& stream_id,
                  int& status);

// Translates the name (file_name becomes the translated name) and opens it
// once as fio_fileopen does. False, with result 1, when the name does not
// translate. fio_openfile (formats/dialogues/reader_dialogue.h) asks for the name first.
bool fio_open_named_file(std::string_view mode, std::string& file_name, int& result,
                         int& stream_id, int& status);

// The size in bytes of the file open on the input stream; -1 when unknown.
std::int64_t fio_input_file_size();

// A read that fails after it has begun to store its image in the caller's
// arrays (the system failed, or the file was cut after its size was
// checked) notes it here: the data held before are then lost. The input
// commands clear the note before a read and look at it after a failure.
void fio_note_arrays_overwritten();
bool fio_arrays_overwritten();
void fio_clear_arrays_overwritten();

// For tests: `hook` runs whenever a reader has checked its file and is about
// to read the pixels, as another program that cuts the file just then would
// (an empty hook: none). The readers call fio_pixel_reads_start() there.
void fio_set_pixel_read_hook(std::function<void()> hook);
void fio_pixel_reads_start();

// An image of nx by ny values decoded into scratch (zero at first) and
// stored into the caller's array only once every row is read, so that a
// read that fails part-way leaves the array as it was. Rows from 1.
class FioStagedImage {
 public:
  FioStagedImage(int nx, int ny)
      : nx_(std::max(nx, 0)), ny_(std::max(ny, 0)),
        values_(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_), 0.0f) {}
  float* row(std::int64_t y) { return values_.data() + (y - 1) * nx_; }
  // Rows 1..ny into the array of rows of xmaxdat values.
  void store(float* data, int xmaxdat) const {
    for (int y = 0; y < ny_; ++y)
      std::copy_n(values_.data() + static_cast<std::int64_t>(y) * nx_, nx_,
                  data + static_cast<std::int64_t>(y) * xmaxdat);
  }

 private:
  int nx_, ny_;
  std::vector<float> values_;
};
