// The projection scan and its two control forms.
#include "diffraction/saxs/projection_scan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "diffraction/diffraction_kept.h"
#include "diffraction/geometry/geometry_form.h"
#include "services/geometry_record.h"
#include "diffraction/saxs/gisaxs_kernel.h"
#include "display/projection_input.h"
#include "gui/form_rows.h"
#include "gui/forms.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

using ProjectionKept = VsoDiffractionKept::ProjectionKept;

// Turns a rectangle drawn on the current image into a one-row scan in the memory set. Control
// passes from the region input through the geometry, control and bin size forms to the kernel,
// each step able to end the run. The forms come in this order because the default bin size depends
// on the accepted geometry and scan type. The kernel works on local arrays, and the memory set is
// written only after it succeeds. Geometry and control choices accepted before a later cancel stay
// changed.
constexpr const char* position = "Subroutine VSO_GUI_PROJECTION V0.7";
constexpr std::size_t title_length = 80;

// The texts that differ between scan types: the ending of the title, the axis label, and the
// prompt and help of the bin size row.
struct ScanText {
  const char* suffix;
  const char* xlabel;
  const char* bin_prompt;
  const char* bin_help;
};
// Indexed directly by the scan type, so the order must match the kernel's numbering 0 to 3.
constexpr ScanText scan_texts[4] = {
    {": Distance Projection", "Distance (mm)", "SIZE OF OUTPUT BINS (microns)",
     "Enter size of output pixels in microns for a radial distance scan"},
    {": 2-theta Projection", "2-Theta Angle (Degrees)", "SIZE OF OUTPUT BINS (degrees)",
     "Enter size of output pixels in degrees for a 2-theta scan"},
    {": Q-Space Projection", "Q (Inverse Nanometres)", "SIZE OF OUTPUT BINS (Inverse nanometres)",
     "Enter size of output pixels in inverse nanometres for a Q-space scan  "},
    {": D-Spacings Projection", "D-spacing (Angstroms)", "SIZE OF OUTPUT BINS (Angstroms)",
     "Enter size of output pixels in Angstroms for a D-spacings scan        "},
};

// Form 1: scan type, summation, geometrical correction, maximum D-spacing.
// False after "CANCEL".
bool control_form(ProjectionKept& kept, int& status) {
  static const std::string title[2] = {"PROJECTION 1-D SCAN", "CONTROL FORM"};
  static const std::string help[3] = {"PROJECTION RE-BINNING CONTROL FORM", "",
                                      "(under development)"};
  std::array<GsFormRow, 4> rows = {
      gs_integer_row("SCAN TYPE", "SCAN TYPE (D, RADIAL, 2-THETA, Q-SPACE)",
                     "Select type of output 1-D scan: \"RADIAL\", \"2-THETA\", D, or \"Q-SPACE\"",
                     true, 0, 3, kept.scan_type, gs_form_scan_type),
      gs_logical_row("SUMMATION", "OUTPUT SUMMATION (NO NORMALISATION)",
                     "\"YES\" to output summation (approx), of projected region, \"NO\" to norma",
                     kept.summation),
      gs_logical_row("GEOM. CORR.", "CORRECT FOR GEOMETRICAL 1/Cos**3(o) EFFECT",
                     "\"YES\" to applied intensity correction to flat plate geometry",
                     kept.geometrical_correction),
      gs_real_row("MAX. D-SPACING", "MAXIMUM FOR D-SPACINGS SCANS (ANGSTROMS)",
                  "Enter maximum of range for calculation of D-spacing scans (Angstroms) ", true,
                  1.0f, 10000.0f, kept.maximum_d)};
  // The logical rows are marked limited too.
  for (GsFormRow& r : rows) r.range = true;
  int result = 0;
  gs_form_rows(title, help, rows, result, status);
  // Both a failure and a cancel return false; the caller tells them apart by the status. The kept
  // values are untouched in either case.
  if (status != st_good_value || result == -1) return false;
  // The scan type later indexes the text table, so it is held to 0..3 whatever the form returns.
  kept.scan_type = std::clamp(rows[0].integer_value, 0, 3);
  kept.summation = rows[1].logical_value;
  kept.geometrical_correction = rows[2].logical_value;
  kept.maximum_d = rows[3].real_value;
  return true;
}

// Form 2: bin size (microns for a radial scan) and number of bins.
bool bin_form(int scan_type, int xmaxdat, float& bin_size, int& num_bins, int& status) {
  static const std::string title[2] = {"OUTPUT BIN SIZE", "CONTROL FORM"};
  static const std::string help[3] = {"OUTPUT BIN SIZE CONTROL FORM", "",
                                      "(under development)"};
  const ScanText& text = scan_texts[scan_type];
  // A radial bin is held in metres but shown in microns: 0.0001 m appears as 100. The other scan
  // types are shown in their own units.
  std::array<GsFormRow, 2> rows = {
      gs_real_row("BIN SIZE", text.bin_prompt, text.bin_help, true, 1.0e-5f, 10000.0f,
                  scan_type == 0 ? bin_size * 1.0e6f : bin_size),
      gs_integer_row("NO. BINS", "NUMBER OF OUTPUT SCAN BINS",
                     "Enter number of binsin output scan", true, 2, xmaxdat, num_bins)};
  int result = 0;
  gs_form_rows(title, help, rows, result, status);
  if (status != st_good_value || result == -1) return false;
  // Undoes the scaling used for display, so 100 microns returns to the kernel as 0.0001 m.
  bin_size = scan_type == 0 ? rows[0].real_value / 1.0e6f : rows[0].real_value;
  num_bins = rows[1].integer_value;
  return true;
}

}  // namespace

void vso_gui_projection(bool use_mask, VsoGeometry& geometry, VsoDataSet& current,
                        VsoDataSet& memory, int& status) {
  VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  if (memory.data == nullptr || memory.x_axis == nullptr) {
    io_write("WARNING: The memory arrays do not exist: no room for the scan", status);
    return;
  }
  auto& kept = vso_diffraction_kept().projection;
  int key_result = 0;
  // The settings keys are read over the values kept in the program, so a setting changed elsewhere
  // takes effect here.
  io_inq_ikeyvalue("SCAN_TYPE", kept.scan_type, key_result, status);
  io_inq_rkeyvalue("MAXIMUM_D", kept.maximum_d, key_result, status);
  io_inq_lkeyvalue("SCAN_SUMMATION", kept.summation, key_result, status);
  io_inq_lkeyvalue("GEOMETRICAL_CORRECTION", kept.geometrical_correction, key_result, status);
  // A key from elsewhere may hold a type this scan does not know.
  if (kept.scan_type < 0 || kept.scan_type > 3) kept.scan_type = 2;

  float region_x[6] = {}, region_y[6] = {};
  vso_inp_projection(c,
                     {.mask_shown = use_mask,
                      .centre_given = true,
                      .x_centre = geometry.x_beam,
                      .y_centre = geometry.y_beam},
                     region_x, region_y, status);
  if (status != st_good_value) return;

  // The geometry form changes the record only once it is accepted; the
  // data's pixel sizes are the record's. The rectangle was drawn through
  // the centre held before the form: it moves with a centre corrected there.
  geometry.x_pixel_size = c.x_pixel_size;
  geometry.y_pixel_size = c.y_pixel_size;
  // The old centre must be saved before the form runs, since the form writes to the same record.
  const float drawn_x = geometry.x_beam, drawn_y = geometry.y_beam;
  vso_gui_geometry(geometry, status);
  if (status != st_good_value) return;
  // Shifts the five corners, the closing one included, without turning or resizing the rectangle:
  // a centre moved from 512 to 514.5 adds 2.5 to each x.
  for (int k = 0; k < 5; ++k) {
    region_x[k] += geometry.x_beam - drawn_x;
    region_y[k] += geometry.y_beam - drawn_y;
  }
  c.x_pixel_size = geometry.x_pixel_size;
  c.y_pixel_size = geometry.y_pixel_size;
  const float x_size = c.x_pixel_size, y_size = c.y_pixel_size;
  const float distance = geometry.distance, lambda = geometry.wavelength;
  const float x_beam = geometry.x_beam, y_beam = geometry.y_beam;
  const float sample_distance = distance, wavelength = lambda;
  const float tilt_rotation = geometry.tilt_rotation, tilt_angle = geometry.tilt_angle;
  // Written as a negated comparison so that a NaN pixel size is refused as well as zero and
  // negative ones.
  if (!(x_size > 0.0f)) return st_set(vso_bad_xreal, position, status);
  if (!(y_size > 0.0f)) return st_set(vso_bad_yreal, position, status);

  // False with a good status means a cancel, which is turned into the escape status so that the
  // caller does not treat the memory as a new scan.
  if (!control_form(kept, status)) {
    if (status == st_good_value) status = st_escape_value;
    return;
  }
  // Stored as soon as the control form is accepted, so a cancel in the bin size form does not undo
  // these choices.
  io_set_ikeyvalue("SCAN_TYPE", kept.scan_type, key_result, status);
  io_set_rkeyvalue("MAXIMUM_D", kept.maximum_d, key_result, status);
  io_set_lkeyvalue("SCAN_SUMMATION", kept.summation, key_result, status);
  io_set_lkeyvalue("GEOMETRICAL_CORRECTION", kept.geometrical_correction, key_result, status);

  // Defaults: about one bin per pixel along the line, an even number, so
  // that the beam centre falls on a bin boundary in the middle.
  const double lx = (static_cast<double>(region_x[1]) - region_x[0]) * x_size;
  const double ly = (static_cast<double>(region_y[1]) - region_y[0]) * y_size;
  // Each side is scaled by its own pixel size first, so the length is in metres even when pixels
  // are not square.
  const double length = std::hypot(lx, ly);
  const float p = (x_size + y_size) / 2.0f;
  const double ratio = length / p;
  // The limit is applied before the conversion because a double too large for an int has no
  // defined result. A ratio that is not finite counts as 0 and leads to the minimum number of
  // bins.
  const int m = std::isfinite(ratio) ? static_cast<int>(std::min(ratio, 1.0e9)) : 0;
  // Ratios of 1000.4 and 1001.4 both give 1002 bins, provided xmaxdat allows as many.
  int num_bins = std::min(m % 2 == 0 ? m + 2 : m + 1, c.xmaxdat);
  // Raises the default to the form's lower limit of 2, without exceeding xmaxdat.
  num_bins = std::max(num_bins, std::min(2, c.xmaxdat));
  float bin_size = p;
  switch (kept.scan_type) {
    case 1:
      // The angle one mean pixel covers next to the beam centre: 0.0001 m at 0.1 m is about 0.001
      // radians, or 0.057 degrees.
      bin_size = std::atan2(p, distance) * 180.0f / vso_pi;
      break;
    case 2:
      // Q = 4 pi sin(theta) / lambda, with theta half the scattering angle and the wavelength
      // changed from metres to nanometres. For a pixel of 0.0001 m at 0.1 m and a wavelength of
      // 1e-10 m this gives about 0.063 inverse nanometres.
      bin_size = 12.56637f / (lambda * 1.0e9f) * std::sin(std::atan2(p, distance) / 2.0f);
      break;
    case 3:
      // Here the width follows from the range instead of the pixel: 100 Angstroms over 500 bins
      // gives 0.2.
      bin_size = kept.maximum_d / static_cast<float>(num_bins);
      break;
    default:
      break;
  }
  // The two rows are independent: changing the number of bins does not recalculate the bin size,
  // so it changes the range covered.
  if (!bin_form(kept.scan_type, c.xmaxdat, bin_size, num_bins, status)) {
    if (status == st_good_value) status = st_escape_value;
    return;
  }

  // The scan is made aside and copied into the memory only when complete.
  const auto nb = static_cast<std::size_t>(num_bins);
  std::vector<float> axis, values, variances, work;
  try {
    axis.assign(nb, 0.0f);
    values.assign(nb, 0.0f);
    variances.assign(nb, 0.0f);
    work.assign(nb, 0.0f);
  } catch (const std::bad_alloc&) {
    return st_set(vso_no_memory, position, status);
  }
  int scratch = 0;
  // Variances need both a source in the current data and an array in the memory to receive them.
  const bool with_variances = c.variances_exist && memory.variances != nullptr;
  vso_cal_gisaxs(use_mask, kept.scan_type, x_beam, y_beam, sample_distance, wavelength,
                 tilt_rotation, tilt_angle, kept.geometrical_correction, c.xmaxdat, c.ymaxdat,
                 c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.data, c.mask, x_size, y_size,
                 region_x, region_y, 0, with_variances, bin_size, c.xmaxdat, num_bins, scratch,
                 axis.data(), values.data(), variances.data(), work.data(), status);
  if (status != st_good_value) return;
  // The kernel returns means, so multiplying by the width approximates a sum across the line.
  // Variances scale with its square: for a width of 20, a mean of 5 becomes 100 and a variance of
  // 2 becomes 800.
  if (kept.summation) {
    // The width of the rectangle in pixels, across the line.
    const double w = std::hypot(static_cast<double>(region_x[2]) - region_x[1],
                                static_cast<double>(region_y[2]) - region_y[1]);
    for (std::size_t k = 0; k < nb; ++k) {
      values[k] = static_cast<float>(values[k] * w);
      variances[k] = static_cast<float>(variances[k] * w * w);
    }
  }
  std::copy(values.begin(), values.end(), memory.data);
  std::copy(axis.begin(), axis.end(), memory.x_axis);
  if (with_variances) std::copy(variances.begin(), variances.end(), memory.variances);
  const ScanText& text = scan_texts[kept.scan_type];
  std::string title = used_text(c.title) + text.suffix;
  // The limit applies to the joined text, so a long data title can lose part or all of the scan
  // suffix.
  if (title.size() > title_length) title.resize(title_length);
  memory.title = title;
  memory.xlabel = text.xlabel;
  // Size and region are both reset to the new scan; limits left from earlier memory contents could
  // lie outside its single row.
  memory.xnumdat = num_bins;
  memory.ynumdat = 1;
  memory.xstrelm = 1;
  memory.ystrelm = 1;
  memory.xendelm = num_bins;
  memory.yendelm = 1;
  memory.defined = true;
}
