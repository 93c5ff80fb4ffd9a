// Calibrant ring fit, ring outlier rejection and polarisation fit, through
// the least-squares engine; the model functions return the residuals
// themselves, one per ring point, ring by ring in stored order.
#include "diffraction/calibrant/ring_fits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "diffraction/calibrant/ring_residuals.h"
#include "diffraction/calibrant/ring_search.h"
#include "formats/fixed_fields.h"
#include "maths/least_squares.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr float degrees_per_radian = 180.0f / 3.1415925f;

// The rejection over one ring block.
void ring_outliers(VsoComRings& rings, bool full_info, int num_rings, float distance,
                   float x_beam, float y_beam, const float* two_thetas, float tilt_rotation,
                   float tilt_angle, float position_error, float reject_limit, int& status) {
  const bool marking = position_error >= 0.0f;
  const double threshold = double(position_error) * reject_limit;
  const double cos_rho = std::cos(double(tilt_rotation)), sin_rho = std::sin(double(tilt_rotation));
  const double cos_tau = std::cos(double(tilt_angle)), sin_tau = std::sin(double(tilt_angle));
  int rejected = 0;
  for (int r = 0; r < num_rings; ++r) {
    const double t = std::tan(double(two_thetas[r]));
    if (marking) {
      for (int i = 0; i < rings.counts[r]; ++i) {
        double radius = 0.0;
        if (vso_cone_radius(rings.x[r][i] - double(x_beam), rings.y[r][i] - double(y_beam),
                            distance, t, cos_rho, sin_rho, cos_tau, sin_tau, radius) &&
            radius - distance * t > threshold)
          rings.intensities[r][i] = -1.0f;
      }
    }
    int removed = 0;
    for (int i = 0; i < rings.counts[r]; ++i) {
      if (rings.intensities[r][i] < -0.1f) {
        ++removed;
        continue;
      }
      rings.x[r][i - removed] = rings.x[r][i];
      rings.y[r][i - removed] = rings.y[r][i];
      rings.intensities[r][i - removed] = rings.intensities[r][i];
    }
    rings.counts[r] -= removed;
    rejected += removed;
  }
  if (full_info) io_write("INFO: Number of rejected coordinates = " + fio_field_i(rejected, 5), status);
}

}  // namespace

bool vso_ring_tan2theta(double wavelength, double d_spacing, double& t) {
  if (!(d_spacing > 0.0) || !(wavelength > 0.0)) return false;
  const double s = wavelength / (2.0 * d_spacing);
  if (!(s < 1.0)) return false;
  const double two_theta = 2.0 * std::asin(s);
  if (!(two_theta < 0.5 * 3.14159265358979)) return false;
  t = std::tan(two_theta);
  return std::isfinite(t);
}

void vso_funcalibrant(bool, int, int, const float*, const bool*, int, int, int xendelm, int,
                      void* argument1, void*, void*, void*, int, const float* p, int, int, bool,
                      int& termination, float* model, int& status) {
  termination = 0;
  const VsoRingFitData* fit =
      vso_ring_fit_data(argument1, "Subroutine VSO_FUNCALIBRANT V0.2", termination, status);
  if (fit == nullptr) return;
  const VsoRingFitData& data = *fit;
  if (data.d_spacings == nullptr && data.num_rings > 0) {
    termination = 1;
    return st_set(vso_bad_state, "Subroutine VSO_FUNCALIBRANT V0.2", status);
  }
  double tans[vso_max_rings] = {};
  bool cones[vso_max_rings] = {};
  const double wavelength = p[3];
  for (int r = 0; r < data.num_rings && r < vso_max_rings; ++r)
    cones[r] = vso_ring_tan2theta(wavelength, data.d_spacings[r], tans[r]);
  vso_cone_residuals(data, {p[0], p[1], p[2], p[4], p[5]}, tans, cones, xendelm, model);
}

namespace {

constexpr const char* lsq_position = "Subroutine VSO_LSQCALIBRANT V0.6";

// The quantities of a calibrant fit in the units of its points: lengths
// (the beam centre too) in metres.
struct ConeGeometry {
  float distance, wavelength, x_beam, y_beam, tilt_rotation, tilt_angle;
};

// The engine runs of a calibrant fit over `data`; `geometry` and the error
// change only when they end well. `strict` refuses fewer points than
// refined quantities rather than letting the engine decline them and keep
// the start as if it were a result.
void lsq_calibrant(const VsoCalibrantFitControl& c, const VsoRingFitData& data, bool strict,
                   ConeGeometry& geometry, float& position_error,
                   std::vector<float>& residuals, int& status) {
  const int n = vso_ring_point_count(*data.rings, data.num_rings);
  if (n < 1) {
    io_write("ERROR: There are no coordinates to fit !", status);
    return st_set(vso_other, lsq_position, status);
  }
  const int constraints[6] = {c.refine_beam ? 0 : 1,     c.refine_beam ? 0 : 1,
                              c.refine_distance ? 0 : 1, c.refine_wavelength ? 0 : 1,
                              c.refine_tilt ? 0 : 1,     c.refine_tilt ? 0 : 1};
  const auto refined = std::count(constraints, constraints + 6, 0);
  if (strict && n < refined) {
    io_write("ERROR: Too few coordinates for the refined quantities", status);
    return st_set(vso_other, lsq_position, status);
  }

  const ConeGeometry& g = geometry;
  float parameters[6] = {g.x_beam, g.y_beam, g.distance, g.wavelength, g.tilt_rotation,
                         g.tilt_angle};
  double sum = 0.0;
  vso_ring_fit_runs(0, vso_funcalibrant, data, n, 6, constraints, vso_calibrant_scales,
                    parameters, 7, sum, residuals, status);
  if (status != st_good_value) return;
  geometry = {parameters[2], parameters[3], parameters[0],
              parameters[1], parameters[4], parameters[5]};
  position_error = vso_ring_position_error(sum, n, 6, data);
}

void fit_calibrant(const VsoCalibrantFitControl& c, VsoComRings& points, int num_rings,
                   const float* d_spacings, bool strict, ConeGeometry& geometry,
                   std::vector<float>& residuals, float& position_error, int& status) {
  if (num_rings < 0 || num_rings > vso_max_rings)
    return st_set(vso_bad_xlimit, lsq_position, status);
  const VsoRingFitData data{&points, num_rings, c.weighted, c.detector_gain, d_spacings};
  ConeGeometry g = geometry;
  float error = position_error;
  std::vector<float> fitted;
  lsq_calibrant(c, data, strict, g, error, fitted, status);
  if (status != st_good_value) return;
  // An exact fit (0) or an undetermined one (the negative marker) gives no
  // threshold: rejecting by it would remove every point or none for no reason.
  if (c.reject_outliers && error > 0.0f) {
    float two_thetas[vso_max_rings] = {};
    for (int r = 0; r < num_rings; ++r) {
      const double s = double(g.wavelength) / (2.0 * double(d_spacings[r]));
      two_thetas[r] = static_cast<float>(2.0 * std::asin(s));
    }
    ring_outliers(points, c.full_info, num_rings, g.distance, g.x_beam, g.y_beam, two_thetas,
                  g.tilt_rotation, g.tilt_angle, error, c.reject_limit, status);
    lsq_calibrant(c, data, strict, g, error, fitted, status);
    if (status != st_good_value) return;
  }
  g.tilt_rotation = vso_wrap_rotation(g.tilt_rotation);
  geometry = g;
  residuals = std::move(fitted);
  position_error = error;
}

void store_geometry(const ConeGeometry& g, float& distance, float& wavelength,
                    float& x_beam, float& y_beam, float& tilt_rotation, float& tilt_angle) {
  distance = g.distance;
  wavelength = g.wavelength;
  x_beam = g.x_beam;
  y_beam = g.y_beam;
  tilt_rotation = g.tilt_rotation;
  tilt_angle = g.tilt_angle;
}

}  // namespace

void vso_refine_calibrant(const VsoCalibrantFitControl& control, VsoComRings& points,
                          int num_rings, const float* d_spacings, VsoGeometry& geometry,
                          std::vector<float>& residuals, float& position_error, int& status) {
  // The position the status trace of a calibrant fit has always named.
  constexpr const char* position = "Subroutine VSO_FITCALIBRANT V0.5";
  if (st_bad(position, status)) return;
  if (!vso_geometry_pixels_usable(geometry)) return st_set(vso_bad_xreal, position, status);
  VsoGeometry& r = geometry;
  const float px = r.x_pixel_size, py = r.y_pixel_size;
  ConeGeometry g{r.distance, r.wavelength, r.x_beam * px, r.y_beam * py, r.tilt_rotation,
                 r.tilt_angle};
  fit_calibrant(control, points, num_rings, d_spacings, true, g, residuals, position_error,
                status);
  if (status != st_good_value) return;
  r.distance = g.distance;
  r.wavelength = g.wavelength;
  // A centre held fixed stays the record's, untouched by the conversion.
  if (control.refine_beam) {
    r.x_beam = g.x_beam / px;
    r.y_beam = g.y_beam / py;
  }
  r.tilt_rotation = g.tilt_rotation;
  r.tilt_angle = g.tilt_angle;
}

void vso_lsqcalibrant(bool full_info, int max_rings, int num_rings, const float* d_spacings,
                      bool weighted, float detector_gain, bool refine_beam, bool refine_distance,
                      bool refine_wavelength, bool refine_tilt, float& distance,
                      float& wavelength, float& x_beam, float& y_beam, float& tilt_rotation,
                      float& tilt_angle, float& position_error, int& status) {
  if (st_bad(lsq_position, status)) return;
  if (max_rings < 1) return st_set(vso_bad_xdim, lsq_position, status);
  if (num_rings < 0 || num_rings > std::min(max_rings, vso_max_rings))
    return st_set(vso_bad_xlimit, lsq_position, status);
  std::copy(d_spacings, d_spacings + num_rings, qolm_vso_comrings.d_spacings);
  VsoCalibrantFitControl c;
  c.full_info = full_info;
  c.weighted = weighted;
  c.detector_gain = detector_gain;
  c.refine_beam = refine_beam;
  c.refine_distance = refine_distance;
  c.refine_wavelength = refine_wavelength;
  c.refine_tilt = refine_tilt;
  const VsoRingFitData data{&qolm_vso_comrings, num_rings, weighted, detector_gain,
                            qolm_vso_comrings.d_spacings};
  ConeGeometry g{distance, wavelength, x_beam, y_beam, tilt_rotation, tilt_angle};
  std::vector<float> residuals;
  lsq_calibrant(c, data, false, g, position_error, residuals, status);
  if (status != st_good_value) return;
  store_geometry(g, distance, wavelength, x_beam, y_beam, tilt_rotation, tilt_angle);
}

void vso_fitcalibrant(bool full_info, int max_rings, int num_rings, const float* d_spacings,
                      bool weighted, float detector_gain, bool reject_outliers,
                      float reject_limit, bool refine_beam, bool refine_distance,
                      bool refine_wavelength, bool refine_tilt, float& distance,
                      float& wavelength, float& x_beam, float& y_beam, float& tilt_rotation,
                      float& tilt_angle, float& position_error, int& status) {
  constexpr const char* position = "Subroutine VSO_FITCALIBRANT V0.5";
  if (st_bad(position, status)) return;
  if (max_rings < 1) return st_set(vso_bad_xdim, position, status);
  if (num_rings < 0 || num_rings > std::min(max_rings, vso_max_rings))
    return st_set(vso_bad_xlimit, lsq_position, status);
  std::copy(d_spacings, d_spacings + num_rings, qolm_vso_comrings.d_spacings);
  VsoCalibrantFitControl c;
  c.full_info = full_info;
  c.weighted = weighted;
  c.detector_gain = detector_gain;
  c.reject_outliers = reject_outliers;
  c.reject_limit = reject_limit;
  c.refine_beam = refine_beam;
  c.refine_distance = refine_distance;
  c.refine_wavelength = refine_wavelength;
  c.refine_tilt = refine_tilt;
  ConeGeometry g{distance, wavelength, x_beam, y_beam, tilt_rotation, tilt_angle};
  std::vector<float> residuals;
  fit_calibrant(c, qolm_vso_comrings, num_rings, d_spacings, false, g, residuals, position_error,
                status);
  if (status != st_good_value) return;
  store_geometry(g, distance, wavelength, x_beam, y_beam, tilt_rotation, tilt_angle);
}

void vso_ringoutliers(bool full_info, int max_rings, int num_rings, float distance,
                      float x_beam, float y_beam, const float* two_thetas, float tilt_rotation,
                      float tilt_angle, float position_error, float reject_limit, int& status) {
  constexpr const char* position = "Subroutine VSO_RINGOUTLIERS V0.2";
  if (st_bad(position, status)) return;
  if (max_rings < 1) return st_set(vso_bad_xdim, position, status);
  if (num_rings < 0 || num_rings > std::min(max_rings, vso_max_rings))
    return st_set(vso_bad_xlimit, position, status);
  ring_outliers(qolm_vso_comrings, full_info, num_rings, distance, x_beam, y_beam, two_thetas,
                tilt_rotation, tilt_angle, position_error, reject_limit, status);
}

void vso_funpolarisation(bool, int, int, const float*, const bool*, int, int, int xendelm, int,
                         void* argument1, void*, void*, void*, int, const float* p, int, int,
                         bool, int& termination, float* model, int& status) {
  termination = 0;
  const VsoRingFitData* fit =
      vso_ring_fit_data(argument1, "Subroutine VSO_FUNPOLARISATION V0.1", termination, status);
  if (fit == nullptr) return;
  const VsoRingFitData& data = *fit;
  const VsoComRings& rings = *data.rings;
  const double polarisation = std::clamp(double(p[0]), -1.0, 1.0);
  const double distance = p[1];
  const double l2 = distance * distance;
  int m = 0;
  for (int r = 0; r < data.num_rings && m < xendelm; ++r) {
    const int count = std::min(rings.counts[r], xendelm - m);
    if (count <= 0) continue;
    const double radius = rings.search_radii[r];
    const double a = l2 / (l2 + radius * radius);
    double mean = 0.0;
    for (int i = 0; i < count; ++i) {
      const double factor =
          0.5 * ((1.0 + a) - polarisation * (1.0 - a) * std::cos(2.0 * double(rings.azimuths[r][i])));
      const double corrected = rings.intensities[r][i] / factor;
      model[m + i] = static_cast<float>(corrected);
      mean += corrected;
    }
    mean /= count;
    for (int i = 0; i < count; ++i) model[m + i] = static_cast<float>(model[m + i] - mean);
    m += count;
  }
}

namespace {

constexpr const char* polarisation_position = "Subroutine VSO_LSQPOLARISATION V0.1";

bool fit_polarisation(const VsoComRings& rings, float distance, int num_rings,
                      float& polarisation, int& status) {
  const char* position = polarisation_position;
  const int n = vso_ring_point_count(rings, num_rings);
  if (n < 1) {
    io_write("ERROR: There are no coordinates to fit !", status);
    st_set(vso_other, position, status);
    return false;
  }
  std::string line;
  int said = st_good_value;  // the terminal's alone, whatever the status
  for (int r = 0; r < num_rings; ++r) {
    for (int i = 0; i < rings.counts[r]; ++i) {
      line = "ring, azimuth, intensity = ";
      fio_append_i(line, r + 1, 3);
      fio_append_g(line, double(rings.azimuths[r][i]) * degrees_per_radian, 14, 5, false);
      fio_append_g(line, rings.intensities[r][i], 14, 5, false);
      line += '\n';
      io_put(line, said);
    }
  }

  const VsoRingFitData data{&rings, num_rings, false, 1.0f, nullptr};
  float parameters[2] = {std::clamp(polarisation, -1.0f, 1.0f), distance};
  const float scales[2] = {0.05f, 0.001f};
  const int constraints[2] = {0, 1};
  std::vector<float> model(static_cast<std::size_t>(n));
  int fit_result = 0, calls = 0;
  vso_ring_engine_run(2, vso_funpolarisation, data, n, 2, constraints, scales, parameters,
                      model.data(), fit_result, calls, status);
  if (status != st_good_value) return false;
  if (fit_result > 0) {
    io_write("WARNING: Problem fitting the polarisation factor", status);
    return false;
  }
  polarisation = std::clamp(parameters[0], -1.0f, 1.0f);
  return true;
}

}  // namespace

void vso_lsqpolarisation(float distance, int max_rings, int num_rings, int, float& polarisation,
                         int& status) {
  const char* position = polarisation_position;
  if (st_bad(position, status)) return;
  if (max_rings < 1) return st_set(vso_bad_xdim, position, status);
  if (num_rings < 0 || num_rings > std::min(max_rings, vso_max_rings))
    return st_set(vso_bad_xlimit, position, status);
  fit_polarisation(qolm_vso_comrings, distance, num_rings, polarisation, status);
}

void vso_fit_polarisation(const VsoComRings& points, float distance, int num_rings,
                          float& polarisation, int& status) {
  bool fitted = false;
  vso_fit_polarisation(points, distance, num_rings, polarisation, fitted, status);
}

void vso_fit_polarisation(const VsoComRings& points, float distance, int num_rings,
                          float& polarisation, bool& fitted, int& status) {
  fitted = false;
  const char* position = polarisation_position;
  if (st_bad(position, status)) return;
  if (num_rings < 0 || num_rings > vso_max_rings) return st_set(vso_bad_xlimit, position, status);
  fitted = fit_polarisation(points, distance, num_rings, polarisation, status);
}
