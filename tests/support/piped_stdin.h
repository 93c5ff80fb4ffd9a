// Runs code in a child process whose standard input is a pipe fed with a
// given text (so not a terminal), and returns what it wrote to standard
// output. The child's state changes (input record, open units) stay there.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

inline std::string with_piped_stdin(const std::string& input, const std::function<void()>& body) {
  int in[2], out[2];
  if (pipe(in) != 0) return {};
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return {};
  }
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    body();
    std::fflush(stdout);
    _exit(0);
  }
  close(in[0]);
  close(out[1]);
  // Small inputs fit the pipe. A child that ends without reading them all
  // closes the pipe: that is no fault of the test. Interrupted calls are
  // taken up again so that a signal never cuts the exchange short.
  void (*previous)(int) = signal(SIGPIPE, SIG_IGN);
  for (std::size_t sent = 0; sent < input.size();) {
    const ssize_t n = write(in[1], input.data() + sent, input.size() - sent);
    if (n > 0) sent += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR) break;
  }
  close(in[1]);
  signal(SIGPIPE, previous);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  close(out[0]);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return text;
}
