// The two top-level interfaces: the GUI top menu and the keyboard loop.
#pragma once

#include "shell/shell_state.h"

// The GUI top menu "VENSO: SCIENTIFIC INTERFACES"; returns when the user exits.
void vso_gui(VsoShellState& state, int& status);

// The keyboard command loop; returns when the user exits.
void vso_keyboard(VsoShellState& state, int& status);
