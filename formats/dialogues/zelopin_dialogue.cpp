// The questions of ZELOPIN input and output: the input file name at the
// keyboard, the output file name and the row or column written (the output
// form in the GUI, prompts at the keyboard), kept for the run.
#include <string>

#include "formats/codecs/ascii_2d.h"
#include "formats/dialogues/format_writers.h"
#include "formats/dialogues/format_readers.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/dialogues/reader_dialogue.h"
#include "formats/codecs/zelopin.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"

namespace {

// Links the ZELOPIN dialogue to the code that parses and writes the format. Input opens the named
// file, reads it through an image view of the data set and takes the view back. Output settles
// whether a row or a column is written and which one, opens the file, and hands the choice and the
// image to fio_write_zelopin_text. The choice and both numbers stay in the kept state, so one
// output sets the defaults of the next.
constexpr int zelopin_unit = 17;

using ZelopinOutput = VsoFormatsKept::ZelopinOutput;
ZelopinOutput& zelopin_output() { return vso_formats_kept().zelopin; }

}  // namespace

void fio_in_zelopin(FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_ZELOPIN V0.8";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);

  int result = 1, stream_id = 0;
  fio_openfile(!read.gui, "READ_ASCII", read.file_name, result, stream_id, status);
  if (result != 0 || status != st_good_value) {
    io_write("WARNING: Problem opening input file", status);
    // status can be bad while result is 0. Since 0 in retstat means a file was read, 1 stands in
    // for it here.
    read.retstat = result != 0 ? result : 1;
    return;
  }
  FioImageView view = fio_image_view(set);
  fio_read_zelopin_input(view, read.retstat, status);
  fio_take_view(view, set);
}

void fio_out_zelopin(bool gui, const std::string& input_file, bool automatic,
                     const FioWriteView& view, std::string& output_file, int& retstat,
                     int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_ZELOPIN V0.11";
  if (st_bad(position, status)) return;
  if (fio_bad_region(position, view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm, view.xendelm,
                     view.yendelm, status))
    return;
  ZelopinOutput& o = zelopin_output();
  // A region one pixel wide goes out as a column, one a single pixel high as a row. A region of
  // one pixel meets both tests and counts as a column. For other shapes the last choice stands as
  // the default.
  if (view.xendelm == view.xstrelm)
    o.rows = false;
  else if (view.yendelm == view.ystrelm)
    o.rows = true;
  // The kept numbers may belong to an earlier region, or have been stepped past the edge at the
  // end of this function. For rows 10 to 20, a kept row of 21 goes back to 10.
  if (o.row < view.ystrelm || o.row > view.yendelm) o.row = view.ystrelm;
  if (o.column < view.xstrelm || o.column > view.xendelm) o.column = view.xstrelm;

  retstat = 1;
  int opened = 1;
  if (gui || !automatic) {
    if (!automatic) io_outfile(true, input_file, ".zel", "zelopin.zel", output_file, status);
  }
  if (gui) {
    if (!automatic) {
      fio_inp_1dout(view.xstrelm, view.ystrelm, view.xendelm, view.yendelm, output_file, o.rows,
                    o.row, o.column, status);
      if (status != st_good_value) {
        // Leaving the form is not passed on as an error: the status is made good again, and
        // retstat, still 1, tells the caller that nothing was written.
        status = st_good_value;
        return;
      }
    }
    io_open_asciifile(false, "WRITE", zelopin_unit, output_file, opened, status);
    if (status != st_good_value || opened != 0) {
      retstat = opened;
      return;
    }
  } else {
    io_write("Enter name of output file", status);
    io_open_asciifile(true, "WRITE", zelopin_unit, output_file, opened, status);
    if (status != st_good_value || opened != 0) return;
    const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};
    const std::string rows_help[] = {"\"YES\" to output a row of data, \"NO\" for a column"};
    io_inpl(true, false, true, true, "OUTPUT ROWS", rows_help, yes_no, o.rows, status);
    const std::string range[] = {"Enter an integer within given range"};
    if (o.rows) {
      const std::string help[] = {"Enter number of row to be output to file"};
      io_inpi(true, view.ystrelm, view.yendelm, true, "NUMBER OF ROW TO OUTPUT", help, range, o.row,
              status);
    } else {
      const std::string help[] = {"Enter number of column to be output to file"};
      io_inpi(true, view.xstrelm, view.xendelm, true, "NUMBER OF COLUMN TO OUTPUT", help, range,
              o.column, status);
    }
    // One test covers both questions above. The file is already open by now, so leaving here has
    // to give up the unit too.
    if (status != st_good_value) {
      // An escape writes nothing: a file of that name keeps what it held.
      io_abandon_unit(zelopin_unit);
      return;
    }
  }

  fio_write_zelopin_text(zelopin_unit, o.rows, o.rows ? o.row : o.column, view.xmaxdat,
                         view.ymaxdat, view.xstrelm, view.ystrelm, view.xendelm, view.yendelm,
                         view.x_axis, view.y_axis, view.data, view.variances, view.title,
                         view.xlabel, view.ylabel, view.zlabel, view.variances != nullptr,
                         retstat, status);
  // Moves the default on, so repeated outputs step through the image: after row 5 the next call
  // offers row 6.
  if (o.rows) ++o.row;
  else ++o.column;
}
