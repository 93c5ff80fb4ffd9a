// Text files on numbered units (1 to 99): open and line read.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

inline constexpr int io_max_unit = 99;

// The longest line io_read_file returns; the rest of a longer line is lost.
// Reading stops there: the rest is passed over only by the next read.
inline constexpr std::size_t io_max_line_length = 4u << 20;

// Opens the named file on `unit`. Modes "READ" and "UPDATE" open an existing
// file only ("READ" a regular file only, with a warning for anything else);
// "DIRECT" writes in place as the file goes (logs, macros being recorded);
// any other mode writes a new file that replaces the old one only when it
// is closed whole (a FIFO or a directory refused, a character device
// written directly). Nothing waits on a FIFO. With may_ask the name is
// asked for first and asked again after a failure. Result 0 opened, 1 not.
void io_open_asciifile(bool may_ask, std::string_view mode, int unit, std::string& file_name,
                       int& result, int& status);

// io_open_asciifile without the question: the given name, once.
void io_open_named_asciifile(std::string_view mode, int unit, std::string& file_name, int& result,
                             int& status);

// Reads the next line of the file on `unit`; at the end the status becomes
// 11001, on a read error 11011, and the line is blank.
void io_read_file(int unit, std::string& line, int& status);

// True when the last line io_read_file gave from `unit` was cut at the
// longest line (no text file that a reader expects holds one).
bool io_line_was_cut(int unit);

// The stream open on a unit, or nullptr.
std::FILE* io_unit_file(int unit);

// Closes the file on a unit; a file being replaced then takes the old one's
// place, unless a write failed, when it is removed and the old file stays.
// False when anything written is lost; a unit not open is left alone.
bool io_close_unit(int unit);

// Closes the file on a unit, keeping the old file and removing the new one.
void io_abandon_unit(int unit);

// Opens a file for reading only when it is a regular file: a FIFO would
// hold the open (and every read) waiting for a writer, a device such as
// /dev/zero may never end. Returns the descriptor (blocking reads), or -1;
// `not_regular` tells that the file exists but is no regular file.
int io_open_regular_file(const std::string& name, bool& not_regular);

// io_open_regular_file as a stream in fopen mode `mode` ("r" or "rb").
std::FILE* io_open_regular_stream(const std::string& name, const char* mode, bool& not_regular);
