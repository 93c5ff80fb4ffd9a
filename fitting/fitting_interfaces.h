// The graphical interfaces of model fitting.
// Each interface takes the interface arguments, changes them in place and
// returns when the user leaves it.
#pragma once

#include <span>
#include <string>

// 2-D FITTING: fitting of 2-D functions to data.
void vso_gui_2dfit(std::string& file_name, bool& data_defined, bool& memory_exists,
                   bool& memory_defined, bool& variances_exist, bool& mask_allocated, int& xmaxdat,
                   int& ymaxdat, int& xnumdat, int& ynumdat, std::string& title,
                   std::string& xlabel, std::string& ylabel, std::string& zlabel,
                   float& x_pixel_size, float& y_pixel_size, int& xstrelm, int& ystrelm,
                   int& xendelm, int& yendelm, int& mxnumdat, int& mynumdat, int& mxstrelm,
                   int& mystrelm, int& mxendelm, int& myendelm, std::string& mtitle,
                   std::string& mxlabel, std::string& mylabel, std::string& mzlabel,
                   float& mx_pixel_size, float& my_pixel_size, int& status);

// KOFT (MULTIPLE 1-D FITTING): one 1-D model fitted to every row; the fitted parameters go to the
// vectors store (str_vectors, end_vectors and vector_titles have max_vectors entries).
void vso_gui_koft(std::string& file_name, bool& data_defined, bool& memory_exists,
                  bool& memory_defined, bool& variances_exist, bool& mask_allocated, int& xmaxdat,
                  int& ymaxdat, int& xnumdat, int& ynumdat, std::string& title, std::string& xlabel,
                  std::string& ylabel, std::string& zlabel, float& x_pixel_size,
                  float& y_pixel_size, int& xstrelm, int& ystrelm, int& xendelm, int& yendelm,
                  int& mxnumdat, int& mynumdat, int& mxstrelm, int& mystrelm, int& mxendelm,
                  int& myendelm, std::string& mtitle, std::string& mxlabel, std::string& mylabel,
                  std::string& mzlabel, float& mx_pixel_size, float& my_pixel_size,
                  int& max_vec_values, int& max_vectors, int& num_vectors,
                  std::span<int> str_vectors, std::span<int> end_vectors,
                  std::span<std::string> vector_titles, int& status);
