// TIFF output without the dialogue of "TIFF INTEGERS".
#pragma once

#include <string>

// Bytes of the header record (header and directory) before the pixels.
inline constexpr int fio_tiff_header_length = 512;

// Writes the region as the one-strip TIFF file of fio_out_tiff: `bits` 8 or
// 16 (values scaled from lower..upper, upper above lower) or -32 (reals).
// The named file is created or emptied. retstat 0 written, 1 not opened, 2
// a write failed (the status 181010).
void fio_write_tiff_file(const std::string& file_name, int xmaxdat, int ymaxdat, int xstrelm,
                         int ystrelm, int xendelm, int yendelm, const float* data,
                         const std::string& title, float x_pixel_size, float y_pixel_size,
                         int bits, float lower, float upper, int& retstat, int& status);
