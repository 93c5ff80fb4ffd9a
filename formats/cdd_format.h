// "COMPRESSED DIFFRACTION DATA" without the dialogue of the input command.
#pragma once

#include <string>

// Reads the named file as fio_in_cdd reads the file it asks for: xnumdat
// and ynumdat stay 0 unless an image was read (the warning says why).
void fio_read_cdd(const std::string& file_name, int xmaxdat, int ymaxdat, bool variances,
                  int& xnumdat, int& ynumdat, float* x_axis, float* y_axis, float* data,
                  float* variance_values, std::string& title, std::string& xlabel,
                  std::string& ylabel, std::string& zlabel, int& status);
