// "BINARY (UNFORMATTED)": bare pixel values described by the user, and the
// ASCII header file written beside them (the binary file's name followed by
// ".info"), which the reader takes as the defaults of its questions. The
// reader and writer are declared with the other readers and writers.
#pragma once

#include <string>

#include "formats/codecs/image_view.h"

// The record units of the binary output and of its header file.
inline constexpr int fio_unit_binary_out = 21;
inline constexpr int fio_unit_binary_info = 22;

// The name of the header file of a binary file.
std::string fio_headerfile_name(const std::string& binary_file);

// Writes the header file of a binary file holding the region xstrelm..xendelm
// x ystrelm..yendelm. `real_values` marks 4-byte reals instead of integers.
// A region out of order gives 180005 / 180006; a file that cannot be created
// is skipped without a message.
void fio_out_headerfile(const std::string& binary_file, const std::string& title,
                        const std::string& xlabel, const std::string& ylabel,
                        const std::string& zlabel, int xstrelm, int ystrelm, int xendelm,
                        int yendelm, float lowest_value, float highest_value,
                        int bytes_per_pixel, bool real_values, bool big_endian,
                        bool signed_values, int record_length, int first_record, bool padded,
                        float x_pixel_size, float y_pixel_size, int& status);

// Reads the header file of a binary file, when there is one. Every output is
// assigned only when its line was read correctly; a faulty file is reported
// on the terminal and ends the reading with the status good. A blank name
// gives 180033.
void fio_in_headerfile(const std::string& binary_file, std::string& title, std::string& xlabel,
                       std::string& ylabel, std::string& zlabel, int& xnum, int& ynum,
                       float& lowest_value, float& highest_value, int& bytes_per_pixel,
                       bool& real_values, bool& swap, bool& signed_values, float& x_pixel_size,
                       float& y_pixel_size, int& status);

// fio_in_headerfile that also gives the byte at which the data begin (1
// unless the header file names a later first record).
void fio_read_headerfile(const std::string& binary_file, std::string& title, std::string& xlabel,
                         std::string& ylabel, std::string& zlabel, int& xnum, int& ynum,
                         float& lowest_value, float& highest_value, int& bytes_per_pixel,
                         bool& real_values, bool& swap, bool& signed_values,
                         float& x_pixel_size, float& y_pixel_size, int& start_byte,
                         int& status);

// The values of a binary input file: nx x ny values of value_size bytes (1,
// 2 or 4; 4 with real_values IEEE reals) stored row after row from
// start_byte (1-based) on.
struct BinaryDataLayout {
  int nx = 0, ny = 0;
  int value_size = 2;
  bool real_values = false;
  bool swap = false;
  bool signed_values = false;
  int start_byte = 1;
};

// Reads the values from the file open on `stream` into the view's data
// array, cut to its declared dimensions. retstat 0 read (the view's size
// set); 5 the file is shorter than described (a warning, nothing stored) or
// a read came short (the array may hold a partial image, the size left).
// The stream stays open.
void fio_read_binary_data(int stream, const BinaryDataLayout& layout, FioImageView& view,
                          int& retstat, int& status);

// The form "TYPE AND SIZE OF FILE DATA": the six values are its starting
// values and receive the user's choices; "CANCEL" sets the user escape and
// leaves them.
void fio_gui_in_data(int& xnum, int& ynum, std::string& data_type, bool& signed_values,
                     bool& swap, int& start_byte, int& status);

// The layout of a binary output file: records of record_length bytes from
// first_record on, one row per record (padded with the value of `lower`) or
// the values following each other, integers of value_size bytes (2 unsigned,
// 4 signed) scaled from lower..upper, in the given byte order.
struct BinaryFileLayout {
  int record_length = 0;
  int first_record = 1;
  bool padding = false;
  int value_size = 2;
  bool big_endian = true;
  float lower = 0.0f, upper = 65535.0f;
};

// The writing of fio_out_binary without its dialogue and header file: an
// existing file of the name is replaced. retstat 0 written, 1 not opened, 2
// a write failed (reported on the terminal).
void fio_write_binary_file(const std::string& file_name, int xmaxdat, int ymaxdat, int xstrelm,
                           int ystrelm, int xendelm, int yendelm, const float* data,
                           const BinaryFileLayout& layout, int& retstat, int& status);
