// CALIBRANT: the refinement of the geometry from calibrant rings, with its
// control form.
#include "diffraction/calibrant/calibrant.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "diffraction/beam_centre/circle_fits.h"
#include "diffraction/calibrant/calibrant_tables.h"
#include "diffraction/calibrant/refinement_entry.h"
#include "diffraction/calibrant/ring_display.h"
#include "diffraction/calibrant/ring_fits.h"
#include "diffraction/calibrant/ring_reports.h"
#include "diffraction/calibrant/ring_search.h"
#include "diffraction/diffraction_kept.h"
#include "services/geometry_record.h"
#include "formats/fixed_fields.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/forms.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"

VsoCalibrantControl vso_calibrant_control;

namespace {

constexpr float degrees_per_radian = 180.0f / 3.1415925f;
constexpr int red = 3;
constexpr int white = 2;
constexpr int max_clicks = 60;

using CalibrantKept = VsoDiffractionKept::CalibrantKept;
CalibrantKept& vso_calibrant_kept() { return vso_diffraction_kept().calibrant; }

std::string f(float v, int w, int d) { return fio_field_f(v, w, d); }
std::string g14(float v) { return fio_field_g(v, 14, 7, false); }

// ---- Control settings and form.

struct KeyedSetting {
  const char* key;
  int type;  // form type
  void* value;
};

std::array<KeyedSetting, 10> keyed_settings(VsoCalibrantControl& s) {
  return {{{"CALI_NUMBER_SECTIONS", gs_form_integer, &s.num_sections},
           {"CALI_REJECT_OUTLIERS", gs_form_logical, &s.reject_outliers},
           {"CALI_REJECT_LIMIT", gs_form_real, &s.reject_limit},
           {"CALI_FULL_INFO", gs_form_logical, &s.full_info},
           {"CALI_REFINE_BEAM", gs_form_logical, &s.refine_beam},
           {"CALI_REFINE_DISTANCE", gs_form_logical, &s.refine_distance},
           {"CALI_REFINE_WAVELENGTH", gs_form_logical, &s.refine_wavelength},
           {"CALI_REFINE_TILT", gs_form_logical, &s.refine_tilt},
           {"CALI_EXTRA_ITERATIONS", gs_form_logical, &s.extra_iterations},
           {"CALI_REFINE_POLARISATION", gs_form_logical, &s.refine_polarisation}}};
}

void read_settings(VsoCalibrantControl& s, int& status) {
  int result = 0;
  for (const KeyedSetting& k : keyed_settings(s)) {
    if (k.type == gs_form_integer)
      io_inq_ikeyvalue(k.key, *static_cast<int*>(k.value), result, status);
    else if (k.type == gs_form_logical)
      io_inq_lkeyvalue(k.key, *static_cast<bool*>(k.value), result, status);
    else
      io_inq_rkeyvalue(k.key, *static_cast<float*>(k.value), result, status);
  }
}

void write_settings(VsoCalibrantControl& s, int& status) {
  int result = 0;
  for (const KeyedSetting& k : keyed_settings(s)) {
    if (k.type == gs_form_integer)
      io_set_ikeyvalue(k.key, *static_cast<int*>(k.value), result, status);
    else if (k.type == gs_form_logical)
      io_set_lkeyvalue(k.key, *static_cast<bool*>(k.value), result, status);
    else
      io_set_rkeyvalue(k.key, *static_cast<float*>(k.value), result, status);
  }
}

const VsoFormField form_fields[13] = {
    {"DISTANCE", "SAMPLE TO DETECTOR DISTANCE (MM) (STARTING)",
     "Enter approximate sample to detector distance (mm)", gs_form_real, 0.01f, 10000.0f},
    {"WAVELENGTH", "WAVELENGTH (ANGSTROMS) (STARTING)",
     "Enter approximate X-ray wavelength (Angstroms)", gs_form_real, 0.0001f, 10000.0f},
    {"X-PIXEL SIZE", "SIZE OF HORIZONTAL PIXELS (MICRONS)",
     "Enter dimension of pixels horizontally, as displayed (mm)", gs_form_real, 0.01f,
     10000.0f},
    {"Y-PIXEL SIZE", "SIZE OF VERTICAL PIXELS (MICRONS)",
     "Enter dimension of pixels vertically, as displayed (mm)", gs_form_real, 0.01f,
     10000.0f},
    vso_ring_search_fields[0],
    vso_ring_search_fields[1],
    vso_ring_search_fields[2],
    vso_ring_search_fields[3],
    {"REFINE BEAM X/Y", "REFINE X/Y BEAM CENTRE", "Refine x/y beam centre", gs_form_logical,
     0.0f, 0.0f},
    {"REFINE DISTANCE", "REFINE SAMPLE TO DETECTOR DISTANCE", "Refine sample to detector distance",
     gs_form_logical, 0.0f, 0.0f},
    {"REFINE WAVELENGTH", "REFINE X-RAY WAVELENGTH", "Refine x-ray wavelength", gs_form_logical,
     0.0f, 0.0f},
    {"REFINE TILT", "REFINE DETECTOR NON-ORTHOGONALITY", "Refine detector non-orthogonality",
     gs_form_logical, 0.0f, 0.0f},
    {"EXTRA ITERATIONS", "FIT INTERMEDIATE NUMBER OF RINGS",
     "Enter \"YES\" to add extra partialfitting iterations for difficult probl", gs_form_logical,
     0.0f, 0.0f},
};
const std::string form_title[2] = {"CALIBRANT PATTERN REFINEMENT", "OF DISTANCE WAVELENGTH ETC."};
const std::string form_help[2] = {"HELP TEXT TO BE ADDED WHEN OPTION COMPLETE",
                                  "(PRESENTLY UNDER DEVELOPMENT)"};

// The control form; false when it was cancelled (nothing changed).
bool control_form(float& distance, float& wavelength, float& x_pixel_size, float& y_pixel_size,
                  int& status) {
  VsoCalibrantControl& s = vso_calibrant_control;
  if (s.first_call) {
    read_settings(s, status);
    s.first_call = false;
  }
  int integers[13] = {0, 0, 0, 0, s.num_sections};
  bool logicals[13] = {false, false, false, false, false, s.reject_outliers, false,
                       s.full_info, s.refine_beam, s.refine_distance, s.refine_wavelength,
                       s.refine_tilt, s.extra_iterations};
  float reals[13] = {distance * 1000.0f, wavelength * 1.0e10f, x_pixel_size * 1.0e6f,
                     y_pixel_size * 1.0e6f, 0.0f, 0.0f, s.reject_limit};
  if (!vso_control_form(form_title, form_help, form_fields, integers, logicals, reals, status))
    return false;
  if (vso_geometry_length_usable(VsoGeometryValue::sample_distance, reals[0] / 1000.0f, status))
    distance = reals[0] / 1000.0f;
  if (vso_geometry_length_usable(VsoGeometryValue::wavelength, reals[1] / 1.0e10f, status))
    wavelength = reals[1] / 1.0e10f;
  x_pixel_size = reals[2] / 1.0e6f;
  y_pixel_size = reals[3] / 1.0e6f;
  s.num_sections = integers[4];
  s.reject_outliers = logicals[5];
  s.reject_limit = reals[6];
  s.full_info = logicals[7];
  s.refine_beam = logicals[8];
  s.refine_distance = logicals[9];
  s.refine_wavelength = logicals[10];
  s.refine_tilt = logicals[11];
  s.extra_iterations = logicals[12];
  write_settings(s, status);
  return true;
}

// ---- The refinement.

struct Instruction {
  const char* calibrant;
  const char* line_1;
  const char* line_2;
};
const Instruction instructions[] = {
    {"ALUMINA (Al2O3)", "Click on three or more coordinates on the 1 0 -2",
     "reflection ring (the closest to the centre)."},
    {"LANTHANUM HEXABORIDE", "Click on three or more coordinates on the 100",
     "reflection ring (the closest to the centre)."},
    {"PARAFFIN WAX", "Click on three or more coordinates on the first",
     "reflection ring (the closest to the centre)."},
    {"SODIUM CHLORIDE", "Click on three or more coordinates on the 200",
     "reflection ring (the second from the centre)."},
};
const Instruction other_instruction = {"", "Click on three or more coordinates on the 111",
                                       "reflection ring (the closest to the centre)."};

const std::string too_far_lines[6] = {
    "WARNING: The calculated sample to detector distance (given the initial",
    "         estimate of the wavelength)  is  too different from  the user",
    "\t estimate of  the wavelength.  Please check the initial values",
    "         of  both the distance and the wavelength and alter them using",
    "         the graphical entry form. Also check that you are using the",
    "         correct ring."};

// The working geometry of one refinement.
using Geometry = VsoCalibrantGeometry;

class Refinement {
 public:
  Refinement(VsoDataSet& current, float px, float py, float gain, const Geometry& start,
             int count, const float* d_spacings)
      : c_(current), px_(px), py_(py), gain_(gain), g_(start), table_count_(count),
        table_(d_spacings) {}

  // The rings of the table that have a cone at the current wavelength,
  // at most n: their d-spacings in table order.
  void choose_rings(int n) {
    pass_count_ = 0;
    for (int k = 0; k < table_count_ && pass_count_ < n; ++k) {
      double t = 0.0;
      if (vso_ring_tan2theta(g_.wavelength, table_[k], t)) pass_d_[pass_count_++] = table_[k];
    }
  }

  // Predicts (and draws) the rings from `first` on, with their band edges
  // when asked. The search radius of a ring is L tan(2 theta); once the
  // search follows the cones it is also drawn as the cone's ellipse on the
  // tilted plane.
  void predict(int first, bool band_edges, int& status) {
    for (int k = first; k < pass_count_; ++k) {
      double t = 0.0;
      vso_ring_tan2theta(g_.wavelength, pass_d_[k], t);
      const float r = static_cast<float>(g_.distance * t);
      qolm_vso_comrings.search_radii[k] = r;
      if (!dg_window_drawable()) continue;
      float xc = g_.x_beam, yc = g_.y_beam, r1 = r, r2 = r, angle = angle_;
      if (follow_cones_) cone_ellipse(t, xc, yc, r1, r2, angle);
      vso_ellipse(px_, py_, xc, yc, r1, r2, angle, red, status);
      if (band_edges) {
        vso_ellipse(px_, py_, xc, yc, r1 - w_, r2 - w_, angle, white, status);
        vso_ellipse(px_, py_, xc, yc, r1 + w_, r2 + w_, angle, white, status);
      }
    }
  }

  // The ellipse in which the cone tan(2 theta) = t meets the tilted plane:
  // a (u - u0)^2 + v^2 = L^2 t^2 + a u0^2, a = cos^2 tau - t^2 sin^2 tau,
  // u0 = L t^2 sin(tau) / a, u along the tilt. Left as given when the
  // section is not an ellipse.
  void cone_ellipse(double t, float& xc, float& yc, float& r1, float& r2, float& angle) const {
    const double tau = g_.tilt_angle, rho = g_.tilt_rotation, l = g_.distance;
    const double a = std::cos(tau) * std::cos(tau) - t * t * std::sin(tau) * std::sin(tau);
    if (!(a > 0.0)) return;
    const double u0 = l * t * t * std::sin(tau) / a;
    const double k = l * l * t * t + a * u0 * u0;
    xc = static_cast<float>(g_.x_beam + u0 * std::cos(rho));
    yc = static_cast<float>(g_.y_beam + u0 * std::sin(rho));
    r1 = static_cast<float>(std::sqrt(k / a));
    r2 = static_cast<float>(std::sqrt(k));
    angle = static_cast<float>(rho);
  }

  // A search about the predicted rings: circles about the centre at first,
  // then the cones of the whole current geometry, as the fit models them,
  // so that the band stays centred on rings that a tilt moves off circles.
  void search(bool integrated, int& status) {
    if (dg_window_drawable()) gs_update(status);
    VsoComRings& rings = qolm_vso_comrings;
    if (follow_cones_) {
      vso_findcones(control().full_info, c_.xmaxdat, c_.ymaxdat, c_.xstrelm, c_.ystrelm,
                    c_.xendelm, c_.yendelm, c_.data, c_.mask, px_, py_, g_.x_beam, g_.y_beam,
                    vso_max_rings, pass_count_, rings.search_radii, w_, control().num_sections,
                    integrated, vso_max_ring_points, rings.counts, &rings.x[0][0],
                    &rings.y[0][0], &rings.intensities[0][0], &rings.azimuths[0][0],
                    {g_.distance, g_.tilt_rotation, g_.tilt_angle}, status);
      return;
    }
    vso_findrings(control().full_info, c_.xmaxdat, c_.ymaxdat, c_.xstrelm, c_.ystrelm,
                  c_.xendelm, c_.yendelm, c_.data, c_.mask, px_, py_, g_.x_beam, g_.y_beam,
                  vso_max_rings, pass_count_, rings.search_radii, w_, control().num_sections,
                  integrated, vso_max_ring_points, rings.counts, &rings.x[0][0], &rings.y[0][0],
                  &rings.intensities[0][0], &rings.azimuths[0][0], status);
  }

  void mark(int& status) {
    if (!dg_window_drawable() || pass_count_ < 1) return;
    VsoComRings& rings = qolm_vso_comrings;
    vso_tiltdisplay(px_, py_, vso_max_ring_points, vso_max_rings, pass_count_, rings.counts,
                    &rings.x[0][0], &rings.y[0][0], status);
  }

  void fit(int& status) {
    const VsoCalibrantControl& s = control();
    VsoCalibrantFitControl fit_control;
    fit_control.full_info = s.full_info;
    fit_control.detector_gain = gain_;
    fit_control.reject_outliers = s.reject_outliers;
    fit_control.reject_limit = s.reject_limit;
    fit_control.refine_beam = s.refine_beam;
    fit_control.refine_distance = s.refine_distance;
    fit_control.refine_wavelength = s.refine_wavelength;
    fit_control.refine_tilt = s.refine_tilt;
    vso_refine_calibrant(fit_control, qolm_vso_comrings, pass_count_, pass_d_, g_, residuals_,
                         error_, status);
  }

  // A pass over up to n rings, every radius predicted.
  void pass(int n, int& status) {
    choose_rings(n);
    predict(0, false, status);
    search(false, status);
    mark(status);
    fit(status);
  }

  void report(bool final_report, int& status) {
    if (status != st_good_value) return;
    const float lambda_a = g_.wavelength * 1.0e10f;
    io_write("INFO: Refined Beam centre = " + f(g_.x_beam / px_, 12, 3) + f(g_.y_beam / py_, 12, 3) +
                 " (pixels)",
             status);
    io_write("INFO: Refined Beam centre = " + f(g_.x_beam * 1000.0f, 12, 3) +
                 f(g_.y_beam * 1000.0f, 12, 3) + " (mm)",
             status);
    io_write("INFO: Refined sample to detector distance = " + f(g_.distance * 1000.0f, 12, 3) +
                 " mm",
             status);
    io_write("INFO: Refined wavelength = " + f(lambda_a, 12, 5) + " Angstroms", status);
    if (final_report)
      io_write("      Energy (keV) = " + f(vso_kev_angstrom / lambda_a, 12, 5), status);
    io_write("INFO: Refined tilt plane rotation angle = " +
                 f(g_.tilt_rotation * degrees_per_radian, 12, 3) + " degrees",
             status);
    io_write("INFO: Refined tilt angle = " + f(g_.tilt_angle * degrees_per_radian, 12, 3) +
                 " degrees",
             status);
    const float tau = g_.tilt_angle * degrees_per_radian;
    io_write("INFO: ROT X = " + f(tau * std::cos(g_.tilt_rotation), 12, 3) + "   ROT Y = " +
                 f(tau * std::sin(g_.tilt_rotation), 12, 3) + " degrees",
             status);
    if (final_report) {
      const float d = g_.wavelength / (2.0f * std::sin(0.5f * std::atan(0.1f / g_.distance)));
      io_write("INFO: Stability indicator (proportional to D-spacing; Angstroms) = " +
                   f(d * 1.0e10f, 10, 5),
               status);
    }
  }

  static const VsoCalibrantControl& control() { return vso_calibrant_control; }

  VsoDataSet& c_;
  float px_, py_, gain_;
  Geometry g_;
  int table_count_;
  const float* table_;
  float pass_d_[vso_max_rings] = {};
  int pass_count_ = 0;
  float w_ = 0.0f;      // search half-width
  float angle_ = 0.0f;  // angle of axis 1 of the first-ring fit
  float error_ = 0.0f;
  std::vector<float> residuals_;
  bool follow_cones_ = false;  // from the first fitted geometry on
};

}  // namespace

void vso_calibrant(bool, VsoDataSet& current, VsoDataSet& memory, float& x_pixel_size,
                   float& y_pixel_size, float detector_gain, float& distance,
                   float& polarisation, float& x_beam, float& y_beam, float& wavelength,
                   float& tilt_rotation, float& tilt_angle, int& status) {
  constexpr const char* position = "Subroutine VSO_CALIBRANT V0.27";
  if (st_bad(position, status)) return;
  VsoDataSet& c = current;
  if (vso_refused_region(c, position, status)) return;

  // The record: its distance and wavelength are the start values; the
  // rest is written back unchanged at the end.
  VsoGeometry record;
  record.distance = distance;
  record.wavelength = wavelength;
  vso_geometry_load(record, status);
  distance = record.distance;
  wavelength = record.wavelength;
  if (status != st_good_value) return;

  // The calibrant.
  std::string name;
  vso_inp_calibrant(true, current, memory, name, status);
  if (status != st_good_value) return;
  const std::string chosen = name.substr(0, name.find_last_not_of(' ') + 1);
  if (chosen == "CANCEL" || chosen.empty()) return;
  CalibrantKept& kept = vso_calibrant_kept();
  if (const VsoCalibrantTable* table = vso_calibrant_table(chosen)) {
    kept.count = table->count;
    std::copy(table->d_spacings, table->d_spacings + table->count, kept.d_spacings);
  } else {
    int cancel = 0, n = 0;
    float values[vso_max_dspacings] = {};
    vso_calibrant_user(vso_max_dspacings, cancel, n, values, status);
    if (status != st_good_value) return;
    if (cancel != 0) {
      vso_redraw_image(c, status);
      return;
    }
    // A file without a single d-spacing gives no ring to click on.
    if (n < 1) {
      vso_warning_box("WARNING: No D-spacings in the calibrant file", status);
      vso_redraw_image(c, status);
      return;
    }
    kept.count = n;
    std::copy(values, values + n, kept.d_spacings);
  }
  kept.name = chosen;

  const float entry_px = x_pixel_size, entry_py = y_pixel_size;
  if (!control_form(distance, wavelength, x_pixel_size, y_pixel_size, status)) {
    if (status == st_good_value) vso_redraw_image(c, status);
    return;
  }
  // The centre came in metres of the pixel sizes at entry: the same pixel
  // position in metres of the sizes as edited.
  x_beam = x_beam / entry_px * x_pixel_size;
  y_beam = y_beam / entry_py * y_pixel_size;
  const VsoCalibrantControl& s = vso_calibrant_control;
  const float px = x_pixel_size, py = y_pixel_size;

  // The first ring, clicked.
  vso_redraw_image(c, status);
  const Instruction* ins = &other_instruction;
  for (const Instruction& i : instructions)
    if (chosen == i.calibrant) ins = &i;
  const std::string help[7] = {ins->line_1,
                               ins->line_2,
                               "If 3 or 4 coordinates are entered a circle",
                               "will fitted, otherwise an ellipse will be",
                               "fitted. If there are more coordinates than",
                               "fitted variables, then an estimate of the",
                               "positional error will be produced."};
  const char* prompt = chosen == "SODIUM CHLORIDE" ? "CLICK ON THE 200 (SECOND) SAMPLE RING (>=3)"
                                                   : "INPUT COORDINATES ON INNER SAMPLE RING (>=3)";
  float cx[max_clicks] = {}, cy[max_clicks] = {};
  int clicks = 0;
  gs_inps_fcoordinates(true, true, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm,
                       c.yendelm, c.data, c.mask, c.x_axis, c.y_axis, c.title, c.xlabel,
                       c.ylabel, c.zlabel, prompt, help, false, max_clicks, clicks, cx, cy,
                       status);
  if (status == st_escape_value) {
    st_def_system(status);
    return;
  }
  if (status != st_good_value) return;
  if (clicks < 3) {
    vso_warning_box("WARNING: Less than three coordinates input", status);
    return;
  }
  for (int i = 0; i < clicks; ++i) {
    cx[i] *= px;
    cy[i] *= py;
  }
  Geometry start{distance, wavelength, x_beam, y_beam, tilt_rotation, tilt_angle};
  float r1 = 0.0f, r2 = 0.0f, angle = 0.0f, error = 0.0f;
  const bool ellipse = clicks >= 5;
  if (ellipse) {
    vso_lsqellipse(max_clicks, clicks, cx, cy, start.x_beam, start.y_beam, r1, r2, angle, error,
                   status);
  } else {
    vso_lsqcircle(max_clicks, clicks, cx, cy, start.x_beam, start.y_beam, r1, error, status);
    r2 = r1;
    angle = 0.0f;
  }
  if (status != st_good_value) return;
  io_write("INFO: Best fit centre X / Y (mm) = " + g14(start.x_beam * 1000.0f) +
               g14(start.y_beam * 1000.0f),
           status);
  io_write("INFO: Best fit centre X / Y (pixels) = " + g14(start.x_beam / px) +
               g14(start.y_beam / py),
           status);
  io_write("INFO: Best fit radius 1, radius 2 (mm) = " + g14(r1 * 1000.0f) + g14(r2 * 1000.0f),
           status);
  if (!ellipse) {
    io_write("INFO: Best fit radius (X-pixels) = " + g14(r2 / px), status);
  } else {
    io_write("INFO: Best fit radius 1, radius 2 (X-pixels) = " + g14(r1 / px) + g14(r2 / px),
             status);
    io_write("INFO: Best fit angle of axis 1 (degrees) = " + g14(angle * degrees_per_radian),
             status);
  }
  if (clicks == 4 || clicks > 5) {
    io_write("INFO: Estimated coordinate radial position error (mm) = " + g14(error * 1000.0f),
             status);
    io_write("INFO: Estimated coordinate radial position error (X pixels) = " + g14(error / px),
             status);
  }

  Refinement ref(c, px, py, detector_gain, start, kept.count, kept.d_spacings);
  Geometry& g = ref.g_;
  float w = std::max(r1, r2) * 0.125f;
  if (chosen == "PARAFFIN WAX" || chosen == "SODIUM CHLORIDE") w *= 0.5f;
  ref.w_ = w;
  ref.angle_ = angle;
  ref.pass_count_ = 1;
  ref.pass_d_[0] = kept.d_spacings[0];
  qolm_vso_comrings.search_radii[0] = (r1 + r2) * 0.5f;
  if (dg_window_drawable()) {
    vso_ellipse(px, py, g.x_beam, g.y_beam, r1, r2, angle, red, status);
    vso_ellipse(px, py, g.x_beam, g.y_beam, r1 - w, r2 - w, angle, white, status);
    vso_ellipse(px, py, g.x_beam, g.y_beam, r1 + w, r2 + w, angle, white, status);
  }

  // The first ring found about the clicked one, and an ellipse through it.
  const std::string calculating[1] = {"CALCULATING COORDINATES ON INNER RING"};
  gs_fprompt(calculating, status);
  ref.search(false, status);
  if (status != st_good_value) return;
  if (s.full_info)
    io_write("INFO: Number of acceptable coordinates on ring = " +
                 fio_field_i(qolm_vso_comrings.counts[0], 3),
             status);
  ref.mark(status);
  if (s.full_info) io_write("INFO: Fitting ellipse to centre of gravity coordinates", status);
  vso_lsqellipse(vso_max_ring_points, qolm_vso_comrings.counts[0], qolm_vso_comrings.x[0],
                 qolm_vso_comrings.y[0], g.x_beam, g.y_beam, r1, r2, angle, error, status);
  if (status != st_good_value) return;
  ref.angle_ = angle;
  if (s.full_info)
    vso_tiltinfo(px, py, qolm_vso_comrings.counts[0], g.x_beam, g.y_beam, r1, r2, angle, error,
                 status);

  // Distance (or wavelength) from the first ring.
  double t1 = 0.0;
  const bool cone = vso_ring_tan2theta(g.wavelength, kept.d_spacings[0], t1);
  const float l_est = cone ? static_cast<float>(std::min(r1, r2) / t1) : 0.0f;
  if (s.full_info && cone)
    io_write("INFO: Estimated sample to detector distance = " + f(l_est * 1000.0f, 12, 3) + " mm",
             status);
  const float ratio = l_est / g.distance;
  if (!(ratio >= 0.8f && ratio <= 1.2f)) {
    for (const std::string& line : too_far_lines) io_write(line, status);
    vso_warning_box("WARNING: Too poor initial values for distance and wavelength", status);
    return;
  }
  if (s.refine_distance) {
    g.distance = l_est;
  } else if (s.refine_wavelength) {
    g.wavelength = 2.0f * kept.d_spacings[0] * std::sin(0.5f * std::atan(std::min(r1, r2) / g.distance));
    io_write("INFO: Initial wavelength, based on fixed distance = " +
                 f(g.wavelength * 1.0e10f, 8, 5) + " Angstroms",
             status);
  }

  // Pass A: the first four rings, ring 1 at its found radius.
  const float kept_x = x_beam, kept_y = y_beam;
  ref.choose_rings(4);
  ref.predict(1, true, status);
  if (!s.refine_beam) {
    g.x_beam = kept_x;
    g.y_beam = kept_y;
  }
  ref.search(false, status);
  ref.mark(status);
  ref.fit(status);
  if (status != st_good_value) return;
  if (s.full_info || kept.count < 5) ref.report(false, status);
  vso_redraw_image(c, status);
  ref.mark(status);
  ref.w_ *= 0.5f;
  ref.follow_cones_ = true;

  if (s.extra_iterations && kept.count >= 5) {
    ref.pass(7, status);
    ref.pass(11, status);
  }
  if (kept.count >= 5) {
    ref.pass(15, status);
    if (status != st_good_value) return;
    ref.report(true, status);
    vso_redraw_image(c, status);
    ref.mark(status);
  }
  if (status != st_good_value) return;

  ref.choose_rings(ref.pass_count_);
  ref.predict(0, true, status);
  if (dg_window_drawable()) gs_update(status);

  float refined_polarisation = polarisation;
  if (s.refine_polarisation) {
    const std::string integrating[1] = {"CALCULATING INTEGRATED INTENSITES"};
    gs_fprompt(integrating, status);
    ref.search(true, status);
    vso_lsqpolarisation(g.distance, vso_max_rings, ref.pass_count_, vso_max_ring_points,
                        refined_polarisation, status);
    if (status != st_good_value) return;
    io_write("INFO: Refined polarisation factor = " + f(refined_polarisation, 8, 5), status);
  }

  record.distance = g.distance;
  record.wavelength = g.wavelength;
  vso_geometry_store_all(record, status);
  if (status != st_good_value) return;
  distance = g.distance;
  wavelength = g.wavelength;
  x_beam = g.x_beam;
  y_beam = g.y_beam;
  tilt_rotation = g.tilt_rotation;
  tilt_angle = g.tilt_angle;
  polarisation = refined_polarisation;
}

void vso_calibrant(VsoDataSet& current, VsoDataSet& memory, VsoGeometry& geometry,
                   float detector_gain, float& polarisation, int& status) {
  VsoDataSet& c = current;
  VsoGeometry& g = geometry;
  // The refinement takes the centre in metres.
  float x = g.x_beam * c.x_pixel_size, y = g.y_beam * c.y_pixel_size;
  vso_calibrant(true, c, memory, c.x_pixel_size, c.y_pixel_size, detector_gain, g.distance,
                polarisation, x, y, g.wavelength, g.tilt_rotation, g.tilt_angle, status);
  g.x_pixel_size = c.x_pixel_size;
  g.y_pixel_size = c.y_pixel_size;
  if (!vso_geometry_pixels_usable(g)) return;
  g.x_beam = x / c.x_pixel_size;
  g.y_beam = y / c.y_pixel_size;
}
