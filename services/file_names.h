// File names and paths.
#pragma once

#include <string>
#include <string_view>

// Translates a path beginning with "~" (the running user's home, or
// "~user"); result 0 done, 1 no such user, 2 no room.
void io_trans_path(std::string_view input_path, int& result, std::string& output_path,
                   int& status);
