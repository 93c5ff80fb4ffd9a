// The keyboard command table: 135 command words with their one-line helps,
// what each command needs before it can run, the word offered after it and
// the action that carries it out. The table is in the order "?" lists it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "services/line_input.h"
#include "shell/shell_state.h"

// Needs of a command, the precondition classes of the keyboard loop.
enum VsoNeed : int {
  vso_need_none = 0,
  vso_need_data = 1,           // current data defined
  vso_need_memory = 2,         // memory data defined
  vso_need_memory_roi = 3,     // ROI inside the memory's defined size
  vso_need_memory_arrays = 4,  // memory arrays allocated
  vso_need_graphics = 5,       // graphics on
  vso_need_variances = 6,      // variance arrays allocated
};

// What one command works on: the shell state and the keyboard loop's texts.
struct VsoKeyCall {
  io_lines helps;  // the one-line helps, for "?"
  VsoShellState& state;
  std::string& command;          // the word chosen; the next default on return
  std::string& display_command;  // the last display command
  std::string& graphics_type;    // what was drawn last
  bool& continue_loop;           // set FALSE by a confirmed exit
};

using VsoKeyAction = void (*)(VsoKeyCall& call, int& status);

// The word offered after a command.
enum class VsoNext {
  word,       // the word given
  display,    // the last display command
  unchanged,  // the command itself
  by_action,  // the action chooses
};

struct VsoNextDefault {
  VsoNext kind;
  std::string_view word;
};

struct VsoKeyCommand {
  std::string_view word;
  std::string_view help;
  std::array<VsoNeed, 4> needs;  // tested in this order; vso_need_none ends the list
  VsoNextDefault next;
  VsoKeyAction action;
};

inline constexpr int vso_num_commands = 135;

extern const std::array<VsoKeyCommand, vso_num_commands> vso_key_commands;

// The words and the helps as texts, in table order, for the menu routine.
const std::array<std::string, vso_num_commands>& vso_key_words();
const std::array<std::string, vso_num_commands>& vso_key_helps();
