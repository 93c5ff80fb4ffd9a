// The questions, forms and remembered settings of 2-D text input and
// output, the form of the 1-D writers and the output formats' help.
#include "formats/codecs/ascii_2d.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "formats/codecs/file_type.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/output_names.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/dialogues/format_readers.h"
#include "gui/file_selection.h"
#include "gui/form_rows.h"
#include "gui/forms.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "services/run_outcome.h"
#include "services/file_names.h"
#include "services/pager.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"

namespace {

// The result is cut at 159 characters. The arguments go straight to snprintf, so their types must
// match the pattern; a std::string cannot be passed.
std::string format(const char* pattern, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// ---------------------------------------------------------------------------
// Input

using AsciiInputSettings = VsoFormatsKept::AsciiInputSettings;
// A reference into the kept settings, not a copy: the answers written through it are still there
// at the next input.
AsciiInputSettings& ascii_in() { return vso_formats_kept().ascii_in; }

// Puts one integer question either as a form or at the keyboard, with the same limits and texts.
// The single help and error lines are wrapped in one-element arrays because both input routines
// take lists of lines. The answer goes straight into `value`, and a cancelled question shows only
// in the status, which the caller has to check.
void ask_integer(bool gui, int lower, int upper, std::string_view prompt, std::string_view help,
                 std::string_view error, int& value, int& status) {
  const std::string helps[] = {std::string(help)};
  const std::string errors[] = {std::string(error)};
  if (gui) gs_inpi(true, lower, upper, true, prompt, helps, errors, value, status);
  else io_inpi(true, lower, upper, true, prompt, helps, errors, value, status);
}

}  // namespace

// Works in stages: open the file and refuse a binary one, ask for its size, show its first lines,
// ask how many to skip, read the values into a buffer, and only then change the data set. Leaving
// at an earlier stage keeps the previous image whole.
void fio_in_2dascii(FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_2DASCII V0.4";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  float* const variances = set.variances_exist ? set.variances : nullptr;
  // Stays 1 on every early return below; it becomes 0 only after the whole data set has been
  // filled.
  read.retstat = 1;
  const int unit = fio_unit_ascii_in;
  int failed = 0;
  io_open_asciifile(!read.gui, "READ", unit, read.file_name, failed, status);
  if (status == st_escape_value) return;
  if (status != st_good_value) return;
  if (failed != 0) {
    // The warning goes to the text window on both roads, and as a message box too on the GUI road.
    // The status stays good, so the caller learns of the failure from retstat.
    io_write("WARNING: File could not be opened successfully", status);
    if (read.gui) {
      const std::string warning[] = {"Problem occurred opening file"};
      gs_fwarning(warning, status);
    }
    return;
  }
  std::FILE* file = io_unit_file(unit);
  AsciiInputSettings& s = ascii_in();
  // From here until the values are read, each early return has to go through this, or the unit
  // would stay open for the next input.
  const auto give_up = [&] { io_close_unit(unit); };
  // Binary bytes would be echoed line by line as values that do not convert.
  if (fio_refuse_not_text(file, "a text file of numbers", status)) return give_up();

  // The limits are wide because these are the file's own dimensions, not those of the arrays. The
  // answers go into the kept settings at once, even if a later step is cancelled.
  ask_integer(read.gui, 1, 10000000, "X NUMBER PIXELS",
              "Number of data elements horizontally in each line of data", "Enter integer in range",
              s.nx, status);
  ask_integer(read.gui, 1, 10000000, "Y NUMBER PIXELS",
              "Number of data elements vertically (number of lines)", "Enter integer in range",
              s.ny, status);
  if (status != st_good_value) return give_up();
  // Only a warning: the input goes on and the excess is cut off. With 3000 pixels in a line and
  // xmaxdat 2048, the first 2048 are kept.
  if (s.nx > set.xmaxdat || s.ny > set.ymaxdat) {
    if (read.gui) {
      const std::string warning[] = {"Internal dimensions are too small to input all of the data"};
      gs_fwarning(warning, status);
    } else {
      io_write("WARNING: Internal dimensions are too small to input all of the data", status);
    }
  }

  // Shown before the next question so the user can count the header lines to be ignored.
  io_write("Sample of start of the input file:", status);
  {
    FioLineReader sample(file);
    std::string_view line;
    // Stops after six lines or at the end of a shorter file; the index is tested first, so no
    // seventh line is read.
    for (int i = 0; i < 6 && sample.next(line); ++i) io_write(line, status);
  }
  // The sample has moved the file position. Without going back to the start, the ignored lines
  // would be counted from somewhere after the sample.
  std::rewind(file);
  ask_integer(
      read.gui, 0, 1000,
      read.gui ? "NUMBER OF LINES TO IGNORE (See text window)" : "NUMBER OF LINES TO IGNORE",
      "Number of lines at the start of the file to ignore", "Enter integer in given range",
      s.ignore, status);
  if (status != st_good_value) return give_up();

  // The values go to the data array only once all of them are read.
  const int keep_x = std::min(s.nx, set.xmaxdat), keep_y = std::min(s.ny, set.ymaxdat);
  // Holds the kept part only, packed keep_x values to a row, unlike the data array, whose rows are
  // xmaxdat apart. The reader is given both the file's size and the kept size.
  std::vector<float> values;
  const int values_read =
      fio_2dascii_values(file, s.nx, s.ny, s.ignore, keep_x, keep_y, values, status);
  io_close_unit(unit);
  // The data set has not been touched yet and retstat is still 1.
  if (values_read != 0) return;

  for (int j = 0; j < keep_y; ++j) {
    // Widened to 64 bits before the multiplication, since the offset in a large array can exceed
    // an int. With keep_x 3 and xmaxdat 5, row j = 2 is copied from element 6 of the buffer to
    // element 10 of the data.
    float* row = set.data + static_cast<std::int64_t>(j) * set.xmaxdat;
    std::copy_n(values.data() + static_cast<std::size_t>(j) * keep_x, keep_x, row);
    // The variances are set equal to the values, as for counting statistics, where the variance of
    // a count is estimated by the count itself.
    if (variances != nullptr)
      std::copy_n(row, keep_x, variances + static_cast<std::int64_t>(j) * set.xmaxdat);
  }
  // The sizes are the kept ones, so they never exceed the arrays even when the file is larger.
  set.xnumdat = keep_x;
  set.ynumdat = keep_y;
  // Coordinates are those of pixel centres: the first pixel lies at 0.5, the second at 1.5.
  for (int i = 0; i < keep_x; ++i) set.x_axis[i] = static_cast<float>(i) + 0.5f;
  for (int j = 0; j < keep_y; ++j) set.y_axis[j] = static_cast<float>(j) + 0.5f;
  set.title = read.file_name;
  set.xlabel = "Columns";
  set.ylabel = "Rows";
  set.zlabel = "Intensity";
  read.retstat = 0;
}

// ---------------------------------------------------------------------------
// Output

namespace {

using AsciiOutputSettings = VsoFormatsKept::AsciiOutputSettings;
// The output counterpart of ascii_in: the keyboard file name, the answer about the proposed file
// and the choice of integers are kept between outputs.
AsciiOutputSettings& ascii_out() { return vso_formats_kept().ascii_out; }

// Finds the output name by one of two routes. The keyboard asks for it, keeping the answer in the
// settings. The GUI proposes a name and opens the file selection only if that is declined. False
// means the status is no longer good, and the caller must then stop.
bool choose_output_name(bool gui, const std::string& input_file, std::string& name,
                        int& status) {
  if (!gui) {
    const std::string help[] = {"Name of file to contain data"};
    const std::string errors[] = {"Unacceptable input"};
    io_inpc(true, "ASCII FILE NAME", help, errors, 11, ascii_out().file_name, status);
    name = ascii_out().file_name;
    return status == st_good_value;
  }
  // The GUI name is worked out afresh for each output with the extension ".asc" and is not stored
  // in the settings; only the YES or NO answer is.
  io_outfile(false, input_file, ".asc", "data.asc", name, status);
  const std::string help[] = {name, "is the default file for output in 2-D ASCII format.",
                              "If this file is appropriate enter \"YES\". If you want",
                              "to use a different file, enter \"NO\"."};
  const std::string errors[] = {"Enter \"YES\" or \"NO\""};
  gs_inpl(false, false, true, true, fio_use_prompt("USE:  ", name, 74), help, errors,
          ascii_out().use_proposed, status);
  if (status != st_good_value) return false;
  if (ascii_out().use_proposed) return true;
  const std::string titles[] = {"SELECT OUTPUT FILE FOR", "2-D ASCII TEXT FORMAT"};
  const std::string info[] = {"Use the file selection tool to select a directory",
                              "and an output file to contain the data, storage in",
                              "ASCII text format. By default such a file ends",
                              "with the extension \".asc\""};
  int selected = 0;
  gs_fileselection(titles, info, 3, 0, selected, name, status);
  // A nonzero result from the selection tool means no file was chosen. It is turned into an
  // escape, so the caller treats it like any cancelled question and writes nothing.
  if (status == st_good_value && selected != 0) status = st_escape_value;
  return status == st_good_value;
}

}  // namespace

// Writes the region of the view as text after settling the name, its path and the number style.
// `failed` is set only when something goes wrong and is otherwise left as the caller passed it; a
// cancelled question shows in the status alone.
void fio_out_2dascii(bool gui, const std::string& input_file, const FioWriteView& view, int& failed,
                     int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_2DASCII V0.3";
  if (st_bad(position, status)) return;
  if (fio_bad_region(position, view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm, view.xendelm,
                     view.yendelm, status))
    return;
  // Both ends belong to the region: columns 11 to 20 are 10 pixels.
  const int nx = view.xendelm - view.xstrelm + 1, ny = view.yendelm - view.ystrelm + 1;
  io_write(format("INFO: Data region is %6d * %6d pixels", nx, ny), status);

  std::string chosen;
  if (!choose_output_name(gui, input_file, chosen, status)) return;
  int translated = 0;
  std::string name;
  // The path is checked before the number style is asked, so a bad directory ends the output
  // without a further question. The translated name, not the one typed, is used to open the file
  // and in the error reports.
  io_trans_path(chosen, translated, name, status);
  if (translated != 0) {
    failed = translated;
    if (gui) {
      const std::string warning[] = {"PROBLEM WITH FILE DIRECTORY PATH (NO DIRECTORY ?)"};
      gs_fwarning(warning, status);
    } else {
      io_write("WARNING: Problem with file directory path (directory doesn't exist ?)", status);
    }
    return;
  }
  const std::string help[] = {"Either rounded integers or floating point",
                              "reals can be output."};
  const std::string errors[] = {"Enter \"YES\" or \"NO\""};
  // The answer is kept in the settings and read from there when the file is written.
  if (gui)
    gs_inpl(false, false, true, true, "OUTPUT INTEGERS (OTHERWISE REALS)", help, errors,
            ascii_out().integers, status);
  else
    io_inpl(false, false, true, true, "OUTPUT INTEGERS (OTHERWISE REALS)", help, errors,
            ascii_out().integers, status);
  if (status != st_good_value) return;

  int not_opened = 0;
  io_open_asciifile(false, "WRITE", fio_unit_ascii_out, name, not_opened, status);
  // The status is tested first: a bad one returns without setting `failed`, while a file that
  // merely did not open is reported as a failed write.
  if (status != st_good_value) return;
  if (not_opened != 0) {
    failed = 1;
    io_report_failed_write(name, status);
    return;
  }
  std::FILE* file = io_unit_file(fio_unit_ascii_out);
  int written = 0;
  fio_write_2dascii(file, view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm, view.xendelm,
                    view.yendelm, view.data, ascii_out().integers, written, status);
  // Text still in the buffer may fail to reach the disk only at the close, so a failed close
  // counts as a failed write even if the writer reported success.
  if (!io_close_unit(fio_unit_ascii_out)) written = 1;
  if (written != 0) {
    failed = 1;
    io_report_failed_write(name, status);
  }
}

// ---------------------------------------------------------------------------
// 1-D output form and output help

void fio_inp_1dout(int xstrelm, int ystrelm, int xendelm, int yendelm, std::string& file_name,
                   bool& output_rows, int& row, int& column, int& status) {
  static constexpr const char* position = "Subroutine FIO_INP_1DOUT V0.3";
  if (st_bad(position, status)) return;
  const std::string title[] = {"OUTPUT FILE NAME AND", "ROW OR COLUMN TO OUTPUT"};
  const std::string help[] = {"This size form allows you to specifythe output file name",
                              "and whether to output a row or a column,",
                              "and which row or column to output."};
  // The order matters: the answers are taken back by index below, so a row added or moved here
  // must be changed there too. Row numbers are limited to the Y range of the region and column
  // numbers to its X range, and both are offered whichever of the two is output. The file name
  // enters the form cut to 132 characters.
  std::array<GsFormRow, 4> rows = {
      gs_text_row("FILE NAME", "SELECT FILE TO CONTAIN DATA",
                  "Enter name of file to contain data", gs_form_text, file_name.substr(0, 132)),
      gs_logical_row("OUTPUT ROWS", "OUTPUT ROWS (YES) OR COLUMNS (NO)",
                     "Enter \"YES\" to output a row, \"NO\" to output a column", output_rows),
      gs_integer_row("ROW NUMBER", "NUMBER OF ROW TO OUTPUT", "Number of row to output", true,
                     ystrelm, yendelm, row),
      gs_integer_row("COLUMN NUMBER", "NUMBER OF COLUMN TO OUTPUT", "Number of column to output",
                     true, xstrelm, xendelm, column)};
  int result = 0;
  gs_form_rows(title, help, rows, result, status);
  if (status != st_good_value) return;
  // A cancelled form becomes an escape status, and the caller's name, choice and numbers stay as
  // they were.
  if (result == -1) {
    status = st_escape_value;
    return;
  }
  // The arguments change only here, once the form has been accepted.
  file_name = rows[0].text_value;
  output_rows = rows[1].logical_value;
  row = rows[2].integer_value;
  column = rows[3].integer_value;
}

namespace {

// The lines of the output help: line number (1-based) and text; the rest
// of the 87 lines are blank.
struct HelpLine {
  int number;
  const char* text;
};

constexpr HelpLine output_help[] = {
    {3, "                 --------------------------------"},
    {4, "                 VENSO FILE FORMAT OUTPUT CHOICES"},
    {5, "                 --------------------------------"},
    {7, "OUTPUT FORMATS"},
    {8, "-------------"},
    {10, "BINARY (UNFORMATTED)"},
    {11, "--------------------"},
    {13, "This allows flexible interactive output of binary"},
    {14, "data into a 2-D array."},
    {16, "BSL/OTOKO"},
    {17, "---------"},
    {19, "Daresbury BSL / Hamburg OTOKO:VUVEZI format. Creates"},
    {20, "two output files per image. The first is an ASCII"},
    {21, "header file, and the second is a binary dump of the"},
    {22, "ROI with each pixel stored using IEEE reals. (The"},
    {23, "endianness of the data does not seem to be well"},
    {24, "defined in the format.)"},
    {26, "ZELOPIN"},
    {27, "-------"},
    {29, "1-D row or column output for X/Y graph plotting."},
    {30, "Simple ASCII format, suitable for editing and"},
    {31, "input into many programs which need x/Y column"},
    {32, "format data."},
    {34, "DENZO MAR"},
    {35, "---------"},
    {37, "Output format for suitable for input to DENZO."},
    {38, "Simulating the MarRearch '.image' format."},
    {40, "VENSO STANDARD FORMAT"},
    {41, "---------------------"},
    {43, "Self-describing readable binary format which"},
    {44, "uses IEEE real values to store the image data."},
    {45, "For saving data to be re-input into VENSO."},
    {47, "GSAS"},
    {48, "----"},
    {50, "1-D GSAS powder diffraction format. For"},
    {51, "input to the \"General Structural"},
    {52, "Analysis System\" (GSAS) e.g. for Rietveld"},
    {53, "refinement."},
    {55, "SPREAD SHEET"},
    {56, "------------"},
    {58, "ASCII, one line of the ROI in one record."},
    {59, "Suitable for inputting into spread sheet"},
    {60, "programs."},
    {62, "TIFF 8 BIT"},
    {63, "----------"},
    {65, "TIFF integer pixel storage with 1 byte per pixel."},
    {66, "Note: very limited dynamic range. Suitable for"},
    {67, "storing data to be input into 'xv', 'photoshop',"},
    {68, "etc."},
    {70, "TIFF 16 BIT"},
    {71, "-----------"},
    {73, "TIFF integer pixel storage with 2 bytes per pixel."},
    {74, "Better dynamic range, but many image presentation"},
    {75, "programs won't input properly 16 bit TIFF."},
    {77, "----------------"},
    {78, "END OF HELP TEXT"},
    {79, "----------------"},
};

constexpr int output_help_lines = 87;

}  // namespace

void fio_inp_outhelp(bool gui, int& status) {
  if (st_bad("Subroutine FIO_INP_OUTHELP V0.2", status)) return;
  // Starts with all lines empty, then places each text at its number less one, so number 3 goes
  // into lines[2]. The order of the table entries therefore has no effect, and of two with the
  // same number the later one would win.
  std::vector<std::string> lines(output_help_lines);
  for (const HelpLine& l : output_help) lines[static_cast<std::size_t>(l.number - 1)] = l.text;
  gs_help_message(gui, lines, status);
}
