// The graphical interfaces of file series and on-line crystallography.
// Each interface takes the interface arguments, changes them in place and
// returns when the user leaves it.
#pragma once

#include <string>

// FILE SERIES: operations on a whole series of files.
void vso_gui_fs(std::string& file_name, bool& data_defined, bool& memory_exists,
                bool& memory_defined, bool& variances_exist, bool& mask_allocated, int& xmaxdat,
                int& ymaxdat, int& xnumdat, int& ynumdat, std::string& title, std::string& xlabel,
                std::string& ylabel, std::string& zlabel, float& x_pixel_size, float& y_pixel_size,
                int& xstrelm, int& ystrelm, int& xendelm, int& yendelm, int& mxnumdat,
                int& mynumdat, int& mxstrelm, int& mystrelm, int& mxendelm, int& myendelm,
                std::string& mtitle, std::string& mxlabel, std::string& mylabel,
                std::string& mzlabel, float& mx_pixel_size, float& my_pixel_size, int& status);

// ON-LINE CRYSTALLOGRAPHY: live input, display and statistics.
void vso_gui_xtallography(std::string& file_name, bool& data_defined, bool& memory_exists,
                          bool& memory_defined, bool& variances_exist, bool& mask_allocated,
                          int& xmaxdat, int& ymaxdat, int& xnumdat, int& ynumdat,
                          std::string& title, std::string& xlabel, std::string& ylabel,
                          std::string& zlabel, float& x_pixel_size, float& y_pixel_size,
                          int& xstrelm, int& ystrelm, int& xendelm, int& yendelm, int& mxnumdat,
                          int& mynumdat, int& mxstrelm, int& mystrelm, int& mxendelm, int& myendelm,
                          std::string& mtitle, std::string& mxlabel, std::string& mylabel,
                          std::string& mzlabel, float& mx_pixel_size, float& my_pixel_size,
                          int& status);

// RECIPROCAL SPACE MAPPING: transform of a series of diffraction images.
void vso_gui_reciprocal(std::string& file_name, bool& data_defined, bool& memory_exists,
                        bool& memory_defined, bool& variances_exist, bool& mask_allocated,
                        int& xmaxdat, int& ymaxdat, int& xnumdat, int& ynumdat, std::string& title,
                        std::string& xlabel, std::string& ylabel, std::string& zlabel,
                        float& x_pixel_size, float& y_pixel_size, int& xstrelm, int& ystrelm,
                        int& xendelm, int& yendelm, int& mxnumdat, int& mynumdat, int& mxstrelm,
                        int& mystrelm, int& mxendelm, int& myendelm, std::string& mtitle,
                        std::string& mxlabel, std::string& mylabel, std::string& mzlabel,
                        float& mx_pixel_size, float& my_pixel_size, int& status);
