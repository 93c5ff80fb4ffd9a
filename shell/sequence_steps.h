// The step logic shared by the two macro sequences: "SEQUENCE" over a
// counted loop and "RUN SEQUENCE" over a numbered file series.
#pragma once

#include <string>

// The two sequences share the one sequence flag of io_dbdb; this says which
// of them set it, so that a replay ending in the other's menu goes on with
// the sequence that is running.
enum class VsoSequenceKind { counted_loop, file_series };
extern VsoSequenceKind vso_sequence_running;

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
