// TIFF input: the structure of a TIFF file (header, chain of image file
// directories, integer entries) and the pixels of one image, read from the
// file open on the input stream. Only uncompressed single-sample images
// stored in strips are read: 8, 12, 16 or 32-bit integers and 32-bit reals.
#pragma once

#include <cstdint>
#include <string>

#include "formats/codecs/image_view.h"

// Reads n bytes at `offset` (0 = the first byte) of the input stream into
// `buffer` of buffer_size bytes, unswapped. Refuses buffer_size < 1 (180001)
// and n outside 0..buffer_size (180005); a failed or short read gives 181005.
void fio_tread_bytes(int file_id, std::int64_t offset, int buffer_size, int n,
                     unsigned char* buffer, int& status);

// The integer held in the first n (1..4) bytes, most significant first when
// big_endian. The top byte counts signed unless is_unsigned; for n = 4 the
// result is the 32-bit pattern whatever the flag.
int fio_tiff_integer(const unsigned char* bytes, int n, bool big_endian, bool is_unsigned);

// The single value of a 12-byte directory entry of type BYTE, SHORT, LONG,
// SBYTE, SSHORT or SLONG. Another count writes a warning and gives 181005,
// another type 181005 alone; the result is then meaningless.
int fio_tiff_intentry(const unsigned char* entry, bool big_endian, int& status);

// The values of an entry of one or several values (several only of type
// SHORT or LONG, taken unsigned); `count` is the entry's count. More than
// `maximum` values set too_many and read nothing. `buffer` holds at least
// 4 x maximum bytes.
void fio_tiff_ints(int file_id, const unsigned char* entry, bool big_endian, int maximum,
                   bool& too_many, int& count, std::int64_t* values, unsigned char* buffer,
                   int& status);

// The number of images (pages) the directory chain of the TIFF file open on
// `file_id` holds, counted without a word where the chain is cut or loops;
// 0 when the file holds no directory.
int fio_tiff_pages(int file_id, int& status);

// Width and length of image number `image` (from 1) of the TIFF file.
// result 0 both found; 2 the file has fewer images; 3 not a TIFF header
// (explained on the terminal); 4 no ImageWidth; 5 no ImageLength.
void fio_tiff_imagesize(int file_id, int image, int& result, int& width, int& length,
                        int& status);

// Reads the region of image `image` (X from the left, Y upwards from the
// image's bottom row, as the program shows it) into the view's data array
// (its size read set), each value the sum of xfactor x yfactor file pixels;
// an incomplete last bin is left out. With `mirror` the columns count from
// the file's last one; with `linearise` 16 and 32-bit values v become
// v * v / 21471. The region's ends are cut to the image (an end of 0 is not
// taken here: the caller gives the ends). result -1 cut, data read; 0 read;
// 1 no such image; 2 an image that cannot be decoded (bits, compression,
// sample layout, tiles, missing or damaged strips); 3 not a TIFF file; 4 the
// region lies outside the image. The data array is touched only once the
// image is known to be readable; the axes, variances and texts are not.
void fio_in_iqrimage(int file_id, int image, bool mirror, bool linearise, FioImageView& view,
                     FioInputRegion& region, int& result, int& status);

// The first steps of "TIFF" and "IMAGEQUANT" input on the file open on the
// input stream: 0 with the width and length of its first image (and the
// line "INFO: Full image size = ..."); 1 the file is empty (said); 2 no
// image size found (not said: the caller tells it in its own way). On 1
// and 2 the input stream is closed.
int fio_iq_image_size(int& width, int& length, int& status);

// Reads the region of fio_in_iqrimage from the input stream, which it
// closes, and completes the view: axes at the centres of the re-binned
// pixels (in pixels of the file's image), where the view has a variance
// array the data copied into it, the title `file_name`, the labels
// "Columns", "Rows", "Intensity". retstat 0 read; 1 not read (a warning
// line says why).
void fio_read_iq_region(bool mirror, bool square_law, FioImageView& view, FioInputRegion& region,
                        const std::string& file_name, int& retstat, int& status);

// For tests: while `narrow` the row decoders take no vector road wider than
// SSE2, so that its loops run on a processor with AVX2 too.
void fio_tiff_narrow_vectors(bool narrow);
