// Numbered series of image files: the definition a user makes by choosing
// the first and the last file, and the naming rule every series command
// builds the further names by.
#pragma once

#include <string>
#include <vector>

#include "services/data_set.h"

// A series as the user defined it. Each command keeps its own for the run,
// so the increment of its last run is offered again.
struct VsoSeriesDefinition {
  int result = -2;  // 0 defined; -1 no sequence deduced; -2 no first file input
  std::string first_file, last_file;  // as chosen, with their directory paths
  std::string prefix;                 // before the number, directory included
  int start = 0, end = 0;
  bool variable_width = false;  // numbers written without leading zeros
  int num_digits = 0;           // fixed width; 0 without a number
  std::string postfix, extension;
  int increment = 1;  // its sign follows the direction from start to end
};

// Lets the user choose the first file (read into `current` and shown, until
// "FILE O.K." is answered YES) and the last one, deduces the sequence and,
// with ask_increment, asks "FILE INCREMENT" from 1 to the number of files;
// a descending series steps down by the answer. The region of `current` is
// set to the whole image after every input.
void vso_def_fs(bool ask_increment, VsoSeriesDefinition& series, VsoDataSet& current, int& status);

// The series of a command whose result holds one row per file: defined as
// by vso_def_fs with the increment asked (the first file's image in
// `current`, marked defined), then refused with a warning box when it has
// more files than the arrays have rows, before any file is worked on. The
// number of files, or 0 when there is no series to work on.
int vso_def_fs_rows(VsoSeriesDefinition& series, VsoDataSet& current, int& status);

// The text after the number of every name: postfix and extension.
std::string vso_fs_postfix(const VsoSeriesDefinition& series);

// Files in the series, the first one included: (end - start) / increment + 1.
int vso_fs_count(const VsoSeriesDefinition& series);

// File number of member k (0 the first file).
int vso_fs_number(const VsoSeriesDefinition& series, int k);

// The name of the file numbered `number`; empty when the number does not
// fit the fixed width.
std::string vso_fs_name(const VsoSeriesDefinition& series, int number, int& status);

// "first to last": the two chosen names without their directories.
std::string vso_fs_title(const VsoSeriesDefinition& series, int& status);

// Clears the graphics page, when there is a window to clear.
void vso_fs_clear(int& status);

// A background image of the current data's size, chosen in the file
// selection tool starting from `file` (the name kept), shown when a window
// is open and confirmed with "FILE O.K."; read into `background` (rows of
// xmaxdat). False, with the status good, when none was read or it is of
// another size (each with its warning box).
bool vso_fs_input_background(std::string& file, const VsoDataSet& current,
                             std::vector<float>& background, int& status);
