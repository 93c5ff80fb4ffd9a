// "VENSO STANDARD FORMAT": the program's own image file (".vso"), a Flexible
// File Format file holding, in this order, "$FFF_START", "$BIG_ENDIAN",
// "header", "title", the three axis labels, the two pixel sizes,
// "overload_value", "data_array", "x_axis", "y_axis", optionally
// "variances_array", and "$FFF_END".
#pragma once

#include <string>

#include "formats/codecs/image_view.h"

// The record unit on which these files are opened.
inline constexpr int fio_unit_venso = 20;

// Reads the named ".vso" file (no "~" translation) into the view: the
// results of fio_in_venso (format_readers.h), which asks for the name. The
// variances are read where the view has a variance array and the file a
// usable "variances_array"; else the view's variance array is null after.
void fio_read_venso_file(const std::string& file_name, FioImageView& view, int& retstat,
                         float& x_pixel_size, float& y_pixel_size, float& overload_value,
                         int& status);

// Writes the region first..last column x first..last row as a ".vso" file
// (an existing file of the name is replaced). retstat 0 done; 1 not opened
// or given up; 2 a write failed (an error line, and the status 181010);
// else the code of the file selection or of the "~" translation.
void fio_out_venso(bool gui, const std::string& input_file, const FioWriteView& view, int& retstat,
                   int& status);

// The writing of fio_out_venso without its dialogue: the named file (no "~"
// translation) is created or replaced. retstat 0 done, 1 not opened, 2 a
// write failed.
void fio_write_venso_file(const std::string& file_name, int xmaxdat, int ymaxdat, int xstrelm,
                          int ystrelm, int xendelm, int yendelm, const float* x_axis,
                          const float* y_axis, const float* data, const float* variance_values,
                          const std::string& title, const std::string& xlabel,
                          const std::string& ylabel, const std::string& zlabel,
                          bool variances_exist, float x_pixel_size, float y_pixel_size,
                          int& retstat, int& status);
