// The keyboard fit sub-menu behind "FIT".
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "diffraction/calibrant/calibrant.h"
#include "diffraction/calibrant/tilt_centre.h"
#include "services/geometry_record.h"
#include "diffraction/integration/cake_menu.h"
#include "diffraction/integration/powder_command.h"
#include "diffraction/integration/radial_profile.h"
#include "diffraction/integration/rtheta_rebin.h"
#include "diffraction/simulation/powder_simulation.h"
#include "display/display_commands.h"
#include "display/mask_fit_commands.h"
#include "display/mask_tools.h"
#include "fitting/chebyshev_surface.h"
#include "fitting/fit_driver.h"
#include "fitting/fit_menu.h"
#include "fitting/fit_setup.h"
#include "fitting/fitting_commands.h"
#include "fitting/fitting_kept.h"
#include "fitting/model_file.h"
#include "fitting/normalisation.h"
#include "fitting/parameter_edit.h"
#include "fitting/parameter_file.h"
#include "formats/codecs/fixed_fields.h"
#include "graphics/window_control.h"
#include "maths/region_arithmetic.h"
#include "maths/region_check.h"
#include "plot/graphs.h"
#include "services/memory.h"
#include "services/menu_choice.h"
#include "services/pager.h"
#include "services/prompts.h"
#include "services/reset_question.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"


namespace {

// References shared by the handlers during one vso_fit call: the two data sets, the kept menu
// state and the loop's own command string. A handler that assigns command therefore changes the
// text that goes into the next io_menu call, which is how each step suggests the one after it.
struct Visit {
  VsoDataSet& current;
  VsoDataSet& memory;
  VsoFitMenuState& s;
  std::string& command;
};

const char hand_over[] = "INFO: Control passed to graphics window";

// True means the command has to stop, and the user has already been told why. Callers set
// v.command before asking, so a refused command still leaves its suggestion for the next prompt.
bool no_memory(Visit& v, int& status) {
  if (v.memory.data != nullptr) return false;
  io_write("WARNING: No memory arrays exist: the command needs the memory", status);
  return true;
}

// The memory after values were written into it over the region of
// interest (size xendelm by yendelm, or the defined size of the data).
void describe_memory(Visit& v, const std::string& title, bool defined_size, int& status) {
  // After a failed calculation the memory keeps its earlier description. The size and title are
  // set after vso_result_in_memory so that the values given here are the ones that stay.
  if (status != st_good_value) return;
  vso_result_in_memory(v.current, v.memory);
  if (defined_size) {
    v.memory.xnumdat = v.current.xnumdat;
    v.memory.ynumdat = v.current.ynumdat;
  }
  v.memory.title = title;
}

// A 1-D result in the memory: size bins by 1, its single Y value 0.5.
void describe_scan(Visit& v, int bins) {
  // Regions are 1-based with inclusive ends, so 2048 bins give X 1 to 2048 and Y 1 to 1. The Y
  // axis array may be absent, hence the test before its one element is written.
  v.memory.xnumdat = bins;
  v.memory.ynumdat = 1;
  v.memory.xstrelm = 1;
  v.memory.ystrelm = 1;
  v.memory.xendelm = bins;
  v.memory.yendelm = 1;
  if (v.memory.y_axis != nullptr) v.memory.y_axis[0] = 0.5f;
  v.memory.defined = true;
}

// Refuses a command that needs a model and points the user to the one that makes it. No error code
// is set here, so the refusal by itself does not lead to the reset question in vso_fit.
void no_model(Visit& v, const char* warning, int& status) {
  io_write(warning, status);
  v.command = "INPUT PARAMETERS";
}

// ---- The model.

void input_parameters(Visit& v, int& status) {
  VsoFitMenuState& s = v.s;
  // Set by vso_parameters when it has put residuals into the memory array. The memory is described
  // anew only then; parameters can be entered without a memory array, which is why no_memory is
  // not asked here.
  bool written = false;
  vso_parameters(s.geometry.x_beam, s.geometry.y_beam, v.current, s.model, s.model_defined,
                 v.memory.data, written, status);
  if (written && v.memory.data != nullptr) describe_memory(v, "Residuals", true, status);
  v.command = "OPTIMISE";
}

void load_model(Visit& v, int& status) {
  vso_loadmodel(v.s.model, v.s.model_defined, status);
  // OPTIMISE is suggested even when the load fails; that is harmless because optimise tests
  // model_defined itself and sends the user back to INPUT PARAMETERS.
  v.command = "OPTIMISE";
}

void save_model(Visit& v, int& status) {
  vso_savemodel(v.s.model, status);
  v.command = "EXIT";
}

void output_parameters(Visit& v, int& status) {
  if (!v.s.model_defined)
    return no_model(v, "WARNING: Parameters must be defined using \"INPUT PARAMETERS\"", status);
  vso_out_parameters(v.current.xmaxdat, v.current.ymaxdat, v.current.xnumdat, v.current.ynumdat,
                     v.current.mask, v.s.model, status);
  v.command = "OPTIMISE";
}

void change_scale(Visit& v, int& status) {
  if (!v.s.model_defined)
    return no_model(
        v, "WARNING: No fit parameters have been defined, define using INPUT PARAMETERS", status);
  vso_scale(v.s.model, status);
  v.command = "OPTIMISE";
}

void constrain(Visit& v, int& status) {
  if (!v.s.model_defined)
    return no_model(v, "WARNING: No parameters; parameters must be input using INPUT PARAMETERS",
                    status);
  vso_constrain(v.s.model, status);
  v.command = "OPTIMISE";
}

void set_up(Visit& v, int& status) {
  VsoFitMenuState& s = v.s;
  VsoFitModel& m = s.model;
  vso_setup(s.poisson, s.maximum_likelihood, m.apply_weights, m.accuracy, m.iters_per_param,
            m.model_evolve, m.display_frequency, s.continuation, s.reverse_order, m.fast_display,
            m.halt_criterion, m.halt_value, status);
  v.command = "OPTIMISE";
}

// Runs the fit on the current data with the kept model and puts its outcome into s.results, which
// the RESULTS command prints. The model is tested before the memory, so with both missing the user
// is first sent to INPUT PARAMETERS.
void optimise(Visit& v, int& status) {
  VsoFitMenuState& s = v.s;
  if (!s.model_defined)
    return no_model(v, "PARAMETERS MUST BE DEFINED USING \"INPUT PARAMETERS\"", status);
  v.command = "EXIT";
  if (no_memory(v, status)) return;
  float start = 0.0f, cpu = 0.0f;
  io_times(start, cpu, status);
  const VsoFitOutcome outcome =
      vso_optimise(s.geometry, v.current, v.memory, s.model, s.results, status);
  // A failed fit, or one that made no outcome, ends without the time message; an error in status
  // is left for the loop in vso_fit to report.
  if (status != st_good_value || !outcome.made()) return;
  float end = 0.0f;
  io_times(end, cpu, status);
  // Elapsed time is the difference of the two first values from io_times; 90 seconds are also
  // shown as 1.5 minutes. The cpu value is fetched because the call returns both, and is not used.
  const float seconds = end - start;
  io_write("INFO: Elapse time = " + fio_field_g(seconds, 14, 1, false) + " seconds (" +
               fio_field_g(seconds / 60.0f, 12, 3, false) + " minutes)",
           status);
}

// Draws the model from its present parameter values without fitting, so it can be used to look at
// starting values before OPTIMISE.
void model_image(Visit& v, int& status) {
  VsoFitMenuState& s = v.s;
  if (!s.model_defined)
    return no_model(v, "WARNING: No model parameters, they must be defined using \"INPUT PARAMETERS\"",
                    status);
  v.command = "EXIT";
  if (no_memory(v, status)) return;
  VsoDataSet& c = v.current;
  const VsoGeometry geometry = vso_fit_geometry(s.geometry, c);
  // The region is zeroed first because each vso_feature call adds to what the array holds. Without
  // this the old memory contents would show through the model.
  ma_rvalue(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, 0.0f,
            v.memory.data, status);
  // Features are numbered from 1. Each call works out the shared centre again from the features
  // before it, so nothing has to be carried from one pass to the next.
  for (int f = 1; f <= s.model.shape.number_features; ++f)
    vso_feature(geometry, f, s.model, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm,
                c.yendelm, c.x_axis, c.y_axis, v.memory.data, status);
  describe_memory(v, "FIT MODEL", false, status);
}

void results(Visit& v, int& status) {
  // The flag belongs to the kept state, so results of a fit made in an earlier visit to the menu
  // can still be printed.
  if (!v.s.results.defined) {
    io_write("RESULTS MUST BE DEFINED USING \"OPTIMISE\"", status);
    v.command = "OPTIMISE";
    return;
  }
  io_text(v.s.results.text, status);
  v.command = "EXIT";
}

void covariance(Visit&, int& status) { io_write("WARNING: Not yet (re-)implemented", status); }

// ---- Images into the memory.

void normalisation(Visit& v, int& status) {
  v.command = "EXIT";
  if (no_memory(v, status)) return;
  VsoDataSet& c = v.current;
  // The work arrays are sized by the larger region end, not by the region's width, so either pixel
  // coordinate fits as an index: a region ending at 1200 by 800 gets 1200 elements.
  const int n = std::max(c.xendelm, c.yendelm);
  std::vector<int> counts(static_cast<std::size_t>(n));
  std::vector<float> sums(static_cast<std::size_t>(n));
  bool done = false;
  vso_uninormalise(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                   c.variances_exist, c.data, c.mask, c.variances, n, counts.data(), sums.data(),
                   v.memory.data, v.memory.variances, done, status);
  // The memory is described only when the tool reports a result, so a normalisation that was not
  // carried out leaves the old description in place. The result keeps the title of the data.
  if (done) describe_memory(v, c.title, false, status);
}

void surface_polynomial(Visit& v, int& status) {
  v.command = "EXIT";
  if (no_memory(v, status)) return;
  VsoDataSet& c = v.current;
  bool done = false;
  vso_chebyshev(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.data,
                c.x_axis, c.y_axis, c.mask, v.memory.data, done, status);
  if (done) describe_memory(v, "2-D Chebyshev Polynomial Fit model", false, status);
}

// ---- The mask.

void clear_mask(Visit& v, int& status) {
  VsoDataSet& c = v.current;
  // Covers the whole defined size from 1, 1 and not just the region of interest, so masked pixels
  // outside the present region are released as well.
  ma_l1value(c.xmaxdat, c.ymaxdat, 1, 1, c.xnumdat, c.ynumdat, false, c.mask, status);
  v.command = "INPUT PARAMETERS";
}

void define_mask(Visit& v, int& status) {
  // Written before the call because vso_mask takes its input from the graphics window, and a user
  // still watching the terminal would otherwise wait there.
  io_write(hand_over, status);
  vso_mask(false, v.current, v.memory, status);
  v.command = "OPTIMISE";
}

void display_mask(Visit& v, int& status) {
  VsoDataSet& c = v.current;
  gs_2dmimage(true, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis, c.xstrelm,
              c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
  v.command = "OPTIMISE";
}

void mask_statistics(Visit& v, int& status) {
  VsoDataSet& c = v.current;
  vso_maskstats(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.mask, status);
  v.command = "DISPLAY MASK";
}

void mask_colour(Visit& v, int& status) {
  vso_maskcolour(status);
  v.command = "DISPLAY MASK";
}

// Leaves v.command alone, so the command just chosen is handed to the next prompt again and
// thresholds can be applied one after another.
void threshold_masking(Visit& v, int& status) {
  VsoDataSet& c = v.current;
  vso_maskthreshold(false, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                    c.data, c.mask, status);
}

void mask_to_memory(Visit& v, int& status) {
  v.command = "EXIT";
  if (no_memory(v, status)) return;
  VsoDataSet& c = v.current;
  VsoDataSet& m = v.memory;
  // The labels, region, sizes and axes of the memory are all passed to vso_maskmemory, so
  // describe_memory is not needed; what remains here is to mark the memory as defined once the
  // status is good.
  vso_maskmemory(c.title, c.xlabel, c.ylabel, c.zlabel, c.xmaxdat, c.ymaxdat, c.xnumdat,
                 c.ynumdat, c.x_axis, c.y_axis, c.mask, m.title, m.xlabel, m.ylabel, m.zlabel,
                 m.xstrelm, m.ystrelm, m.xendelm, m.yendelm, m.xnumdat, m.ynumdat, m.x_axis,
                 m.y_axis, m.data, status);
  if (status == st_good_value) m.defined = true;
}

// ---- The powder-diffraction tools on the geometry working copy.

void two_theta_to_rings(Visit& v, int& status) {
  v.command = "EXIT";
  if (no_memory(v, status)) return;
  io_write(hand_over, status);
  vso_2thetatorings(v.s.geometry, v.s.polarisation, v.s.polarisation_factor, v.current, v.memory,
                    status);
}

void cake(Visit& v, int& status) {
  v.command = "EXIT";
  if (no_memory(v, status)) return;
  io_write(hand_over, status);
  auto& g = v.s.geometry;
  // Starting display flags for vso_cake. They are local, so whatever the tool does to them is
  // forgotten on return and each CAKE command starts from the same pair.
  bool shown = true, memory_shown = false;
  vso_cake(false, g, v.s.polarisation, v.s.polarisation_factor, v.s.lorentz_type, shown,
           memory_shown, v.current, v.memory, status);
}

void powder_diffraction(Visit& v, int& status) {
  v.command = "EXIT";
  if (no_memory(v, status)) return;
  vso_powderdiffraction(v.s.geometry, v.s.polarisation, v.s.polarisation_factor,
                        v.s.lorentz_type, v.s.detector_gain, v.current, v.memory, status);
}

void rtheta(Visit& v, int& status) {
  v.command = "EXIT";
  if (no_memory(v, status)) return;
  // The tool works on copies of the bin numbers, and the kept ones change after a good status. A
  // failed re-binning thus leaves the numbers of the last successful one for the next attempt.
  int na = v.s.azimuth_bins, nr = v.s.radial_bins;
  vso_rtheta(v.s.geometry, v.s.polarisation, v.s.polarisation_factor, v.s.lorentz_type, na, nr,
             v.current, v.memory, status);
  if (status != st_good_value) return;
  v.s.azimuth_bins = na;
  v.s.radial_bins = nr;
}

void radial_profile(Visit& v, int& status) {
  v.command = "EXIT";
  if (no_memory(v, status)) return;
  VsoDataSet& c = v.current;
  VsoDataSet& m = v.memory;
  // Variances are propagated only if the data has them and the memory has an array to receive
  // them. The profile's axis goes into the memory's X axis, so an earlier axis there is
  // overwritten.
  vso_radial(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.x_axis,
             c.y_axis, c.data, c.mask, c.variances_exist && m.variances != nullptr, m.x_axis,
             m.data, m.variances, status);
  if (status != st_good_value) return;
  m.title = "Radial Profile";
  m.xlabel = c.xlabel;
  m.zlabel = c.zlabel;
  // The profile has as many bins as the data array is wide, whatever the width of the region of
  // interest.
  describe_scan(v, c.xmaxdat);
}

// Works on the same geometry copy that the other powder commands read and that vso_fit stores on a
// normal exit, so a calibration takes effect for them at once.
void silicon_calibration(Visit& v, int& status) {
  VsoDataSet& c = v.current;
  auto& g = v.s.geometry;
  vso_calibrant(c, v.memory, g, v.s.detector_gain, v.s.polarisation_factor, status);
  v.command = "POWDER DIFFRACTION";
}

void tilt_centre(Visit& v, int& status) {
  VsoDataSet& c = v.current;
  auto& g = v.s.geometry;
  vso_tiltcentre(false, c, g, v.s.detector_gain, status);
  v.command = "POWDER DIFFRACTION";
}

// Not reached from the loop, which breaks on EXIT and QUIT before it looks for a handler. It fills
// the action column so that both names can stand in the table and appear in the menu.
void leave(Visit&, int&) {}

// One menu entry. The item is compared exactly with the chosen command, so any text a handler puts
// into v.command should be spelled as one of these items.
struct FitCommand {
  const char* item;
  const char* help;
  void (*action)(Visit&, int&);
};

// This table feeds both the menu texts and the dispatch in vso_fit, so a new command needs one row
// here and its handler. Two names may share a handler, as MINIMISE and OPTIMISE do.
const FitCommand commands[] = {
    {"2-THETA TO RINGS", "2-THETA TO RINGS: Calculate powder pattern from 2-theta scan",
     two_theta_to_rings},
    {"CAKE", "CAKE: Interactive azimuthal/radial integration of \"CAKE\" region", cake},
    {"CHANGE SCALE", "CHANGE SCALE: Change the typical parameter change sizes", change_scale},
    {"CLEAR MASK", "CLEAR MASK: Eliminate all previously defined dead zones", clear_mask},
    {"CONSTRAIN", "CONSTRAIN: Constrain the fit parameters", constrain},
    {"COVARIANCE", "COVARIANCE: Output Covariance Matrix", covariance},
    {"DEFINE MASK", "DEFINE MASK: Redefine masking of data", define_mask},
    {"DISPLAY MASK", "DISPLAY MASK: Display presently defined masking dead zones", display_mask},
    {"EXIT", "EXIT: Exit fit sub-menu", leave},
    {"INPUT PARAMETERS", "INPUT PARAMETERS: Input fit parameters", input_parameters},
    {"LOAD MODEL", "LOAD MODEL: Input a fit model previous saved in a file", load_model},
    {"MASK STATISTICS", "MASK STATISTICS: Statistics of mask", mask_statistics},
    {"MINIMISE", "MINIMISE: (same as \"OPTIMISE\")", optimise},
    {"MODEL", "MODEL: Create model from parameter values, in memory", model_image},
    {"NORMALISATION", "NORMALISATION: Uni-directional flat-field normalisation", normalisation},
    {"OPTIMISE", "OPTIMISE: Optimise fit model to data by iterative method", optimise},
    {"OUTPUT PARAMETERS", "OUTPUT PARAMETERS: Output fit parameters to a file", output_parameters},
    {"POWDER DIFFRACTION", "POWDER DIFFRACTION: Fit beam centre and tilt angle to rings",
     powder_diffraction},
    {"QUIT", "QUIT: Exit fit sub-menu", leave},
    {"R/THETA RE-BINNING", "R/THETA RE-BINNING: Radial/Angular (polar) re-binning of ADR", rtheta},
    {"RADIAL PROFILE", "RADIAL PROFILE: Calculate 1-D radial profile in memory", radial_profile},
    {"RESULTS", "RESULTS: Results of fitting", results},
    {"SAVE MODEL", "SAVE MODEL: Save fit model in an output file", save_model},
    {"SILICON CALIBRATION", "SILICON CALIBRATION: Refine distance/wavelength/centre etc.",
     silicon_calibration},
    {"SET MASK COLOUR", "SET MASK COLOUR: User choice of colour to draw masked pixels",
     mask_colour},
    {"SET UP", "SET UP: Alter set up parameters for the Least Squares Fit", set_up},
    {"SURFACE POLYNOMIAL", "SURFACE POLYNOMIAL: Fit 2-D Chebyshev polynomial",
     surface_polynomial},
    {"THRESHOLD MASKING", "THRESHOLD MASKING: Mask elements depending on ADR data values",
     threshold_masking},
    {"TILT/BEAM CENTRE", "TILT/BEAM CENTRE: Determine from a powder ring", tilt_centre},
    {"TRANSFER MASK TO MEMORY", "TRANSFER MASK TO MEMORY: Set masked elements to 1.0 in memory",
     mask_to_memory},
};
constexpr int num_commands = static_cast<int>(std::size(commands));

}  // namespace

// Checks the data set, loads the geometry, then prompts and dispatches until EXIT or QUIT, and
// stores the geometry at the end. Model, results and tool settings live in the kept state and
// outlast the call; the suggested command does not, and starts at INPUT PARAMETERS each time.
void vso_fit(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_FIT V0.11";
  const VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  // An X start below 1 is an X fault even when the Y region is faulty too.
  if (c.xstrelm < 1) return st_set(vso_bad_xregion, position, status);
  if (!vso_full_region_ok(position, c, status)) return;

  VsoFitMenuState& s = vso_fitting_kept().fit_menu;
  std::string command = "INPUT PARAMETERS";
  // Weights are taken from variances, so they are switched off when the data has none. This
  // changes the kept model, not a copy, so the setting stays off for later visits until it is
  // changed again.
  if (!current.variances_exist) s.model.apply_weights = false;
  // The values that came from keys, or that a tool changes, are written
  // back at the end; the built-in defaults never pass for a measured
  // geometry.
  vso_geometry_load(s.geometry, status);

  std::vector<std::string> items, helps;
  for (const FitCommand& f : commands) {
    items.emplace_back(f.item);
    helps.emplace_back(f.help);
  }
  const std::string error[1] = {"Enter one of available commands"};
  Visit v{current, memory, s, command};
  for (;;) {
    io_menu(true, "Fit sub-menu: ENTER COMMAND", helps, error, items, num_commands, command,
            status);
    dg_inp_resize(1, status);
    // A copy of the answer, since command is the string that handlers rewrite with their
    // suggestion for the next pass.
    const std::string chosen = command;
    if (status == st_good_value && (chosen == "EXIT" || chosen == "QUIT")) break;
    // The answer "null" is passed over without a warning, and the prompt simply comes again. After
    // a failed prompt nothing is dispatched either, and control goes straight to the error
    // handling below.
    if (status == st_good_value && chosen != "null") {
      const FitCommand* found = nullptr;
      for (const FitCommand& f : commands)
        if (chosen == f.item) found = &f;
      if (found != nullptr)
        found->action(v, status);
      else
        io_write("WARNING: Unknown command, please enter new command", status);
    }
    // Reports the status before the reset below, while the error is still in it.
    st_out(status);
    if (status != st_good_value) {
      // NO leaves with the error standing: the run ends with it.
      if (!io_reset_answered_yes(position)) return;
      // The status must be good again before the next pass, because both the exit test and the
      // dispatch require it.
      st_def_system(status);
    }
  }
  // A partial write-back has always put the beam centre first.
  using V = VsoGeometryValue;
  // The loop is left by break only with a good status. Answering NO to the reset question returns
  // earlier and skips this write-back, so geometry changes of such a visit are not stored.
  if (status == st_good_value)
    vso_geometry_store(s.geometry,
                       {V::x_beam, V::y_beam, V::sample_distance, V::wavelength, V::tilt_rotation,
                        V::tilt_angle, V::detector_rotation},
                       status);
}
