// INTEGRATE of a file series: every image corrected, re-binned to a 1-D
// scan with the geometry and integration choices made once, drawn, saved
// when asked, and stacked as one row of a 2-D result.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "services/geometry_record.h"
#include "diffraction/integration/cake_kernel.h"
#include "diffraction/integration/integrate.h"
#include "diffraction/integration/scan_request.h"
#include "display/display_commands.h"
#include "io_menus/gui_image_io.h"
#include "graphics/devices.h"
#include "graphics/workstations.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "maths/region_arithmetic.h"
#include "plot/background.h"
#include "plot/graphs.h"
#include "plot/page_control.h"
#include "series/file_series.h"
#include "series/series_commands.h"
#include "series/series_corrections.h"
#include "series/series_integration.h"
#include "series/series_kept.h"
#include "services/file_names.h"
#include "services/memory.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {


// What the command keeps between its uses within a run.
using FsIntegrateKept = VsoSeriesKept::IntegrateKept;
FsIntegrateKept& vso_fsi_kept() { return vso_series_kept().integrate; }

const char* const scan_labels[4] = {"Radial Distance (mm)", "2-Theta Angle (Degrees)",
                                    "Q (Inverse Nanometres)", "D-spacing (Angstroms)"};

void warn(const char* line, int& status) {
  const std::string lines[1] = {line};
  gs_fwarning(lines, status);
}

void show(std::initializer_list<std::string> lines, int& status) {
  const std::vector<std::string> text(lines);
  gs_fprompt(text, status);
  gs_update(status);
}


// Asks the system to start reading a regular file into its cache, so that
// the coming read of it overlaps the integration of the image before. The
// file is not read here: its data, header and messages come from the
// ordinary input in their turn (that input keeps state of the run and
// reads through shared units, so it stays on this thread).
void read_ahead(const std::string& name) {
  struct stat info {};
  if (name.empty() || stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
  close(fd);
}

// The mask and region every file is integrated with, set on the corrected
// first image (the memory's copy when it was re-binned).
void mask_and_region(bool spatial, VsoDataSet& current, VsoDataSet& memory, int& status) {
  io_write("INFO: The \"MASK\" menu allows you to mask out bad pixels and regions,", status);
  io_write("      and to zoom in on a sub-region, if required.", status);
  const std::string page[7] = {"THE MASKING MENU WILL NOW", "APPEAR. YOU CAN ZOOM IN ON A",
                               "SUB-REGION AND MASK BAD DATA.", "", "CLICK EXIT WHEN FINISHED",
                               "", ""};
  gs_pprompt(page, status);
  gs_update(status);
  if (dg_window_open()) io_sleep(2.0f, status);
  if (!spatial) return vso_mask(true, current, memory, status);
  VsoDataSet view = current;
  view.data = memory.data;
  view.x_axis = memory.x_axis;
  view.y_axis = memory.y_axis;
  view.variances = nullptr;
  view.variances_exist = false;
  vso_mask(true, view, memory, status);
  current.xstrelm = view.xstrelm;
  current.ystrelm = view.ystrelm;
  current.xendelm = view.xendelm;
  current.yendelm = view.yendelm;
}

// "SAVE EACH INTEGRATED SCAN TO FILE", the format and the extension. False
// when the command is to end; the status is then good.
bool output_choice(VsoScanChoices& kept, const VsoSeriesDefinition& series, int& status) {
  int key_result = 0;
  vso_fs_clear(status);
  io_inq_lkeyvalue("FS_INT_SAVE_1D", kept.save, key_result, status);
  const std::string save_help[2] = {"\"YES\", to save scans in output files",
                                    "Click \"YES\" or \"NO\""};
  const std::string yes_no[1] = {"Enter \"YES\" or \"NO\""};
  gs_inpl(true, false, true, true, "SAVE EACH INTEGRATED SCAN TO FILE", save_help, yes_no,
          kept.save, status);
  if (status == st_good_value) io_set_lkeyvalue("FS_INT_SAVE_1D", kept.save, key_result, status);
  if (status == st_good_value && kept.save) {
    fio_inp_output(kept.format, status);
    int length = 0;
    std::string value;
    io_inq_keyvalue("FS_INT_SAVE_EXT", length, value, key_result, status);
    if (key_result == 0 && length > 0) kept.extension = value.substr(0, length);
    const std::string help[1] = {"Choose file extension for output files for 1-D scans"};
    const std::string errors[1] = {"Enter short character string"};
    gs_inpc(true, "1-D SCAN OUTPUT FILE EXTENSION", help, errors, 11, kept.extension, status);
    if (status == st_good_value) {
      kept.extension = used_text(kept.extension).substr(0, 80);
      io_set_keyvalue("FS_INT_SAVE_EXT", static_cast<int>(kept.extension.size()),
                      kept.extension, key_result, status);
    }
  }
  if (status == st_escape_value) {
    st_def_system(status);
    return false;
  }
  if (status != st_good_value) {
    st_def_system(status);
    warn("PROBLEM IN FORM INPUT", status);
    return false;
  }
  // Scans written over images of the series, or over each other, would
  // destroy what the run is for.
  return !kept.save || !vso_fs_outputs_collide(series, kept.extension, status);
}

// Scan axis value of bin i (1-based) in the units of its label.
float axis_value(int scan_type, int i, float step, float start) {
  const float centre = (static_cast<float>(i) - 0.5f) * step;
  switch (scan_type) {
    case 0:
      return centre * 1000.0f;
    case 1:
      return (centre + start) * 180.0f / vso_pi;
    default:
      return centre + start;
  }
}

}  // namespace

int vso_fs_integrate_files(const VsoSeriesDefinition& s, const VsoSeriesCorrections& corrections,
                           const VsoScanChoices& scan, VsoDataSet& c, VsoDataSet& memory,
                           std::vector<float>& result, std::vector<float>& axis, int& status) {
  std::vector<bool> made;
  return vso_fs_integrate_files(s, corrections, scan, c, memory, result, axis, made, status);
}

int vso_fs_integrate_files(const VsoSeriesDefinition& s, const VsoSeriesCorrections& corrections,
                           const VsoScanChoices& scan, VsoDataSet& c, VsoDataSet& memory,
                           std::vector<float>& result, std::vector<float>& axis,
                           std::vector<bool>& made, int& status) {
  made.assign(static_cast<std::size_t>(std::max(vso_fs_count(s), 0)), false);
  if (status != st_good_value) return 0;
  const int nfiles = vso_fs_count(s), bins = scan.bins;
  const int nx = corrections.xnumdat, ny = corrections.ynumdat;
  const bool spatial = corrections.spatial;
  const VsoGeometry& g = scan.geometry;
  const std::string label = scan_labels[scan.scan_type];
  std::vector<float> work;
  try {
    work.assign(static_cast<std::size_t>(bins), 0.0f);
  } catch (const std::bad_alloc&) {
    warn("INTEGRATION WORK ARRAY: MEMORY ALLOCATION FAILED", status);
    return 0;
  }
  float azimuth_width = 0.0f, step = 0.0f, start = 0.0f;
  // Each image is integrated over the whole circle out to the outer limit.
  VsoScanRequest request;
  request.scan_type = scan.scan_type;
  request.maximum_d = scan.maximum_d;
  request.start_azimuth = 0.0f;
  request.end_azimuth = 360.0f;
  request.outer_limit = scan.outer_limit;
  request.num_radial = bins;
  request.conserve_intensity = scan.conserve_intensity;
  request.polarisation = scan.polarisation;
  request.polarisation_factor = scan.polarisation_factor;
  request.lorentz_type = scan.correction_type;
  bool axis_made = false;
  int scans = 0;
  VsoSeriesRun run(s, status);
  run.first_input(status);
  for (int k = 1; k <= nfiles && status == st_good_value; ++k) {
    const std::string name = run.name(k - 1, status);
    float* row = result.data() + static_cast<std::size_t>(k - 1) * bins;
    if (!run.going()) {
      std::fill(row, row + bins, 0.0f);
      continue;
    }
    if (k >= 2) {
      show({"INPUTTING FILE:", name.substr(0, 80)}, status);
      c.defined = false;
      // The corrections and the mask are made for the first image's size;
      // a member the run skipped contributes nothing, whatever the reader
      // left in the arrays.
      const bool read = run.read(k - 1, c, nx, ny, status);
      if (status != st_good_value) break;
      c.defined = read && c.xnumdat == nx && c.ynumdat == ny;
      if (c.defined) {
        vso_fs_correct(corrections, c, memory, status);
        if (status != st_good_value) break;
      }
    }
    if (k < nfiles) {
      int named = st_good_value;
      read_ahead(run.name(k, named));
    }
    if (!c.defined) {
      std::fill(row, row + bins, 0.0f);
      continue;
    }
    show({"INTEGRATING DATA"}, status);
    io_write("INFO: Integrating data", status);
    VsoScanAxes axes;
    {
      // The kernel's own lines (rows treated, polarisation) are the same for
      // every member: the first file's stand for the series.
      io_kept_output said;
      {
        const io_keep_output keep(said);
        // The member's region and mask over its corrected values.
        VsoDataSet input = c;
        if (spatial) input.data = memory.data;
        vso_cal2_cake(g, request, input, bins, 1, bins, 1, axes, work.data(), row, status);
      }
      if (scans == 0 || status != st_good_value) io_put_kept_work(said, status != st_good_value);
    }
    if (status != st_good_value) break;
    ++scans;
    made[static_cast<std::size_t>(k - 1)] = true;
    azimuth_width = axes.azimuth_bin_width;
    step = axes.scan_bin_width;
    start = axes.scan_start;
    if (!axis_made) {
      for (int i = 1; i <= bins; ++i) axis[i - 1] = axis_value(scan.scan_type, i, step, start);
      axis_made = true;
    }
    c.xlabel = label;
    c.zlabel = "Intensity";
    if (dg_window_open())
      gs_xysgraph(bins, 1, bins, axis.data(), row, name, label, "Intensity", status);
    if (!scan.save) continue;
    const std::string output = vso_fs_output_name(s, name, scan.extension);
    io_write("INFO: Saving 1-D scan to file:", status);
    io_write(output, status);
    std::string used = output;
    int retstat = 0;
    // The variance arrays hold the image's, not the scan's: none are written.
    const GsUnattended unattended;
    fio_gui_out(output, scan.format, true,
                {.xmaxdat = bins, .ymaxdat = 1, .xendelm = bins, .yendelm = 1,
                 .x_axis = axis.data(), .y_axis = c.y_axis, .data = row, .title = c.title,
                 .xlabel = label, .ylabel = c.ylabel, .zlabel = "Intensity",
                 .x_pixel_size = step, .y_pixel_size = azimuth_width},
                used, retstat, status);
  }
  run.finish(status);
  char line[64];
  std::snprintf(line, sizeof line, "INFO: Number of scans made = %6d", scans);
  io_write(line, status);
  return scans;
}

void vso_fsintegrate(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_FSINTEGRATE V0.9";
  VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  FsIntegrateKept& kept = vso_fsi_kept();
  VsoScanChoices& scan = kept.scan;
  vso_geometry_load(scan.geometry, status);

  VsoSeriesDefinition& s = kept.series;
  // Each file is a row of the result: more than the arrays hold would be
  // lost only after every file had been integrated.
  const int nfiles = vso_def_fs_rows(s, c, status);
  if (nfiles == 0) return;
  const int nx = c.xnumdat, ny = c.ynumdat;

  VsoSeriesCorrections corrections;
  if (!vso_fs_prepare_corrections(corrections, c, memory, status)) return;
  mask_and_region(corrections.spatial, c, memory, status);
  if (status != st_good_value) return;

  // The integration choices, edited as a copy: a cancel keeps the kept ones.
  int key_result = 0;
  io_inq_ikeyvalue("SCAN_TYPE", scan.scan_type, key_result, status);
  io_inq_rkeyvalue("MAXIMUM_D", scan.maximum_d, key_result, status);
  VsoScanChoices edited = scan;
  VsoGeometry& e = edited.geometry;
  e.x_pixel_size = c.x_pixel_size;
  e.y_pixel_size = c.y_pixel_size;
  float maximum_two_theta = 0.0f, bin_width = 0.0f, maximum_q = 0.0f;
  bool geometrical = edited.correction_type == 1;
  vso_inq_integrate(c.xmaxdat, c.ymaxdat, nx, ny, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                    e.x_pixel_size, e.y_pixel_size, e.distance, e.wavelength, e.x_beam,
                    e.y_beam, e.tilt_rotation, e.tilt_angle, edited.outer_limit,
                    edited.scan_type, edited.maximum_d,
                    edited.conserve_intensity, edited.polarisation, edited.polarisation_factor,
                    geometrical, maximum_two_theta, edited.bins, edited.correction_type,
                    bin_width, maximum_q, status);
  if (status == st_escape_value) {
    st_def_system(status);
    return;
  }
  if (status != st_good_value) return;
  scan = edited;
  const VsoGeometry& g = scan.geometry;
  io_set_ikeyvalue("SCAN_TYPE", scan.scan_type, key_result, status);
  io_set_rkeyvalue("MAXIMUM_D", scan.maximum_d, key_result, status);
  // The transform divides by both lengths: without them there are no scans.
  if (!vso_geometry_check(g, status)) return;
  if (scan.scan_type == 3) {
    const double half_angle = 0.5 * std::atan2(double(scan.outer_limit), double(g.distance));
    const double outer_d = double(g.wavelength) * 1.0e10 / (2.0 * std::sin(half_angle));
    if (!(outer_d < double(scan.maximum_d))) {
      const std::string lines[2] = {"! MAXIMUM D-SPACING MUST BE GREATER THAN",
                                    "THE D-SPACING AT THE OUTER LIMIT !"};
      return gs_fwarning(lines, status);
    }
  }
  if (!output_choice(scan, s, status)) return;

  const int bins = scan.bins;
  std::vector<float> result, axis;
  try {
    result.assign(static_cast<std::size_t>(bins) * static_cast<std::size_t>(nfiles), 0.0f);
    axis.assign(static_cast<std::size_t>(bins), 0.0f);
  } catch (const std::bad_alloc&) {
    return warn("OUTPUT SCANS WORK ARRAY: MEMORY ALLOCATION FAILED", status);
  }
  vso_fs_clear(status);
  show({"AUTOMATIC SEQUENCE INPUT STARTED"}, status);
  std::vector<bool> made;
  const int scans =
      vso_fs_integrate_files(s, corrections, scan, c, memory, result, axis, made, status);
  if (status != st_good_value) return;

  ma_rcopy(bins, nfiles, result.data(), 1, 1, bins, nfiles, c.xmaxdat, c.ymaxdat, c.data, status);
  if (status != st_good_value) {
    c.defined = false;
    return;
  }
  std::copy(axis.begin(), axis.end(), c.x_axis);
  for (int k = 1; k <= nfiles; ++k) c.y_axis[k - 1] = static_cast<float>(k) - 0.5f;
  // The variances left are an image's: they do not describe the scans.
  if (c.variances_exist && c.variances != nullptr)
    ma_rvalue(c.xmaxdat, c.ymaxdat, 1, 1, bins, nfiles, 0.0f, c.variances, status);
  c.xlabel = scan_labels[scan.scan_type];
  c.ylabel = "Scan Number";
  c.zlabel = "Intensity";
  c.xstrelm = 1;
  c.ystrelm = 1;
  c.xendelm = bins;
  c.yendelm = nfiles;
  c.xnumdat = bins;
  c.ynumdat = nfiles;
  // The row of a member that was not input holds no scan: it is masked off,
  // so that it is not taken for a dark image.
  if (c.mask != nullptr)
    for (int k = 1; k <= nfiles; ++k)
      std::fill_n(c.mask + static_cast<std::size_t>(k - 1) * c.xmaxdat, bins,
                  !made[static_cast<std::size_t>(k - 1)]);
  c.title = vso_fs_result_title(s, scans, status);
  c.defined = true;
  fio_propose_series_output(s.first_file, s.last_file, c.title);
  vso_geometry_store_all(g, status);
  c.x_pixel_size = g.x_pixel_size;
  c.y_pixel_size = g.y_pixel_size;
}
