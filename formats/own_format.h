// "VENSO STANDARD FORMAT": the program's own image file (".vso"), a Flexible
// File Format file holding, in this order, "$FFF_START", "$BIG_ENDIAN",
// "header", "title", the three axis labels, the two pixel sizes,
// "overload_value", "data_array", "x_axis", "y_axis", optionally
// "variances_array", and "$FFF_END".
#pragma once

#include <string>

// The record unit on which these files are opened.
inline constexpr int fio_unit_venso = 20;

// Reads a ".vso" file (asking for its name unless name_given). retstat 0
// done; 1 not opened, no usable "data_array" (absent, empty, damaged or cut
// short), or an "x_axis", "y_axis" or read "variances_array" whose size is
// not the data array's; else the code of the "~" translation. Every item is
// checked before anything is stored, so a refused file changes none of the
// caller's values (only a failure of the system part-way through the data
// array leaves them overwritten, noted by fio_note_arrays_overwritten).
// Arrays larger than the program arrays are cut to the
// part that fits, cut axes replaced by pixel centres; absent texts keep the
// caller's values, absent pixel sizes become 1.0e-4 m, an absent overload
// value 65532.5; `variances` comes back false when the file has no usable
// "variances_array".
void fio_in_venso(bool name_given, int xmaxdat, int ymaxdat, bool& variances,
                  std::string& file_name, int& retstat, int& xnumdat, int& ynumdat,
                  float* x_axis, float* y_axis, float* data, float* variance_values,
                  std::string& title, std::string& xlabel, std::string& ylabel,
                  std::string& zlabel, float& x_pixel_size, float& y_pixel_size,
                  float& overload_value, int& status);

// The reading of fio_in_venso without its question: the named file (no "~"
// translation), with the same results.
void fio_read_venso_file(const std::string& file_name, int xmaxdat, int ymaxdat,
                         bool& variances, int& retstat, int& xnumdat, int& ynumdat,
                         float* x_axis, float* y_axis, float* data, float* variance_values,
                         std::string& title, std::string& xlabel, std::string& ylabel,
                         std::string& zlabel, float& x_pixel_size, float& y_pixel_size,
                         float& overload_value, int& status);

// Writes the region first..last column x first..last row as a ".vso" file
// (an existing file of the name is replaced). retstat 0 done; 1 not opened
// or given up; 2 a write failed (an error line, and the status 181010);
// else the code of the file selection or of the "~" translation.
void fio_out_venso(bool gui, const std::string& input_file, int xmaxdat, int ymaxdat,
                   int xstrelm, int ystrelm, int xendelm, int yendelm, const float* x_axis,
                   const float* y_axis, const float* data, const float* variance_values,
                   const std::string& title, const std::string& xlabel,
                   const std::string& ylabel, const std::string& zlabel, bool variances_exist,
                   float x_pixel_size, float y_pixel_size, int& retstat, int& status);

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
