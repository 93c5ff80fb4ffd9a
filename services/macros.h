// Macro files: recording of input lines (unit 41) and their replay as input
// (unit 42), with one level of DO loops and pauses.
//
// A recorded file holds the header lines "%!*\ BEGINNING OF IO MACRO FILE"
// (or "... GUI MACRO FILE"), "%!*\", "%!*\ This is a comment line", "%!*\",
// then one line per input line and last "%!*\ END OF IO MACRO FILE". On
// replay lines beginning "%!*\" are skipped; hand-written lines
// "DO name=start,end[,step]" ... "ENDDO" (or "END DO") repeat the lines
// between them with the integer variable name stepped, and "%SLEEP seconds"
// pauses. Macros do not nest.
#pragma once

#include <string>
#include <string_view>

#include "services/status_codes.h"

// Starts recording into the named file (asking for the name when may_ask);
// `gui_macro` chooses the header line of a macro recorded from the GUI. The
// name argument receives the name used. A blank name without asking gives
// 10033, a file that cannot be opened 11000; recording already on only warns.
void io_open_outmacro(bool gui_macro, bool may_ask, std::string& file_name, int& status);

// Ends recording: the last line recorded (the command that stopped it) is
// replaced by the end marker.
void io_close_outmacro(int& status);

// Moves the output macro back by one line: the last line recorded is
// dropped, so that the next line written takes its place.
void io_backspace_outmacro(int& status);

// Starts replaying the named file (asking for the name when may_ask); the
// name argument receives the name used. While a macro is replayed already
// the name is read as its next answer and the running macro goes on.
void io_open_inmacro(bool may_ask, std::string& file_name, int& status);

// Ends the replay of the input macro, reporting loops left open. Standard
// input as the command stream has no end but the end of the input: there
// this leaves the input state as it is.
void io_close_inmacro(int& status);

// Where the line read last came from, for a message naming it: "line 12 of
// the macro" or "line 12 of the command stream"; empty for a typed line.
std::string io_input_line_place();

// Stops the replayed macro or the command stream because one of its lines
// could not be carried out as written: its later lines were written for a
// run in which it was. A macro file is closed, so that the next line comes
// from the terminal; the command stream ends as at the end of its input, so
// that the run ends in order. The stop is counted in io_dbdb.input_stops,
// and the run then exits with status 1. False, changing nothing, when
// neither runs.
bool io_stop_input();

// True when the input that stopped or ran out was the start-up macro of a
// run with the window, inside a command or at a graphical menu: an answer
// would be waited for from the pointer, with nobody there. The caller then
// ends the input as at the end of a command stream (io_dbdb.end_of_input).
bool io_left_alone();

// The macro or the command stream ended while a command asked its
// questions: said, and counted in io_dbdb.input_stops and input_ran_out.
void io_note_ran_out();

// A file named for a command could not be loaded (a geometry, parameter or
// model file): reported with its name and the reason
// (io_report_failed_load), and a running macro or command stream is
// stopped, since its later lines were written for the values the file
// holds. `what` is the report's subject ("Geometry file").
void io_refuse_load(std::string_view what, std::string_view file_name, std::string_view reason,
                    int& status);

// For the scope of a named file's load: when it ends with the file not
// taken (`taken` false) and the status good, the load is refused as above
// (a user escape is no refusal).
class IoLoadCheck {
 public:
  IoLoadCheck(std::string_view what, const std::string& file_name, const bool& taken,
              int& status)
      : what_(what), file_name_(file_name), taken_(taken), status_(status) {}
  ~IoLoadCheck() {
    if (!taken_ && status_ == st_good_value) io_refuse_load(what_, file_name_, "", status_);
  }
  IoLoadCheck(const IoLoadCheck&) = delete;
  IoLoadCheck& operator=(const IoLoadCheck&) = delete;

 private:
  std::string_view what_;
  const std::string& file_name_;
  const bool& taken_;
  int& status_;
};

// After a menu refused the line read last: when it came from a macro or the
// command stream, says so ("ERROR: Line 12 of the macro " + `refusal` + ": "
// and the line), stops the input (io_stop_input) and sets io_input_stopped
// with `position`, since the lines after it were written for a menu that
// took it. False, changing nothing, for a typed line, which is asked for
// again.
bool io_stop_on_refused_line(std::string_view refusal, const char* position, int& status);

// After a question refused the answer read last. A typed answer is asked
// for again (typed). From a macro or the command stream the first refused
// answer of a question is told and the question asked again, the next line
// being the new answer (ask_again, `first` holding the refused line); a
// second one stops the input, naming both lines and the question, with
// io_input_stopped set (stopped). `first` starts empty for each question.
struct IoRefusedLine {
  int number = 0;  // 0 while no answer was refused
  std::string text;
};
enum class IoRefusal { typed, ask_again, stopped };
IoRefusal io_refused_answer(std::string_view question, IoRefusedLine& first,
                            const char* position, int& status);

// A file name that did not open: says `retry` ("Error in opening file,
// Please retype name") and applies the rule above to the name's line, the
// question being `question`. False when the input was stopped (the status
// then io_input_stopped): the caller gives up the file.
bool io_retype_name(std::string_view retry, std::string_view question, IoRefusedLine& first,
                    int& status);

// `inmacro` receives whether input comes from an input macro (or from the
// command stream of standard input).
void io_inq_inmacro(bool& inmacro, int& status);

// The next input line of the input macro open on `unit`, after the DO,
// ENDDO and %SLEEP lines have been carried out; at its end the status
// becomes 11001 with a blank line. A faulty DO line is returned with 11013
// and its message, a DO inside a loop or an ENDDO outside one with 11007.
void io_read_macro(int unit, std::string& line, int& status);
