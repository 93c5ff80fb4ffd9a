// Runs code in a child process whose standard input and output are a
// pseudo-terminal, typing keys into it as a user would, for tests of the
// line editor, the key input and the program at a terminal.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// One step of typing: wait until `wait_for` has appeared in the output
// (after the text matched by the previous step), let the child settle into
// its read (a prompt is written just before the terminal mode changes), then
// type `keys`, then pause `pause_ms` so that the next keys arrive in a read
// of their own. With `raw` the step waits instead until the terminal is in
// raw mode, so that no settling time is guessed.
struct PtyStep {
  std::string wait_for;
  std::string keys;
  int pause_ms = 0;
  bool raw = false;
};

struct PtyResult {
  std::string out;       // what the child wrote, carriage returns removed
  int exit_code = -1;    // -1 when killed or timed out
  bool timed_out = false;
  bool cooked = false;   // canonical input and echo on in the terminal at the end
  int signal = 0;        // the signal that ended the child, 0 when it exited
};

inline PtyResult run_in_pty(const std::function<int()>& child, const std::vector<PtyStep>& steps,
                            std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  PtyResult result;
  int master = -1;
  std::fflush(stdout);
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return result;
  if (pid == 0) {
    const int code = child();
    std::fflush(stdout);
    _exit(code);
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string raw;
  std::size_t matched_to = 0;
  std::size_t step = 0;
  bool open = true;
  auto in_raw_mode = [&] {
    termios mode {};
    return tcgetattr(master, &mode) == 0 && !(mode.c_lflag & ICANON);
  };
  auto read_some = [&](int ms) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, ms) > 0) {
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) raw.append(buffer, static_cast<std::size_t>(n));
      else open = false;
    }
  };
  while (open) {
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (step < steps.size()) {
      const std::size_t at = raw.find(steps[step].wait_for, matched_to);
      if (at != std::string::npos && (!steps[step].raw || in_raw_mode())) {
        matched_to = at + steps[step].wait_for.size();
        if (!steps[step].raw) std::this_thread::sleep_for(std::chrono::milliseconds(40));
        const std::string& keys = steps[step].keys;
        if (!keys.empty() && write(master, keys.data(), keys.size()) < 0) open = false;
        if (steps[step].pause_ms > 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(steps[step].pause_ms));
        ++step;
        continue;
      }
    }
    read_some(50);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  termios mode {};
  result.cooked = tcgetattr(master, &mode) == 0 && (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO);
  close(master);
  if (!result.timed_out && WIFEXITED(wstatus)) result.exit_code = WEXITSTATUS(wstatus);
  if (!result.timed_out && WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  raw.erase(std::remove(raw.begin(), raw.end(), '\r'), raw.end());
  result.out = std::move(raw);
  return result;
}
