// "DOLV FORMAT" apart from its questions (dolv_format_dialogue.cpp asks
// them): headerless images of unsigned bytes, one row of the image per
// record of its width.
#pragma once

#include <string>

// Opens `path` as an image of xsize x ysize bytes on the format's unit: 0
// open; 1 not opened; 2 the file is shorter than that image (said, and
// nothing left open).
int fio_open_dolv(const std::string& path, int xsize, int ysize, int& status);

// Closes the file fio_open_dolv opened.
void fio_close_dolv();

// The part of the open image read: from (xstart, ystart), 1-based, in blocks
// of xrebin x yrebin pixels.
struct FioDolvRegion {
  int xsize = 0;
  int xstart = 1, ystart = 1;
  int xrebin = 1, yrebin = 1;
};

// Sums each block of the open file into one of xnumdat x ynumdat data
// elements (the blocks inside the file and the elements inside the array
// are the caller's) and closes the file. False, with the warning and the
// data as they were, when the file could not be read whole.
bool fio_read_dolv(const FioDolvRegion& r, int xmaxdat, int xnumdat, int ynumdat, float* data,
                   int& status);
