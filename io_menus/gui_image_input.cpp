// "INPUT" of the graphical interfaces: the file from the selection tool, a
// given name or the next of a numbered sequence; its format recognised by
// extension and content; the reader of that format with the name given.
#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include "formats/codecs/file_type.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/stream_io.h"
#include "formats/dialogues/format_readers.h"
#include "io_menus/gui_image_io.h"
#include "io_menus/image_io.h"
#include "graphics/devices.h"
#include "gui/file_selection.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "plot/image_display.h"
#include "services/run_outcome.h"
#include "services/file_names.h"
#include "services/numbered_file_names.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

const std::string input_help[41] = {
    "Data for the program main data array is required, normally",
    "input a file stored on disk. The file selection tool will",
    "help you to search directories and find the required file.",
    "",
    "The following file formats are presently supported:",
    "",
    "  .   : (no extension) KRIV Gas detector format",
    "  .bin: BINARY user specified format",
    "  .bsl: BSL (Daresbury) / OTOKO (Hamburg) format",
    "  .zel: ZELOPIN ASCII 1-D X/Y graph format",
    "  .cor: BINARY user specified format",
    "  .cor2: BINARY user specified format",
    "  .corr: BINARY user specified format",
    "  .kdf: \"TARVO\" or BINARY format",
    "  .vso: VENSO format",
    "  .final: BINARY user specified format",
    "  .gel: Molecular Dynamics IMAGEQUANT (tiff) format",
    "  .inf: FUJI BAS-2000 (BAS-1500) format",
    "  .info: BINARY user specified format",
    "  .image: MarResearch IP scanner format",
    "  .img: FUJI BAS-2000 (BAS-1500) format OR",
    "       HAMAMATSU CCD format OR ADSC format",
    "  .mar1200: MarResearch IP scanner format",
    "  .mar1600: MarResearch IP scanner format",
    "  .mar2000: MarResearch IP scanner format",
    "  .mar2300: MarResearch IP scanner format",
    "  .mar3450: MarResearch IP scanner format",
    "  .mccd: TIFF format from MAR CCD camera",
    "  .osc: Rigaku R-AXIS IV format",
    "  .pck: Old compressed MarResearch format",
    "  .pmi: PHOTOMETRICS CCD format",
    "  .spe: PRINCETON INSTRUMENTS CCD format",
    "  .tif: Adobe TIFF format",
    "  .tiff: Adobe TIFF format",
    "",
    "  Files with numerical extensions e.g. .001",
    "  will be tested to see if they appear to be",
    "  Bruker area detector frame data file",
    "",
    "Files with unknown extensions will invoke",
    "a menu containing the available choices.",
};

constexpr float from_reader = -1.0f;
constexpr float not_set = -2.0f;

using Reader = void (*)(FioInputRead& read, VsoDataSet& set, int& status);

struct GuiFormat {
  const char* name;
  Reader read;
  float overload;  // after the reader; from_reader, or not_set (kept as it was)
};

template <bool mirror_square_law>
void read_iq(FioInputRead& read, VsoDataSet& set, int& status) {
  fio_in_iq(mirror_square_law, mirror_square_law, read, set, status);
}

template <bool packed>
void read_mar(FioInputRead& read, VsoDataSet& set, int& status) {
  fio_in_mar(packed, read, set, status);
}

const std::array<GuiFormat, 18> gui_formats{{
    {"2-D ASCII", fio_in_2dascii, 1.7e38f},
    {"GAS 2-D DETECTOR (KRIV)", fio_in_gas2d, 1.7e38f},
    {"IMAGEQUANT", read_iq<true>, 99999.5f},
    {"BINARY", fio_in_binary, from_reader},
    {"ADSC", fio_in_adsc, from_reader},
    {"BRUKER", fio_in_bruker, from_reader},
    {"BSL/OTOKO", fio_in_bsl, from_reader},
    {"ZELOPIN",
     [](FioInputRead& read, VsoDataSet& set, int& status) {
       fio_in_zelopin(read, set, status);
       if (status == st_good_value && read.retstat == 0) {
         set.ynumdat = 1;
         set.y_axis[0] = 0.5f;
         set.ylabel.clear();
       }
     },
     1.7e38f},
    {"VENSO STANDARD FORMAT", fio_in_venso, from_reader},
    {"FUJI BAS-2000", fio_in_bas2000, not_set},
    {"HAMAMATSU PHOTONICS", fio_in_hamamatsu, 65534.5f},
    {"TARVO", fio_in_tarvo, from_reader},
    {"MAR FORMAT", read_mar<false>, 131071.5f},
    {"MAR-PCK", read_mar<true>, 131071.5f},
    {"PHOTOMETRICS CCD FORMAT", fio_in_photometrics, 16383.5f},
    {"PRINCETON CCD FORMAT", fio_in_princeton, 65534.5f},
    {"RIGAKU R-AXIS", fio_in_raxis, from_reader},
    {"TIFF", read_iq<false>, 65334.5f},
}};

// The run's state of the input: the last format, whether a sequence can be
// stepped, and the overload value of the last input.
using GuiInputState = VsoFormatsKept::GuiInputState;
GuiInputState& gui_input_state() { return vso_formats_kept().gui_input; }

void warn(io_lines lines, int& status) { gs_fwarning(lines, status); }

// The file of the step: the selection tool's (prompt lines at its top), the
// given name, or the next of the sequence; with its format recognised into
// the state (the sequence keeps the last one). False when nothing is to be
// read: a cancel, a refusal (said), or a bad status.
bool choose_file(io_lines prompt, int file_step, std::string& name, int& status) {
  GuiInputState& state = gui_input_state();
  // A recognition that gives no format (its menu left or cancelled) ends
  // the input as a cancel does: nothing is read.
  const auto recognise = [&](int& s) {
    std::string format;
    int code = 0;
    if (file_step == fio_given_file && !state.series_format.empty()) {
      if (!fio_file_type_known(name, code, format, s) && s == st_good_value)
        format = state.series_format;
    } else {
      fio_file_type(name, code, format, s);
    }
    if (s != st_good_value || used_part(format).empty()) return false;
    state.format = std::string(used_part(format));
    return true;
  };

  if (file_step == 0) {
    int result = 0;
    std::string chosen = name;
    gs_fileselection(prompt, input_help, 1, 0, result, chosen, status);
    if (status != st_good_value || result != 0) return false;
    name = std::string(used_part(chosen));
    return recognise(status);
  }
  if (file_step == fio_given_file) {
    if (!recognise(status)) return false;
    int said = st_good_value;
    io_put(io_format("File format = %-80s\n", state.format.c_str()), said);
    return true;
  }
  if (!state.sequence) {
    static const std::string line[1] = {"CAN'T INPUT ANOTHER FILE IN AN UNDEFINED SEQUENCE"};
    warn(line, status);
    return false;
  }
  std::string next;
  int result = 0;
  io_newfilename(name, file_step, 1, result, next, status);
  if (status != st_good_value) return false;
  if (result != 0) {
    const std::string lines[2] = {"FAILED TO FIND NEW \"SEQUENCE\" FILE:",
                                  std::string(used_part(next)).substr(0, 80)};
    warn(lines, status);
    return false;
  }
  name = std::string(used_part(next));
  return true;
}

// The chosen file read in the state's format into `working` (a copy of the
// set's description over its arrays), the state's overload value and the
// whole image size updated. True when an image was read; a failure is told,
// and leaves `set` as it was unless the read overwrote its values part-way.
bool read_file(const std::string& name, int file_step, VsoDataSet& working, VsoDataSet& set,
               int& status) {
  GuiInputState& state = gui_input_state();
  if (file_step == 0) {
    static const std::string line[1] = {"INPUTTING DATA FROM FILE"};
    gs_fprompt(line, status);
    gs_update(status);
  }
  const GuiFormat* chosen_format = nullptr;
  for (const GuiFormat& f : gui_formats)
    if (state.format == f.name) chosen_format = &f;
  if (chosen_format == nullptr) {
    io_write("WARNING: Unknown file format", status);
    state.retstat = -1;
    return false;
  }

  // A reader that gives no title leaves the file's name without its
  // directory.
  working.title.clear();
  io_nodirpath(name, working.title, status);
  FioInputRead read;
  read.gui = true;
  read.input_options = file_step == 0;
  read.file_name = name;
  read.overload = chosen_format->overload == from_reader ? 1.7e38f : state.overload;
  fio_clear_arrays_overwritten();
  VsoFormatsKept::InputImage& image = vso_formats_kept().input_image;
  const VsoFormatsKept::InputImage image_before = image;
  image = {};
  chosen_format->read(read, working, status);
  const int retstat = read.retstat;
  state.retstat = retstat;
  // The readers refuse a file before they store any of it: a failed input
  // leaves the data defined as they were. Only a read that the system failed
  // part-way through the pixels has lost them, and says so.
  const bool failed =
      retstat != 0 || status != st_good_value || working.xnumdat <= 0 || working.ynumdat <= 0;
  // The whole size is that of the image last input: a refused file has none.
  if (failed) image = image_before;
  else if (image.width <= 0 || image.height <= 0)
    image = {working.xnumdat, working.ynumdat};
  if (failed && fio_arrays_overwritten() && set.defined) {
    int said = st_good_value;
    io_write("WARNING: The failed input overwrote the data read before: no data are defined now",
             said);
    set.defined = false;
  }
  if (retstat == -1) return false;
  if (retstat != 0 && status == st_good_value) {
    const std::string lines[2] = {"WARNING: PROBLEM INPUTTING DATA FROM FILE:",
                                  name.substr(0, 80)};
    warn(lines, status);
    // A file named for the interface, as INPUT DATA's (a series member is
    // the series' to skip).
    if (file_step == 0) {
      io_note_loss(IoLoss::input, used_part(name), "");
      fio_stop_after_failed_input();
    }
    return false;
  }
  if (failed) return false;
  float overload = read.overload;
  if (chosen_format->overload >= 0.0f) overload = chosen_format->overload;
  if (chosen_format->overload != not_set) state.overload = overload;
  return true;
}

}  // namespace

FioSeriesFormat::FioSeriesFormat(std::string format)
    : outer_(std::exchange(gui_input_state().series_format, std::move(format))) {}

FioSeriesFormat::~FioSeriesFormat() { gui_input_state().series_format = std::move(outer_); }

std::string fio_input_format() { return gui_input_state().format; }

void fio_input_image_size(int& width, int& height) {
  const VsoFormatsKept::InputImage& image = vso_formats_kept().input_image;
  width = image.width;
  height = image.height;
}

void fio_gui_input(io_lines prompt, int file_step, std::string& file_name, VsoDataSet& set,
                   int& status) {
  static constexpr const char* position = "Subroutine FIO_GUI_INPUT V0.56";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  std::string name = std::string(used_part(file_name));
  if (!choose_file(prompt, file_step, name, status)) return;
  // The reader fills a working copy of the set's description (the arrays
  // are the set's); the set only takes it on success, so a failed read
  // passes nothing off as new.
  VsoDataSet working = set;
  if (!read_file(name, file_step, working, set, status)) return;
  GuiInputState& state = gui_input_state();
  file_name = name;
  fio_accept_input(name, state.format, state.overload, working, set, status);
  state.sequence = true;
  gs_set_idr(0.0f, 0.0f, static_cast<float>(set.xnumdat), static_cast<float>(set.ynumdat), status);
}

bool fio_gui_read(io_lines prompt, int file_step, std::string& file_name, VsoDataSet& set,
                  int& status) {
  const bool defined = set.defined;
  set.defined = false;
  fio_gui_input(prompt, file_step, file_name, set, status);
  const bool read = set.defined;
  set.defined = defined;
  return read;
}

VsoDataSet fio_scratch_set(int xmaxdat, int ymaxdat, float* x_axis, float* y_axis, float* data) {
  VsoDataSet set;
  set.xmaxdat = xmaxdat;
  set.ymaxdat = ymaxdat;
  set.x_axis = x_axis;
  set.y_axis = y_axis;
  set.data = data;
  return set;
}
