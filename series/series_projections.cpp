// PROJECTIONS of a file series: one region, drawn once on the first image,
// projected onto its line for every image (a background subtracted first
// when asked), each projection saved in the ZELOPIN format and stacked as
// one row of a 2-D result.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "display/projection_input.h"
#include "io_menus/gui_image_io.h"
#include "graphics/devices.h"
#include "graphics/workstations.h"
#include "gui/interface_driver.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "maths/profiles.h"
#include "maths/region_arithmetic.h"
#include "plot/graphs.h"
#include "plot/page_control.h"
#include "series/file_series.h"
#include "series/series_commands.h"
#include "series/series_kept.h"
#include "services/file_names.h"
#include "services/geometry_record.h"
#include "services/memory.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

using ProjectionsKept = VsoSeriesKept::ProjectionsKept;
// A reference into the record of the run, so answers given in the dialogue are offered again the
// next time the command is used.
ProjectionsKept& vso_fsp_kept() { return vso_series_kept().projections; }

constexpr const char* projections_position = "Subroutine VSO_FSPROJECTIONS V0.6";

const std::string yes_no[1] = {"Enter \"YES\" or \"NO\""};

// An empty second string gives a prompt of one line instead of a blank second one.
void show(const std::string& first, const std::string& second, int& status) {
  const std::string lines[2] = {first, second};
  gs_fprompt(second.empty() ? io_lines(lines, 1) : io_lines(lines), status);
  gs_update(status);
}

// Reads the background chosen by the user into `background` (rows of
// xmaxdat); false, with the status good, when none was read or it is not
// of the first image's size.
bool input_background(ProjectionsKept& kept, const VsoDataSet& c, std::vector<float>& background,
                      int& status) {
  int length = 0, key_result = 0;
  std::string value;
  io_inq_keyvalue("FS_PROJECTIONS_BACKGROUND_FILE", length, value, key_result, status);
  // A stored name replaces the kept one only when the key was found and is not empty; otherwise
  // the last name of this run, or the default, is what the user is offered.
  if (key_result == 0 && length > 0) kept.background_file = value.substr(0, length);
  if (!vso_fs_input_background(kept.background_file, c, background, status)) return false;
  // Stored only after the file was read and accepted, so a refused name does not become the stored
  // one.
  io_set_keyvalue("FS_PROJECTIONS_BACKGROUND_FILE",
                  static_cast<int>(kept.background_file.size()), kept.background_file,
                  key_result, status);
  return true;
}

// Rates the run at two bytes a pixel. For example, 10 images of 2048 x 2048 are 80 MBytes; done in
// 20 seconds that is 240 MBytes per minute, or 14.06 GBytes per hour. An elapsed time of zero
// gives a rate of 0 instead of a division by zero.
void timing_lines(float seconds, const VsoDataSet& m, int nfiles, int& status) {
  char line[96];
  std::snprintf(line, sizeof line, "INFO: Time for processing = %12.3f seconds", seconds);
  io_write(line, status);
  const double megabytes = double(m.xnumdat) * double(m.ynumdat) * 2.0 * nfiles / 1048576.0;
  const double rate = seconds > 0.0f ? megabytes * 60.0 / seconds : 0.0;
  std::snprintf(line, sizeof line,
                "INFO: Assuming 16 bit, %12.2f MBytes of input data processed per minute", rate);
  io_write(line, status);
  std::snprintf(line, sizeof line, "      equivalent to %12.2f GBytes per hour",
                rate * 60.0 / 1024.0);
  io_write(line, status);
}

// The questions of PROJECTIONS before the loop: a background to subtract
// (read into `background`, rows of xmaxdat) and the extension of the
// output files, which must name no file of the series; false when they
// were left or refused.
bool ask_projections(ProjectionsKept& kept, const VsoDataSet& c, std::vector<float>& background,
                     int& status) {
  const std::string background_help[4] = {"Enter \"YES\" if a background image is to input",
                                          "and subtracted from each image in the input",
                                          "file series.", ""};
  gs_inpl(true, false, true, true, "SUBTRACT BACKGROUND IMAGE", io_lines(background_help, 3),
          yes_no, kept.subtract, status);
  if (status != st_good_value) return false;
  if (kept.subtract) {
    try {
      // Sized by the full array dimensions, not by the image, because the subtraction steps
      // through it with the same row length as the memory. The vector stays empty when no
      // background is wanted, and the loop over the files takes that as its sign not to subtract.
      background.assign(static_cast<std::size_t>(c.xmaxdat) * static_cast<std::size_t>(c.ymaxdat),
                        0.0f);
    } catch (const std::bad_alloc&) {
      st_set(vso_no_memory, projections_position, status);
      return false;
    }
    // A background that was asked for but not obtained ends the command; the run does not go on
    // with unsubtracted images.
    if (!input_background(kept, c, background, status)) return false;
  }

  int length = 0, key_result = 0;
  std::string value;
  io_inq_keyvalue("FS_PROJECTIONS_SAVE_EXT", length, value, key_result, status);
  if (key_result == 0 && length > 0) kept.extension = value.substr(0, length);
  const std::string extension_help[1] = {"Choose file extension for output files for projections"};
  const std::string extension_error[1] = {"Enter short character string"};
  gs_inpc(true, "FILE EXTENSION FOR OUTPUT OF 1-D PROJECTIONS", extension_help, extension_error,
          11, kept.extension, status);
  if (status != st_good_value) return false;
  kept.extension = used_text(kept.extension).substr(0, 80);
  io_set_keyvalue("FS_PROJECTIONS_SAVE_EXT", static_cast<int>(kept.extension.size()),
                  kept.extension, key_result, status);
  // Projections written over images of the series, or over each other,
  // would destroy what the run is for.
  return !vso_fs_outputs_collide(kept.series, kept.extension, status);
}

}  // namespace

// The two data sets change roles here: each image is read into the memory, while the array of the
// current data is filled row by row with the projections. The current image is therefore lost once
// the loop starts, which is why the row count, the background and the extension are all settled
// before it.
void vso_fsprojections(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = projections_position;
  VsoDataSet& c = current;
  VsoDataSet& m = memory;
  if (!vso_dimensions_ok(position, c, status)) return;
  // Both sets must have the same array dimensions: the background is laid out by those of the
  // current data but subtracted with those of the memory.
  if (m.data == nullptr || m.x_axis == nullptr || m.y_axis == nullptr ||
      m.xmaxdat != c.xmaxdat || m.ymaxdat != c.ymaxdat)
    return gs_warn_no_memory(status);
  ProjectionsKept& kept = vso_fsp_kept();
  vso_geometry_load(kept.geometry, status);

  VsoSeriesDefinition& s = kept.series;
  // Each file is a row of the result: refused before any work is done.
  const int nfiles = vso_def_fs_rows(s, c, status);
  if (nfiles == 0) return;

  std::vector<float> background;
  if (!ask_projections(kept, c, background, status)) return;

  vso_fs_clear(status);
  show("AUTOMATIC SEQUENCE INPUT STARTED", "", status);
  // The size of the image now in the current data is what each file is read against.
  const int width = c.xnumdat, height = c.ynumdat;
  float x_corners[5] = {}, y_corners[5] = {};
  std::vector<float> weights, variance_sums;
  bool region_defined = false;
  int bins = 0;
  float start_elapsed = 0.0f, start_cpu = 0.0f;
  VsoSeriesRun run(s, status);
  for (int k = 1; k <= nfiles && status == st_good_value; ++k) {
    const std::string name = run.name(k - 1, status);
    // Rows are xmaxdat apart however few bins are used: with xmaxdat 2048, file 3 starts at
    // element 4096. The loop counts files from 1, the run object from 0.
    float* row = c.data + static_cast<std::size_t>(k - 1) * c.xmaxdat;
    if (!run.going()) {
      // Once the run has stopped going, the loop still passes over the remaining files to zero
      // their rows, which would otherwise keep pixels of the old image.
      std::fill(row, row + c.xmaxdat, 0.0f);
      continue;
    }
    show("INPUTTING FILE:", name.substr(0, 80), status);
    // From here the array is a mixture of old pixels and finished rows, so it must not count as a
    // data set if the read fails.
    c.defined = false;
    // The memory takes the image; the current data its pixel sizes.
    VsoDataSet file = m;
    file.x_pixel_size = c.x_pixel_size;
    file.y_pixel_size = c.y_pixel_size;
    // The background and the region are made for the first image's size.
    const bool read = run.read(k - 1, file, width, height, status);
    // The copy shares the pixel array with the memory but has its own counts, labels and pixel
    // sizes, so these are carried back by hand. It is done before the status is tested, so that
    // the memory describes what its array holds even when the run ends here.
    if (file.defined) {
      m.xnumdat = file.xnumdat;
      m.ynumdat = file.ynumdat;
      m.title = file.title;
      m.xlabel = file.xlabel;
      m.ylabel = file.ylabel;
      m.zlabel = file.zlabel;
      c.x_pixel_size = file.x_pixel_size;
      c.y_pixel_size = file.y_pixel_size;
    }
    if (status != st_good_value) break;
    if (!read) {
      // Zeros keep row k belonging to file k when a file in the middle of the series is not used.
      std::fill(row, row + c.xmaxdat, 0.0f);
      continue;
    }
    c.defined = true;
    if (!background.empty()) {
      io_write("INFO: Subtracting background", status);
      // Subtracted in place, once for each image just read, and before the region is drawn, so the
      // user sees what will be projected.
      ma_rsubtract(m.xmaxdat, m.ymaxdat, 1, 1, m.xnumdat, m.ynumdat, background.data(),
                   m.xmaxdat, m.ymaxdat, m.data, status);
    }
    // True for the first file that is actually read, which need not be the first of the series.
    // The corners drawn then serve all later files.
    if (!region_defined) {
      if (dg_window_open())
        gs_plot(m.xmaxdat, m.ymaxdat, m.data, m.x_axis, m.y_axis, 1, 1, m.xnumdat, m.ynumdat,
                c.title, c.xlabel, c.ylabel, c.zlabel, status);
      // Over the whole of the summed image just drawn.
      VsoDataSet whole = m;
      whole.xstrelm = whole.ystrelm = 1;
      whole.xendelm = m.xnumdat;
      whole.yendelm = m.ynumdat;
      vso_inp_projection(whole, {}, x_corners, y_corners, status);
      // Leaving the region input ends the whole command, since there is nothing to project onto.
      if (status != st_good_value) break;
      try {
        // One element for each possible bin: xmaxdat is also the limit on bins handed to the
        // projection.
        weights.assign(static_cast<std::size_t>(c.xmaxdat), 0.0f);
        variance_sums.assign(static_cast<std::size_t>(c.xmaxdat), 0.0f);
      } catch (const std::bad_alloc&) {
        st_set(vso_no_memory, position, status);
        break;
      }
      for (int i = 1; i <= c.xmaxdat; ++i) c.x_axis[i - 1] = static_cast<float>(i) - 0.5f;
      // The clock starts after the region is drawn, so the time the user takes over it is not
      // counted.
      io_times(start_elapsed, start_cpu, status);
      region_defined = true;
    }
    // The variance sums of each file start from zero.
    const bool variances = c.variances_exist && c.variances != nullptr && m.variances != nullptr;
    std::fill(variance_sums.begin(), variance_sums.end(), 0.0f);
    std::fill(row, row + c.xmaxdat, 0.0f);
    // The mean of the two pixel sizes: 1.0e-4 and 2.0e-4 m give bins of 1.5e-4 m. The same value
    // is saved as the pixel size of the output scan.
    const float bin_width = (c.x_pixel_size + c.y_pixel_size) * 0.5f;
    bool truncated = false;
    // Fills the row of the result directly. The value left in bins by the last projection becomes
    // the width of the final data set.
    ma_projection(m.xmaxdat, m.ymaxdat, 1, 1, m.xnumdat, m.ynumdat, m.data, m.variances,
                  c.x_pixel_size, c.y_pixel_size, x_corners, y_corners, 0, variances, bin_width,
                  c.xmaxdat, truncated, bins, c.x_axis, row, variance_sums.data(),
                  weights.data(), status);
    if (status != st_good_value) break;
    if (variances)
      std::copy(variance_sums.begin(), variance_sums.end(),
                c.variances + static_cast<std::size_t>(k - 1) * c.xmaxdat);
    if (dg_window_open())
      gs_xysgraph(c.xmaxdat, 1, bins, c.x_axis, row, name, c.xlabel, "Intensity", status);
    const std::string output = vso_fs_output_name(s, name, kept.extension);
    io_write("INFO: Saving projection to file:", status);
    io_write(output, status);
    std::string used = output;
    int retstat = 0;
    // Nobody may be there to acknowledge a warning while the scans are saved; this holds until the
    // end of the pass.
    const GsUnattended unattended;
    // The row is handed over where it lies, as a data set one line high and bins elements wide.
    fio_gui_out(output, "ZELOPIN", true,
                {.xmaxdat = c.xmaxdat, .ymaxdat = 1, .xendelm = bins, .yendelm = 1,
                 .x_axis = c.x_axis, .y_axis = c.y_axis, .data = row,
                 .variances = variances
                                  ? c.variances + static_cast<std::size_t>(k - 1) * c.xmaxdat
                                  : nullptr,
                 .title = c.title, .xlabel = c.xlabel, .ylabel = c.ylabel, .zlabel = c.zlabel,
                 .x_pixel_size = bin_width, .y_pixel_size = c.y_pixel_size},
                used, retstat, status);
  }
  run.finish(status);
  if (status != st_good_value) {
    // Rows of the data were overwritten part-way: no data set stands there.
    c.defined = false;
    return;
  }
  // Without a region no file was projected and the clock was never started.
  if (region_defined) {
    float end_elapsed = 0.0f, end_cpu = 0.0f;
    io_times(end_elapsed, end_cpu, status);
    timing_lines(end_elapsed - start_elapsed, m, nfiles, status);
  }
  // Image k is centred at k - 0.5, so image 3 lies at 2.5.
  for (int k = 1; k <= nfiles; ++k) c.y_axis[k - 1] = static_cast<float>(k) - 0.5f;
  c.ylabel = "Image Number";
  // With no file projected bins is still 0; one column of zeros then keeps the region from 1 to 1
  // valid.
  c.xnumdat = std::max(bins, 1);
  c.ynumdat = nfiles;
  c.xstrelm = 1;
  c.ystrelm = 1;
  c.xendelm = c.xnumdat;
  c.yendelm = nfiles;
  c.title = vso_fs_result_title(s, run.used(), status);
  c.defined = true;
  fio_propose_series_output(s.first_file, s.last_file, c.title);
}
