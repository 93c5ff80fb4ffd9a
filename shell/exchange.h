// Exchange of the current data and the memory as whole data sets.
#pragma once

#include <string>

// Swaps the array addresses of vso_com_arrays (data, axes, variances; never
// the mask or the vectors), the defined sizes, the regions of interest, the
// texts, the pixel sizes and the defined flags. No value is copied, so the
// cost does not depend on the array size and a second call undoes the first.
// The caller makes sure the memory arrays exist. variances_exist is not used.
void vso_exchange(int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat, std::string& title,
                  std::string& xlabel, std::string& ylabel, std::string& zlabel,
                  bool variances_exist, bool& data_defined, float& x_pixel_size,
                  float& y_pixel_size, int& xstrelm, int& ystrelm, int& xendelm, int& yendelm,
                  int& mxnumdat, int& mynumdat, int& mxstrelm, int& mystrelm, int& mxendelm,
                  int& myendelm, std::string& mtitle, std::string& mxlabel,
                  std::string& mylabel, std::string& mzlabel, bool& memory_defined,
                  float& mx_pixel_size, float& my_pixel_size, int& status);
