// What the detector and text readers share: the open of a named file,
// whether the open input file holds an image, and the completion of an image
// read (pixel-centre axes, default labels, variances). Their dialogues' name
// questions are in reader_dialogue.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "formats/codecs/image_view.h"

// Opens the given name on the input stream once; the open result (0 open).
int fio_open_input(const std::string& file_name, std::string_view mode, int& status);

// True when the file open on the input stream holds `bytes` bytes from the
// 0-based `offset` on; otherwise writes that the file is too short.
bool fio_input_holds(std::int64_t offset, std::int64_t bytes, int& status);

// True, with the warning "WARNING: The file is empty", when the open file
// holds no byte: the readers refuse it before reading any header.
bool fio_file_is_empty(std::FILE* file, int& status);

// Closes the input stream when it is open.
void fio_close_input();

// After a read of the view's xnumdat x ynumdat pixels: axes at pixel
// centres, the labels "Columns", "Rows" and "Intensity", and where the view
// has a variance array the data copied into it.
void fio_finish_image(FioImageView& view, int& status);

// The warning lines of an image wider or higher than the program arrays.
void fio_warn_cut(int xsize, int ysize, int xmaxdat, int ymaxdat, int& status);

// A number right-aligned in `width` characters ("*" filled when too wide).
std::string fio_iw(long long value, int width);
