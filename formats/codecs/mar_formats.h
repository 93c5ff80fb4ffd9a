// MAR Research image plate files: the mar345 layout (a 64-byte binary
// header of 4-byte words, 63 text records of 64 bytes, overflow records from
// byte 4096, then the CCP4 packed image) and the older layout (a header row
// of 2 x width bytes, then 2-byte pixels and the overflow pairs, or, packed,
// the overflow pairs and the CCP4 packed image). Overflow pairs are 4-byte
// (address, value), the address counting the stored pixels from 1 row by row.
#pragma once

#include <string>

#include "formats/codecs/image_view.h"

// Both readers work on the file open on the input stream and leave the rows
// in file order (the file's first row in row 1). read_status 0 when the
// image was read; otherwise it was refused (the warning says why) or cut
// short, and xnumdat, ynumdat keep their values. A header that cannot be
// used is refused before the data array is touched.

// swap: the file's 4-byte words are in the other byte order. Pixel sizes
// come back in metres.
void fio_in_mar345(int file_id, bool swap, int xmaxdat, int ymaxdat, const std::string& title,
                   int& read_status, int& xnumdat, int& ynumdat, float* data,
                   float& x_pixel_size, float& y_pixel_size, int& status);

// xnumdat holds on entry the file's first word (the width, swapped when
// swap is set). The scan's date is appended to the title.
void fio_in_oldmar(bool packed, int file_id, bool swap, int xmaxdat, int ymaxdat,
                   std::string& title, int& read_status, int& xnumdat, int& ynumdat, float* data,
                   int& status);

// The MAR file of either layout named file_name (translated first) into the
// view's data array (its size read set), the file's first row made the top
// row, with the title (the name and, for the older layout, the scan's date)
// and the pixel sizes. True when read; false with retstat non-zero (-1 the
// file did not open) and the warning, the data and texts as they were where
// the file was refused. The axes, labels and variances are the caller's.
bool fio_read_mar_file(bool packed, const std::string& file_name, FioImageView& view, int& retstat,
                       float& x_pixel_size, float& y_pixel_size, int& status);
