#include "shell/interfaces.h"

#include "services/status.h"

// PENDING: the GUI top menu and the keyboard command loop are not built yet;
// both return at once as after a confirmed exit.
void vso_gui(VsoShellState&, int& status) { st_bad("Subroutine VSO_GUI V0.9", status); }

void vso_keyboard(VsoShellState&, int& status) { st_bad("Subroutine VSO_KEYBOARD V0.9", status); }
