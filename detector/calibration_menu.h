// The keyboard calibration sub-menu of detector calibration and correction.
#pragma once

#include <string>

// Calculates or applies calibration functions; may change either data set.
void vso_calibration(bool memory_exists, bool variances_exist, std::string& file_name, int xmaxdat,
                     int ymaxdat, int& xnumdat, int& ynumdat, float* x_axis, float* y_axis,
                     float* data, float* variances, int& xstrelm, int& ystrelm, int& xendelm,
                     int& yendelm, std::string& title, std::string& xlabel, std::string& ylabel,
                     std::string& zlabel, float& x_pixel_size, float& y_pixel_size, int& mxnumdat,
                     int& mynumdat, float* memory_x_axis, float* memory_y_axis, float* memory_data,
                     float* memory_variances, int& mxstrelm, int& mystrelm, int& mxendelm,
                     int& myendelm, std::string& mtitle, std::string& mxlabel, std::string& mylabel,
                     std::string& mzlabel, bool& memory_defined, float& mx_pixel_size,
                     float& my_pixel_size, int& status);
