// The step logic shared by the two macro sequences: "SEQUENCE" over a
// counted loop and "RUN SEQUENCE" over a numbered file series.
#pragma once

#include <string>

// The two sequences share the one sequence flag of io_dbdb; this says which
// of them set it, so that a replay ending in the other's menu goes on with
// the sequence that is running (kept in the shell's record).
enum class VsoSequenceKind { counted_loop, file_series };

// Lets the user choose a variable's data type from a menu; `type` holds the
// letter ("i", "r", "l", "s") offered as default and receives the choice.
void vso_inp_datatype(bool show_default, char& type, int& status);

// The warning given when a sequence is asked for while a macro is recorded.
void vso_sequence_refused_in_macro(int& status);

// True when the counter has passed the last value for the step (a loop whose
// first value is its last ends after its single step); the sequence flag is
// then cleared and the end is written.
bool vso_sequence_ended(int counter, int first, int last, int step, int& status);

// Writes the counter value of the step and sets "##COUNT" to it.
void vso_sequence_count(int counter, int& status);

// The counter of the next step: one step on, past the end for a loop of one
// value.
int vso_sequence_next(int counter, int first, int last, int step);

// The series, remembered for the whole run (in the shell's record).
struct VsoFileSeries {
  std::string first_name;
  std::string last_name;
  std::string prefix;
  std::string extension;  // the postfix and the extension, joined
  int first = 1;
  int last = 1;
  int direction = 1;
  bool variable_width = false;
  int num_digits = 0;
  int increment = 1;  // the size of the step; the direction comes from the series
  std::string output_extension;
  int counter = 1;
  std::string macro_name;  // the macro of the running series

  int step() const { return direction * increment; }
};
VsoFileSeries& vso_file_series();

// One step of the running file series: sets "##COUNT", "#IN" and "#OUT",
// opens its macro for replay and moves the counter on; at the end clears
// the sequence flag.
void vso_file_series_step(int& status);
