// The gas 2-D detector: a text header file whose image section (a "-1" line,
// any line, a "3" line) gives the bits per pixel, the frame size and the
// number of frames, and a histogramming-memory file (the header file's name
// followed by "hm") of big-endian 16- or 32-bit frames, perhaps after a
// 512-byte header record.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include <sys/types.h>

#include "formats/band_reads.h"
#include "formats/detector_headers.h"
#include "formats/format_readers.h"
#include "formats/formats_kept.h"
#include "formats/reader_common.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "services/byte_order.h"
#include "services/directories.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

// Inputs one frame of a detector sequence from its pair of files. fio_in_gas2d reads the frame
// layout from the header file through read_section, then lets read_frame convert one frame of the
// binary file. Both files use the same unit in turn, so the header has to be closed before the
// binary file is opened. fio_in_gas4 is a second way into read_frame, for 32-bit frames on a unit
// the caller has opened. The header name, the last frame number and the signed answer are kept
// between inputs.
constexpr int gas_unit = 9;
constexpr int gas_record = 512;

using GasState = VsoFormatsKept::GasState;
GasState& gas_state() { return vso_formats_kept().gas2d; }

// The zeros matter when the header ends early: a missing size or bit count stays 0 and is refused
// by the tests in fio_in_gas2d. A missing frame count also stays 0, and then frame 1 is read
// without a question.
struct GasHeader {
  int bits = 0, xsize = 0, ysize = 0, frames = 0;
};

// The first 20 characters of a line without trailing blanks.
std::string_view head20(const std::string& line) {
  return used_part(std::string_view(line).substr(0, std::min<std::size_t>(line.size(), 20)));
}

// How the search for the image header section ended.
enum class Section { found, end_of_file, bad_line };

// Finds the image header section and reads its four values. A line that
// cannot be read, or that passes the longest text line (no header of this
// format holds one: the file is not a header file), is bad input, told
// apart from the end of the file.
Section read_section(GasHeader& h, int& status) {
  // Lines count from 1, so the starting -10 cannot match: a "3" before any "-1" would have to be
  // on line -8.
  long number = 0, minus_one_at = -10;
  std::string line;
  while (true) {
    // A status of its own, so that reaching the end of the file does not reach the caller as an
    // error.
    int line_status = st_good_value;
    io_read_file(gas_unit, line, line_status);
    if (line_status != st_good_value) {
      // The end of the file is an answer here, not an error: its position
      // goes with the status.
      const bool end = line_status == io_eof;
      st_def_system(line_status);
      return end ? Section::end_of_file : Section::bad_line;
    }
    if (io_line_was_cut(gas_unit)) return Section::bad_line;
    ++number;
    const std::string_view text = head20(line);
    if (text == "-1") minus_one_at = number;
    else if (text == "3" && number == minus_one_at + 2) break;
  }
  // The order of the pointers is the order of the lines in the file, one value to a line.
  int* values[] = {&h.bits, &h.xsize, &h.ysize, &h.frames};
  for (int* v : values) {
    io_read_file(gas_unit, line, status);
    // A read that fails here ends the loop, but the section still counts as found; the values left
    // at zero decide what happens next.
    if (status != st_good_value) {
      st_def_system(status);
      break;
    }
    bool found = false;
    // Only the first six characters are parsed, so text further along the line cannot disturb the
    // number: "   512 pixels" gives 512. A shorter line is used whole.
    io_tokti(std::string_view(line).substr(0, std::min<std::size_t>(line.size(), 6)), found, *v,
             status);
  }
  return Section::found;
}

// A failure after the header file opened: the terminal line, and on the GUI
// road its warning box.
void fail(bool gui, std::initializer_list<std::string> terminal,
          std::initializer_list<std::string> box, int& status) {
  for (const std::string& line : terminal) io_write(line, status);
  // The span only points at the strings of the initializer list, which live until the call of fail
  // is over.
  if (gui) gs_fwarning(std::span<const std::string>(box.begin(), box.size()), status);
}

// Two overloads of one name, so that read_frame can swap either pixel width without asking which
// Word it was built for.
std::uint16_t byte_swapped(std::uint16_t w) { return __builtin_bswap16(w); }
std::uint32_t byte_swapped(std::uint32_t w) { return __builtin_bswap32(w); }

// Reads a frame of 2- or 4-byte pixels at `offset` of the file open on
// `unit`: bands of rows by positioned reads on several cores, each converted
// while it is in cache. False, with the error line written, on a failure.
template <class Word>
bool read_frame(int unit, std::int64_t offset, bool swap, bool signed_values, int xmaxdat,
                int xsize, int ysize, float* data, int& status) {
  using Signed = std::make_signed_t<Word>;
  // The band reads work on the descriptor under this stream and give their own offsets, so the
  // stream's current position plays no part.
  std::FILE* file = io_unit_file(unit);
  const std::int64_t row_bytes = static_cast<std::int64_t>(sizeof(Word)) * xsize;
  // Cleared so that a refusal before any read, for a unit without a file or a row over the band
  // limit, prints code 0 and not one left by an earlier call.
  errno = 0;
  bool ok = file != nullptr && row_bytes <= fio_band_row_limit;
  if (ok)
    ok = fio_read_row_bands(fileno(file), ysize, row_bytes,
                            [&](int y) { return offset + row_bytes * y; },
                            [&](int y, const unsigned char* bytes) {
                              // Rows lie xmaxdat apart in memory but xsize apart in the file.
                              // Bands write separate rows, so they can be converted at the same
                              // time.
                              float* out = data + static_cast<std::int64_t>(y) * xmaxdat;
                              for (int x = 0; x < xsize; ++x) {
                                Word w;
                                // The bytes need not be aligned for Word, so they are copied out
                                // and not read through a cast pointer.
                                std::memcpy(&w, bytes + sizeof(Word) * static_cast<std::size_t>(x),
                                            sizeof w);
                                // The swap has to come before the sign is applied. On a
                                // little-endian machine the bytes FF FE load as 0xFEFF and swap to
                                // 0xFFFE, which is -2 as signed data and 65534 as unsigned.
                                if (swap) w = byte_swapped(w);
                                // A float has 24 bits of precision, so 32-bit counts above
                                // 16777216 may be rounded.
                                out[x] = signed_values ? static_cast<float>(static_cast<Signed>(w))
                                                       : static_cast<float>(w);
                              }
                            });
  if (!ok) {
    char code[16];
    std::snprintf(code, sizeof code, "%8d", errno);
    io_write(std::string("ERROR: Problem reading file. Operating system error code = ") + code,
             status);
  }
  return ok;
}

}  // namespace

// Needs the file already open on unit, and leaves it open. Images count from 1: with a header
// record and 512 by 512 pixels, image 3 starts at byte 512 + 2 * 1048576 = 2097664.
void fio_in_gas4(int unit, int image, bool swap, bool signed_values, bool header_record,
                 int xmaxdat, int ymaxdat, int xsize, int ysize, float* data, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_GAS4 V0.4";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  // read_frame writes xsize values into each of ysize rows without looking at the array sizes, so
  // the limits have to hold before it is called.
  if (xsize < 1 || xsize > xmaxdat)
    return st_set(fio_bad_xregion, position, status);
  if (ysize < 1 || ysize > ymaxdat)
    return st_set(fio_bad_yregion, position, status);
  // Image 0 would give an offset before the start of the data.
  if (image < 1) return st_set(fio_bad_xinteger, position, status);
  // The image starts at its own byte, whatever the record boundaries, and
  // at 64-bit offsets.
  const std::int64_t offset = (header_record ? gas_record : 0) +
                              std::int64_t{4} * xsize * ysize * (static_cast<std::int64_t>(image) - 1);
  read_frame<std::uint32_t>(unit, offset, swap, signed_values, xmaxdat, xsize, ysize, data, status);
}

void fio_in_gas2d(bool gui, int xmaxdat, int ymaxdat, bool variances, std::string& file_name,
                  int& retstat, int& xnumdat, int& ynumdat, float* x_axis, float* y_axis,
                  float* data, float* variance_values, std::string& title, std::string& xlabel,
                  std::string& ylabel, std::string& zlabel, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_GAS2D V0.14";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  GasState& s = gas_state();
  const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};

  // In the GUI the caller's name is used and the kept one is left alone; at the keyboard the kept
  // name is the default offered.
  std::string header_name = gui ? file_name : s.header_name;
  if (gui) {
    int opened = 1;
    io_open_asciifile(false, "READ", gas_unit, header_name, opened, status);
    if (status != st_good_value) return;
    if (opened != 0) {
      // The open status itself goes back here, not the 5 that later failures leave.
      retstat = opened;
      return;
    }
  } else {
    const std::string help[] = {
        "Enter the name of input file containing image header data. (Normally",
        "this is the file without \"hm\" attached to the name.)"};
    const std::string errors[] = {"Unacceptable input"};
    while (true) {
      io_inpc(true, "INPUT HEADER FILE NAME", help, errors, 11, s.header_name, status);
      if (status != st_good_value) return;
      int opened = 1;
      header_name = s.header_name;
      io_open_asciifile(false, "READ", gas_unit, header_name, opened, status);
      if (status != st_good_value) return;
      if (opened == 0) break;
      io_write("WARNING: The entered file could not be opened (probably it doesn't exist)",
               status);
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

  // Stands for failure from here on: each return below leaves it at 5, and only the last statement
  // of the function sets 0.
  retstat = 5;
  GasHeader h;
  const Section section = read_section(h, status);
  if (section != Section::found) {
    io_close_unit(gas_unit);
    if (section == Section::end_of_file)
      return fail(gui, {"WARNING: End of file found, before image header section. No data input"},
                  {"PROBLEM WITH HEADER FILE:", "EOF, NO IMAGE HEADER SECTION"}, status);
    return fail(gui, {"WARNING: Bad input, before image header section. No data input"},
                {"PROBLEM WITH HEADER FILE:", "BAD DATA BEFORE IMAGE HEADER SECTION"}, status);
  }
  // Frees the unit, which the binary file takes over further down.
  io_close_unit(gas_unit);
  if (h.frames == 1)
    io_write("INFO: The file contains one image (frame) of " + fio_iw(h.xsize, 6) + " * " +
                 fio_iw(h.ysize, 6) + " pixels.",
             status);
  else
    io_write("INFO: The file contains " + fio_iw(h.frames, 4) + " images (frames) of " +
                 fio_iw(h.xsize, 6) + " * " + fio_iw(h.ysize, 6) + " pixels.",
             status);
  io_write("      Each pixel is stored using " + fio_iw(h.bits, 2) + " bits.", status);
  // Also catches sizes left at zero by a short header. Past this test both sizes are positive and
  // fit the arrays, which the frame arithmetic and read_frame rely on.
  if (h.xsize > xmaxdat || h.ysize > ymaxdat || h.xsize < 1 || h.ysize < 1)
    return fail(gui, {"WARNING: The program arrays are not big enough to input an image."},
                {"IMAGE TOO BIG FOR PROGRAMS ARRAYS"}, status);
  if (h.bits != 16 && h.bits != 32)
    return fail(gui, {"WARNING: Unknown number of bits per pixel (data length)"},
                {"PROBLEM WITH HEADER FILE:", "UNKNOWN IMAGE HEADER FILE TYPE"}, status);

  // Trailing blanks are dropped first, or they would end up inside the name: "run1  " has to give
  // "run1hm".
  std::string memory_name = std::string(used_part(header_name)) + "hm";
  const int bytes = h.bits / 8;
  const std::int64_t frame_bytes = static_cast<std::int64_t>(h.xsize) * h.ysize * bytes;
  std::int64_t size = -1;
  io_filesize(memory_name, size, status);
  // Guesses the header record from the bytes left over after all frames. Ten 16-bit frames of 512
  // by 512 take 5242880 bytes, so a file of 5243392 has 512 over and counts as having one. At the
  // keyboard this is the default offered; in the GUI it is final.
  bool header_record = size - std::max(h.frames, 0) * frame_bytes >= gas_record;
  if (!gui) {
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
    // Offers the frame after the last one read and starts again at 1 past the end: 3 of 10 leads
    // to 4, 10 of 10 to 1. The number is kept from one file to the next, so a shorter sequence can
    // start again at 1 too.
    frame = s.last_frame + 1 > h.frames ? 1 : s.last_frame + 1;
    const std::string help[] = {"Enter number of the required image to input from the image "
                                "sequence"};
    const std::string errors[] = {"Enter integer within given range"};
    if (gui) gs_inpi(true, 1, h.frames, true, "IMAGE NUMBER", help, errors, frame, status);
    else io_inpi(true, 1, h.frames, true, "IMAGE NUMBER", help, errors, frame, status);
  }
  if (status != st_good_value) return;
  // Kept only after the status test, so an escape at the frame question does not move the sequence
  // on.
  s.last_frame = frame;
  // The frames are big-endian, so a little-endian machine has to swap. The answer given below is
  // not kept; the default is worked out anew at each input.
  bool swap = !io_big_endian(status);
  // GUI input is read as unsigned, whatever was last answered at the keyboard.
  bool signed_values = false;
  if (!gui) {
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

  int opened = 1;
  io_open_asciifile(false, "READ", gas_unit, memory_name, opened, status);
  if (status != st_good_value) return;
  if (opened != 0)
    return fail(gui,
                {"WARNING: Error in opening histogram memory file",
                 "WARNING: File open status = " + fio_iw(opened, 6)},
                {"PROBLEM WITH HISTOGRAM MEMORY FILE:", "FILE NOT OPENED"}, status);
  // Frame 3 of 16-bit 512 by 512 data after a header record starts at 512 + 2 * 524288 = 1049088.
  // The product is formed in 64 bits, so long sequences do not overflow.
  const std::int64_t start =
      (header_record ? gas_record : 0) + (static_cast<std::int64_t>(frame) - 1) * frame_bytes;
  io_filesize(memory_name, size, status);
  // Catches a header that promises more frames than the file holds, and a wrong "YES" to the
  // header record that pushes the last frame past the end.
  if (size < start + frame_bytes) {
    io_close_unit(gas_unit);
    io_write("WARNING: The histogram memory file is shorter than the frame: no data input",
             status);
    return;
  }
  // A failed read leaves retstat 5: the arrays may hold part of the frame.
  const bool read = h.bits == 16
                        ? read_frame<std::uint16_t>(gas_unit, start, swap, signed_values, xmaxdat,
                                                    h.xsize, h.ysize, data, status)
                        : read_frame<std::uint32_t>(gas_unit, start, swap, signed_values, xmaxdat,
                                                    h.xsize, h.ysize, data, status);
  // Closed before the result is tested, so a failed read does not leave the unit open.
  io_close_unit(gas_unit);
  if (!read || status != st_good_value) return;
  // The sizes are handed over only after a complete read; until then the caller's values are
  // unchanged.
  xnumdat = h.xsize;
  ynumdat = h.ysize;
  // The GUI title is the file name without its directories; at the keyboard it is the name as
  // entered.
  if (gui) io_nodirpath(file_name, title, status);
  else title = s.header_name;
  fio_finish_image(variances, xmaxdat, ymaxdat, xnumdat, ynumdat, x_axis, y_axis, data,
                   variance_values, xlabel, ylabel, zlabel, status);
  retstat = 0;
}
