// 2-D text files: the codec of the values (the reader's scan, the writer's
// header and lines) without questions, and the entry points of the 2-D text
// output, the form of the 1-D text writers and the help text of the output
// formats (their dialogues are in ascii_2d_dialogue.cpp). The 2-D text
// reader is declared with the other readers.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "formats/codecs/image_view.h"

// The record units of the 2-D text files.
inline constexpr int fio_unit_ascii_in = 23;
inline constexpr int fio_unit_ascii_out = 24;

// One line of an open text file at a time, its line end ("\n", "\r\n")
// taken off, NUL bytes within it kept; a line longer than the longest line
// of the text files (io_max_line_length) is cut there (cut() tells), its
// rest passed over by the next call.
class FioLineReader {
 public:
  explicit FioLineReader(std::FILE* file) : file_(file) {}
  ~FioLineReader();
  FioLineReader(const FioLineReader&) = delete;
  FioLineReader& operator=(const FioLineReader&) = delete;
  // False at the end of the file; a read error also sets failed(). The line
  // stays valid until the next call.
  bool next(std::string_view& line);
  // Lines read so far.
  int number() const { return number_; }
  bool failed() const { return failed_; }
  // True when the line last given was cut at the longest line.
  bool cut() const { return cut_; }

 private:
  std::FILE* file_;
  char* line_ = nullptr;
  std::size_t capacity_ = 0;
  int number_ = 0;
  bool failed_ = false;
  bool cut_ = false;
};

// Reads the numbers of a text file after its first `ignore` lines: nx x ny
// values row by row, X fastest, separated by the command language's
// separators in any arrangement of lines. The first keep_x of each of the
// first keep_y rows go to `values` (keep_x x keep_y, X fastest); rows
// beyond keep_y are not read. Tokens that are not numbers are reported and
// passed over. 0 all read; 1 the file ended first; 2 a read error.
int fio_2dascii_values(std::FILE* file, int nx, int ny, int ignore, int keep_x, int keep_y,
                       std::vector<float>& values, int& status);

// Writes the region xstrelm..xendelm x ystrelm..yendelm onto the open file:
// six header lines, then the values row by row, 10 rounded integers (I8) or
// 4 reals (1X,1PE14.7) to a line. retstat 0 written, 2 a write (or the
// flush) failed; the file stays open. A region outside the array gives
// 180005 / 180006 with nothing written.
void fio_write_2dascii(std::FILE* file, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                       int xendelm, int yendelm, const float* data, bool integers, int& retstat,
                       int& status);

// Writes the region as a text file (fio_write_2dascii) after asking for the
// file and the kind of values. `failed` is set non-zero when the path cannot
// be translated or the file cannot be opened or written; a region outside
// the array gives 180005 / 180006.
void fio_out_2dascii(bool gui, const std::string& input_file, const FioWriteView& view, int& failed,
                     int& status);

// The form of the 1-D writers: the output file name, and which row (or
// column) of the region to write. "CANCEL" sets the user escape and leaves
// the values.
void fio_inp_1dout(int xstrelm, int ystrelm, int xendelm, int yendelm, std::string& file_name,
                   bool& output_rows, int& row, int& column, int& status);

// The help text of the output formats, in the message window (gui) or paged
// on the terminal.
void fio_inp_outhelp(bool gui, int& status);
