// The actions of the keyboard commands, one per distinct command (words that
// share an action share its entry).
#pragma once

#include "shell/command_table.h"

namespace key {

// Calls a handler that takes the two data sets of the shell state, and
// first, for the keyboard, a FALSE `gui` flag.
inline void on_sets(void (*handler)(VsoDataSet&, VsoDataSet&, int&), VsoKeyCall& call,
                    int& status) {
  // The order is fixed here: the current data first, the memory second. Both go by reference, so
  // what the handler changes in them is changed in the shell state itself. The status is not
  // tested before the call, so a bad one reaches the handler as it stands.
  handler(call.state.current, call.state.memory, status);
}
// The compiler chooses between the two overloads by the exact type of the handler. One declared as
// (bool, VsoDataSet&, VsoDataSet&, int&) comes here, one without the bool goes to the overload
// above. Function pointer types do not convert, so a handler with a const data set or one more
// argument matches neither and has to be called directly, as print_graphics and reflect do.
inline void on_sets(void (*handler)(bool, VsoDataSet&, VsoDataSet&, int&), VsoKeyCall& call,
                    int& status) {
  // The flag is the constant false and not call.state.gui, which can be true while a keyboard menu
  // entered from a graphical one is running.
  handler(false, call.state.current, call.state.memory, status);
}

// Carried out by the dispatcher itself (dispatcher_commands.cpp).
void add(VsoKeyCall& call, int& status);
// The parameter list is the same for every action, even one that needs nothing from the call, so
// one function pointer type can hold any of them. An action with other parameters would break
// that.
void banner(VsoKeyCall& call, int& status);
void blur(VsoKeyCall& call, int& status);
void clear_data(VsoKeyCall& call, int& status);
void close_log(VsoKeyCall& call, int& status);
void colour_table(VsoKeyCall& call, int& status);
void contour_plot(VsoKeyCall& call, int& status);
void create_data(VsoKeyCall& call, int& status);
// The keyboard loop offers "DIMENSIONS" after its warning that the memory arrays do not exist, and
// that warning tells the user that stored data will be destroyed.
void dimensions(VsoKeyCall& call, int& status);
void entropy(VsoKeyCall& call, int& status);
// The loop offers "EXIT" as the remedy in two cases: the graphics system is turned off, or there
// are no variance arrays. Only the first of them also stops a running macro.
void exit_venso(VsoKeyCall& call, int& status);
void extend(VsoKeyCall& call, int& status);
void fast_image(VsoKeyCall& call, int& status);
void filter(VsoKeyCall& call, int& status);
void fit(VsoKeyCall& call, int& status);
void full_region(VsoKeyCall& call, int& status);
void histogram(VsoKeyCall& call, int& status);
void image(VsoKeyCall& call, int& status);
// The loop starts with "INPUT DATA" as its command, and puts it back after the warning that no
// data exists.
void input_data(VsoKeyCall& call, int& status);
void interpolation_1d(VsoKeyCall& call, int& status);
void list_helps(VsoKeyCall& call, int& status);
void macro(VsoKeyCall& call, int& status);
void median_filter(VsoKeyCall& call, int& status);
void move_rotate(VsoKeyCall& call, int& status);
void multiply(VsoKeyCall& call, int& status);
void open_log(VsoKeyCall& call, int& status);
void plot_data(VsoKeyCall& call, int& status);
void poissonian_noise(VsoKeyCall& call, int& status);
void predictor(VsoKeyCall& call, int& status);
void re_bin(VsoKeyCall& call, int& status);
void recall(VsoKeyCall& call, int& status);
// "REGION" is the command offered when the memory is not defined throughout the region of
// interest.
void region(VsoKeyCall& call, int& status);
// When a prompt gets no answer while a sequence is running, the keyboard loop clears the status
// and puts in "SEQUENCE" as the command. It can therefore come up in the middle of a run as well
// as at its start.
void sequence(VsoKeyCall& call, int& status);
void spatial_filtering(VsoKeyCall& call, int& status);
void start_macro(VsoKeyCall& call, int& status);
void stop_macro(VsoKeyCall& call, int& status);
// "STORE" is offered when a command needs the memory and nothing is stored there; the warning
// names "EXCHANGE" as the other way to fill it.
void store(VsoKeyCall& call, int& status);
void subtract(VsoKeyCall& call, int& status);
void surface_interpolation(VsoKeyCall& call, int& status);
void surface_plot_3d(VsoKeyCall& call, int& status);
void title(VsoKeyCall& call, int& status);
void transpose(VsoKeyCall& call, int& status);
void v2c(VsoKeyCall& call, int& status);
void wait_for_return(VsoKeyCall& call, int& status);
void weighted_average(VsoKeyCall& call, int& status);
void x_axis_label(VsoKeyCall& call, int& status);
void y_axis_label(VsoKeyCall& call, int& status);
void z_axis_label(VsoKeyCall& call, int& status);

// Calls of a handler of this or another subsystem (key_handlers.cpp).
void annotation_label(VsoKeyCall& call, int& status);
void aspect_ratio(VsoKeyCall& call, int& status);
void autocorrelation(VsoKeyCall& call, int& status);
void axes_scales(VsoKeyCall& call, int& status);
void block_copy(VsoKeyCall& call, int& status);
void braggs_equation(VsoKeyCall& call, int& status);
void cadd(VsoKeyCall& call, int& status);
void calculator(VsoKeyCall& call, int& status);
// Needs the file name of the shell state as well as the two data sets.
void calibration(VsoKeyCall& call, int& status);
void cdivide(VsoKeyCall& call, int& status);
void changes(VsoKeyCall& call, int& status);
void cmultiply(VsoKeyCall& call, int& status);
void concatenation(VsoKeyCall& call, int& status);
void curve_styles(VsoKeyCall& call, int& status);
void deduce_file_sequence(VsoKeyCall& call, int& status);
void define_variable(VsoKeyCall& call, int& status);
void diffraction_pattern(VsoKeyCall& call, int& status);
void display_limits(VsoKeyCall& call, int& status);
void divide(VsoKeyCall& call, int& status);
void draw_cake(VsoKeyCall& call, int& status);
void end_graphics_file(VsoKeyCall& call, int& status);
void exchange(VsoKeyCall& call, int& status);
void flip(VsoKeyCall& call, int& status);
void font(VsoKeyCall& call, int& status);
void fuji_linearisation(VsoKeyCall& call, int& status);
void gaussian(VsoKeyCall& call, int& status);
void geometry(VsoKeyCall& call, int& status);
void grid(VsoKeyCall& call, int& status);
// Hands over the whole shell state, not only the data sets, and puts a guard on its gui flag for
// the length of the call.
void gui(VsoKeyCall& call, int& status);
void help(VsoKeyCall& call, int& status);
void i2c(VsoKeyCall& call, int& status);
void information(VsoKeyCall& call, int& status);
void internal_memory(VsoKeyCall& call, int& status);
void linearise_film(VsoKeyCall& call, int& status);
void list_variables(VsoKeyCall& call, int& status);
void load_geometry(VsoKeyCall& call, int& status);
void logarithm(VsoKeyCall& call, int& status);
void message(VsoKeyCall& call, int& status);
void normalise(VsoKeyCall& call, int& status);
void offset_scale(VsoKeyCall& call, int& status);
// Works from the current data and the file name; the memory is not passed on.
void output_data(VsoKeyCall& call, int& status);
void page_position(VsoKeyCall& call, int& status);
void peep(VsoKeyCall& call, int& status);
void pixel_region(VsoKeyCall& call, int& status);
void polarisation_effect(VsoKeyCall& call, int& status);
void postscript_options(VsoKeyCall& call, int& status);
void powder_ring(VsoKeyCall& call, int& status);
void power_spectrum(VsoKeyCall& call, int& status);
// Also reads call.graphics_type, so the caller has to fill that in before the call.
void print_graphics(VsoKeyCall& call, int& status);
void publication_quality(VsoKeyCall& call, int& status);
void question(VsoKeyCall& call, int& status);
void raise_to_a_power(VsoKeyCall& call, int& status);
void reflect(VsoKeyCall& call, int& status);
void rotate_lut(VsoKeyCall& call, int& status);
void save_geometry(VsoKeyCall& call, int& status);
void select_pixel_operation(VsoKeyCall& call, int& status);
void set_annotation_style(VsoKeyCall& call, int& status);
void set_arrow_style(VsoKeyCall& call, int& status);
void set_axes_style(VsoKeyCall& call, int& status);
void set_background_style(VsoKeyCall& call, int& status);
void set_colours(VsoKeyCall& call, int& status);
void set_enumeration_style(VsoKeyCall& call, int& status);
void set_grid_style(VsoKeyCall& call, int& status);
void set_layout_style(VsoKeyCall& call, int& status);
void set_pixel_value(VsoKeyCall& call, int& status);
void set_tick_positions(VsoKeyCall& call, int& status);
void set_title_style(VsoKeyCall& call, int& status);
void set_x_label_style(VsoKeyCall& call, int& status);
void set_y_label_style(VsoKeyCall& call, int& status);
// The namespace keeps this name apart from the POSIX function sleep, so code outside the namespace
// should write key::sleep.
void sleep(VsoKeyCall& call, int& status);
void statistics(VsoKeyCall& call, int& status);
void symmetric_function(VsoKeyCall& call, int& status);
void threshold(VsoKeyCall& call, int& status);
void un_define_variable(VsoKeyCall& call, int& status);
void unit_cell_parameters(VsoKeyCall& call, int& status);
void variances_definition(VsoKeyCall& call, int& status);
void z_scale(VsoKeyCall& call, int& status);

}  // namespace key
