// The shell state: the main program's values for the whole run (the main
// program's own is kept in the shell's record, vso_shell_kept().main_state),
// handed to the GUI top menu and the keyboard loop. The two data sets are
// the records of vso_com_arrays themselves; every interface gets them by
// reference.
#pragma once

#include <array>
#include <string>

#include "shell/program_arrays.h"

inline constexpr int vso_max_vec_values = 500;
inline constexpr int vso_max_vectors = 50;

// The values of the state, apart from the two data sets.
struct VsoShellValues {
  std::string version;
  bool gui = false;
  bool graphics = true;
  bool shared_memory = false;
  int memory_id = 0;
  std::string file_name = "no_data.dat";
  bool memory_exists = true;
  bool mask_allocated = false;
  int max_vec_values = vso_max_vec_values;
  int max_vectors = vso_max_vectors;
  int num_vectors = 0;
  std::array<int, vso_max_vectors> str_vectors{};
  std::array<int, vso_max_vectors> end_vectors{};
  std::array<std::string, vso_max_vectors> vector_titles{};
};

struct VsoShellState : VsoShellValues {
  VsoDataSet& current = vso_com_arrays.current;
  VsoDataSet& memory = vso_com_arrays.memory;

  VsoShellState() = default;
  VsoShellState(const VsoShellState&) = delete;
  // Takes the other's values; the data sets are always those of
  // vso_com_arrays.
  VsoShellState& operator=(const VsoShellState& other) {
    VsoShellValues::operator=(other);
    return *this;
  }
};
