// The questions of the gas 2-D detector input: the header file name, the
// 512-byte record of the memory file, the frame, the byte order and the
// sign of the values (kept for the run), and the warning boxes of the GUI.
#include <span>
#include <string>

#include "formats/codecs/detector_headers.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/reader_common.h"
#include "formats/dialogues/format_readers.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "services/byte_order.h"
#include "services/file_names.h"
#include "services/macros.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/tokens.h"

namespace {

// The header is opened on this unit, and the same number is passed to the header reader and then
// to the frame reader, so the three calls have to agree on it.
constexpr int gas_unit = 9;

using GasState = VsoFormatsKept::GasState;
GasState& gas_state() { return vso_formats_kept().gas2d; }

// The GUI's warning box of each refusal of the header (by the code of
// fio_read_gas_header) and of a memory file that does not open.
const std::string eof_box[] = {"PROBLEM WITH HEADER FILE:", "EOF, NO IMAGE HEADER SECTION"};
const std::string bad_box[] = {"PROBLEM WITH HEADER FILE:", "BAD DATA BEFORE IMAGE HEADER SECTION"};
const std::string size_box[] = {"IMAGE TOO BIG FOR PROGRAMS ARRAYS"};
const std::string bits_box[] = {"PROBLEM WITH HEADER FILE:", "UNKNOWN IMAGE HEADER FILE TYPE"};
// Indexed directly by the refusal code, 1 to 4. Code 0 means an accepted header and has an empty
// entry only to keep the positions right. A new code in fio_read_gas_header needs a box here, or
// the index would run past the end.
const std::span<const std::string> header_boxes[] = {{}, eof_box, bad_box, size_box, bits_box};
const std::string memory_box[] = {"PROBLEM WITH HISTOGRAM MEMORY FILE:", "FILE NOT OPENED"};

}  // namespace

// Opens and reads the text header, derives the name of the memory file from the header's name,
// settles how that file is laid out, and reads one frame from it. With read.gui the name is given
// and only the frame number of a sequence is asked; otherwise each choice is put at the terminal.
void fio_in_gas2d(FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_GAS2D V0.14";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  GasState& s = gas_state();
  const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};

  std::string header_name = read.gui ? read.file_name : s.header_name;
  if (read.gui) {
    int opened = 1;
    io_open_asciifile(false, "READ", gas_unit, header_name, opened, status);
    if (status != st_good_value) return;
    if (opened != 0) {
      // The GUI road passes the open's own code back and shows no box, leaving the message to the
      // caller.
      read.retstat = opened;
      return;
    }
  } else {
    const std::string help[] = {
        "Enter the name of input file containing image header data. (Normally",
        "this is the file without \"hm\" attached to the name.)"};
    const std::string errors[] = {"Unacceptable input"};
    IoRefusedLine refused;
    while (true) {
      io_inpc(true, "INPUT HEADER FILE NAME", help, errors, 11, s.header_name, status);
      if (status != st_good_value) return;
      int opened = 1;
      // The open is given a fresh copy in each round, so s.header_name stays as typed. It serves
      // later as the title and as the default of the next read.
      header_name = s.header_name;
      io_open_asciifile(false, "READ", gas_unit, header_name, opened, status);
      if (status != st_good_value) return;
      if (opened == 0) break;
      if (!io_retype_name("WARNING: The entered file could not be opened (probably it doesn't exist)",
                          "INPUT HEADER FILE NAME", refused, status))
        return;
      io_write("         (You can enter user escape (\\\\) to exit this command.)", status);
    }
    for (const char* line :
         {"INFO: This format used to be defined with the binary \"histogramming",
          "      memory\" file starting with a 512 byte \"header\". This header no",
          "      longer seems to exist. You need to specify whether this header",
          "      exists or not. If you have trouble inputting the data, try the",
          "      opposite choice. (Unfortunately, the ASCII header is not always",
          "      correct, which may be a further problem.)"})
      io_write(line, status);
  }

  // Set before the header is read so that every early return below reports failure. Only the last
  // line of the function puts it to 0.
  read.retstat = 5;
  FioGasHeader h;
  // The array limits go in with the header, since an image too big for them is one of the refusals
  // (code 3, size_box).
  const int refused = fio_read_gas_header(gas_unit, set.xmaxdat, set.ymaxdat, h, status);
  if (refused != 0) {
    if (read.gui) gs_fwarning(header_boxes[refused], status);
    return;
  }

  // The suffix must follow the last used character, hence the cut by used_part: header "scan"
  // gives memory file "scanhm".
  const std::string memory_name = std::string(used_part(header_name)) + "hm";
  // The presence of the 512-byte record is first worked out from the memory file and the header.
  // The GUI takes that result as it is, while the terminal offers it as a default that can be
  // overruled.
  bool header_record = fio_gas_header_record(memory_name, h, status);
  if (!read.gui) {
    const std::string help[] = {
        "The binary file (\"hm\") which contains the image data may or may not",
        "a 512 byte header record at the start of the file (old files used to",
        "be defined this way, the new files no longer seem to have this",
        "record. Enter \"YES\" if your file has a header record, \"NO\" if it",
        "does not. If you don't know, just try both, or count the number of",
        "bytes in the file and compare to sensible image sizes.",
        "The default should now be correct."};
    io_inpl(true, false, true, true, "BINARY \"HM\" FILE HEADER", help, yes_no, header_record,
            status);
  }
  int frame = 1;
  if (h.frames >= 2) {
    // Offers the frame after the last one read, to step through a sequence by repeated reads. In a
    // file of 5 frames, last frame 3 gives 4, and last frame 5 gives 6, which is past the end and
    // becomes 1. A number kept from a longer file wraps in the same way.
    frame = s.last_frame + 1 > h.frames ? 1 : s.last_frame + 1;
    const std::string help[] = {"Enter number of the required image to input from the image "
                                "sequence"};
    const std::string errors[] = {"Enter integer within given range"};
    if (read.gui)
      gs_inpi(true, 1, h.frames, true, "IMAGE NUMBER", help, errors, frame, status);
    else io_inpi(true, 1, h.frames, true, "IMAGE NUMBER", help, errors, frame, status);
  }
  if (status != st_good_value) return;
  // Stored before the frame is read, so the next default moves on even if this read fails. A file
  // with a single frame stores 1.
  s.last_frame = frame;
  // The values are taken to be big-endian in the file, so swapping is the default on a machine
  // that is not. The GUI uses this without asking.
  bool swap = !io_big_endian(status);
  // The GUI reads values as unsigned, whatever sign was last chosen at the terminal, because
  // s.signed_values is copied only on the terminal road.
  bool signed_values = false;
  if (!read.gui) {
    const std::string swap_help[] = {
        "Enter \"YES\" to swap the byte order on input. Normally byte swapping",
        "should not be necessary for HP, Sun, and Silicon Graphics",
        "workstations. It will normally be necessary for VAX workstations."};
    io_inpl(true, false, true, true, "PERFORM BYTE SWAPPING", swap_help, yes_no, swap, status);
    const std::string sign_help[] = {"\"YES\" if the data is signed, \"NO\" for unsigned data"};
    io_inpl(true, false, true, true, "SIGNED DATA", sign_help, yes_no, s.signed_values, status);
    signed_values = s.signed_values;
  }
  if (status != st_good_value) return;

  // A failed read leaves retstat 5. The memory file was found to hold the
  // frame, so only a failure of the system part-way through it has
  // overwritten the arrays, and that is noted (fio_note_arrays_overwritten).
  const int frame_read = fio_read_gas_frame(gas_unit, memory_name, h, header_record, frame, swap,
                                            signed_values, set.xmaxdat, set.data, status);
  // Code 1 is a memory file that did not open and has its own box. Other non-zero codes return
  // with retstat 5 and no box from here.
  if (frame_read == 1 && read.gui) gs_fwarning(memory_box, status);
  if (frame_read != 0) return;
  // The size and title are changed only after a good read, so a refused file leaves the old ones.
  // They are set before the view is made, because fio_finish_image works on that view.
  set.xnumdat = h.xsize;
  set.ynumdat = h.ysize;
  if (read.gui)
    io_nodirpath(read.file_name, set.title, status);
  else
    set.title = s.header_name;
  FioImageView view = fio_image_view(set);
  fio_finish_image(view, status);
  fio_take_view(view, set);
  read.retstat = 0;
}
