// The graphical interfaces of diffraction geometry and integration.
// Each interface takes the interface arguments, changes them in place and
// returns when the user leaves it.
#pragma once

#include <string>

// POWDER DIFFRACTION (2-D): tilt determination and integration.
void vso_gui_pd(std::string& file_name, bool& data_defined, bool& memory_exists,
                bool& memory_defined, bool& variances_exist, bool& mask_allocated, int& xmaxdat,
                int& ymaxdat, int& xnumdat, int& ynumdat, std::string& title, std::string& xlabel,
                std::string& ylabel, std::string& zlabel, float& x_pixel_size, float& y_pixel_size,
                int& xstrelm, int& ystrelm, int& xendelm, int& yendelm, int& mxnumdat,
                int& mynumdat, int& mxstrelm, int& mystrelm, int& mxendelm, int& myendelm,
                std::string& mtitle, std::string& mxlabel, std::string& mylabel,
                std::string& mzlabel, float& mx_pixel_size, float& my_pixel_size, int& status);

// SAXS / GISAXS: small angle scattering and grazing incidence.
void vso_gui_saxs(std::string& file_name, bool& data_defined, bool& memory_exists,
                  bool& memory_defined, bool& variances_exist, bool& mask_allocated, int& xmaxdat,
                  int& ymaxdat, int& xnumdat, int& ynumdat, std::string& title, std::string& xlabel,
                  std::string& ylabel, std::string& zlabel, float& x_pixel_size,
                  float& y_pixel_size, int& xstrelm, int& ystrelm, int& xendelm, int& yendelm,
                  int& mxnumdat, int& mynumdat, int& mxstrelm, int& mystrelm, int& mxendelm,
                  int& myendelm, std::string& mtitle, std::string& mxlabel, std::string& mylabel,
                  std::string& mzlabel, float& mx_pixel_size, float& my_pixel_size, int& status);
