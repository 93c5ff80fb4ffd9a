// "COMPRESSED DIFFRACTION DATA" without the questions of the input and
// output commands (cdd_format_dialogue.cpp asks them).
#pragma once

#include <string>

#include "formats/codecs/image_view.h"

// Reads the named file as fio_in_cdd reads the file it asks for, into the
// view: its size stays 0 by 0 unless an image was read (the warning says
// why); then the axes at pixel centres, the title, the labels "Columns",
// "Rows", "Intensity" and, where the view has a variance array, the data
// copied into it.
void fio_read_cdd(const std::string& file_name, FioImageView& view, int& status);

// fio_read_cdd on the file `path` with the title taken from `title_name`;
// false, with nothing read and nothing said, when the file did not open.
bool fio_read_cdd_file(const std::string& path, const std::string& title_name, FioImageView& view,
                       int& status);

// Codes the region (checked by the caller) of the data into the file `path`,
// which replaces an older file of that name only when written whole. A
// difference that has no code refuses the image before any file is touched
// (180045); a failed write 181010, the old file kept.
void fio_write_cdd(const std::string& path, int xmaxdat, int xstrelm, int ystrelm, int xendelm,
                   int yendelm, const float* data, int& status);
