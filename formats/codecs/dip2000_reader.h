// DIP-2000 image plates apart from their questions (dip2000_reader_dialogue.cpp
// asks them): a headerless file of 2500 records of one image row each.
#pragma once

#include <string>

#include "formats/codecs/image_view.h"

// Opens `path` on the reader's unit; 0 open.
int fio_open_dip2000(const std::string& path, int& status);

// Closes the file fio_open_dip2000 opened.
void fio_close_dip2000();

// Reads the open file `path` (its bytes swapped in pairs with `swap`) into
// the view's data array, as much of the 2500 x 2500 image as the arrays
// hold (its size read set), and closes it. False when the file holds fewer
// rows or a read fails (said, the size 0 by 0) or the status went bad.
bool fio_read_dip2000(const std::string& path, bool swap, FioImageView& view, int& status);
