// io_dbdb: the input and output state of the run-time services, and the
// current input line from which prompts and menus take their answers.
#pragma once

#include <string>

struct IoDbdb {
  bool log_open = false;        // the log file (unit 40) is open
  bool outmacro_open = false;   // a macro is being recorded (unit 41)
  bool inmacro = false;         // input comes from a replayed macro (unit 42)
  bool new_line = true;         // the next answer needs a new input line
  int next_char = 1;            // position of the next token in the line
  int last_char = 1;            // position of the line's last character
  bool paging = true;           // terminal output is paged
  int page_lines = 16;          // lines per page
  bool sequence_run = false;    // a file-sequence run is in progress
  int macro_line = 0;           // line number in the input macro
  int do_depth = 0;             // DO-loop depth of the input macro
  bool stdin_commands = false;  // standard input is the command stream
  int stream_line = 0;          // lines read from the command stream
  // Standard input (not a terminal) has reached its end, or the terminal is
  // gone: every read since has answered with the user escape. The keyboard
  // loop then ends the run in order, as after a confirmed EXIT.
  bool end_of_input = false;
  // Characters of an answer were lost (a statement line or statement cut, a
  // translation longer than its room): set with the warning, cleared by
  // whoever asks for the answer.
  bool input_cut = false;
  // Macros and command streams stopped by an error (io_stop_input): their
  // later lines were not carried out, so the run does not end as a clean one.
  int input_stops = 0;
  // Of those, the input that ran out while a command asked its questions.
  int input_ran_out = 0;
  // A command is being carried out (not the command prompt's own read), or
  // a graphical menu of the run asks.
  bool inside_command = false;
  // The macro replayed is the run's start-up macro (option -mac).
  bool startup_macro = false;
  // The run has the graphics window: an answer not read from the input
  // would be waited for from the pointer.
  bool pointer_input = false;
  // The graphical menu asking polls (automatic input): it goes on by
  // itself when no answer comes.
  bool polling_menu = false;
  // The question on a bad status was answered NO: the run ends with the
  // error, and no later question on it reads a line.
  bool reset_refused = false;
  // The input ended while that question waited: the error was not reset.
  bool reset_unanswered = false;
};

extern IoDbdb io_dbdb;

// The current input line, 256 characters.
extern std::string io_dbinteractive;
inline constexpr int io_line_length = 256;

// Fixed text-file units of the run-time services.
inline constexpr int io_unit_log = 40;
inline constexpr int io_unit_outmacro = 41;
inline constexpr int io_unit_inmacro = 42;
