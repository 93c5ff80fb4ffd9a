// The two top-level interfaces: the GUI top menu and the keyboard loop.
#pragma once

#include <string_view>

#include "shell/shell_state.h"

// The GUI top menu "VENSO: SCIENTIFIC INTERFACES"; returns when the user
// exits. state.gui is TRUE when it is the top-level interface, FALSE when the
// keyboard loop called it (its exit item is then "EXIT MENU").
void vso_gui(VsoShellState& state, int& status);

// Shows the help text of the GUI top menu: in a message window when
// `graphics`, else paged on the terminal.
void vso_guihelp(bool graphics, int& status);

// The keyboard command loop; returns when the user exits. state.gui is TRUE
// when the GUI top menu called it (the exit then needs no confirmation).
void vso_keyboard(VsoShellState& state, int& status);

// Stops a running macro or the command stream (io_stop_input) and a running
// file sequence after a bad status or a refused command, each with its line
// between two rules of WARNING: their later lines were written for a run in
// which the command worked. Nothing for what does not run.
void vso_stop_running_input(std::string_view macro_line, std::string_view stream_line,
                            std::string_view sequence_line);

// vso_stop_running_input with the lines of a bad status.
void vso_stop_on_bad_status();


// Sets the `gui` flag of the shell state for the length of one nested call
// of the other interface and gives the caller its own value back afterwards.
class VsoGuiFlagFor {
 public:
  VsoGuiFlagFor(bool& gui, bool value) : gui_(gui), saved_(gui) { gui_ = value; }
  ~VsoGuiFlagFor() { gui_ = saved_; }
  VsoGuiFlagFor(const VsoGuiFlagFor&) = delete;
  VsoGuiFlagFor& operator=(const VsoGuiFlagFor&) = delete;

 private:
  bool& gui_;
  bool saved_;
};
