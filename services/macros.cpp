/*
 * Records input lines into one macro file and replays another, keeping the state of both in
 * io_dbdb and the one DO loop in vso_services_kept(). Replay goes through io_read_macro: it takes
 * a line with next_line, splits it into tokens, and either hands it back or carries out a DO,
 * ENDDO or %SLEEP line and returns the line read next. Loops work by seeking back in the file, so
 * the line count and the file position have to move together. The functions for refused lines
 * share io_stop_input, and they take the line's place before calling it, because that place is
 * empty once a macro file is closed.
 */
#include "services/macros.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "services/expression_eval.h"
#include "services/io_state.h"
#include "services/memory.h"
#include "services/prompts.h"
#include "services/run_outcome.h"
#include "services/services_kept.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/text_to_number.h"
#include "services/tokens.h"
#include "services/variables.h"

namespace {

constexpr const char* read_position = "Subroutine IO_READ_MACRO V0.6";
// The nesting faults are recorded under this spelling, without the blank.
constexpr const char* nesting_position = "Subroutine IO_READ_MACROV0.6";

constexpr int max_tokens = 10;
// The cut applies to whole tokens: in "NAME=expression" the name, the "=" and the start value
// share these 20 characters.
constexpr std::size_t max_token_length = 20;

// The one open DO loop of the input macro.
VsoServicesKept::DoLoop& do_loop() { return vso_services_kept().do_loop; }

// A blank name that may not be asked for is refused with 10033.
bool name_given(const std::string& file_name, bool may_ask, const char* position, int& status) {
  if (slen(file_name) != 0 || may_ask) return true;
  st_set(io_bad_xtext, position, status);
  return false;
}

// The status is looked at before the result, so that an escape keeps its own status and is not
// overwritten with io_open_failed.
bool opened_ok(int result, int& status, const char* position) {
  if (status != st_good_value) return false;  // a user escape at the name prompt
  if (result == 0) return true;
  st_set(io_open_failed, position, status);
  return false;
}

// The next line of the macro, counted.
void next_line(int unit, std::string& line, int& status) {
  // Counted before the read: io_open_inmacro sets the count to 0, so the first line is number 1.
  ++io_dbdb.macro_line;
  io_read_file(unit, line, status);
}

// Leaves the line alone, so the caller of io_read_macro gets the faulty DO line back together with
// the status, which is set after both messages are written.
void syntax_error(const char* message, int& status) {
  io_write(message, status);
  char number[64];
  std::snprintf(number, sizeof number, "       Line number = %8d", io_dbdb.macro_line);
  io_write(number, status);
  st_set(io_macro_syntax, read_position, status);
}

// An integer loop limit: a constant, an integer variable or an integer
// expression.
bool loop_value(const std::string& text, int& value) {
  // The evaluator gets a copy and a status of its own, so a faulty expression neither changes the
  // token nor reaches the caller's status; do_statement reports it in its own words. `value` is
  // assigned even on failure and counts only when true is returned.
  std::string work = text;
  int length = static_cast<int>(work.size());
  int retstat = 0;
  IoValue v;
  int status = st_good_value;
  io_evaluate(length, work, retstat, v, status);
  value = v.ivalue;
  return retstat == io_eval_done && v.type == 'i';
}

// The parts of a DO statement, by the ways blanks and commas may divide it.
struct DoParts {
  std::string name;
  std::string start;
  int start_token = 0;  // 0-based token holding the start value
  bool start_missing = false;
};

// Relies on io_read_macro having found a "=" in the second token or at the front of the third. "DO
// I=1,5" gives start token 1, "DO I= 1,5" and "DO I =1,5" give 2, and "DO I = 1,5" gives 3; the
// end and the step are then the tokens after it.
DoParts do_parts(const std::array<std::string, max_tokens>& tokens, int count) {
  DoParts d;
  const std::string& second = tokens[1];
  const std::size_t equals = second.find('=');
  if (equals != std::string::npos) {
    d.name = second.substr(0, equals);
    if (equals + 1 < second.size()) {
      d.start = second.substr(equals + 1);
      d.start_token = 1;
    } else {
      // With the start missing too, the end is what is reported missing.
      d.start_token = 2;
      if (count > 2) d.start = tokens[2];
    }
    return d;
  }
  d.name = second;
  // The third token begins with "=" here; if it is longer, the rest of it is the start value.
  if (tokens[2].size() > 1) {
    d.start = tokens[2].substr(1);
    d.start_token = 2;
  } else {
    d.start_token = 3;
    d.start_missing = count < 4;
    if (!d.start_missing) d.start = tokens[3];
  }
  return d;
}

// Takes the name from the stored loop, so do_loop() must be filled before the first call.
void set_loop_variable(int value, int& status) {
  int retstat = 0;
  io_set_variable(do_loop().name, 'i', value, false, 0.0f, 0, "", retstat, status);
}

// A DO statement: checks it, opens the loop and returns the loop's first
// line; a faulty one is returned with its status.
void do_statement(int unit, const std::array<std::string, max_tokens>& tokens, int count,
                  std::string& line, int& status) {
  const DoParts d = do_parts(tokens, count);
  if (d.start_missing)
    return syntax_error("ERROR: Syntax error; Start value of \"DO\" loop not specified", status);
  if (d.name.empty())
    return syntax_error("ERROR: Syntax error; Name of \"DO\" loop variable not specified", status);
  // For "DO I = 1,5" the start is token 3 and the end token 4 of 5, so no step token is left and
  // the step is 1.
  const int end_token = d.start_token + 1;
  if (end_token >= count)
    return syntax_error("ERROR: Syntax error; End value of \"DO\" loop not specified", status);
  const std::string step_text =
      end_token + 1 < count ? tokens[static_cast<std::size_t>(end_token + 1)] : "1";
  int start = 0;
  int end = 0;
  int step = 0;
  if (!loop_value(d.start, start))
    return syntax_error("ERROR: Syntax error; Start value of \"DO\" loop incorrect", status);
  if (!loop_value(tokens[static_cast<std::size_t>(end_token)], end))
    return syntax_error("ERROR: Syntax error; End value of \"DO\" loop incorrect", status);
  if (!loop_value(step_text, step))
    return syntax_error("ERROR: Syntax error; Step value of \"DO\" loop incorrect", status);
  // Tested after the syntax and before anything is stored, so a refused DO leaves the loop already
  // running as it was.
  if (io_dbdb.do_depth == 1) {
    st_set(io_bad_state, nesting_position, status);
    return;
  }
  io_dbdb.do_depth = 1;
  std::FILE* file = io_unit_file(unit);
  // The DO line has just been read, so the file position is that of the loop's first line, to
  // which end_of_loop seeks back. The limits are not compared here: the body runs at least once,
  // and "DO I=5,1" runs it with 5.
  do_loop() = {d.name, start, end, step, io_dbdb.macro_line,
               file != nullptr ? std::ftell(file) : 0};
  set_loop_variable(start, status);
  next_line(unit, line, status);
}

// ENDDO: the loop's first line again with the next value, or the line after
// the ENDDO when the loop is done.
void end_of_loop(int unit, std::string& line, int& status) {
  if (io_dbdb.do_depth == 0) {
    st_set(io_bad_state, nesting_position, status);
    return;
  }
  VsoServicesKept::DoLoop& loop = do_loop();
  // Added in 64 bits, since a loop ending at the largest int would otherwise overflow on its last
  // step instead of passing the end.
  const std::int64_t next = static_cast<std::int64_t>(loop.value) + loop.step;
  // With start 1, end 5 and step 2 the values are 1, 3 and 5; the next, 7, is past the end. A step
  // of 0 meets neither condition, so such a loop ends after one pass.
  const bool going_on =
      (loop.step > 0 && next <= loop.end) || (loop.step < 0 && next >= loop.end);
  if (!going_on) {
    // The variable is not set again, so after the loop it keeps the value of the last pass.
    io_dbdb.do_depth -= 1;
    next_line(unit, line, status);
    return;
  }
  // The cast loses nothing: `next` lies between the previous value and the end, both of them ints.
  loop.value = static_cast<int>(next);
  set_loop_variable(loop.value, status);
  if (std::FILE* file = io_unit_file(unit)) std::fseek(file, loop.body, SEEK_SET);
  io_dbdb.macro_line = loop.do_line;
  next_line(unit, line, status);
}

// A missing, unreadable or non-positive number causes no pause, and the macro goes on with the
// next line.
void sleep_line(int unit, const std::string& seconds, std::string& line, int& status) {
  bool found = false;
  float value = 0.0f;
  io_toktr(seconds, found, value, status);
  if (found && value > 0.0f) io_sleep(value, status);
  next_line(unit, line, status);
}

}  // namespace

void io_open_outmacro(bool gui_macro, bool may_ask, std::string& file_name, int& status) {
  constexpr const char* position = "Subroutine IO_OPEN_OUTMACRO V0.4";
  if (st_bad(position, status) || !name_given(file_name, may_ask, position, status)) return;
  if (io_dbdb.outmacro_open) {
    io_write("WARNING: Output macro file is already open, use \"STOP MACRO\" to close", status);
    io_write("         the file so that a new macro may be defined", status);
    return;
  }
  // Starts as a failure, so that an open which never sets it is not taken for a success.
  int result = 1;
  io_open_asciifile(may_ask, "DIRECT", io_unit_outmacro, file_name, result, status);
  if (!opened_ok(result, status, position)) return;
  // Set only once the file is open, because io_close_outmacro goes by this flag when it writes to
  // the unit and closes it.
  io_dbdb.outmacro_open = true;
  io_write_file(
      io_unit_outmacro,
      gui_macro ? "%!*\\ BEGINNING OF GUI MACRO FILE" : "%!*\\ BEGINNING OF IO MACRO FILE", status);
  io_write_file(io_unit_outmacro, "%!*\\", status);
  io_write_file(io_unit_outmacro, "%!*\\ This is a comment line", status);
  io_write_file(io_unit_outmacro, "%!*\\", status);
}

void io_close_outmacro(int& status) {
  if (st_bad("Subroutine IO_CLOSE_OUTMACRO V0.3", status)) return;
  if (!io_dbdb.outmacro_open) return;
  io_backspace_outmacro(status);
  io_write_file(io_unit_outmacro, "%!*\\ END OF IO MACRO FILE", status);
  io_close_unit(io_unit_outmacro);
  io_dbdb.outmacro_open = false;
}

// Shortens the file itself. With "AB\nCD\n" the end is 6 and the search starts at 5, steps back
// over D and C, and stops at 3, where the byte before is a line end; the file is cut to "AB\n".
void io_backspace_outmacro(int& status) {
  if (st_bad("Subroutine IO_BACKSPACE_OUTMACRO V0.1", status)) return;
  std::FILE* file = io_unit_file(io_unit_outmacro);
  // Lines still in the stream's buffer have to reach the file first, or the end found below would
  // leave them out.
  if (file == nullptr || std::fflush(file) != 0) return;
  const int fd = fileno(file);
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end <= 0) return;
  // The unit is open for writing only: its bytes are read through a second
  // descriptor of the same file. The last line ends with the byte before
  // `end` and starts after the line end before that, or at the start.
  const std::string again = "/proc/self/fd/" + std::to_string(fd);
  // If the second descriptor cannot be opened, the file keeps its last line.
  const int reader = open(again.c_str(), O_RDONLY);
  if (reader < 0) return;
  off_t start = end - 1;
  char c = 0;
  while (start > 0 && pread(reader, &c, 1, start - 1) == 1 && c != '\n') --start;
  close(reader);
  // The stream is moved to the new end after the cut; writing on from the old position would leave
  // a gap of zero bytes.
  if (ftruncate(fd, start) == 0) std::fseek(file, start, SEEK_SET);
}

void io_open_inmacro(bool may_ask, std::string& file_name, int& status) {
  constexpr const char* position = "Subroutine IO_OPEN_INMACRO V0.2";
  if (st_bad(position, status) || !name_given(file_name, may_ask, position, status)) return;
  if (io_dbdb.inmacro) {
    // Macros do not nest: the name is the running macro's next answer.
    const std::string blank[1] = {" "};
    // Reading the name uses up the line meant for it, so that it is not taken as the answer to a
    // later question.
    io_inpc(false, "FILE NAME", blank, blank, 1, file_name, status);
    if (status == st_good_value)
      io_write("WARNING: Macros do not nest: " + std::string(used_part(file_name)) +
                   " is not run; the running input goes on with its next line",
               status);
    return;
  }
  int result = 1;
  io_open_asciifile(may_ask, "READ", io_unit_inmacro, file_name, result, status);
  // Reset whether or not the file opened. A start-up flag set before this call does not survive
  // it, and the depth is cleared because io_stop_input and io_close_inmacro leave it as it is.
  io_dbdb.startup_macro = false;
  io_dbdb.macro_line = 0;
  io_dbdb.do_depth = 0;
  if (opened_ok(result, status, position)) io_dbdb.inmacro = true;
}

void io_close_inmacro(int& status) {
  if (st_bad("Subroutine IO_CLOSE_INMACRO V0.3", status)) return;
  if (!io_dbdb.inmacro || io_dbdb.stdin_commands) return;
  io_close_unit(io_unit_inmacro);
  io_dbdb.inmacro = false;
  // The depth is still that of the macro just closed, so a value other than 0 means its last DO
  // never reached its final ENDDO.
  if (io_dbdb.do_depth == 0) return;
  char line[64];
  std::snprintf(line, sizeof line, "ERROR: There are %3d open \"DO\" loops", io_dbdb.do_depth);
  io_write(" ", status);
  io_write(line, status);
  io_write(" ", status);
}

// The callers below also use the empty result as their test for a typed line. The command stream
// and macro files have separate line counters.
std::string io_input_line_place() {
  if (!io_dbdb.inmacro) return {};
  if (io_dbdb.stdin_commands)
    return "line " + std::to_string(io_dbdb.stream_line) + " of the command stream";
  return "line " + std::to_string(io_dbdb.macro_line) + " of the macro";
}

bool io_stop_input() {
  // The test of end_of_input keeps a command stream, whose inmacro stays set after a stop, from
  // being counted as stopped twice.
  if (!io_dbdb.inmacro || io_dbdb.end_of_input) return false;
  ++io_dbdb.input_stops;
  // What is left of the stopped line answers nothing.
  io_dbdb.new_line = true;
  if (io_dbdb.stdin_commands) {
    io_dbdb.end_of_input = true;
    return true;
  }
  io_close_unit(io_unit_inmacro);
  io_dbdb.inmacro = false;
  // Tested after the macro is closed: if nobody is there to answer, the run must not go on to wait
  // for the terminal or pointer.
  if (io_left_alone()) io_dbdb.end_of_input = true;
  return true;
}

bool io_left_alone() {
  return io_dbdb.startup_macro && io_dbdb.pointer_input && io_dbdb.inside_command &&
         !io_dbdb.polling_menu;
}

namespace {

// The line read last, as a message shows it.
std::string shown_line() {
  // Returned as a copy, since io_dbinteractive changes with the next line read while
  // io_refused_answer keeps the text for a later message.
  const std::string_view line = used_part(io_dbinteractive);
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? "(an empty line)" : std::string(line.substr(first));
}

void write_stop_line(int& status) {
  io_write(io_dbdb.stdin_commands ? "       The command stream is stopped and the run ends."
                                  : "       The macro is stopped.",
           status);
}

}  // namespace

void io_note_ran_out() {
  ++io_dbdb.input_stops;
  ++io_dbdb.input_ran_out;
  // A status of its own, as the function takes none from its caller.
  int status = st_good_value;
  io_write(io_dbdb.stdin_commands
               ? "ERROR: The command stream ended inside a command, before it had its answers."
               : "ERROR: The input ended inside a command, before it had its answers.",
           status);
}

bool io_stop_on_refused_line(std::string_view refusal, const char* position, int& status) {
  std::string place = io_input_line_place();
  if (place.empty()) return false;
  place[0] = 'L';
  io_write("ERROR: " + place + " " + std::string(refusal) + ": " + shown_line(), status);
  write_stop_line(status);
  io_stop_input();
  st_set(io_input_stopped, position, status);
  return true;
}

IoRefusal io_refused_answer(std::string_view question, IoRefusedLine& first,
                            const char* position, int& status) {
  std::string place = io_input_line_place();
  if (place.empty()) return IoRefusal::typed;
  const std::string where = io_dbdb.stdin_commands ? "of the command stream" : "of the macro";
  const int number = io_dbdb.stdin_commands ? io_dbdb.stream_line : io_dbdb.macro_line;
  const std::string quoted = "\"" + std::string(question) + "\"";
  if (first.number == 0) {
    first.number = number;
    // Kept now, because by the second refusal the last line read is a different one.
    first.text = shown_line();
    place[0] = 'L';
    io_write("WARNING: " + place + " is no answer to " + quoted + ": " + first.text, status);
    io_write("         The question is asked again: the next line answers it.", status);
    // What is left of the refused line answers nothing.
    io_dbdb.new_line = true;
    return IoRefusal::ask_again;
  }
  io_write("ERROR: Lines " + std::to_string(first.number) + " and " + std::to_string(number) +
               " " + where + " are no answers to " + quoted + ": " + first.text + ", then " +
               shown_line(),
           status);
  write_stop_line(status);
  io_stop_input();
  st_set(io_input_stopped, position, status);
  return IoRefusal::stopped;
}

void io_refuse_load(std::string_view what, std::string_view file_name, std::string_view reason,
                    int& status) {
  io_report_failed_load(IoLoss::load, what, file_name, reason, status);
  if (!io_dbdb.inmacro || io_dbdb.end_of_input) return;
  // Keeps the stop message apart from whatever status the report has left behind.
  int own = st_good_value;
  write_stop_line(own);
  io_stop_input();
}

// True covers both a typed name and a first refusal from a macro; in either case the caller reads
// the name again.
bool io_retype_name(std::string_view retry, std::string_view question, IoRefusedLine& first,
                    int& status) {
  io_write(retry, status);
  return io_refused_answer(question, first, "Subroutine IO_RETYPE_NAME V0.1", status) !=
         IoRefusal::stopped;
}

void io_inq_inmacro(bool& inmacro, int& status) {
  if (st_bad("Subroutine IO_INQ_INMACRO V0.1", status)) return;
  inmacro = io_dbdb.inmacro;
}

void io_read_macro(int unit, std::string& line, int& status) {
  if (st_bad(read_position, status)) return;
  next_line(unit, line, status);
  if (status != st_good_value) return;
  std::array<std::string, max_tokens> tokens;
  bool all = true;
  int count = 0;
  io_tokens(line, max_tokens, all, count, tokens, status);
  // A blank line, or one for which `all` comes back false, is handed back as an ordinary line.
  if (!all || count == 0) return;
  // The cut and the upper case are applied to the tokens, not to `line`, which an ordinary line is
  // returned in.
  for (std::string& token : tokens) token.resize(std::min(token.size(), max_token_length));
  // Tokens 1 and 2 are read in upper case, the loop variable's name too.
  tokens[0] = io_upper(tokens[0]);
  tokens[1] = io_upper(tokens[1]);
  const std::string& first = tokens[0];
  const std::string& second = tokens[1];
  // A lone "DO" is an ordinary line too. The count is tested before the third token's first
  // character is read, as that token may be empty.
  if (first == "DO" && count >= 2) {
    // "DO name" followed by anything but "=..." is an ordinary line.
    if (second.find('=') == std::string::npos && (count < 3 || tokens[2].front() != '=')) return;
    do_statement(unit, tokens, count, line, status);
  } else if (first == "ENDDO" || (first == "END" && second == "DO")) {
    end_of_loop(unit, line, status);
  } else if (first == "%SLEEP") {
    sleep_line(unit, count > 1 ? tokens[1] : std::string(), line, status);
  }
}
