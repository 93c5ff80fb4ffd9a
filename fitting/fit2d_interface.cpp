// "2-D FITTING": the menu interface that fits a 2-D model to an image:
// input, graphical model entry, constraints and fit controls, the fit, its
// results, and the fitted model subtracted from or added to the data. The
// model, its results and the controls stay for the run.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "services/geometry_record.h"
#include "display/interface_items.h"
#include "fitting/fit_driver.h"
#include "fitting/fitting_kept.h"
#include "fitting/koft_forms.h"
#include "fitting/fitting_interfaces.h"
#include "fitting/model_entry.h"
#include "fitting/parameter_edit.h"
#include "formats/codecs/fixed_fields.h"
#include "io_menus/gui_image_io.h"
#include "gui/messages.h"
#include "maths/region_arithmetic.h"
#include "services/memory.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

using Fit2dKept = VsoFittingKept::Fit2d;

// The record comes back from the pointer vso_gui_2dfit puts in the pass, so the type named here
// must be the type of that k.
Fit2dKept& kept(GsPass& p) { return gs_kept<Fit2dKept>(p); }

const std::string fit2d_welcome[10] = {"", "WELCOME TO THE 2-D", "", "FITTING INTERFACE", "",
                                       "PRESS \"INPUT\" TO", "", "SELECT A DATA FILE", "", ""};

void fit2d_warn(const char* text, int& status) {
  const std::string lines[] = {text};
  gs_fwarning(lines, status);
}

void fit2d_draw(GsPass& p, int& status) { vso_draw_image_or_welcome(p, fit2d_welcome, status); }

// The reader may fail after it has written part of the arrays: the data
// is then no longer what was defined.
void fit2d_input(GsPass& p, int& status) {
  static const std::string prompt[2] = {"SELECT FILE TO INPUT (for fitting)",
                                        "(click on \"HELP\" for list of formats)"};
  VsoDataSet& c = p.current;
  // The reader writes straight into the current data set, so its state is noted first; after the
  // call there would be nothing left to compare with.
  const VsoDataSetValues before(c);
  const bool succeeded = fio_gui_read(prompt, 0, p.file_name, c, status);
  // A read that failed before touching the data set leaves the old image usable; one that changed
  // it withdraws the defined flag, so that half-replaced data is not taken for an image.
  if (!succeeded && c.defined && !before.unchanged(c)) c.defined = false;
  c.defined = c.defined || succeeded;
  // Only a successful read resets the region, to the whole new image. Elements count from 1 and
  // the ends are included, so 512 columns give 1 to 512.
  if (succeeded) {
    c.xstrelm = 1;
    c.ystrelm = 1;
    c.xendelm = c.xnumdat;
    c.yendelm = c.ynumdat;
    p.graphics_type.clear();
  }
}

void fit2d_help(GsPass&, int& status) { vso_gui_2dfithelp(true, status); }

// The memory's variances follow the residuals written into its values over
// the region: those of the data, or none (0).
void fit2d_memory_variances(GsPass& p, int& status) {
  // Works over the region of the current data, so the caller must set that region to the elements
  // it wrote before calling. Both arrays use the same element numbers, each with its own
  // dimensions.
  VsoDataSet& c = p.current;
  VsoDataSet& m = p.memory;
  if (!m.variances_exist || m.variances == nullptr) return;
  if (c.variances_exist && c.variances != nullptr)
    ma_rcopy(c.xmaxdat, c.ymaxdat, c.variances, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
             m.xmaxdat, m.ymaxdat, m.variances, status);
  else
    ma_rvalue(m.xmaxdat, m.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, 0.0f,
              m.variances, status);
}

// Model entry writes its residuals into the memory's array, but the record around that array still
// describes the old contents. The steps after the call bring variances, region and title into line
// with them.
void fit2d_initialise(GsPass& p, int& status) {
  Fit2dKept& k = kept(p);
  VsoDataSet& c = p.current;
  bool entered = false;
  vso_gui_parameters(true, k.geometry.x_beam, k.geometry.y_beam, c, k.model, p.memory.data,
                     entered, status);
  if (status != st_good_value) return;
  // Taken from the model as it now stands, even when nothing was entered, so a model from an
  // earlier entry stays usable.
  k.model_defined = k.model.total_params > 0;
  if (!entered || p.memory.data == nullptr) return;
  // The residuals over the defined data are now in the memory.
  const int xs = c.xstrelm, ys = c.ystrelm, xe = c.xendelm, ye = c.yendelm;
  // The helpers below read their region from the current data, while the residuals cover all of
  // it. The region is therefore widened for the two calls; with no return between here and the
  // restoring lines, the user's region comes back even when status turns bad.
  c.xstrelm = c.ystrelm = 1;
  c.xendelm = c.xnumdat;
  c.yendelm = c.ynumdat;
  fit2d_memory_variances(p, status);
  vso_result_in_memory(c, p.memory);
  c.xstrelm = xs;
  c.ystrelm = ys;
  c.xendelm = xe;
  c.yendelm = ye;
  // Set after vso_result_in_memory, which was called while the region was widened, so that memory
  // and data end with the same region.
  p.memory.xstrelm = xs;
  p.memory.ystrelm = ys;
  p.memory.xendelm = xe;
  p.memory.yendelm = ye;
  p.memory.title = "RESIDUALS";
}

void fit2d_constraints(GsPass& p, int& status) {
  Fit2dKept& k = kept(p);
  if (!k.model_defined || k.model.total_params < 1) {
    io_write("WARNING: No parameters; parameters must be input using \"INITIALISE\"", status);
    return;
  }
  VsoFitModel& m = k.model;
  // The arrays are cut to the parameters in use: with 6 parameters the editor gets elements 0 to 5
  // of each. The test above ensures that n is at least 1.
  const auto n = static_cast<std::size_t>(m.total_params);
  vso_1dconstraints(vso_max_parameters, m.total_params, std::span(m.names).first(n),
                    std::span(m.constraints).first(n), std::span(m.values).first(n), status);
}

void fit2d_setup(GsPass& p, int& status) {
  Fit2dKept& k = kept(p);
  VsoFitModel& m = k.model;
  // The iterations per parameter set the budget of evaluations in vso_lsqvenso: 6 parameters at 50
  // iterations allow 300. The value is also written to the settings when the interface ends.
  vso_koftsetup(p.current.variances_exist, 0, k.info_level, m.iters_per_param,
                m.display_frequency, m.apply_weights, m.model_evolve, status);
}

void fit2d_optimise(GsPass& p, int& status) {
  Fit2dKept& k = kept(p);
  // The fit leaves the current data as it is and puts its result in the memory. The flag is set
  // before the checks, so it also holds when no fit is made.
  p.draw_data = false;
  if (!k.model_defined) return fit2d_warn("NO FIT MODEL: USE \"INITIALSE\"", status);
  if (p.memory.data == nullptr) return gs_warn_no_memory(status);
  // The fit works on copies: the model and the memory's array are replaced only when the outcome
  // counts as made, so a failed attempt can be repeated from the same start.
  const VsoFitOutcome outcome =
      vso_optimise(k.geometry, p.current, p.memory, k.model, k.results, status);
  if (status != st_good_value) return;
  // The window says what the terminal does when the fit is no clean one.
  if (!outcome.made() || outcome.end == VsoFitEnd::stopped_short) {
    const std::string lines[] = {vso_fit_end_message(outcome.end),
                                 outcome.made() ? "(the fit is kept; the terminal says why)"
                                                : "(the model keeps its values; the terminal says why)"};
    gs_fwarning(lines, status);
  }
  // Without a made fit the memory still holds what it held before, and the note below would be
  // false.
  if (!outcome.made()) return;
  io_write("", status);
  io_write("INFO: The fit model is stored in the \"memory\", use \"EXCHANGE\"", status);
  io_write("      to view the fit model.", status);
}

void fit2d_results(GsPass& p, int& status) {
  Fit2dKept& k = kept(p);
  // The text may come from a fit that was not made: a vanished feature or an undetermined
  // parameter still yields a list, headed as a failure. A fit that gives no text leaves the
  // previous list in place.
  if (!k.results.defined) return fit2d_warn("NO RESULTS DEFINE: USE \"OPTIMISE\"", status);
  gs_message(k.results.text, status);
}

// data := data - memory or data + memory over the region; the variances
// of the two add either way.
void fit2d_combine(GsPass& p, bool subtract, int& status) {
  VsoDataSet& c = p.current;
  VsoDataSet& m = p.memory;
  if (m.data == nullptr) return gs_warn_no_memory(status);
  if (!m.defined) return fit2d_warn("MEMORY NOT DEFINED", status);
  // Memory and data are matched by element number, so the region must end inside the memory: a
  // region ending at column 1024 is refused when the memory has 512 columns.
  if (c.xendelm > m.xnumdat || c.yendelm > m.ynumdat)
    return fit2d_warn("MEMORY DEFINED, BUT NOT IN WHOLE OF ADR", status);
  // The result overwrites the data in place, within the region only. There is no copy to return
  // to; ADD after SUBTRACT restores the values only to rounding.
  if (subtract)
    ma_rsubtract(m.xmaxdat, m.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, m.data,
                 c.xmaxdat, c.ymaxdat, c.data, status);
  else
    ma_radd(m.xmaxdat, m.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, m.data, c.xmaxdat,
            c.ymaxdat, c.data, status);
  // Needs variances on both sides; otherwise those of the data stay unchanged. With 4 in the data
  // and 1 in the memory, SUBTRACT gives 5 and a following ADD gives 6. A fitted model carries
  // variances of 0 and so adds nothing.
  if (c.variances_exist && c.variances != nullptr && m.variances_exist && m.variances != nullptr)
    ma_radd(m.xmaxdat, m.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, m.variances,
            c.xmaxdat, c.ymaxdat, c.variances, status);
}

// The menu table takes handlers with only a pass and a status, so these two wrappers supply the
// direction.
void fit2d_subtract(GsPass& p, int& status) { fit2d_combine(p, true, status); }
void fit2d_add(GsPass& p, int& status) { fit2d_combine(p, false, status); }

// Handlers pass work to one another through the pass and the kept record. The usual order is
// INPUT, INITIALISE, OPTIMISE, then RESULTS or SUBTRACT. What SUBTRACT yields depends on what ran
// last: INITIALISE leaves residuals in the memory, OPTIMISE the model.
const GsItem fit2d_items[] = {
    {"EXIT", "EXIT: Exit menu", gs_item_exit, false, true},
    {"INPUT", "INPUT: Input data from a file on disk", fit2d_input, false, false},
    {"OUTPUT", "OUTPUT: Save data in an output file", vso_item_output, true, false},
    {"ZOOM IN", "ZOOM IN: Define smaller graphical display region", vso_item_zoom_in, true,
     false},
    {"?", "?: This help on the menu choices", gs_item_list, false, false},
    {"MASK", "MASK: Defined masked-off regions of the image", vso_item_mask, true, true},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\"", vso_item_exchange, false,
     false},
    {"FULL", "FULL: View image of full data", vso_item_whole_region, false, false},
    {"HELP", "HELP: Help text on this graphical menu", fit2d_help, false, false},
    {"INITIALISE", "INITIALISE: Enter fitting model; peaks and other functions",
     fit2d_initialise, true, false},
    {"CONSTRAINTS", "CONSTRAINTS: Constrain or set the fit parameters", fit2d_constraints, false,
     false},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range",
     vso_item_z_scaling, true, true},
    {"PRINT", "PRINT: Output current graphics to PostScript file", vso_item_print, true, true},
    {"OPTIMISE", "OPTIMISE: Optimise fit model to the data values", fit2d_optimise, true, true},
    {"SET-UP", "SET-UP: Alter set-up of fitting control variables", fit2d_setup, false, false},
    {"DISPLAY", "DISPLAY: Further graphical display possibilities", vso_item_display, true,
     false},
    {"OPTIONS", "OPTIONS: Graphics display control menu", vso_item_options, false, true},
    {"RESULTS", "RESULTS: Results of model fitting", fit2d_results, false, false},
    {"SUBTRACT", "SUBTRACT: Subtract the \"memory\" (create residuals)", fit2d_subtract, true,
     false},
    {"ADD", "ADD: Add the \"memory\" to the data", fit2d_add, true, false},
};

const GsScreen fit2d_screen{{1, 1, 0, 4, 12, 10}, fit2d_draw, vso_click_data};

}  // namespace

// Loads the iterations and the geometry into the kept record, runs the menu on it, then stores the
// iterations and the beam centre. An error at any stage returns early, so a menu that ends with a
// bad status stores nothing.
void vso_gui_2dfit(std::string& file_name, VsoDataSet& current, VsoDataSet& memory,
                   int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_2DFIT V0.9";
  if (!vso_dimensions_ok(position, current, status)) return;
  Fit2dKept& k = vso_fitting_kept().fit2d;
  int found = 0;
  io_inq_rkeyvalue("2DFIT_ITERATIONS", k.model.iters_per_param, found, status);
  vso_geometry_load(k.geometry, status);
  vso_ensure_mask(current, memory, vso_fitting_kept().fit2d_own_mask, status);
  if (status != st_good_value) return;
  // The pass holds only a pointer to k, which lives in the record kept for the run and so outlasts
  // it.
  GsPass pass(file_name, current, memory, fit2d_items, &k);
  pass.current_mask_shown = true;
  pass.memory_mask_shown = false;
  gs_interface(fit2d_screen, pass, status);
  if (status != st_good_value) return;
  int stored = 0;
  io_set_rkeyvalue("2DFIT_ITERATIONS", k.model.iters_per_param, stored, status);
  // The beam centre the interface offers as the symmetry centre is kept
  // with the iterations, whether it came from the keys or not; the other
  // values of the record are left as the keys hold them.
  VsoGeometry beam = k.geometry;
  // Works on the copy, so the kept geometry retains its own flags. Making each loaded value equal
  // to the present one leaves no entry looking changed since loading.
  for (int v = 0; v < vso_geometry_values; ++v) {
    beam.from_key[v] = false;
    beam.loaded[v] = beam.value(static_cast<VsoGeometryValue>(v));
  }
  using V = VsoGeometryValue;
  // Must follow the loop, which clears the flag of every value; the beam centre is then the only
  // pair marked as coming from the keys.
  beam.from_key[static_cast<int>(V::x_beam)] = true;
  beam.from_key[static_cast<int>(V::y_beam)] = true;
  vso_geometry_store(beam,
                     {V::x_beam, V::y_beam, V::wavelength, V::sample_distance, V::tilt_rotation,
                      V::tilt_angle, V::detector_rotation},
                     status);
}
