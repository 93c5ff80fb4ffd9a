#include "services/raw_terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <csignal>
#include <string>

namespace {

// Signals whose default action ends or stops the process.
constexpr int guarded_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};
constexpr int num_guarded = sizeof guarded_signals / sizeof guarded_signals[0];

// State shared with the signal handler: plain objects only.
termios saved_mode;
termios raw_mode;
struct sigaction previous_actions[num_guarded];
volatile sig_atomic_t raw_on = 0;

// Terminal bytes read ahead of need.
std::basic_string<unsigned char> typed_ahead;

int guard_index(int signal_number) {
  for (int i = 0; i < num_guarded; ++i)
    if (guarded_signals[i] == signal_number) return i;
  return -1;
}

void install_handlers();

// Puts the terminal back, lets the signal take its usual course and, when the
// process goes on (a stop followed by a continue, an ignored signal), takes
// up the raw mode again.
void on_signal(int signal_number) {
  const int saved_errno = errno;
  const int i = guard_index(signal_number);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  if (i >= 0) sigaction(signal_number, &previous_actions[i], nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  if (raw_on) {
    install_handlers();
    tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode);
  }
  errno = saved_errno;
}

void install_handlers() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < num_guarded; ++i) {
    struct sigaction old {};
    sigaction(guarded_signals[i], &action, &old);
    // A second install (after a continue) must not record our own handler.
    if (old.sa_handler != on_signal) previous_actions[i] = old;
  }
}

void remove_handlers() {
  for (int i = 0; i < num_guarded; ++i) sigaction(guarded_signals[i], &previous_actions[i], nullptr);
}

}  // namespace

bool io_stdin_is_terminal() {
  termios mode {};
  return tcgetattr(STDIN_FILENO, &mode) == 0;
}

IoRawTerminal::IoRawTerminal() {
  if (tcgetattr(STDIN_FILENO, &saved_mode) != 0) return;
  raw_mode = saved_mode;
  raw_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw_mode.c_cc[VMIN] = 1;
  raw_mode.c_cc[VTIME] = 1;
  install_handlers();
  raw_on = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode) != 0) {
    raw_on = 0;
    remove_handlers();
    return;
  }
  active_ = true;
}

IoRawTerminal::~IoRawTerminal() {
  if (!active_) return;
  raw_on = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  remove_handlers();
}

int io_read_keysc(unsigned char* buffer, int size) {
  if (!typed_ahead.empty()) {
    const int n = std::min(size, static_cast<int>(typed_ahead.size()));
    std::copy_n(typed_ahead.begin(), n, buffer);
    typed_ahead.erase(0, static_cast<std::size_t>(n));
    return n;
  }
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, static_cast<std::size_t>(size));
    if (n >= 0) return static_cast<int>(n);
    if (errno != EINTR) return -1;
  }
}

void io_unread_keysc(const unsigned char* bytes, int count) {
  if (count > 0) typed_ahead.insert(0, bytes, static_cast<std::size_t>(count));
}

int io_key_length(const unsigned char* chunk, int i, int n) {
  constexpr unsigned char escape = 27;
  if (chunk[i] != escape || i + 1 >= n) return 1;
  const unsigned char next = chunk[i + 1];
  if (next == 'O') return std::min(3, n - i);
  if (next != '[') return 2;
  int j = i + 2;
  while (j < n && chunk[j] >= 0x20 && chunk[j] <= 0x3F) ++j;
  if (j < n && chunk[j] >= 0x40 && chunk[j] <= 0x7E) ++j;
  return j - i;
}
