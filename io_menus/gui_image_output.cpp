// "OUTPUT" of the graphical interfaces: the menu of output formats and the
// writer of the chosen one on the region of interest.
#include <array>
#include <string>

#include "formats/codecs/ascii_2d.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/output_names.h"
#include "formats/codecs/own_format.h"
#include "formats/dialogues/format_writers.h"
#include "io_menus/gui_image_io.h"
#include "io_menus/image_io.h"
#include "graphics/devices.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "services/run_outcome.h"
#include "services/geometry_record.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// Each text is both the button and the key of its choice: fio_inp_output compares the answer with
// "?", "HELP" and "CANCEL" and hands on the others unchanged, and fio_gui_out compares them with
// its own literals. A text changed here alone would match no writer, and the output would end with
// nothing written.
const std::array<std::string, 17> format_buttons{
    "CANCEL",    "2-D ASCII",    "BINARY",     "BSL/OTOKO",   "CBF",        "?",
    "ZELOPIN",   "DENZO MAR",    "VENSO FORMAT", "HELP",      "GSAS",       "TARVO",
    "PowderCIF", "SPREAD SHEET", "TIFF 8 BIT", "TIFF 16 BIT", "TIFF FLOATS",
};
// Shown as a whole by the "?" button. The lines follow the order of the buttons, but nothing here
// pairs the two arrays by index.
const std::array<std::string, 17> format_helps{
    "CANCEL: Exit without saving data",
    "2-D ASCII: Text output of numbers in ROI in ASCII format",
    "BINARY: Simple dump of active data region",
    "BSL/OTOKO: Daresbury BSL / Hamburg OTOKO: VUVEZI format",
    "CBF: Crystallographic Binary File",
    "?: This help text explaining the choices",
    "ZELOPIN: 1-D row or column output for X/Y graph plotting",
    "DENZO MAR: Experimental output format for DENZO",
    "VENSO FORMAT: Self describing readable binary",
    "HELP: Help text on the output choices",
    "GSAS: GSAS powder diffraction format",
    "TARVO: Limited sub-set of KDF",
    "PowderCIF: ASCII CIF output using Powder CIF dictionary",
    "SPREAD SHEET: ASCII, one line of ROI in one record",
    "TIFF 8 BIT: TIFF integer pixel storage with 1 byte per pixel",
    "TIFF 16 BIT: TIFF integer pixel storage with 2 bytes per pixel",
    "TIFF FLOATS: TIFF storing 4-byte IEEE floating point reals",
};

// The run's output state: the last format chosen and the output file name
// the writers that take one propose next.
using GuiOutputState = VsoFormatsKept::GuiOutputState;
// A reference to the kept state, so what is assigned through it lasts to the next output.
GuiOutputState& gui_output_state() { return vso_formats_kept().gui_output; }

}  // namespace

// Asks until a format is chosen, the user cancels or the status goes bad. `format` changes only on
// a real choice, so a caller must test the status before using it.
void fio_inp_output(std::string& format, int& status) {
  if (st_bad("Subroutine FIO_INP_OUTPUT V0.7", status)) return;
  int window_format = 0;
  gs_inq_windowformat(window_format, status);
  static const std::string title[1] = {"FILE FORMAT"};
  bool draw = true;
  while (status == st_good_value) {
    // The menu is drawn on the first pass, after a help text and after an answer of type 2. An
    // ignored answer goes round again without drawing.
    if (draw) {
      if (window_format == 1 || window_format == 3) gs_set_menulayout(1, 1, 13, 10, status);
      else gs_set_menulayout(0, 4, 13, 10, status);
      gs_fmenu(title, format_buttons, status);
    }
    draw = false;
    // Reset on each pass, so that a call which leaves the answer alone is seen as "null" below and
    // not taken for the previous choice.
    std::string answer = "null";
    int type = 0;
    float x = 0, y = 0;
    gs_inp_menuchoice(format_buttons, 1, type, answer, x, y, status);
    if (status != st_good_value) return;
    // Nothing will answer (no window, or a macro gave control back without
    // a choice): leave as "CANCEL" does rather than wait for ever.
    if (type == -1 && dg_find_slot(1) < 0) {
      status = st_escape_value;
      return;
    }
    const std::string word(used_part(answer));
    if (type == 2) {
      draw = true;
    } else if (type != 1 || word == "null") {
      // Neither a redraw nor a usable button: wait for the next answer.
      continue;
    } else if (word == "?") {
      gs_message(format_helps, status);
      draw = true;
    } else if (word == "HELP") {
      fio_inp_outhelp(true, status);
      draw = true;
    } else if (word == "CANCEL") {
      status = st_escape_value;
      return;
    } else {
      format = word;
      return;
    }
  }
}

// Asks for the format, remembers it, then runs its writer. The status is tested between the steps,
// so no writer runs after a cancel or a failed menu.
void fio_gui_output(const std::string& file_name, const VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_GUI_OUTPUT V0.11";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  GuiOutputState& state = gui_output_state();
  // The menu works on a copy: a cancel leaves the remembered format as it was.
  std::string format = state.format;
  fio_inp_output(format, status);
  // This test has to come before the general one below, or "CANCEL" would reach the caller as a
  // bad status.
  if (status == st_escape_value) {
    st_def_system(status);
    return;
  }
  if (status != st_good_value) return;
  state.format = format;
  fio_unread_offers();
  std::string earlier;
  io_claim_write_report(earlier);
  // No writer takes the geometry, but its keys have always been read (and
  // a refused value warned about) before a graphical output.
  VsoGeometry geometry;
  geometry.wavelength = -1.0f;
  geometry.distance = -1.0f;
  vso_geometry_load(geometry, status);
  int retstat = 0;
  // The kept output name goes in by reference, so a name set by a writer is there for the next
  // output. `retstat` needs no test here, as fio_gui_out has already shown its warnings.
  fio_gui_out(fio_output_proposal(file_name, set.title), format, false, fio_write_view(set),
              state.output_file, retstat, status);
  // The warnings in fio_gui_out follow `retstat`; this one follows the status, which is the only
  // report the TIFF writers give.
  fio_warn_failed_write(true, status);
}

void fio_gui_out(const std::string& input_file, const std::string& format, bool automatic,
                 const FioWriteView& view, std::string& output_file, int& retstat, int& status) {
  static constexpr const char* position = "Subroutine FIO_GUI_OUT V0.9";
  if (st_bad(position, status)) return;
  if (view.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (view.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  // Writers that are not given `retstat`, and names of no writer, therefore end with 0. The early
  // returns above leave the caller's value alone.
  retstat = 0;
  const std::string_view name = used_part(format);
  const std::string& in = input_file;
  const auto tiff = [&](int bits) { fio_out_tiff(true, in, view, bits, status); };
  if (name == "2-D ASCII") {
    fio_out_2dascii(true, in, view, retstat, status);
  } else if (name == "BINARY") {
    fio_out_binary(true, in, view, true, 2, retstat, status);
  } else if (name == "BSL/OTOKO") {
    fio_out_bsl(true, in, view, retstat, status);
  } else if (name == "ZELOPIN" || name == "GSAS" || name == "PowderCIF") {
    // These three writers share one signature, so one call serves them all. The last alternative
    // needs no test, since the outer condition lets only "PowderCIF" through to it.
    const auto writer = name == "ZELOPIN" ? fio_out_zelopin
                        : name == "GSAS"  ? fio_out_gsas
                                          : fio_out_powdercif;
    writer(true, in, automatic, view, output_file, retstat, status);
  } else if (name == "DENZO MAR") {
    fio_out_mar(true, in, view, retstat, status);
  } else if (name == "VENSO FORMAT") {
    fio_out_venso(true, in, view, retstat, status);
  } else if (name == "TARVO") {
    // Takes the kept output name but, unlike the spread sheet writer, is not told whether the call
    // is automatic.
    fio_out_tarvo(true, in, view, output_file, retstat, status);
  } else if (name == "SPREAD SHEET") {
    fio_out_spread(true, in, automatic, view, output_file, retstat, status);
  } else if (name == "TIFF 8 BIT") {
    tiff(8);
  } else if (name == "TIFF 16 BIT") {
    tiff(16);
  } else if (name == "TIFF FLOATS") {
    io_write("NOTE: Support for floating point image data is not part of \"baseline\"", status);
    io_write("      TIFF, many programs may input this data incorrectly !", status);
    // The minus sign marks floating point values; 8 and 16 above ask for integers.
    tiff(-32);
  }
  // "CBF" and unknown names write nothing and report nothing.
  if (retstat == 1) {
    static const std::string line[1] = {"OUTPUT FILE COULD NOT BE OPENED"};
    gs_fwarning(line, status);
  } else if (retstat == 2) {
    static const std::string line[1] = {"ERROR OCCURRED DURING FILE OUTPUT"};
    gs_fwarning(line, status);
  }
}
