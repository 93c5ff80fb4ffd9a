// The questions of the powder and spread-sheet text formats: the file names
// (proposed in the GUI, asked at the keyboard), the row or column written,
// the MCA scale and the spread-sheet confirmation, each kept for the run.
#include <string>

#include "formats/codecs/fixed_fields.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/powder_text.h"
#include "formats/dialogues/format_readers.h"
#include "formats/dialogues/format_writers.h"
#include "gui/file_selection.h"
#include "gui/value_input.h"
#include "services/run_outcome.h"
#include "services/binary_arrays.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"

namespace {

// Asks the questions for the powder and spread-sheet text formats, opens a text unit and lets the
// text codecs read or write it. The GSAS, powder CIF and 3CAM writers take one path: the kept row
// or column is fitted to the region, asked for, written, and then moved on by one, so that
// repeated output steps through the data. File names, line choices, the MCA scale and the
// spread-sheet answer live in vso_formats_kept(). The codecs know the file by its unit number
// alone, so the unit must be opened first and not reused before they finish.
constexpr int text_unit = 17;
// Differs from text_unit, so reading a scan does not touch the unit used for writing.
constexpr int pds_read_unit = 9;

// The kept row-or-column choice of a 1-D writer.
using LineChoice = VsoFormatsKept::LineChoice;

// The choice forced by the shape of the region, and numbers moved into it.
void fit_choice(LineChoice& c, bool force_shape, int xstrelm, int ystrelm, int xendelm,
                int yendelm) {
  // A region one column wide can sensibly give only a column, and one a single row high only a
  // row. With x from 5 to 5 and y from 1 to 100 the choice becomes column 5. The column test comes
  // first, so a region of one element counts as a column.
  if (force_shape) {
    if (xendelm == xstrelm) c.rows = false;
    else if (yendelm == ystrelm) c.rows = true;
  }
  // A number outside the region goes back to its first line. This is also what wraps the stepping
  // done by next_line: in rows 3 to 5 the number becomes 6 after row 5, and the next call starts
  // at 3 again.
  if (c.row < ystrelm || c.row > yendelm) c.row = ystrelm;
  if (c.column < xstrelm || c.column > xendelm) c.column = xstrelm;
}

// "OUTPUT ROWS" and the row or column number, at the terminal or in the GUI.
void ask_line(bool gui, LineChoice& c, int xstrelm, int ystrelm, int xendelm, int yendelm,
              int& status) {
  const std::string help[] = {"\"YES\" to output a row of data, \"NO\" for a column"};
  const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};
  const std::string range[] = {"Enter an integer within given range"};
  const std::string row_help[] = {"Enter number of row to be output to file"};
  const std::string column_help[] = {"Enter number of column to be output to file"};
  // The answers go into copies and are stored together at the end. An escape at the second
  // question therefore also drops the answer to the first, and the kept choice stays whole.
  bool rows = c.rows;
  int row = c.row, column = c.column;
  (gui ? gs_inpl : io_inpl)(true, false, true, true, "OUTPUT ROWS", io_lines(help), io_lines(yes_no), rows, status);
  if (status != st_good_value) return;
  // The limits are the ends of the region, so the default passed in has to be fitted by fit_choice
  // beforehand.
  if (rows)
    (gui ? gs_inpi : io_inpi)(true, ystrelm, yendelm, true, "NUMBER OF ROW TO OUTPUT",
                              io_lines(row_help), io_lines(range), row, status);
  else
    (gui ? gs_inpi : io_inpi)(true, xstrelm, xendelm, true, "NUMBER OF COLUMN TO OUTPUT",
                              io_lines(column_help), io_lines(range), column, status);
  if (status != st_good_value) return;
  c.rows = rows;
  c.row = row;
  c.column = column;
}

int line_of(const LineChoice& c) { return c.rows ? c.row : c.column; }
// The conditional yields a reference, so only the number in use moves on; the other keeps its
// place. The result may lie one past the region until fit_choice runs again.
void next_line(LineChoice& c) { (c.rows ? c.row : c.column) += 1; }

// An escape at the keyboard's row or column question still writes the file
// with the kept choice, and is handed back after the write.
struct EscapeKept {
  // Must be created after the last question and before the write: it notes an escape at this
  // moment and clears it, so the codec is called with a good status.
  explicit EscapeKept(int& status) : status_(status), escaped_(status == st_escape_value) {
    if (escaped_) status_ = st_good_value;
  }
  // The escape is put back only over a good status, so an error raised by the write is not hidden
  // by it.
  ~EscapeKept() {
    if (escaped_ && status_ == st_good_value) status_ = st_escape_value;
  }
  // A copy would put the escape back a second time, at the end of its own scope.
  EscapeKept(const EscapeKept&) = delete;
  EscapeKept& operator=(const EscapeKept&) = delete;

 private:
  // Held by reference, so the status must outlive this object.
  int& status_;
  bool escaped_;
};

// The GUI choice of an output file: the proposed name offered in the file
// selection tool. False when the user gave up.
bool gui_output_name(const std::string& input_file, const char* extension, const char* fallback,
                     const char* title, std::string& output_file, int& status) {
  // Fills output_file with a proposal before the tool opens on it; the fallback name is handed
  // over for when the input name gives none.
  io_outfile(false, input_file, extension, fallback, output_file, status);
  const std::string titles[] = {title};
  const std::string help[] = {"Click on, or enter name of output file"};
  int result = 0;
  gs_fileselection(titles, help, 3, 1, result, output_file, status);
  if (status == st_escape_value) status = st_good_value;
  // An error other than an escape also gives false and stays in status for the caller.
  return status == st_good_value && result == 0;
}

// Each format has its own choice, so stepping through rows for GSAS does not move the line
// proposed for powder CIF or 3CAM.
LineChoice& gsas_choice() { return vso_formats_kept().gsas_choice; }
LineChoice& cif_choice() { return vso_formats_kept().cif_choice; }
LineChoice& cam_choice() { return vso_formats_kept().cam_choice; }
std::string& pds_output_name() { return vso_formats_kept().pds_output_name; }
std::string& cam_name() { return vso_formats_kept().cam_name; }
std::string& mca_name() { return vso_formats_kept().mca_name; }
float& mca_scale() { return vso_formats_kept().mca_scale; }
// Kept because automatic calls do not ask and follow the last answer given.
bool& spread_answer() { return vso_formats_kept().spread_answer; }

}  // namespace

// Has no GUI road: the name is always asked for at the terminal. The scan comes in as plain
// arrays, not as a region of an image.
void fio_out_pds(float count_scale, const std::string& title, float start_angle,
                 float angle_step, int array_size, int points, const float* intensities,
                 const float* pixel_counts, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_PDS V0.3";
  if (st_bad(position, status)) return;
  if (array_size < 1) return st_set(fio_bad_xdim, position, status);
  // The points must fit the arrays: with array_size 100, both 0 and 101 are refused.
  if (points < 1 || points > array_size) return st_set(fio_bad_xregion, position, status);
  io_write("Enter name of output file", status);
  // Starts as "not opened", so if the call returns without setting it, nothing is written.
  int opened = 1;
  io_open_asciifile(true, "WRITE", text_unit, pds_output_name(), opened, status);
  if (status != st_good_value || opened != 0) return;
  fio_write_pds_text(text_unit, count_scale, title, start_angle, angle_step, points, intensities,
                     pixel_counts, status);
}

void fio_in_pds(FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_PDS V0.4";
  // Comes even before the status check, so every early return here leaves retstat at 1.
  read.retstat = 1;
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  int opened = 1;
  // The name is asked for only without the GUI; otherwise read.file_name must already be set.
  io_open_asciifile(!read.gui, "READ", pds_read_unit, read.file_name, opened, status);
  if (status != st_good_value || opened != 0) return;
  FioImageView view = fio_image_view(set);
  // The angle step of a scan is no detector pixel size.
  float x_step = set.x_pixel_size;
  fio_read_pds(pds_read_unit, view, read.retstat, x_step, status);
  // Runs whatever retstat says, so the caller has to check it before using the set.
  fio_take_view(view, set);
}

// The two roads differ in order: the keyboard opens the file before asking for the line, the GUI
// asks first. With automatic set in the GUI nothing is asked, and the given name and the kept line
// are used.
void fio_out_gsas(bool gui, const std::string& input_file, bool automatic, const FioWriteView& view,
                  std::string& output_file, int& retstat, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_GSAS V0.4";
  if (st_bad(position, status)) return;
  if (view.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (view.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  LineChoice& c = gsas_choice();
  fit_choice(c, true, view.xstrelm, view.ystrelm, view.xendelm, view.yendelm);
  int opened = 1;
  if (!gui) {
    io_outfile(false, input_file, ".gsas", "scan.gsas", output_file, status);
    const std::string help[] = {"Name of file to contain scan for GSAS"};
    const std::string errors[] = {"Unacceptable input"};
    io_inpc(true, "OUTPUT FILE NAME", help, errors, 11, output_file, status);
    if (status != st_good_value) return;
    std::string path;
    int translated = 0;
    // Only the open uses the translated path; output_file keeps the name as typed for messages and
    // for the next proposal.
    io_trans_path(output_file, translated, path, status);
    if (translated != 0) {
      io_write("WARNING: Problem with file directory path (directory doesn't exist ?)", status);
      return;
    }
    io_open_asciifile(false, "WRITE", text_unit, path, opened, status);
    if (opened != 0) {
      // Reporting here leaves a report for fio_warn_failed_write to claim, so the same failure is
      // not announced twice.
      io_report_failed_write(output_file, status);
      retstat = 1;
      return;
    }
    ask_line(false, c, view.xstrelm, view.ystrelm, view.xendelm, view.yendelm, status);
    // The unit is already open, so it has to be given up before leaving. Unlike the powder CIF and
    // 3CAM writers, an escape here ends the output.
    if (status != st_good_value) return io_abandon_unit(text_unit);
  } else {
    if (!automatic) {
      // Giving up in the tool is told through retstat, while an escape has already been turned
      // into a good status.
      if (!gui_output_name(input_file, ".gsas", "scan.gsas", "NAME OF GSAS OUTPUT FILE",
                           output_file, status))
        return void(retstat = 1);
      ask_line(true, c, view.xstrelm, view.ystrelm, view.xendelm, view.yendelm, status);
      // An escape at the line question does not cancel the output: ask_line left the kept choice
      // alone, and that line is written.
      if (status == st_escape_value) status = st_good_value;
    }
    io_open_asciifile(false, "WRITE", text_unit, output_file, opened, status);
    if (opened != 0) return void(retstat = 1);
  }
  fio_write_gsas_text(text_unit, c.rows, line_of(c), view.xmaxdat, view.ymaxdat, view.xstrelm,
                      view.ystrelm, view.xendelm, view.yendelm, view.x_axis, view.y_axis, view.data,
                      view.title, retstat, status);
  // Moves on only after a successful write, so a failed line is proposed again.
  if (status == st_good_value && retstat == 0) next_line(c);
}

void fio_out_powdercif(bool gui, const std::string& input_file, bool automatic,
                       const FioWriteView& view, std::string& output_file, int& retstat,
                       int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_POWDERCIF V0.3";
  if (st_bad(position, status)) return;
  if (view.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (view.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  LineChoice& c = cif_choice();
  fit_choice(c, true, view.xstrelm, view.ystrelm, view.xendelm, view.yendelm);
  int opened = 1;
  // Stands until the codec sets it, so giving up or failing to open reads as "not written".
  retstat = 1;
  if (!gui) {
    io_outfile(false, input_file, ".cif", "powder.cif", output_file, status);
    io_write("Enter name of output file", status);
    io_open_asciifile(true, "WRITE", text_unit, output_file, opened, status);
    if (status != st_good_value || opened != 0) return;
    // The status is deliberately not tested here: an escape is dealt with by the EscapeKept below,
    // and the kept line is written.
    ask_line(false, c, view.xstrelm, view.ystrelm, view.xendelm, view.yendelm, status);
  } else {
    if (!automatic) {
      if (!gui_output_name(input_file, ".cif", "powder.cif", "NAME OF POWDER CIF OUTPUT FILE",
                           output_file, status))
        return;
      ask_line(true, c, view.xstrelm, view.ystrelm, view.xendelm, view.yendelm, status);
      if (status == st_escape_value) status = st_good_value;
    }
    io_open_asciifile(false, "WRITE", text_unit, output_file, opened, status);
    if (opened != 0) return;
  }
  const EscapeKept escape(status);
  // Takes the input file name where the GSAS writer passes the title.
  fio_write_powdercif_text(text_unit, c.rows, line_of(c), view.xmaxdat, view.ymaxdat, view.xstrelm,
                           view.ystrelm, view.xendelm, view.yendelm, view.x_axis, view.y_axis,
                           view.data, input_file, retstat, status);
  // An escape is still held back at this point and returns to status when the function ends, so
  // retstat decides about the step.
  if (retstat == 0) next_line(c);
}

// Works at the terminal alone and has no retstat, so callers see failures through status.
void fio_out_3cam(const FioWriteView& view, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_3CAM V0.2";
  if (st_bad(position, status)) return;
  if (view.xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (view.ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  io_write("Enter name of output file", status);
  int opened = 1;
  io_open_asciifile(true, "WRITE", text_unit, cam_name(), opened, status);
  if (status != st_good_value || opened != 0) return;
  LineChoice& c = cam_choice();
  // Without force_shape the kept row-or-column answer stands even for a region one line wide; only
  // the numbers are moved into the region.
  fit_choice(c, false, view.xstrelm, view.ystrelm, view.xendelm, view.yendelm);
  ask_line(false, c, view.xstrelm, view.ystrelm, view.xendelm, view.yendelm, status);
  {
    // The inner block ends the guard's life right after the write, so the escape is back in status
    // before the step to the next line.
    const EscapeKept escape(status);
    fio_write_3cam_text(text_unit, c.rows, line_of(c), view.xmaxdat, view.ymaxdat, view.xstrelm,
                        view.ystrelm, view.xendelm, view.yendelm, view.x_axis, view.y_axis,
                        view.data, view.title, status);
  }
  next_line(c);
}

void fio_out_mca(const FioWriteView& view, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_MCA V0.2";
  if (st_bad(position, status)) return;
  if (view.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (view.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  io_write("Enter name of output file", status);
  int opened = 1;
  io_open_asciifile(true, "WRITE", text_unit, mca_name(), opened, status);
  if (status != st_good_value || opened != 0) return;
  float minimum = 0.0f, maximum = 0.0f;
  // The extremes of the region are shown before the question, to help in choosing a divisor: a
  // maximum of 50000 with a scale of 10 is written as 5000.
  io_rminmax(view.xmaxdat, view.ymaxdat, view.data, view.xstrelm, view.ystrelm, view.xendelm,
             view.yendelm, minimum, maximum, status);
  io_write("INFO: Minimum data value = " + fio_field_g(minimum, 12, 5, true), status);
  io_write("INFO: Maximum data value = " + fio_field_g(maximum, 12, 5, true), status);
  const std::string help[] = {"Enter scaling value by which all data values will be divided"};
  const std::string errors[] = {"Enter real number"};
  // A copy, so that an escape or a failed answer does not disturb the kept scale.
  float scale = mca_scale();
  io_inpr(false, 0.0f, 0.0f, true, "SCALING (DIVISION) CONSTANT", help, errors, scale, status);
  if (status == st_good_value) mca_scale() = scale;
  // Must stay below the line that stores the scale. Created earlier, it would turn an escape into
  // a good status and the unconfirmed value would be kept.
  const EscapeKept escape(status);
  // Uses the kept scale, not the local copy, so after an escape the previous value applies.
  fio_write_mca_text(text_unit, mca_scale(), view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm,
                     view.xendelm, view.yendelm, view.data, status);
}

void fio_out_spread(bool gui, const std::string& input_file, bool automatic,
                    const FioWriteView& view, std::string& output_file, int& retstat, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_SPREAD V0.3";
  if (st_bad(position, status)) return;
  if (view.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (view.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  retstat = 1;
  // Both ends of the region count, so columns 11 to 110 give n = 100.
  const int n = view.xendelm - view.xstrelm + 1, m = view.yendelm - view.ystrelm + 1;
  if (!automatic) {
    // Estimates 13 bytes per value plus 50: a region of 100 by 200 gives 260050. The 13LL comes
    // first so that the product is formed in 64 bits; 20000 by 20000 already gives about 5.2
    // thousand million, more than a 32-bit int holds.
    io_write("INFO: The ASCII file created will be of size " +
                 fio_field_i(13LL * n * m + 50, 12) + " bytes",
             status);
    io_write("      (Much more size efficient output options are available.)", status);
    const std::string help[] = {"\"YES\" to output data, \"NO\" to quit option"};
    const std::string errors[] = {"Enter \"YES\" or \"NO\""};
    (gui ? gs_inpl : io_inpl)(true, false, true, true, "OUTPUT FILE", io_lines(help), io_lines(errors),
                              spread_answer(), status);
    if (status != st_good_value) return;
  }
  // Reached by automatic calls without a question, so after an earlier NO they write nothing and
  // return with retstat 1.
  if (!spread_answer()) return;
  int opened = 1;
  // In automatic calls output_file has to come ready from the caller, since neither the tool nor
  // the prompt runs.
  if (gui && !automatic) {
    io_outfile(false, input_file, ".spr", "spread.spr", output_file, status);
    const std::string titles[] = {"SELECT OUTPUT FILE FOR ASCII", "SPREAD SHEET FORMAT"};
    const std::string help[] = {"Use the file selection tool to select a directory",
                                "and an output file to contain the data"};
    int result = 0;
    gs_fileselection(titles, help, 3, 1, result, output_file, status);
    if (status != st_good_value || result != 0) return;
  }
  if (!gui && !automatic) io_write("Enter name of output file", status);
  // The first argument turns on the question for the name, which is wanted only at the keyboard
  // and outside automatic calls.
  io_open_asciifile(!gui && !automatic, "WRITE", text_unit, output_file, opened, status);
  if (status != st_good_value || opened != 0) return;
  // Writes the whole region, so there is no line choice to fit or move on, and the codec's retstat
  // replaces the 1 set above.
  fio_write_spread_text(text_unit, view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm,
                        view.xendelm, view.yendelm, view.data, retstat, status);
}
