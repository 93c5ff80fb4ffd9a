// The shell state: the main program's values for the whole run, handed to
// the GUI top menu and the keyboard loop (and their subsets to every
// interface). The array words are the words of vso_com_arrays themselves.
#pragma once

#include <array>
#include <string>

#include "shell/program_arrays.h"

inline constexpr int vso_max_vec_values = 500;
inline constexpr int vso_max_vectors = 50;

struct VsoShellState {
  std::string version;
  bool gui = false;
  bool graphics = true;
  bool shared_memory = false;
  int memory_id = 0;
  std::string file_name = "no_data.dat";
  bool data_defined = false;
  bool memory_exists = true;
  bool memory_defined = false;
  bool variances_exist = false;
  bool mask_allocated = false;
  int& xmaxdat = vso_com_arrays.xmaxdat;
  int& ymaxdat = vso_com_arrays.ymaxdat;
  int& xnumdat = vso_com_arrays.xnumdat;
  int& ynumdat = vso_com_arrays.ynumdat;
  std::string title, xlabel, ylabel, zlabel;
  float x_pixel_size = 1.0e-4f;
  float y_pixel_size = 1.0e-4f;
  int& xstrelm = vso_com_arrays.xstrelm;
  int& ystrelm = vso_com_arrays.ystrelm;
  int& xendelm = vso_com_arrays.xendelm;
  int& yendelm = vso_com_arrays.yendelm;
  int mxnumdat = 0, mynumdat = 0;
  int mxstrelm = 0, mystrelm = 0, mxendelm = 0, myendelm = 0;
  std::string mtitle, mxlabel, mylabel, mzlabel;
  float mx_pixel_size = 1.0e-4f;
  float my_pixel_size = 1.0e-4f;
  int max_vec_values = vso_max_vec_values;
  int max_vectors = vso_max_vectors;
  int num_vectors = 0;
  std::array<int, vso_max_vectors> str_vectors{};
  std::array<int, vso_max_vectors> end_vectors{};
  std::array<std::string, vso_max_vectors> vector_titles{};

  VsoShellState() = default;
  VsoShellState(const VsoShellState&) = delete;
  VsoShellState& operator=(const VsoShellState&) = delete;
};
