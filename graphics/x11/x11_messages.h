// Messages of the X11 back end, whole lines as given.
#pragma once

#include <cstdio>
#include <string>

#include "services/status.h"
#include "services/terminal_output.h"

inline void x11_say(const char* line) {
  int said = st_good_value;
  io_put(std::string(line) + '\n', said);
}

template <typename... Args>
void x11_sayf(const char* format, Args... args) {
  char line[256];
  std::snprintf(line, sizeof line, format, args...);
  x11_say(line);
}
