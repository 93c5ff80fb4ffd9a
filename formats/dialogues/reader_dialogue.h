// The name questions the readers' dialogues share: the keyboard road's name
// prompt with its open loop, on the input stream or on any stream.
#pragma once

#include <string>
#include <string_view>

#include "services/line_input.h"

// Asks for the file name (the current one the default) and opens it on the
// input stream in `mode`, writing `retry` and asking again while the name
// cannot be translated or the file cannot be found or read. Returns 0 when
// open; -1 after an escape or another bad status (left in the status); else
// the stream layer's open result (the stream is then not this reader's).
int fio_ask_open_input(std::string_view prompt, io_lines help, std::string_view retry,
                       std::string_view mode, std::string& file_name, int& status);

// The open of a reader's file in `mode`: on the GUI road the given name once
// (the open result), on the keyboard road fio_ask_open_input with the prompt,
// its one help line and the retry message.
int fio_open_reader_file(bool gui, std::string_view prompt, const std::string& help,
                         std::string_view retry, std::string_view mode, std::string& file_name,
                         int& status);

// Opens a file, asking for its name with `ask` until it opens or the user
// escapes (result 1, escape left in the status). Without `ask` one attempt,
// fio_open_named_file.
void fio_openfile(bool ask, std::string_view mode, std::string& file_name, int& result,
                  int& stream_id, int& status);
