// "HUFFMAN", the test format of predictive Huffman coding, apart from its
// questions (huffman_format_dialogue.cpp asks them).
#pragma once

#include <string>

#include "formats/codecs/image_view.h"

// Decodes the file the dialogue opened on the input stream into the view's
// data array and closes the stream. True when the whole image was read
// (the view's size set, with the decoder's size, predictor and time lines);
// false with the reason as the first line and the size 0 by 0, the data as
// they were.
bool fio_read_huffman_image(FioImageView& view, int& status);

// Codes the region of the data onto the file `path` with the predictor (1 to
// 4) and the mode (0 a new code, kept for the run once written; 1 the code
// kept). retstat 0 written, 1 not opened, 2 the coding or the close failed.
void fio_write_huffman_image(const std::string& path, int predictor, int mode, int xmaxdat,
                             int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                             const float* data, int& retstat, int& status);
