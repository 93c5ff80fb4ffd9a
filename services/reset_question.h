// The question on a bad status, "RESET "status"", one rule for the keyboard
// loop, the graphical top menu and every sub-menu that asks it.
#pragma once

// Asks whether to reset a bad status, under a status of its own so that the
// question can be asked at all; typed, a user escape keeps YES. From a macro
// or the command stream the next line answers: "?" or HELP shows the help
// and the line after it answers, YES goes on, NO ends the run, and any other
// line stops the input at once (its later lines were written for a run that
// answered), `position` naming who asked.
//
// NO is kept in io_dbdb.reset_refused: the run ends with the error, and
// every later call answers NO without asking, so that the menus the error
// passes through on its way out read no further line. At the end of the
// input the answer is false too (the caller leaves, the error standing);
// input that ends while the question waits, with nothing stopped, leaves
// the error unanswered (io_dbdb.reset_unanswered).
bool io_reset_answered_yes(const char* position);
