// The questions, forms and remembered settings of binary input and output.
#include "formats/codecs/raw_binary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "formats/codecs/formats_kept.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/codecs/stream_io.h"
#include "formats/dialogues/format_readers.h"
#include "formats/dialogues/format_writers.h"
#include "gui/file_selection.h"
#include "gui/form_rows.h"
#include "gui/forms.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "services/run_outcome.h"
#include "services/binary_arrays.h"
#include "services/byte_order.h"
#include "services/file_names.h"
#include "services/menu_choice.h"
#include "services/prompts.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

// The result is cut to 159 characters, since snprintf keeps the last byte of the buffer for its
// terminator. The values pass through C variable arguments, so each one must match its conversion
// in the pattern: an int for %d, a double for %g.
std::string format(const char* pattern, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Data type and size form

namespace {

// The order matters: keyboard_dialogue and binary_type pick the types by index, and entries 0 and
// 2 are the ones whose byte order and sign are asked. The same texts are the menu choices and the
// stored key value, so changing one also stops older stored settings from matching.
const std::array<std::string, 4> data_types{"4-BYTE INTEGER", "BYTE VALUES", "INTEGER (2-BYTE)",
                                            "REAL (4-BYTE IEEE)"};

}  // namespace

// The arguments are both the defaults shown and the results. They are written back together after
// the form has been accepted, so a cancel or a bad status leaves every one of them as it was.
void fio_gui_in_data(int& xnum, int& ynum, std::string& data_type, bool& signed_values,
                     bool& swap, int& start_byte, int& status) {
  static constexpr const char* position = "Subroutine FIO_GUI_IN_DATA V0.5";
  if (st_bad(position, status)) return;
  const std::string title[] = {"TYPE AND SIZE OF FILE DATA", "(need to specify image size)"};
  const std::string help[] = {"This size form allows you to specifythe type and size",
                              "of data to be input,",
                              "",
                              "The \"X-PIXELS\" and \"Y-PIXELS\" buttons",
                              "allow the number of pixels to be changed.",
                              "",
                              "\"DATA TYPE\" allows the type of values",
                              "stored for each pixel to be selected"};
  // Answers are read back below by position, so a row added or moved here needs the same change in
  // the assignments after the form.
  std::array<GsFormRow, 6> rows = {
      gs_integer_row("X-PIXELS", "FIRST DIMENSION OF FILE IMAGE",
                     "Enter number of pixels \"horizontally\" in image", true, 1, 999999, xnum),
      gs_integer_row("Y-PIXELS", "SECOND DIMENSION OF FILE IMAGE",
                     "Enter number of pixels \"vertically\" in image", true, 1, 999999, ynum),
      gs_text_row("DATA TYPE", "DATA TYPE OF PIXEL VALUES",
                  "Choice type of data stored for pixelvalues", gs_form_text,
                  data_type.substr(0, 20)),
      gs_logical_row("SIGNED", "SIGNED OR UNSIGNED (INTEGERS)",
                     "Enter \"YES\" for signed values (integers only)", signed_values),
      gs_logical_row("BYTE SWAP", "SWAP BYTES ON INPUT (INTEGERS)",
                     "Enter \"YES\" to swap bytes on input (integers only)", swap),
      gs_integer_row("STARTING BYTE", "BYTE NUMBER FOR START OF BINARY DATA",
                     "Enter byte number for start of binary data (numbering from 1", true, 1,
                     2147483647, start_byte)};
  int result = 0;
  gs_form_rows(title, help, rows, result, status);
  if (status != st_good_value) return;
  // A cancelled form comes back as result -1 with a good status. It is turned into the user
  // escape, which fio_in_binary then reports as retstat -1.
  if (result == -1) {
    status = st_escape_value;
    return;
  }
  xnum = rows[0].integer_value;
  ynum = rows[1].integer_value;
  data_type = rows[2].text_value;
  signed_values = rows[3].logical_value;
  swap = rows[4].logical_value;
  start_byte = rows[5].integer_value;
}

// ---------------------------------------------------------------------------
// Raw binary input

namespace {

using BinaryInputSettings = VsoFormatsKept::BinaryInputSettings;
// This is a reference into the settings kept for the run, so whatever a dialogue changes through
// it is the default of the next read, even if that dialogue is later escaped.
BinaryInputSettings& binary_in() { return vso_formats_kept().binary_input; }

// Stored keys replace the settings kept from an earlier read. The data type goes through a local
// text and is taken when the inquiry returns 0, so a failed inquiry leaves the kept type alone.
// The image size has no key and comes from the run or the header file.
void read_binary_keys(BinaryInputSettings& s, int& status) {
  int length = 0, result = 0;
  std::string text;
  io_inq_keyvalue("IN_BIN_DATA_TYPE", length, text, result, status);
  if (result == 0) s.data_type = text;
  io_inq_ikeyvalue("IN_BIN_START", s.start_byte, result, status);
  io_inq_lkeyvalue("IN_BIN_SWAP", s.swap, result, status);
  io_inq_lkeyvalue("IN_BIN_SIGNED", s.is_signed, result, status);
}

// The counterpart of read_binary_keys, with the same four keys. The type is stored with the length
// of its used part, and the results of the single calls are not looked at.
void write_binary_keys(const BinaryInputSettings& s, int& status) {
  int result = 0;
  const std::string_view type = used_part(s.data_type);
  io_set_keyvalue("IN_BIN_DATA_TYPE", static_cast<int>(type.size()), type, result, status);
  io_set_ikeyvalue("IN_BIN_START", s.start_byte, result, status);
  io_set_lkeyvalue("IN_BIN_SWAP", s.swap, result, status);
  io_set_lkeyvalue("IN_BIN_SIGNED", s.is_signed, result, status);
}

// Receives what the header reader returns besides the settings. The starting values matter when it
// supplies nothing: bytes 0 matches no value size, so the data type stays as it was, and
// start_byte 1 is the first byte of the file.
struct HeaderDefaults {
  std::string title, xlabel, ylabel, zlabel;
  float lowest = 0.0f, highest = 0.0f;
  int bytes = 0;
  bool real_values = false;
  int start_byte = 1;  // where the header file says the data begin
};

// Size, byte swap and sign go straight into the settings, so a header file's values take
// precedence over the stored keys and become the defaults of the questions. The value size, real
// flag and starting byte land in d, and the caller decides what to do with them.
void read_header_defaults(const std::string& name, BinaryInputSettings& s, HeaderDefaults& d,
                          float& x_pixel_size, float& y_pixel_size, int& status) {
  fio_read_headerfile(name, d.title, d.xlabel, d.ylabel, d.zlabel, s.nx, s.ny, d.lowest, d.highest,
                   d.bytes, d.real_values, s.swap, s.is_signed, x_pixel_size, y_pixel_size,
                   d.start_byte, status);
}

// The keyboard questions; false when the name cannot be translated (its
// result then in retstat).
bool keyboard_dialogue(std::string& file_name, BinaryInputSettings& s, int xmaxdat, int ymaxdat,
                       float& x_pixel_size, float& y_pixel_size, int& retstat, int& status) {
  // The starting byte is not asked at the keyboard. The one from the stored keys is dropped here,
  // and the header file's, or 1 without one, takes its place further down.
  s.start_byte = 1;
  const std::string name_help[] = {"Name of input file containing data"};
  const std::string text_errors[] = {"Unacceptable input"};
  io_inpc(true, "INPUT FILE NAME", name_help, text_errors, 11, file_name, status);
  // A bad status returns true: false is kept for the cases where retstat already holds the answer,
  // and the caller examines the status itself.
  if (status != st_good_value) return true;
  int translated = 0;
  std::string path;
  io_trans_path(file_name, translated, path, status);
  if (translated != 0) {
    retstat = translated;
    return false;
  }
  // From here on the translated path is the file name: the header lookup, the open and the title
  // of the data set all use it.
  file_name = path;
  // Nothing to describe in an empty file: refused before the questions.
  std::error_code error;
  // The size is asked of regular files alone, and the error_code forms report trouble without
  // throwing. A missing file is not refused here; it goes through the questions and fails at
  // fio_fileopen.
  if (std::filesystem::is_regular_file(file_name, error) &&
      std::filesystem::file_size(file_name, error) == 0 && !error) {
    io_write("WARNING: The file is empty", status);
    retstat = 1;
    return false;
  }
  HeaderDefaults d;
  read_header_defaults(file_name, s, d, x_pixel_size, y_pixel_size, status);
  // Data written from a later record than the first begin there.
  s.start_byte = d.start_byte;
  // Four bytes need the real flag to tell the two 4-byte types apart; 2 and 1 settle the type by
  // themselves. Any other count, such as the 0 of a missing header value, keeps the type from the
  // keys or the last read.
  if (d.bytes == 4) s.data_type = d.real_values ? data_types[3] : data_types[0];
  else if (d.bytes == 2) s.data_type = data_types[2];
  else if (d.bytes == 1) s.data_type = data_types[1];

  const std::string range_errors[] = {"Enter integer in range"};
  const std::string x_help[] = {"Number of data elements horizontally in each line of data"};
  // One status check serves both size questions. An escape at either ends the dialogue before the
  // type is asked.
  io_inpi(true, 1, 10000000, true, "X NUMBER PIXELS", x_help, range_errors, s.nx, status);
  const std::string y_help[] = {"Number of data elements vertically (number of lines)"};
  io_inpi(true, 1, 10000000, true, "Y NUMBER PIXELS", y_help, range_errors, s.ny, status);
  if (status != st_good_value) return true;
  // This is a warning and not a refusal: with room for 2048 columns, an answer of 3000 is reported
  // and the dialogue goes on with 3000.
  if (s.nx > xmaxdat || s.ny > ymaxdat)
    io_write("WARNING: Internal dimensions are too small to input all of the data", status);

  const std::string type_help[] = {
      "Enter type of data from available choices",
      "4-BYTE INTEGER: Signed or unsigned, either byte order",
      "BYTE VALUES: Single signed or unsigned integers",
      "INTEGER (2-BYTE): Signed or unsigned either byte order",
      "REAL (4-BYTE IEEE): Floating point real numbers"};
  const std::string type_errors[] = {"Enter one of available choices"};
  // The menu works on a copy, so an escape or bad status there leaves the kept data type
  // unchanged.
  std::string type = std::string(used_part(s.data_type));
  io_menu(true, "DATA TYPE", type_help, type_errors, data_types, 4, type, status);
  if (status != st_good_value) return true;
  s.data_type = type;
  // Byte order and sign are asked for the 4-byte and 2-byte integers. For byte and real data both
  // flags keep their values from the keys or the header file, and still go into the layout. A bad
  // status from these questions is left for the caller to find.
  if (type == data_types[0] || type == data_types[2]) {
    const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};
    const std::string swap_help[] = {"\"YES\" if the byte order needs to be changed"};
    io_inpl(true, false, true, true, "PERFORM BYTE SWAPPING", swap_help, yes_no, s.swap, status);
    const std::string signed_help[] = {"\"YES\" if the data is signed, \"NO\" for unsigned data"};
    io_inpl(true, false, true, true, "SIGNED DATA", signed_help, yes_no, s.is_signed, status);
  }
  return true;
}

// Size is the bytes per value in the file; overload is the limit handed back to the caller in
// read.overload.
struct TypeEntry {
  int size;
  float overload;
};

// The size and overload value of a type text; size 0 when it is none of them.
TypeEntry binary_type(std::string_view type) {
  // The used part must equal one of the four texts exactly, so another case or an abbreviation
  // gives size 0.
  const std::string_view t = used_part(type);
  if (t == data_types[0]) return {4, 2147483648.0f};
  // The limit lies above 255, the largest byte value, so no byte can reach it.
  if (t == data_types[1]) return {1, 255.5f};
  // The limit falls between 65534 and 65535, so of the unsigned 2-byte values just 65535 lies
  // above it.
  if (t == data_types[2]) return {2, 65534.5f};
  if (t == data_types[3]) return {4, 1.7e38f};
  return {0, 0.0f};
}

}  // namespace

// The settings are gathered in layers: kept values, then stored keys, then the header file, then
// the user's answers. Only after that is the file opened, read and closed, and the axes and labels
// are set last, once the whole read has succeeded. In retstat, -1 means the user cancelled and
// other non-zero values mean that nothing usable was read.
void fio_in_binary(FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_BINARY V0.10";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  BinaryInputSettings& s = binary_in();
  // The first read of the run proposes the full room of the data set as image size. Later reads
  // start from the size used last.
  if (s.first_call) {
    s.nx = set.xmaxdat;
    s.ny = set.ymaxdat;
    s.first_call = false;
  }
  // This must come before the dialogue, which shows these values as defaults, and it also serves a
  // read without input options, where no question is asked.
  read_binary_keys(s, status);

  if (read.input_options && !read.gui) {
    if (!keyboard_dialogue(read.file_name, s, set.xmaxdat, set.ymaxdat, set.x_pixel_size,
                           set.y_pixel_size, read.retstat, status))
      return;
  } else if (read.input_options) {
    // The header file is read before the form so that its size, swap and sign values appear as the
    // form's defaults. The pixel sizes go directly into the data set.
    HeaderDefaults d;
    read_header_defaults(read.file_name, s, d, set.x_pixel_size, set.y_pixel_size, status);
    fio_gui_in_data(s.nx, s.ny, s.data_type, s.is_signed, s.swap, s.start_byte, status);
  }
  // The escape has to be tested before the general check below, which would report a cancel as an
  // ordinary failure with retstat 1.
  if (status == st_escape_value) {
    st_def_system(status);
    read.retstat = -1;
    return;
  }
  if (status != st_good_value) {
    read.retstat = 1;
    return;
  }
  // The answers are stored before the file is opened, so they are kept even if the open or the
  // read then fails. An escape or a bad status has already returned and stores nothing.
  write_binary_keys(s, status);
  if (read.gui) {
    const std::string prompt[] = {"INPUTTING DATA FROM FILE"};
    gs_fprompt(prompt, status);
    gs_update(status);
  }

  // The type can be any text, since it may come from a stored key or from the form's free text
  // row. Checking it before the open means that a refusal has no stream to close.
  const TypeEntry type = binary_type(s.data_type);
  if (type.size == 0) {
    io_write("WARNING: Unknown data type", status);
    read.retstat = 1;
    return;
  }
  read.overload = type.overload;

  int opened = 0, stream = 0;
  fio_fileopen(read.file_name, "READ", opened, stream, status);
  if (status != st_good_value) return;
  if (opened != 0) {
    io_write("WARNING: Error in opening file", status);
    read.retstat = opened;
    return;
  }
  BinaryDataLayout layout;
  layout.nx = s.nx;
  layout.ny = s.ny;
  layout.value_size = type.size;
  // Both 4-byte types have value size 4, so this flag is what separates reals from integers in the
  // layout.
  layout.real_values = used_part(s.data_type) == data_types[3];
  layout.swap = s.swap;
  layout.signed_values = s.is_signed;
  layout.start_byte = s.start_byte;
  FioImageView view = fio_image_view(set);
  // The counts are cleared on the view, not on the data set, whose own counts change only after a
  // whole read and a successful close.
  view.xnumdat = view.ynumdat = 0;
  fio_read_binary_data(stream, layout, view, read.retstat, status);
  const int nx = view.xnumdat, ny = view.ynumdat;
  const bool read_whole = read.retstat == 0;
  int closed = 0;
  // The close comes before the outcome of the read is acted on, so a failed read does not leave
  // the stream open for the next file.
  fio_fileclosec(fio_input_stream, closed);
  if (closed != 0) {
    io_write(format("WARNING: Problem closing file: Return status = %6d", closed), status);
    return;
  }
  // After a partial or failed read the counts, axes and labels set below keep their earlier
  // values.
  if (!read_whole || status != st_good_value) return;

  set.xnumdat = nx;
  set.ynumdat = ny;
  // Coordinates are pixel centres, with pixels one unit wide and the image starting at 0: three
  // columns get 0.5, 1.5 and 2.5.
  for (int i = 0; i < nx; ++i) set.x_axis[i] = static_cast<float>(i) + 0.5f;
  for (int j = 0; j < ny; ++j) set.y_axis[j] = static_cast<float>(j) + 0.5f;
  set.title = read.file_name;
  set.xlabel = "Columns";
  set.ylabel = "Rows";
  set.zlabel = "Intensity";
  read.retstat = 0;
}

// ---------------------------------------------------------------------------
// Raw binary output

namespace {

// Records longer than this cannot be written by the record writer.
constexpr int binary_record_limit = 12000;

using BinaryOutputSettings = VsoFormatsKept::BinaryOutputSettings;
// The file name and byte order live in the kept settings and are offered again at the next output;
// record length, padding and range are worked out afresh each time.
BinaryOutputSettings& binary_out() { return vso_formats_kept().binary_output; }

// One row per record when it fits; otherwise records of as many whole values
// as fit, the values following each other without padding.
int default_record_length(int value_size, int nx) {
  // The product is formed in 64 bits because a wide region could overflow an int before the
  // comparison with the limit. With 4-byte values, 2500 columns give 10000 bytes and one row per
  // record; 5000 columns give 20000, too long, so the record becomes 12000 bytes or 3000 values.
  const std::int64_t row = static_cast<std::int64_t>(value_size) * nx;
  if (row <= binary_record_limit) return static_cast<int>(row);
  return binary_record_limit / value_size * value_size;
}

}  // namespace

// The text is put together from up to three blocks, and the middle one, on padding and the first
// record, is left out for a form without those buttons. The first two blocks end with an empty
// line that separates them from what follows, so a new block between them should do the same.
std::vector<std::string> fio_binary_output_help(bool record_buttons) {
  static const std::string layout[] = {
      "This form allows you to control a number of parameters",
      "affecting the layout of the binary data written to file.",
      "Often the default values will be suitable, but these",
      "parameters offer flexibility in the binary format to help",
      "input to other programs.",
      "",
      "The \"FILE NAME\" button allows the output file to be",
      "selected, and changed from the default suggestion.",
      "",
      "The \"RECORD LEN.\" button allows the record length in",
      "bytes to be specified for the output file. The concept",
      "of record length does not really exist for Un*x systems,",
      "but this can nevertheless be useful in allowing blank",
      "\"records\" to be written at the start of the file, and",
      "for writing only partially filled \"records\".",
      "",
  };
  static const std::string records[] = {
      "The \"PAD\" button, together with the \"RECORD LEN.\"",
      "choice, allows partially filled records to be output",
      "when needed. (If you don't understand this, it",
      "almost certainly means that it is not necessary for",
      "your applicable and may be ignored.) If \"PAD\" is",
      "\"NO\" then the image data will be written contiguously",
      "into the output records. If \"PAD\" is \"YES\" and the",
      "record length is greater than that needed by a line",
      "of the image, then the remaining bytes in the record",
      "will be set to zero, and each line will be on a",
      "separate record.",
      "",
      "The \"1ST RECORD\" button allows the start of the",
      "output image data to be controlled. Some formats",
      "may use the first few records for header data, so",
      "this choice may help to simulate data for these",
      "formats.",
      "",
  };
  static const std::string range[] = {
      "The \"BIG ENDIAN\" button allows the manner in which",
      "integer values are stored to be selected. This allows",
      "the output file to be suitable for input into different",
      "computer systems regardless of the type of system",
      "which is being used. \"YES\" corresponds to the integer",
      "type used on HP, SUN, Silicon Graphics, and most Un*x",
      "workstations. \"NO\" corresponds to the PC and DEC-VAX",
      "integer format.",
      "",
      "The internal array may contain data covering any",
      "scaling range, including very large numbers, or",
      "only very small numbers, and maybe negative numbers.",
      "The output integer format can only cover 65536",
      "different values, so the internal data has to be",
      "scaled to this range. The \"LOWER RANGE\" and the",
      "\"UPPER RANGE\" button allow the user to select",
      "exactly the data value range to be scaled to the",
      "discrete integer output range. By default, provided",
      "the input range is small enough, and doesn't go",
      "negative, the scaling will correspond to rounding",
      "to the nearest integer.",
  };
  std::vector<std::string> help(std::begin(layout), std::end(layout));
  if (record_buttons) help.insert(help.end(), std::begin(records), std::end(records));
  help.insert(help.end(), std::begin(range), std::end(range));
  return help;
}

namespace {


// Seven significant digits suit the precision of a float. The range is shown just before the
// limits are asked, so that the user can choose them against the real data.
void show_data_range(float minimum, float maximum, int& status) {
  io_write("INFO: Data minimum value = " + format("%14.7g", static_cast<double>(minimum)),
           status);
  io_write("INFO: Data maximum value = " + format("%14.7g", static_cast<double>(maximum)),
           status);
}

// The GUI form; false when cancelled (the user escape is then in the status).
bool binary_form(float minimum, float maximum, int value_size, BinaryFileLayout& l, int& status) {
  const std::string title[] = {"BINARY OUTPUT CONTROL", "VARIABLES FORM"};
  // The rows are read back by position after the loop, and rows 5 and 6 are also filled and
  // compared inside it. The smallest record length is one value, which keeps a record from being
  // shorter than what it must hold.
  std::array<GsFormRow, 7> rows = {
      gs_text_row("FILE NAME", "SELECT FILE TO CONTAIN DATA",
                  "Enter name of file to contain data", gs_form_text, binary_out().file_name),
      gs_integer_row("RECORD LEN.", "LENGTH OF OUTPUT RECORDS (BYTES)",
                     "Enter number of bytes to output in a \"record\"", true, value_size,
                     binary_record_limit, l.record_length),
      gs_logical_row("PAD", "PAD RECORDS (IF NECESSARY)",
                     "Enter \"YES\" if under-filled records are to be padded", l.padding),
      gs_integer_row("1ST RECORD", "NUMBER OF FIRST RECORD FOR DATA",
                     "Enter number of first record to the binary image data", true, 1, 100000,
                     l.first_record),
      gs_logical_row("BIG ENDIAN", "OUTPUT \"BIG ENDIAN DATA (HP/SGI/SUN)",
                     "Enter \"YES\" for \"BIG ENDIAN\" (HP/SGI/SUN) integers, \"NO\" for",
                     binary_out().big_endian),
      gs_real_row("LOWER RANGE", "LOWER LIMIT OF SCALING RANGE",
                  "Enter lower intensity limit ofrange to be output", false, 0.0f, 0.0f, 0.0f),
      gs_real_row("UPPER RANGE", "UPPER LIMIT OF SCALING RANGE",
                  "Enter upper intensity limit of range to be output", false, 0.0f, 0.0f, 0.0f)};
  // The name and the logical rows are marked limited too.
  rows[0].range = rows[2].range = rows[4].range = true;
  // Each pass proposes the default limits again, so a refused range is not offered back, while the
  // other rows keep what the user entered.
  while (true) {
    show_data_range(minimum, maximum, status);
    // The proposed range covers 0 to 65535 and widens when the data go beyond it: data from -5 to
    // 200 give -5 to 65535, and data from 100 to 70000 give 0 to 70000.
    rows[5].real_value = std::min(0.0f, minimum);
    rows[6].real_value = std::max(65535.0f, maximum);
    int result = 0;
    gs_form_rows(title, fio_binary_output_help(true), rows, result, status);
    if (status != st_good_value) return false;
    if (result == -1) {
      status = st_escape_value;
      return false;
    }
    // Equal limits are refused as well as reversed ones, since they leave no width to scale over.
    if (rows[5].real_value < rows[6].real_value) break;
    const std::string warning[] = {"THE SCALING RANGE IS INVALID"};
    gs_fwarning(warning, status);
  }
  // Answers are taken over once the range is valid, so a cancelled form changes neither the kept
  // settings nor the layout.
  binary_out().file_name = rows[0].text_value;
  l.record_length = rows[1].integer_value;
  l.padding = rows[2].logical_value;
  l.first_record = rows[3].integer_value;
  binary_out().big_endian = rows[4].logical_value;
  l.lower = rows[5].real_value;
  l.upper = rows[6].real_value;
  return true;
}

}  // namespace

// The data type is also the number of bytes per value, 2 or 4. Everything is asked and checked
// before the file is touched; then the data are written, and the header file follows if it is
// wanted and the write succeeded.
void fio_out_binary(bool gui, const std::string& input_file, const FioWriteView& view,
                    bool header_files, int data_type, int& retstat, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_BINARY V0.10";
  if (st_bad(position, status)) return;
  // The dimensions are refused first, then the value size, then the region.
  if (view.xmaxdat >= 1 && view.ymaxdat >= 1 && data_type != 2 && data_type != 4)
    return st_set(fio_bad_xinteger, position, status);
  if (fio_bad_region(position, view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm, view.xendelm,
                     view.yendelm, status))
    return;
  const int s = data_type;
  // The end elements belong to the region, hence the added 1: columns 101 to 300 are 200 pixels.
  const int nx = view.xendelm - view.xstrelm + 1, ny = view.yendelm - view.ystrelm + 1;
  BinaryFileLayout l;
  l.record_length = default_record_length(s, nx);
  // False when a row is longer than the record limit: 3001 values of 4 bytes need 12004 bytes, the
  // record gets 12000, and a row then runs over into the next record.
  const bool whole_rows = l.record_length >= s * nx;
  io_write(format("INFO: Data region is %6d * %6d pixels", nx, ny), status);

  float minimum = 0.0f, maximum = 0.0f;
  io_rminmax(view.xmaxdat, view.ymaxdat, view.data, view.xstrelm, view.ystrelm, view.xendelm,
             view.yendelm, minimum, maximum, status);
  if (gui) {
    // The name must be settled before binary_form, which shows it in its first row.
    io_outfile(false, input_file, ".bin", "venso.bin", binary_out().file_name, status);
    // Padding is proposed when a row fits in one record; a row spread over several records has no
    // single record of its own to fill up.
    l.padding = whole_rows;
    if (!binary_form(minimum, maximum, s, l, status)) {
      // The escape stays in the status and is also marked by retstat -1. Any other bad status from
      // the form leaves retstat alone.
      if (status == st_escape_value) retstat = -1;
      return;
    }
  } else {
    const std::string text_errors[] = {"Unacceptable input"};
    const std::string limit_errors[] = {"Must be within defined limits"};
    const std::string name_help[] = {"Name of file to contain dump of data"};
    io_inpc(true, "BINARY FILE NAME", name_help, text_errors, 11, binary_out().file_name, status);
    const std::string length_help[] = {"Length of fixed length records in file in bytes"};
    // A record holds at least one value.
    io_inpi(true, s, binary_record_limit, true, "RECORD LENGTH (BYTES)", length_help,
            limit_errors, l.record_length, status);
    if (status != st_good_value) return;
    // Padding has a meaning only if bytes are left over after a row. With 500 values of 2 bytes, a
    // length of 1024 leaves 24 bytes and the question is asked, while the default length of 1000
    // leaves none and padding is off.
    if (l.record_length > s * nx) {
      const std::string pad_help[] = {"YES to pad records"};
      l.padding = true;
      io_inpl(true, false, true, true, "PAD RECORDS", pad_help, limit_errors, l.padding, status);
    } else {
      l.padding = false;
    }
    const std::string first_help[] = {"Number of first record to write data from array"};
    // Records are numbered from 1, so 1 puts the data at the start of the file. With records of
    // 1024 bytes, an answer of 3 leaves two records, 2048 bytes, ahead of them.
    io_inpi(true, 1, 100000, true, "FIRST RECORD FOR OUTPUT", first_help, limit_errors,
            l.first_record, status);
    const std::string endian_help[] = {
        "YES for big endian integer (Sun/HP/SG), NO for little endian (VAX, PC)"};
    const std::string yes_no[] = {"Enter YES or NO"};
    io_inpl(true, false, true, true, "BIG ENDIAN FORMAT INTEGERS", endian_help, yes_no,
            binary_out().big_endian, status);
    // The range is asked before the file is opened, so that an escape here
    // leaves any existing file alone.
    show_data_range(minimum, maximum, status);
    const std::string real_errors[] = {"Enter a valid real number"};
    const std::string lower_help[] = {"Enter lowest value to be scaled to output range"};
    const std::string upper_help[] = {"Enter Highest value to be scaled to output range"};
    // The default is the low end of the integer range, or the data minimum if that is lower still.
    // For 2-byte output, data from -5 to 200 give a lower limit of -5 and, below, an upper limit
    // of 65535.
    l.lower = std::min(minimum, s == 4 ? -2147483648.0f : 0.0f);
    io_inpr(true, -1.7e38f, maximum, true, "LOWER LIMIT OF RANGE", lower_help, real_errors,
            l.lower, status);
    l.upper = std::max(maximum, s == 4 ? 2147483648.0f : 65535.0f);
    // The chosen lower limit is the smallest upper limit allowed, which rules out a reversed range
    // but not an equal one; that is left to the check on scaling below. The default fits this
    // bound because it is at least the data maximum, the highest lower limit allowed.
    io_inpr(true, l.lower, 1.7e38f, true, "UPPER LIMIT OF RANGE", upper_help, real_errors,
            l.upper, status);
  }
  if (status != st_good_value) return;
  // The two sizes are checked differently. Four-byte output needs one limit other than zero, so 5
  // and 5 pass; 2-byte output needs a lower limit below the upper one, so 5 and 5 are refused.
  // Limits of 0 and 0 fail for both.
  const bool scales =
      s == 4 ? std::max(std::fabs(l.lower), std::fabs(l.upper)) > 0.0f : l.lower < l.upper;
  if (!scales) {
    io_write("WARNING: The scaling range is empty: nothing written", status);
    retstat = 1;
    return;
  }

  int translated = 0;
  std::string name;
  // The translated path goes into a local name, so the kept setting still holds the name as the
  // user gave it for the next output.
  io_trans_path(binary_out().file_name, translated, name, status);
  if (translated != 0) {
    if (gui) {
      const std::string warning[] = {"PROBLEM WITH FILE DIRECTORY PATH (NO DIRECTORY ?)"};
      gs_fwarning(warning, status);
    } else {
      io_write("WARNING: Problem with file directory path (directory doesn't exist ?)", status);
    }
    retstat = translated;
    return;
  }
  // Neither dialogue fills these two members of the layout, so they must be set before the writer
  // is called.
  l.value_size = s;
  l.big_endian = binary_out().big_endian;
  fio_write_binary_file(name, view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm, view.xendelm,
                        view.yendelm, view.data, l, retstat, status);
  // Both outcomes are checked so that no header file is written for data that did not reach the
  // disk. The header gets the translated name, the final scaling limits and the record layout just
  // used, which keeps it in step with the data file.
  if (status != st_good_value) return;
  if (retstat != 0) return;
  if (header_files)
    fio_out_headerfile(name, view.title, view.xlabel, view.ylabel, view.zlabel, view.xstrelm,
                       view.ystrelm, view.xendelm, view.yendelm, l.lower, l.upper, s, false,
                       binary_out().big_endian, s == 4, l.record_length, l.first_record, l.padding,
                       view.x_pixel_size, view.y_pixel_size, status);
}
