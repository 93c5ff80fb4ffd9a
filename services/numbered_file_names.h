// Numbered file series (run_001.tif, run_002.tif, ...): deducing a series
// from its first and last names, building the name of one member, and
// stepping from a name to its neighbour.
//
// A member's name is prefix, number, postfix and extension. The postfix is
// what lies between the number and the first "." after it; the extension
// runs from that "." to the end, the "." included. With a fixed width the
// number is written with leading zeros to its number of digits.
#pragma once

#include <string>
#include <string_view>

// Deduces the series whose first and last files are named `first_name` and
// `last_name`. Identical names give a series of one file (numbers 1, no
// digits, prefix the name before its first "."). Result 0 deduced; -1 a name
// is blank, a name has no number part, or a number part is no integer.
void io_filesequence(std::string_view first_name, std::string_view last_name, int& result,
                     int& start, int& end, int& step, std::string& prefix, bool& variable_width,
                     int& num_digits, std::string& postfix, std::string& extension, int& status);

// Builds prefix, number and postfix into one name (a caller adds the
// extension). With a fixed width of 0 digits the name has no number; a number
// needing more than num_digits characters gives result -1 and leaves the name
// unchanged. A fixed width with num_digits below 0 gives 10017.
void io_filename(std::string_view prefix, int number, bool fixed_width, int num_digits,
                 std::string_view postfix, int& result, std::string& file_name, int& status);

// The name with its number (the last run of digits of the base name that
// does not begin it) changed by `increment`, leading zeros kept. Existence
// modes 1 and 2: the new file must exist; 4: it must not. Result 0 built; 2
// the base name is shorter than 2 characters; 3 no number in it; 4 the number
// is no integer or leaves the integer range; 7 the existence test failed (the
// name is built all the same).
void io_newfilename(std::string_view file_name, int increment, int existence_mode, int& result,
                    std::string& new_file_name, int& status);
