// 1-D data in plain text files.
#pragma once

#include <string>

// Reads the first number of each line of the named file (no questions) into
// values[0 ..], at most max_values lines. A line without a number warns and
// leaves its value; a number that does not convert warns. retstat 0 after
// the read, non-zero when the file did not open. max_values below 1 gives
// 180001.
void fio_in_1dascii(const std::string& file_name, int max_values, int& retstat,
                    int& num_values, float* values, int& status);
