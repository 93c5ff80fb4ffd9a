// The interactive file selection tool.
#pragma once

#include <string>

#include "services/line_input.h"

// Mode 1 chooses an existing file to read, 3 a file to write. Result 0 a
// file was chosen (its name in file_name), 1 "CANCEL", 2 the tool gave up.
void gs_fileselection(io_lines title, io_lines help, int mode, int flag, int& result,
                      std::string& file_name, int& status);
