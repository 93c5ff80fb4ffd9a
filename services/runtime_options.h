// Run-time command-line options: typed variables, a start-up macro, or
// command input from standard input.
#pragma once

#include <string>
#include <vector>

// The program name and its arguments, as given to main.
void io_set_args(int argc, char** argv);

// Slot 1 the program name, slot k + 1 argument k, each cut to `length`
// characters; `count` is the number of arguments plus one.
void io_getargs(int max_slots, int length, int& count, std::vector<std::string>& args,
                int& status);

// Applies the run-time options.
void io_mset_options(int& status);
