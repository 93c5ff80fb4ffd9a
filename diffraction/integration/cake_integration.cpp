// The cake control form and the cake output.
#include "diffraction/integration/cake_integration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "diffraction/diffraction_kept.h"
#include "diffraction/geometry/geometry_form.h"
#include "services/geometry_record.h"
#include "diffraction/integration/cake_kernel.h"
#include "gui/form_rows.h"
#include "gui/forms.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

using CakeKept = VsoDiffractionKept::CakeKept;
CakeKept& vso_cake_kept() { return vso_diffraction_kept().cake; }

const std::string form_title[2] = {"TYPE OF AZIMUTH/RADIAL OR", "2-THETA TRANSFORMATION"};

const std::string form_help[] = {
    "This form allows you to control various options in the re-binning",
    "from the 2-D detector data to an azimuthal versus 2-theta or",
    "radial distance coordinate system.",
    "",
    "The region to be re-binned is defined by a start and an end azimuth",
    "and by an inner and an outer radial limit. The number of output bins",
    "is set in both the azimuthal and the radial direction.",
    "The region is defined in the anti-clockwise sense",
    "",
    "\"START AZIMUTH\": the azimuth angle (degrees) at which the region",
    "starts; by default the value previously defined graphically.",
    "",
    "\"END AZIMUTH\": the azimuth angle (degrees) at which the region ends;",
    "by default the value previously defined graphically.",
    "",
    "\"INNER RADIUS\": the inner radial limit of the region, in pixels from",
    "the beam centre; by default the value previously defined",
    "graphically.",
    "",
    "\"OUTER RADIUS\": the outer radial limit of the region, in pixels from",
    "the beam centre; by default the value previously defined",
    "graphically.",
    "",
    "\"SCAN TYPE\": the radial coordinate of the output: linear radial",
    "distance, 2-theta angle, Q-space or D-spacings.",
    "",
    "\"1 DEGREE AZ\": \"YES\" makes future integrations default to azimuthal",
    "bins of about 1 degree.",
    "",
    "\"AZIMUTH BINS\": the number of output bins in the azimuthal direction.",
    "",
    "\"RADIAL BINS\": the number of output bins in the radial direction.",
    "",
    "\"CONSERVE INT.\": \"YES\" conserves the total intensity; for normal",
    "2-theta or Q-space scans it should be \"NO\", which normalises each",
    "bin by the number of pixels contributing to it.",
    "",
    "\"POLARISATION\": \"YES\" applies the polarisation correction, a 2-D",
    "correction which depends on the 2-theta angle and the azimuth of",
    "each pixel.",
    "",
    "\"FACTOR\": the polarisation factor (I_h - I_v) / (I_h + I_v),",
    "horizontal normally being the X direction of the image.",
    "",
    "\"MAX. D-SPACING\": the maximum D-spacing of a D-spacings scan; it is",
    "needed because the beam centre lies at infinite D-spacing.",
    "",
    "\"GEOMETRY COR.\": \"YES\" makes the output equivalent to a 2-theta",
    "scan, correcting the change of relative angular size and the",
    "obliqueness of pixels away from the beam axis.",
    "",
    "END OF HELP TEXT",
};

const std::string outer_warning[1] = {"! OUTER LIMIT MUST BE GREATER THAN INNER LIMIT !"};
const std::string azimuth_warning[1] = {"! END AZIMUTH MUST DIFFER FROM START AZIMUTH !"};
const std::string d_spacing_warning[2] = {"! MAXIMUM D-SPACING MUST BE GREATER THAN",
                                          "THE D-SPACING AT THE OUTER LIMIT !"};

struct CakeText {
  const char* suffix;
  const char* xlabel;
};
constexpr CakeText cake_texts[4] = {
    {": Azimuth/Radial Distance", "Radial Distance (mm)"},
    {": Azimuth/2-theta", "2-Theta Angle (Degrees)"},
    {": Q-Space Scan", "Q (Inverse Nanometres)"},
    {": D-Spacings Scan", "D-spacing (Angstroms)"},
};

// Nearest integer, halves away from zero, at least 1 and at most `most`.
int bin_count(float value, int most) {
  if (!(value >= 1.0f)) return 1;
  if (value >= static_cast<float>(most)) return most;
  return static_cast<int>(std::lround(value));
}

// The sector as the re-binning takes it: start in -pi..pi, end in
// start..start + 2 pi.
void working_azimuths(float start_azimuth, float end_azimuth, float& start, float& end) {
  start = start_azimuth;
  while (start > vso_pi) start -= vso_two_pi;
  while (start < -vso_pi) start += vso_two_pi;
  end = end_azimuth;
  while (end - start < 0.0f) end += vso_two_pi;
  while (end - start > vso_two_pi) end -= vso_two_pi;
}

// D-spacing (Angstroms) at a distance from the beam centre, as the
// re-binning takes it: lambda / (2 sin(theta)).
float outer_d_spacing(float wavelength, float distance, float limit) {
  const float two_theta = static_cast<float>(std::atan2(double(limit), double(distance)));
  return wavelength * 1.0e10f / (2.0f * static_cast<float>(std::sin(double(two_theta / 2.0f))));
}


// What the form asks for before it is shown: the remembered answers over
// their keys (a scan type outside the four the form offers goes back to
// 2-theta), and the azimuth bins of about a degree over the sector and
// the radial bins of about a pixel at the first use.
void take_remembered(const VsoScanRequest& sector, const VsoDataSet& c, CakeKept& kept,
                     int& status) {
  int key_result = 0;
  io_inq_ikeyvalue("SCAN_TYPE", kept.scan_type, key_result, status);
  io_inq_rkeyvalue("MAXIMUM_D", kept.maximum_d, key_result, status);
  io_inq_lkeyvalue("CAKE_DEFAULT_1_DEGREE", kept.default_1_degree, key_result, status);
  if (kept.scan_type < 0 || kept.scan_type > 3) kept.scan_type = 1;

  float ws = sector.start_azimuth;
  if (ws < -vso_pi)
    ws += vso_two_pi;
  else if (ws > vso_pi)
    ws -= vso_two_pi;
  const float we = sector.end_azimuth < ws ? sector.end_azimuth + vso_two_pi : sector.end_azimuth;
  if (kept.first_use || kept.default_1_degree) {
    const float span = we > ws ? we - ws : we + vso_two_pi - ws;
    kept.num_azimuthal = bin_count(span * 180.0f / vso_pi, 1 << 30);
  }
  if (kept.first_use) {
    kept.first_use = false;
    kept.num_radial =
        bin_count((sector.outer_limit - sector.inner_limit) /
                      std::min(c.x_pixel_size, c.y_pixel_size),
                  1 << 30);
  }
}

// The geometry form on the record, whose pixel sizes are the data's both
// ways; false when it was left (an escape leaves the status good) or the
// geometry has no usable distance or wavelength.
bool geometry_confirmed(VsoGeometry& geometry, VsoDataSet& c, int& status) {
  geometry.x_pixel_size = c.x_pixel_size;
  geometry.y_pixel_size = c.y_pixel_size;
  vso_gui_geometry(geometry, status);
  c.x_pixel_size = geometry.x_pixel_size;
  c.y_pixel_size = geometry.y_pixel_size;
  if (status != st_good_value) {
    if (status == st_escape_value) st_def_system(status);
    return false;
  }
  // The transform divides by both lengths: without them there is no cake.
  return vso_geometry_check(geometry, status);
}

// The form's rows on the request and the remembered answers; the radii in
// pixels of the data.
std::array<GsFormRow, 13> form_rows(const VsoScanRequest& r, const CakeKept& kept,
                                    const VsoDataSet& c) {
  std::array<GsFormRow, 13> rows = {
      gs_real_row("START AZIMUTH", "STARTING AZIMUTH ANGLE (DEGREES)",
                  "Enter azimuth angle for start of region to be integrated (degrees)", true,
                  -360.0f, 360.0f, r.start_azimuth * 180.0f / vso_pi),
      gs_real_row("END AZIMUTH", "END AZIMUTH ANGLE (DEGREES)",
                  "Enter azimuth angle for end of region to be integrated (degrees)", true,
                  -360.0f, 360.0f, r.end_azimuth * 180.0f / vso_pi),
      gs_real_row("INNER RADIUS", "INNER RADIAL LIMIT (PIXELS)",
                  "Enter radius for inner radial limit of region to be integrated (pixels", true,
                  0.0f, 10000.0f, r.inner_limit / c.x_pixel_size),
      gs_real_row("OUTER RADIUS", "OUTER RADIAL LIMIT (PIXELS)",
                  "Enter radius for outer radial limit of region to be integrated (pixels", true,
                  0.0f, 10000.0f, r.outer_limit / c.x_pixel_size),
      gs_integer_row("SCAN TYPE", "SCAN TYPE (RADIAL, 2-THETA, Q-SPACE)",
                     "Select type of output 1-D scan: \"RADIAL\", \"2-THETA\", or \"Q-SPACE\"",
                     true, 0, 0, kept.scan_type, gs_form_scan_type),
      gs_logical_row(
          "1 DEGREE AZ", "DEFAULT TO APPROX. 1 DEGREE SIZE AZIMUTHAL BINS",
          "Enter \"YES\" if the default number of should correspond to 1 degree azi",
          kept.default_1_degree),
      gs_integer_row("AZIMUTH BINS", "NUMBER OF AZIMUTHAL BINS", "Number of bins azimuthally",
                     true, 1, c.ymaxdat, std::min(kept.num_azimuthal, c.ymaxdat)),
      gs_integer_row("RADIAL BINS", "NUMBER OF RADIAL/2-THETA BINS",
                     "Number of bins in the 2-theta/radial direction", true, 1, c.xmaxdat,
                     std::min(kept.num_radial, c.xmaxdat)),
      gs_logical_row(
          "CONSERVE INT.", "INTENSITY CONSERVATION",
          "Enter \"YES\" to conserve total intensity, \"NO\" for \"2-theta scans\"(inte",
          kept.conserve_intensity),
      gs_logical_row("POLARISATION", "APPLY POLARISATION CORRECTION",
                     "Enter \"YES\" to apply polarisation correction", r.polarisation),
      gs_real_row("FACTOR", "POLARISATION FACTOR",
                  "Enter ratio of horizontal to vertical polarisation", true, -1.0f, 1.0f,
                  r.polarisation_factor),
      gs_real_row("MAX. D-SPACING", "MAXIMUM FOR D-SPACINGS SCANS (ANGSTROMS)",
                  "Enter maximum value of range for calculation of D-spacing scans (Angst", true,
                  1.0f, 10000.0f, kept.maximum_d),
      gs_logical_row("GEOMETRY COR.", "GEOMETRICAL CORRECTION TO INTENSITIES",
                     "Enter \"YES\" if scan intensities are corrected for geometry",
                     kept.geometrical_correction)};
  // The logical rows are marked limited too.
  for (GsFormRow& row : rows) row.range = true;
  return rows;
}

// The answers into the request and the remembered ones, which go to their
// keys.
void take_answers(const std::array<GsFormRow, 13>& rows, const VsoDataSet& c, CakeKept& kept,
                  VsoScanRequest& r, int& status) {
  r.start_azimuth = rows[0].real_value * vso_pi / 180.0f;
  r.end_azimuth = rows[1].real_value * vso_pi / 180.0f;
  r.inner_limit = rows[2].real_value * c.x_pixel_size;
  r.outer_limit = rows[3].real_value * c.x_pixel_size;
  kept.scan_type = rows[4].integer_value;
  kept.default_1_degree = rows[5].logical_value;
  kept.num_azimuthal = rows[6].integer_value;
  kept.num_radial = rows[7].integer_value;
  kept.conserve_intensity = rows[8].logical_value;
  r.polarisation = rows[9].logical_value;
  r.polarisation_factor = rows[10].real_value;
  kept.maximum_d = rows[11].real_value;
  kept.geometrical_correction = rows[12].logical_value;
  int key_result = 0;
  io_set_ikeyvalue("SCAN_TYPE", kept.scan_type, key_result, status);
  io_set_rkeyvalue("MAXIMUM_D", kept.maximum_d, key_result, status);
  io_set_lkeyvalue("CAKE_DEFAULT_1_DEGREE", kept.default_1_degree, key_result, status);
  r.scan_type = kept.scan_type;
  r.maximum_d = kept.maximum_d;
  r.num_radial = kept.num_radial;
  r.num_azimuthal = kept.num_azimuthal;
  r.conserve_intensity = kept.conserve_intensity;
  r.lorentz_type = kept.geometrical_correction ? 1 : 0;
}

// The request as the re-binning takes it: the sector's azimuths brought to
// start in -pi..pi and end in start..start + 2 pi.
VsoScanRequest working_request(const VsoScanRequest& r) {
  VsoScanRequest w = r;
  working_azimuths(r.start_azimuth, r.end_azimuth, w.start_azimuth, w.end_azimuth);
  return w;
}

// The warning on answers that give no cake, or null: the outer limit not
// beyond the inner, an empty azimuth range (no bins to re-bin into), a
// D-spacing scan whose maximum is not above the D-spacing at the outer
// limit (it runs from there up to the maximum).
std::span<const std::string> answer_fault(const VsoScanRequest& r, const VsoGeometry& g) {
  const VsoScanRequest w = working_request(r);
  if (!(r.outer_limit > r.inner_limit)) return outer_warning;
  if (!(w.end_azimuth > w.start_azimuth)) return azimuth_warning;
  if (r.scan_type == 3 &&
      !(outer_d_spacing(g.wavelength, g.distance, r.outer_limit) < r.maximum_d))
    return d_spacing_warning;
  return {};
}

// The cake control form on the request until its answers give a cake;
// false when it was left.
bool control_form(const VsoGeometry& geometry, const VsoDataSet& c, CakeKept& kept,
                  VsoScanRequest& request, int& status) {
  std::array<GsFormRow, 13> rows = form_rows(request, kept, c);
  for (;;) {
    int result = 0;
    gs_form_rows(form_title, form_help, rows, result, status);
    if (status != st_good_value || result == -1) return false;
    take_answers(rows, c, kept, request, status);
    const std::span<const std::string> fault = answer_fault(request, geometry);
    if (fault.empty()) return true;
    gs_fwarning(fault, status);
    if (status != st_good_value) return false;
  }
}

}  // namespace

void vso_reset_cal_cake() { vso_cake_kept() = CakeKept{}; }

void vso_cal_cake(VsoGeometry& geometry, VsoScanRequest& request, int& return_code,
                  VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_CAL_CAKE V0.16";
  VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  // An X start below 1 is an X fault even when the Y region is faulty too.
  if (c.xstrelm < 1) return st_set(vso_bad_xregion, position, status);
  if (!vso_full_region_ok(position, c, status)) return;
  return_code = -1;
  if (memory.data == nullptr || memory.x_axis == nullptr || memory.y_axis == nullptr) {
    io_write("WARNING: The memory arrays do not exist: no room for the cake", status);
    return;
  }
  CakeKept& kept = vso_cake_kept();
  take_remembered(request, c, kept, status);
  if (!geometry_confirmed(geometry, c, status)) return;
  if (request.lorentz_type == 0)
    kept.geometrical_correction = false;
  else if (request.lorentz_type == 1)
    kept.geometrical_correction = true;
  else
    io_write("PANIC: The type of Lorentz/geometrical correction is unknown", status);
  if (!control_form(geometry, c, kept, request, status)) return;

  const std::string working[2] = {"WORKING: CALCULATING TRANSFORM",
                                  "NOTE: ORIGINAL DATA STORED IN THE MEMORY"};
  gs_fprompt(working, status);
  gs_update(status);
  vso_cake_into_memory(geometry, working_request(request), c, memory, status);
  if (status == st_good_value) return_code = 0;
}

void vso_cake_into_memory(const VsoGeometry& geometry, const VsoScanRequest& request,
                          const VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_CAKE_INTO_MEMORY V0.1";
  if (st_bad(position, status)) return;
  const VsoDataSet& c = current;
  VsoDataSet& m = memory;
  const int nr = request.num_radial, na = request.num_azimuthal;
  if (m.data == nullptr || m.x_axis == nullptr || m.y_axis == nullptr)
    return st_set(vso_no_memory, position, status);
  // The cake is an image of the memory's own arrays.
  if (nr < 1 || nr > m.xmaxdat) return st_set(vso_bad_xregion, position, status);
  if (na < 1 || na > m.ymaxdat) return st_set(vso_bad_yregion, position, status);
  if (request.scan_type < 0 || request.scan_type > 3)
    return st_set(vso_bad_xinteger, position, status);
  const std::size_t bins = static_cast<std::size_t>(nr) * static_cast<std::size_t>(na);
  // The cake is built aside and goes into the memory only when complete, so
  // that a failure leaves the memory as it was.
  std::vector<float> weight, cake;
  try {
    weight.resize(bins);
    cake.resize(bins);
  } catch (const std::bad_alloc&) {
    return st_set(vso_no_memory, position, status);
  }
  VsoScanAxes axes;
  vso_cal2_cake(geometry, request, c, nr, na, nr, na, axes, weight.data(), cake.data(), status);
  if (status != st_good_value) return;
  const float azimuth_width = axes.azimuth_bin_width, delta = axes.scan_bin_width;
  const float scan_start = axes.scan_start;
  const float ws = request.start_azimuth;

  for (int j = 0; j < na; ++j)
    std::copy_n(cake.begin() + static_cast<std::ptrdiff_t>(j) * nr, nr,
                m.data + static_cast<std::ptrdiff_t>(j) * m.xmaxdat);
  for (int j = 1; j <= na; ++j)
    m.y_axis[j - 1] = (ws + (static_cast<float>(j) - 0.5f) * azimuth_width) * 180.0f / vso_pi;
  for (int i = 1; i <= nr; ++i) {
    const float offset = (static_cast<float>(i) - 0.5f) * delta;
    float x = 0.0f;
    switch (request.scan_type) {
      case 0:
        x = (request.inner_limit + offset) * 1000.0f;
        break;
      case 1:
        x = (scan_start + offset) * 180.0f / vso_pi;
        break;
      default:
        x = scan_start + offset;
        break;
    }
    m.x_axis[i - 1] = x;
  }
  const CakeText& text = cake_texts[request.scan_type];
  m.title = used_text(c.title) + text.suffix;
  m.xlabel = text.xlabel;
  m.ylabel = "Azimuth (Degrees)";
  m.zlabel = "Intensity";
  m.xnumdat = nr;
  m.ynumdat = na;
  m.xstrelm = 1;
  m.ystrelm = 1;
  m.xendelm = nr;
  m.yendelm = na;
  m.x_pixel_size = azimuth_width;
  m.y_pixel_size = delta;
  m.defined = true;
}
