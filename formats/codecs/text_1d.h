// 1-D data in plain text files.
#pragma once

#include <string>

// The unit of the text file of "1-D ASCII FREE FORMAT" input.
inline constexpr int fio_free_format_unit = 8;

// Writes "Sample of start of the input file:" and the first six lines of the
// text file open on `unit` (fewer when it ends), then rewinds it.
void fio_show_text_start(int unit, int& status);

// Reads past `lines` lines of the file on `unit`; an end of the file met
// stays in the status.
void fio_skip_text_lines(int unit, int lines, int& status);

// Where the numbers of a line are: lines and characters passed over (the
// lines already read past), the number of lines to read, the columns of
// the X values (0: the point numbers) and of the Y values, counted from 1.
struct FioTextColumns {
  int lines_ignored = 0;
  int characters_ignored = 0;
  int wanted = 0;
  int x_column = 1, y_column = 2;
};

// Reads up to `wanted` lines of the file on `unit`, one point a line that
// is not blank, into x_values and y_values (a number missing or not
// converted is 0.0, with a line naming it), says how many were found when
// fewer, and closes the unit. A file whose lines hold no column asked for,
// or whose last line has no line end (cut short), is refused with a
// warning: false, the arrays and xnumdat as they were.
bool fio_read_text_columns(int unit, const FioTextColumns& c, int& xnumdat, float* x_values,
                           float* y_values, int& status);

// Reads the first number of each line of the named file (no questions) into
// values[0 ..], at most max_values lines. A line without a number warns and
// leaves its value; a number that does not convert warns. retstat 0 after
// the read, non-zero when the file did not open. max_values below 1 gives
// 180001.
void fio_in_1dascii(const std::string& file_name, int max_values, int& retstat,
                    int& num_values, float* values, int& status);
