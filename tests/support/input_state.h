// The input state of a test process. A read that meets the end of standard
// input marks the input ended for every later read of the process, and of
// the children it forks afterwards (with_piped_stdin), so a test that reads
// answers in the test process itself puts the state back when it ends.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "services/io_state.h"
#include "services/text_files.h"

// The input state as the program starts: no macro, log or recording open,
// no line read, the input not ended.
inline void reset_input_state() {
  for (int unit : {io_unit_inmacro, io_unit_outmacro, io_unit_log}) io_close_unit(unit);
  io_dbdb = IoDbdb{};
  io_dbinteractive.assign(io_line_length, ' ');
}

// For its scope, standard input is empty, whatever the test process was
// started with (a terminal would wait for a user), and the input state is
// that of a fresh start, whatever an earlier test left: every question is
// answered by the end of the input. Afterwards standard input and the input
// state are as they were at the start.
class EmptyStdin {
 public:
  EmptyStdin() {
    reset_input_state();
    saved_ = dup(STDIN_FILENO);
    const int none = open("/dev/null", O_RDONLY);
    if (none >= 0) {
      dup2(none, STDIN_FILENO);
      close(none);
    }
  }
  ~EmptyStdin() {
    if (saved_ >= 0) {
      dup2(saved_, STDIN_FILENO);
      close(saved_);
    }
    std::clearerr(stdin);
    reset_input_state();
  }
  EmptyStdin(const EmptyStdin&) = delete;
  EmptyStdin& operator=(const EmptyStdin&) = delete;

 private:
  int saved_ = -1;
};
