// Numbered series of image files: the definition a user makes by choosing
// the first and the last file, and the naming rule every series command
// builds the further names by.
#pragma once

#include <string>
#include <string_view>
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
  // The first file's format: later members the recognition cannot tell
  // without asking are read in it.
  std::string format;
  // The first file's whole image size (before an input region or
  // re-binning), which every member must have; 0 x 0 when not known.
  int image_x = 0, image_y = 0;
};

// Lets the user choose the first file (read into `current` and shown, until
// "FILE O.K." is answered YES) and the last one, deduces the sequence and,
// with ask_increment, asks "FILE INCREMENT" from 1 to the number of files;
// a descending series steps down by the answer. The region of `current` is
// set to the whole image after every input. A series of more files than
// an int counts is refused ("no sequence").
void vso_def_fs(bool ask_increment, VsoSeriesDefinition& series, VsoDataSet& current, int& status);

// The series of a command whose result holds one row per file: defined as
// by vso_def_fs with the increment asked (the first file's image in
// `current`, marked defined), then refused by vso_fs_rows_fit before any
// file is worked on. The number of files, or 0 when there is no series to
// work on.
int vso_def_fs_rows(VsoSeriesDefinition& series, VsoDataSet& current, int& status);

// False, after a warning box naming the -dim that holds them, when `files`
// rows are more than the arrays of `current` have.
bool vso_fs_rows_fit(int files, const VsoDataSet& current, int& status);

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

// The title of a result made from `used` of the series' files: "first to
// last" when every file was used, else "first to last, used of n", so that
// a count short of the series travels with it.
std::string vso_fs_result_title(const VsoSeriesDefinition& series, int used, int& status);

// The output name of a member: the extension of its own name (never of a
// directory) replaced by `extension` (given with or without its "."); a
// member whose number lies in that extension keeps it, the extension added
// after it (frame.0001 gives frame.0001.int).
std::string vso_fs_output_name(const VsoSeriesDefinition& series, std::string_view member,
                               std::string_view extension);

// Before a loop that saves one file per member: true, after a warning box,
// when an output would be a member of the series or another member's
// output. Names are compared as files: an output that exists (a link, a
// name spelt otherwise on a file system that ignores case) is the file it
// resolves to, by device and inode.
bool vso_fs_outputs_collide(const VsoSeriesDefinition& series, std::string_view extension,
                            int& status);

// Why a member that exists could not be read: "permission denied" for an
// access error EACCES (another error in the system's words), "not a TIFF
// file" (the format's own word) when its first bytes `head` lack the mark of
// the series' `format`, or name another format's, and "damaged or cut
// short" for a file of the format that the reader still refused.
std::string vso_fs_read_failure(int access_error, std::string_view head, std::string_view format);

// A work image for the members of a series of nx x ny images: one column
// and one row larger, so that a larger member shows as one and is left out
// like a smaller one. It has no variances (they would land in the program
// arrays with the work image's row length); `set` is a data set over it.
struct VsoSeriesWork {
  std::vector<float> data, x_axis, y_axis;
  VsoDataSet set;
};

// False when there is no memory for it.
bool vso_fs_work_image(int nx, int ny, VsoSeriesWork& work);

// One pass of a command through the members of a series, with what every
// series loop says and how it stops: the number of files before the loop,
// "file k of n" with each file, the files skipped with their reasons; a bad
// file reported and passed over, with no box waiting for a click; and the
// end of the pass after 100 files in a row that are not found. A member is
// judged against the first file alone: a refused one changes nothing the
// next is judged by.
class VsoSeriesRun {
 public:
  VsoSeriesRun(const VsoSeriesDefinition& series, int& status);
  int count() const { return count_; }
  // The name of member k (0 the first file, as chosen); empty when the
  // number does not fit the fixed width.
  std::string name(int k, int& status) const;
  // Reads member k by name into the arrays of `into` (with its declared
  // size; its sizes, axes, texts and pixel sizes replaced when read, its
  // defined flag whether it was read): true when it was read and, for
  // want_x and want_y above 0, is of that size (want_y below 0: at least
  // -want_y rows) with the first file's whole image size. Otherwise the
  // member is skipped with the reason.
  bool read(int k, VsoDataSet& into, int want_x, int want_y, int& status);
  // Member k left out by the command, with the reason.
  void skip(int k, std::string_view why, int& status);
  // The line of the first file, read before the pass by the definition of
  // the series, so that every member has its line.
  void first_input(int& status);
  // False once the pass has ended early.
  bool going() const { return going_; }
  // The members neither skipped nor left untried by an early end.
  int used() const { return count_ - static_cast<int>(skips_.size()) - untried_; }
  // The closing lines: the count of files read, of files skipped and the
  // names skipped with their reasons, and of files not tried.
  void finish(int& status);

 private:
  struct Skipped {
    int k;
    std::string why;
  };
  const VsoSeriesDefinition& series_;
  int count_ = 0;
  int untried_ = 0;
  int missing_in_a_row_ = 0;
  std::string first_missing_;
  std::vector<Skipped> skips_;
  bool going_ = true;
  std::string where(int k) const;
};

// Clears the graphics page, when there is a window to clear.
void vso_fs_clear(int& status);

// A background image of the current data's size, chosen in the file
// selection tool starting from `file` (the name kept), shown when a window
// is open and confirmed with "FILE O.K."; read into `background` (rows of
// xmaxdat). False, with the status good, when none was read or it is of
// another size (each with its warning box).
bool vso_fs_input_background(std::string& file, const VsoDataSet& current,
                             std::vector<float>& background, int& status);
