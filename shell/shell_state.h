// The shell state: the main program's values for the whole run, handed to
// the GUI top menu and the keyboard loop. The two data sets are the records
// of vso_com_arrays themselves; every interface gets them by reference.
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
  bool memory_exists = true;
  bool mask_allocated = false;
  VsoDataSet& current = vso_com_arrays.current;
  VsoDataSet& memory = vso_com_arrays.memory;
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
