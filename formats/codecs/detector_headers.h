// The decoders of detector files apart from their readers' questions: the
// ADSC, Bruker and R-AXIS frames, the R-AXIS header, the BAS-2000 header and
// pixels, the CCD camera frames and the gas 2-D detector's header and
// frames. Each works on the file open on the input stream (or the text unit
// it is given).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecs/image_view.h"

// The frame of the file the reader's dialogue has opened on the input
// stream, into the view's data array (its size read, never above the
// arrays), with the format's overload value. True when the pixels were
// read, retstat then the close's result; false when the file was refused
// (retstat says why, the warning too, the data untouched) or the status
// went bad. The stream is closed either way; the axes, labels and title are
// the caller's.
bool fio_read_adsc_frame(FioImageView& view, int& retstat, float& overload_value, int& status);
bool fio_read_bruker_frame(FioImageView& view, int& retstat, float& overload_value, int& status);
bool fio_read_raxis_frame(FioImageView& view, int& retstat, float& overload_value, int& status);

// Reads the first 1024 bytes of the input stream from its current position.
// The sizes decide the byte order: an X size above 16000 taken unsigned, or a
// Y size outside 0..16000, means the other order (swap true; the values come
// back reversed). Result 0 read, 1 fewer than 1024 bytes (nothing else set).
void fio_in_raxisheaderc(int& file_id, int& result, bool& swap, int& header_length,
                         int& record_length, int& xsize, int& ysize, float& ratio);

// Reads image `image` (from 1) of xsize x ysize 4-byte integers, X fastest,
// from the file open on text unit `unit`, after a 512-byte header record when
// `header_record`; the first row goes to data row 1. Values unsigned unless
// `signed_values`; with `swap` each word is reversed. Refuses xmaxdat,
// ymaxdat below 1 (180001, 180002), a size outside the arrays (180005,
// 180006) and an image number below 1 (180017). A short file ends the read
// with an error line (status good, the rows before it kept).
void fio_in_gas4(int unit, int image, bool swap, bool signed_values, bool header_record,
                 int xmaxdat, int ymaxdat, int xsize, int ysize, float* data, int& status);

// A warning of a BAS-2000 header: the GUI's box and the terminal's line.
struct FioBasWarning {
  std::string box, line;
};

// The ten lines of a BAS-2000 ".inf" file.
struct FioBasHeader {
  float x_pixel = 1.0e-4f, y_pixel = 1.0e-4f;  // metres; kept when not given
  int bits = 0, xsize = 0, ysize = 0, sensitivity = 0;
  float latitude = 0.0f;
  bool complete = true;  // every value the image needs is given
  std::vector<FioBasWarning> warnings;  // the values not given, in file order
};

// Reads the header from the file open on the input stream (left open);
// false when its first line cannot be read.
bool fio_read_bas_header(FioBasHeader& h, int& status);

// True when the header describes an image that can be read (said on the
// terminal with the image size, and whether the arrays cut it); otherwise
// false, with a warning when the values given are refused.
bool fio_bas_header_usable(const FioBasHeader& h, int xmaxdat, int ymaxdat, int& status);

// The pixel file beside the header file (its stem with ".img" or ".IMG",
// or its name with the last three characters so replaced), when one exists;
// otherwise empty, with `proposed` the name to offer.
std::string fio_bas_pixel_file(const std::string& header_name, std::string& proposed,
                               int& status);

// Opens the pixel file on the input stream; false, with the warning and
// retstat the open result (2 a file too short for the image), when it
// cannot be read.
bool fio_open_bas_pixels(const FioBasHeader& h, const std::string& pixel_file, int& retstat,
                         int& status);

// Reads and linearises the pixels (as much as the arrays hold) into the
// view's data array from the input stream, which it closes.
void fio_read_bas_pixels(const FioBasHeader& h, FioImageView& view, int& status);

// The frames of a CCD camera file, as its header gives them.
struct FioCcdFrames {
  int xsize = 0, ysize = 0, frames = 1;
  std::int64_t first = 0, frame_bytes = 0;  // 0-based offset of frame 1; bytes a frame
  int bytes = 2;                            // per value
  bool real = false;                        // 4-byte reals
  bool signed_values = false;
  bool x_reverse = false, y_reverse = true;  // the file's order against the program's
};

// Read the header of the Princeton, Photometrics or Hamamatsu file open on
// the input stream into `f`, and tell the image size (and the number of
// frames) on the terminal. 0 when the frames can be read; otherwise, with a
// warning and the stream closed, 2 (a header refused or cut short) or, for
// a Hamamatsu header that cannot be read, the read's result (5 short).
int fio_princeton_frames(int xmaxdat, int ymaxdat, FioCcdFrames& f, int& status);
int fio_photometrics_frames(int xmaxdat, int ymaxdat, FioCcdFrames& f, int& status);
int fio_hamamatsu_frames(int xmaxdat, int ymaxdat, FioCcdFrames& f, int& status);

// Reads frame `frame` (from 1) into the view's arrays (as much as they
// hold) and completes the view as fio_finish_image does, with the title
// `file_name`; the input stream is closed. 0 read; 3 the file ends before
// the frame (said); 4 the read failed; else the close's result.
int fio_read_ccd_frame(const FioCcdFrames& f, int frame, const std::string& file_name,
                       FioImageView& view, int& status);

// The image section of a gas 2-D detector header file.
struct FioGasHeader {
  int bits = 0, xsize = 0, ysize = 0, frames = 0;
};

// Reads the image section from the header file open on text unit `unit`,
// which it closes, and tells the frame size on the terminal. 0 the frames
// can be read; otherwise, with a warning line, 1 the file ends before the
// section, 2 a line before it is bad input, 3 the frames do not fit the
// arrays, 4 the bits per pixel are neither 16 nor 32.
int fio_read_gas_header(int unit, int xmaxdat, int ymaxdat, FioGasHeader& h, int& status);

// Whether the memory file seems to start with a 512-byte header record: it
// holds at least that much more than the frames.
bool fio_gas_header_record(const std::string& memory_name, const FioGasHeader& h, int& status);

// Reads frame `frame` (from 1) of the memory file, opened on text unit
// `unit` and closed again, into data rows 1 .. ysize. 0 read; 1 the file did
// not open; 2 it is shorter than the frame or the read failed (each with a
// warning line).
int fio_read_gas_frame(int unit, const std::string& memory_name, const FioGasHeader& h,
                       bool header_record, int frame, bool swap, bool signed_values,
                       int xmaxdat, float* data, int& status);
