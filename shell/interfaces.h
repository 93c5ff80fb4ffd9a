// The two top-level interfaces: the GUI top menu and the keyboard loop.
#pragma once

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
