// Terminal line editor: one line edited in raw mode with cursor movement,
// insertion, deletion, transposition and TAB file-name completion; the
// escape key abandons the line. There is no history: the up and down arrows
// only answer with a word. When standard input is not a terminal the line is
// read plainly.
#pragma once

#include <string>

// Results of io_readlinec.
inline constexpr int io_editor_return = -1;  // ended by Return
inline constexpr int io_editor_escape = 0;   // abandoned with the escape key
inline constexpr int io_editor_ended = 1;    // no more input (end of file, terminal gone)

// The most characters a line holds.
inline constexpr int io_editor_max_line = 256;

// Edits the line in `buffer` (`size` bytes, starting with `length`
// characters) after showing `prompt`. The line holds at most
// min(size - 1, 256) characters and is followed by a zero byte on return;
// `length` receives its length. Returns one of the results above.
int io_readlinec(const char* prompt, int size, int& length, char* buffer);

// Reads one line of standard input without prompt or editing, cut to
// min(size - 1, 256) characters (the rest of a longer line is dropped).
// Returns io_editor_return, or io_editor_ended at the end of the input.
int io_read_stdin_linec(int size, int& length, char* buffer);

// Removes the character before the cursor and redraws the rest of the line.
void DeletePreviousCharacter(int& cursor, int& length, char* buffer);

// Completes the file name being typed at the end of the line; the line does
// not grow past `max_line` characters (the bell rings instead). Returns 0
// when the line cannot be read as a path or its directory cannot be opened.
int CompleteFileName(const char* prompt, int max_line, int& cursor, int& length, char* buffer);

// Splits the line into a directory (ending in "/") and a file-name prefix,
// translating "~" and "~user" through the user database (appending "/" to
// the line after a bare "~user"). Returns 0 for a user the database does
// not know, or when the "/" does not fit within `max_line`.
int TreatPathAndFileName(int max_line, int& length, int& cursor, char* buffer,
                         std::string& directory, std::string& prefix);

// Lists the entries of `directory` that begin with `prefix`, in rows of 80
// columns, asking first when there are more than 60; then shows the prompt
// and the line again.
void ListFiles(const char* prompt, const char* buffer, int length, int matches,
               const std::string& directory, const std::string& prefix);

// Sort order of the listing: first characters as signed bytes, then the
// whole names byte by byte.
int CompareStrings(const char* a, const char* b);
