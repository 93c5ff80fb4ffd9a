// The GUI image input: a file chosen with the file selection tool, its
// format recognised, the image read into the given arrays.
#pragma once

#include <string>

#include "services/line_input.h"

// The prompt lines head the file selection, which offers file_name.
// data_defined is true only when an image was read; then the defined size,
// axes, values (variances when variances_exist), texts and pixel sizes are
// those of the file.
void fio_gui_input(io_lines prompt, int input_mode, int xmaxdat, int ymaxdat,
                   bool variances_exist, bool& data_defined, std::string& file_name,
                   int& xnumdat, int& ynumdat, float* x_axis, float* y_axis, float* data,
                   float* variances, std::string& title, std::string& xlabel,
                   std::string& ylabel, std::string& zlabel, float& x_pixel_size,
                   float& y_pixel_size, int& status);
