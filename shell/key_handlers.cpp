// The keyboard commands that only call a handler: each passes the handler
// the values of the shell state and the program arrays it works on.
#include "detector/calibration/calibration_menu.h"
#include "diffraction/geometry_commands.h"
#include "display/display_commands.h"
#include "io_menus/image_io.h"
#include "gui/graphics_open.h"
#include "imageproc/image_commands.h"
#include "plot_dialogues/style_dialogues.h"
#include "services/define_variable.h"
#include "shell/axes_scales.h"
#include "shell/block_copy.h"
#include "shell/calculator.h"
#include "services/exchange.h"
#include "shell/interfaces.h"
#include "shell/key_actions.h"
#include "shell/program_arrays.h"
#include "shell/shell_commands.h"
#include "shell/text_commands.h"

namespace key {

// ---- Graph style dialogues.

void annotation_label(VsoKeyCall&, int& status) { gs_inp_alabels(status); }
// The call parameter is left unnamed because it is not used, but it has to stay: without it this
// would define another overload, and the function declared in key_actions.h would have no body.
void set_annotation_style(VsoKeyCall&, int& status) { gs_inp_alabelstyles(status); }
void set_arrow_style(VsoKeyCall&, int& status) { gs_inp_arrowstyles(status); }
void set_axes_style(VsoKeyCall&, int& status) { gs_inp_axesstyles(status); }
void set_background_style(VsoKeyCall&, int& status) { gs_inp_background(status); }
void set_colours(VsoKeyCall&, int& status) { gs_inp_acolours(status); }
// Takes a constant false before the status, unlike the other style dialogues here; the state's gui
// flag is not consulted.
void curve_styles(VsoKeyCall&, int& status) { gs_inp_curvestyles(false, status); }
void set_enumeration_style(VsoKeyCall&, int& status) { gs_inp_enumerationstyle(status); }
void font(VsoKeyCall&, int& status) { gs_inp_font(status); }
void grid(VsoKeyCall&, int& status) { gs_inp_grid(status); }
void set_grid_style(VsoKeyCall&, int& status) { gs_inp_gridstyle(status); }
void set_layout_style(VsoKeyCall&, int& status) { gs_inp_layout(status); }
void set_tick_positions(VsoKeyCall&, int& status) { gs_inp_lticks(status); }
void set_title_style(VsoKeyCall&, int& status) { gs_inp_titlestyle(status); }
void set_x_label_style(VsoKeyCall&, int& status) { gs_inp_xlabelstyle(status); }
void set_y_label_style(VsoKeyCall&, int& status) { gs_inp_ylabelstyle(status); }
void page_position(VsoKeyCall&, int& status) { gs_inp_gpp(status); }
void publication_quality(VsoKeyCall&, int& status) { gs_mset_publication(status); }
void end_graphics_file(VsoKeyCall&, int& status) { gs_close_ps(status); }

// ---- Display dialogues and views.

void aspect_ratio(VsoKeyCall&, int& status) { vso_aspectratio(status); }
void display_limits(VsoKeyCall&, int& status) { vso_displaylimits(status); }
void postscript_options(VsoKeyCall&, int& status) { vso_postscript(status); }
void z_scale(VsoKeyCall&, int& status) { vso_zscale(status); }

// Whether a false flag goes in front of the data sets depends on how the handler is declared, not
// on this line. A handler changed from one of the two forms of on_sets to the other needs no edit
// here, only a new compilation.
void draw_cake(VsoKeyCall& call, int& status) { on_sets(vso_draw_cake_cmd, call, status); }

void peep(VsoKeyCall& call, int& status) { on_sets(vso_peep, call, status); }

// Called directly because the graphics type stands between the flag and the data sets, a form that
// on_sets does not accept.
void print_graphics(VsoKeyCall& call, int& status) {
  vso_print(false, call.graphics_type, call.state.current, call.state.memory, status);
}

void rotate_lut(VsoKeyCall& call, int& status) { on_sets(vso_rotatelut, call, status); }

// ---- Operations on the region of the current data.

void cadd(VsoKeyCall& call, int& status) { on_sets(vso_cadd, call, status); }

// Nothing in this group tests whether data exists or the region is valid. That has to be settled
// by the caller or in the handler, so a new entry of this kind needs the same care.
void select_pixel_operation(VsoKeyCall& call, int& status) {
  on_sets(vso_selectpixel, call, status);
}

void threshold(VsoKeyCall& call, int& status) { on_sets(vso_threshold, call, status); }

// Gets exactly the same arguments as divide below; all that differs between the two commands lies
// in their handlers. The same holds for any pair of commands here that go through on_sets.
void cdivide(VsoKeyCall& call, int& status) { on_sets(vso_cdiv, call, status); }
void cmultiply(VsoKeyCall& call, int& status) { on_sets(vso_cmult, call, status); }
void fuji_linearisation(VsoKeyCall& call, int& status) { on_sets(vso_fuji, call, status); }
void linearise_film(VsoKeyCall& call, int& status) { on_sets(vso_linearise, call, status); }
void normalise(VsoKeyCall& call, int& status) { on_sets(vso_normalise, call, status); }

// What the handler leaves in status goes back to the caller unchanged; no action here reports or
// clears an error.
void logarithm(VsoKeyCall& call, int& status) { on_sets(vso_logarithm, call, status); }

void raise_to_a_power(VsoKeyCall& call, int& status) { on_sets(vso_power, call, status); }

void flip(VsoKeyCall& call, int& status) { on_sets(vso_flip, call, status); }

void variances_definition(VsoKeyCall& call, int& status) { on_sets(vso_variances, call, status); }

void gaussian(VsoKeyCall& call, int& status) { on_sets(vso_gaussian, call, status); }

void powder_ring(VsoKeyCall& call, int& status) { on_sets(vso_powderring, call, status); }

void polarisation_effect(VsoKeyCall& call, int& status) { on_sets(vso_polarisation, call, status); }

void symmetric_function(VsoKeyCall& call, int& status) { on_sets(vso_symfun, call, status); }

void set_pixel_value(VsoKeyCall& call, int& status) { on_sets(vso_pixel_value, call, status); }

void statistics(VsoKeyCall& call, int& status) { on_sets(vso_statistics, call, status); }

void diffraction_pattern(VsoKeyCall& call, int& status) { on_sets(vso_difpattern, call, status); }

void divide(VsoKeyCall& call, int& status) { on_sets(vso_divide, call, status); }

void offset_scale(VsoKeyCall& call, int& status) { on_sets(vso_offset, call, status); }

// ---- Results in the memory, set up by the handlers themselves.

void autocorrelation(VsoKeyCall& call, int& status) { on_sets(vso_autocorrelation, call, status); }

void power_spectrum(VsoKeyCall& call, int& status) { on_sets(vso_powerspec, call, status); }

// The extra result argument between the flag and the data sets rules out on_sets.
void reflect(VsoKeyCall& call, int& status) {
  // Starts at 1 for each call. Whatever the handler might leave in it is lost on return, so the
  // caller learns of the outcome only through status and the data sets.
  int result = 1;
  vso_reflect(false, result, call.state.current, call.state.memory, status);
}

// The file name comes first and there is no flag, so this too is a direct call.
void calibration(VsoKeyCall& call, int& status) {
  vso_calibration(call.state.file_name, call.state.current, call.state.memory, status);
}

void exchange(VsoKeyCall& call, int& status) { on_sets(vso_exchange, call, status); }

// ---- Geometry and calculators.

void braggs_equation(VsoKeyCall&, int& status) { vso_bragg(status); }
// Like its two neighbours it works without the shell state: only the status goes in and comes out.
void unit_cell_parameters(VsoKeyCall&, int& status) { vso_reciprocal(status); }
void calculator(VsoKeyCall&, int& status) { vso_calculator(status); }

void geometry(VsoKeyCall& call, int& status) { on_sets(vso_geometry, call, status); }

void load_geometry(VsoKeyCall& call, int& status) { on_sets(vso_loadgeometry, call, status); }

// Goes the same way as load_geometry, so its handler also gets both data sets by non-const
// reference, although the command is a save.
void save_geometry(VsoKeyCall& call, int& status) { on_sets(vso_savegeometry, call, status); }

// ---- Data sets, axes, output.

void axes_scales(VsoKeyCall& call, int& status) { on_sets(vso_axesscales, call, status); }

void block_copy(VsoKeyCall& call, int& status) { on_sets(vso_blockcopy, call, status); }

void internal_memory(VsoKeyCall& call, int& status) { on_sets(vso_internalmemory, call, status); }

void output_data(VsoKeyCall& call, int& status) {
  // A reference and not a copy: without the & the whole shell state would be copied for each
  // output. The const limits this action to reading it.
  const VsoShellState& s = call.state;
  fio_output(s.file_name, s.current, status);
}

void pixel_region(VsoKeyCall& call, int& status) { on_sets(vso_pixelregion, call, status); }

// ---- Shell information, messages and the command language.

void help(VsoKeyCall&, int& status) { vso_help(false, status); }
// The leading false is fixed, as for help above, even when the state's gui flag is set.
void changes(VsoKeyCall&, int& status) { vso_changes(false, status); }
void concatenation(VsoKeyCall&, int& status) { vso_concatenation(status); }
void deduce_file_sequence(VsoKeyCall&, int& status) { vso_filesequence(status); }
void define_variable(VsoKeyCall&, int& status) { io_variable(status); }
void un_define_variable(VsoKeyCall&, int& status) { vso_undefine(status); }
void list_variables(VsoKeyCall&, int& status) { vso_listvariables(status); }
void i2c(VsoKeyCall&, int& status) { vso_i2c(status); }
void sleep(VsoKeyCall&, int& status) { vso_sleep(status); }

// The shell information and message commands that follow go through on_sets as well, since their
// handlers take the data sets; those above pass on only a status, some with a fixed flag.
void information(VsoKeyCall& call, int& status) { on_sets(vso_information, call, status); }

void message(VsoKeyCall& call, int& status) { on_sets(vso_message, call, status); }

void question(VsoKeyCall& call, int& status) { on_sets(vso_question, call, status); }

// The GUI top menu entered from here offers "EXIT MENU" to come back.
void gui(VsoKeyCall& call, int& status) {
  // The guard needs its name: it then lives to the end of the function and covers the whole of
  // vso_gui. An unnamed temporary would be destroyed at the semicolon, before the menu is entered.
  VsoGuiFlagFor nested(call.state.gui, false);
  vso_gui(call.state, status);
}

}  // namespace key
