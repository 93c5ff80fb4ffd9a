// The keyboard commands that only call a handler: each passes the handler
// the values of the shell state and the program arrays it works on.
#include "detector/calibration_menu.h"
#include "diffraction/geometry_commands.h"
#include "display/display_commands.h"
#include "formats/image_io.h"
#include "gui/graphics_open.h"
#include "imageproc/image_commands.h"
#include "plot/style_dialogues.h"
#include "services/define_variable.h"
#include "shell/axes_scales.h"
#include "shell/block_copy.h"
#include "shell/calculator.h"
#include "shell/exchange.h"
#include "shell/interfaces.h"
#include "shell/key_actions.h"
#include "shell/program_arrays.h"
#include "shell/shell_commands.h"
#include "shell/text_commands.h"

namespace key {

// ---- Graph style dialogues.

void annotation_label(VsoKeyCall&, int& status) { gs_inp_alabels(status); }
void set_annotation_style(VsoKeyCall&, int& status) { gs_inp_alabelstyles(status); }
void set_arrow_style(VsoKeyCall&, int& status) { gs_inp_arrowstyles(status); }
void set_axes_style(VsoKeyCall&, int& status) { gs_inp_axesstyles(status); }
void set_background_style(VsoKeyCall&, int& status) { gs_inp_background(status); }
void set_colours(VsoKeyCall&, int& status) { gs_inp_acolours(status); }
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

void draw_cake(VsoKeyCall& call, int& status) {
  vso_draw_cake_cmd(call.state.x_pixel_size, call.state.y_pixel_size, status);
}

void peep(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_peep(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.x_axis, a.y_axis,
           a.data, a.variances, s.title, s.xlabel, s.ylabel, s.zlabel, s.variances_exist,
           s.x_pixel_size, s.y_pixel_size, status);
}

void print_graphics(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_print(false, call.graphics_type, s.mask_allocated, s.xmaxdat, s.ymaxdat, a.x_axis, a.y_axis,
            a.data, a.variances, a.mask, s.title, s.xlabel, s.ylabel, s.zlabel, s.variances_exist,
            s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, status);
}

void rotate_lut(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_rotatelut(s.xmaxdat, s.ymaxdat, s.xnumdat, s.ynumdat, a.x_axis, a.y_axis, a.data, a.variances,
                s.title, s.xlabel, s.ylabel, s.zlabel, s.variances_exist, s.xstrelm, s.ystrelm,
                s.xendelm, s.yendelm, status);
}

// ---- Operations on the region of the current data.

void cadd(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  vso_cadd(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, vso_com_arrays.data,
           status);
}

void select_pixel_operation(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  vso_selectpixel(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm,
                  vso_com_arrays.data, status);
}

void threshold(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  vso_threshold(false, s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm,
                vso_com_arrays.data, status);
}

// The in-place commands on the region of the current data and its variances
// share one argument list.
using InPlaceCommand = void (*)(int, int, int, int, int, int, bool, float*, float*, int&);

void in_place(InPlaceCommand command, VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  command(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, s.variances_exist,
          a.data, a.variances, status);
}

void cdivide(VsoKeyCall& call, int& status) { in_place(vso_cdiv, call, status); }
void cmultiply(VsoKeyCall& call, int& status) { in_place(vso_cmult, call, status); }
void fuji_linearisation(VsoKeyCall& call, int& status) { in_place(vso_fuji, call, status); }
void linearise_film(VsoKeyCall& call, int& status) { in_place(vso_linearise, call, status); }
void normalise(VsoKeyCall& call, int& status) { in_place(vso_normalise, call, status); }

void logarithm(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_logarithm(false, s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm,
                s.variances_exist, a.data, a.variances, status);
}

void raise_to_a_power(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_power(false, s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm,
            s.variances_exist, a.data, a.variances, status);
}

void flip(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_flip(s.variances_exist, s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm,
           a.data, a.variances, status);
}

void variances_definition(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_variances(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.data,
                a.variances, status);
}

void gaussian(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_gaussian(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.x_axis, a.y_axis,
               a.data, status);
}

void powder_ring(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  vso_powderring(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, s.x_pixel_size,
                 s.y_pixel_size, vso_com_arrays.data, status);
}

void polarisation_effect(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_polarisation(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, s.x_pixel_size,
                   s.y_pixel_size, s.variances_exist, a.data, a.variances, status);
}

void symmetric_function(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_symfun(s.mx_pixel_size, s.xmaxdat, s.mxnumdat, a.memory_data, s.x_pixel_size, s.y_pixel_size,
             s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.data, status);
}

void set_pixel_value(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  vso_pixel_value(s.xmaxdat, s.ymaxdat, s.xnumdat, s.ynumdat, vso_com_arrays.data, status);
}

void statistics(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_statistics(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.x_axis,
                 a.y_axis, a.data, status);
}

void diffraction_pattern(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_difpattern(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.data, a.x_axis,
                 a.y_axis, s.title, s.xlabel, s.ylabel, s.zlabel, s.x_pixel_size, s.y_pixel_size,
                 status);
}

void divide(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_divide(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, s.variances_exist,
             a.memory_data, a.memory_variances, a.data, a.variances, status);
}

void offset_scale(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_offset(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, s.variances_exist,
             a.data, a.variances, a.memory_data, a.memory_variances, status);
}

// ---- Results in the memory, set up by the handlers themselves.

void autocorrelation(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_autocorrelation(false, s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm,
                      a.x_axis, a.y_axis, a.data, s.memory_defined, s.mxnumdat, s.mynumdat,
                      s.mxstrelm, s.mystrelm, s.mxendelm, s.myendelm, a.memory_x_axis,
                      a.memory_y_axis, a.memory_data, s.mtitle, s.mxlabel, s.mylabel, s.mzlabel,
                      status);
}

void power_spectrum(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_powerspec(false, s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.x_axis,
                a.y_axis, a.data, s.memory_defined, s.mxnumdat, s.mynumdat, s.mxstrelm, s.mystrelm,
                s.mxendelm, s.myendelm, a.memory_x_axis, a.memory_y_axis, a.memory_data, s.mtitle,
                s.mxlabel, s.mylabel, s.mzlabel, status);
}

void reflect(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  int result = 1;
  vso_reflect(false, s.xmaxdat, s.ymaxdat, a.x_axis, a.y_axis, a.data, a.variances, s.xnumdat,
              s.ynumdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, s.title, s.xlabel, s.ylabel,
              s.zlabel, s.variances_exist, s.x_pixel_size, s.y_pixel_size, result, s.memory_defined,
              a.memory_x_axis, a.memory_y_axis, a.memory_data, a.memory_variances, s.mxnumdat,
              s.mynumdat, s.mxstrelm, s.mystrelm, s.mxendelm, s.myendelm, s.mtitle, s.mxlabel,
              s.mylabel, s.mzlabel, status);
}

void calibration(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_calibration(s.memory_exists, s.variances_exist, s.file_name, s.xmaxdat, s.ymaxdat, s.xnumdat,
                  s.ynumdat, a.x_axis, a.y_axis, a.data, a.variances, s.xstrelm, s.ystrelm,
                  s.xendelm, s.yendelm, s.title, s.xlabel, s.ylabel, s.zlabel, s.x_pixel_size,
                  s.y_pixel_size, s.mxnumdat, s.mynumdat, a.memory_x_axis, a.memory_y_axis,
                  a.memory_data, a.memory_variances, s.mxstrelm, s.mystrelm, s.mxendelm, s.myendelm,
                  s.mtitle, s.mxlabel, s.mylabel, s.mzlabel, s.memory_defined, s.mx_pixel_size,
                  s.my_pixel_size, status);
}

void exchange(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  vso_exchange(s.xmaxdat, s.ymaxdat, s.xnumdat, s.ynumdat, s.title, s.xlabel, s.ylabel, s.zlabel,
               s.variances_exist, s.data_defined, s.x_pixel_size, s.y_pixel_size, s.xstrelm,
               s.ystrelm, s.xendelm, s.yendelm, s.mxnumdat, s.mynumdat, s.mxstrelm, s.mystrelm,
               s.mxendelm, s.myendelm, s.mtitle, s.mxlabel, s.mylabel, s.mzlabel, s.memory_defined,
               s.mx_pixel_size, s.my_pixel_size, status);
}

// ---- Geometry and calculators.

void braggs_equation(VsoKeyCall&, int& status) { vso_bragg(status); }
void unit_cell_parameters(VsoKeyCall&, int& status) { vso_reciprocal(status); }
void calculator(VsoKeyCall&, int& status) { vso_calculator(status); }

void geometry(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_geometry(false, s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.data,
               a.x_axis, a.y_axis, s.title, s.xlabel, s.ylabel, s.zlabel, s.x_pixel_size,
               s.y_pixel_size, status);
}

void load_geometry(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  vso_loadgeometry(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, s.x_pixel_size,
                   s.y_pixel_size, status);
}

void save_geometry(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  vso_savegeometry(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, s.x_pixel_size,
                   s.y_pixel_size, status);
}

// ---- Data sets, axes, output.

void axes_scales(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_axesscales(false, s.xmaxdat, s.ymaxdat, s.xnumdat, s.ynumdat, s.xstrelm, s.ystrelm, s.xendelm,
                 s.yendelm, a.x_axis, a.y_axis, status);
}

void block_copy(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_blockcopy(false, s.variances_exist, s.xmaxdat, s.ymaxdat, s.xnumdat, s.ynumdat, a.data,
                a.variances, status);
}

void internal_memory(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_internalmemory(s.xmaxdat, s.ymaxdat, s.variances_exist, s.title, s.data_defined, s.xnumdat,
                     s.ynumdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.x_axis, a.y_axis,
                     a.data, a.variances, status);
}

void output_data(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  fio_output(s.file_name, s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm,
             a.x_axis, a.y_axis, a.data, a.variances, s.title, s.xlabel, s.ylabel, s.zlabel,
             s.variances_exist, s.x_pixel_size, s.y_pixel_size, status);
}

void pixel_region(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  vso_pixelregion(s.xmaxdat, s.ymaxdat, s.xnumdat, s.ynumdat, s.xstrelm, s.ystrelm, s.xendelm,
                  s.yendelm, status);
}

// ---- Shell information, messages and the command language.

void help(VsoKeyCall&, int& status) { vso_help(false, status); }
void changes(VsoKeyCall&, int& status) { vso_changes(false, status); }
void concatenation(VsoKeyCall&, int& status) { vso_concatenation(status); }
void deduce_file_sequence(VsoKeyCall&, int& status) { vso_filesequence(status); }
void define_variable(VsoKeyCall&, int& status) { io_variable(status); }
void un_define_variable(VsoKeyCall&, int& status) { vso_undefine(status); }
void list_variables(VsoKeyCall&, int& status) { vso_listvariables(status); }
void i2c(VsoKeyCall&, int& status) { vso_i2c(status); }
void sleep(VsoKeyCall&, int& status) { vso_sleep(status); }

void information(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  vso_information(s.xmaxdat, s.ymaxdat, s.data_defined, s.variances_exist, s.xnumdat, s.ynumdat,
                  s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, s.memory_defined, s.mxnumdat,
                  s.mynumdat, s.mxstrelm, s.mystrelm, s.mxendelm, s.myendelm, status);
}

void message(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_message(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.data, a.x_axis,
              a.y_axis, s.title, s.xlabel, s.ylabel, s.zlabel, status);
}

void question(VsoKeyCall& call, int& status) {
  const VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_question(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.data, a.x_axis,
               a.y_axis, s.title, s.xlabel, s.ylabel, s.zlabel, status);
}

// The GUI top menu entered from here offers "EXIT MENU" to come back.
void gui(VsoKeyCall& call, int& status) {
  VsoGuiFlagFor nested(call.state.gui, false);
  vso_gui(call.state, status);
}

}  // namespace key
