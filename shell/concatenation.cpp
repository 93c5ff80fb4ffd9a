// "CONCATENATION": joins two texts into a text variable, for building file
// names and messages in macros. The last answers are offered next time.
#include <algorithm>
#include <string>

#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/variables.h"
#include "shell/shell_kept.h"
#include "shell/text_commands.h"

namespace {

// The limit holds for each answer and again for the joined text.
constexpr std::size_t text_length = 256;

// One text answer; an empty answer keeps the default and its length.
void ask_text(const char* prompt, std::string& text, int& length, int& status) {
  const std::string help[1] = {"Enter characters"};
  const std::string error[1] = {"Enter text"};
  int entered = length;
  io_inps(true, prompt, help, error, 1, entered, text, status);
  if (status != st_good_value) return;
  // The cut comes before the clamp, so the length can never exceed the text kept: 300 characters
  // with a reported length of 300 become 256 and 256. The joining below relies on this.
  if (text.size() > text_length) text.resize(text_length);
  length = std::clamp(entered, 0, static_cast<int>(text.size()));
}

}  // namespace

void vso_concatenation(int& status) {
  if (st_bad("Subroutine VSO_CONCATENATION V0.1", status)) return;
  VsoShellKept::Concatenation& store = vso_shell_kept().concatenation;
  ask_text("ENTER FIRST STRING", store.first, store.first_length, status);
  ask_text("ENTER SECOND STRING", store.second, store.second_length, status);
  // A status still bad after the prompts ends the command before a text is joined or a variable
  // defined.
  if (status != st_good_value) return;

  // The kept lengths, not the sizes, decide how much of each text is joined. Two texts of 200
  // characters give 400, and the last 144 are then dropped.
  std::string result = store.first.substr(0, static_cast<std::size_t>(store.first_length)) +
                       store.second.substr(0, static_cast<std::size_t>(store.second_length));
  if (result.size() > text_length) result.resize(text_length);
  io_write("INFO: Concatenation:", status);
  io_write("      " + result, status);

  const std::string help[1] = {"Enter name of variable to define"};
  const std::string error[1] = {"Enter string"};
  io_inptoken(true, "ENTER NAME OF VARIABLE", help, error, 111, store.variable, status);
  if (status != st_good_value) return;
  if (store.variable.size() > io_varname_length) store.variable.resize(io_varname_length);

  int retstat = 0;
  io_set_variable(store.variable, 's', 0, false, 0.0f, static_cast<int>(result.size()), result,
                  retstat, status);
  // A refused definition comes back in retstat and brings only a warning. The name is padded in a
  // copy, so the default kept for next time gains no blanks.
  if (retstat != 0) {
    std::string name = store.variable;
    name.resize(io_varname_length, ' ');
    io_write("WARNING: Problem defining variable: " + name, status);
  }
}
