// The "INPUT" button of the graphical interfaces: a file chosen with the
// file selection tool, its format recognised and read.
#pragma once

#include <string>

#include "services/line_input.h"

// Reads an image into the given arrays; file_step 0 chooses the file with
// the file selection tool (prompt lines at its top). data_defined is true
// only when an image was read; a cancel changes nothing.
void fio_gui_input(io_lines prompt, int file_step, int xmaxdat, int ymaxdat, bool variances_exist,
                   bool& data_defined, std::string& file_name, int& xnumdat, int& ynumdat,
                   float* x_axis, float* y_axis, float* data, float* variances,
                   std::string& title, std::string& xlabel, std::string& ylabel,
                   std::string& zlabel, float& x_pixel_size, float& y_pixel_size, int& status);
