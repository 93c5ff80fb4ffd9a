// The macros / log file menu and the set-up menu of the GUI.
#pragma once

#include <string>

// "MACROS / LOG FILE": runs the menu until "EXIT" or an error.
void vso_gui_macros(int& status);

// "SET-UP": runs the menu with the interface arguments until "EXIT" or an
// error.
void vso_gui_setup(std::string& file_name, bool& data_defined, bool& memory_exists,
                   bool& memory_defined, bool& variances_exist, bool& mask_allocated,
                   int& xmaxdat, int& ymaxdat, int& xnumdat, int& ynumdat, std::string& title,
                   std::string& xlabel, std::string& ylabel, std::string& zlabel,
                   float& x_pixel_size, float& y_pixel_size, int& xstrelm, int& ystrelm,
                   int& xendelm, int& yendelm, int& mxnumdat, int& mynumdat, int& mxstrelm,
                   int& mystrelm, int& mxendelm, int& myendelm, std::string& mtitle,
                   std::string& mxlabel, std::string& mylabel, std::string& mzlabel,
                   float& mx_pixel_size, float& my_pixel_size, int& status);
