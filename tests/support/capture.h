// Captures what a piece of code writes to standard output (or error), for tests of
// routines that report on the terminal.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// What `body` writes to `stream` (open on descriptor `fd`).
inline std::string capture_stream(std::FILE* stream, int fd_out,
                                  const std::function<void()>& body) {
  std::fflush(stream);
  char name[] = "/tmp/venso_capture_XXXXXX";
  const int fd = mkstemp(name);
  const int saved = dup(fd_out);
  dup2(fd, fd_out);
  body();
  std::fflush(stream);
  dup2(saved, fd_out);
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

inline std::string capture_stdout(const std::function<void()>& body) {
  return capture_stream(stdout, STDOUT_FILENO, body);
}

inline std::string capture_stderr(const std::function<void()>& body) {
  return capture_stream(stderr, STDERR_FILENO, body);
}

inline std::vector<std::string> capture_stdout_lines(const std::function<void()>& body) {
  std::vector<std::string> lines;
  std::istringstream in(capture_stdout(body));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
