#include "services/line_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "services/io_state.h"
#include "services/line_editor.h"
#include "services/line_translation.h"
#include "services/macros.h"
#include "services/raw_terminal.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/tokens.h"

namespace {

constexpr int token_work_length = 132;
constexpr int outprompt_work_length = 80;

bool begins_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// Marks the end of the input: this read and every later one answer with the
// user escape.
void end_of_input(int& status) {
  if (!io_dbdb.end_of_input && io_dbdb.inside_command) io_note_ran_out();
  io_dbdb.end_of_input = true;
  status = st_escape_value;
}

// One line of standard input without the line editor. A macro's comment
// lines ("%!*\\", its header and end marker among them) are comments here
// too, so that a recorded macro can be given as the stream.
void read_stdin_line(std::string& line, int& status) {
  for (;;) {
    char buffer[io_line_length + 1] = {};
    int length = 0;
    if (io_read_stdin_linec(sizeof buffer, length, buffer) == io_editor_ended) {
      end_of_input(status);
      return;
    }
    ++io_dbdb.stream_line;
    line.assign(buffer, static_cast<std::size_t>(length));
    if (!begins_with(line, "%!*\\")) return;
  }
}

// The terminal (or standard input that is not one) through the line editor.
void read_terminal_line(std::string_view prompt, std::string& line, int& status) {
  if (io_dbdb.log_open) io_writena_file(io_unit_log, prompt, status);
  const std::string shown(prompt.substr(0, static_cast<std::size_t>(slen(prompt))));
  char buffer[io_line_length + 1] = {};
  int length = 0;
  io_readc(shown.c_str(), length, buffer, sizeof buffer, status);
  line.assign(buffer, static_cast<std::size_t>(length));
}

enum class MacroLine { taken, ended };

// Reads input macro lines until one is taken, skipping "%!*\" lines; an end
// marker or the end of the file ends the replay.
MacroLine read_macro_line(std::string& line, int& status) {
  for (;;) {
    io_read_macro(io_unit_inmacro, line, status);
    const bool at_end = st_errorcode(status) == st_code_eof;
    if (status == st_good_value && !begins_with(line, "%!*\\ END OF QOLM_IO MACRO FILE") &&
        !begins_with(line, "%!*\\ END OF IO MACRO FILE")) {
      if (begins_with(line, "%!*\\")) continue;
      return MacroLine::taken;
    }
    if (status != st_good_value && !at_end) return MacroLine::taken;
    st_def_system(status);
    io_write("  *** END OF MACRO FILE ***", status);
    io_close_inmacro(status);
    return MacroLine::ended;
  }
}

// Sets io_dbinteractive (blank padded) without touching the token words.
void set_current_line(std::string_view marker) {
  io_dbinteractive.assign(marker);
  io_dbinteractive.resize(io_line_length, ' ');
}

// The line's used characters as one line of a unit; `blank` is written for
// a blank line.
void record_line(int unit, std::string_view used, std::string_view blank, int& status) {
  if (!used.empty()) {
    io_write_file(unit, used, status);
  } else if (blank.empty()) {
    if (std::FILE* file = io_unit_file(unit)) {
      std::fputc('\n', file);
      std::fflush(file);
    }
  } else {
    io_write_file(unit, blank, status);
  }
}

}  // namespace

void io_read(int, io_lines prompt, int& status) {
  if (st_bad("Subroutine IO_READ V0.12", status)) return;
  if (io_dbdb.end_of_input) {
    status = st_escape_value;
    return;
  }
  const std::size_t n = prompt.size();
  for (std::size_t i = 0; i + 1 < n; ++i) io_write(prompt[i], status);
  const std::string_view last = n > 0 ? std::string_view(prompt[n - 1]) : std::string_view();

  std::string line;
  if (io_dbdb.stdin_commands) {
    io_writena(last, status);
    read_stdin_line(line, status);
  } else if (io_dbdb.inmacro) {
    io_writena(last, status);
    if (read_macro_line(line, status) == MacroLine::ended) {
      const std::string_view first = n > 0 ? std::string_view(prompt[0]) : std::string_view();
      // The terminal takes over from a macro that ended inside a command;
      // in a run with the window nobody is left to answer the start-up
      // macro's questions, and the run ends in order.
      if (io_left_alone() && !io_dbdb.sequence_run) {
        io_note_ran_out();
        io_dbdb.end_of_input = true;
        status = st_escape_value;
        return;
      }
      if (begins_with(first, "MENU CHOICE (GRAPHICAL")) {
        status = st_noanswer_value;
        set_current_line("%!*\\ EOF");
        return;
      }
      if (io_dbdb.sequence_run) {
        status = st_noanswer_value;
        set_current_line("%!*\\ SEQUENCE");
        return;
      }
      read_terminal_line(last, line, status);
    }
    // A faulty macro line (a syntax error) is no answer: it must not answer
    // the question that follows the error, nor be carried out.
    if (status != st_good_value) {
      io_dbdb.new_line = true;
      return;
    }
  } else {
    read_terminal_line(last, line, status);
  }
  if (io_dbdb.end_of_input) return;
  if (begins_with(line, "\\\\")) {
    // Echoed like any line read from a macro, so that a replay shows what a
    // typed session showed; never recorded.
    if (io_dbdb.inmacro) io_write("\\\\", status);
    status = st_escape_value;
    return;
  }

  const std::string used = line.substr(0, static_cast<std::size_t>(std::min(slen(line), io_line_length)));
  set_current_line(used);
  io_dbdb.new_line = false;
  io_dbdb.next_char = 1;
  io_dbdb.last_char = std::max(static_cast<int>(used.size()), 1);
  if (io_dbdb.inmacro) io_write(used, status);
  if (io_dbdb.outmacro_open) record_line(io_unit_outmacro, used, "", status);
  if (io_dbdb.log_open) record_line(io_unit_log, used, " ", status);
}

void io_unread_line() {
  io_dbdb.new_line = false;
  io_dbdb.next_char = 1;
  io_dbdb.last_char = std::max(slen(io_dbinteractive), 1);
}

void io_input_token(bool translate, int input_kind, io_lines prompt, int& end_position,
                    std::string& token, int& status) {
  if (st_bad("Subroutine IO_INPUT_TOKEN V0.5", status)) return;
  if (io_dbdb.new_line) {
    io_read(input_kind, prompt, status);
    if (status != st_good_value) return;
  }
  const int rest = io_dbdb.last_char - io_dbdb.next_char + 1;
  std::string work = io_dbinteractive.substr(static_cast<std::size_t>(io_dbdb.next_char - 1),
                                             static_cast<std::size_t>(std::clamp(rest, 0, token_work_length)));
  if (translate) {
    io_dbdb.new_line = true;
    int length = 0;
    int return_code = 0;
    io_translate(length, work, return_code, token_work_length, status);
    if (status != st_good_value) return;
  }
  bool found = false;
  int end = 0;
  io_token(work, 1, found, token, end, status);
  if (found) {
    end_position = end;
    io_dbdb.next_char += end;
    if (io_dbdb.next_char - 1 == io_dbdb.last_char) io_dbdb.new_line = true;
    return;
  }
  token.clear();
  end_position = 0;
  io_dbdb.new_line = true;
  io_dbdb.next_char = 1;
  io_dbdb.last_char = 1;
}

void io_input_line(bool translate, int input_kind, io_lines prompt, int& length,
                   std::string& line, int& status) {
  if (st_bad("Subroutine IO_INPUT_LINE V0.4", status)) return;
  if (io_dbdb.new_line) {
    io_read(input_kind, prompt, status);
    if (status != st_good_value) return;
  }
  length = std::max(io_dbdb.last_char - io_dbdb.next_char + 1, 0);
  line = io_dbinteractive.substr(static_cast<std::size_t>(io_dbdb.next_char - 1),
                                 static_cast<std::size_t>(length));
  io_dbdb.new_line = true;
  io_dbdb.next_char = 1;
  io_dbdb.last_char = 1;
  if (translate) {
    int return_code = 0;
    io_translate(length, line, return_code, io_line_length, status);
  }
}

void io_outprompt(bool colon_own_line, bool range_given, bool default_given,
                  std::string_view prompt, std::string_view range, std::string_view default_text,
                  int, int& num_lines, std::string lines[3], int& status) {
  if (st_bad("Subroutine IO_OUTPROMPT V0.2", status)) return;
  const auto used = [](std::string_view t) { return std::string(t.substr(0, static_cast<std::size_t>(slen(t)))); };
  const std::string p = used(prompt);
  const std::string r = range_given ? used(range) : std::string();
  const std::string d = default_given ? used(default_text) : std::string();
  const std::size_t lp = p.size(), lr = r.size(), ld = d.size();
  std::string work;
  int k = 1;
  if (lp + lr + ld <= 60) {
    work = p + r + d;
  } else if (lp + lr <= 60) {
    lines[0] = p + r;
    work = d;
    k = 2;
  } else {
    lines[0] = p;
    if (lr + ld > 60) {
      lines[1] = r;
      work = d;
      k = 3;
    } else if (lr + ld > 0) {
      work = r + d;
      k = 2;
    } else {
      work = p;
    }
  }
  work = used(work.substr(0, outprompt_work_length));
  // Three lines are the most there is room for: a third line keeps its colon.
  if ((work.size() >= 61 || colon_own_line) && k < 3) {
    lines[k - 1] = work;
    lines[k] = ":";
    num_lines = k + 1;
  } else {
    lines[k - 1] = work + ":";
    num_lines = k;
  }
}

std::string io_input_key(int& count, int& status) {
  std::string key(io_line_length, ' ');
  if (st_bad("Function IO_INPUT_KEY V0.2", status)) return key;
  io_input_keyc(count, key.data(), io_line_length);
  return key;
}

void io_input_keyc(int& count, char* buffer, int size) {
  std::fflush(stdout);
  IoRawTerminal raw;
  if (!raw.active()) return;
  // One key per call: bytes of keys typed ahead wait for the next call.
  unsigned char* bytes = reinterpret_cast<unsigned char*>(buffer);
  const int n = io_read_keysc(bytes, size);
  if (n <= 0) {
    count = 0;
    return;
  }
  count = io_key_length(bytes, 0, n);
  io_unread_keysc(bytes + count, n - count);
  std::fill(buffer + count, buffer + n, ' ');
}

void io_readc(const char* prompt, int& length, char* buffer, int size, int& status) {
  length = std::clamp(length, 0, size);
  std::memset(buffer + length, 0, static_cast<std::size_t>(size - length));
  const int result = io_readlinec(prompt, size, length, buffer);
  if (result == io_editor_escape) status = st_escape_value;
  else if (result == io_editor_ended) end_of_input(status);
}

int io_start(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != ' ' && text[i] != '\t') return static_cast<int>(i) + 1;
  return -1;
}
