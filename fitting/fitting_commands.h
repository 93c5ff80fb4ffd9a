// The model-fitting commands of the keyboard interface.
#pragma once

#include <string>

// The keyboard fit sub-menu. The arrays, the mask included, are those of the
// program arrays; the caller allocates the mask first.
void vso_fit(bool variances_exist, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
             std::string& title, std::string& xlabel, std::string& ylabel, std::string& zlabel,
             float& x_pixel_size, float& y_pixel_size, int& xstrelm, int& ystrelm, int& xendelm,
             int& yendelm, int& mxnumdat, int& mynumdat, int& mxstrelm, int& mystrelm,
             int& mxendelm, int& myendelm, std::string& mtitle, std::string& mxlabel,
             std::string& mylabel, std::string& mzlabel, bool& memory_defined, float& mx_pixel_size,
             float& my_pixel_size, int& status);

// A spline surface through clicked points evaluated into the region of the
// memory data; sets memory_defined when done.
void vso_surface(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* data, const float* x_axis, const float* y_axis,
                 const std::string& title, const std::string& xlabel, const std::string& ylabel,
                 const std::string& zlabel, bool& memory_defined, float* memory_data, int& status);
