// The questions and remembered choices of "DENZO MAR FORMAT" output.
#include "formats/codecs/denzo_output.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/codecs/fixed_fields.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/dialogues/format_writers.h"
#include "gui/form_rows.h"
#include "gui/forms.h"
#include "gui/messages.h"
#include "services/run_outcome.h"
#include "services/binary_arrays.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"

namespace {

// Name and byte order are kept between calls. The form and the keyboard questions write into them
// directly or copy back into them, so the last choice is the next default.
std::string& denzo_name() { return vso_formats_kept().denzo_name; }
bool& denzo_big_endian() { return vso_formats_kept().denzo_big_endian; }

void gui_warning(const char* line, int& status) {
  const std::string lines[] = {line};
  gs_fwarning(lines, status);
}

// Right-aligned in 14 places with 7 significant digits, so 65535 comes out after nine blanks. The
// longest result, with sign and exponent, fits easily in the 32 bytes.
std::string limit_field(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%14.7g", static_cast<double>(value));
  return text;
}

// The scaling range typed at the keyboard, its defaults from the data; false
// when the answers did not end well.
bool ask_limits(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                const float* data, float& lower, float& upper, int& status) {
  constexpr float huge = 1.7e38f;
  float minimum = 0.0f, maximum = 0.0f;
  // The extremes are taken over the output region only, not the whole array.
  io_rminmax(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, minimum, maximum,
             status);
  io_write("INFO: Data minimum value = " + limit_field(minimum), status);
  io_write("INFO: Data maximum value = " + limit_field(maximum), status);
  // The proposed range always takes in 0 to 65535 and widens for data outside it: data from 12 to
  // 4000 propose 0 and 65535, data from -5 to 90000 propose -5 and 90000.
  lower = std::min(minimum, 0.0f);
  const std::string errors[] = {"Enter a valid real number"};
  const std::string lower_help[] = {"Enter lowest value to be scaled to output range"};
  const std::string upper_help[] = {"Enter Highest value to be scaled to output range"};
  io_inpr(true, -huge, maximum, true, "LOWER LIMIT OF RANGE", lower_help, errors, lower, status);
  upper = std::max(maximum, 65535.0f);
  // The lower answer is the least value allowed here, so the limits cannot be given in reverse.
  // Only the status left after both questions is tested.
  io_inpr(true, lower, huge, true, "UPPER LIMIT OF RANGE", upper_help, errors, upper, status);
  return status == st_good_value;
}

}  // namespace

// Collects the choices, checks path and record length, then writes header and image to one open
// unit. The form gives the scaling limits before the file is opened, while the terminal road asks
// for them after the header is written. In retstat, 1 is a refused length or failed open and 2 a
// failed write, but an escape shows in status.
void fio_out_mar(bool gui, const std::string& input_file, const FioWriteView& view, int& retstat,
                 int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_MAR V0.4";
  if (st_bad(position, status)) return;
  if (fio_bad_region(position, view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm, view.xendelm,
                     view.yendelm, status))
    return;
  // Both ends of the region count, so 101 to 700 is 600 pixels. At two bytes a pixel the proposed
  // record is then 1200 bytes, while a width of 50 would give 100 and is raised to the header's
  // 124.
  const int width = view.xendelm - view.xstrelm + 1, height = view.yendelm - view.ystrelm + 1;
  // The header needs 124 bytes, whatever the width.
  int record_length =
      std::min(fio_denzo_longest_record, std::max(fio_denzo_header_bytes, 2 * width));
  io_write("INFO: Data region is " + fio_field_i(width, 6) + " * " + fio_field_i(height, 6) +
               " pixels",
           status);
  float lower = 0.0f, upper = 65535.0f;
  retstat = 0;

  if (gui) {
    io_outfile(false, input_file, ".cor", "venso.cor", denzo_name(), status);
    float minimum = 0.0f, maximum = 0.0f;
    // Found once before the loop, as the data do not change while the form is repeated.
    io_rminmax(view.xmaxdat, view.ymaxdat, view.data, view.xstrelm, view.ystrelm, view.xendelm,
               view.yendelm, minimum, maximum, status);
    const std::string title[] = {"BINARY OUTPUT CONTROL", "VARIABLES FORM"};
    const std::vector<std::string> help = fio_binary_output_help(false);
    while (true) {
      io_write("INFO: Data minimum value = " + fio_field_g(minimum, 14, 7, false), status);
      io_write("INFO: Data maximum value = " + fio_field_g(maximum, 14, 7, false), status);
      // Set again on each turn, so after a refused range the form returns with the default limits.
      // The file name, record length and byte order keep what the user entered.
      lower = minimum < 0.0f ? minimum : 0.0f;
      upper = maximum > 65535.0f ? maximum : 65535.0f;
      std::array<GsFormRow, 5> rows = {
          gs_text_row("FILE NAME", "SELECT FILE TO CONTAIN DATA",
                      "Enter name of file to contain data", gs_form_text, denzo_name()),
          gs_integer_row("RECORD LEN.", "LENGTH OF OUTPUT RECORDS (BYTES)",
                         "Enter number of bytes to output in a \"record\"", true, 1,
                         fio_denzo_longest_record, record_length),
          gs_logical_row("BIG ENDIAN", "OUTPUT \"BIG ENDIAN DATA (HP/SGI/SUN)",
                         "Enter \"YES\" for \"BIG ENDIAN\" (HP/SGI/SUN) integers, \"NO\" for",
                         denzo_big_endian()),
          gs_real_row("LOWER RANGE", "LOWER LIMIT OF SCALING RANGE",
                      "Enter lower intensity limit ofrange to be output", false, 0.0f, 0.0f,
                      lower),
          gs_real_row("UPPER RANGE", "UPPER LIMIT OF SCALING RANGE",
                      "Enter upper intensity limit of range to be output", false, 0.0f, 0.0f,
                      upper)};
      int result = 0;
      gs_form_rows(title, help, rows, result, status);
      if (status != st_good_value) return;
      // A cancelled form becomes an escape status. As retstat is still 0 here, the caller has to
      // look at status.
      if (result == -1) {
        status = st_escape_value;
        return;
      }
      // The answers are read back by position, so these indices must follow the order of the rows
      // above.
      denzo_name() = rows[0].text_value;
      record_length = rows[1].integer_value;
      denzo_big_endian() = rows[2].logical_value;
      lower = rows[3].real_value;
      upper = rows[4].real_value;
      // The limits must differ as well as be in order, since equal limits leave no range to scale.
      if (lower < upper) break;
      gui_warning("THE SCALING RANGE IS INVALID", status);
    }
  } else {
    const std::string name_help[] = {"Name of file to contain data for later input to DENZO"};
    const std::string name_errors[] = {"Unacceptable input"};
    // The three questions run without a test between them. A bad status from one of them is caught
    // after the path has been translated, before any file is opened.
    io_inpc(true, "OUTPUT FILE NAME", name_help, name_errors, 11, denzo_name(), status);
    const std::string length_help[] = {"Length of fixed length records in file in bytes"};
    const std::string length_errors[] = {"Must be within defined limits"};
    io_inpi(true, 1, fio_denzo_longest_record, true, "RECORD LENGTH (BYTES)", length_help, length_errors,
            record_length, status);
    const std::string order_help[] = {
        "YES for big endian integer (Sun/HP/SG), NO for little endian (VAX, PC)"};
    const std::string order_errors[] = {"Enter YES or NO"};
    io_inpl(true, false, true, true, "BIG ENDIAN FORMAT INTEGERS", order_help, order_errors,
            denzo_big_endian(), status);
  }

  std::string path;
  int translated = 0;
  io_trans_path(denzo_name(), translated, path, status);
  if (translated != 0) {
    retstat = translated;
    if (gui) gui_warning("PROBLEM WITH FILE DIRECTORY PATH (NO DIRECTORY ?)", status);
    else io_write("WARNING: Problem with file directory path (directory doesn't exist ?)", status);
    return;
  }
  if (status != st_good_value) return;
  // Both roads accept lengths from 1 upwards, so one too short for the header is caught here. It
  // has to come before the open, so that a refused length leaves an existing file untouched.
  if (record_length < fio_denzo_header_bytes) {
    io_write("WARNING: The record length must be at least 124 bytes to hold the header",
             status);
    retstat = 1;
    return;
  }

  int opened = 1;
  io_open_asciifile(false, "WRITE", fio_unit_denzo, path, opened, status);
  if (status != st_good_value) return;
  if (opened != 0) {
    retstat = 1;
    io_report_failed_write(path, status);
    return;
  }
  int written = 0;
  fio_write_denzo_header(fio_unit_denzo, width, height, record_length, denzo_big_endian(), written,
                         status);
  // The unit is given up instead of closed in the ordinary way, and the user is told which file
  // failed.
  if (written != 0) {
    io_abandon_unit(fio_unit_denzo);
    io_report_failed_write(path, status);
    retstat = 2;
    return;
  }
  // On the GUI road the limits from the form stand and nothing is asked.
  if (!gui && !ask_limits(view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm, view.xendelm,
                          view.yendelm, view.data, lower, upper, status)) {
    // The header may still sit in the buffer, and the result of the close below is not used. The
    // flush is what shows a failed write, and retstat stays 0 if it succeeds.
    if (std::fflush(io_unit_file(fio_unit_denzo)) != 0) retstat = 2;
    io_close_unit(fio_unit_denzo);
    return;
  }
  fio_write_denzo_image(fio_unit_denzo, view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm,
                        view.xendelm, view.yendelm, view.data, record_length, denzo_big_endian(),
                        lower, upper, written, status);
  // The writer's codes 1 and 2 are passed on as retstat with the same numbers.
  if (written == 1) {
    retstat = 1;
  } else if (written == 2 && retstat == 0) {
    retstat = 2;
  }
  // A close can still fail when the last buffered bytes go out, so its result counts as part of
  // the write. The report below then covers a failed image and a failed close alike.
  if (retstat != 0) io_abandon_unit(fio_unit_denzo);
  else if (!io_close_unit(fio_unit_denzo)) retstat = 2;
  if (retstat != 0) io_report_failed_write(path, status);
}
