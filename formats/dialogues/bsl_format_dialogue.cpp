// The questions and remembered choices of "BSL FORMAT" input and output:
// the header file, the data-set and image, the output names.
#include "formats/codecs/bsl_format.h"

#include <cstdio>
#include <string>
#include <vector>

#include "formats/codecs/fixed_fields.h"
#include "formats/dialogues/format_readers.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/output_names.h"
#include "formats/dialogues/format_writers.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/codecs/stream_io.h"
#include "gui/file_selection.h"
#include "gui/value_input.h"
#include "maths/region_arithmetic.h"
#include "services/directories.h"
#include "services/file_names.h"
#include "services/macros.h"
#include "services/numbered_file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"

namespace {

using BslState = VsoFormatsKept::BslState;
// The state lives in vso_formats_kept, so the last data-set, image and header name outlast one
// call and serve as the next proposals.
BslState& bsl_state() { return vso_formats_kept().bsl; }

// True when writing the header `name` would replace a file the run read:
// the header itself or the data file numbered after it.
bool bsl_replaces_input(const std::string& name) {
  // The test runs on a status of its own, so a name that cannot be numbered does not disturb the
  // caller. In that case only the header itself is tested.
  std::string data;
  int result = 0, status = st_good_value;
  io_newfilename(name, 1, 0, result, data, status);
  for (const std::string& file : {name, result == 0 ? data : std::string()}) {
    if (file.empty()) continue;
    // io_unread_output_name changes a name that the run has read. It works on a copy here, and a
    // difference afterwards is the answer.
    std::string kept = file;
    io_unread_output_name("", kept);
    if (kept != file) return true;
  }
  return false;
}

// The header name a Return takes: the remembered one unless it or its data
// file was read by the run, then the first "Ann000" of the same letter and
// extension (nn from 99 down) that keeps both.
void bsl_unread_header(std::string& name) {
  // For example "run/B05000.BSL" gives own 4, letter "B" and tail ".BSL", so the first name tried
  // is "run/B99000.BSL", then "run/B98000.BSL". An empty name starts at "A99000.BSL". If all 99
  // are refused, the name stays as it was.
  if (!bsl_replaces_input(name)) return;
  const std::size_t slash = name.rfind('/');
  const std::size_t own = slash == std::string::npos ? 0 : slash + 1;
  // The search starts after the last slash, so a dot in a directory name is not taken for the
  // extension.
  const std::size_t dot = name.find('.', own);
  const std::string letter = name.size() > own ? name.substr(own, 1) : "A";
  const std::string tail = dot == std::string::npos ? ".BSL" : name.substr(dot);
  for (int nn = 99; nn >= 1; --nn) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d000", nn);
    const std::string other = name.substr(0, own) + letter + digits + tail;
    if (!bsl_replaces_input(other)) {
      name = other;
      return;
    }
  }
}

// Value is both the proposal and the answer, within 1 to upper. The two input routines take the
// same arguments, so the road only picks which one is called. The caller must look at status
// before using value.
void ask_number(bool gui, const char* prompt, int upper, const char* help_text, int& value,
                int& status) {
  const std::string help[] = {help_text};
  const std::string range[] = {"Enter integer in range"};
  (gui ? gs_inpi : io_inpi)(true, 1, upper, true, prompt, io_lines(help), io_lines(range), value,
                            status);
}

}  // namespace

// Asks for and reads the header, lets the user pick a data-set and an image in it, then opens the
// data file the header names. In retstat, 0 is success, -1 an escape or a header that cannot be
// used, and other values a failure.
void fio_in_bsl(FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_BSL V0.7";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  BslState& s = bsl_state();

  // On the GUI road this name is used as it stands. On the terminal road each turn of the loop
  // replaces it by the translated path.
  std::string path = read.file_name;
  IoRefusedLine refused;
  // An opened file ends the loop. The GUI road leaves after one failed open, as it has no name
  // question here to repeat, while the terminal road asks again for as long as io_retype_name
  // allows.
  while (true) {
    if (!read.gui) {
      const std::string help[] = {"Name of input header file"};
      const std::string errors[] = {"Unacceptable input"};
      io_inpc(true, "INPUT FILE NAME", help, errors, 11, read.file_name, status);
      // An escape is turned into a good status with retstat -1, so that leaving the command is not
      // reported as an error. Any other bad status is left for the caller to see.
      if (status == st_escape_value) {
        status = st_good_value;
        read.retstat = -1;
        return;
      }
      if (status != st_good_value) return void(read.retstat = 1);
      int translated = 0;
      io_trans_path(read.file_name, translated, path, status);
      if (translated != 0) return void(read.retstat = translated);
    }
    // Preset to 1, so an open that returns without setting it counts as failed.
    int opened = 1, stream = 0;
    fio_fileopen(path, "READ_ASCII", opened, stream, status);
    if (status != st_good_value) return void(read.retstat = 1);
    if (opened == 0) break;
    if (!io_retype_name("WARNING: The entered file could not be opened (probably it doesn't exist)",
                        "INPUT FILE NAME", refused, status))
      return void(read.retstat = 1);
    io_write("         (You can enter user escape (\\\\) to exit this command.)", status);
    if (read.gui) return void(read.retstat = opened);
  }

  // The whole header is read into memory and closed before anything is asked. The data file is
  // later read from the same fio_input_stream, so it must be free by then.
  std::vector<FioBslDataSet> sets;
  std::string fault;
  fio_in_bslheader(fio_input_stream, sets, fault, status);
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
  if (!fault.empty()) {
    io_write(fault, status);
    io_write("         (Maybe wrong file type ?)", status);
    return void(read.retstat = -1);
  }
  const int count = static_cast<int>(sets.size());
  // Proposes the data-set after the last one taken and wraps round: with 3 sets, a remembered 2
  // proposes 3, and a remembered 3 proposes 1. This also covers a new file with fewer sets than
  // the last.
  int set_number = s.data_set + 1 > count ? 1 : s.data_set + 1;
  ask_number(read.gui, "DATA-SET (\"MEMORY\") NUMBER", count,
             "Enter number of data-set (\"memory\") to input", set_number, status);
  if (status == st_escape_value) {
    status = st_good_value;
    return void(read.retstat = -1);
  }
  if (status != st_good_value) return void(read.retstat = 1);
  // Kept only after a good answer, so an escape leaves the next proposal unchanged. The number
  // counts from 1, hence the minus one in the index below.
  s.data_set = set_number;
  const FioBslDataSet bsl = sets[set_number - 1];
  // This is a warning only, and the read goes on with the view carrying the limits of the set.
  if (bsl.columns > set.xmaxdat || bsl.rows > set.ymaxdat)
    io_write("WARNING: Internal dimensions are too small to input all of the data", status);
  if (bsl.type != 0 && bsl.type != 3 && bsl.type != 4) {
    io_write("WARNING: File data type not presently supported", status);
    return void(read.retstat = -1);
  }
  // Must come before the image question, whose range of 1 to bsl.images would be empty with no
  // images.
  if (bsl.columns < 1 || bsl.rows < 1 || bsl.images < 1) {
    io_write("WARNING: The header gives no image for this data-set", status);
    return void(read.retstat = -1);
  }
  // The same wrap as for the data-set. The remembered image is not reset when another data-set is
  // chosen: after image 2 of one set, image 3 is proposed in the next if it has that many.
  int image = s.image + 1 > bsl.images ? 1 : s.image + 1;
  ask_number(read.gui, "IMAGE NUMBER", bsl.images,
             "Enter number of image within the data-set (\"memory\") to input", image, status);
  if (status == st_escape_value) {
    status = st_good_value;
    return void(read.retstat = -1);
  }
  if (status != st_good_value) return void(read.retstat = 1);
  s.image = image;

  // The header gives the data file by name alone, so it is looked for in the header's own
  // directory. Nothing is put between the two parts, so the directory must bring its closing
  // slash.
  std::string directory;
  io_dirpath(path, directory, status);
  std::string data_name = (directory + bsl.name).substr(0, 256);
  int opened = 1, stream = 0;
  fio_fileopen(data_name, "READ", opened, stream, status);
  if (status != st_good_value) return void(read.retstat = 1);
  if (opened != 0) {
    io_write("WARNING: Error in opening binary image file:", status);
    io_write("       " + data_name, status);
    return void(read.retstat = opened);
  }
  int result = 0;
  FioImageView view = fio_image_view(set);
  fio_read_bsl_image(fio_input_stream, bsl, image, view, result, status);
  // The view goes back to the set and the file is closed before result is looked at, so the
  // failure returns below leave no file open.
  fio_take_view(view, set);
  fio_fileclosec(fio_input_stream, closed);
  if (result == fio_bsl_short) {
    io_write("WARNING: The data file is shorter than the image it should hold", status);
    return void(read.retstat = 1);
  }
  if (result != 0) {
    io_write("WARNING: The image could not be read from the data file", status);
    return void(read.retstat = 1);
  }
  // A failed close does not spoil an image already read, so it is reported and the input still
  // counts as good.
  if (closed != 0)
    io_write("WARNING: Problem closing file: Return status = " + fio_field_i(closed, 6), status);
  // Coordinates are pixel centres: the first element lies at 0.5, the second at 1.5.
  for (int i = 0; i < set.xnumdat; ++i) set.x_axis[i] = static_cast<float>(i) + 0.5f;
  for (int j = 0; j < set.ynumdat; ++j) set.y_axis[j] = static_cast<float>(j) + 0.5f;
  set.title = data_name;
  set.xlabel = "Columns";
  set.ylabel = "Rows";
  set.zlabel = "Intensity";
  // The variances start out equal to the intensities, as in counting statistics, where the
  // variance of a count is the count itself.
  if (set.variances_exist && set.variances != nullptr)
    ma_rcopy(set.xmaxdat, set.ymaxdat, set.data, 1, 1, set.xnumdat, set.ynumdat, set.xmaxdat,
             set.ymaxdat, set.variances, status);
  read.overload = 1.7e38f;
  read.retstat = 0;
}

// Writes two files, one after the other, on the same unit: the header under the chosen name, then
// the image under the next name of its series. In retstat, 2 means that a write failed, while
// other non-zero values mean a cancel, a bad name or a failed open.
void fio_out_bsl(bool gui, const std::string& input_file, const FioWriteView& view, int& retstat,
                 int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_BSL V0.5";
  if (st_bad(position, status)) return;
  if (fio_bad_region(position, view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm, view.xendelm,
                     view.yendelm, status))
    return;
  BslState& s = bsl_state();
  // Both ends belong to the region, so 101 to 300 is 200 columns.
  const int columns = view.xendelm - view.xstrelm + 1, rows = view.yendelm - view.ystrelm + 1;

  int opened = 1;
  if (!gui) {
    io_write("NOTE: The header file name should be of the form Ann000.XXX, where", status);
    io_write("      A is any capital letter, nn is a number with two digits, and", status);
    io_write("      XXX is a three character file extension.", status);
    // The proposal is settled before the note on existing files, so that the note speaks of the
    // name actually offered.
    bsl_unread_header(s.header_name);
    fio_note_existing_output(s.header_name, status);
    io_open_asciifile(true, "WRITE", fio_unit_bsl, s.header_name, opened, status);
    if (status != st_good_value || opened != 0) return void(retstat = opened != 0 ? opened : 1);
  } else {
    std::string name = input_file.empty() ? std::string() : input_file.substr(0, 1) + "01000";
    io_outfile(false, name, ".bsl", "G99000.bsl", s.header_name, status);
    // Done after io_outfile has built the proposal and before the box shows it. The other way
    // round, the box could offer a file the run has read.
    bsl_unread_header(s.header_name);
    const std::string titles[] = {"NAME OF BSL/OTOKO OUTPUT FILE"};
    const std::string help[] = {"Click on, or enter name of output file"};
    int result = 0;
    gs_fileselection(titles, help, 3, 1, result, s.header_name, status);
    if (status != st_good_value || result == 1 || result == 2) return void(retstat = 1);
    io_open_asciifile(false, "WRITE", fio_unit_bsl, s.header_name, opened, status);
    if (opened != 0) return void(retstat = opened);
  }

  // The data file is the next member of the header's numbered series.
  std::string translated, data_path;
  int result = 0;
  io_newfilename(s.header_name, 1, 0, result, data_path, status);
  // A data name equal to the header's would make the image overwrite the header just written. The
  // header unit is already open at this point and has to be closed before leaving.
  if (result != 0 || data_path == s.header_name) {
    io_write("WARNING: Error creating name of output \"memory\" file, the file name", status);
    io_write("         for header file is not valid.", status);
    io_close_unit(fio_unit_bsl);
    return void(retstat = result != 0 ? result : 1);
  }
  std::string data_name;
  // The header keeps the data name without its directory. fio_in_bsl joins it to the header's
  // directory again, so the two files can be moved together.
  io_nodirpath(data_path, data_name, status);
  int header_written = 0;
  fio_write_bslheader(io_unit_file(fio_unit_bsl), view.title, columns, rows, data_name,
                      header_written, status);
  // Closed whether or not the header was written, because the image is opened on this same unit
  // below.
  io_close_unit(fio_unit_bsl);
  if (header_written != 0) {
    io_write("WARNING: The header file could not be written", status);
    return void(retstat = 2);
  }

  int trans = 0;
  io_trans_path(data_path, trans, translated, status);
  io_open_asciifile(false, "WRITE", fio_unit_bsl, translated, opened, status);
  if (trans != 0 || opened != 0) {
    io_write("WARNING: Error in opening image file", status);
    io_write("WARNING: File open status = " + fio_field_i(opened, 6), status);
    return void(retstat = 1);
  }
  int written = 0;
  fio_write_bsl_image(io_unit_file(fio_unit_bsl), view.xmaxdat, view.ymaxdat, view.xstrelm,
                      view.ystrelm, view.xendelm, view.yendelm, view.data, written, status);
  // Closed before the result is tested, so a failed write does not leave the unit in use for the
  // next output.
  io_close_unit(fio_unit_bsl);
  if (written != 0) {
    io_write("WARNING: The image file could not be written", status);
    return void(retstat = 2);
  }
  retstat = 0;
}
