// The internal memories: up to ten stored copies of a data region beside the
// current data and the memory.
#pragma once

#include <array>
#include <string>

inline constexpr int vso_max_internal = 10;

struct VsoInternalDb {
  int count = 0;  // highest memory number in use, 0 = none
  std::array<float*, vso_max_internal> values{};     // saved values, X fastest
  std::array<float*, vso_max_internal> variances{};  // saved variances, when they exist
  std::array<int, vso_max_internal> xendelm{};
  std::array<int, vso_max_internal> xstrelm{};
  std::array<int, vso_max_internal> yendelm{};
  std::array<int, vso_max_internal> ystrelm{};
};

extern VsoInternalDb vso_internaldb;
extern std::array<std::string, vso_max_internal> vso_internalcdb;  // titles

// Empties the record: count 0, the rest left as it is.
void vso_def_internalmemory(int& status);
