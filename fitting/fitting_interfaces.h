// The graphical interfaces of model fitting.
// Each interface takes the file name offered for input and output and the
// two data-set records (services/data_set.h), changes them in place and
// returns when the user leaves it.
#pragma once

#include <span>
#include <string>

#include "services/data_set.h"

// 2-D FITTING: fitting of 2-D functions to data.
void vso_gui_2dfit(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status);

// KOFT (MULTIPLE 1-D FITTING): one 1-D model fitted to every row; the fitted parameters go to the
// vectors store (str_vectors, end_vectors and vector_titles have max_vectors entries;
// vector_values max_vec_values by max_vectors values, samples varying fastest).
void vso_gui_koft(std::string& file_name, VsoDataSet& current, VsoDataSet& memory,
                  int& max_vec_values, int& max_vectors, int& num_vectors,
                  std::span<int> str_vectors, std::span<int> end_vectors,
                  std::span<std::string> vector_titles, float* vector_values, int& status);
