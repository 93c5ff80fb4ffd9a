// Arguments and input lines the run-ending tables share.
#pragma once

#include <string>
#include <vector>

namespace e2e_lines {

inline const std::vector<std::string> stream = {"-nogr", "-dim16x16", "-com"};
inline const std::vector<std::string> typed = {"-nogr", "-dim16x16"};
inline std::vector<std::string> with_macro(const char* name) {
  // The name is joined on without a space: "m.mac" gives "-macm.mac".
  return {"-nogr", "-dim16x16", std::string("-mac") + name};
}

inline const std::string blank_data = "CREATE DATA\n\n\n";
inline const std::string write_ok = "OUTPUT DATA\n\nok.vso\n";
inline const std::string leave = "EXIT\nYES\n";

}  // namespace e2e_lines
