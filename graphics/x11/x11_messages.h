// Messages of the X11 back end go straight to the standard output (not to
// the log file), flushed so that they keep their place among the lines
// written through the terminal-output routine.
#pragma once

#include <cstdio>

inline void x11_say(const char* line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

template <typename... Args>
void x11_sayf(const char* format, Args... args) {
  char line[256];
  std::snprintf(line, sizeof line, format, args...);
  x11_say(line);
}
