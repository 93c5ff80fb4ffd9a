// Helpers shared by the libFuzzer targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the bytes to this process's scratch file (created once, replaced on
// every call) and returns its name; readers under test open it by name.
const std::string& fuzz_write_file(const std::uint8_t* data, std::size_t size);

// Makes standard input a pipe holding `answers` (then its end), so that a
// reader's questions take these answers and never wait for a terminal.
void fuzz_feed_stdin(const std::string& answers);
