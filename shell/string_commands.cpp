// "DEDUCE FILE SEQUENCE" and "CHANGES".
#include <string>

#include "gui/messages.h"
#include "services/numbered_file_names.h"
#include "services/pager.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"
#include "services/variables.h"
#include "shell/shell_kept.h"
#include "shell/text_commands.h"

namespace {

// The notes of important changes, newest first.
const std::string change_notes[] = {
    "                      VENSO: NOTES OF IMPORTANT CHANGES",
    " ",
    "V00.100 (December 2026)",
    " ",
    "  The first version of the program in C++ for 64-bit Linux.",
    " ",
    "  Run-time services:",
    "  - Status values with the first error position and the error report.",
    "  - Settings store kept between runs in the file \"~/.venso.def\".",
    "  - Terminal output with a log file, and a pager for long texts.",
    "  - Line input from the terminal (with a line editor and file-name",
    "    completion), from a replayed macro, or from standard input (\"-com\").",
    "  - Prompts for integers, reals, logicals, texts and words with ranges,",
    "    defaults and help lines; menu choice by unique abbreviation.",
    "  - Command language: typed variables, assignments, expressions with 34",
    "    built-in functions, comments and continuation lines.",
    "  - Macro recording and replay with DO loops and pauses.",
    "  - File names, numbered file series, directory listings with wildcards,",
    "    file sizes of 64 bits, byte order, and binary array input and scaled",
    "    output.",
    " ",
    "  Application shell:",
    "  - Start-up and shut-down, command-line options, array dimensions kept",
    "    in the keys \"DIM1_DATA\" and \"DIM2_DATA\".",
    "  - Program arrays (data, memory, mask, axes, variances, vectors) and ten",
    "    internal memories; addresses are held at the width of the machine.",
    "  - The keyboard command loop and the GUI top menu.",
    "  - Commands \"CONCATENATION\", \"DEDUCE FILE SEQUENCE\", \"AXES SCALES\",",
    "    \"BLOCK COPY\" and the reverse-Polish \"CALCULATOR\".",
};

}  // namespace

// Asks for the first and last file names, lets io_filesequence split them into components, and
// publishes these as eight "##" variables. The status stays good when the names do not form a
// sequence: only a message is written, and variables set by an earlier call keep their values.
void vso_filesequence(int& status) {
  if (st_bad("Subroutine VSO_FILESEQUENCE V0.3", status)) return;
  // The names below are references into the shell's kept record, not copies. Answers and deduced
  // parts are therefore stored as soon as they are written, even when the command stops early.
  VsoShellKept::FileSequence& kept = vso_shell_kept().file_sequence;
  std::string& first_file = kept.first_file;
  std::string& last_file = kept.last_file;
  int &start = kept.start, &end = kept.end, &step = kept.step, &num_digits = kept.num_digits;
  bool& variable_width = kept.variable_width;
  std::string &prefix = kept.prefix, &postfix = kept.postfix, &extension = kept.extension;

  static const std::string help[] = {"Enter file name"};
  static const std::string error[] = {"Enter text"};
  io_inpc(true, "ENTER NAME OF STARTING FILE", help, error, 11, first_file, status);
  io_inpc(true, "ENTER NAME OF END FILE", help, error, 11, last_file, status);
  // One test serves both prompts; it keeps an escaped or failed answer from reaching the
  // deduction.
  if (status != st_good_value) return;

  int result = 0;
  io_filesequence(first_file, last_file, result, start, end, step, prefix, variable_width,
                  num_digits, postfix, extension, status);
  // Failure comes back in two ways: a bad status ends the command silently here, while a nonzero
  // `result` with a good status gets the message below.
  if (status != st_good_value) return;
  if (result != 0) {
    io_write("ERROR: Could not deduce required file sequence", status);
    return;
  }
  // A variable that cannot be defined is passed over; the others still are.
  int retstat = 0;
  // The length handed over is that of the used part, so length and text agree. The letter 's'
  // marks the text as the value that counts; the number, logical and real arguments are only
  // fillers.
  const auto set_text = [&](const char* name, const std::string& value) {
    const std::string text(used_part(value));
    io_set_variable(name, 's', 0, false, 0.0f, static_cast<int>(text.size()), text, retstat,
                    status);
  };
  const auto set_integer = [&](const char* name, int value) {
    io_set_variable(name, 'i', value, false, 0.0f, 0, "", retstat, status);
  };
  set_text("##PREFIX", prefix);
  set_integer("##START", start);
  set_integer("##END", end);
  set_integer("##STEP", step);
  // Type 'l' takes its value from the logical argument, which neither helper fills, hence the
  // direct call.
  io_set_variable("##VARIABLE", 'l', 0, variable_width, 0.0f, 0, "", retstat, status);
  set_integer("##NUM_CHARS", num_digits);
  set_text("##POSTFIX", postfix);
  set_text("##EXTENSION", extension);
}

// Both branches hand over the whole array without a count, so a line added to the notes appears in
// the GUI message and in the pager alike.
void vso_changes(bool gui, int& status) {
  if (st_bad("Subroutine VSO_CHANGES V0.1", status)) return;
  if (gui)
    gs_message(change_notes, status);
  else
    io_text(change_notes, status);
}
