// "COMPRESSED DIFFRACTION DATA" without the questions of the input and
// output commands (cdd_format_dialogue.cpp asks them).
#pragma once

#include <string>

// Reads the named file as fio_in_cdd reads the file it asks for: xnumdat
// and ynumdat stay 0 unless an image was read (the warning says why).
void fio_read_cdd(const std::string& file_name, int xmaxdat, int ymaxdat, bool variances,
                  int& xnumdat, int& ynumdat, float* x_axis, float* y_axis, float* data,
                  float* variance_values, std::string& title, std::string& xlabel,
                  std::string& ylabel, std::string& zlabel, int& status);

// fio_read_cdd on the file `path` with the title taken from `title_name`;
// false, with nothing read and nothing said, when the file did not open.
bool fio_read_cdd_file(const std::string& path, const std::string& title_name, int xmaxdat,
                       int ymaxdat, bool variances, int& xnumdat, int& ynumdat, float* x_axis,
                       float* y_axis, float* data, float* variance_values, std::string& title,
                       std::string& xlabel, std::string& ylabel, std::string& zlabel,
                       int& status);

// Codes the region (checked by the caller) of the data into the file `path`,
// which replaces an older file of that name only when written whole. A
// difference that has no code refuses the image before any file is touched
// (180045); a failed write 181010, the old file kept.
void fio_write_cdd(const std::string& path, int xmaxdat, int xstrelm, int ystrelm, int xendelm,
                   int yendelm, const float* data, int& status);
