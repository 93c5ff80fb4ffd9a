// Output files written whole or not at all: a new file is written beside
// the one it replaces and renamed over it only once every byte is on the
// disc, so a full disc or a failed write leaves the old file as it was.
//
// Opening never blocks: a FIFO or a directory is refused, a character
// device (/dev/null, a terminal) is written directly.
#pragma once

#include <cstdio>
#include <string>

struct IoReplacement {
  std::string target;     // the file replaced (the file a link points at)
  std::string temporary;  // the new file beside it; empty when written directly
  bool direct = false;    // a character device, written in place
};

// Opens `name` for writing (blocking writes once open). Returns the
// descriptor, or -1 with the system's reason in `reason`; `not_regular`
// tells that the name exists as something other than a regular file or a
// character device.
int io_open_replacement(const std::string& name, IoReplacement& replacement, bool& not_regular,
                        std::string& reason);

// As io_open_replacement, as a stream in fopen mode `mode` ("w" or "wb").
std::FILE* io_open_replacement_stream(const std::string& name, const char* mode,
                                      IoReplacement& replacement, bool& not_regular,
                                      std::string& reason);

// Flushes the stream to the disc and closes it, then renames the new file
// over the target when `whole` and every step succeeded; otherwise removes
// the new file. True when the target now holds the whole output.
bool io_close_replacement_stream(std::FILE* file, IoReplacement& replacement, bool whole);

// The same for a descriptor from io_open_replacement.
bool io_close_replacement(int fd, IoReplacement& replacement, bool whole);

// The warning for a name that is no regular file, cut to 80 characters.
std::string io_not_regular_text(const std::string& name);
