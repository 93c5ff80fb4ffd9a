// Text files on numbered units (1 to 99): open and line read.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

inline constexpr int io_max_unit = 99;

// Opens the named file on `unit`. Modes "READ" and "UPDATE" open an existing
// file only; any other mode creates or replaces. With may_ask the name is
// asked for first and asked again after a failure. Result 0 opened, 1 not.
void io_open_asciifile(bool may_ask, std::string_view mode, int unit, std::string& file_name,
                       int& result, int& status);

// Reads the next line of the file on `unit`; at the end or on a failure the
// status becomes 11001 and the line is blank.
void io_read_file(int unit, std::string& line, int& status);

// The stream open on a unit, or nullptr.
std::FILE* io_unit_file(int unit);

// Closes the file on a unit; a unit not open is left alone.
void io_close_unit(int unit);

// Opens a file for reading only when it is a regular file: a FIFO would
// hold the open (and every read) waiting for a writer, a device such as
// /dev/zero may never end. Returns the descriptor (blocking reads), or -1;
// `not_regular` tells that the file exists but is no regular file.
int io_open_regular_file(const std::string& name, bool& not_regular);
