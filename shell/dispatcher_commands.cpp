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

#include "display/display_commands.h"
#include "fitting/fitting_commands.h"
#include "formats/image_io.h"
#include "graphics/transform.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "imageproc/image_commands.h"
#include "maths/random.h"
#include "maths/region_arithmetic.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "plot/style_dialogues.h"
#include "services/byte_order.h"
#include "services/io_state.h"
#include "services/macros.h"
#include "services/memory.h"
#include "services/pager.h"
#include "services/prompts.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "shell/key_actions.h"
#include "shell/program_arrays.h"
#include "shell/shell_commands.h"

namespace {

// The dispatcher's storage for the whole run.
struct KeysubStore {
  std::string input_macro = "venso.mac";   // offered by "MACRO" and "SEQUENCE"
  std::string output_macro = "venso.mac";  // offered by "START MACRO"
  std::string log_file;                    // offered by "OPEN LOG"
};
KeysubStore keysub_store;

// Names stored under "COLOUR_TABLE", by colour-table choice 1 to 11.
constexpr std::array<std::string_view, 11> colour_table_names = {
    "COLOUR WHEEL", "GEOGRAPHICAL", "GREY-SCALE",        "INVERSE GREY-SCALE",
    "ORIGINAL",     "PSYCHOLOGIAL", "REPEATING",         "TEMPERATURE",
    "TRIAL",        "UPSIDE DOWN",  "BLACK-PURPLE-WHITE"};

// One data set as the copies between the current data and the memory see it.
struct DataSet {
  int& xnumdat;
  int& ynumdat;
  int& xstrelm;
  int& ystrelm;
  int& xendelm;
  int& yendelm;
  std::string& title;
  std::string& xlabel;
  std::string& ylabel;
  std::string& zlabel;
  float& x_pixel_size;
  float& y_pixel_size;
  float* data;
  float* x_axis;
  float* y_axis;
  float* variances;
};

DataSet current_set(VsoShellState& s) {
  const VsoComArrays& a = vso_com_arrays;
  return {s.xnumdat, s.ynumdat, s.xstrelm, s.ystrelm,  s.xendelm,      s.yendelm,
          s.title,   s.xlabel,  s.ylabel,  s.zlabel,   s.x_pixel_size, s.y_pixel_size,
          a.data,    a.x_axis,  a.y_axis,  a.variances};
}

DataSet memory_set(VsoShellState& s) {
  const VsoComArrays& a = vso_com_arrays;
  return {s.mxnumdat,    s.mynumdat,      s.mxstrelm,      s.mystrelm,
          s.mxendelm,    s.myendelm,      s.mtitle,        s.mxlabel,
          s.mylabel,     s.mzlabel,       s.mx_pixel_size, s.my_pixel_size,
          a.memory_data, a.memory_x_axis, a.memory_y_axis, a.memory_variances};
}

// The texts of one data set given to another.
void copy_texts(const DataSet& from, DataSet& to) {
  to.title = from.title;
  to.xlabel = from.xlabel;
  to.ylabel = from.ylabel;
  to.zlabel = from.zlabel;
}

// Axis values 1..xnumdat and 1..ynumdat of one set to the other, never past
// the arrays.
void copy_axes(const VsoShellState& s, const DataSet& from, const DataSet& to) {
  std::copy_n(from.x_axis, std::clamp(from.xnumdat, 0, s.xmaxdat), to.x_axis);
  std::copy_n(from.y_axis, std::clamp(from.ynumdat, 0, s.ymaxdat), to.y_axis);
}

// "STORE" and "RECALL": the whole defined data set, from element 1, with
// its size, region, texts, pixel sizes, axes and variances.
void copy_data_set(const VsoShellState& s, const DataSet& from, DataSet& to, int& status) {
  to.xnumdat = from.xnumdat;
  to.ynumdat = from.ynumdat;
  to.xstrelm = from.xstrelm;
  to.ystrelm = from.ystrelm;
  to.xendelm = from.xendelm;
  to.yendelm = from.yendelm;
  copy_texts(from, to);
  to.x_pixel_size = from.x_pixel_size;
  to.y_pixel_size = from.y_pixel_size;
  ma_rcopy(s.xmaxdat, s.ymaxdat, from.data, 1, 1, from.xnumdat, from.ynumdat, s.xmaxdat, s.ymaxdat,
           to.data, status);
  if (status == st_good_value) copy_axes(s, from, to);
  if (s.variances_exist)
    ma_rcopy(s.xmaxdat, s.ymaxdat, from.variances, 1, 1, from.xnumdat, from.ynumdat, s.xmaxdat,
             s.ymaxdat, to.variances, status);
}

// After a handler that wrote its result into the memory over the current
// region: the memory reaches to the end of the region and takes the region,
// the texts and the axes of the current data.
void memory_frame(VsoShellState& s) {
  DataSet current = current_set(s);
  DataSet memory = memory_set(s);
  s.mxnumdat = s.xendelm;
  s.mynumdat = s.yendelm;
  s.mxstrelm = s.xstrelm;
  s.mystrelm = s.ystrelm;
  s.mxendelm = s.xendelm;
  s.myendelm = s.yendelm;
  copy_texts(current, memory);
  copy_axes(s, current, memory);
}

void set_full_region(VsoShellState& s) {
  s.xstrelm = 1;
  s.ystrelm = 1;
  s.xendelm = s.xnumdat;
  s.yendelm = s.ynumdat;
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
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  ma_radd(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.memory_data,
          s.xmaxdat, s.ymaxdat, a.data, status);
  if (s.variances_exist)
    ma_radd(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.memory_variances,
            s.xmaxdat, s.ymaxdat, a.variances, status);
}

void subtract(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  ma_rsubtract(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.memory_data,
               s.xmaxdat, s.ymaxdat, a.data, status);
  if (s.variances_exist)
    ma_radd(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.memory_variances,
            s.xmaxdat, s.ymaxdat, a.variances, status);
}

void multiply(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  // The variances of the product need the data before they change.
  if (s.variances_exist)
    ma_rvarmult(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.memory_data,
                a.memory_variances, s.xmaxdat, s.ymaxdat, a.data, a.variances, status);
  ma_rmultiply(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.memory_data,
               s.xmaxdat, s.ymaxdat, a.data, status);
}

void weighted_average(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  ma_waverage(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.memory_data,
              a.memory_variances, s.xmaxdat, s.ymaxdat, a.data, a.variances, status);
}

void clear_data(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  ma_rvalue(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, 0.0f, a.data, status);
  if (s.variances_exist)
    ma_rvalue(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, 0.0f, a.variances,
              status);
}

void poissonian_noise(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  ma_2dpoisson(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, -1.0f, a.data,
               status);
  // A Poisson deviate is its own variance estimate.
  if (s.variances_exist)
    ma_rcopy(s.xmaxdat, s.ymaxdat, a.data, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, s.xmaxdat,
             s.ymaxdat, a.variances, status);
}

void v2c(VsoKeyCall&, int& status) {
  io_iswap(vso_com_arrays.data, vso_com_arrays.variances, status);
}

// ---- Copies between the two data sets.

void store(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  DataSet memory = memory_set(s);
  copy_data_set(s, current_set(s), memory, status);
  s.memory_defined = true;
}

void recall(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  DataSet current = current_set(s);
  copy_data_set(s, memory_set(s), current, status);
  s.data_defined = true;
}

// ---- Handlers whose result goes to the memory, and its bookkeeping.

void blur(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_blur(false, s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm,
           s.variances_exist, a.data, a.variances, a.memory_data, a.memory_variances, status);
  memory_frame(s);
  s.memory_defined = true;
}

void median_filter(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_medianfilter(false, s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.data,
                   a.memory_data, status);
  memory_frame(s);
  s.memory_defined = true;
}

void spatial_filtering(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_spatialfilter(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.data,
                    a.memory_data, status);
  memory_frame(s);
  s.memory_defined = true;
}

void surface_interpolation(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_surface(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.data, a.x_axis,
              a.y_axis, s.title, s.xlabel, s.ylabel, s.zlabel, s.memory_defined, a.memory_data,
              status);
  memory_frame(s);
  s.mtitle = "INTERPOLATED SURFACE";
}

void histogram(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_histogram(false, s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.data,
                s.title, s.mxstrelm, s.mystrelm, s.mxendelm, s.myendelm, a.memory_data,
                a.memory_x_axis, a.memory_y_axis, s.mtitle, s.mxlabel, s.mylabel, s.mzlabel,
                status);
  s.mxnumdat = s.mxendelm;
  s.mynumdat = s.myendelm;
  s.memory_defined = true;
}

void predictor(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_predictor(false, s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.x_axis,
                a.y_axis, a.data, s.mxstrelm, s.mystrelm, s.mxendelm, s.myendelm, a.memory_x_axis,
                a.memory_y_axis, a.memory_data, status);
  s.mxnumdat = s.mxendelm;
  s.mynumdat = s.myendelm;
  DataSet memory = memory_set(s);
  copy_texts(current_set(s), memory);
  s.memory_defined = true;
}

void move_rotate(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_move(s.xmaxdat, s.ymaxdat, a.x_axis, a.y_axis, a.data, a.variances, s.xstrelm, s.ystrelm,
           s.xendelm, s.yendelm, s.variances_exist, s.x_pixel_size, s.y_pixel_size, a.memory_x_axis,
           a.memory_y_axis, a.memory_data, a.memory_variances, s.mxstrelm, s.mystrelm, s.mxendelm,
           s.myendelm, status);
  s.mxnumdat = std::max(s.mxnumdat, s.mxendelm);
  s.mynumdat = std::max(s.mynumdat, s.myendelm);
  DataSet memory = memory_set(s);
  copy_texts(current_set(s), memory);
  s.mx_pixel_size = s.x_pixel_size;
  s.my_pixel_size = s.y_pixel_size;
  s.memory_defined = true;
}

void re_bin(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  int result = 1;
  vso_rebin(false, s.x_pixel_size, s.y_pixel_size, s.xmaxdat, s.ymaxdat, a.x_axis, a.y_axis, a.data,
            a.variances, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, s.variances_exist, result,
            a.memory_x_axis, a.memory_y_axis, a.memory_data, a.memory_variances, s.mxstrelm,
            s.mystrelm, s.mxendelm, s.myendelm, s.mxnumdat, s.mynumdat, s.mx_pixel_size,
            s.my_pixel_size, status);
  DataSet memory = memory_set(s);
  copy_texts(current_set(s), memory);
  if (result == 0) {
    s.memory_defined = true;
    call.command = "EXCHANGE";
  }
}

void transpose(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  int result = 1;
  vso_transpose(false, s.xmaxdat, s.ymaxdat, a.x_axis, a.y_axis, a.data, a.variances, s.xnumdat,
                s.ynumdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, s.title, s.xlabel, s.ylabel,
                s.zlabel, s.variances_exist, result, s.memory_defined, a.memory_x_axis,
                a.memory_y_axis, a.memory_data, a.memory_variances, s.mxnumdat, s.mynumdat,
                s.mxstrelm, s.mystrelm, s.mxendelm, s.myendelm, s.mtitle, s.mxlabel, s.mylabel,
                s.mzlabel, status);
  if (result == 0) {
    s.mx_pixel_size = s.x_pixel_size;
    s.my_pixel_size = s.y_pixel_size;
    call.command = "EXCHANGE";
  } else {
    call.command = "ROI";
  }
}

// ---- Region of interest, input and new data.

void full_region(VsoKeyCall& call, int&) { set_full_region(call.state); }

void input_data(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  fio_input(s.xmaxdat, s.ymaxdat, s.file_name, s.variances_exist, s.data_defined, s.xnumdat,
            s.ynumdat, a.x_axis, a.y_axis, a.data, a.variances, s.title, s.xlabel, s.ylabel,
            s.zlabel, s.x_pixel_size, s.y_pixel_size, status);
  set_full_region(s);
  gs_set_idr(0.0f, 0.0f, static_cast<float>(s.xnumdat), static_cast<float>(s.ynumdat), status);
}

void create_data(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_createdata(s.variances_exist, s.xmaxdat, s.ymaxdat, s.xnumdat, s.ynumdat, s.xstrelm,
                 s.ystrelm, s.xendelm, s.yendelm, a.x_axis, a.y_axis, a.data, a.variances, s.title,
                 s.xlabel, s.ylabel, s.zlabel, status);
  s.data_defined = true;
}

void region(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  gs_inp_2dregion(s.xmaxdat, s.xnumdat, a.x_axis, s.ymaxdat, s.ynumdat, a.y_axis, s.xstrelm,
                  s.ystrelm, s.xendelm, s.yendelm, status);
}

void extend(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  if (!s.data_defined) return;
  vso_extend(false, s.xmaxdat, s.ymaxdat, s.variances_exist, s.xnumdat, s.ynumdat, s.xstrelm,
             s.ystrelm, s.xendelm, s.yendelm, a.x_axis, a.y_axis, a.data, a.variances, status);
}

// ---- Array sizes.

// Every question is asked before anything is released, and the new arrays
// are taken before the old ones go: an escape or a refused allocation
// leaves the old arrays and their data as they were.
void dimensions(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  VsoComArrays& a = vso_com_arrays;
  int xmaxdat = s.xmaxdat;
  int ymaxdat = s.ymaxdat;
  bool memory_exists = s.memory_exists;
  bool variances_exist = s.variances_exist;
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

  VsoComArrays fresh;
  bool mask_allocated = false;
  vso_arrays(xmaxdat, ymaxdat, s.max_vec_values, s.max_vectors, memory_exists, variances_exist,
             s.shared_memory, s.memory_id, mask_allocated, fresh.data, fresh.mask, fresh.x_axis,
             fresh.y_axis, fresh.variances, fresh.memory_data, fresh.memory_x_axis,
             fresh.memory_y_axis, fresh.memory_variances, fresh.vectors, status);
  if (status != st_good_value) {
    // Give back what was taken before the refusal; the error stays reported.
    int release_status = st_good_value;
    vso_freearrays(memory_exists, variances_exist, mask_allocated, s.shared_memory, s.memory_id,
                   fresh.data, fresh.x_axis, fresh.y_axis, fresh.variances, fresh.mask,
                   fresh.memory_data, fresh.memory_x_axis, fresh.memory_y_axis,
                   fresh.memory_variances, fresh.vectors, release_status);
    return;
  }
  vso_freearrays(s.memory_exists, s.variances_exist, s.mask_allocated, s.shared_memory, s.memory_id,
                 a.data, a.x_axis, a.y_axis, a.variances, a.mask, a.memory_data, a.memory_x_axis,
                 a.memory_y_axis, a.memory_variances, a.vectors, status);
  a.data = fresh.data;
  a.mask = fresh.mask;
  a.x_axis = fresh.x_axis;
  a.y_axis = fresh.y_axis;
  a.variances = fresh.variances;
  a.memory_data = fresh.memory_data;
  a.memory_x_axis = fresh.memory_x_axis;
  a.memory_y_axis = fresh.memory_y_axis;
  a.memory_variances = fresh.memory_variances;
  a.vectors = fresh.vectors;
  s.xmaxdat = xmaxdat;
  s.ymaxdat = ymaxdat;
  s.memory_exists = memory_exists;
  s.variances_exist = variances_exist;
  s.mask_allocated = mask_allocated;

  // The new vectors store holds no values yet.
  ma_rvalue(s.max_vec_values, s.max_vectors, 1, 1, s.max_vec_values, s.max_vectors, 0.0f, a.vectors,
            status);
  s.num_vectors = 0;
  s.str_vectors.fill(s.max_vec_values + 1);
  s.end_vectors.fill(0);
  s.data_defined = false;
  s.memory_defined = false;
}

// ---- Display choices.

void contour_plot(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  if (s.yendelm - s.ystrelm > 1) {
    gs_2dcontour(s.xmaxdat, s.ymaxdat, a.data, a.x_axis, a.y_axis, s.xstrelm, s.ystrelm, s.xendelm,
                 s.yendelm, s.title, s.xlabel, s.ylabel, s.zlabel, status);
    call.graphics_type = "contour";
  } else if (s.ystrelm == 1) {
    gs_xysgraph(s.xmaxdat, s.xstrelm, s.xendelm, a.x_axis, a.data, s.title, s.xlabel, s.zlabel,
                status);
    call.graphics_type = "x/y graph";
  }
  gs_update(status);
}

void surface_plot_3d(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  if (s.yendelm - s.ystrelm > 1) {
    vso_3dsurface(call.graphics_type, s.xmaxdat, s.ymaxdat, a.data, a.x_axis, a.y_axis, s.xstrelm,
                  s.ystrelm, s.xendelm, s.yendelm, s.title, s.xlabel, s.ylabel, s.zlabel, status);
  } else if (s.ystrelm == 1) {
    vso_xygraph(true, s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm,
                s.variances_exist, a.data, a.variances, a.x_axis, a.y_axis, s.title, s.xlabel,
                s.ylabel, s.zlabel, status);
  }
}

void plot_data(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  gs_plot(s.xmaxdat, s.ymaxdat, a.data, a.x_axis, a.y_axis, s.xstrelm, s.ystrelm, s.xendelm,
          s.yendelm, s.title, s.xlabel, s.ylabel, s.zlabel, status);
  call.graphics_type = "image";
  gs_update(status);
  call.display_command = "PLOT DATA";
}

void image(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  vso_image(false, s.xmaxdat, s.ymaxdat, s.xnumdat, s.ynumdat, a.x_axis, a.y_axis, a.data,
            a.variances, s.title, s.xlabel, s.ylabel, s.zlabel, s.variances_exist, s.x_pixel_size,
            s.y_pixel_size, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, s.mxnumdat, s.mynumdat,
            a.memory_x_axis, a.memory_y_axis, a.memory_data, a.memory_variances, s.mxstrelm,
            s.mystrelm, s.mxendelm, s.myendelm, s.mtitle, s.mxlabel, s.mylabel, s.mzlabel,
            s.memory_defined, s.mx_pixel_size, s.my_pixel_size, call.graphics_type, status);
  call.display_command = "IMAGE";
}

void banner(VsoKeyCall& call, int& status) {
  vso_draw_banner(call.state.version, call.state.gui, status);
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
  const std::string_view name = colour_table_names[static_cast<std::size_t>(choice - 1)];
  int result = 0;
  io_set_keyvalue("COLOUR_TABLE", static_cast<int>(name.size()), name, result, status);
}

// ---- Texts of the current data.

void title(VsoKeyCall& call, int& status) {
  ask_text("NEW TITLE", "Enter new title", "Enter valid characters", call.state.title, status);
}

void x_axis_label(VsoKeyCall& call, int& status) {
  ask_text("LABEL TEXT", "Enter X-axis label text for graphics", "Enter text or return",
           call.state.xlabel, status);
}

void y_axis_label(VsoKeyCall& call, int& status) {
  ask_text("LABEL TEXT", "Enter Y-axis label text for graphics", "Enter text or return",
           call.state.ylabel, status);
}

void z_axis_label(VsoKeyCall& call, int& status) {
  ask_text("LABEL TEXT", "Enter Z-axis (intensity) label text for graphics", "Enter text or return",
           call.state.zlabel, status);
}

// ---- Log file and macros.

// The log counts as open only once the open succeeded.
void open_log(VsoKeyCall&, int& status) {
  if (io_dbdb.log_open) {
    io_write("WARNING: Log file is already open", status);
    return;
  }
  keysub_store.log_file = "venso.log";
  io_open_logfile(true, keysub_store.log_file, status);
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

void macro(VsoKeyCall&, int& status) { io_open_inmacro(true, keysub_store.input_macro, status); }

void start_macro(VsoKeyCall&, int& status) {
  io_open_outmacro(false, true, keysub_store.output_macro, status);
}

// "MACRO" then offers the macro just recorded.
void stop_macro(VsoKeyCall&, int& status) {
  io_close_outmacro(status);
  keysub_store.input_macro = keysub_store.output_macro;
}

void sequence(VsoKeyCall&, int& status) { vso_sequence(keysub_store.input_macro, status); }

// ---- Work space and mask.

void entropy(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  void* work = nullptr;
  io_malloc(vso_entropy_work_bytes, work, status);
  vso_entropy(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, vso_com_arrays.data,
              work, status);
  // Released whatever the handler left in the status.
  int release_status = st_good_value;
  if (work != nullptr) io_free(work, release_status);
}

void fit(VsoKeyCall& call, int& status) {
  VsoShellState& s = call.state;
  VsoComArrays& a = vso_com_arrays;
  if (!s.mask_allocated) {
    io_malloc(static_cast<std::int64_t>(s.xmaxdat) * s.ymaxdat, a.mask, status);
    if (status == st_good_value) {
      ma_l1value(s.xmaxdat, s.ymaxdat, 1, 1, s.xmaxdat, s.ymaxdat, false, a.mask, status);
      s.mask_allocated = true;
    }
  }
  vso_fit(s.variances_exist, s.xmaxdat, s.ymaxdat, s.xnumdat, s.ynumdat, s.title, s.xlabel,
          s.ylabel, s.zlabel, s.x_pixel_size, s.y_pixel_size, s.xstrelm, s.ystrelm, s.xendelm,
          s.yendelm, s.mxnumdat, s.mynumdat, s.mxstrelm, s.mystrelm, s.mxendelm, s.myendelm,
          s.mtitle, s.mxlabel, s.mylabel, s.mzlabel, s.memory_defined, s.mx_pixel_size,
          s.my_pixel_size, status);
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
  VsoShellState& s = call.state;
  const VsoComArrays& a = vso_com_arrays;
  write_lines({"WARNING: This option has been added as a quick fix. In the future it",
               "         will be thought out more properly and the user questions and",
               "         the action will change."},
              status);
  vso_1dinterpolate(s.xmaxdat, s.ymaxdat, s.xstrelm, s.ystrelm, s.xendelm, s.yendelm, a.x_axis,
                    a.y_axis, a.data, status);
}

}  // namespace key
