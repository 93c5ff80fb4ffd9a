// Status helpers of the tests.
#pragma once

#include <string>

#include "services/status.h"

// A good status, with the recorded error position blanked.
inline int good_status() {
  int s = st_good_value;
  st_def_system(s);
  return s;
}

// The recorded error position without its padding.
inline std::string recorded_position() {
  const std::string& p = st_inq_position();
  const auto last = p.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : p.substr(0, last + 1);
}
