// Helpers shared by the libFuzzer targets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Writes the bytes to this process's scratch file (created once, replaced on
// every call) and returns its name; readers under test open it by name.
const std::string& fuzz_write_file(const std::uint8_t* data, std::size_t size);

// Makes standard input a pipe holding `answers` (then its end), so that a
// reader's questions take these answers and never wait for a terminal.
void fuzz_feed_stdin(const std::string& answers);

// A value no text reader makes from the numbers it reads (a NaN with a
// payload of its own), laid in the arrays before a read.
float fuzz_sentinel();
void fuzz_fill_sentinel(float* values, std::size_t n);

// Traps when one of the first n values still holds the sentinel after a
// successful read: an earlier value passed off as read. A text that spells
// out a NaN's payload ("nan(...)") may make the pattern and is let be.
void fuzz_check_no_sentinel(const float* values, std::size_t n, const std::uint8_t* data,
                            std::size_t size);

// The formats a series may be read in, as its first file's format is named:
// a target's first byte picks one.
extern const std::array<const char*, 18> fuzz_series_formats;
