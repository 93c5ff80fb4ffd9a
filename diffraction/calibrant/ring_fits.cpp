// Calibrant ring fit, ring outlier rejection and polarisation fit, through
// the least-squares engine; the model functions return the residuals
// themselves, one per ring point, ring by ring in stored order.
#include "diffraction/calibrant/ring_fits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "diffraction/calibrant/ring_residuals.h"
#include "diffraction/calibrant/ring_search.h"
#include "formats/codecs/fixed_fields.h"
#include "maths/least_squares.h"
#include "services/status.h"
#include "services/terminal_output.h"

// The negated comparisons refuse NaN as well, and t is left alone when a test before the tangent
// fails. For a wavelength of 1e-10 m and d = 3e-10 m, s is 0.1667, two theta 0.335 rad and t
// 0.348.
bool vso_ring_tan2theta(double wavelength, double d_spacing, double& t) {
  if (!(d_spacing > 0.0) || !(wavelength > 0.0)) return false;
  const double s = wavelength / (2.0 * d_spacing);
  if (!(s < 1.0)) return false;
  const double two_theta = 2.0 * std::asin(s);
  // This is stricter than s < 1: it holds only for s below about 0.707. The earlier test must
  // still come first, to keep asin within its domain.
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
  // A fit without d-spacings, such as the polarisation fit's data, cannot supply cones, so the
  // engine is told to stop and the status is set.
  if (data.d_spacings == nullptr && data.num_rings > 0) {
    termination = 1;
    return st_set(vso_bad_state, "Subroutine VSO_FUNCALIBRANT V0.2", status);
  }
  double tans[vso_max_rings] = {};
  bool cones[vso_max_rings] = {};
  const double wavelength = p[3];
  // The wavelength is a trial parameter, so the tangents are worked out anew on each call. A ring
  // that cannot diffract at this wavelength is flagged false in cones instead of ending the fit.
  for (int r = 0; r < data.num_rings && r < vso_max_rings; ++r)
    cones[r] = vso_ring_tan2theta(wavelength, data.d_spacings[r], tans[r]);
  // p[3] is left out of the list because the wavelength acts on the residuals only through the
  // tangents.
  vso_cone_residuals(data, {p[0], p[1], p[2], p[4], p[5]}, tans, cones, xendelm, model);
}

namespace {

constexpr const char* lsq_position = "Subroutine VSO_LSQCALIBRANT V0.6";

// The quantities of a calibrant fit in the units of its points: lengths
// (the beam centre too) in metres.
struct ConeGeometry {
  // The values are set by position in this order, which differs from the parameter order of the
  // engine; a change here must be carried into each brace list that builds a ConeGeometry.
  float distance, wavelength, x_beam, y_beam, tilt_rotation, tilt_angle;
};

// The engine runs of a calibrant fit over `data`; `geometry` and the error
// change only when they end well. Fewer points than refined quantities are
// refused rather than letting the engine decline them and keep the start
// as if it were a result.
void lsq_calibrant(const VsoCalibrantFitControl& c, const VsoRingFitData& data,
                   ConeGeometry& geometry, float& position_error,
                   std::vector<float>& residuals, int& status) {
  const int n = vso_ring_point_count(*data.rings, data.num_rings);
  if (n < 1) {
    io_write("ERROR: There are no coordinates to fit !", status);
    return st_set(vso_other, lsq_position, status);
  }
  // A 1 holds a parameter and a 0 refines it, in the order X0, Y0, L, lambda, rho, tau. With only
  // beam and tilt refined this is 0, 0, 1, 1, 0, 0, so four quantities are refined and three
  // points are refused.
  const int constraints[6] = {c.refine_beam ? 0 : 1,     c.refine_beam ? 0 : 1,
                              c.refine_distance ? 0 : 1, c.refine_wavelength ? 0 : 1,
                              c.refine_tilt ? 0 : 1,     c.refine_tilt ? 0 : 1};
  const auto refined = std::count(constraints, constraints + 6, 0);
  if (n < refined) {
    io_write("ERROR: Too few coordinates for the refined quantities", status);
    return st_set(vso_other, lsq_position, status);
  }

  const ConeGeometry& g = geometry;
  // This order must match the constraints, the scales, the indices read in vso_funcalibrant and
  // the unpacking after the runs.
  float parameters[6] = {g.x_beam, g.y_beam, g.distance, g.wavelength, g.tilt_rotation,
                         g.tilt_angle};
  double sum = 0.0;
  vso_ring_fit_runs(0, vso_funcalibrant, data, n, 6, constraints, vso_calibrant_scales,
                    parameters, 7, sum, residuals, status);
  if (status != st_good_value) return;
  geometry = {parameters[2], parameters[3], parameters[0],
              parameters[1], parameters[4], parameters[5]};
  // All six parameters are counted here, held or not. Four points can therefore be enough for four
  // refined quantities and still give the undetermined marker as the error.
  position_error = vso_ring_position_error(sum, n, 6, data);
}

// Works on copies of the geometry and error, and hands them over with the residuals only after the
// last fit has ended well. The points are the exception: outliers removed from them stay removed
// even if the re-fit fails.
void fit_calibrant(const VsoCalibrantFitControl& c, VsoComRings& points, int num_rings,
                   const float* d_spacings, ConeGeometry& geometry,
                   std::vector<float>& residuals, float& position_error, int& status) {
  if (num_rings < 0 || num_rings > vso_max_rings)
    return st_set(vso_bad_xlimit, lsq_position, status);
  // The data refers to the caller's points rather than to a copy, so the re-fit sees the reduced
  // counts without being set up again.
  const VsoRingFitData data{&points, num_rings, c.weighted, c.detector_gain, d_spacings};
  ConeGeometry g = geometry;
  float error = position_error;
  std::vector<float> fitted;
  lsq_calibrant(c, data, g, error, fitted, status);
  if (status != st_good_value) return;
  // An exact fit (0) or an undetermined one (the negative marker) gives no
  // threshold: rejecting by it would remove every point or none for no reason.
  if (c.reject_outliers && error > 0.0f) {
    VsoRingCones cones;
    cones.x_beam = g.x_beam;
    cones.y_beam = g.y_beam;
    cones.distance = g.distance;
    cones.tilt_rotation = g.tilt_rotation;
    cones.tilt_angle = g.tilt_angle;
    for (int r = 0; r < num_rings; ++r) {
      // The angles use the wavelength just refined, not the starting one. If s exceeds 1, asin
      // gives NaN, the later comparison with the threshold is false, and the points of that ring
      // are not marked.
      const double s = double(g.wavelength) / (2.0 * double(d_spacings[r]));
      cones.two_thetas[r] = static_cast<float>(2.0 * std::asin(s));
    }
    vso_reject_ring_outliers(points, num_rings, cones, error, c.reject_limit, c.full_info,
                             status);
    // The second fit starts from the result of the first and runs even when no point was rejected.
    // Rejection is done once, not repeated until the set of points settles.
    lsq_calibrant(c, data, g, error, fitted, status);
    if (status != st_good_value) return;
  }
  g.tilt_rotation = vso_wrap_rotation(g.tilt_rotation);
  geometry = g;
  residuals = std::move(fitted);
  position_error = error;
}

}  // namespace

void vso_refine_calibrant(const VsoCalibrantFitControl& control, VsoComRings& points,
                          int num_rings, const float* d_spacings, VsoGeometry& geometry,
                          std::vector<float>& residuals, float& position_error, int& status) {
  // The position the status trace of a calibrant fit has always named.
  constexpr const char* position = "Subroutine VSO_FITCALIBRANT V0.5";
  if (st_bad(position, status)) return;
  // The check must precede the conversions, since the pixel sizes multiply the centre on the way
  // in and divide it on the way out.
  if (!vso_geometry_pixels_usable(geometry)) return st_set(vso_bad_xreal, position, status);
  VsoGeometry& r = geometry;
  const float px = r.x_pixel_size, py = r.y_pixel_size;
  // The record holds the centre in pixels while the points are in metres: 1000 pixels of 0.0001 m
  // become 0.1 m.
  ConeGeometry g{r.distance, r.wavelength, r.x_beam * px, r.y_beam * py, r.tilt_rotation,
                 r.tilt_angle};
  fit_calibrant(control, points, num_rings, d_spacings, g, residuals, position_error, status);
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

// Handles each ring in two passes: out-lying points are marked by a negative intensity, then
// marked points are squeezed out. The intensity of a rejected point is thus overwritten before it
// is dropped.
void vso_reject_ring_outliers(VsoComRings& points, int num_rings, const VsoRingCones& cones,
                              float position_error, float reject_limit, bool full_info,
                              int& status) {
  const VsoRingCones& g = cones;
  const bool marking = position_error >= 0.0f;
  // With an error of 0.0001 m and a limit of 4 the threshold is 0.0004 m: a point 0.0005 m outside
  // its cone goes, one 0.0005 m inside stays.
  const double threshold = double(position_error) * reject_limit;
  const double cos_rho = std::cos(double(g.tilt_rotation)), sin_rho = std::sin(double(g.tilt_rotation));
  const double cos_tau = std::cos(double(g.tilt_angle)), sin_tau = std::sin(double(g.tilt_angle));
  int rejected = 0;
  for (int r = 0; r < num_rings; ++r) {
    const double t = std::tan(double(g.two_thetas[r]));
    if (marking) {
      for (int i = 0; i < points.counts[r]; ++i) {
        double radius = 0.0;
        // A point for which no cone radius can be found is not marked, because the test fails
        // before the mismatch is formed.
        if (vso_cone_radius(points.x[r][i] - double(g.x_beam), points.y[r][i] - double(g.y_beam),
                            g.distance, t, cos_rho, sin_rho, cos_tau, sin_tau, radius) &&
            radius - g.distance * t > threshold)
          points.intensities[r][i] = -1.0f;
      }
    }
    int removed = 0;
    for (int i = 0; i < points.counts[r]; ++i) {
      if (points.intensities[r][i] < -0.1f) {
        ++removed;
        continue;
      }
      // Survivors move down by the number removed so far: of five points with 1 and 3 rejected, 2
      // moves to 1 and 4 to 2, leaving three. Targets never pass the read index, so nothing unread
      // is overwritten. All six arrays must move together or a point would mix values of two.
      points.x[r][i - removed] = points.x[r][i];
      points.y[r][i - removed] = points.y[r][i];
      points.intensities[r][i - removed] = points.intensities[r][i];
      points.azimuths[r][i - removed] = points.azimuths[r][i];
      points.errors[r][i - removed] = points.errors[r][i];
      points.widths[r][i - removed] = points.widths[r][i];
    }
    points.counts[r] -= removed;
    rejected += removed;
  }
  if (full_info) io_write("INFO: Number of rejected coordinates = " + fio_field_i(rejected, 5), status);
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
  // The engine may try values beyond the limits. Clamping keeps the smallest possible factor at a,
  // so the division below stays finite for a distance other than zero.
  const double polarisation = std::clamp(double(p[0]), -1.0, 1.0);
  const double distance = p[1];
  const double l2 = distance * distance;
  int m = 0;
  for (int r = 0; r < data.num_rings && m < xendelm; ++r) {
    const int count = std::min(rings.counts[r], xendelm - m);
    if (count <= 0) continue;
    const double radius = rings.search_radii[r];
    // For L = 0.2 m and r = 0.1 m, a is 0.8. With P = 1 the factor is then 0.8 at azimuth 0 and
    // 1.0 at 90 degrees.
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
    // The mean is known only after the whole ring has been corrected, hence the second loop.
    // Taking it away removes the ring's own brightness, so rings of different strength can share
    // one fit; a ring with a single point gives about zero and says nothing about P.
    for (int i = 0; i < count; ++i) model[m + i] = static_cast<float>(model[m + i] - mean);
    m += count;
  }
}

namespace {

constexpr const char* polarisation_position = "Subroutine VSO_LSQPOLARISATION V0.1";
constexpr float degrees_per_radian = 180.0f / vso_pi;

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
  // The distance is passed as a parameter because the model needs it, but it is held; only the
  // polarisation is refined.
  const int constraints[2] = {0, 1};
  std::vector<float> model(static_cast<std::size_t>(n));
  int fit_result = 0, calls = 0;
  vso_ring_engine_run(2, vso_funpolarisation, data, n, 2, constraints, scales, parameters,
                      model.data(), fit_result, calls, status);
  if (status != st_good_value) return false;
  // A positive result is reported as a warning with the start value kept, unlike a bad status,
  // which has already returned above.
  if (fit_result > 0) {
    io_write("WARNING: Problem fitting the polarisation factor", status);
    return false;
  }
  // The model clamps P in the same way, so this returns the value that the final residuals were
  // actually computed with.
  polarisation = std::clamp(parameters[0], -1.0f, 1.0f);
  return true;
}

}  // namespace

void vso_fit_polarisation(const VsoComRings& points, float distance, int num_rings,
                          float& polarisation, bool& fitted, int& status) {
  // Cleared before the checks, so a refused call also reports that nothing was fitted.
  fitted = false;
  const char* position = polarisation_position;
  if (st_bad(position, status)) return;
  if (num_rings < 0 || num_rings > vso_max_rings) return st_set(vso_bad_xlimit, position, status);
  fitted = fit_polarisation(points, distance, num_rings, polarisation, status);
}
