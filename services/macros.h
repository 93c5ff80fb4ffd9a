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

// `inmacro` receives whether input comes from an input macro (or from the
// command stream of standard input).
void io_inq_inmacro(bool& inmacro, int& status);

// The next input line of the input macro open on `unit`, after the DO,
// ENDDO and %SLEEP lines have been carried out; at its end the status
// becomes 11001 with a blank line. A faulty DO line is returned with 11013
// and its message, a DO inside a loop or an ENDDO outside one with 11007.
void io_read_macro(int unit, std::string& line, int& status);
