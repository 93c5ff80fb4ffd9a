// The ZELOPIN 1-D text file read and written without its questions.
#pragma once

#include <string>

#include "formats/codecs/image_view.h"

// Reads the file the dialogue opened on the input stream, which it closes,
// into the first row of the view: the title, X and Z labels and up to
// xmaxdat points (a point without a usable value is 0.0, said), their
// number as the view's X size, and where the view has a variance array the
// values copied into it. retstat 0 read; 1 nothing read (said), the data
// and texts as they were. The view's Y size, axis and label are not set.
void fio_read_zelopin_input(FioImageView& view, int& retstat, int& status);

// Writes row number `line` of the region with `rows`, else column `line`,
// to the text unit open for writing (which it closes): the title, the X (Y
// for a column) and Z labels, the number of points, then one line a point
// (with an error column from the variances when `variances`). retstat 0
// written; 2 a write failed (an error line and 111010). A region outside the
// arrays, or a line outside the region (180005 for a row, 180006 for a
// column), abandons the unit.
void fio_write_zelopin_text(int unit, bool rows, int line, int xmaxdat, int ymaxdat,
                            int xstrelm, int ystrelm, int xendelm, int yendelm,
                            const float* x_axis, const float* y_axis, const float* data,
                            const float* variance_values, const std::string& title,
                            const std::string& xlabel, const std::string& ylabel,
                            const std::string& zlabel, bool variances, int& retstat,
                            int& status);
