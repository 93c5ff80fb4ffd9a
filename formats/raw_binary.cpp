/*
 * Reads and writes images as plain binary values, with an optional ".info" text file beside them
 * that gives size, value type, byte order, scaling and pixel sizes. Input starts from remembered
 * settings, can take defaults from the header file and answers from the user, compares the
 * described image with the file length and then reads through one of four typed readers. Output
 * settles a BinaryFileLayout by form or by questions, writes the region and can add the header
 * file. The header is read by line position, so its writer and reader must keep the same order.
 * binary_in and binary_out carry choices from one call to the next.
 */
#include "formats/raw_binary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "formats/format_readers.h"
#include "formats/format_writers.h"
#include "formats/raw_blocks.h"
#include "formats/stream_io.h"
#include "formats/tarvo_format.h"
#include "gui/file_selection.h"
#include "gui/forms.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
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

// The result is cut to 159 characters, because snprintf stops at the end of the buffer and ends
// the text there. The conversions in the pattern must agree in number and type with the values
// passed.
std::string format(const char* pattern, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// Seven decimals give eight significant digits: 65535 becomes 6.5535000E+04, which is 13
// characters and gets one leading blank to fill the field of 14.
std::string exponent_field(float value) { return format("%14.7E", static_cast<double>(value)); }

}  // namespace

// ---------------------------------------------------------------------------
// Header file

std::string fio_headerfile_name(const std::string& binary_file) {
  // The whole name is kept: a cut name could end up naming the binary file
  // itself, which the header would then replace.
  return std::string(used_part(binary_file)) + ".info";
}

// Every line has a fixed place that read_info_lines counts on, so a line added, dropped or moved
// here needs the same change there. The region bounds count from 1 and include both ends. The
// lowest and highest values are the limits of the scaling, not the extremes of the data.
void fio_out_headerfile(const std::string& binary_file, const std::string& title,
                        const std::string& xlabel, const std::string& ylabel,
                        const std::string& zlabel, int xstrelm, int ystrelm, int xendelm,
                        int yendelm, float lowest_value, float highest_value,
                        int bytes_per_pixel, bool real_values, bool big_endian,
                        bool signed_values, int record_length, int first_record, bool padded,
                        float x_pixel_size, float y_pixel_size, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_HEADERFILE V0.4";
  if (st_bad(position, status)) return;
  // The last argument of st_argcode tells the two directions apart, 1 for columns and 2 for rows.
  // Without these tests a reversed region would give a size of zero or less in the header.
  if (xstrelm < 1 || xstrelm > xendelm)
    return st_set(st_mod_fio + st_argcode(st_kind_region, 1), position, status);
  if (ystrelm < 1 || ystrelm > yendelm)
    return st_set(st_mod_fio + st_argcode(st_kind_region, 2), position, status);
  std::string name = fio_headerfile_name(binary_file);
  int failed = 0;
  io_open_asciifile(false, "WRITE", fio_unit_binary_info, name, failed, status);
  if (status != st_good_value || failed != 0) return;

  std::string base;
  io_nodirpath(used_part(binary_file), base, status);
  const int unit = fio_unit_binary_info;
  std::FILE* file = io_unit_file(unit);
  // Lines keep their trailing blanks (the signed text is a field of ten).
  bool written = file != nullptr;
  // Once a write fails, `written` stays false and the && skips all later output. The same test
  // keeps a null file from reaching fputs.
  const auto line = [&](const std::string& text) {
    written = written && std::fputs(text.c_str(), file) >= 0 && std::fputc('\n', file) != EOF;
  };
  line("Name of binary file containing image data = " + base);
  // Both ends belong to the region, so columns 11 to 20 give 20 - 11 + 1 = 10 pixels.
  line("Number of pixels (horizontal/vertical) = " +
       format("%10d%10d", xendelm - xstrelm + 1, yendelm - ystrelm + 1));
  // The reader looks for "Real data:" at the very start of this line and takes the byte count and
  // the sign word as the first two tokens after the "=". "(signed)" has 8 characters and gets two
  // blanks to match the 10 of "(unsigned)".
  line(std::string(real_values ? "Real data:" : "Integer data:") +
       " Number of bytes per pixel = " +
       format("%2d %-10s", bytes_per_pixel, signed_values ? "(signed)" : "(unsigned)"));
  // The reader searches for the words "big endian" or "little endian" only; the rest of the
  // sentence may change, those words may not.
  line(big_endian
           ? "The data has been written in \"big endian\" format. (Normal for HP/SUN/SG)"
           : "The data has been written in \"little endian\" format. (Normal for VAX/PCs)");
  // Pixel sizes are kept in metres and written in microns, so 1.0e-4 becomes 100.000.
  // read_info_lines multiplies by 1.0e-6 to come back.
  line("Nominal horizontal pixel size = " + format("%12.3f", x_pixel_size * 1.0e6) +
       " (microns)");
  line("Nominal vertical pixel size   = " + format("%12.3f", y_pixel_size * 1.0e6) +
       " (microns)");
  // read_info_lines passes over this line without using it, but it has to be there to keep the
  // lines after it in their places.
  line("Pixel number of first output pixel (pixel offsets) = " +
       format("%10d%10d", xstrelm, ystrelm));
  line("Title = " + std::string(used_part(title)));
  line("X-axis label = " + std::string(used_part(xlabel)));
  line("Y-axis label = " + std::string(used_part(ylabel)));
  line("Z-axis label = " + std::string(used_part(zlabel)));
  line("Input data value scaled to lowest file value  = " + exponent_field(lowest_value));
  line("Input data value scaled to highest file value = " + exponent_field(highest_value));
  // read_start_byte depends on the exact spelling of "Record length =", " (bytes);" and "First
  // output record =", and works out from the two numbers where the data begin.
  line("Record length = " + format("%8d", record_length) + " (bytes); First output record = " +
       format("%8d", first_record));
  // This optional line comes after everything the reader looks at, so its presence or absence
  // shifts nothing.
  if (padded) line("Records have been padded out. ");
  // The lines may still be in the buffer, so a full disk can show for the first time at this
  // flush. It has to come before the unit is closed, while `file` can still be used.
  written = written && std::fflush(file) == 0;
  io_close_unit(unit);
  if (!written) io_write("ERROR: Failed to write the header file " + name, status);
}

namespace {

// The seven leading blanks are as wide as "ERROR: ", so that this text lines up under the words of
// a message printed above it.
constexpr const char* info_corrupt = "       the '.info' file is wrong or has been corrupted";

// `read` tells an empty line from a line that could not be read, since `text` is empty in both
// cases.
struct InfoLine {
  std::string text;
  bool read = false;
};

// Takes the next line of the shared input stream, so the calls must follow the order of the file.
// A failed read gives an empty text, in which the later searches for "=" or for the byte order
// find nothing; a header that ends too soon is therefore handled like a corrupt one.
InfoLine next_info_line() {
  InfoLine l;
  int result = 0;
  fio_asciireadc(fio_input_stream, 256, result, l.text);
  l.read = result == 0;
  if (!l.read) l.text.clear();
  // Line ends and zero bytes are taken off so that they do not become part of the last token or of
  // a title. Other trailing characters stay.
  while (!l.text.empty() && (l.text.back() == '\n' || l.text.back() == '\0'))
    l.text.pop_back();
  return l;
}

// The tokens after the first "=" of a line; false when it has none.
bool info_tokens(const std::string& line, std::vector<std::string>& tokens, int& status) {
  const std::size_t eq = line.find('=');
  // On this way out `tokens` still holds the tokens of the line before, so the callers must stop
  // when the result is false.
  if (eq == std::string::npos) {
    io_write("ERROR: The '.info' file is the wrong file or has been corrupted", status);
    return false;
  }
  std::array<std::string, 20> found;
  bool all = false;
  int n = 0;
  io_tokens(line.substr(eq + 1), 20, all, n, found, status);
  tokens.assign(found.begin(), found.begin() + n);
  return true;
}

// A line with too few tokens counts the same as a token that is no integer: the result is false.
// When the token is missing, `value` is not touched.
bool token_integer(const std::vector<std::string>& t, std::size_t i, int& value, int& status) {
  bool ok = false;
  if (i < t.size()) io_tokti(t[i], ok, value, status);
  return ok;
}

// Does for real numbers what token_integer does for integers, with the same false result for a
// missing token.
bool token_real(const std::vector<std::string>& t, std::size_t i, float& value, int& status) {
  bool ok = false;
  if (i < t.size()) io_toktr(t[i], ok, value, status);
  return ok;
}

// The text of a title or label line: from the second character after the "=".
std::string info_text(const std::string& line) {
  // Steps over the "=" and the blank that the writer puts after it: in "Title = Spot" the "=" is
  // at position 6 and the text begins at 8. The caller must have found an "=" first, because a
  // failed search plus 2 would wrap round to position 1.
  const std::size_t from = line.find('=') + 2;
  return from < line.size() ? std::string(used_part(line.substr(from))) : std::string();
}

// The byte at which the data begin, from the record line "Record length =
// L (bytes); First output record = F": (F - 1) L + 1. Unchanged when the
// line is absent or does not give both numbers.
void read_start_byte(const std::string& line, int& start_byte, int& status) {
  static constexpr std::string_view length_key = "Record length =";
  static constexpr std::string_view first_key = "First output record =";
  const std::size_t bytes_at = line.find(" (bytes);"), at = line.find(first_key);
  // All three marks must be present. Leaving here keeps the start byte of the caller, which is 1
  // on both roads into this function.
  if (!line.starts_with(length_key) || bytes_at == std::string::npos || at == std::string::npos)
    return;
  const std::string_view text(line);
  bool length_ok = false, first_ok = false;
  int length = 0, first = 0;
  // The number lies between the key and " (bytes);". As the line begins with the key, that mark
  // cannot start before the key ends, and the length computed here cannot fall below zero.
  io_tokti(text.substr(length_key.size(), bytes_at - length_key.size()), length_ok, length,
           status);
  io_tokti(text.substr(at + first_key.size()), first_ok, first, status);
  if (!length_ok || !first_ok || length < 1 || first < 1) return;
  // Records and bytes both count from 1: records of 512 bytes with the data in record 3 give (3 -
  // 1) * 512 + 1 = 1025. The product is formed in 64 bits, and a start that does not fit an int is
  // dropped, leaving start_byte as it was.
  const std::int64_t start = static_cast<std::int64_t>(first - 1) * length + 1;
  if (start <= std::numeric_limits<int>::max()) start_byte = static_cast<int>(start);
}

// Goes through the lines in the order in which fio_out_headerfile writes them and stores each
// value as soon as its line has passed the checks. A bad line ends the reading, so values from
// earlier lines stay changed while later ones keep what the caller had. `texts` points to the
// title and the X, Y and Z labels, in that order.
void read_info_lines(std::string* texts[4], int& xnum, int& ynum, float& lowest_value,
                     float& highest_value, int& bytes_per_pixel, bool& real_values, bool& swap,
                     bool& signed_values, float& x_pixel_size, float& y_pixel_size,
                     int& start_byte, int& status) {
  // The first line names the binary file. The name is not compared with the file being read; the
  // line only has to be there.
  if (!next_info_line().read) {
    io_write("WARNING: Problem reading from .info file", status);
    return;
  }
  std::vector<std::string> t;
  InfoLine l = next_info_line();
  if (!info_tokens(l.text, t, status)) return;
  // Both numbers go into locals first, so the image size changes as a pair or not at all.
  int nx = 0, ny = 0;
  if (!token_integer(t, 0, nx, status) || !token_integer(t, 1, ny, status)) {
    io_write("ERROR: The image size values are not correct, the '.info' file is", status);
    io_write("       wrong or has been corrupted", status);
    return;
  }
  xnum = nx;
  ynum = ny;

  l = next_info_line();
  if (!info_tokens(l.text, t, status)) return;
  int bytes = 0;
  // The sign word must match exactly, with its brackets. It is the second token because the byte
  // count stands directly after the "=".
  const bool sign_ok = t.size() > 1 && (t[1] == "(signed)" || t[1] == "(unsigned)");
  if (!token_integer(t, 0, bytes, status) || !sign_ok) {
    io_write("ERROR: Number of bytes per pixel, or signed/unsigned values is not correct,",
             status);
    io_write(info_corrupt, status);
    return;
  }
  bytes_per_pixel = bytes;
  signed_values = t[1] == "(signed)";
  real_values = l.text.starts_with("Real data:");

  l = next_info_line();
  bool file_big_endian = false;
  if (l.text.find("big endian") != std::string::npos) {
    file_big_endian = true;
  } else if (l.text.find("little endian") == std::string::npos) {
    io_write("ERROR: The endianess of the data is not correctly defined,", status);
    io_write(info_corrupt, status);
    return;
  }
  // Bytes need swapping just when the file and this machine differ, so a big endian file on a
  // little endian machine gives true, and equal orders give false.
  swap = io_big_endian(status) != file_big_endian;

  float size = 0.0f;
  const char* size_errors[] = {"ERROR: The X pixel size is not correctly defined,",
                               "ERROR: The Y pixel size is not correctly defined,"};
  float* sizes[] = {&x_pixel_size, &y_pixel_size};
  // The X size stands in the line before the Y size. Each is turned from microns into metres and
  // stored at once, so 100.000 becomes 1.0e-4, and a bad Y line leaves the new X size in place.
  for (int i = 0; i < 2; ++i) {
    l = next_info_line();
    if (!info_tokens(l.text, t, status)) return;
    if (!token_real(t, 0, size, status)) {
      io_write(size_errors[i], status);
      io_write(info_corrupt, status);
      return;
    }
    *sizes[i] = size * 1.0e-6f;
  }

  next_info_line();  // the offsets of the written region
  // Only the "=" is required here, so an empty title or label is accepted and clears the caller's
  // text. The test also has to come before info_text, which relies on finding an "=".
  for (int i = 0; i < 4; ++i) {
    l = next_info_line();
    if (l.text.find('=') == std::string::npos) {
      io_write("ERROR: The '.info' file is the wrong file or has been corrupted", status);
      return;
    }
    *texts[i] = info_text(l.text);
  }

  // Both limits are parsed into this local, so a number that is refused does not disturb the
  // caller's limit.
  float value = 0.0f;
  l = next_info_line();
  if (!info_tokens(l.text, t, status)) return;
  if (!token_real(t, 0, value, status)) {
    io_write("ERROR: The lowest value is not correctly defined,", status);
    io_write(info_corrupt, status);
    return;
  }
  lowest_value = value;
  l = next_info_line();
  if (!info_tokens(l.text, t, status)) return;
  if (!token_real(t, 0, value, status)) {
    io_write(info_corrupt, status);
    return;
  }
  highest_value = value;
  l = next_info_line();
  // The record line may be missing without any message; the start byte then keeps the value it
  // came in with.
  if (l.read) read_start_byte(l.text, start_byte, status);
}

// The header file's values, and the byte at which the data begin.
void read_header_file(const std::string& binary_file, std::string& title, std::string& xlabel,
                      std::string& ylabel, std::string& zlabel, int& xnum, int& ynum,
                      float& lowest_value, float& highest_value, int& bytes_per_pixel,
                      bool& real_values, bool& swap, bool& signed_values, float& x_pixel_size,
                      float& y_pixel_size, int& start_byte, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_HEADERFILE V0.5";
  if (st_bad(position, status)) return;
  // An empty name would turn into the header name ".info" alone, so it is refused before anything
  // is opened.
  if (used_part(binary_file).empty()) return st_set(st_mod_fio + 33, position, status);
  std::string name = fio_headerfile_name(binary_file);
  int failed = 0, stream = 0;
  fio_openfile(false, "READ_ASCII", name, failed, stream, status);
  if (status != st_good_value) return;
  // Having no header file is not an error: the caller's values stay as they were and serve as the
  // defaults of the dialogue.
  if (failed != 0) {
    io_write("WARNING: No '.info' file, so unknown image size, and pixel sizes", status);
    io_write("         (Pixel sizes defaulted to 100 x 100 microns.)", status);
    return;
  }
  io_write("INFO: '.info' file has been found and will be used for defaults", status);
  // The order must be that of the four text lines in the file, because read_info_lines fills them
  // by position.
  std::string* texts[4] = {&title, &xlabel, &ylabel, &zlabel};
  read_info_lines(texts, xnum, ynum, lowest_value, highest_value, bytes_per_pixel, real_values,
                  swap, signed_values, x_pixel_size, y_pixel_size, start_byte, status);
  // The stream is closed whether the lines were good or not, since fio_in_binary later closes the
  // data file through the same fio_input_stream. The result of the closing is not looked at.
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
}

}  // namespace

// Gives the header values without the place where the data begin: the start byte is worked out and
// then dropped. fio_in_binary needs that byte and so goes through read_header_file instead.
void fio_in_headerfile(const std::string& binary_file, std::string& title, std::string& xlabel,
                       std::string& ylabel, std::string& zlabel, int& xnum, int& ynum,
                       float& lowest_value, float& highest_value, int& bytes_per_pixel,
                       bool& real_values, bool& swap, bool& signed_values, float& x_pixel_size,
                       float& y_pixel_size, int& status) {
  int start_byte = 1;
  read_header_file(binary_file, title, xlabel, ylabel, zlabel, xnum, ynum, lowest_value,
                   highest_value, bytes_per_pixel, real_values, swap, signed_values,
                   x_pixel_size, y_pixel_size, start_byte, status);
}

// ---------------------------------------------------------------------------
// Data type and size form

namespace {

// These texts are at once the menu choices, the values kept in the settings store and the keys
// compared by binary_type and fio_in_binary, so a changed spelling makes stored settings unknown.
// The order counts too, as the entries are used by index: 0 and 3 have four bytes, 1 has one and 2
// has two.
const std::array<std::string, 4> data_types{"4-BYTE INTEGER", "BYTE VALUES", "INTEGER (2-BYTE)",
                                            "REAL (4-BYTE IEEE)"};

}  // namespace

// Shows the form with the caller's values and copies the answers back only when it is accepted. A
// cancelled form is reported as st_escape_value, which fio_in_binary turns into retstat -1.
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
  constexpr int num_variables = 6;
  // The arrays given to gs_form are five entries longer than the list of fields; the spare entries
  // are empty, zero or false.
  constexpr int items = num_variables + 5;
  std::array<std::string, items> labels{"X-PIXELS", "Y-PIXELS", "DATA TYPE",
                                        "SIGNED",   "BYTE SWAP", "STARTING BYTE"};
  const std::array<int, items> types{gs_form_integer, gs_form_integer, gs_form_text,
                                     gs_form_logical, gs_form_logical, gs_form_integer};
  const std::array<std::string, items> descriptions{
      "FIRST DIMENSION OF FILE IMAGE",  "SECOND DIMENSION OF FILE IMAGE",
      "DATA TYPE OF PIXEL VALUES",      "SIGNED OR UNSIGNED (INTEGERS)",
      "SWAP BYTES ON INPUT (INTEGERS)", "BYTE NUMBER FOR START OF BINARY DATA"};
  std::array<std::string, items> prompts{
      "Enter number of pixels \"horizontally\" in image",
      "Enter number of pixels \"vertically\" in image",
      "Choice type of data stored for pixelvalues",
      "Enter \"YES\" for signed values (integers only)",
      "Enter \"YES\" to swap bytes on input (integers only)",
      "Enter byte number for start of binary data (numbering from 1"};
  // Limits are switched on for the three integers alone: each image size from 1 to 999999, the
  // starting byte from 1 up to the largest int.
  const std::array<bool, items> range_flags{true, true, false, false, false, true};
  const std::array<int, items> lower{1, 1, 0, 0, 0, 1};
  const std::array<int, items> upper{999999, 999999, 0, 0, 0, 2147483647};
  const std::array<float, items> real_limits{};
  // Each value sits in the array of its own type at the index of its field, so the starting byte,
  // field 5 counted from 0, is integers[5]. The copies after the form must use the same indexes.
  std::array<int, items> integers{xnum, ynum, 0, 0, 0, start_byte};
  std::array<bool, items> logicals{false, false, false, signed_values, swap, false};
  std::array<float, items> reals{};
  std::array<std::string, items> texts{};
  // The cut at 20 characters loses nothing of a known type, the longest being "REAL (4-BYTE IEEE)"
  // with 18.
  texts[2] = data_type.substr(0, 20);
  int result = 0;
  gs_form(title, help, num_variables, labels, types, descriptions, prompts, range_flags, lower,
          upper, real_limits, real_limits, integers, logicals, reals, texts, result, status);
  if (status != st_good_value) return;
  // Leaving before the copies below keeps the caller's values as they were when the form is
  // cancelled.
  if (result == -1) {
    status = st_escape_value;
    return;
  }
  xnum = integers[0];
  ynum = integers[1];
  data_type = texts[2];
  signed_values = logicals[3];
  swap = logicals[4];
  start_byte = integers[5];
}

// ---------------------------------------------------------------------------
// Raw binary input

namespace {

// The proposals for the next input. first_call is true until nx and ny have been given the size of
// the program arrays, which the default values here cannot know.
struct BinaryInputSettings {
  bool first_call = true;
  int nx = 0, ny = 0;
  std::string data_type = "INTEGER (2-BYTE)";
  int start_byte = 1;
  bool swap = false;
  bool is_signed = false;
};
// fio_in_binary works on this object by reference, so an image size answered before an escape is
// still proposed the next time.
BinaryInputSettings binary_in;

// Stored settings go over what binary_in kept from the last call. The type passes through a local
// text, so a key that is not found leaves the type alone. The image size has no key and lasts only
// as long as the program runs.
void read_binary_keys(BinaryInputSettings& s, int& status) {
  int length = 0, result = 0;
  std::string text;
  io_inq_keyvalue("IN_BIN_DATA_TYPE", length, text, result, status);
  if (result == 0) s.data_type = text;
  io_inq_ikeyvalue("IN_BIN_START", s.start_byte, result, status);
  io_inq_lkeyvalue("IN_BIN_SWAP", s.swap, result, status);
  io_inq_lkeyvalue("IN_BIN_SIGNED", s.is_signed, result, status);
}

// The key names must be the same as in read_binary_keys. `result` is not looked at, so no test
// here stops the input when a setting could not be stored.
void write_binary_keys(const BinaryInputSettings& s, int& status) {
  int result = 0;
  const std::string_view type = used_part(s.data_type);
  io_set_keyvalue("IN_BIN_DATA_TYPE", static_cast<int>(type.size()), type, result, status);
  io_set_ikeyvalue("IN_BIN_START", s.start_byte, result, status);
  io_set_lkeyvalue("IN_BIN_SWAP", s.swap, result, status);
  io_set_lkeyvalue("IN_BIN_SIGNED", s.is_signed, result, status);
}

// Receives the header values that are not part of the remembered settings. `bytes` stays 0 when
// there is no header file or its type line was not reached, and keyboard_dialogue then keeps the
// earlier type.
struct HeaderDefaults {
  std::string title, xlabel, ylabel, zlabel;
  float lowest = 0.0f, highest = 0.0f;
  int bytes = 0;
  bool real_values = false;
  int start_byte = 1;  // where the header file says the data begin
};

// The image size, the swap flag and the sign flag go straight into `s`, over the remembered ones;
// the rest lands in `d`, from which the caller picks what it needs.
void read_header_defaults(const std::string& name, BinaryInputSettings& s, HeaderDefaults& d,
                          float& x_pixel_size, float& y_pixel_size, int& status) {
  read_header_file(name, d.title, d.xlabel, d.ylabel, d.zlabel, s.nx, s.ny, d.lowest, d.highest,
                   d.bytes, d.real_values, s.swap, s.is_signed, x_pixel_size, y_pixel_size,
                   d.start_byte, status);
}

// The keyboard questions; false when the name cannot be translated (its
// result then in retstat).
bool keyboard_dialogue(std::string& file_name, BinaryInputSettings& s, int xmaxdat, int ymaxdat,
                       float& x_pixel_size, float& y_pixel_size, int& retstat, int& status) {
  s.start_byte = 1;
  const std::string name_help[] = {"Name of input file containing data"};
  const std::string text_errors[] = {"Unacceptable input"};
  io_inpc(true, "INPUT FILE NAME", name_help, text_errors, 11, file_name, status);
  // True does not mean success here. The caller looks at the status next, where an escape becomes
  // retstat -1 and another bad status becomes 1; false is kept for the path that could not be
  // translated.
  if (status != st_good_value) return true;
  int translated = 0;
  std::string path;
  io_trans_path(file_name, translated, path, status);
  if (translated != 0) {
    retstat = translated;
    return false;
  }
  // From here on the translated path is used: for finding the header file, for opening the data
  // and as the title of the image. The caller gets it back too.
  file_name = path;
  HeaderDefaults d;
  read_header_defaults(file_name, s, d, x_pixel_size, y_pixel_size, status);
  // Data written from a later record than the first begin there.
  s.start_byte = d.start_byte;
  // One and two bytes decide the type alone; with four bytes the real flag chooses between
  // floating point and integer. Another count, such as the 0 of a missing header, leaves the type
  // unchanged.
  if (d.bytes == 4) s.data_type = d.real_values ? data_types[3] : data_types[0];
  else if (d.bytes == 2) s.data_type = data_types[2];
  else if (d.bytes == 1) s.data_type = data_types[1];

  const std::string range_errors[] = {"Enter integer in range"};
  const std::string x_help[] = {"Number of data elements horizontally in each line of data"};
  // The number proposed is the one from the header file if there was one, else that of the last
  // input, else the size of the program arrays.
  io_inpi(true, 1, 10000000, true, "X NUMBER PIXELS", x_help, range_errors, s.nx, status);
  const std::string y_help[] = {"Number of data elements vertically (number of lines)"};
  io_inpi(true, 1, 10000000, true, "Y NUMBER PIXELS", y_help, range_errors, s.ny, status);
  if (status != st_good_value) return true;
  // This is a warning and no refusal, because fio_in_binary cuts the image to what fits: 3000
  // columns read into arrays of 2048 keep the first 2048.
  if (s.nx > xmaxdat || s.ny > ymaxdat)
    io_write("WARNING: Internal dimensions are too small to input all of the data", status);

  const std::string type_help[] = {
      "Enter type of data from available choices",
      "4-BYTE INTEGER: Signed or unsigned, either byte order",
      "BYTE VALUES: Single signed or unsigned integers",
      "INTEGER (2-BYTE): Signed or unsigned either byte order",
      "REAL (4-BYTE IEEE): Floating point real numbers"};
  const std::string type_errors[] = {"Enter one of available choices"};
  // The menu works on a copy, so a choice that is broken off leaves the remembered type as it was.
  std::string type = std::string(used_part(s.data_type));
  io_menu(true, "DATA TYPE", type_help, type_errors, data_types, 4, type, status);
  if (status != st_good_value) return true;
  s.data_type = type;
  // Byte order and sign are asked for the two and four byte integers only. For the other types the
  // flags from the header file or the settings stay in force: the byte reader is still given the
  // sign flag and the real reader the swap flag.
  if (type == data_types[0] || type == data_types[2]) {
    const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};
    const std::string swap_help[] = {"\"YES\" if the byte order needs to be changed"};
    io_inpl(true, false, true, true, "PERFORM BYTE SWAPPING", swap_help, yes_no, s.swap, status);
    const std::string signed_help[] = {"\"YES\" if the data is signed, \"NO\" for unsigned data"};
    io_inpl(true, false, true, true, "SIGNED DATA", signed_help, yes_no, s.is_signed, status);
  }
  return true;
}

// `size` is the number of bytes of one value in the file; `overload` is what fio_in_binary hands
// back as overload_value.
struct TypeEntry {
  int size;
  float overload;
};

// The size and overload value of a type text; size 0 when it is none of them.
TypeEntry binary_type(std::string_view type) {
  const std::string_view t = used_part(type);
  // The overload values sit close to the top of the unsigned ranges for the short types: 255.5 is
  // above the largest byte, 255, and 65534.5 is just below the largest two byte value, 65535. For
  // four byte integers the value is 2 to the power 31, whether they are signed or not.
  if (t == data_types[0]) return {4, 2147483648.0f};
  if (t == data_types[1]) return {1, 255.5f};
  if (t == data_types[2]) return {2, 65534.5f};
  if (t == data_types[3]) return {4, 1.7e38f};
  return {0, 0.0f};
}

}  // namespace

// Settings are taken in turn from binary_in, from the stored keys and, when input_options is set,
// from the header file and the user. Without input_options nothing is asked and no header file is
// read. Image size, axes, title and labels are stored only after a complete read, while
// overload_value, the pixel sizes and the data array can change before that.
void fio_in_binary(bool gui, bool input_options, int xmaxdat, int ymaxdat, bool,
                   std::string& file_name, int& retstat, int& xnumdat, int& ynumdat,
                   float* x_axis, float* y_axis, float* data, float*, std::string& title,
                   std::string& xlabel, std::string& ylabel, std::string& zlabel,
                   float& x_pixel_size, float& y_pixel_size, float& overload_value,
                   int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_BINARY V0.10";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(st_mod_fio + 1, position, status);
  if (ymaxdat < 1) return st_set(st_mod_fio + 2, position, status);
  BinaryInputSettings& s = binary_in;
  // The array size is proposed once as the image size. Later calls start from the size that the
  // last input left behind.
  if (s.first_call) {
    s.nx = xmaxdat;
    s.ny = ymaxdat;
    s.first_call = false;
  }
  read_binary_keys(s, status);

  if (input_options && !gui) {
    if (!keyboard_dialogue(file_name, s, xmaxdat, ymaxdat, x_pixel_size, y_pixel_size, retstat,
                           status))
      return;
  } else if (input_options) {
    // On the GUI road the caller has given the name, so the header file can be read at once and
    // its size, byte order and sign become the first values of the form.
    HeaderDefaults d;
    read_header_defaults(file_name, s, d, x_pixel_size, y_pixel_size, status);
    fio_gui_in_data(s.nx, s.ny, s.data_type, s.is_signed, s.swap, s.start_byte, status);
  }
  // An escape is the user's wish and not a failure, so it is reported through retstat -1 alone.
  // The test must come before the general one below, which would take the escape for an error.
  if (status == st_escape_value) {
    st_def_system(status);
    retstat = -1;
    return;
  }
  if (status != st_good_value) {
    retstat = 1;
    return;
  }
  // Reached only after a dialogue that ended well, so answers from a cancelled one do not replace
  // the stored settings.
  write_binary_keys(s, status);
  if (gui) {
    const std::string prompt[] = {"INPUTTING DATA FROM FILE"};
    gs_fprompt(prompt, status);
    gs_update(status);
  }

  // The type text may come from a stored key and need not be one of the four known ones. Refusing
  // it here, before the file is opened, lets the last branch of the reading below take the real
  // type for granted.
  const TypeEntry type = binary_type(s.data_type);
  if (type.size == 0) {
    io_write("WARNING: Unknown data type", status);
    retstat = 1;
    return;
  }
  overload_value = type.overload;

  int opened = 0, stream = 0;
  fio_fileopen(file_name, "READ", opened, stream, status);
  if (status != st_good_value) return;
  if (opened != 0) {
    io_write("WARNING: Error in opening file", status);
    retstat = opened;
    return;
  }
  // From here on each early return means 5, and only the end of the function sets 0.
  retstat = 5;
  // The sum is formed in 64 bits, because 50000 x 50000 values of 4 bytes need 10000000000 bytes,
  // far beyond an int. The starting byte counts from 1, so a start at 1025 adds 1024 bytes in
  // front of the image.
  const std::int64_t needed =
      static_cast<std::int64_t>(s.start_byte - 1) +
      static_cast<std::int64_t>(s.nx) * s.ny * type.size;
  const std::int64_t file_size = fio_input_file_size();
  int closed = 0;
  // Without a dialogue the settings arrive here unasked, so their lower bounds are tested as well.
  // A negative file size switches the length comparison off. The test comes before the buffers are
  // sized from nx and ny.
  if (s.nx < 1 || s.ny < 1 || s.start_byte < 1 || (file_size >= 0 && needed > file_size)) {
    io_write("WARNING: The file is shorter than the image described: image not input", status);
    fio_fileclosec(fio_input_stream, closed);
    return;
  }

  // These limit what is stored. The readers are still given the full nx and ny, which they need to
  // find the start of each row in the file.
  const int xend = std::min(s.nx, xmaxdat), yend = std::min(s.ny, ymaxdat);
  // The buffer holds the whole image up to 1048576 values, or up to one row if that is longer. An
  // image of 1000 x 1000 gets 1000000 elements, one of 4096 x 4096 is read in parts of 1048576.
  const std::int64_t values = static_cast<std::int64_t>(s.nx) * s.ny;
  // Whole rows a read, about 1 M values.
  const int chunk = static_cast<int>(
      std::clamp<std::int64_t>(values, 1, std::max<std::int64_t>(1 << 20, s.nx)));
  int nx = 0, ny = 0;
  // The branches differ in the element type of the buffer, whose size must agree with the one in
  // binary_type. Single bytes have no order, so their reader takes no swap flag.
  const std::string_view t = used_part(s.data_type);
  if (t == data_types[0]) {
    std::vector<std::int32_t> buffer(static_cast<std::size_t>(chunk));
    fio_inp_2di4(stream, s.swap, s.is_signed, false, false, false, s.nx, s.ny, 1, 1, xend, yend,
                 1, 1, s.start_byte, chunk, buffer.data(), xmaxdat, ymaxdat, nx, ny, data,
                 status);
  } else if (t == data_types[1]) {
    std::vector<std::int8_t> buffer(static_cast<std::size_t>(chunk));
    fio_inp_2dbyte(stream, s.is_signed, false, false, false, s.nx, s.ny, 1, 1, xend, yend, 1, 1,
                   s.start_byte, chunk, buffer.data(), xmaxdat, ymaxdat, nx, ny, data, status);
  } else if (t == data_types[2]) {
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(chunk));
    fio_inp_2di2(stream, s.swap, s.is_signed, false, false, false, s.nx, s.ny, 1, 1, xend, yend,
                 1, 1, s.start_byte, chunk, buffer.data(), xmaxdat, ymaxdat, nx, ny, data,
                 status);
  } else {
    std::vector<float> buffer(static_cast<std::size_t>(chunk));
    fio_inp_2dr4(stream, s.swap, false, false, false, s.nx, s.ny, 1, 1, xend, yend, 1, 1,
                 s.start_byte, chunk, buffer.data(), xmaxdat, ymaxdat, nx, ny, data, status);
  }
  // The outcome is noted before the status is reset. Bad data in the file are no reason to stop
  // the program, so that status is cleared, but read_whole still ends the call with retstat 5.
  const bool read_whole = status == st_good_value;
  if (status == st_mod_io + st_code_baddata) st_def_system(status);
  fio_fileclosec(fio_input_stream, closed);
  // A failed closing also ends the call with 5, before the image size and the axes are stored.
  if (closed != 0) {
    io_write(format("WARNING: Problem closing file: Return status = %6d", closed), status);
    return;
  }
  if (!read_whole) return;

  xnumdat = nx;
  ynumdat = ny;
  // The axes give pixel centres: the first column lies at 0.5, the tenth at 9.5.
  for (int i = 0; i < nx; ++i) x_axis[i] = static_cast<float>(i) + 0.5f;
  for (int j = 0; j < ny; ++j) y_axis[j] = static_cast<float>(j) + 0.5f;
  // The translated or given file name becomes the title and the labels are fixed texts; the texts
  // of the header file are not carried over here.
  title = file_name;
  xlabel = "Columns";
  ylabel = "Rows";
  zlabel = "Intensity";
  retstat = 0;
}

// ---------------------------------------------------------------------------
// Raw binary output

namespace {

// Records longer than this cannot be written by the record writer.
constexpr int binary_record_limit = 12000;

// Only the file name and the byte order last from one output to the next. Record length, padding,
// first record and scaling limits are worked out anew for each region.
struct BinaryOutputSettings {
  std::string file_name = "venso.bin";
  bool big_endian = true;
};
BinaryOutputSettings binary_out;

// One row per record when it fits; otherwise records of as many whole values
// as fit, the values following each other without padding.
int default_record_length(int value_size, int nx) {
  // Rows of 2048 two byte values give records of 4096 bytes. Rows of 7000 would need 14000, over
  // the limit, so the record becomes 12000 / 2 * 2 = 12000 bytes. Dividing and multiplying again
  // keeps a value from being split at the end of a record, and the 64-bit product keeps a very
  // wide region from overflowing.
  const std::int64_t row = static_cast<std::int64_t>(value_size) * nx;
  if (row <= binary_record_limit) return static_cast<int>(row);
  return binary_record_limit / value_size * value_size;
}

const std::string binary_form_help[] = {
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


// Both roads call this before asking for the scaling limits, so that the user can choose them with
// the extremes of the data in view.
void show_data_range(float minimum, float maximum, int& status) {
  io_write("INFO: Data minimum value = " + format("%14.7g", static_cast<double>(minimum)),
           status);
  io_write("INFO: Data maximum value = " + format("%14.7g", static_cast<double>(maximum)),
           status);
}

// The GUI form; false when cancelled (the user escape is then in the status).
bool binary_form(float minimum, float maximum, int value_size, BinaryFileLayout& l, int& status) {
  const std::string title[] = {"BINARY OUTPUT CONTROL", "VARIABLES FORM"};
  constexpr int num_variables = 7;
  constexpr int items = num_variables + 5;
  std::array<std::string, items> labels{"FILE NAME",  "RECORD LEN.", "PAD",        "1ST RECORD",
                                        "BIG ENDIAN", "LOWER RANGE", "UPPER RANGE"};
  const std::array<int, items> types{gs_form_text,    gs_form_integer, gs_form_logical,
                                     gs_form_integer, gs_form_logical, gs_form_real,
                                     gs_form_real};
  const std::array<std::string, items> descriptions{
      "SELECT FILE TO CONTAIN DATA",   "LENGTH OF OUTPUT RECORDS (BYTES)",
      "PAD RECORDS (IF NECESSARY)",    "NUMBER OF FIRST RECORD FOR DATA",
      "OUTPUT \"BIG ENDIAN DATA (HP/SGI/SUN)", "LOWER LIMIT OF SCALING RANGE",
      "UPPER LIMIT OF SCALING RANGE"};
  std::array<std::string, items> prompts{
      "Enter name of file to contain data",
      "Enter number of bytes to output in a \"record\"",
      "Enter \"YES\" if under-filled records are to be padded",
      "Enter number of first record to the binary image data",
      "Enter \"YES\" for \"BIG ENDIAN\" (HP/SGI/SUN) integers, \"NO\" for",
      "Enter lower intensity limit ofrange to be output",
      "Enter upper intensity limit of range to be output"};
  const std::array<bool, items> range_flags{true, true, true, true, true, false, false};
  // A record holds at least one value and at most binary_record_limit bytes, and the first record
  // lies between 1 and 100000; the keyboard questions use the same bounds. The scaling limits have
  // no bounds here, and their order is tested in the loop.
  const std::array<int, items> lower{0, value_size, 0, 1, 0, 0, 0};
  const std::array<int, items> upper{0, binary_record_limit, 0, 100000, 0, 0, 0};
  const std::array<float, items> real_limits{};
  std::array<int, items> integers{0, l.record_length, 0, l.first_record};
  std::array<bool, items> logicals{false, false, l.padding, false, binary_out.big_endian};
  std::array<float, items> reals{};
  std::array<std::string, items> texts{binary_out.file_name};
  // The form comes back until the lower limit lies below the upper one or the user cancels. The
  // two limits are proposed afresh on each pass, while the other fields keep what their arrays
  // hold.
  while (true) {
    show_data_range(minimum, maximum, status);
    // The proposal covers at least 0 to 65535 and widens with the data: 10 to 500 gives 0 to
    // 65535, and -20 to 70000 gives -20 to 70000.
    reals[5] = std::min(0.0f, minimum);
    reals[6] = std::max(65535.0f, maximum);
    int result = 0;
    gs_form(title, binary_form_help, num_variables, labels, types, descriptions, prompts,
            range_flags, lower, upper, real_limits, real_limits, integers, logicals, reals,
            texts, result, status);
    if (status != st_good_value) return false;
    if (result == -1) {
      status = st_escape_value;
      return false;
    }
    if (reals[5] < reals[6]) break;
    const std::string warning[] = {"THE SCALING RANGE IS INVALID"};
    gs_fwarning(warning, status);
  }
  // The answers are copied only here, after an accepted form with a usable range, so a cancelled
  // form changes neither the layout nor these remembered choices.
  binary_out.file_name = texts[0];
  l.record_length = integers[1];
  l.padding = logicals[2];
  l.first_record = integers[3];
  binary_out.big_endian = logicals[4];
  l.lower = reals[5];
  l.upper = reals[6];
  return true;
}

}  // namespace

// Proposes a layout, has it confirmed by form or by questions, translates the name, writes through
// fio_write_binary_file and then adds the header file if asked. retstat becomes -1 for a cancelled
// form, 1 when the scaling range is empty or the file was not opened, 2 when writing failed, 0
// when done, or the code of the path translation.
void fio_out_binary(bool gui, const std::string& input_file, int xmaxdat, int ymaxdat,
                    int xstrelm, int ystrelm, int xendelm, int yendelm, const float* data,
                    const std::string& title, const std::string& xlabel,
                    const std::string& ylabel, const std::string& zlabel, float x_pixel_size,
                    float y_pixel_size, bool header_files, int data_type, int& retstat,
                    int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_BINARY V0.10";
  if (st_bad(position, status)) return;
  // The dimensions are refused first, then the value size, then the region.
  if (xmaxdat >= 1 && ymaxdat >= 1 && data_type != 2 && data_type != 4)
    return st_set(st_mod_fio + st_argcode(st_kind_integer, 1), position, status);
  if (fio_bad_region(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  // data_type is the number of bytes per value, 2 or 4, and so can be used directly in the
  // arithmetic below.
  const int s = data_type;
  const int nx = xendelm - xstrelm + 1, ny = yendelm - ystrelm + 1;
  BinaryFileLayout l;
  l.record_length = default_record_length(s, nx);
  // False when a row is longer than the largest record, as with 7000 two byte values. Rows then
  // run on from record to record, and the form does not propose padding.
  const bool whole_rows = l.record_length >= s * nx;
  io_write(format("INFO: Data region is %6d * %6d pixels", nx, ny), status);

  float minimum = 0.0f, maximum = 0.0f;
  io_rminmax(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, minimum, maximum,
             status);
  if (gui) {
    io_outfile(false, input_file, ".bin", "venso.bin", binary_out.file_name, status);
    l.padding = whole_rows;
    if (!binary_form(minimum, maximum, s, l, status)) {
      // The escape also stays in the status here, unlike in fio_in_binary, which resets it.
      if (status == st_escape_value) retstat = -1;
      return;
    }
  } else {
    const std::string text_errors[] = {"Unacceptable input"};
    const std::string limit_errors[] = {"Must be within defined limits"};
    const std::string name_help[] = {"Name of file to contain dump of data"};
    io_inpc(true, "BINARY FILE NAME", name_help, text_errors, 11, binary_out.file_name, status);
    const std::string length_help[] = {"Length of fixed length records in file in bytes"};
    // A record holds at least one value.
    io_inpi(true, s, binary_record_limit, true, "RECORD LENGTH (BYTES)", length_help,
            limit_errors, l.record_length, status);
    if (status != st_good_value) return;
    // Padding has a meaning only when a record is longer than a row: 100 values of 2 bytes in a
    // record of 512 leave 312 bytes to fill. In the other case the question is left out.
    if (l.record_length > s * nx) {
      const std::string pad_help[] = {"YES to pad records"};
      l.padding = true;
      io_inpl(true, false, true, true, "PAD RECORDS", pad_help, limit_errors, l.padding, status);
    } else {
      l.padding = false;
    }
    const std::string first_help[] = {"Number of first record to write data from array"};
    io_inpi(true, 1, 100000, true, "FIRST RECORD FOR OUTPUT", first_help, limit_errors,
            l.first_record, status);
    const std::string endian_help[] = {
        "YES for big endian integer (Sun/HP/SG), NO for little endian (VAX, PC)"};
    const std::string yes_no[] = {"Enter YES or NO"};
    io_inpl(true, false, true, true, "BIG ENDIAN FORMAT INTEGERS", endian_help, yes_no,
            binary_out.big_endian, status);
    // The range is asked before the file is opened, so that an escape here
    // leaves any existing file alone.
    show_data_range(minimum, maximum, status);
    const std::string real_errors[] = {"Enter a valid real number"};
    const std::string lower_help[] = {"Enter lowest value to be scaled to output range"};
    const std::string upper_help[] = {"Enter Highest value to be scaled to output range"};
    // The proposal covers at least the range of the output type, 0 to 65535 for two bytes and
    // -2147483648 to 2147483648 for four, and reaches further when the data do.
    l.lower = std::min(minimum, s == 4 ? -2147483648.0f : 0.0f);
    io_inpr(true, -1.7e38f, maximum, true, "LOWER LIMIT OF RANGE", lower_help, real_errors,
            l.lower, status);
    l.upper = std::max(maximum, s == 4 ? 2147483648.0f : 65535.0f);
    // The lower limit just given is the smallest upper limit that the question allows, which keeps
    // the pair in order.
    io_inpr(true, l.lower, 1.7e38f, true, "UPPER LIMIT OF RANGE", upper_help, real_errors,
            l.upper, status);
  }
  if (status != st_good_value) return;
  // Four byte output needs one limit that is not zero; two byte output needs the lower limit below
  // the upper one. A range of 0 to 0 is refused for both, one of 5 to 5 for two bytes only. The
  // refusal comes before the file is opened, so an existing file is left as it is.
  const bool scales =
      s == 4 ? std::max(std::fabs(l.lower), std::fabs(l.upper)) > 0.0f : l.lower < l.upper;
  if (!scales) {
    io_write("WARNING: The scaling range is empty: nothing written", status);
    retstat = 1;
    return;
  }

  int translated = 0;
  std::string name;
  // The translated path goes into a local, so binary_out keeps the name as the user gave it for
  // the next proposal.
  io_trans_path(binary_out.file_name, translated, name, status);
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
  // These two are filled in late because the dialogue does not set them in the layout: the value
  // size comes from the caller and the byte order is kept in binary_out.
  l.value_size = s;
  l.big_endian = binary_out.big_endian;
  fio_write_binary_file(name, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, l,
                        retstat, status);
  if (status != st_good_value) return;
  // A file that was not opened gets a message and no header file, as there would be no data for it
  // to describe.
  if (retstat == 1) {
    if (gui) {
      const std::string warning[] = {"ERROR IN OPENING FILE"};
      gs_fwarning(warning, status);
    } else {
      io_write("WARNING: Error in opening file", status);
    }
    return;
  }
  if (retstat == 2 && gui) {
    const std::string warning[] = {"ERROR IN WRITING OUTPUT FILE"};
    gs_fwarning(warning, status);
  }
  // The translated name puts the header file beside the binary file. Limits, record length and
  // first record are those used for the writing, so that the start of the data can be found again.
  // Four byte values are described as signed integers, two byte values as unsigned ones.
  if (header_files)
    fio_out_headerfile(name, title, xlabel, ylabel, zlabel, xstrelm, ystrelm, xendelm, yendelm,
                       l.lower, l.upper, s, false, binary_out.big_endian, s == 4,
                       l.record_length, l.first_record, l.padding, x_pixel_size, y_pixel_size,
                       status);
}

// Asks nothing, so it can be called with a finished layout. Bad arguments, or a bad status after
// the opening, leave retstat untouched; the caller therefore has to look at the status before it
// reads retstat.
void fio_write_binary_file(const std::string& file_name, int xmaxdat, int ymaxdat, int xstrelm,
                           int ystrelm, int xendelm, int yendelm, const float* data,
                           const BinaryFileLayout& layout, int& retstat, int& status) {
  static constexpr const char* position = "Subroutine FIO_WRITE_BINARY_FILE V0.1";
  if (st_bad(position, status)) return;
  if (fio_bad_region(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  BinaryFileLayout l = layout;
  std::string name = file_name;
  // A new file of the name replaces an old one whole: no stale records of
  // the old file are left behind the new data.
  int failed = 0;
  io_open_asciifile(false, "WRITE", fio_unit_binary_out, name, failed, status);
  if (status != st_good_value) return;
  if (failed != 0) {
    retstat = 1;
    return;
  }
  // Counts from 1, as does the record number in the header file that read_start_byte turns into a
  // byte position.
  std::int64_t record = l.first_record;
  int write_failed = 0;
  io_uwrite_rarray(false, fio_unit_binary_out, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                   yendelm, data, l.record_length, "I", l.value_size, l.big_endian, l.padding,
                   false, false, record, l.lower, l.upper, write_failed, status);
  std::FILE* file = io_unit_file(fio_unit_binary_out);
  // Bytes may still be waiting in the buffer, so a full disk can first show at this flush; ferror
  // also finds a failure from an earlier write. The test is left out when the array writer has
  // already failed.
  if (write_failed == 0 && status == st_good_value && file != nullptr &&
      (std::fflush(file) != 0 || std::ferror(file) != 0)) {
    io_write("ERROR: Failed to complete the output file (the disk may be full)", status);
    write_failed = 1;
  }
  // The closing comes after the flush test, which needs the open file, and is reached after failed
  // writes too, so the unit does not stay open.
  io_close_unit(fio_unit_binary_out);
  // A reported write failure and a bad status both give 2. The file then stays on the disk as far
  // as it was written.
  retstat = write_failed != 0 || status != st_good_value ? 2 : 0;
}
