// The "INPUT" and "OUTPUT" buttons of the graphical interfaces: a file
// chosen with the file selection tool (or given, or the next of a numbered
// sequence), its format recognised and read; the output format chosen from
// a menu and its writer called on the region of interest. The name the
// output proposes from, after a series command too, is in output_names.h.
#pragma once

#include <string>

#include "formats/codecs/image_view.h"
#include "formats/codecs/output_names.h"
#include "services/data_set.h"
#include "services/line_input.h"

// The file step of a given name read as it stands, with no dialogue.
inline constexpr int fio_given_file = -2147483647;

// While one lives, a given name (fio_given_file) whose format the
// recognition cannot tell without its menu is read in `format`: the later
// members of a series, whose format was asked once, for the first.
class FioSeriesFormat {
 public:
  explicit FioSeriesFormat(std::string format);
  ~FioSeriesFormat();
  FioSeriesFormat(const FioSeriesFormat&) = delete;
  FioSeriesFormat& operator=(const FioSeriesFormat&) = delete;

 private:
  std::string outer_;
};

// The format the last image input was read in (empty before the first).
std::string fio_input_format();

// The whole size of the image the last input read, before an input region
// or re-binning chose a part of it (0 x 0 before the first input).
void fio_input_image_size(int& width, int& height);

// Reads an image into the data set. file_step 0: the file selection tool
// (prompt lines at its top); fio_given_file: the named file; any other n:
// the file n numbers on in the sequence of the named file, in the format of
// the last input (only after a successful input). On success the set takes
// the image's size, texts and pixel sizes and is defined, file_name is the
// name read, the geometry over-rides are applied, the image display region
// covers the image and the image input keys are set. A cancel or a refusal
// before reading changes nothing; the readers refuse a file before they
// store any of it, and a read that failed part-way through the pixels of a
// set defined on entry leaves it undefined, saying so.
void fio_gui_input(io_lines prompt, int file_step, std::string& file_name, VsoDataSet& set,
                   int& status);

// fio_gui_input for a caller that sets the defined flag itself: true when
// an image was read. The flag is left as it was, and a read that failed
// part-way is not announced (the caller tells it from the values).
bool fio_gui_read(io_lines prompt, int file_step, std::string& file_name, VsoDataSet& set,
                  int& status);

// An empty, undefined data set over scratch arrays of xmaxdat x ymaxdat
// values (no variances), for a read whose result is not the current data.
VsoDataSet fio_scratch_set(int xmaxdat, int ymaxdat, float* x_axis, float* y_axis, float* data);

// The "FILE FORMAT" menu of the output formats; the chosen button's text.
// "CANCEL" sets the user escape.
void fio_inp_output(std::string& format, int& status);

// "OUTPUT": the format menu, then the writer on the set's region of
// interest.
// "CANCEL" writes nothing and leaves the status good.
void fio_gui_output(const std::string& file_name, const VsoDataSet& set, int& status);

// The writer of a named output format ("2-D ASCII", "TIFF 16 BIT", ...);
// `automatic` writes without questions where the writer can. retstat 0
// done, 1 the file could not be opened, 2 an error during output (each
// shown in a warning box). A name of no writer writes nothing.
void fio_gui_out(const std::string& input_file, const std::string& format, bool automatic,
                 const FioWriteView& view, std::string& output_file, int& retstat, int& status);
