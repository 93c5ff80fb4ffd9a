// The BSL/OTOKO codec: the data-sets listed by a header file, the image of
// a data-set read from its binary file, and the two files of one image
// written, each on a file the caller has opened. The questions of "BSL
// FORMAT" (fio_in_bsl, fio_out_bsl) are in bsl_format_dialogue.cpp.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "formats/codecs/image_view.h"

// The record unit of the BSL/OTOKO output files.
inline constexpr int fio_unit_bsl = 17;

// One data-set of a header file: the size of its images, how many it holds,
// its byte order (0 big-endian) and value type (0 4-byte reals, 3 signed
// and 4 unsigned 2-byte integers), and the name of its binary file.
struct FioBslDataSet {
  int columns = 0, rows = 0, images = 0, byte_order = 0, type = 0;
  std::string name;
};

// Reads the data-sets of the header file open as text on `stream_id`,
// reporting each one's size on the terminal. `fault` is empty for a sound
// header, else the warning that tells what could not be read (`sets` then
// holds the data-sets read before it).
void fio_in_bslheader(int stream_id, std::vector<FioBslDataSet>& sets, std::string& fault,
                      int& status);

// Result codes of fio_read_bsl_image (0 read).
inline constexpr int fio_bsl_unreadable = 1;  // a type or size the reader does not take
inline constexpr int fio_bsl_short = 3;       // the file is shorter than the image
inline constexpr int fio_bsl_read_failed = 4;

// Reads image `image` (1-based) of the data-set from its binary file open on
// `stream_id` into the view's data array, cut to its declared dimensions,
// with no message. retstat 0 read (the view's size set); otherwise the size
// stays, and the array is untouched except after a read that failed part
// way.
void fio_read_bsl_image(int stream_id, const FioBslDataSet& set, int image, FioImageView& view,
                        int& retstat, int& status);

// Writes the header file of one data-set of one image of 4-byte reals in
// the machine's byte order: the title, a blank line, ten I8 integers and the
// data file's name (without its directory) padded to 80 characters.
// retstat 0 written, 2 a write failed; the file stays open.
void fio_write_bslheader(std::FILE* file, const std::string& title, int columns, int rows,
                         const std::string& data_name, int& retstat, int& status);

// Writes the region as 4-byte reals in the machine's byte order, row after
// row. retstat 0 written, 2 a write failed; the file stays open. A region
// outside the array gives 180005 / 180006 with nothing written.
void fio_write_bsl_image(std::FILE* file, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                         int xendelm, int yendelm, const float* data, int& retstat, int& status);
