// Line input: every line of input comes through io_read, from the terminal
// (with the line editor), a replayed macro, or standard input.
#pragma once

#include <span>
#include <string>
#include <string_view>

using io_lines = std::span<const std::string>;

// Reads one line into io_dbinteractive, showing the prompt lines first.
// Two backslashes starting a line, or the escape key, give the user escape. At
// the end of standard input (not a terminal) the status is the user escape
// and io_dbdb.end_of_input becomes true; every later read answers the same
// at once, so no caller can loop on empty lines.
void io_read(int input_kind, io_lines prompt, int& status);

// Gives the line read last back, whole, to the next question: for a window
// that takes only its own words and leaves any other line to what follows.
void io_unread_line();

// The next token of the current line (a new line is read when needed).
void io_input_token(bool translate, int input_kind, io_lines prompt, int& end_position,
                    std::string& token, int& status);

// The rest of the current line (a new line is read when needed).
void io_input_line(bool translate, int input_kind, io_lines prompt, int& length,
                   std::string& line, int& status);

// Lays out a prompt with its range and default text on up to three lines.
void io_outprompt(bool colon_own_line, bool range_given, bool default_given,
                  std::string_view prompt, std::string_view range, std::string_view default_text,
                  int input_kind, int& num_lines, std::string lines[3], int& status);

// One key press from the terminal (256 characters, blank padded); count is
// the number of bytes read, left as it was when standard input is not a
// terminal (then nothing is read).
std::string io_input_key(int& count, int& status);

// Operating-system form of the key read: one read of up to `size` bytes in
// single-key mode.
void io_input_keyc(int& count, char* buffer, int size);

// Runs the line editor with the prompt on `buffer` (`size` bytes, holding
// `length` characters): the escape key gives the user escape, the end of the
// input the user escape with io_dbdb.end_of_input set.
void io_readc(const char* prompt, int& length, char* buffer, int size, int& status);

// Position of the first character that is neither blank nor TAB, -1 if none.
int io_start(std::string_view text);
