// "TEST": simulated data (a fixed 2-D Gaussian, Poisson noise) and the
// filling of a triangle of the image with a constant.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/interface_items.h"
#include "graphics/devices.h"
#include "graphics/raster.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "imageproc/command_support.h"
#include "imageproc/image_interfaces.h"
#include "imageproc/imageproc_kept.h"
#include "maths/peaks_2d.h"
#include "maths/random.h"
#include "maths/region_arithmetic.h"
#include "plot/graphs.h"
#include "services/io_state.h"
#include "services/status.h"

namespace {

// Runs a menu of test operations on the current data. The entry function checks the dimensions and
// hands a pass, holding the data sets and the item table, to gs_interface together with the
// screen's drawing and clicking functions; each operation then reaches the data through that pass.
// The Gaussian and triangle operations first make blank data if none is defined, while the noise
// works on what is there. The triangle's vertices and constant stay in the kept store between
// calls.
const std::string welcome[5] = {"", "WELCOME TO THE TEST", "", "AND SIMULATION GUI", ""};

// Blank simulated data over the whole arrays.
void simulated_data(VsoDataSet& c, int& status) {
  ma_rvalue(c.xmaxdat, c.ymaxdat, 1, 1, c.xmaxdat, c.ymaxdat, 0.0f, c.data, status);
  if (status != st_good_value) return;
  // Counting from 0 and adding 0.5 gives pixel centres, so the first element is at 0.5.
  for (int i = 0; i < c.xmaxdat; ++i) c.x_axis[i] = static_cast<float>(i) + 0.5f;
  for (int j = 0; j < c.ymaxdat; ++j) c.y_axis[j] = static_cast<float>(j) + 0.5f;
  c.xnumdat = c.xmaxdat;
  c.ynumdat = c.ymaxdat;
  c.xstrelm = 1;
  c.ystrelm = 1;
  c.xendelm = c.xmaxdat;
  c.yendelm = c.ymaxdat;
  c.title = "Simulated Data";
  c.xlabel = "Columns";
  c.ylabel = "Rows";
  c.zlabel = "Intensity";
  c.defined = true;
}

// Adds a constant inside the triangle of three vertices (asked, kept for the
// run) of the region.
void vso_triangle(VsoDataSet& current, int& status) {
  static constexpr const char* position = "Subroutine VSO_TRIANGLE V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  auto& kept = vso_imageproc_kept().triangle;
  auto& vx = kept.vx;
  auto& vy = kept.vy;
  float& constant = kept.constant;
  VsoDataSet& c = current;
  const char* ordinal[3] = {"1ST", "2ND", "3RD"};
  const char* name[3] = {"first", "second", "third"};
  const std::string error[] = {"Enter integer number in range"};
  // The prompts work on copies. The kept vertices and constant are replaced only once every answer
  // is in, so leaving halfway changes nothing.
  int x[3] = {vx[0], vx[1], vx[2]}, y[3] = {vy[0], vy[1], vy[2]};
  for (int k = 0; k < 3; ++k) {
    const std::string x_help[] = {std::string("Enter X-pixel number of ") + name[k] +
                                  " triangle vertex"};
    // The region limits bound the answer, which is what lets `at` index the array with a vertex
    // without a further test.
    gs_inpi(true, c.xstrelm, c.xendelm, true, std::string("X-PIXEL FOR ") + ordinal[k] + " VERTEX",
            x_help, error, x[k], status);
    const std::string y_help[] = {std::string("Enter Y-pixel number of ") + name[k] +
                                  " triangle vertex"};
    gs_inpi(true, c.ystrelm, c.yendelm, true, std::string("Y-PIXEL FOR ") + ordinal[k] + " VERTEX",
            y_help, error, y[k], status);
  }
  float add = constant;
  const std::string add_help[] = {"Enter real value to add to active data region"};
  const std::string real_error[] = {"Enter real number"};
  gs_inpr(false, 0.0f, 0.0f, true, "ADDITION CONSTANT", add_help, real_error, add, status);
  if (status != st_good_value) return;
  for (int k = 0; k < 3; ++k) vx[k] = x[k], vy[k] = y[k];
  constant = add;

  // Takes pixel numbers counted from 1. Rows are xmaxdat apart, whatever the region's width: with
  // xmaxdat 512, pixel (3, 2) is at offset 512 + 2 = 514. The cast makes the product wider than
  // int where ptrdiff_t is.
  auto at = [&c](int i, int j) -> float& { return c.data[std::ptrdiff_t(j - 1) * c.xmaxdat + i - 1]; };
  // The vertices get the constant here and again from their row's span.
  for (int k = 0; k < 3; ++k) at(x[k], y[k]) += add;
  // Adding zero changes nothing, so the row limits and their listing are skipped.
  if (add == 0.0f) return;
  int xa = 0, ya = 0, xb = 0, yb = 0, xc = 0, yc = 0;
  // The rest counts on ya being the lowest row and yc the highest: both loops run from ya to yc
  // and the tables start at ya.
  dg_ras_ordery(x[0], y[0], x[1], y[1], x[2], y[2], xa, ya, xb, yb, xc, yc);
  constexpr int table_rows = 4096;
  // Entry k holds the first and last pixel of row ya + k, so with ya 100 the limits of row 110 are
  // in entry 10.
  std::vector<int> lower(table_rows), upper(table_rows);
  dg_ras_trixlimits(xa, ya, xb, yb, xc, yc, table_rows, lower.data(), upper.data(), status);
  if (status != st_good_value) return;
  char line[64];
  std::snprintf(line, sizeof line, "y_min, y_max = %6d%6d", ya, yc);
  vso_put_line(line);
  for (int row = ya; row <= yc; ++row) {
    const std::size_t k = std::size_t(row - ya);
    std::snprintf(line, sizeof line, "%6d%6d%6d", row, lower[k], upper[k]);
    vso_put_line(line);
  }
  for (int row = ya; row <= yc; ++row) {
    if (row < c.ystrelm || row > c.yendelm) continue;
    const std::size_t k = std::size_t(row - ya);
    // The span is clipped to the region. If nothing of it is left, first exceeds last and the
    // inner loop does not run.
    const int first = std::max(c.xstrelm, lower[k]), last = std::min(c.xendelm, upper[k]);
    for (int i = first; i <= last; ++i) at(i, row) += add;
  }
}

void gaussian(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  // Data already defined is kept, and the peak goes on top of it.
  if (!c.defined) simulated_data(c, status);
  // The centre's Y coordinate, too, is half the X size.
  const float centre = 0.5f * static_cast<float>(c.xnumdat);
  // The centre is in data coordinates: on blank data 512 wide, whose axis runs from 0.5 to 511.5,
  // it is 256.0. The peak height is 1000, with widths of 75 and 50 and no rotation.
  ma_2dgaussian(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.x_axis,
                c.y_axis, 1000.0f, centre, centre, 75.0f, 50.0f, 0.0f, 5.0f, 1, c.data, status);
}

void poisson(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  ma_2dpoisson(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, -1.0f, c.data,
               status);
  // Copied after the noise is added: the variance of a Poisson count equals its mean, and the
  // noisy count is the estimate of that mean.
  if (c.variances_exist && c.variances != nullptr)
    ma_rcopy(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
             c.xmaxdat, c.ymaxdat, c.variances, status);
}

void triangle(GsPass& p, int& status) {
  // Needed before vso_triangle, whose region check and prompt limits both rely on a described set.
  if (!p.current.defined) simulated_data(p.current, status);
  vso_triangle(p.current, status);
}

// The data (its mask never shown), or the welcome box.
void draw(GsPass& p, int& status) { vso_draw_image_or_welcome(p, welcome, status); }

// POISSON alone has true as its first flag, and it is also the one data operation here that makes
// no blank data for itself.
const GsItem test_items[] = {
    {"EXIT", "EXIT: Exit menu", gs_item_exit, false, true},
    {"?", "?: This help on the menu choices", gs_item_list, false, false},
    {"GAUSSIAN", "GAUSSIAN: Create 2-D Gaussian function data", gaussian, false, false},
    {"DISPLAY", "DISPLAY: Further graphical display possibilities", vso_item_display, false,
     false},
    {"POISSON", "POISSON: Add Poisson noise to the data", poisson, true, false},
    {"TRIANGLE", "TRIANGLE: Define triangle region in image", triangle, false, false},
};

const GsScreen screen{{1, 1, 0, 2, 12, 10}, draw, vso_click_data};

}  // namespace

void vso_gui_test(std::string& file_name, VsoDataSet& current, VsoDataSet& memory,
                  int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_TEST V0.1";
  if (!vso_dimensions_ok(position, current, status)) return;
  // Undefined data may get this far, since only the dimensions were checked; the operations and
  // the drawing deal with that case.
  GsPass pass(file_name, current, memory, test_items);
  gs_interface(screen, pass, status);
}
