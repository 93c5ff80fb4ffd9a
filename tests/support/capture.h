// Captures what a piece of code writes to standard output, for tests of
// routines that report on the terminal.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

inline std::string capture_stdout(const std::function<void()>& body) {
  std::fflush(stdout);
  char name[] = "/tmp/venso_capture_XXXXXX";
  const int fd = mkstemp(name);
  const int saved = dup(STDOUT_FILENO);
  dup2(fd, STDOUT_FILENO);
  body();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  unlink(name);
  return text;
}

inline std::vector<std::string> capture_stdout_lines(const std::function<void()>& body) {
  std::vector<std::string> lines;
  std::istringstream in(capture_stdout(body));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
