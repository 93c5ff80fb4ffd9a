// "OUTPUT DATA": the output-format menu and the writers behind it, given
// the region of interest of the current data.
#include <array>
#include <string>
#include <string_view>

#include "formats/codecs/formats_kept.h"
#include "formats/codecs/output_names.h"
#include "formats/codecs/own_format.h"
#include "formats/dialogues/format_writers.h"
#include "formats/dialogues/image_io.h"
#include "graphics/workstations.h"
#include "gui/messages.h"
#include "services/run_outcome.h"
#include "services/menu_choice.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// Lets the user pick an output format from a keyboard menu and passes the region of interest to
// the writer behind it. fio_output builds the menu from the table of formats, packs its own
// arguments into one OutputCall, and runs the table entry whose item matches the answer. The
// packing lets writers with different argument lists share one function signature. The chosen
// format, the header-file switch and an output name stay in output_state() from one call to the
// next. After the write, fio_warn_failed_write turns a failed write into a warning and a good
// status.
struct OutputCall {
  const std::string& input_file;
  // The region runs from xs to xe and ys to ye with both ends included, so xs = 3 and xe = 7 mean
  // five columns. xmaxdat and ymaxdat are the dimensions of the whole array.
  int xmaxdat, ymaxdat, xs, ys, xe, ye;
  const float* x_axis;
  const float* y_axis;
  const float* data;
  const float* variance_values;
  const std::string& title;
  const std::string& xlabel;
  const std::string& ylabel;
  const std::string& zlabel;
  // Travels beside variance_values, so a writer is told by this flag, not by the pointer alone,
  // whether there are variances.
  bool variances;
  float x_pixel_size, y_pixel_size;
  // Refers to a local of fio_output, so what a writer leaves here does not reach the caller;
  // status does.
  int& retstat;
  int& status;
};

// The run's state of the command.
using OutputState = VsoFormatsKept::OutputState;
// Returns a reference into the kept formats, so an assignment through it is still there at the
// next menu.
OutputState& output_state() { return vso_formats_kept().keyboard_output; }

// header_files is read at the moment of writing, so an earlier choice of "HEADER FILES" or "NO
// HEADER FILES" decides whether this file gets a header.
void write_binary(OutputCall& c, int data_type) {
  fio_out_binary(false, c.input_file, c.xmaxdat, c.ymaxdat, c.xs, c.ys, c.xe, c.ye, c.data,
                 c.title, c.xlabel, c.ylabel, c.zlabel, c.x_pixel_size, c.y_pixel_size,
                 output_state().header_files, data_type, c.retstat, c.status);
}

// The 1-D writers of one row or column share their argument list.
template <auto writer>
void write_one_dimensional(OutputCall& c) {
  // The two false arguments are gui and automatic in the GSAS and powder CIF writers, which
  // therefore ask for the name and the line at the keyboard. The output_file is shared with other
  // formats, so a name left by one writer is handed to the next.
  writer(false, c.input_file, false, c.xmaxdat, c.ymaxdat, c.xs, c.ys, c.xe, c.ye, c.x_axis,
         c.y_axis, c.data, c.variance_values, c.title, c.xlabel, c.ylabel, c.zlabel,
         c.variances, output_state().output_file, c.retstat, c.status);
}

// The action is a plain function pointer, so a lambda in the table cannot capture anything; what
// it needs must come through OutputCall or output_state().
struct OutputFormat {
  // Serves as menu text, as the key the answer is matched with, and as the value kept for the next
  // proposal, so items must differ even when case is ignored.
  const char* item;
  const char* help;
  void (*write)(OutputCall&);
};

// The size is written out by hand and must follow the entries. One entry too many does not
// compile, but removing one without lowering the number leaves a null item at the end, from which
// fio_output would build a std::string. The order here is the order given to the menu.
const std::array<OutputFormat, 19> output_formats{{
    {"3CAM", "3CAM: 1-D powder diffraction format for input to CERIUS",
     [](OutputCall& c) {
       // No file name goes in, because this writer keeps its own, apart from
       // output_state().output_file.
       fio_out_3cam(c.xmaxdat, c.ymaxdat, c.xs, c.ys, c.xe, c.ye, c.x_axis, c.y_axis, c.data,
                    c.variance_values, c.title, c.xlabel, c.ylabel, c.zlabel, c.variances,
                    c.status);
     }},
    {"4-BYTE INTEGERS", "4-BYTE INTEGERS: Binary integer*4 output of active data region",
     [](OutputCall& c) { write_binary(c, 4); }},
    {"BINARY (UNFORMATTED)", "BINARY (UNFORMATTED): Simple dump of active data region",
     [](OutputCall& c) { write_binary(c, 2); }},
    {"BSL FORMAT", "BSL FORMAT: Daresbury SAXS format, based on Hamburg format",
     [](OutputCall& c) {
       fio_out_bsl(false, c.input_file, c.xmaxdat, c.ymaxdat, c.xs, c.ys, c.xe, c.ye, c.data,
                   c.title, c.xlabel, c.ylabel, c.zlabel, c.retstat, c.status);
     }},
    {"CBF", "CBF: Crystallographic Binary Format",
     [](OutputCall& c) { io_write("WARNING: NOT PRESENTLY AVAILABLE", c.status); }},
    {"ZELOPIN", "ZELOPIN: 1-D row or column output for X/Y graph plotting",
     write_one_dimensional<fio_out_zelopin>},
    {"COMPRESSED DIFFRACTION DATA", "COMPRESSED DIFFRACTION DATA: Compacted diffraction data",
     [](OutputCall& c) {
       fio_out_cdd(c.xmaxdat, c.ymaxdat, c.xs, c.ys, c.xe, c.ye, c.data, c.title, c.status);
     }},
    {"DENZO MAR FORMAT", "DENZO MAR FORMAT: Experimental output format for DENZO",
     [](OutputCall& c) {
       fio_out_mar(false, c.input_file, c.xmaxdat, c.ymaxdat, c.xs, c.ys, c.xe, c.ye, c.data,
                   c.retstat, c.status);
     }},
    {"DUMP", "DUMP: (Same as \"BINARY (UNFORMATTED)\"; backwards compatibility)",
     [](OutputCall& c) { write_binary(c, 2); }},
    {"VENSO STANDARD FORMAT", "VENSO STANDARD FORMAT: Self describing readable binary",
     [](OutputCall& c) {
       fio_out_venso(false, c.input_file, c.xmaxdat, c.ymaxdat, c.xs, c.ys, c.xe, c.ye,
                     c.x_axis, c.y_axis, c.data, c.variance_values, c.title, c.xlabel,
                     c.ylabel, c.zlabel, c.variances, c.x_pixel_size, c.y_pixel_size,
                     c.retstat, c.status);
     }},
    {"GSAS", "GSAS: GSAS powder diffraction format", write_one_dimensional<fio_out_gsas>},
    {"HEADER FILES", "HEADER FILES: Output ASCII header file with \"BINARY\" file",
     [](OutputCall&) { output_state().header_files = true; }},
    {"HUFFMAN", "HUFFMAN: TEST ROUTINE FOR TESTING HUFFMAN CODING",
     [](OutputCall& c) {
       fio_out_huffman(false, c.input_file, c.xmaxdat, c.ymaxdat, c.xs, c.ys, c.xe, c.ye,
                       c.x_axis, c.y_axis, c.data, c.variance_values, c.title, c.xlabel,
                       c.ylabel, c.zlabel, c.variances, c.x_pixel_size, c.y_pixel_size,
                       c.retstat, c.status);
     }},
    {"\"TARVO\" FORMAT", "\"TARVO\" FORMAT: KDF subset format file",
     [](OutputCall& c) {
       fio_out_tarvo(false, c.input_file, c.xmaxdat, c.ymaxdat, c.xs, c.ys, c.xe, c.ye, c.data,
                     c.title, c.xlabel, c.ylabel, c.zlabel, c.x_pixel_size, c.y_pixel_size,
                     output_state().output_file, c.retstat, c.status);
     }},
    {"MCA FORMAT", "MCA FORMAT: ASCII 8 columns per line g10.3 data only",
     [](OutputCall& c) {
       fio_out_mca(c.xmaxdat, c.ymaxdat, c.xs, c.ys, c.xe, c.ye, c.data, c.status);
     }},
    {"NO HEADER FILES", "NO HEADER FILES: No ASCII header files with \"BINARY\" files",
     [](OutputCall&) { output_state().header_files = false; }},
    {"PowderCIF", "PowderCIF: ASCII CIF output using Powder CIF dictionary",
     write_one_dimensional<fio_out_powdercif>},
    {"SPREAD SHEET", "SPREAD SHEET: ASCII, one line of ADR in one record",
     [](OutputCall& c) {
       fio_out_spread(false, c.input_file, false, c.xmaxdat, c.ymaxdat, c.xs, c.ys, c.xe, c.ye,
                      c.data, output_state().output_file, c.retstat, c.status);
     }},
    {"TIFF INTEGERS", "TIFF INTEGERS: Simple 1 or 2-byte output (no compression)",
     [](OutputCall& c) {
       // There is no retstat in this call, so the writer can tell of a failure only through status
       // or a report of its own.
       fio_out_tiff(false, c.input_file, c.xmaxdat, c.ymaxdat, c.xs, c.ys, c.xe, c.ye, c.data,
                    c.title, c.xlabel, c.ylabel, c.zlabel, c.x_pixel_size, c.y_pixel_size,
                    output_state().tiff_bits, c.status);
     }},
}};

}  // namespace

// Does nothing when status is already bad on entry. An escape or error in the menu goes back to
// the caller in status, whereas a failed write is warned about and then cleared.
void fio_output(const std::string& file_name, int xmaxdat, int ymaxdat, int xstrelm,
                int ystrelm, int xendelm, int yendelm, const float* x_axis, const float* y_axis,
                const float* data, const float* variances, const std::string& title,
                const std::string& xlabel, const std::string& ylabel, const std::string& zlabel,
                bool variances_exist, float x_pixel_size, float y_pixel_size, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUTPUT V0.32";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);

  // The menu takes strings, so the table is copied into two arrays that must stay in step:
  // helps[i] explains items[i].
  std::array<std::string, output_formats.size()> items, helps;
  for (std::size_t i = 0; i < output_formats.size(); ++i) {
    items[i] = output_formats[i].item;
    helps[i] = output_formats[i].help;
  }
  const std::string errors[] = {"Enter one of available choices"};
  // Works on a copy, so leaving the menu without a choice does not change the kept format.
  std::string choice = output_state().format;
  io_menu(true, "FILE FORMAT", helps, errors, items, static_cast<int>(items.size()), choice,
          status);
  if (status != st_good_value) return;

  fio_unread_offers();
  // Takes away any report left by earlier output. Otherwise the claim in fio_warn_failed_write
  // could mistake it for a failure of this write.
  std::string earlier;
  io_claim_write_report(earlier);
  // The menu answers in upper case; the items are compared as such.
  int retstat = 0;
  // The braces matter: if fio_output_proposal returns a string by value, aggregate initialisation
  // with braces keeps that temporary alive as long as call. A constructor taking a reference would
  // leave input_file dangling.
  OutputCall call{fio_output_proposal(file_name, title),
                  xmaxdat,   ymaxdat,  xstrelm,   ystrelm,         xendelm,
                  yendelm,   x_axis,   y_axis,    data,            variances,
                  title,     xlabel,   ylabel,    zlabel,          variances_exist,
                  x_pixel_size, y_pixel_size, retstat, status};
  // Both sides are put in upper case because an item may be in mixed case: "PowderCIF" is found as
  // "POWDERCIF".
  for (const OutputFormat& f : output_formats) {
    if (io_upper(choice) != io_upper(f.item)) continue;
    // Stored before the write, in the spelling of the table, so the format is proposed again even
    // if the write fails. The header-file switches are kept in the same way, although they write
    // nothing.
    output_state().format = f.item;
    f.write(call);
    break;
  }
  fio_warn_failed_write(false, status);
}

// Sorts the outcome of a write. A good status without a report returns silently, and a bad status
// that is no write error, such as an escape, is left for the caller. A reported failure or a write
// error ends as a warning with the status reset.
void fio_warn_failed_write(bool gui, int& status) {
  const bool write_failed = status != st_good_value && st_errorcode(status) == st_code_write;
  std::string line;
  // Claimed before the early returns, so that a report does not stay behind and get counted
  // against a later write.
  const bool reported = io_claim_write_report(line);
  if (status != st_good_value && !write_failed) return;
  // A writer that did not report its failure itself is reported for here.
  if (!reported && !write_failed) return;
  if (!reported) line = io_report_failed_write("", status);
  // The failure has been told by now, so the program goes on; this must come after
  // io_report_failed_write, which is given the failing status.
  st_def_system(status);
  // Without a window the box would only tell the terminal again.
  if (gui && dg_window_drawable()) {
    constexpr std::string_view head = "WARNING: ";
    // Drops a leading "WARNING: " of nine characters, so "WARNING: disk full" is shown as "DISK
    // FULL". For a line shorter than the head, compare simply finds a difference and the whole
    // line is kept.
    const std::string box[1] = {io_upper(line.substr(line.compare(0, head.size(), head) == 0 ? head.size() : 0))};
    gs_fwarning_told(box, status);
  }
}
