// INPUT (1-D): one row of every image of a series, stacked as the rows of
// one 2-D data set.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "io_menus/gui_image_io.h"
#include "gui/interface_driver.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "plot/page_control.h"
#include "series/file_series.h"
#include "series/series_commands.h"
#include "series/series_kept.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

VsoSeriesDefinition& vso_fsinput_series() { return vso_series_kept().row_input_series; }

}  // namespace

void vso_fsinput(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_FSINPUT V0.4";
  VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  if (memory.data == nullptr || memory.x_axis == nullptr || memory.y_axis == nullptr ||
      memory.xmaxdat != c.xmaxdat || memory.ymaxdat != c.ymaxdat)
    return gs_warn_no_memory(status);
  // The images are read into the memory, the input buffer of the command.
  VsoDataSet& m = memory;
  VsoSeriesDefinition& s = vso_fsinput_series();
  vso_def_fs(true, s, m, status);
  if (s.result != 0 || status != st_good_value) return;

  int chosen = m.ystrelm;
  const std::string help[1] = {"You can choose to input one row within the given range"};
  const std::string range[1] = {"Number must be within given range"};
  gs_inpi(true, m.ystrelm, m.yendelm, true, "ENTER NUMBER OF ROW TO INPUT", help, range, chosen,
          status);
  if (status != st_good_value) return;

  const int count = vso_fs_count(s);
  // Each file is a row of the result: refused before any file is read.
  if (!vso_fs_rows_fit(count, c, status)) return;
  const int x1 = m.xstrelm, x2 = m.xendelm, width = m.xnumdat;
  const std::vector<float> x_axis(m.x_axis, m.x_axis + x2);
  const std::string xlabel = m.xlabel;
  // The rows are built aside: a failure part-way leaves the current data whole.
  std::vector<float> rows;
  try {
    rows.assign(static_cast<std::size_t>(c.xmaxdat) * static_cast<std::size_t>(count), 0.0f);
  } catch (const std::bad_alloc&) {
    return st_set(vso_no_memory, position, status);
  }
  VsoSeriesRun run(s, status);
  run.first_input(status);
  for (int j = 1; j <= count && run.going() && status == st_good_value; ++j) {
    if (j > 1) {
      const std::string lines[2] = {"INPUTTING FILE:", run.name(j - 1, status).substr(0, 80)};
      gs_fprompt(lines, status);
      gs_update(status);
      // A narrower or shorter image has no values for the whole row.
      const bool read = run.read(j - 1, m, width, -chosen, status);
      if (m.defined) {
        m.xstrelm = m.ystrelm = 1;
        m.xendelm = m.xnumdat;
        m.yendelm = m.ynumdat;
      }
      if (!read) continue;
    }
    const float* from = m.data + static_cast<std::size_t>(chosen - 1) * m.xmaxdat;
    std::copy(from + x1 - 1, from + x2, rows.begin() + static_cast<std::ptrdiff_t>(j - 1) *
                                                         c.xmaxdat + (x1 - 1));
  }
  run.finish(status);
  if (status != st_good_value) return;

  std::copy(rows.begin(), rows.end(), c.data);
  std::copy(x_axis.begin(), x_axis.end(), c.x_axis);
  for (int j = 1; j <= count; ++j) c.y_axis[j - 1] = static_cast<float>(j) - 0.5f;
  if (c.variances_exist && c.variances != nullptr)
    std::fill(c.variances, c.variances + static_cast<std::size_t>(c.xmaxdat) * count, 0.0f);
  c.xnumdat = x2;
  c.ynumdat = count;
  c.xstrelm = x1;
  c.ystrelm = 1;
  c.xendelm = x2;
  c.yendelm = count;
  c.xlabel = xlabel;
  c.ylabel = "Scan Number";
  c.title = vso_fs_result_title(s, run.used(), status);
  c.defined = true;
  fio_propose_series_output(s.first_file, s.last_file, c.title);
}
