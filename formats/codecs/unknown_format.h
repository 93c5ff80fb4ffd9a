// "UNKNOWN" apart from its questions (unknown_format_dialogue.cpp asks
// them): the layout of an undescribed image file deduced from its size and
// its bytes, then the image read in that layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecs/image_view.h"

// The sample is read in records of this many bytes: a smaller file's layout
// cannot be deduced.
inline constexpr int fio_unknown_record_bytes = 512;

// What the deduction samples and finds: the file's size, the sample of P
// values (m bytes, n the transform's length, from byte o), the bytes per
// pixel, their order, the pixels per row, the rows and the header bytes,
// and the sample's last autocorrelation.
struct FioUnknownLayout {
  std::int64_t size = 0;
  std::int64_t P = 0, m = 0, n = 0, o = 0;
  int bytes = 0;
  bool swap = false;
  int width = 0;
  std::int64_t rows = 0, header = 0;
  std::vector<float> work;
};

// Sets the sample out for a file of `size` bytes (at least one record) and arrays
// of xmaxdat x ymaxdat, and opens `path` on the format's unit: 0 open, 1 not
// opened, -1 the arrays are too small to hold a sample (said).
int fio_open_unknown(const std::string& path, std::int64_t size, int xmaxdat, int ymaxdat,
                     FioUnknownLayout& layout, int& status);

// Closes the file fio_open_unknown opened.
void fio_close_unknown();

// Deduces the layout of the open file from its sample, rows of more than
// lower_limit pixels, showing what it finds. False, the file closed, when
// no supported layout was found (said) or the status went bad.
bool fio_deduce_unknown(int lower_limit, FioUnknownLayout& layout, int& status);

// With `input` the image in the deduced layout into the view's data array,
// else the sample's autocorrelation (n values); the view's size is what
// was stored. Closes the file. False when the status went bad.
bool fio_read_unknown(const FioUnknownLayout& layout, bool input, FioImageView& view, int& status);
