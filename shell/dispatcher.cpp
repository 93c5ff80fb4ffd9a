/*
 * Turns a command word into an action: the word is looked up in vso_key_commands, its needs are
 * tested against the shell state, the action runs and the word to offer next is set. `command`
 * carries both the input and the result, and the action may write it through VsoKeyCall before the
 * table's own rule is applied.
 */
#include "shell/dispatcher.h"

#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"
#include "shell/command_table.h"

namespace {

bool need_met(VsoNeed need, const VsoShellState& s) {
  switch (need) {
    case vso_need_none:
      return true;
    case vso_need_data:
      return s.current.defined;
    case vso_need_memory:
      return s.memory.defined;
    case vso_need_memory_roi:
      // Only the upper ends are compared: a region ending at 512 fits a memory 512 wide, one
      // ending at 513 does not.
      return s.current.xendelm <= s.memory.xnumdat && s.current.yendelm <= s.memory.ynumdat;
    case vso_need_memory_arrays:
      return s.memory_exists;
    case vso_need_graphics:
      return s.graphics;
    case vso_need_variances:
      return s.current.variances_exist;
  }
  return true;
}

const VsoKeyCommand* find_command(std::string_view word) {
  const std::string_view used = word.substr(0, static_cast<std::size_t>(slen(word)));
  for (const VsoKeyCommand& c : vso_key_commands)
    if (c.word == used) return &c;
  return nullptr;
}

}  // namespace

void vso_keysub(io_lines helps, VsoShellState& state, std::string& command,
                std::string& display_command, std::string& graphics_type, int& precondition,
                bool& continue_loop, int& status) {
  // Cleared before the first return, so a class left from an earlier command is not reported
  // again.
  precondition = vso_need_none;
  if (status == st_escape_value || status == st_noanswer_value) {
    st_def_system(status);
    command = "EXIT";
    return;
  }
  if (st_bad("Subroutine VSO_KEYSUB V0.48", status)) return;

  const VsoKeyCommand* chosen = find_command(command);
  if (chosen == nullptr) {
    if (command.substr(0, static_cast<std::size_t>(slen(command))) == "null") return;
    io_write("WARNING: Illegal command, please re-enter", status);
    command = "INPUT DATA";
    return;
  }
  // The first unmet need wins, and `command` keeps the word given.
  for (VsoNeed need : chosen->needs) {
    if (!need_met(need, state)) {
      precondition = need;
      return;
    }
  }

  // Set before the action runs, so `unchanged` and `by_action` offer this word unless the action
  // writes another.
  command = std::string(chosen->word);
  VsoKeyCall call{helps, state, command, display_command, graphics_type, continue_loop};
  chosen->action(call, status);
  switch (chosen->next.kind) {
    case VsoNext::word:
      command = std::string(chosen->next.word);
      // EXCHANGE is offered for a result in the memory: with none made,
      // it would swap the data with undefined memory.
      if (command == "EXCHANGE" && !state.memory.defined) command = std::string(chosen->word);
      break;
    case VsoNext::display:
      // Read after the action, so a display command it has just set counts already.
      command = display_command;
      break;
    case VsoNext::unchanged:
    case VsoNext::by_action:
      break;
  }
}
