// Text pager: long texts are shown a page at a time.
#pragma once

#include <string>
#include <string_view>

#include "services/line_input.h"

// Shows the lines a page at a time: after each page a prompt with the
// percentage shown waits for one key (B U C E F D H ? N Q S, the up and down
// arrows, a line number, ">" and "<" to search). With paging off, a page
// length of 0, input from a macro or the command stream, or standard input
// not a terminal, the text runs to its end.
void io_text(io_lines lines, int& status);

// Finds `search` (its used part) in lines 1..num_lines of `lines` from
// start_line and start_column, forwards or backwards, wrapping around after
// the last (first) line when `wrap`; the case is ignored unless
// `case_sensitive`. An occurrence lies within a line's used length. Gives
// the line and the column of its first character. Refuses an empty `lines`
// with 10001, num_lines or start_line out of range with 10005.
void io_search_token(io_lines lines, int num_lines, std::string_view search, int start_line,
                     int start_column, bool forward, bool wrap, bool case_sensitive, bool& found,
                     int& line_found, int& column_found, int& status);
