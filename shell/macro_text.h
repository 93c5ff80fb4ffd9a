// Helpers of the commands that run inside macros: comment lines written to
// the macro being recorded, multi-line texts ended by the user escape, and
// whether the graphics window is there to show anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Writes the line to the output macro while one is being recorded.
void vso_record_macro_line(std::string_view line);

// Reads up to `max_lines` lines with the prompt "TEXT" (translated, case
// kept) until the user escape, which is not a line. Returns whether the
// escape ended the text; the status is good afterwards whatever ended it.
// While recording, the escape line "\\" is written only when an escape
// ended the text, so that a replay ends it at the same place and nothing
// else reads a spare one.
bool vso_read_text_lines(int max_lines, std::string_view help_line,
                         std::vector<std::string>& lines, int& status);

