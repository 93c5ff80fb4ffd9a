// "TARVO" / "KRIV DATA FORMAT" (".kdf"): a text header of key = value pairs
// between "{" and "}", then the pixel values as raw bytes. The reader and
// writer are declared with the other readers and writers; here are the header
// builder of the writer and the size of the input file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/codecs/image_view.h"

// The header is exactly this long: "{", a line feed, the key lines, blanks,
// "}" at byte 1022 and a line feed at byte 1023.
inline constexpr int fio_tarvo_header_length = 1024;

// Starts a header ("{" and a line feed). The arguments are not used.
void fio_open_tarvoheader(int stream_id, int& return_code);

// Adds the line key " = " value ";" and a line feed, key and value without
// their trailing blanks and cut to 132 characters. A blank key gives 180033;
// a line that would pass byte 1021 gives 181015; neither adds anything.
void fio_add_tarvostring(int stream_id, std::string_view key, std::string_view value,
                         int& status);
void fio_add_tarvointeger(int stream_id, std::string_view key, int value, int& status);

// Fills the header with blanks, closes it and writes its 1024 bytes
// unswapped to the output stream; return_code is the stream layer's (0
// written, 1 wrong id, 2 not open, 3 short write).
void fio_close_tarvoheader(int stream_id, int& return_code);

// The header bytes built so far (the whole 1024 after a close).
std::string_view fio_tarvoheader_bytes();

// After the open of a TARVO file on the input stream: true, with the
// warning, the stream closed and retstat 5, when the file is empty or its
// first bytes show another format.
bool fio_tarvo_refuse_head(int& retstat, int& status);

// The reading of fio_in_tarvo from the file open on the input stream, which
// it closes, into the view: the image numbered wanted_image, or with
// first_image the image of the first header that gives a number
// (wanted_image then set to it). file_name is the title of a file whose
// header gives none. On a read the axes at pixel centres, the labels
// "Columns", "Rows", "Intensity" and, where the view has a variance array,
// the data copied into it. retstat 0 read; 5 not read (a warning line says
// why).
void fio_read_tarvo(bool first_image, int& wanted_image, const std::string& file_name,
                    FioImageView& view, int& retstat, float& overload_value, int& status);

// The writing of fio_out_tarvo without its dialogue: the region as a TARVO
// file of 4-byte reals in the machine's byte order (a leading "~" of the name
// translated; an existing file replaced). retstat 0 written; 1 not opened; 2
// a write failed (an error line and the status 181010).
void fio_write_tarvo_file(const std::string& file_name, int xmaxdat, int ymaxdat, int xstrelm,
                          int ystrelm, int xendelm, int yendelm, const float* data,
                          int& retstat, int& status);

