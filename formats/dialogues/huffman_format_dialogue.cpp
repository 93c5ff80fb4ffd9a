// The questions of HUFFMAN input and output: the file names, the predictor
// and the mode of the code, remembered for the run.
#include <string>

#include "formats/codecs/formats_kept.h"
#include "formats/codecs/output_names.h"
#include "formats/codecs/huffman_format.h"
#include "formats/codecs/reader_common.h"
#include "formats/codecs/stream_io.h"
#include "formats/dialogues/format_readers.h"
#include "formats/dialogues/format_writers.h"
#include "services/macros.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

using HuffmanState = VsoFormatsKept::HuffmanState;
HuffmanState& huffman_state() { return vso_formats_kept().huffman; }

}  // namespace

// Asks for a name until the file opens, then decodes it into a view of the set. The image size is
// not asked for, and the reader is given nothing but the view and the status.
void fio_in_huffman(VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_HUFFMAN V0.3";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  HuffmanState& s = huffman_state();

  const std::string help[] = {"Name of file containing Huffman compressed data"};
  const std::string errors[] = {"Unacceptable input"};
  IoRefusedLine refused;
  while (true) {
    io_inpc(true, "DATA FILE NAME", help, errors, 11, s.input_name, status);
    if (status != st_good_value) return;
    // These start afresh in each round. opened must begin at 1, because fio_fileopen is skipped
    // when the name does not translate.
    int translated = 0, opened = 1, stream = 0;
    std::string path;
    io_trans_path(s.input_name, translated, path, status);
    // The stream number is not handed on: fio_read_huffman_image takes only the view, so it
    // depends on the file having been opened here first.
    if (translated == 0) fio_fileopen(path, "READ", opened, stream, status);
    if (status != st_good_value) return;
    if (translated == 0 && opened == 0) break;
    if (!io_retype_name("Error in opening file, Please retype name", "DATA FILE NAME", refused, status)) return;
  }
  FioImageView view = fio_image_view(set);
  if (fio_read_huffman_image(view, status)) {
    view.title = s.input_name;
    fio_finish_image(view, status);
  }
  // Run after a failed read as well, while the title and fio_finish_image are kept for a good one.
  fio_take_view(view, set);
}

// The GUI flag and the input file name are left unnamed because neither is used: the questions go
// to the terminal whichever road called, and the name offered comes from the run's own state.
void fio_out_huffman(bool, const std::string&, const FioWriteView& view, int& retstat,
                     int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_HUFFMAN V0.3";
  if (st_bad(position, status)) return;
  if (view.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (view.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  HuffmanState& s = huffman_state();
  io_write(" ", status);
  io_write("WARNING: THIS IS ONLY FOR TEST PURPOSES", status);
  io_write(" ", status);

  const std::string help[] = {"Name of file to contain output data"};
  const std::string errors[] = {"Unacceptable input"};
  // A Return keeps every input of the run, and replaces no file unsaid.
  io_unread_output_name("", s.output_name);
  // Has to come before the prompt, since a Return there accepts the offered name and the user
  // should know by then that such a file exists.
  fio_note_existing_output(s.output_name, status);
  io_inpc(true, "OUTPUT FILE NAME", help, errors, 11, s.output_name, status);
  if (status != st_good_value) return;
  std::string path;
  // retstat takes the translation code directly, so a bad directory path reaches the caller as a
  // non-zero result without a further assignment.
  io_trans_path(s.output_name, retstat, path, status);
  if (retstat != 0) {
    io_write("WARNING: Problem with file directory path (directory doesn't exist ?)", status);
    return;
  }
  // The pixel diagram fixes what the four choices mean. By these formulas, x = 12 with a = 10, b =
  // 13, c = 14 and d = 12 leaves 2 for choice 1, 12 - Int(23 / 2) = 1 for choice 2, 12 - Int(37 /
  // 3) = 0 for choice 3 and 12 - Int(49 / 4) = 0 for choice 4.
  const std::string predictor_help[] = {
      "Enter choice of predictor algorithm:",
      "",
      "If x is the current pixel, and a, b, c, d are the \"previous\"",
      "pixels as shown:",
      "",
      "           a x",
      "           c b d",
      "",
      "         1: predictor = x - a",
      "         2: predictor  = x - Int ( (a + b) / 2 )",
      "         3: predictor  = x - Int ( (a + b + c) / 3)",
      "         4: predictor  = x - Int ( (a + b + c + d) / 4)",
      "",
      "(All in integer arithmetic)"};
  const std::string range_error[] = {"Enter integer value within given range"};
  io_inpi(true, 1, 4, true, "PREDICTOR ALGORITHM TO APPLY", predictor_help, range_error,
          s.predictor, status);
  const std::string mode_help[] = {
      "Enter mode of operation: 0 = Calculate probabilities and Huffman code",
      "                         1 = Use existing Huffman code (must exist)"};
  // Mode 1 relies on a code that exists already, so mode 0 has to come first where there is none.
  // The answer is kept, and the next output offers it again.
  io_inpi(true, 0, 1, true, "MODE OF OPERATION", mode_help, range_error, s.mode, status);
  // Covers both prompts above. An escape from either one leaves before the output file is touched.
  if (status != st_good_value) return;
  // The declared dimensions go along with the region limits because the region is only part of a
  // larger array, whose row length is needed to step from one row to the next. retstat, 0 up to
  // here, now takes the result of the write.
  fio_write_huffman_image(path, s.predictor, s.mode, view.xmaxdat, view.ymaxdat, view.xstrelm,
                          view.ystrelm, view.xendelm, view.yendelm, view.data, retstat, status);
}
