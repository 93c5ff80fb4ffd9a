// The help text of the multiple 1-D fitting interface.
#pragma once

// In a message box (`gui`) or on the terminal.
void vso_gui_kofthelp(bool gui, int& status);
