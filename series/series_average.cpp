// AVERAGE and SUMMATION of a file series.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "formats/gui_image_io.h"
#include "gui/message_boxes.h"
#include "maths/region_arithmetic.h"
#include "plot/background.h"
#include "plot/page_control.h"
#include "series/file_series.h"
#include "series/series_commands.h"
#include "series/series_kept.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

VsoSeriesDefinition& vso_average_series() { return vso_series_kept().average_series; }

const std::string started[1] = {"AUTOMATIC SEQUENCE INPUT STARTED"};

}  // namespace

void vso_average(bool average, VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_AVERAGE V0.5";
  if (st_bad(position, status)) return;
  VsoDataSet& c = current;
  if (c.xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (c.ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  VsoSeriesDefinition& s = vso_average_series();
  vso_def_fs(true, s, c, status);
  if (s.result != 0 || status != st_good_value) return;

  // Each further file is read into a work image one column and one row
  // larger than the first, so that a larger file shows as one and is left
  // out like a smaller one. Its variances are not read: they would land in
  // the program arrays with the work image's row length.
  const int nx = c.xnumdat, ny = c.ynumdat;
  const int wx = nx + 1, wy = ny + 1;
  std::vector<float> work, x_axis, y_axis;
  try {
    work.assign(static_cast<std::size_t>(wx) * static_cast<std::size_t>(wy), 0.0f);
    x_axis.assign(static_cast<std::size_t>(wx), 0.0f);
    y_axis.assign(static_cast<std::size_t>(wy), 0.0f);
  } catch (const std::bad_alloc&) {
    return st_set(vso_no_memory, position, status);
  }
  vso_fs_clear(status);
  gs_fprompt(started, status);
  gs_update(status);

  int counter = 1;
  const int files = vso_fs_count(s);
  for (int k = 1; k < files && status == st_good_value; ++k) {
    std::string name = vso_fs_name(s, vso_fs_number(s, k), status);
    bool read = false;
    int fx = 0, fy = 0;
    std::string title, xlabel = c.xlabel, ylabel = c.ylabel, zlabel = c.zlabel;
    float px = c.x_pixel_size, py = c.y_pixel_size;
    if (!name.empty())
      fio_gui_input({}, fio_given_file, wx, wy, false, read, name, fx, fy, x_axis.data(),
                    y_axis.data(), work.data(), nullptr, title, xlabel, ylabel, zlabel, px, py,
                    status);
    if (status != st_good_value) break;
    if (!read || fx != nx || fy != ny) {
      io_write("WARNING: File not input: " + name, status);
      continue;
    }
    io_write("INFO: Input " + name, status);
    ma_radd(wx, wy, 1, 1, nx, ny, work.data(), c.xmaxdat, c.ymaxdat, c.data, status);
    std::copy(x_axis.begin(), x_axis.begin() + nx, c.x_axis);
    std::copy(y_axis.begin(), y_axis.begin() + ny, c.y_axis);
    c.xlabel = xlabel;
    c.ylabel = ylabel;
    c.zlabel = zlabel;
    c.x_pixel_size = px;
    c.y_pixel_size = py;
    ++counter;
  }
  if (status != st_good_value) {
    // A sum broken off part-way is no result.
    c.defined = false;
    return;
  }
  if (average)
    ma_rcmult(c.xmaxdat, c.ymaxdat, 1, 1, nx, ny, 1.0f / static_cast<float>(counter), c.data,
              status);
  // The first image's variances do not describe the sum.
  if (c.variances_exist && c.variances != nullptr)
    ma_rvalue(c.xmaxdat, c.ymaxdat, 1, 1, nx, ny, 0.0f, c.variances, status);
  char line[64];
  std::snprintf(line, sizeof line, "INFO: Number of correctly input images = %6d", counter);
  io_write(line, status);
  c.defined = true;
  c.title = vso_fs_title(s, status);
  fio_propose_series_output(s.first_file, s.last_file, c.title);
}
