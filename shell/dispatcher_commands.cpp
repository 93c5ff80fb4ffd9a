// The keyboard commands carried out by the dispatcher itself: arithmetic of
// the current data with the memory, copies between them, the bookkeeping of
// the memory after the handlers that write it, the array sizes, display
// choices, texts, the log file, macros, exit and pause.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "display/colour_tables.h"
#include "display/display_commands.h"
#include "fitting/fitting_commands.h"
#include "io_menus/image_io.h"
#include "graphics/kernel_state.h"
#include "graphics/transform.h"
#include "graphics/workstations.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "imageproc/image_commands.h"
#include "maths/random.h"
#include "maths/region_arithmetic.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "plot_dialogues/banner_page.h"
#include "plot_dialogues/style_dialogues.h"
#include "services/byte_order.h"
#include "services/io_state.h"
#include "services/macros.h"
#include "services/memory.h"
#include "services/pager.h"
#include "services/prompts.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "shell/array_resize_shell.h"
#include "shell/key_actions.h"
#include "shell/program_arrays.h"
#include "shell/shell_commands.h"
#include "shell/shell_kept.h"

namespace {

// The dispatcher's storage for the whole run.
VsoShellKept::Keysub& keysub_kept() { return vso_shell_kept().keysub; }

// Names stored under "COLOUR_TABLE", by colour-table choice 1 to 11.
constexpr std::array<std::string_view, 11> colour_table_names = {
    "COLOUR WHEEL", "GEOGRAPHICAL", "GREY-SCALE",        "INVERSE GREY-SCALE",
    "ORIGINAL",     "PSYCHOLOGIAL", "REPEATING",         "TEMPERATURE",
    "TRIAL",        "UPSIDE DOWN",  "BLACK-PURPLE-WHITE"};

// "STORE" and "RECALL": the whole defined data set, from element 1, with
// its size, region, texts, pixel sizes, axes and variances. The copy is
// marked defined only when every part of it was copied.
void copy_data_set(const VsoDataSet& from, VsoDataSet& to, int& status) {
  const int xmaxdat = from.xmaxdat, ymaxdat = from.ymaxdat;
  ma_rcopy(xmaxdat, ymaxdat, from.data, 1, 1, from.xnumdat, from.ynumdat, xmaxdat, ymaxdat, to.data,
           status);
  if (from.variances_exist)
    ma_rcopy(xmaxdat, ymaxdat, from.variances, 1, 1, from.xnumdat, from.ynumdat, xmaxdat, ymaxdat,
             to.variances, status);
  if (status != st_good_value) return;
  std::copy_n(from.x_axis, std::clamp(from.xnumdat, 0, xmaxdat), to.x_axis);
  std::copy_n(from.y_axis, std::clamp(from.ynumdat, 0, ymaxdat), to.y_axis);
  vso_copy_frame(from, to);
  to.x_pixel_size = from.x_pixel_size;
  to.y_pixel_size = from.y_pixel_size;
  to.defined = true;
}

void set_full_region(VsoShellState& s) {
  s.current.xstrelm = 1;
  s.current.ystrelm = 1;
  s.current.xendelm = s.current.xnumdat;
  s.current.yendelm = s.current.ynumdat;
}

// A text of the current data asked for with its help and error lines.
void ask_text(std::string_view prompt, std::string_view help_line, std::string_view error_line,
              std::string& text, int& status) {
  const std::string help[1] = {std::string(help_line)};
  const std::string error[1] = {std::string(error_line)};
  io_inpc(true, prompt, help, error, 11, text, status);
}

void write_lines(std::initializer_list<std::string_view> lines, int& status) {
  for (std::string_view line : lines) io_write(line, status);
}

}  // namespace

namespace key {

void list_helps(VsoKeyCall& call, int& status) { io_text(call.helps, status); }

// ---- Arithmetic of the current data with the memory over the region.

void add(VsoKeyCall& call, int& status) {
  VsoDataSet& c = call.state.current;
  VsoDataSet& m = call.state.memory;
  ma_radd(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, m.data, c.xmaxdat,
          c.ymaxdat, c.data, status);
  if (c.variances_exist)
    ma_radd(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, m.variances,
            c.xmaxdat, c.ymaxdat, c.variances, status);
}

void subtract(VsoKeyCall& call, int& status) {
  VsoDataSet& c = call.state.current;
  VsoDataSet& m = call.state.memory;
  ma_rsubtract(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, m.data, c.xmaxdat,
               c.ymaxdat, c.data, status);
  if (c.variances_exist)
    ma_radd(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, m.variances,
            c.xmaxdat, c.ymaxdat, c.variances, status);
}

void multiply(VsoKeyCall& call, int& status) {
  VsoDataSet& c = call.state.current;
  VsoDataSet& m = call.state.memory;
  // The variances of the product need the data before they change.
  if (c.variances_exist)
    ma_rvarmult(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, m.data,
                m.variances, c.xmaxdat, c.ymaxdat, c.data, c.variances, status);
  ma_rmultiply(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, m.data, c.xmaxdat,
               c.ymaxdat, c.data, status);
}

void weighted_average(VsoKeyCall& call, int& status) {
  VsoDataSet& c = call.state.current;
  VsoDataSet& m = call.state.memory;
  ma_waverage(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, m.data, m.variances,
              c.xmaxdat, c.ymaxdat, c.data, c.variances, status);
}

void clear_data(VsoKeyCall& call, int& status) {
  VsoDataSet& c = call.state.current;
  ma_rvalue(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, 0.0f, c.data, status);
  if (c.variances_exist)
    ma_rvalue(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, 0.0f, c.variances,
              status);
}

void poissonian_noise(VsoKeyCall& call, int& status) {
  VsoDataSet& c = call.state.current;
  ma_2dpoisson(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, -1.0f, c.data,
               status);
  // A Poisson deviate is its own variance estimate.
  if (c.variances_exist)
    ma_rcopy(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.xmaxdat,
             c.ymaxdat, c.variances, status);
}

void v2c(VsoKeyCall& call, int& status) {
  io_iswap(call.state.current.data, call.state.current.variances, status);
}

// ---- Copies between the two data sets.

void store(VsoKeyCall& call, int& status) {
  copy_data_set(call.state.current, call.state.memory, status);
}

void recall(VsoKeyCall& call, int& status) {
  copy_data_set(call.state.memory, call.state.current, status);
}

// ---- Handlers whose result goes to the memory. Each marks the memory
// defined itself, and only when it produced the result.

void blur(VsoKeyCall& call, int& status) { on_sets(vso_blur, call, status); }

void median_filter(VsoKeyCall& call, int& status) { on_sets(vso_medianfilter, call, status); }

void spatial_filtering(VsoKeyCall& call, int& status) { on_sets(vso_spatialfilter, call, status); }

void surface_interpolation(VsoKeyCall& call, int& status) { on_sets(vso_surface, call, status); }

void histogram(VsoKeyCall& call, int& status) { on_sets(vso_histogram, call, status); }

void predictor(VsoKeyCall& call, int& status) { on_sets(vso_predictor, call, status); }

void move_rotate(VsoKeyCall& call, int& status) { on_sets(vso_move, call, status); }

void re_bin(VsoKeyCall& call, int& status) {
  int result = 1;
  vso_rebin(false, result, call.state.current, call.state.memory, status);
  if (result == 0) call.command = "EXCHANGE";
}

void transpose(VsoKeyCall& call, int& status) {
  int result = 1;
  vso_transpose(false, result, call.state.current, call.state.memory, status);
  call.command = result == 0 ? "EXCHANGE" : "ROI";
}

// ---- Region of interest, input and new data.

void full_region(VsoKeyCall& call, int&) { set_full_region(call.state); }

// The reader works on a copy of the description. A successful input takes
// it over with the region set to the whole image; a cancelled or failed one
// that left the values as they were changes nothing at all; only a read that
// began to overwrite the arrays leaves the data undefined. With no data
// the command offered next is INPUT DATA again, the display otherwise.
void input_data(VsoKeyCall& call, int& status) {
  VsoDataSet& c = call.state.current;
  struct NextOffer {
    VsoKeyCall& call;
    ~NextOffer() {
      call.command = call.state.current.defined ? call.display_command : "INPUT DATA";
    }
  } next{call};
  const VsoDataSetValues before(c);
  VsoDataSet read = c;
  read.defined = false;
  fio_input(call.state.file_name, read, status);
  const bool read_defined = read.defined;
  if (!read_defined && before.unchanged(c)) return;
  // A reader should refuse before it stores anything; one that did not has
  // lost the earlier image, and says so rather than leave it to be found.
  if (!read_defined && c.defined) {
    int said = st_good_value;
    io_write("WARNING: The failed input overwrote the data read before: no data are defined now",
             said);
  }
  c = read;
  c.defined = read_defined;
  set_full_region(call.state);
  gs_set_idr(0.0f, 0.0f, static_cast<float>(c.xnumdat), static_cast<float>(c.ynumdat), status);
}

void create_data(VsoKeyCall& call, int& status) { on_sets(vso_createdata, call, status); }

void region(VsoKeyCall& call, int& status) {
  VsoDataSet& c = call.state.current;
  gs_inp_2dregion(c.xmaxdat, c.xnumdat, c.x_axis, c.ymaxdat, c.ynumdat, c.y_axis, c.xstrelm,
                  c.ystrelm, c.xendelm, c.yendelm, status);
}

void extend(VsoKeyCall& call, int& status) {
  if (call.state.current.defined) vso_extend(false, call.state.current, call.state.memory, status);
}

// ---- Array sizes.

// Every question is asked before anything is released, and the new arrays
// are taken before the old ones go: an escape or a refused allocation
// leaves the old arrays and their data as they were.
void dimensions(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  int xmaxdat = s.current.xmaxdat;
  int ymaxdat = s.current.ymaxdat;
  bool memory_exists = s.memory_exists;
  bool variances_exist = s.current.variances_exist;
  const std::string bounds[1] = {"Must be within specified bounds"};
  const std::string yes_no[1] = {"Must enter YES or NO"};
  const std::string help_x[1] = {"Enter X dimension for internal data arrays"};
  const std::string help_y[1] = {"Enter Y dimension for internal data arrays"};
  const std::string help_memory[1] = {"YES is required for many operations, NO saves memory"};
  const std::string help_variances[1] = {"YES if error analysis is required, NO saves memory"};
  io_inpi(true, 1, 100000, true, "ARRAY X DIMENSION", help_x, bounds, xmaxdat, status);
  io_inpi(true, 1, 100000, true, "ARRAY Y DIMENSION", help_y, bounds, ymaxdat, status);
  io_inpl(false, false, true, true, "CREATE MEMORY", help_memory, yes_no, memory_exists, status);
  io_inpl(false, false, true, true, "CREATE VARIANCE ARRAYS", help_variances, yes_no,
          variances_exist, status);
  if (status != st_good_value) return;

  if (!vso_remake_program_arrays(s, xmaxdat, ymaxdat, memory_exists, variances_exist, false,
                                 status))
    return;
  // The new vectors store holds no values yet.
  ma_rvalue(s.max_vec_values, s.max_vectors, 1, 1, s.max_vec_values, s.max_vectors, 0.0f,
            vso_com_arrays.vectors, status);
  s.num_vectors = 0;
  s.str_vectors.fill(s.max_vec_values + 1);
  s.end_vectors.fill(0);
}

// ---- Display choices.

void contour_plot(VsoKeyCall& call, int& status) {
  VsoDataSet& c = call.state.current;
  if (c.yendelm - c.ystrelm > 1) {
    gs_2dcontour(c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm, c.xendelm,
                 c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
    call.graphics_type = "contour";
  } else if (c.ystrelm == 1) {
    gs_xysgraph(c.xmaxdat, c.xstrelm, c.xendelm, c.x_axis, c.data, c.title, c.xlabel, c.zlabel,
                status);
    call.graphics_type = "x/y graph";
  }
  gs_update(status);
}

void surface_plot_3d(VsoKeyCall& call, int& status) {
  // Both views are drawn and answered in the window: without it, said once.
  if (!dg_window_drawable()) {
    io_write("WARNING: The graphics window is needed for the 3-D view", status);
    return;
  }
  const VsoDataSet& c = call.state.current;
  if (c.yendelm - c.ystrelm > 1)
    vso_3dsurface(call.graphics_type, call.state.current, call.state.memory, status);
  else if (c.ystrelm == 1)
    vso_xygraph(true, call.state.current, call.state.memory, status);
}

void plot_data(VsoKeyCall& call, int& status) {
  VsoDataSet& c = call.state.current;
  gs_plot(c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm, c.xendelm,
          c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
  call.graphics_type = "image";
  gs_update(status);
  call.display_command = "PLOT DATA";
}

void image(VsoKeyCall& call, int& status) {
  vso_image(false, call.graphics_type, call.state.current, call.state.memory, status);
  call.display_command = "IMAGE";
}

void banner(VsoKeyCall& call, int& status) {
  vso_draw_banner(call.state.version, call.state.gui, status);
  if (dg_db_system.open != 1) return;
  // The banner set a window of its own: the graphs get theirs back.
  float x1 = 0.0f, y1 = 0.0f, x2 = 1.0f, y2 = 1.0f;
  gs_inq_dddr(x1, y1, x2, y2, status);
  float px1 = 0.0f, py1 = 0.0f, px2 = 1.0f, py2 = 1.0f;
  gs_inq_gpp(px1, py1, px2, py2, status);
  dg_datawindow(x1, y1, x2, y2, status);
  dg_viewport(px1, py1, px2, py2, status);
}

void colour_table(VsoKeyCall&, int& status) {
  gs_inp_lut(status);
  int choice = 0, levels = 0;
  gs_inq_lutchoice(choice, levels, status);
  if (status != st_good_value || choice < 1 || choice > 11) return;
  vso_reset_lutrotation();
  const std::string_view name = colour_table_names[static_cast<std::size_t>(choice - 1)];
  int result = 0;
  io_set_keyvalue("COLOUR_TABLE", static_cast<int>(name.size()), name, result, status);
}

// ---- Texts of the current data.

void title(VsoKeyCall& call, int& status) {
  ask_text("NEW TITLE", "Enter new title", "Enter valid characters", call.state.current.title,
           status);
}

void x_axis_label(VsoKeyCall& call, int& status) {
  ask_text("LABEL TEXT", "Enter X-axis label text for graphics", "Enter text or return",
           call.state.current.xlabel, status);
}

void y_axis_label(VsoKeyCall& call, int& status) {
  ask_text("LABEL TEXT", "Enter Y-axis label text for graphics", "Enter text or return",
           call.state.current.ylabel, status);
}

void z_axis_label(VsoKeyCall& call, int& status) {
  ask_text("LABEL TEXT", "Enter Z-axis (intensity) label text for graphics", "Enter text or return",
           call.state.current.zlabel, status);
}

// ---- Log file and macros.

// The log counts as open only once the open succeeded.
void open_log(VsoKeyCall&, int& status) {
  if (io_dbdb.log_open) {
    io_write("WARNING: Log file is already open", status);
    return;
  }
  keysub_kept().log_file = "venso.log";
  io_open_logfile(true, keysub_kept().log_file, status);
}

void close_log(VsoKeyCall& call, int& status) {
  if (io_dbdb.log_open) {
    io_close_logfile(status);
    call.command = "EXIT";
  } else {
    io_write("WARNING: Log file is not open", status);
    call.command = "OPEN LOG";
  }
}

void macro(VsoKeyCall&, int& status) { io_open_inmacro(true, keysub_kept().input_macro, status); }

void start_macro(VsoKeyCall&, int& status) {
  io_open_outmacro(false, true, keysub_kept().output_macro, status);
}

// "MACRO" then offers the macro just recorded.
void stop_macro(VsoKeyCall&, int& status) {
  io_close_outmacro(status);
  keysub_kept().input_macro = keysub_kept().output_macro;
}

void sequence(VsoKeyCall&, int& status) { vso_sequence(keysub_kept().input_macro, status); }

// ---- Work space and mask.

void entropy(VsoKeyCall& call, int& status) {
  void* work = nullptr;
  io_malloc(vso_entropy_work_bytes, work, status);
  vso_entropy(work, call.state.current, call.state.memory, status);
  // Released whatever the handler left in the status.
  int release_status = st_good_value;
  if (work != nullptr) io_free(work, release_status);
}

void fit(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  VsoDataSet& c = s.current;
  if (!s.mask_allocated) {
    io_malloc(static_cast<std::int64_t>(c.xmaxdat) * c.ymaxdat, c.mask, status);
    if (status == st_good_value) {
      ma_l1value(c.xmaxdat, c.ymaxdat, 1, 1, c.xmaxdat, c.ymaxdat, false, c.mask, status);
      s.memory.mask = c.mask;
      s.mask_allocated = true;
    }
  }
  vso_fit(c, s.memory, status);
}

// ---- Exit and pause.

// Entered from the GUI top menu, the exit needs no confirmation.
void exit_venso(VsoKeyCall& call, int& status) {
  bool confirmed = call.state.gui;
  if (!confirmed) {
    const std::string help[1] = {"YES: to exit program, NO: to continue"};
    const std::string error[1] = {"Enter YES or NO"};
    io_inpl(false, false, true, true, "CONFIRM EXIT", help, error, confirmed, status);
  }
  if (confirmed)
    call.continue_loop = false;
  else
    call.command = "INPUT DATA";
}

// The Return is read at the controlling terminal, never from a macro or the
// command stream of standard input; without a terminal there is nobody to
// wait for.
void wait_for_return(VsoKeyCall&, int& status) {
  io_writena("WAIT: Enter <RETURN> to continue: ", status);
  std::FILE* terminal = std::fopen("/dev/tty", "r");
  if (terminal == nullptr) {
    io_write(" ", status);
    io_write("NOTE: No terminal to wait at; going on", status);
    return;
  }
  for (int c = std::fgetc(terminal); c != EOF && c != '\n'; c = std::fgetc(terminal)) {
  }
  std::fclose(terminal);
}

// ---- Messages only.

void fast_image(VsoKeyCall&, int& status) {
  write_lines({"WARNING: The command \"FAST IMAGE\" has been removed as the normal PostScript",
               "         printing is now much faster.  You should not  use this command and",
               "         remove it from any macros."},
              status);
}

void filter(VsoKeyCall&, int& status) { io_write("WARNING: Not yet implemented", status); }

void interpolation_1d(VsoKeyCall& call, int& status) {
  write_lines({"WARNING: This option has been added as a quick fix. In the future it",
               "         will be thought out more properly and the user questions and",
               "         the action will change."},
              status);
  vso_1dinterpolate(call.state.current, call.state.memory, status);
}

}  // namespace key
