// The calibrant refinement: first ring, start distance, passes of ring
// searches and geometry fits, polarisation.
#include "diffraction/calibrant/calibrant_refinement.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "diffraction/beam_centre/circle_fits.h"
#include "diffraction/calibrant/refinement_entry.h"
#include "diffraction/calibrant/ring_fits.h"
#include "diffraction/calibrant/ring_reports.h"
#include "diffraction/calibrant/ring_residuals.h"
#include "formats/codecs/fixed_fields.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr const char* position = "Subroutine VSO_CALIBRANT V0.27";
constexpr float degrees_per_radian = 180.0f / vso_pi;
constexpr int red = 3;
constexpr int white = 2;

// A pass has converged when a search and fit about its own geometry moves
// no predicted ring by more than this (pixels), or when the moves stop
// shrinking (noise can keep a point flipping in and out of a band edge);
// it stops after the most searches in any case.
constexpr float settled_pixels = 1.0e-3f;
constexpr int most_searches = 12;

// A band holds at least this many widths (at half height) of the widest
// ring found, and this many pixels besides.
constexpr float band_ring_widths = 2.5f;
constexpr float band_margin_pixels = 2.0f;

std::string f(float v, int w, int d) { return fio_field_f(v, w, d); }
std::string g14(float v) { return fio_field_g(v, 14, 7, false); }

// The ellipse in which the cone tan(2 theta) = t meets the tilted plane:
// a (u - u0)^2 + v^2 = L^2 t^2 + a u0^2, a = cos^2 tau - t^2 sin^2 tau,
// u0 = L t^2 sin(tau) / a, u along the tilt. Left as given when the
// section is not an ellipse.
void cone_ellipse(double t, double distance, double rotation, double tilt, float& xc, float& yc,
                  float& r1, float& r2, float& angle) {
  const double a = std::cos(tilt) * std::cos(tilt) - t * t * std::sin(tilt) * std::sin(tilt);
  if (!(a > 0.0)) return;
  const double u0 = distance * t * t * std::sin(tilt) / a;
  const double k = distance * distance * t * t + a * u0 * u0;
  xc = static_cast<float>(xc + u0 * std::cos(rotation));
  yc = static_cast<float>(yc + u0 * std::sin(rotation));
  r1 = static_cast<float>(std::sqrt(k / a));
  r2 = static_cast<float>(std::sqrt(k));
  angle = static_cast<float>(rotation);
}

// The tilt |tau| at which the cone tan(2 theta) = t meets a plane in an
// ellipse of axis ratio B / A: (B / A)^2 = cos^2 tau - t^2 sin^2 tau.
double tilt_of_ratio(double ratio, double t) {
  const double c2 = (ratio * ratio + t * t) / (1.0 + t * t);
  return std::acos(std::sqrt(std::clamp(c2, 0.0, 1.0)));
}

// The distance at which that cone meets the plane tilted by tau in an
// ellipse of semi-minor axis B = L t sqrt(1 + t^2 sin^2 tau / a); 0 when
// the section is not an ellipse.
double distance_of_minor(double b, double t, double tau) {
  const double s = std::sin(tau);
  const double a = std::cos(tau) * std::cos(tau) - t * t * s * s;
  if (!(a > 0.0)) return 0.0;
  return b / (t * std::sqrt(1.0 + t * t * s * s / a));
}

// How far along the tilt the ellipse's centre lies from the beam:
// u0 = L t^2 sin(tau) / a.
double centre_shift(double distance, double t, double tau) {
  const double s = std::sin(tau);
  const double a = std::cos(tau) * std::cos(tau) - t * t * s * s;
  return a > 0.0 ? distance * t * t * s / a : 0.0;
}

// How far a point of a ring (clicked or found) may be off it: about a
// pixel, or the scatter its circle shows when that is more (the circle's
// error divides the sum of squares by n; three quantities are fitted).
float point_error(const VsoGeometry& g, float circle_error, int n) {
  const float scatter = n > 3 ? circle_error * std::sqrt(float(n) / float(n - 3)) : 0.0f;
  return std::max(0.5f * (g.x_pixel_size + g.y_pixel_size), scatter);
}

// Points of one ring must go round at least this much of it (radians) to
// show its ellipse, and the tilt with it.
constexpr double ellipse_span = 3.14159265358979;

// How much of a turn about (xc, yc) n points cover: a full turn less the
// widest gap between neighbouring points.
double around(const float* x, const float* y, int n, float xc, float yc) {
  if (n < 2) return 0.0;
  std::vector<double> phi(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    phi[static_cast<std::size_t>(i)] = std::atan2(double(y[i]) - yc, double(x[i]) - xc);
  std::sort(phi.begin(), phi.end());
  double gap = phi.front() + 2.0 * 3.14159265358979 - phi.back();
  for (std::size_t i = 1; i < phi.size(); ++i) gap = std::max(gap, phi[i] - phi[i - 1]);
  return 2.0 * 3.14159265358979 - gap;
}

double around(const VsoComRings& rings, int r, float xc, float yc) {
  return around(rings.x[r], rings.y[r], rings.counts[r], xc, yc);
}

bool finite(const VsoGeometry& g) {
  for (const float v :
       {g.distance, g.wavelength, g.x_beam, g.y_beam, g.tilt_rotation, g.tilt_angle})
    if (!std::isfinite(v)) return false;
  return true;
}

bool coincide(std::span<const float> x, std::span<const float> y) {
  for (std::size_t i = 1; i < x.size(); ++i)
    if (x[i] != x[0] || y[i] != y[0]) return false;
  return true;
}

}  // namespace

VsoCalibrantRefinement::VsoCalibrantRefinement(const VsoCalibrantWork& work,
                                               VsoCalibrantView* view)
    : work_(work), view_(view), rings_(std::make_unique<VsoComRings>()) {}

VsoCalibrantRefinement::~VsoCalibrantRefinement() = default;

VsoCalibrantOutcome VsoCalibrantRefinement::refine(const VsoGeometry& start,
                                                   std::span<const float> x,
                                                   std::span<const float> y,
                                                   float& polarisation, int& status) {
  using Outcome = VsoCalibrantOutcome;
  if (st_bad(position, status)) return Outcome::failed;
  if (x.size() < 3 || x.size() != y.size()) {
    st_set(vso_bad_xregion, position, status);
    return Outcome::failed;
  }
  if (!vso_geometry_pixels_usable(start)) {
    st_set(vso_bad_xreal, position, status);
    return Outcome::failed;
  }
  if (work_.d_spacings.empty() || work_.d_spacings.size() > std::size_t(vso_max_rings)) {
    st_set(vso_bad_xlimit, position, status);
    return Outcome::failed;
  }
  start_ = start;
  geometry_ = start;
  cones_ = false;
  hold_wavelength_ = false;
  lost_ = false;
  *rings_ = VsoComRings{};

  if (!clicked_ring(x, y, status))
    return status == st_good_value ? Outcome::ring_undefined : Outcome::failed;
  const Outcome found = found_ring(status);
  if (found != Outcome::refined) return status == st_good_value ? found : Outcome::failed;
  const Outcome estimated = start_distance(status);
  if (estimated != Outcome::refined) return estimated;

  const int table = static_cast<int>(work_.d_spacings.size());
  bool settled = first_pass(status);
  if (settled && work_.settings.extra_iterations && table >= 5)
    settled = pass(7, status) && pass(11, status);
  if (settled && table >= 5) settled = pass(15, status);
  if (!settled) {
    if (status != st_good_value) return Outcome::failed;
    return lost_ ? Outcome::rings_lost : Outcome::fit_failed;
  }
  const Outcome judgement = judged(status);
  if (judgement != Outcome::refined) return judgement;
  if (table >= 5) {
    report(true, status);
    if (view_ != nullptr && status == st_good_value) view_->redraw(status);
    mark(status);
  }
  vso_note_ring_fit(judgement_, status);
  if (status != st_good_value) return Outcome::failed;

  // The rings of the last pass where the refined geometry has them.
  choose_rings(pass_size_);
  predict(0, true, status);
  if (view_ != nullptr) view_->update(status);
  if (work_.settings.refine_polarisation) refine_polarisation(polarisation, status);
  return status == st_good_value ? Outcome::refined : Outcome::failed;
}

// The first ring from the clicks: a circle through them, or with 5 or more
// an ellipse when its fit converges. Clicks that leave the circle less
// certain than the search band is wide (all on a short arc, on a line)
// cannot show the search where the ring is: false, nothing reported. That
// is decided first, on a circle in closed form, so that no fit warns about
// clicks that are refused.
bool VsoCalibrantRefinement::clicked_ring(std::span<const float> x, std::span<const float> y,
                                          int& status) {
  const float px = geometry_.x_pixel_size, py = geometry_.y_pixel_size;
  const int n = static_cast<int>(x.size());
  std::vector<float> cx(x.size()), cy(y.size());
  for (int i = 0; i < n; ++i) {
    cx[i] = x[i] * px;
    cy[i] = y[i] * py;
  }
  clicked_span_ = 0.0;
  if (coincide(cx, cy)) return false;
  Figure check;
  if (!vso_closed_form_circle(n, cx.data(), cy.data(), check.x, check.y, check.radius_1,
                              check.error))
    return false;
  clicked_span_ = around(cx.data(), cy.data(), n, check.x, check.y);
  const float band = work_.narrow_band ? 0.0625f : 0.125f;
  if (!(vso_circle_uncertainty(n, cx.data(), cy.data(), check.x, check.y, check.radius_1,
                               point_error(geometry_, check.error, n)) <= check.radius_1 * band))
    return false;

  Figure c;
  vso_lsqcircle(n, n, cx.data(), cy.data(), c.x, c.y, c.radius_1, c.error, status);
  if (status != st_good_value) return false;
  c.radius_2 = c.radius_1;
  Figure fig = c;
  if (n >= 5) {
    Figure e;
    bool converged = false;
    vso_lsqellipse(n, n, cx.data(), cy.data(), e.x, e.y, e.radius_1, e.radius_2, e.angle, e.error,
                   converged, status);
    if (status != st_good_value) return false;
    if (converged) {
      e.ellipse = true;
      fig = e;
    } else {
      io_write("WARNING: The ellipse fit to the coordinates did not converge; a circle is used",
               status);
    }
  }
  const float w = std::max(fig.radius_1, fig.radius_2) * band;

  io_write("INFO: Best fit centre X / Y (mm) = " + g14(fig.x * 1000.0f) + g14(fig.y * 1000.0f),
           status);
  io_write("INFO: Best fit centre X / Y (pixels) = " + g14(fig.x / px) + g14(fig.y / py), status);
  io_write("INFO: Best fit radius 1, radius 2 (mm) = " + g14(fig.radius_1 * 1000.0f) +
               g14(fig.radius_2 * 1000.0f),
           status);
  if (!fig.ellipse) {
    io_write("INFO: Best fit radius (X-pixels) = " + g14(fig.radius_2 / px), status);
  } else {
    io_write("INFO: Best fit radius 1, radius 2 (X-pixels) = " + g14(fig.radius_1 / px) +
                 g14(fig.radius_2 / px),
             status);
    io_write("INFO: Best fit angle of axis 1 (degrees) = " + g14(fig.angle * degrees_per_radian),
             status);
  }
  if (n == 4 || n > 5) {
    io_write("INFO: Estimated coordinate radial position error (mm) = " + g14(fig.error * 1000.0f),
             status);
    io_write("INFO: Estimated coordinate radial position error (X pixels) = " + g14(fig.error / px),
             status);
  }

  first_ = fig;
  half_width_ = w;
  full_width_ = w;
  ring_width_ = 0.0f;
  geometry_.x_beam = fig.x / px;
  geometry_.y_beam = fig.y / py;
  draw(fig.x, fig.y, fig.radius_1, fig.radius_2, fig.angle, red, status);
  draw(fig.x, fig.y, fig.radius_1 - w, fig.radius_2 - w, fig.angle, white, status);
  draw(fig.x, fig.y, fig.radius_1 + w, fig.radius_2 + w, fig.angle, white, status);
  return status == st_good_value;
}

// The first ring found about the clicked one, and an ellipse through its
// points (the circle when the ellipse fit does not converge). Fewer than 5
// points show no ring about the clicks; points that fix no circle to within
// the band (on a short arc, or a few scattered ones where no ring lies)
// cannot show where the other rings are. A ring whose points go round
// enough of it to fix an ellipse is sought again along that ellipse, so
// that a strong tilt does not leave its points at the edges of a circular
// band.
VsoCalibrantOutcome VsoCalibrantRefinement::found_ring(int& status) {
  using Outcome = VsoCalibrantOutcome;
  const VsoCalibrantSettings& s = work_.settings;
  const float px = geometry_.x_pixel_size, py = geometry_.y_pixel_size;
  if (view_ != nullptr) view_->prompt("CALCULATING COORDINATES ON INNER RING", status);
  pass_rings_ = 1;
  pass_d_[0] = work_.d_spacings[0];
  rings_->search_radii[0] = (first_.radius_1 + first_.radius_2) * 0.5f;
  search(first_.x, first_.y, true, false, status);
  if (status != st_good_value) return Outcome::failed;
  const int count = rings_->counts[0];
  first_count_ = count;
  first_span_ = 0.0;
  if (s.full_info)
    io_write("INFO: Number of acceptable coordinates on ring = " + fio_field_i(count, 3), status);
  mark(status);
  if (count < 5) return Outcome::no_ring_found;
  const float* x = rings_->x[0];
  const float* y = rings_->y[0];
  Figure c;
  vso_lsqcircle(vso_max_ring_points, count, x, y, c.x, c.y, c.radius_1, c.error, status);
  if (status != st_good_value) return Outcome::failed;
  c.radius_2 = c.radius_1;
  first_span_ = around(*rings_, 0, c.x, c.y);
  const float sigma = point_error(geometry_, c.error, count);
  if (!(vso_circle_uncertainty(count, x, y, c.x, c.y, c.radius_1, sigma) <= half_width_))
    return Outcome::arc_too_short;
  if (s.full_info) io_write("INFO: Fitting ellipse to centre of gravity coordinates", status);
  Figure e;
  if (!ring_ellipse(c, e, status)) return Outcome::failed;
  arc_ellipse_ = Figure{};
  if (e.ellipse && !(around(*rings_, 0, e.x, e.y) >= ellipse_span)) {
    arc_ellipse_ = e;
    e = c;
  }
  if (e.ellipse) {
    for (int k = 0; k < 2 && status == st_good_value; ++k) {
      // Any distance serves with its cone's own angle: the one of the
      // start's wavelength.
      VsoGeometry along = start_;
      double t = 0.0;
      if (!vso_ring_tan2theta(along.wavelength, work_.d_spacings[0], t)) break;
      along.distance = static_cast<float>(
          distance_of_minor(std::min(e.radius_1, e.radius_2), t, tilt_of(e, t)));
      geometry_ = cone_start(along, e, 1);
      rings_->search_radii[0] = ring_radius(0);
      search(geometry_.x_beam * px, geometry_.y_beam * py, false, false, status);
      if (status != st_good_value) return Outcome::failed;
      if (rings_->counts[0] < 5) return Outcome::no_ring_found;
      Figure again;
      if (!ring_ellipse(c, again, status)) return Outcome::failed;
      e = again;
    }
    geometry_ = start_;
  }
  first_ = e;
  first_count_ = rings_->counts[0];
  geometry_.x_beam = e.x / px;
  geometry_.y_beam = e.y / py;
  if (s.full_info)
    vso_tiltinfo(px, py, rings_->counts[0], e.x, e.y, e.radius_1, e.radius_2, e.angle, e.error,
                 status);
  return status == st_good_value ? Outcome::refined : Outcome::failed;
}

// An ellipse through the points of ring 1; the circle c when its fit does
// not converge.
bool VsoCalibrantRefinement::ring_ellipse(const Figure& c, Figure& e, int& status) {
  bool converged = false;
  vso_lsqellipse(vso_max_ring_points, rings_->counts[0], rings_->x[0], rings_->y[0], e.x, e.y,
                 e.radius_1, e.radius_2, e.angle, e.error, converged, status);
  if (status != st_good_value) return false;
  e.ellipse = true;
  if (!converged) {
    io_write("WARNING: The ellipse fit to the ring did not converge; a circle is used", status);
    e = c;
  }
  return true;
}

// The distance (or, at a fixed distance, the wavelength) from the first
// ring, on the detector tilted as its ellipse shows (the start's tilt when
// the tilt is not refined); a distance not within 0.8..1.2 of the start's
// is too poor a start.
VsoCalibrantOutcome VsoCalibrantRefinement::start_distance(int& status) {
  const VsoCalibrantSettings& s = work_.settings;
  VsoGeometry& g = geometry_;
  const float d1 = work_.d_spacings[0];
  const float least = std::min(first_.radius_1, first_.radius_2);
  double t1 = 0.0;
  const bool cone = vso_ring_tan2theta(g.wavelength, d1, t1);
  const float l_est = cone ? static_cast<float>(distance_of_minor(least, t1, tilt_of(first_, t1)))
                           : 0.0f;
  if (s.full_info && cone)
    io_write("INFO: Estimated sample to detector distance = " + f(l_est * 1000.0f, 12, 3) + " mm",
             status);
  const float ratio = l_est / start_.distance;
  if (!(ratio >= 0.8f && ratio <= 1.2f)) return VsoCalibrantOutcome::start_too_poor;
  if (s.refine_distance) {
    g.distance = l_est;
  } else if (s.refine_wavelength) {
    // The tilt the ellipse shows depends on the ring's angle, which is
    // what is sought: a few rounds settle both.
    double t = least / g.distance;
    for (int k = 0; k < 6; ++k) {
      const double tau = tilt_of(first_, t);
      const double sin_tau = std::sin(tau);
      const double a = std::cos(tau) * std::cos(tau) - t * t * sin_tau * sin_tau;
      if (!(a > 0.0)) break;
      t = least / (g.distance * std::sqrt(1.0 + t * t * sin_tau * sin_tau / a));
    }
    g.wavelength = static_cast<float>(2.0 * d1 * std::sin(0.5 * std::atan(t)));
    io_write("INFO: Initial wavelength, based on fixed distance = " +
                 f(g.wavelength * 1.0e10f, 8, 5) + " Angstroms",
             status);
  }
  return status == st_good_value ? VsoCalibrantOutcome::refined : VsoCalibrantOutcome::failed;
}

// The tilt of the start: the one the ellipse e of ring 1 (tan 2 theta = t)
// shows when the tilt is refined, else the start's.
double VsoCalibrantRefinement::tilt_of(const Figure& e, double t) const {
  if (!work_.settings.refine_tilt) {
    const double held = std::fabs(double(start_.tilt_angle));
    return std::isfinite(held) ? held : 0.0;
  }
  if (!e.ellipse || !(e.radius_1 > 0.0f)) return 0.0;
  return tilt_of_ratio(double(e.radius_2) / e.radius_1, t);
}

// The detector that puts the cone of ring 1 on the ellipse e at the
// distance and wavelength of `base`: tilted towards axis 1 of the ellipse
// by the angle its axes show (sign -1: away from it; the start's tilt when
// the tilt is not refined), the beam centre back from the ellipse's centre
// along the tilt (the start's when the centre is not refined).
VsoGeometry VsoCalibrantRefinement::cone_start(const VsoGeometry& base, const Figure& e,
                                               int sign) const {
  VsoGeometry g = base;
  double t = 0.0;
  if (!vso_ring_tan2theta(g.wavelength, work_.d_spacings[0], t)) return g;
  double tau = 0.0, rho = 0.0;
  if (work_.settings.refine_tilt) {
    tau = sign * tilt_of(e, t);
    rho = e.angle;
  } else {
    tau = start_.tilt_angle;
    rho = start_.tilt_rotation;
  }
  const double u0 = centre_shift(g.distance, t, tau);
  g.tilt_angle = static_cast<float>(tau);
  g.tilt_rotation = static_cast<float>(rho);
  g.x_beam = static_cast<float>((e.x - u0 * std::cos(rho)) / g.x_pixel_size);
  g.y_beam = static_cast<float>((e.y - u0 * std::sin(rho)) / g.y_pixel_size);
  if (!work_.settings.refine_beam) {
    g.x_beam = start_.x_beam;
    g.y_beam = start_.y_beam;
  }
  return g;
}

// The radius L tan(2 theta) of ring k of the pass at the working geometry.
float VsoCalibrantRefinement::ring_radius(int k) const {
  double t = 0.0;
  vso_ring_tan2theta(geometry_.wavelength, pass_d_[k], t);
  return static_cast<float>(geometry_.distance * t);
}

// Pass A over the first four rings, searched along the cones of a detector
// that puts ring 1 on its ellipse: tilted one way about its axis, or the
// other (the one ellipse cannot tell them apart). Each is followed over the
// first two rings until it settles and the better kept; then the rings
// are added one at a time, each pass predicting the next ring from the
// geometry of the rings before it (a first ring seen on a short arc shows
// no tilt, and a tilt unseen moves the outer rings furthest). The
// wavelength is held, which so few rings cannot tell from the distance. The
// band is halved after it.
bool VsoCalibrantRefinement::first_pass(int& status) {
  const VsoGeometry estimate = geometry_;
  double t1 = 0.0;
  vso_ring_tan2theta(estimate.wavelength, work_.d_spacings[0], t1);
  // The starts: the first ring's figure tilted either way about its axis;
  // for a ring seen on part of its circle, its circle untilted and, when
  // its ellipse fit converged, that ellipse tilted either way.
  struct Start {
    const Figure* figure;
    int sign;
  };
  Start starts[3];
  int tries = 0;
  const auto add = [&](const Figure& f) {
    starts[tries++] = {&f, 1};
    if (work_.settings.refine_tilt && tilt_of(f, t1) > 0.0) starts[tries++] = {&f, -1};
  };
  add(first_);
  if (arc_ellipse_.ellipse && tries < 3) add(arc_ellipse_);
  hold_wavelength_ = true;
  const auto grow = [&](int rings) {
    choose_rings(rings);
    predict(0, rings == 4, status);
    search_and_fit(false, status);
    return status == st_good_value && converge(status);
  };
  Fitted best;
  bool found = false, lost = false, whole = false;
  int most_rings = 0;
  for (int k = 0; k < tries && status == st_good_value; ++k) {
    geometry_ = cone_start(estimate, *starts[k].figure, starts[k].sign);
    cones_ = true;
    lost_ = false;
    // Of several, the one that finds both rings, and of those the one whose
    // points lie closer to their cones.
    if (grow(2)) {
      const int rings = found_rings();
      if (!found || rings > most_rings || (rings == most_rings && error_ < best.error)) {
        keep(best);
        most_rings = rings;
        found = true;
        whole = starts[k].figure == &first_ && first_.ellipse;
      }
    }
    lost = lost || lost_;
  }
  lost_ = !found && lost;
  bool settled = found;
  if (found && status == st_good_value) {
    restore(best);
    // A whole first ring's ellipse shows the tilt well enough to place the
    // third and fourth rings at once.
    for (int rings = whole ? 4 : 3; rings <= 4 && settled; ++rings) settled = grow(rings);
  }
  hold_wavelength_ = false;
  if (status != st_good_value) return true;
  if (!settled) return false;
  if (work_.settings.full_info || work_.d_spacings.size() < 5) report(false, status);
  if (view_ != nullptr) view_->redraw(status);
  mark(status);
  half_width_ *= 0.5f;
  return true;
}

// A pass over up to num_rings rings, every radius predicted.
bool VsoCalibrantRefinement::pass(int num_rings, int& status) {
  if (status != st_good_value) return true;
  choose_rings(num_rings);
  predict(0, false, status);
  search_and_fit(false, status);
  return converge(status);
}

// Searches and fits about the pass's own geometry until it stops moving.
// When a fit moves the rings more than the one before it, the geometry of
// that one (the smallest move) is kept, with the points it was fitted to.
// False when a fit left no finite geometry: the pass failed.
bool VsoCalibrantRefinement::converge(int& status) {
  float last = 0.0f;
  Fitted kept;
  if (lost_) return false;
  for (int k = 1; k < most_searches && status == st_good_value; ++k) {
    keep(kept);
    choose_rings(pass_size_);
    predict(0, false, status);
    search_and_fit(false, status);
    if (status != st_good_value) return true;
    if (lost_) return false;
    const float m = moved(kept.geometry);
    if (!std::isfinite(m) || !finite(geometry_)) return false;
    if (m <= settled_pixels) return true;
    if (k > 1 && m >= last) {
      restore(kept);
      return true;
    }
    last = m;
  }
  return true;
}

// The rings of the pass with points enough to show them.
int VsoCalibrantRefinement::found_rings() const {
  int n = 0;
  for (int r = 0; r < pass_rings_; ++r) n += rings_->counts[r] >= 5 ? 1 : 0;
  return n;
}

// Whether the last fit leaves its points no systematic miss and a held
// wavelength unrefuted, and its points fix the beam centre and the tilt.
VsoCalibrantOutcome VsoCalibrantRefinement::judged(int& status) {
  const VsoGeometry& g = geometry_;
  const VsoCalibrantSettings& s = work_.settings;
  const int constraints[6] = {s.refine_beam ? 0 : 1,     s.refine_beam ? 0 : 1,
                              s.refine_distance ? 0 : 1, s.refine_wavelength ? 0 : 1,
                              s.refine_tilt ? 0 : 1,     s.refine_tilt ? 0 : 1};
  const float parameters[6] = {g.x_beam * g.x_pixel_size, g.y_beam * g.y_pixel_size,
                               g.distance,    g.wavelength,
                               g.tilt_rotation, g.tilt_angle};
  const VsoRingFitData data{rings_.get(), pass_rings_, false, 1.0f, pass_d_};
  const double pixel = 0.5 * (double(g.x_pixel_size) + g.y_pixel_size);
  judgement_ = vso_judge_ring_fit(vso_funcalibrant, data, 6, constraints, vso_calibrant_scales,
                                  parameters, {2, 3, 4, 5}, status);
  if (status != st_good_value) return VsoCalibrantOutcome::failed;
  if (!judgement_.fits()) return VsoCalibrantOutcome::residual_too_large;
  if (!judgement_.fixes_centre(pixel)) return VsoCalibrantOutcome::centre_unfixed;
  if (!judgement_.fixes_tilt(pixel)) return VsoCalibrantOutcome::tilt_unfixed;
  return VsoCalibrantOutcome::refined;
}

void VsoCalibrantRefinement::keep(Fitted& fitted) const {
  fitted.geometry = geometry_;
  if (fitted.rings == nullptr) fitted.rings = std::make_unique<VsoComRings>();
  *fitted.rings = *rings_;
  fitted.residuals = residuals_;
  fitted.error = error_;
}

void VsoCalibrantRefinement::restore(Fitted& fitted) {
  geometry_ = fitted.geometry;
  std::swap(rings_, fitted.rings);
  residuals_.swap(fitted.residuals);
  error_ = fitted.error;
}

void VsoCalibrantRefinement::search_and_fit(bool circles, int& status) {
  const VsoGeometry& g = geometry_;
  search(g.x_beam * g.x_pixel_size, g.y_beam * g.y_pixel_size, circles, false, status);
  mark(status);
  fit(status);
}

// The rings of the table that have a cone at the current wavelength, at
// most num_rings: their d-spacings in table order.
void VsoCalibrantRefinement::choose_rings(int num_rings) {
  pass_size_ = num_rings;
  pass_rings_ = 0;
  for (const float d : work_.d_spacings) {
    if (pass_rings_ >= num_rings) break;
    double t = 0.0;
    if (vso_ring_tan2theta(geometry_.wavelength, d, t)) pass_d_[pass_rings_++] = d;
  }
}

// The search radius L tan(2 theta) of the rings from `first` on, each drawn
// (with its band edges when asked): as a circle about the centre until the
// search follows the cones, then as its cone's ellipse on the tilted plane.
void VsoCalibrantRefinement::predict(int first, bool band_edges, int& status) {
  const VsoGeometry& g = geometry_;
  const float w = band_width();
  for (int k = first; k < pass_rings_; ++k) {
    double t = 0.0;
    vso_ring_tan2theta(g.wavelength, pass_d_[k], t);
    const float r = static_cast<float>(g.distance * t);
    rings_->search_radii[k] = r;
    if (view_ == nullptr) continue;
    float xc = g.x_beam * g.x_pixel_size, yc = g.y_beam * g.y_pixel_size, r1 = r, r2 = r;
    float angle = first_.angle;
    if (cones_) cone_ellipse(t, g.distance, g.tilt_rotation, g.tilt_angle, xc, yc, r1, r2, angle);
    draw(xc, yc, r1, r2, angle, red, status);
    if (band_edges) {
      draw(xc, yc, r1 - w, r2 - w, angle, white, status);
      draw(xc, yc, r1 + w, r2 + w, angle, white, status);
    }
  }
}

// A search about the predicted rings: circles about (xc, yc), or the
// cones of the whole current geometry, as the fit models them, so that the
// band stays centred on rings that a tilt moves off circles.
void VsoCalibrantRefinement::search(float xc, float yc, bool circles, bool integrated,
                                    int& status) {
  if (status != st_good_value) return;
  if (view_ != nullptr) view_->update(status);
  const VsoGeometry& g = geometry_;
  const VsoCalibrantSettings& s = work_.settings;
  const VsoRingCone cone{g.distance, g.tilt_rotation, g.tilt_angle};
  VsoRingBand band;
  band.x_pixel_size = g.x_pixel_size;
  band.y_pixel_size = g.y_pixel_size;
  band.x_beam = xc;
  band.y_beam = yc;
  band.half_width = band_width();
  band.num_sections = s.num_sections;
  band.integrated_intensity = integrated;
  band.full_info = s.full_info;
  band.num_rings = pass_rings_;
  band.cone = circles ? nullptr : &cone;
  vso_search_rings(*work_.image, band, *rings_, status);
  // The widest ring of the search: the median width of its points.
  if (status != st_good_value) return;
  std::vector<float> widths;
  float widest = 0.0f;
  for (int r = 0; r < pass_rings_; ++r) {
    const int n = rings_->counts[r];
    if (n < 3) continue;
    widths.assign(rings_->widths[r], rings_->widths[r] + n);
    std::nth_element(widths.begin(), widths.begin() + n / 2, widths.end());
    widest = std::max(widest, widths[static_cast<std::size_t>(n / 2)]);
  }
  if (widest > 0.0f) ring_width_ = widest;
}

// The half-width of the band: the working one, widened (up to the first
// band's) where the rings found are broad, so that a band holds a ring's
// flanks and the background beyond them.
float VsoCalibrantRefinement::band_width() const {
  if (!(ring_width_ > 0.0f)) return half_width_;
  const float pixel = 0.5f * (geometry_.x_pixel_size + geometry_.y_pixel_size);
  const float least = band_ring_widths * ring_width_ + band_margin_pixels * pixel;
  return std::clamp(least, half_width_, std::max(half_width_, full_width_));
}

// The fit of the pass's points; too few of them for the quantities refined
// lose the rings (nothing is fitted).
void VsoCalibrantRefinement::fit(int& status) {
  const VsoCalibrantSettings& s = work_.settings;
  VsoCalibrantFitControl control;
  control.full_info = s.full_info;
  control.detector_gain = work_.detector_gain;
  control.reject_outliers = s.reject_outliers;
  control.reject_limit = s.reject_limit;
  control.refine_beam = s.refine_beam;
  control.refine_distance = s.refine_distance;
  control.refine_wavelength = s.refine_wavelength && !(hold_wavelength_ && s.refine_distance);
  control.refine_tilt = s.refine_tilt;
  const int refined = 2 * int(control.refine_beam) + int(control.refine_distance) +
                      int(control.refine_wavelength) + 2 * int(control.refine_tilt);
  if (vso_ring_point_count(*rings_, pass_rings_) <= refined) {
    lost_ = true;
    return;
  }
  vso_refine_calibrant(control, *rings_, pass_rings_, pass_d_, geometry_, residuals_, error_,
                       status);
  // Points that a grain, a spot or a stray peak put far off their ring pull
  // a least-squares fit along the trade of distance and wavelength: those
  // beyond vso_outlying_scatter robust scatters of their ring's median go,
  // and the fit is made again without them.
  if (status == st_good_value && drop_outlying() &&
      vso_ring_point_count(*rings_, pass_rings_) > refined)
    vso_refine_calibrant(control, *rings_, pass_rings_, pass_d_, geometry_, residuals_, error_,
                         status);
}

// Drops the points further from their ring's median residual than
// vso_outlying_scatter times the ring's robust scatter about it (the
// median absolute deviation as a standard deviation); true when any went.
bool VsoCalibrantRefinement::drop_outlying() {
  const int n = vso_ring_point_count(*rings_, pass_rings_);
  if (n != static_cast<int>(residuals_.size())) return false;
  VsoComRings& p = *rings_;
  int dropped = 0;
  std::size_t at = 0;
  std::vector<float> e, deviations;
  for (int r = 0; r < pass_rings_; ++r) {
    const int count = p.counts[r];
    e.assign(residuals_.begin() + static_cast<std::ptrdiff_t>(at),
             residuals_.begin() + static_cast<std::ptrdiff_t>(at + count));
    at += static_cast<std::size_t>(count);
    if (count < 10) continue;
    deviations = e;
    std::nth_element(deviations.begin(), deviations.begin() + count / 2, deviations.end());
    const float median = deviations[static_cast<std::size_t>(count / 2)];
    for (int i = 0; i < count; ++i) deviations[i] = std::fabs(e[i] - median);
    std::nth_element(deviations.begin(), deviations.begin() + count / 2, deviations.end());
    const double limit =
        vso_outlying_scatter * 1.4826 * deviations[static_cast<std::size_t>(count / 2)];
    if (!(limit > 0.0)) continue;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      if (std::fabs(e[i] - median) > limit) continue;
      p.x[r][kept] = p.x[r][i];
      p.y[r][kept] = p.y[r][i];
      p.intensities[r][kept] = p.intensities[r][i];
      p.azimuths[r][kept] = p.azimuths[r][i];
      p.errors[r][kept] = p.errors[r][i];
      p.widths[r][kept] = p.widths[r][i];
      ++kept;
    }
    dropped += count - kept;
    p.counts[r] = kept;
  }
  return dropped > 0;
}

// How far the last fit moved the rings from where `before` had them, in
// pixels: the largest change of a found point's residual; not finite when
// either geometry gives a point no finite residual.
float VsoCalibrantRefinement::moved(const VsoGeometry& before) const {
  const VsoGeometry& b = before;
  double tans[vso_max_rings] = {};
  bool cones[vso_max_rings] = {};
  for (int k = 0; k < pass_rings_; ++k)
    cones[k] = vso_ring_tan2theta(b.wavelength, pass_d_[k], tans[k]);
  const int n = vso_ring_point_count(*rings_, pass_rings_);
  if (n != static_cast<int>(residuals_.size())) return 1.0e30f;
  std::vector<float> then(static_cast<std::size_t>(n));
  const VsoRingFitData data{rings_.get(), pass_rings_, false, 1.0f, pass_d_};
  vso_cone_residuals(data,
                     {b.x_beam * double(b.x_pixel_size), b.y_beam * double(b.y_pixel_size),
                      b.distance, b.tilt_rotation, b.tilt_angle},
                     tans, cones, n, then.data());
  float most = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float change = std::fabs(then[i] - residuals_[i]);
    if (!std::isfinite(change)) return change;
    most = std::max(most, change);
  }
  return most / (0.5f * (b.x_pixel_size + b.y_pixel_size));
}

void VsoCalibrantRefinement::mark(int& status) {
  if (view_ == nullptr || pass_rings_ < 1 || status != st_good_value) return;
  view_->points(*rings_, pass_rings_, status);
}

void VsoCalibrantRefinement::report(bool final_report, int& status) {
  if (status != st_good_value) return;
  const VsoGeometry& g = geometry_;
  const float lambda_a = g.wavelength * 1.0e10f;
  io_write("INFO: Refined Beam centre = " + f(g.x_beam, 12, 3) + f(g.y_beam, 12, 3) + " (pixels)",
           status);
  io_write("INFO: Refined Beam centre = " + f(g.x_beam * g.x_pixel_size * 1000.0f, 12, 3) +
               f(g.y_beam * g.y_pixel_size * 1000.0f, 12, 3) + " (mm)",
           status);
  io_write("INFO: Refined sample to detector distance = " + f(g.distance * 1000.0f, 12, 3) + " mm",
           status);
  io_write("INFO: Refined wavelength = " + f(lambda_a, 12, 5) + " Angstroms", status);
  if (final_report)
    io_write("      Energy (keV) = " + f(vso_kev_angstrom / lambda_a, 12, 5), status);
  io_write("INFO: Refined tilt plane rotation angle = " +
               f(g.tilt_rotation * degrees_per_radian, 12, 3) + " degrees",
           status);
  io_write("INFO: Refined tilt angle = " + f(g.tilt_angle * degrees_per_radian, 12, 3) + " degrees",
           status);
  const float tau = g.tilt_angle * degrees_per_radian;
  io_write("INFO: ROT X = " + f(tau * std::cos(g.tilt_rotation), 12, 3) + "   ROT Y = " +
               f(tau * std::sin(g.tilt_rotation), 12, 3) + " degrees",
           status);
  if (final_report) {
    const float d = g.wavelength / (2.0f * std::sin(0.5f * std::atan(0.1f / g.distance)));
    io_write("INFO: Stability indicator (proportional to D-spacing; Angstroms) = " +
                 f(d * 1.0e10f, 10, 5),
             status);
  }
}

void VsoCalibrantRefinement::refine_polarisation(float& polarisation, int& status) {
  if (view_ != nullptr) view_->prompt("CALCULATING INTEGRATED INTENSITES", status);
  const VsoGeometry& g = geometry_;
  search(g.x_beam * g.x_pixel_size, g.y_beam * g.y_pixel_size, !cones_, true, status);
  float p = polarisation;
  bool fitted = false;
  vso_fit_polarisation(*rings_, geometry_.distance, pass_rings_, p, fitted, status);
  if (status != st_good_value) return;
  if (!fitted) {
    io_write("INFO: The polarisation factor is not refined; it stays " + f(polarisation, 8, 5),
             status);
    return;
  }
  io_write("INFO: Refined polarisation factor = " + f(p, 8, 5), status);
  polarisation = p;
}

void VsoCalibrantRefinement::draw(float x, float y, float radius_1, float radius_2, float angle,
                                  int colour, int& status) {
  if (view_ != nullptr && status == st_good_value)
    view_->ring(x, y, radius_1, radius_2, angle, colour, status);
}
