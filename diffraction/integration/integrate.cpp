// INTEGRATE and its control form.
#include "diffraction/integration/integrate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "diffraction/diffraction_kept.h"
#include "diffraction/geometry/geometry_form.h"
#include "services/geometry_record.h"
#include "diffraction/integration/cake_kernel.h"
#include "graphics/devices.h"
#include "graphics/workstations.h"
#include "gui/form_rows.h"
#include "gui/forms.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "plot/graphs.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

constexpr int form_scan_type = 9;  // the form's scan-type choice

const std::string control_title[2] = {"CONTROL OF RADIAL, 2-THETA, OR Q",
                                      "SCAN RE-BINNING PARAMETERS"};

const std::string control_help[] = {
    "------------------------------------------------",
    "          INTEGRATE Command Form Help",
    "------------------------------------------------",
    "",
    "The 2-D data is integrated around the azimuth",
    "to a 1-D scan: an equal angle 2-theta scan, an",
    "equal radial distance scan or an equal Q-range",
    "scan. Non-orthogonality of the detector and the",
    "polarisation are accounted for; the beam centre",
    "and the tilt normally come from a previous",
    "\"TILT\".",
    "",
    "\"2-THETA\": an equal angle scan, like that of a",
    "powder diffractometer, in degrees.",
    "\"RADIAL\": an equal radial distance scan in",
    "millimetres.",
    "",
    "\"CONSERVE INT.\": \"NO\" normalises the output by",
    "the number of contributing pixels (right for",
    "2-theta and Q scans); \"YES\" conserves the",
    "integrated intensity.",
    "",
    "\"POLARISATION\": applies the polarisation",
    "correction, with \"FACTOR\" defined as",
    "(I_h - I_v) / (I_h + I_v), horizontal normally",
    "being the X direction of the image.",
    "",
    "\"GEOMETRY COR.\": \"YES\" corrects the scan of a",
    "flat detector to the equivalent of a 2-theta or",
    "Q scan (the change of distance and obliqueness",
    "of a flat plate against a detector on a 2-theta",
    "arm); \"CONSERVE INT.\" should then be \"NO\".",
    "",
    "\"MAX ANGLE\": the maximum angle of the output",
    "scan in degrees.",
    "",
    "\"SCAN BINS\": may be raised up to the first",
    "dimension of the program arrays; larger values",
    "over-sample the profile.",
    "",
    "END OF HELP TEXT",
};

using IntegrateKept = VsoDiffractionKept::IntegrateKept;
// Hands out the one shared set of answers by reference, so whatever vso_integrate assigns to it
// becomes the default of the next INTEGRATE.
IntegrateKept& vso_integrate_kept() { return vso_diffraction_kept().integrate; }

struct ScanText {
  const char* suffix;
  const char* xlabel;
};
// Indexed directly by the scan type, so the order has to match the codes used in vso_integrate: 0
// radial, 1 2-theta, 2 Q, 3 D-spacing. The units in the labels are those the axis loop there
// produces.
constexpr ScanText scan_texts[4] = {
    {": Radial Scan", "Radial Distance (mm)"},
    {": 2-theta Scan", "2-Theta Angle (Degrees)"},
    {": Q-Space Scan", "Q (Inverse Nanometres)"},
    {": D-Spacing Scan", "D-spacing (Angstroms)"},
};

}  // namespace

// Runs two forms in a fixed order, because the proposals of the second are worked out from the
// geometry confirmed in the first. The outer limit, bin count, maximum angle and correction flag
// are overwritten with proposals before the second form appears, so a cancel there does not
// restore them. A caller that must keep its old values passes copies, as vso_integrate does.
void vso_inq_integrate(int xmaxdat, int ymaxdat, int, int, int xstrelm, int ystrelm,
                       int xendelm, int yendelm, float& x_pixel_size, float& y_pixel_size,
                       float& sample_distance, float& wavelength, float& x_beam, float& y_beam,
                       float& tilt_rotation, float& tilt_angle, float& outer_limit,
                       int& scan_type, float& maximum_d, bool& conserve_intensity,
                       bool& polarisation, float& polarisation_factor,
                       bool& geometrical_correction, float& maximum_two_theta, int& num_bins,
                       int& correction_type, float&, float&, int& status) {
  static constexpr const char* position = "Subroutine VSO_INQ_INTEGRATE V0.6";
  if (st_bad(position, status)) return;
  // xmaxdat is also the ceiling for the number of bins, both in the proposal and in the form row,
  // so it has to be at least 1 before going on.
  if (xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  vso_gui_geometry(x_pixel_size, y_pixel_size, sample_distance, wavelength, x_beam, y_beam,
                   tilt_rotation, tilt_angle, status);
  // Leaves before any proposal is made; the status of the geometry form, whatever it is, goes to
  // the caller unchanged.
  if (status != st_good_value) return;

  // The two arrays are read in pairs and give the four corners of the region. The point of a
  // rectangle farthest from a given point is a corner, wherever the beam centre lies, so these
  // four are enough.
  const int corner_x[4] = {xstrelm, xendelm, xstrelm, xendelm};
  const int corner_y[4] = {ystrelm, ystrelm, yendelm, yendelm};
  float outer = 0.0f;
  for (int k = 0; k < 4; ++k) {
    // Offsets are scaled by their own pixel size before they are combined, so unequal pixels still
    // give a true distance. With the beam at 500.5, 500.5, a region of 1 to 1000 both ways and
    // pixels of 0.0001 m, each offset is 0.04995 m and the outer limit about 0.0706 m.
    const float dx = (static_cast<float>(corner_x[k]) - x_beam) * x_pixel_size;
    const float dy = (static_cast<float>(corner_y[k]) - y_beam) * y_pixel_size;
    outer = std::max(outer, std::sqrt(dx * dx + dy * dy));
  }
  outer_limit = outer;
  // The smaller pixel size sets the proposal, so the finer direction is not under-sampled. An
  // outer limit of 0.07064 m with 0.0001 m pixels gives 706.4, rounded to 706 bins.
  const float bins = std::round(outer / std::min(x_pixel_size, y_pixel_size));
  // The range is tested while the value is still a float, since converting a float too large for
  // an int is undefined. The negated test also sends a NaN, as from zero over zero, to 1 bin.
  num_bins = !(bins >= 1.0f) ? 1 : bins > static_cast<float>(xmaxdat) ? xmaxdat
                                                                    : static_cast<int>(bins);
  // Held in radians and turned into degrees only for the form row. An outer limit of 0.0706 m at a
  // distance of 0.2 m gives about 0.339 radians, shown as 19.4 degrees.
  maximum_two_theta = std::atan2(outer_limit, sample_distance);
  // The form edits a yes/no flag while the callers hold an integer code, so the code is translated
  // here and back after the form. An unknown code only writes the message: the flag keeps the
  // value it came in with, and the answer then replaces the code by 0 or 1.
  if (correction_type == 0)
    geometrical_correction = false;
  else if (correction_type == 1)
    geometrical_correction = true;
  else
    io_write("PANIC: The type of Lorentz/geometrical correction is unknown", status);

  // The answers are read back below by position, 0 for the scan type up to 7 for the maximum
  // D-spacing. Inserting or moving a row means changing those indices too.
  std::array<GsFormRow, 8> rows = {
      gs_integer_row("SCAN TYPE", "SCAN TYPE (D, RADIAL, 2-THETA, Q-SPACE)",
                     "Select type of output 1-D scan: \"RADIAL\", \"2-THETA\", or \"Q-SPACE\"",
                     true, 0, 0, scan_type, form_scan_type),
      gs_logical_row(
          "CONSERVE INT.", "INTENSITY CONSERVATION",
          "Enter \"YES\" to conserve total intensity, \"NO\" for \"2-theta scans\"(inte",
          conserve_intensity),
      gs_logical_row("POLARISATION", "APPLY POLARISATION CORRECTION",
                     "Enter \"YES\" to apply polarisation correction", polarisation),
      gs_real_row("FACTOR", "POLARISATION FACTOR",
                  "Enter ratio of horizontal to vertical polarisation", true, -1.0f, 1.0f,
                  polarisation_factor),
      gs_logical_row("GEOMETRY COR.", "GEOMETRICAL CORRECTION TO INTENSITIES",
                     "Enter \"YES\" if scan intensities are corrected for geometry",
                     geometrical_correction),
      gs_real_row("MAX. ANGLE", "MAXIMUM 2-THETA ANGLE OF SCAN (DEGREES)",
                  "Enter maximum 2-theta angle of scan (degrees)", true, 0.001f, 90.0f,
                  maximum_two_theta * 180.0f / vso_pi),
      gs_integer_row("SCAN BINS", "NUMBER OF BINS IN OUTPUT SCAN",
                     "Enter number of 2-theta or radial bins in output scan", true, 2, xmaxdat,
                     num_bins),
      gs_real_row("MAX. D-SPACING", "MAXIMUM FOR D-SPACINGS SCANS (ANGSTROMS)",
                  "Enter maximum of range for calculation of D-spacing scans (Angstroms)", true,
                  1.0f, 10000.0f, maximum_d)};
  // The logical rows are marked limited too.
  for (GsFormRow& r : rows) r.range = true;
  int result = 0;
  gs_form_rows(control_title, control_help, rows, result, status);
  if (status != st_good_value) return;
  // A cancelled form comes back with a good status and a result of -1. It is turned into the
  // escape status so that the caller can tell a cancel from a failure.
  if (result == -1) {
    status = st_escape_value;
    return;
  }
  scan_type = rows[0].integer_value;
  maximum_d = rows[7].real_value;
  conserve_intensity = rows[1].logical_value;
  polarisation = rows[2].logical_value;
  polarisation_factor = rows[3].real_value;
  num_bins = rows[6].integer_value;
  geometrical_correction = rows[4].logical_value;
  int key_result = 0;
  io_set_ikeyvalue("SCAN_TYPE", scan_type, key_result, status);
  correction_type = geometrical_correction ? 1 : 0;
  // The form takes an angle but the transform takes a radius on the detector: 20 degrees at 0.2 m
  // becomes about 0.0728 m. The bin count is taken as entered, so a larger angle does not raise
  // it.
  const float angle = rows[5].real_value * vso_pi / 180.0f;
  outer_limit = sample_distance * static_cast<float>(std::tan(double(angle)));
  // Worked out again from the radius just stored, so that the kept angle and outer limit agree.
  maximum_two_theta = std::atan2(outer_limit, sample_distance);
}

// Runs in stages: check the arrays, ask the forms on copies, store the accepted answers, check
// that a scan is possible, integrate into a local array, then fill the memory and exchange. Each
// early return comes before the first write to the memory, so a refused or failed scan leaves the
// image current and the memory intact.
void vso_integrate(VsoGeometry& geometry, bool& polarisation, float& polarisation_factor,
                   int& correction_type, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_INTEGRATE V0.11";
  VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  if (memory.data == nullptr || memory.x_axis == nullptr || memory.y_axis == nullptr) {
    io_write("WARNING: The memory arrays do not exist: no room for the scan", status);
    return;
  }
  IntegrateKept& kept = vso_integrate_kept();
  int key_result = 0;
  // The settings are read before the edit copy is taken, so a scan type or maximum D-spacing set
  // through the keys is what the form proposes.
  io_inq_ikeyvalue("SCAN_TYPE", kept.scan_type, key_result, status);
  io_inq_rkeyvalue("MAXIMUM_D", kept.maximum_d, key_result, status);

  // The forms edit copies: a cancel leaves the caller's values as they were.
  // The data's pixel sizes are the record's.
  VsoGeometry g = geometry;
  g.x_pixel_size = c.x_pixel_size;
  g.y_pixel_size = c.y_pixel_size;
  float &x_size = g.x_pixel_size, &y_size = g.y_pixel_size;
  float &distance = g.distance, &lambda = g.wavelength;
  float &xb = g.x_beam, &yb = g.y_beam, &rotation = g.tilt_rotation, &tilt = g.tilt_angle;
  bool pol = polarisation;
  float factor = polarisation_factor;
  int correction = correction_type;
  IntegrateKept edited = kept;
  vso_inq_integrate(c.xmaxdat, c.ymaxdat, c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm,
                    c.yendelm, x_size, y_size, distance, lambda, xb, yb, rotation, tilt,
                    edited.outer_limit, edited.scan_type, edited.maximum_d,
                    edited.conserve_intensity, pol, factor, edited.geometrical_correction,
                    edited.maximum_two_theta, edited.num_bins, correction,
                    edited.scan_bin_width, edited.maximum_q, status);
  // A cancel is an ordinary ending here: st_def_system is called before the redraw because
  // gs_mplot is given the same status. The image is drawn again only when a graphics window is
  // open.
  if (status == st_escape_value) {
    st_def_system(status);
    if (dg_window_open())
      gs_mplot(false, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis, c.xstrelm,
               c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
    return;
  }
  if (status != st_good_value) return;
  // The geometry form has written the keys; the caller's copy follows them.
  c.x_pixel_size = g.x_pixel_size;
  // The accepted answers are stored before the checks that follow. If the geometry check, the
  // D-spacing test or the transform then stops the command, the edited values still stand as the
  // next defaults.
  c.y_pixel_size = g.y_pixel_size;
  geometry = g;
  const float sample_distance = g.distance, wavelength = g.wavelength;
  polarisation = pol;
  polarisation_factor = factor;
  correction_type = correction;
  kept = edited;
  io_set_ikeyvalue("SCAN_TYPE", kept.scan_type, key_result, status);
  io_set_rkeyvalue("MAXIMUM_D", kept.maximum_d, key_result, status);

  // The transform divides by both lengths: without them there is no scan.
  if (!vso_geometry_check(g, status)) return;
  // A D-spacing scan runs from the D-spacing at the outer limit up to the
  // maximum: a maximum below it leaves no bins.
  if (kept.scan_type == 3) {
    // Bragg's law, d = wavelength / (2 sin(theta)), where theta is half the scattering angle; the
    // factor 1.0e10 turns metres into Angstroms. A wavelength of 1.0e-10 m and a 2-theta of 20
    // degrees give about 2.88, so the maximum has to be above that.
    const double half_angle = 0.5 * std::atan2(double(kept.outer_limit), double(sample_distance));
    const double outer_d = double(wavelength) * 1.0e10 / (2.0 * std::sin(half_angle));
    // Written as a negation so that a NaN is refused as well. An outer limit of zero makes the
    // sine zero and the D-spacing infinite, which is refused too.
    if (!(outer_d < double(kept.maximum_d))) {
      static const std::string d_spacing[2] = {"! MAXIMUM D-SPACING MUST BE GREATER THAN",
                                               "THE D-SPACING AT THE OUTER LIMIT !"};
      gs_fwarning(d_spacing, status);
      return;
    }
  }

  const std::string working[2] = {"WORKING: CALCULATING TRANSFORM",
                                  "NOTE: ORIGINAL DATA STORED IN THE MEMORY"};
  // Shown and updated before the transform starts, so the message is on the screen while the
  // calculation runs. What it says about the original data becomes true only with the exchange at
  // the end.
  gs_fprompt(working, status);
  gs_update(status);

  const int nr = kept.num_bins;
  std::vector<float> work;
  try {
    work.assign(static_cast<std::size_t>(std::max(nr, 1)), 0.0f);
  } catch (const std::bad_alloc&) {
    return st_set(vso_no_memory, position, status);
  }
  // The scan is built aside and copied into the memory only when complete,
  // so that a failure leaves the memory as it was.
  std::vector<float> scan(static_cast<std::size_t>(std::max(nr, 1)), 0.0f);
  // The scan is requested as a cake with a single azimuthal sector from 0 to 360 degrees, starting
  // at the beam centre. One sector is what makes the result one row of nr values.
  VsoScanRequest request;
  request.scan_type = kept.scan_type;
  request.maximum_d = kept.maximum_d;
  request.start_azimuth = 0.0f;
  request.end_azimuth = 360.0f;
  request.inner_limit = 0.0f;
  request.outer_limit = kept.outer_limit;
  request.num_radial = nr;
  request.num_azimuthal = 1;
  request.conserve_intensity = kept.conserve_intensity;
  request.polarisation = polarisation;
  request.polarisation_factor = polarisation_factor;
  request.lorentz_type = correction_type;
  VsoScanAxes axes;
  // Besides filling the scan, the call returns in axes the bin width and the start value from
  // which the x axis is built below.
  vso_cal2_cake(g, request, c, std::max(nr, 1), 1, std::max(nr, 1), 1, axes, work.data(),
                scan.data(), status);
  if (status != st_good_value) return;
  const float delta = axes.scan_bin_width, start = axes.scan_start;
  kept.scan_bin_width = delta;

  // The memory arrays need room for at least nr values; the form row limits nr to the first
  // dimension of the current data.
  std::copy(scan.begin(), scan.begin() + nr, memory.data);
  for (int i = 1; i <= nr; ++i) {
    // Coordinates belong to bin centres, hence the half: with a width of 0.0001 m, bin 3 lies at
    // 0.00025 m, which the radial case writes as 0.25 mm.
    const float centre = (static_cast<float>(i) - 0.5f) * delta;
    float x = 0.0f;
    // The radial case leaves out the start because the request begins at an inner limit of 0. The
    // 2-theta case turns radians into degrees, and Q and D-spacing are stored in the units the
    // transform gives.
    switch (kept.scan_type) {
      case 0:
        x = centre * 1000.0f;
        break;
      case 1:
        x = (centre + start) * 180.0f / vso_pi;
        break;
      default:
        x = centre + start;
        break;
    }
    memory.x_axis[i - 1] = x;
  }
  memory.y_axis[0] = 0.5f;
  const ScanText& text = scan_texts[kept.scan_type];
  memory.title = used_text(c.title) + text.suffix;
  memory.xlabel = text.xlabel;
  memory.ylabel = "N.A.";
  // The scan's own label, not the one the memory held before.
  memory.zlabel = "Intensity";
  // The region of interest is reset with the size. The scan has one row, so limits left from an
  // earlier image would point outside it.
  memory.xnumdat = nr;
  memory.ynumdat = 1;
  memory.xstrelm = 1;
  memory.ystrelm = 1;
  memory.xendelm = nr;
  memory.yendelm = 1;
  memory.defined = true;
  // This has to come last: c is another name for current, so after the exchange it no longer means
  // the image whose title was used above.
  vso_swap_sets(current, memory);
}
