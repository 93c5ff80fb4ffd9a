// "OUTPUT DATA": the output-format menu and the writers behind it, given
// the region of interest of the current data.
#include <array>
#include <string>
#include <string_view>

#include "formats/codecs/formats_kept.h"
#include "formats/codecs/output_names.h"
#include "formats/codecs/own_format.h"
#include "formats/dialogues/format_writers.h"
#include "io_menus/image_io.h"
#include "graphics/workstations.h"
#include "gui/messages.h"
#include "services/run_outcome.h"
#include "services/menu_choice.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// The run's state of the command.
using OutputState = VsoFormatsKept::OutputState;
// Handed out by reference, so a setting stored here is what the next command starts from.
OutputState& output_state() { return vso_formats_kept().keyboard_output; }

// What every writer of the menu is given: the name the output is proposed
// from, the region written, the writer's return status and the status.
using Writer = void (*)(const std::string& input_file, const FioWriteView& view, int& retstat,
                        int& status);

// The data type is fixed at compile time, which gives each binary item a plain function that fits
// Writer. The header choice is read when the write happens, so a HEADER FILES answer given in an
// earlier command governs this one.
template <int data_type>
void write_binary(const std::string& input_file, const FioWriteView& view, int& retstat,
                  int& status) {
  fio_out_binary(false, input_file, view, output_state().header_files, data_type, retstat, status);
}

// The 1-D writers of one row or column share their argument list.
template <auto writer>
void write_one_dimensional(const std::string& input_file, const FioWriteView& view, int& retstat,
                           int& status) {
  // One output_file is kept for ZELOPIN, GSAS and PowderCIF together, and SPREAD SHEET and "TARVO"
  // FORMAT are given the same one.
  writer(false, input_file, false, view, output_state().output_file, retstat, status);
}

// A menu item that only sets a choice.
template <bool header_files>
void choose_header_files(const std::string&, const FioWriteView&, int&, int&) {
  // Nothing is written and status stays as it was; the choice shows its effect when a later
  // command runs one of the write_binary items.
  output_state().header_files = header_files;
}

// One row of the menu. The item text is offered, matched against the answer and kept as the next
// proposal, so changing it changes all three. A lambda can stand in write only while it captures
// nothing, since Writer is a plain function pointer.
struct OutputFormat {
  const char* item;
  const char* help;
  Writer write;
};

// The count must match the rows: with a row too many the array does not compile, with one too few
// the last entry has null pointers, and fio_output would build a std::string from null.
const std::array<OutputFormat, 19> output_formats{{
    {"3CAM", "3CAM: 1-D powder diffraction format for input to CERIUS",
     [](const std::string&, const FioWriteView& v, int&, int& status) { fio_out_3cam(v, status); }},
    {"4-BYTE INTEGERS", "4-BYTE INTEGERS: Binary integer*4 output of active data region",
     write_binary<4>},
    {"BINARY (UNFORMATTED)", "BINARY (UNFORMATTED): Simple dump of active data region",
     write_binary<2>},
    {"BSL FORMAT", "BSL FORMAT: Daresbury SAXS format, based on Hamburg format",
     [](const std::string& in, const FioWriteView& v, int& retstat, int& status) {
       fio_out_bsl(false, in, v, retstat, status);
     }},
    {"CBF", "CBF: Crystallographic Binary Format",
     [](const std::string&, const FioWriteView&, int&, int& status) {
       io_write("WARNING: NOT PRESENTLY AVAILABLE", status);
     }},
    {"ZELOPIN", "ZELOPIN: 1-D row or column output for X/Y graph plotting",
     write_one_dimensional<fio_out_zelopin>},
    {"COMPRESSED DIFFRACTION DATA", "COMPRESSED DIFFRACTION DATA: Compacted diffraction data",
     [](const std::string&, const FioWriteView& v, int&, int& status) { fio_out_cdd(v, status); }},
    {"DENZO MAR FORMAT", "DENZO MAR FORMAT: Experimental output format for DENZO",
     [](const std::string& in, const FioWriteView& v, int& retstat, int& status) {
       fio_out_mar(false, in, v, retstat, status);
     }},
    {"DUMP", "DUMP: (Same as \"BINARY (UNFORMATTED)\"; backwards compatibility)", write_binary<2>},
    {"VENSO STANDARD FORMAT", "VENSO STANDARD FORMAT: Self describing readable binary",
     [](const std::string& in, const FioWriteView& v, int& retstat, int& status) {
       fio_out_venso(false, in, v, retstat, status);
     }},
    {"GSAS", "GSAS: GSAS powder diffraction format", write_one_dimensional<fio_out_gsas>},
    {"HEADER FILES", "HEADER FILES: Output ASCII header file with \"BINARY\" file",
     choose_header_files<true>},
    {"HUFFMAN", "HUFFMAN: TEST ROUTINE FOR TESTING HUFFMAN CODING",
     [](const std::string& in, const FioWriteView& v, int& retstat, int& status) {
       fio_out_huffman(false, in, v, retstat, status);
     }},
    {"\"TARVO\" FORMAT", "\"TARVO\" FORMAT: KDF subset format file",
     [](const std::string& in, const FioWriteView& v, int& retstat, int& status) {
       fio_out_tarvo(false, in, v, output_state().output_file, retstat, status);
     }},
    {"MCA FORMAT", "MCA FORMAT: ASCII 8 columns per line g10.3 data only",
     [](const std::string&, const FioWriteView& v, int&, int& status) { fio_out_mca(v, status); }},
    {"NO HEADER FILES", "NO HEADER FILES: No ASCII header files with \"BINARY\" files",
     choose_header_files<false>},
    {"PowderCIF", "PowderCIF: ASCII CIF output using Powder CIF dictionary",
     write_one_dimensional<fio_out_powdercif>},
    {"SPREAD SHEET", "SPREAD SHEET: ASCII, one line of ADR in one record",
     [](const std::string& in, const FioWriteView& v, int& retstat, int& status) {
       fio_out_spread(false, in, false, v, output_state().output_file, retstat, status);
     }},
    {"TIFF INTEGERS", "TIFF INTEGERS: Simple 1 or 2-byte output (no compression)",
     [](const std::string& in, const FioWriteView& v, int&, int& status) {
       fio_out_tiff(false, in, v, output_state().tiff_bits, status);
     }},
}};

}  // namespace

void fio_output(const std::string& file_name, const VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUTPUT V0.32";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);

  std::array<std::string, output_formats.size()> items, helps;
  for (std::size_t i = 0; i < output_formats.size(); ++i) {
    items[i] = output_formats[i].item;
    helps[i] = output_formats[i].help;
  }
  const std::string errors[] = {"Enter one of available choices"};
  // A copy goes to the menu, so a menu that ends with a bad status leaves the remembered format
  // alone.
  std::string choice = output_state().format;
  io_menu(true, "FILE FORMAT", helps, errors, items, static_cast<int>(items.size()), choice,
          status);
  if (status != st_good_value) return;

  fio_unread_offers();
  std::string earlier;
  // Takes away a report left from before this write; otherwise fio_warn_failed_write would claim
  // it below and warn of a failure that is not this writer's.
  io_claim_write_report(earlier);
  // The menu answers in upper case; the items are compared as such.
  int retstat = 0;
  const std::string input_file = fio_output_proposal(file_name, set.title);
  const FioWriteView view = fio_write_view(set);
  for (const OutputFormat& f : output_formats) {
    // Both sides are raised to upper case because the table holds mixed case: the answer POWDERCIF
    // would not equal PowderCIF.
    if (io_upper(choice) != io_upper(f.item)) continue;
    // Stored before the writer runs, so the format is proposed again even after a write that
    // failed.
    output_state().format = f.item;
    f.write(input_file, view, retstat, status);
    break;
  }
  fio_warn_failed_write(false, status);
}

// Turns a failed write into a warning. With a good status and no report nothing happens; with a
// good status and a report, or with a write error, the warning path runs; an error of another kind
// goes back to the caller as it came.
void fio_warn_failed_write(bool gui, int& status) {
  const bool write_failed = status != st_good_value && st_errorcode(status) == st_code_write;
  std::string line;
  const bool reported = io_claim_write_report(line);
  if (status != st_good_value && !write_failed) return;
  // A writer that did not report its failure itself is reported for here.
  if (!reported && !write_failed) return;
  // The line is made from the failing status, so this has to come before st_def_system is given
  // that status.
  if (!reported) line = io_report_failed_write("", status);
  st_def_system(status);
  // Without a window the box would only tell the terminal again.
  if (gui && dg_window_drawable()) {
    constexpr std::string_view head = "WARNING: ";
    // Drops a leading "WARNING: " before the box is filled: "WARNING: disk full" becomes "DISK
    // FULL". A line without it, or shorter than it, is taken whole from position 0.
    const std::string box[1] = {io_upper(line.substr(line.compare(0, head.size(), head) == 0 ? head.size() : 0))};
    gs_fwarning_told(box, status);
  }
}
