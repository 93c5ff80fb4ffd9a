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
  VsoSeriesRun run(s, status);
  VsoDataSet file;
  file.data = work.data();
  file.x_axis = x_axis.data();
  file.y_axis = y_axis.data();
  file.xmaxdat = wx;
  file.ymaxdat = wy;
  for (int k = 1; k < run.count() && run.going() && status == st_good_value; ++k) {
    file.xlabel = c.xlabel;
    file.ylabel = c.ylabel;
    file.zlabel = c.zlabel;
    file.x_pixel_size = c.x_pixel_size;
    file.y_pixel_size = c.y_pixel_size;
    if (!run.read(k, file, nx, ny, status)) continue;
    ma_radd(wx, wy, 1, 1, nx, ny, work.data(), c.xmaxdat, c.ymaxdat, c.data, status);
    std::copy(x_axis.begin(), x_axis.begin() + nx, c.x_axis);
    std::copy(y_axis.begin(), y_axis.begin() + ny, c.y_axis);
    c.xlabel = file.xlabel;
    c.ylabel = file.ylabel;
    c.zlabel = file.zlabel;
    c.x_pixel_size = file.x_pixel_size;
    c.y_pixel_size = file.y_pixel_size;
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
  run.finish(status);
  c.defined = true;
  c.title = vso_fs_title(s, status);
}
