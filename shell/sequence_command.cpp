// "SEQUENCE": runs one macro file again and again over a counted loop. Each
// step sets "##COUNT" and up to 20 variables built from the counter (a base,
// the counter, optionally transformed and zero-padded, and an extension),
// opens the macro for replay and returns; the keyboard loop issues
// "SEQUENCE" again when the replay ends while the sequence flag is set.
#include <array>
#include <cstdio>
#include <string>

#include "services/io_state.h"
#include "services/macros.h"
#include "services/menu_choice.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/numbered_file_names.h"
#include "services/tokens.h"
#include "services/variables.h"
#include "shell/gui_macro_helpers.h"
#include "shell/sequence_steps.h"
#include "shell/shell_commands.h"
#include "shell/shell_kept.h"

namespace {

constexpr int max_sequence_variables = VsoShellKept::Sequence::max_variables;

using LoopVariable = VsoShellKept::LoopVariable;
using SequenceDefinition = VsoShellKept::Sequence;

// The definition sits in the shell's kept state because each step is a separate call of
// vso_sequence; the counter and the variables must survive from one call to the next.
SequenceDefinition& definition() { return vso_shell_kept().sequence; }

const std::string yes_no[1] = {"Enter \"YES\" or \"NO\""};

// Accepts a loop only if its step leads from start towards end: 1 to 10 by 1 and 10 to 1 by -2
// pass, 1 to 10 by -1 or by 0 does not. With equal limits any step passes, even 0.
bool valid_loop(int start, int end, int step) {
  return (start <= end && step > 0) || start == end || (start >= end && step < 0);
}

const char* const escape_hint = "         (You can enter user escape (\\\\) to exit this command.)";

// Repeats until the three values form a finite loop; false comes back only when a prompt left a
// bad status, for example after an escape.
bool ask_loop(SequenceDefinition& d, int& status) {
  const std::string help[11] = {
      "The sequence is defined by an integer loop variable which is set to an",
      "initial value, an end limit value, and an increment step value.",
      "It works like a counted loop: e.g. to loop 10 times, set the start",
      "value to 1, the maximum to 10, and the step to 1.",
      "The loop counter value can be used to define varying variable values",
      "e.g. file names, and may be used within the macro.",
      "The variable ##COUNT holds the current loop count value.",
      "Start values other than 1, and non-unity or negative steps can be",
      "useful, e.g. to treat every other file of a series, or to treat a",
      "series in reverse order.",
      " "};
  const std::string error[1] = {"Enter a valid integer"};
  for (;;) {
    io_inpi(false, 0, 0, true, "LOOP COUNT START VALUE", help, error, d.start, status);
    // The counter is set along with the start value, so the first step begins there even if an
    // earlier sequence stopped midway.
    d.counter = d.start;
    io_inpi(false, 0, 0, true, "LOOP COUNT END LIMIT VALUE (INCLUSIVE)", help, error, d.end,
            status);
    io_inpi(false, 0, 0, true, "LOOP COUNT INCREMENT STEP", help, error, d.step, status);
    if (status != st_good_value) return false;
    if (valid_loop(d.start, d.end, d.step)) return true;
    // The refused values remain in the definition and are offered as defaults on the next round,
    // so only the wrong one needs retyping.
    io_write("WARNING: The entered values do not define a valid finite loop, please", status);
    io_write("         re-enter valid parameter values", status);
    io_write(escape_hint, status);
  }
}

// Opens the file only to test its heading and closes it again; vso_sequence opens it afresh for
// each replay. As in ask_loop, false means a bad status, not an unsuitable file.
bool ask_macro(std::string& macro_name, int& status) {
  const std::string help[1] = {"Enter Name of a file containing a macro"};
  const std::string error[1] = {"Unacceptable input"};
  for (;;) {
    io_inpc(true, "INPUT MACRO FILE NAME", help, error, 11, macro_name, status);
    if (status != st_good_value) return false;
    // Starts as a failure, so an open that never sets the result is not mistaken for a success.
    int result = 1;
    // The open gets a copy, which keeps macro_name as the user entered it.
    std::string name = macro_name;
    io_open_asciifile(false, "READ", io_unit_inmacro, name, result, status);
    if (result != 0) {
      // The failed open may have left an error in status; it is reset so that the warning is
      // written and the prompt can be asked again.
      st_def_system(status);
      io_write("WARNING: The entered file could not be opened (probably it doesn't exist)",
               status);
      io_write(escape_hint, status);
      continue;
    }
    std::string first;
    io_read_file(io_unit_inmacro, first, status);
    io_close_unit(io_unit_inmacro);
    // Resets whatever the read left behind, so that a file without a readable first line is judged
    // by the heading test and leads to the warning instead of ending the command.
    st_def_system(status);
    // Only the start of the line has to match, so text after either heading is accepted.
    const std::string_view line(first);
    if (line.starts_with("%!*\\ BEGINNING OF QOLM_IO MACRO FILE") ||
        line.starts_with("%!*\\ BEGINNING OF IO MACRO FILE"))
      return true;
    io_write("WARNING: The entered file is not a valid macro file", status);
    io_write(escape_hint, status);
  }
}

// "##BLANK" stands for an empty text.
void ask_text(const char* prompt, const char* help_line, std::string& text, int& status) {
  const std::string help[1] = {help_line};
  const std::string error[1] = {"Unacceptable input"};
  int length = 0;
  io_inps(true, prompt, help, error, 111, length, text, status);
  // The marker must be the whole text: "##BLANK" clears it, while "##BLANK1" is kept as entered.
  if (status == st_good_value && text.substr(0, static_cast<std::size_t>(slen(text))) == "##BLANK")
    text.clear();
}

// Asks for one variable. The base, the fixed length and the extension concern only string
// variables; the arithmetic on the counter is offered for every type.
void ask_variable(LoopVariable& v, int& status) {
  {
    const std::string help[1] = {"Enter name of variable to be defined"};
    const std::string error[1] = {"Unacceptable input"};
    io_inptoken(true, "ENTER VARIABLE NAME", help, error, 111, v.name, status);
  }
  // The type goes in as the default and comes back as the choice, and the prompts after it depend
  // on it.
  vso_inp_datatype(true, v.type, status);
  if (v.type == 's') {
    ask_text("VARIABLE VALUE BASE",
             "Enter characters defining the unchanging base part of the variable values", v.base,
             status);
    const std::string help[3] = {
        "Enter  \"YES\"  if any variable part of the variable values is to be of a",
        "fixed number of characters. Enter \"NO\" if minimum number of characters",
        "is to be automatically defined."};
    io_inpl(false, false, true, true, "VARIABLE PART FIXED LENGTH", help, yes_no, v.fixed_length,
            status);
    if (v.fixed_length) {
      const std::string error[1] = {"Enter an integer within given range"};
      io_inpi(true, 0, 20, true, "NUMBER OF CHARACTERS IN VARIABLE PART", help, error,
              v.characters, status);
    }
  }
  {
    const std::string help[10] = {
        "The loop count value may be used directly to form part of the variable",
        "value (e.g. part of a file name), or it may be transformed by simple",
        "arithmetic into another integer value.",
        "Enter \"NO\" to use the loop count value directly.",
        "Enter \"YES\" to multiply the loop count value by a real multiplier and",
        "add a real constant; the result is converted to the nearest integer:",
        " ",
        "i.e. variable_value = loop * multiplier + constant",
        " ",
        "(The multiplier and the constant are asked for next.)"};
    io_inpl(false, false, true, true, "ARITHMETIC ON LOOP COUNT VALUE", help, yes_no,
            v.arithmetic, status);
  }
  // When arithmetic is declined the multiplier and constant keep their earlier values, which
  // set_step_variables then does not read.
  if (v.arithmetic) {
    const std::string help[10] = {
        "The variable value is calculated from the loop count value as:",
        " ",
        "i.e. variable_integer_value = loop_value * multiplier + constant",
        " ",
        "Enter the multiplier and the constant; the result is converted to the",
        "nearest integer.",
        " ",
        "e.g. For a loop which goes from 1 to 20, you can make a variable which",
        "counts down from 20 to 1 with: MULTIPLIER = -1.0, and CONSTANT = 21.0",
        " "};
    const std::string error[1] = {"Enter a valid real value"};
    io_inpr(false, 0.0f, 0.0f, true, "MULTIPLIER FOR LOOP COUNT VALUE", help, error,
            v.multiplier, status);
    io_inpr(false, 0.0f, 0.0f, true, "CONSTANT TO ADD TO MODIFIED LOOP COUNT VALUE", help, error,
            v.constant, status);
  }
  if (v.type == 's')
    ask_text("VARIABLE VALUE EXTENSION",
             "Enter characters defining the unchanging extension part of the variable values",
             v.extension, status);
}

bool ask_variables(SequenceDefinition& d, int& status) {
  {
    const std::string help[5] = {
        "Enter the total number of programs variables,  whose values you want to be",
        "re-defined  automatically each iteration of the sequence.  (Non-changing",
        "program variable values can be defined before the \"SEQUENCE\" command using",
        "the  \"DEFINE VARIABLE\"  command,  or  may  be  defined  here as additional",
        "re-definable variables, but not using the dynamic capabilities.)"};
    const std::string error[1] = {"Enter a valid integer within the given range"};
    io_inpi(true, 0, max_sequence_variables, true, "NUMBER OF VARIABLES TO DEFINE", help, error,
            d.num_variables, status);
  }
  // Stops at the first bad status, so an escape in one variable does not bring up the prompts for
  // the rest.
  for (int i = 1; i <= d.num_variables && status == st_good_value; ++i) {
    LoopVariable& v = d.variables[static_cast<std::size_t>(i - 1)];
    // The second variable starts from the base and length settings of the first, which saves
    // retyping for a pair of related names. This replaces what it held from an earlier sequence;
    // later variables keep their own former values as defaults.
    if (i == 2) {
      const LoopVariable& first = d.variables[0];
      v.base = first.base;
      v.fixed_length = first.fixed_length;
      v.characters = first.characters;
    }
    ask_variable(v, status);
  }
  return status == st_good_value;
}

// Rounds halves away from zero.
int nearest(float r) { return static_cast<int>(r > 0.0f ? r + 0.5f : r - 0.5f); }

// Sets the variables of one step; false when a value cannot be built.
bool set_step_variables(const SequenceDefinition& d, int counter, int& status) {
  for (int i = 0; i < d.num_variables; ++i) {
    const LoopVariable& v = d.variables[static_cast<std::size_t>(i)];
    // The value is carried in two forms: r unrounded for real variables, n as a whole number for
    // integers and for the number in a text. A counter of 3 with multiplier -1.5 and constant 0
    // gives r = -4.5 and n = -5.
    float r = static_cast<float>(counter);
    int n = counter;
    if (v.arithmetic) {
      r = static_cast<float>(counter) * v.multiplier + v.constant;
      n = nearest(r);
    }
    int result = 0;
    std::string text;
    // Joins the base and the number; the extension is added afterwards. Base "run_", three fixed
    // characters, extension ".dat" and n = 7 make "run_007.dat".
    io_filename(v.base, n, v.fixed_length, v.characters, "", result, text, status);
    // Variables earlier in the list have already been set for this step; the false return makes
    // the caller end the sequence before the macro is opened.
    if (result != 0 || status != st_good_value) {
      io_write("WARNING: The variable value could not be constructed properly", status);
      return false;
    }
    text += v.extension;
    int retstat = 0;
    io_set_variable(v.name, v.type, n, false, r, slen(text), text, retstat, status);
  }
  return true;
}

}  // namespace

// The type letter is both the default and the result. It is read only with show_default and
// written only after a good choice, so an escape leaves it unchanged.
void vso_inp_datatype(bool show_default, char& type, int& status) {
  if (st_bad("Subroutine VSO_INP_DATATYPE V0.1", status)) return;
  struct TypeItem {
    const char* word;
    const char* help;
    char letter;
  };
  // Several words share a letter, so the letter does not tell which word was picked. The menu is
  // given a count of 7, which keeps the last row off the list.
  static constexpr TypeItem items[8] = {
      {"BOOLEAN VALUE", "BOOLEAN VALUE: (Same as \"LOGICAL (BOOLEAN) VALUE\")", 'l'},
      {"CHARACTER STRING VALUE", "CHARACTER STRING VALUE: Alpha-numeric character string value",
       's'},
      {"FLOATING POINT (REAL) VALUE", "FLOATING POINT (REAL) VALUE: Floating point value", 'r'},
      {"INTEGER VALUE", "INTEGER VALUE: Store as an integer value", 'i'},
      {"LOGICAL (BOOLEAN) VALUE",
       "LOGICAL (BOOLEAN) VALUE: Logical \"true\" or \"false\" value", 'l'},
      {"REAL VALUE", "REAL VALUE: (Same as \"FLOATING POINT (REAL) VALUE\")", 'r'},
      {"STRING VALUE", "STRING VALUE: (Same as \"CHARACTER STRING VALUE\")", 's'},
      {"INVALID (STRING)", "INVALID (STRING)", 's'},
  };
  std::string& item = vso_shell_kept().datatype_item;
  if (show_default) {
    // Picks one word to stand for each letter, so a type chosen as "REAL VALUE" is next offered as
    // "FLOATING POINT (REAL) VALUE". The indices rely on the order of the table and must be
    // changed with it; an unlisted letter leaves the last chosen word as the default.
    switch (type) {
      case 'i': item = items[3].word; break;
      case 'l': item = items[4].word; break;
      case 'r': item = items[2].word; break;
      case 's':
      case 'u': item = items[1].word; break;
      default: break;
    }
  }
  std::array<std::string, 8> words;
  std::array<std::string, 7> helps;
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = items[i].word;
  for (std::size_t i = 0; i < helps.size(); ++i) helps[i] = items[i].help;
  const std::string help[1] = {"Choice one of the available data types"};
  // The menu changes a copy, and the kept word follows only once the choice is known to be good.
  std::string chosen = item;
  io_menu(show_default, "ENTER DATA TYPE OF VARIABLE", helps, help, words, 7, chosen, status);
  if (status != st_good_value) return;
  item = chosen;
  for (const TypeItem& t : items)
    if (chosen == t.word) type = t.letter;
}


// Performs one step per call. The first call asks for the definition and falls through to step
// one; later calls find the sequence flag set and go straight to the next step.
void vso_sequence(std::string& macro_name, int& status) {
  if (st_bad("Subroutine VSO_SEQUENCE V0.6", status)) return;
  SequenceDefinition& d = definition();
  if (!io_dbdb.sequence_run) {
    // Tested only when a new sequence is to be defined, not on the steps of one already running.
    if (io_dbdb.outmacro_open) {
      vso_sequence_refused_in_macro(status);
      return;
    }
    // Each of these returns comes before the flag is set, so an escape leaves no half-defined
    // sequence running, though the values entered so far remain as defaults.
    if (!ask_loop(d, status)) return;
    if (!ask_macro(macro_name, status)) return;
    if (!ask_variables(d, status)) return;
    // Later steps open the name kept here and do not depend on what the caller passes in
    // macro_name.
    d.macro_name = macro_name;
    io_dbdb.sequence_run = true;
    // The sequence flag is shared with the file series, so the kind must be recorded too; the
    // branch below uses it to tell whose step is due.
    vso_shell_kept().sequence_running = VsoSequenceKind::counted_loop;
  } else if (vso_shell_kept().sequence_running == VsoSequenceKind::file_series) {
    // A file-series macro that ended at the keyboard goes on with its files.
    vso_file_series_step(status);
    return;
  }
  // The end is tested on entry, so after the last replay one more call comes in and returns here
  // without opening the macro.
  if (vso_sequence_ended(d.counter, d.start, d.end, d.step, status)) return;
  vso_sequence_count(d.counter, status);
  if (!set_step_variables(d, d.counter, status)) {
    // Clearing the flag keeps the keyboard loop from asking again for a step whose variables
    // cannot be built.
    io_dbdb.sequence_run = false;
    return;
  }
  io_open_inmacro(false, d.macro_name, status);
  // The replay runs only after this returns, so the counter is moved on now for the next call:
  // with start 1, end 3 and step 1, the call that opened the macro for 1 leaves 2 here. The step's
  // own variables were set before this and keep the old count.
  d.counter = vso_sequence_next(d.counter, d.start, d.end, d.step);
}
