// AVERAGE and SUMMATION of a file series.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "io_menus/gui_image_io.h"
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

// Adds the images of a file series pixel by pixel into the current data and, for an average,
// divides the sum by the number of images added. The current data serve as the first image once
// the series is defined; each later file is read into a separate work image and then added. A file
// that cannot be read is skipped and not counted, while a bad status ends the loop and leaves the
// result marked undefined.
VsoSeriesDefinition& vso_average_series() { return vso_series_kept().average_series; }

const std::string started[1] = {"AUTOMATIC SEQUENCE INPUT STARTED"};

}  // namespace

void vso_average(bool average, VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_AVERAGE V0.5";
  VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  VsoSeriesDefinition& s = vso_average_series();
  vso_def_fs(true, s, c, status);
  if (s.result != 0 || status != st_good_value) return;

  const int nx = c.xnumdat, ny = c.ynumdat;
  VsoSeriesWork work;
  if (!vso_fs_work_image(nx, ny, work)) return st_set(vso_no_memory, position, status);
  VsoDataSet& file = work.set;
  vso_fs_clear(status);
  gs_fprompt(started, status);
  gs_update(status);

  int counter = 1;
  VsoSeriesRun run(s, status);
  run.first_input(status);
  for (int k = 1; k < run.count() && run.going() && status == st_good_value; ++k) {
    // Refilled before each read, so that a label or pixel size the read leaves untouched keeps the
    // value of the last image added.
    file.xlabel = c.xlabel;
    file.ylabel = c.ylabel;
    file.zlabel = c.zlabel;
    file.x_pixel_size = c.x_pixel_size;
    file.y_pixel_size = c.y_pixel_size;
    if (!run.read(k, file, nx, ny, status)) continue;
    ma_radd(file.xmaxdat, file.ymaxdat, 1, 1, nx, ny, file.data, c.xmaxdat, c.ymaxdat, c.data,
            status);
    // The result ends up with the axes, labels and pixel sizes of the last image read, not those
    // of the first.
    std::copy(file.x_axis, file.x_axis + nx, c.x_axis);
    std::copy(file.y_axis, file.y_axis + ny, c.y_axis);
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
  // The divisor is the count of images added, not the series length: five files with one
  // unreadable give a counter of 4 and a factor of 0.25.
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
  c.title = vso_fs_result_title(s, counter, status);
  fio_propose_series_output(s.first_file, s.last_file, c.title);
}
