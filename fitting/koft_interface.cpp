// "KOFT (MULTIPLE 1-D FITTING)": the menu interface that builds one 1-D
// model on a row of the data, fits it to every row of the region and keeps
// the fitted parameters as vectors.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/interface_items.h"
#include "fitting/fitting_interfaces.h"
#include "fitting/fitting_kept.h"
#include "fitting/koft_display.h"
#include "fitting/koft_forms.h"
#include "fitting/koft_help.h"
#include "fitting/koft_initialise.h"
#include "fitting/koft_row_fit.h"
#include "fitting/koft_vectors.h"
#include "io_menus/gui_image_io.h"
#include "graphics/devices.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/postscript_output.h"
#include "imageproc/image_commands.h"
#include "maths/plane_geometry.h"
#include "maths/region_arithmetic.h"
#include "plot/page_control.h"
#include "services/memory.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

using KoftKept = VsoFittingKept::Koft;

const std::string welcome[10] = {"", "WELCOME TO THE KOFT", "", "(MULTIPLE 1-D FITTING)", "",
                                 "GUI PRESS \"INPUT\" TO", "", "SELECT A DATA FILE", "", ""};

// The row display of the first row of the region, the memory as the model.
void draw_fit(GsPass& p, int& status) {
  KoftKept& k = gs_kept<KoftKept>(p);
  const VsoDataSet& c = p.current;
  // The kept limits come from the last fit, and the current data may have been replaced since.
  // Clamping holds them within the row: for a row of 500, limits of 600..800 become 500..500. The
  // lower bound of e is s, so the range is never reversed.
  const int s = std::clamp(k.fit_xstrelm, 1, c.xmaxdat);
  const int e = std::clamp(k.fit_xendelm, s, c.xmaxdat);
  vso_koftdisplay(c, p.memory.data, s, e, c.ystrelm, s, e,
                  vso_koft_row_title(c.title, c.ystrelm), k.model,
                  k.model.fitted.data(), k.model.block, k.results.lines, status);
}

// The graphics type carries the choice of display from one command to the next: "optimise" shows
// the fit, anything else the image. The fit display takes its model from the memory, so commands
// that change the memory's contents must also change the type.
void draw(GsPass& p, int& status) {
  if (p.current.defined && p.graphics_type == "optimise" && p.memory.data != nullptr)
    return draw_fit(p, status);
  vso_draw_image_or_welcome(p, welcome, status);
  if (p.current.defined) p.graphics_type = "image";
}

void input(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  // The values before the read tell two failures apart: one that touched nothing leaves the old
  // data usable, while one that altered the data set makes it undefined.
  const VsoDataSetValues before(c);
  const std::string prompt[2] = {"SELECT FILE TO INPUT (for fitting)",
                                 "(click on \"HELP\" for list of formats)"};
  const bool succeeded = fio_gui_read(prompt, 0, p.file_name, c, status);
  if (!succeeded && c.defined && !before.unchanged(c)) c.defined = false;
  c.defined = c.defined || succeeded;
  if (succeeded) {
    c.xstrelm = c.ystrelm = 1;
    c.xendelm = c.xnumdat;
    c.yendelm = c.ynumdat;
    // Without this the next redraw would show the new data with the model of the former data.
    p.graphics_type.clear();
  }
}

void constraints(GsPass& p, int& status) {
  KoftKept& k = gs_kept<KoftKept>(p);
  if (!k.model.defined) {
    io_write("WARNING: No parameters; parameters must be input using \"INITIALISE\"", status);
    return;
  }
  // The switches are edited in the kept model itself, which is what the next OPTIMISE is given.
  vso_1dconstraints(vso_koft_max_parameters, k.model.num_params, k.model.names,
                    k.model.constraints, k.model.fitted, status);
}

// The row the model is built on: the region's only row, or the row clicked.
bool initialisation_row(GsPass& p, int& row, int& status) {
  const VsoDataSet& c = p.current;
  if (c.ystrelm == c.yendelm) {
    row = c.ystrelm;
    return true;
  }
  const std::string lines[2] = {"Choose row to be used to enter the initial fitting",
                                "model parameters, by clicking on it."};
  gs_fprompt(lines, status);
  int n = 0;
  float x = 0.0f, y = 0.0f;
  gs_inps_fcoordinates(c,
                       {.mask_display = p.current_mask_shown,
                        .spyglass = false,
                        .prompt = "CLICK ON ROW TO USE FOR MODEL INITIALISATION",
                        .help = lines,
                        .max_points = 1},
                       n, &x, &y, status);
  // Without a click there is no row, and the caller drops the command without a warning.
  if (status != st_good_value || n < 1) return false;
  float pixel = 0.0f;
  ma_dc2pixc(c.ymaxdat, c.ynumdat, c.y_axis, y, pixel, status);
  // Pixel coordinates start at 0 and rows at 1, so a click at 4.3 is in row 5. The clamp keeps a
  // click on the far edge inside: on ten rows, 10.0 would otherwise give row 11.
  row = std::clamp(static_cast<int>(pixel) + 1, c.ystrelm, c.yendelm);
  return status == st_good_value;
}

void initialise(GsPass& p, int& status) {
  KoftKept& k = gs_kept<KoftKept>(p);
  // The residual row is written into the memory, so its arrays must exist before a row is asked
  // for.
  if (p.memory.data == nullptr) return gs_warn_no_memory(status);
  int row = 1;
  if (!initialisation_row(p, row, status)) return;
  vso_1dinitialise(p.current, p.memory, row, k.model, status);
  // The memory now holds residuals and not a fitted model, so the fit display must not be drawn
  // from it.
  p.graphics_type = "image";
}

void optimise(GsPass& p, int& status) {
  KoftKept& k = gs_kept<KoftKept>(p);
  if (!k.model.defined) {
    const std::string lines[1] = {"NO FIT MODEL: USE \"INITIALSE\""};
    return gs_fwarning(lines, status);
  }
  if (p.memory.data == nullptr) return gs_warn_no_memory(status);
  vso_koftoptimise(true, k.model, k.settings, p.current, p.memory, k.vectors, k.results,
                   p.graphics_type, status);
  // The fitted X range is kept apart from the data sets, whose regions can be changed later by
  // ZOOM IN or EXCHANGE, and serves both the redraw and PRINT.
  k.fit_xstrelm = p.memory.xstrelm;
  k.fit_xendelm = p.memory.xendelm;
  // The title carries the number of failed rows along with the data: three failures give "Fitted
  // Model, 3 rows not fitted".
  if (p.memory.defined)
    p.memory.title = k.results.rows_failed == 0
                         ? "Fitted Model"
                         : "Fitted Model, " + std::to_string(k.results.rows_failed) +
                               " rows not fitted";
  p.draw_data = false;
}

void results(GsPass& p, int& status) {
  KoftKept& k = gs_kept<KoftKept>(p);
  // The result lines are tested on their own and not through the model, since a model can be
  // defined before any fit has been made.
  if (!k.results.defined) {
    const std::string lines[1] = {"NO RESULTS DEFINE: USE \"OPTIMISE\""};
    return gs_fwarning(lines, status);
  }
  gs_message(k.results.lines, status);
}

void setup(GsPass& p, int& status) {
  KoftKept& k = gs_kept<KoftKept>(p);
  VsoKoftSettings& s = k.settings;
  // The form writes into the kept settings directly. After a cancel they are unchanged and the
  // escape status goes back to the interface.
  vso_koftsetup(p.current.variances_exist, 0, s.info_level, s.iters_per_param,
                s.display_frequency, s.weighted, s.evolution, status);
}

// The general print command handles everything but the fit display, which is drawn here a second
// time with the output open.
void print(GsPass& p, int& status) {
  if (p.graphics_type != "optimise") return vso_item_print(p, status);
  bool open = false;
  gs_on_print(true, open, status);
  if (status != st_good_value) return;
  // The flag can still be false with a good status; nothing is then drawn or reported.
  if (open) {
    draw_fit(p, status);
    // The output is switched off and closed before the message is shown, which keeps the message
    // out of the file.
    gs_off_print(status);
    gs_close_ps(status);
    const std::string lines[1] = {"FINISHED WRITING FILE"};
    gs_fprompt(lines, status);
    gs_update(status);
    io_write("INFO: Finished writing graphics file", status);
  }
  p.draw_data = false;
}

// After the swap the memory holds the former current data, which is no model for the rows now
// shown, so the display returns to the image.
void exchange(GsPass& p, int& status) {
  vso_item_exchange(p, status);
  p.graphics_type = "image";
}

void transpose(GsPass& p, int& status) {
  // Starts at 1, so the data sets are swapped only when the transposition itself has reported 0.
  int result = 1;
  vso_transpose(true, result, p.current, p.memory, status);
  if (status == st_good_value && result == 0) exchange(p, status);
}

void vectors(GsPass& p, int& status) {
  KoftKept& k = gs_kept<KoftKept>(p);
  // The capacities are 0 when the menu was entered without a value array, so this test covers that
  // case as well as an empty store.
  if (k.vectors.values == nullptr || k.vectors.max_values < 1 || k.vectors.max_vectors < 1) {
    const std::string none[1] = {"No vectors have been defined"};
    return gs_fwarning(none, status);
  }
  vso_gui_vectors(k.vectors, status);
}

// Like the two commands after it, runs the general item and then leaves the fit display for the
// image.
void mask(GsPass& p, int& status) {
  vso_item_mask(p, status);
  p.graphics_type = "image";
}

void z_scaling(GsPass& p, int& status) {
  vso_item_z_scaling(p, status);
  p.graphics_type = "image";
}

void options(GsPass& p, int& status) {
  vso_item_options(p, status);
  p.graphics_type = "image";
}

void help(GsPass&, int& status) { vso_gui_kofthelp(true, status); }

// Entries point straight to a general item where that is enough; the functions above stand in
// where the command also has to deal with the fit display or the kept model.
const GsItem koft_items[] = {
    {"EXIT", "EXIT: Exit menu", gs_item_exit, false, true},
    {"FULL", "FULL: View image of full data", vso_item_full, false, false},
    {"OUTPUT", "OUTPUT: Save data in an output file", vso_item_output, true, false},
    {"?", "?: This help on the menu choices", gs_item_list, false, false},
    {"CONSTRAINTS", "CONSTRAINTS: Constrain or set the fit parameters", constraints, false, false},
    {"INITIALISE", "INITIALISE: Enter fitting model; peaks and other functions", initialise,
     true, false},
    {"INPUT", "INPUT: Input data from a file on disk", input, false, false},
    {"HELP", "HELP: Help text on this graphical menu", help, false, false},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range", z_scaling,
     true, true},
    {"PRINT", "PRINT: Output current graphics to PostScript file", print, true, false},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\"", exchange, false, false},
    {"MASK", "MASK: Defined masked-off regions of the image", mask, true, true},
    {"ZOOM IN", "ZOOM IN: Define smaller graphical display region", vso_item_zoom_in, true,
     false},
    {"DISPLAY", "DISPLAY: Further graphical display possibilities", vso_item_display, true,
     false},
    {"OPTIONS", "OPTIONS: Graphics display control menu", options, false, true},
    {"OPTIMISE", "OPTIMISE: Optimise fit model to the data values", optimise, true, false},
    {"RESULTS", "RESULTS: Results of model fitting", results, false, false},
    {"SET-UP", "SET-UP: Alter set-up of fitting control variables", setup, false, false},
    {"TRANSPOSE", "TRANSPOSE: Active data region element tranposition", transpose, false, false},
    {"VECTORS", "VECTORS: Interactive viewing of results vectors", vectors, false, false},
};

const GsScreen koft_screen{{1, 1, 1, 4, 12, 10}, draw, vso_click_data};

void read_keys(VsoKoftSettings& s, int& status) {
  int result = 0;
  io_inq_rkeyvalue("KOFT_ITERATIONS", s.iters_per_param, result, status);
  io_inq_ikeyvalue("KOFT_DIS_FREQUENCY", s.display_frequency, result, status);
  io_inq_lkeyvalue("KOFT_MODEL_EVOLUTION", s.evolution, result, status);
  // The range test is negated so that a NaN, which fails both comparisons, also falls back to
  // 11.5; testing for values outside the limits would let it through.
  if (!(s.iters_per_param >= 0.9f && s.iters_per_param <= 10000.0f)) s.iters_per_param = 11.5f;
  if (s.display_frequency < 1) s.display_frequency = 1;
}

// Works with its own status, so the settings are stored even when the menu ended with an error,
// and a failure to store does not reach the caller. The information level and the weighting are
// not stored.
void store_keys(const VsoKoftSettings& s) {
  int result = 0, status = st_good_value;
  io_set_rkeyvalue("KOFT_ITERATIONS", s.iters_per_param, result, status);
  io_set_ikeyvalue("KOFT_DIS_FREQUENCY", s.display_frequency, result, status);
  io_set_lkeyvalue("KOFT_MODEL_EVOLUTION", s.evolution, result, status);
}

}  // namespace

// Loads the stored settings, makes the caller's vector arrays into a store, runs the menu until it
// is left and saves the settings. The model, results and settings live in the kept state and not
// in this call, so a model built earlier can still be there on the next entry, perhaps with other
// data.
void vso_gui_koft(std::string& file_name, VsoDataSet& current, VsoDataSet& memory,
                  int& max_vec_values, int& max_vectors, int& num_vectors,
                  std::span<int> str_vectors, std::span<int> end_vectors,
                  std::span<std::string> vector_titles, float* vector_values, int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_KOFT V0.12";
  if (!vso_dimensions_ok(position, current, status)) return;
  KoftKept& k = vso_fitting_kept().koft;
  read_keys(k.settings, status);
  if (!k.note_shown) {
    io_write(" ", status);
    io_write("NOTE: This menu is designed to work on data stored in horizontal", status);
    io_write("      rows. The \"POWDER DIFFRACTION\" menu NOW PRODUCES 2-THETA,", status);
    io_write("      RADIAL, Q-SPACE DATA IN THE X-DIRECTION. Azimuthal data", status);
    io_write("      is now in the Y-direction. If fitting azimuthal data the", status);
    io_write("      \"TRANSPOSE\" command should be used to convert the data to", status);
    io_write("      row order.", status);
    io_write(" ", status);
    k.note_shown = true;
  }
  vso_ensure_mask(current, memory, vso_fitting_kept().koft_own_mask, status);
  // A failure up to this point returns before the menu opens and before the settings are saved.
  if (status != st_good_value) return;
  // The store is the shell's: only as many vectors as every one of its
  // arrays can hold.
  const int store_vectors = std::min({max_vectors, static_cast<int>(str_vectors.size()),
                                      static_cast<int>(end_vectors.size()),
                                      static_cast<int>(vector_titles.size())});
  // The store only refers to the caller's arrays and is therefore set again on every entry. The
  // vector count is held by pointer, so a change reaches the caller, and a null value array gives
  // capacities of 0 for VECTORS to refuse.
  k.vectors = {vector_values != nullptr ? max_vec_values : 0,
               vector_values != nullptr ? store_vectors : 0,
               &num_vectors,
               str_vectors,
               end_vectors,
               vector_values,
               vector_titles};
  GsPass pass(file_name, current, memory, koft_items, &k);
  // This flag also decides whether masked points are shown while the row for INITIALISE is
  // clicked.
  pass.current_mask_shown = true;
  pass.memory_mask_shown = false;
  gs_interface(koft_screen, pass, status);
  store_keys(k.settings);
}
