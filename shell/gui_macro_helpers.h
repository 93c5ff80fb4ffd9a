// The GUI helpers of the macros / log file menu: recording and running
// macros, a macro run over a file series, the log file, and their help.
#pragma once

#include <string>

// The help text of the macros / log file menu: in a message window with
// `graphics`, else paged on the terminal.
void vso_gui_macroshelp(bool graphics, int& status);

// "CREATE MACRO": confirms or selects the file (the given name proposed),
// returns the name used and starts recording into it.
void vso_open_outmacro(std::string& file_name, int& status);

// "OPEN LOG FILE": asks for the log file (default "venso.log") and opens it.
void vso_open_log(int& status);

// "RUN MACRO": selects the macro file (the given name proposed) and starts
// its replay.
void vso_open_inmacro(std::string& file_name, int& status);

// "RUN SEQUENCE": selects the macro and the file series and starts the run
// over it, or goes on with its next file while a run is in progress.
void vso_gui_sequence(std::string& macro_name, int& status);
