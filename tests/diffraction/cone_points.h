// Points on diffraction cones traced onto a tilted detector plane: an
// independent construction of the geometry the ring fits describe.
#pragma once

#include <cmath>

struct TrueGeometry {
  double x0, y0, distance, wavelength, rotation, tilt;
};

// The detector point hit by the ray at azimuth psi (about the beam) on the
// cone of half-angle two_theta: the plane holds (u cos tau, v, L + u sin tau)
// in the frame of the beam, u along the tilt direction at rho.
inline void cone_point(const TrueGeometry& g, double two_theta, double psi, float& x, float& y) {
  const double a = std::sin(two_theta) * std::cos(psi), b = std::sin(two_theta) * std::sin(psi);
  const double c = std::cos(two_theta);
  const double s = g.distance / (c - a * std::tan(g.tilt));
  const double u = s * a / std::cos(g.tilt), v = s * b;
  x = static_cast<float>(g.x0 + u * std::cos(g.rotation) - v * std::sin(g.rotation));
  y = static_cast<float>(g.y0 + u * std::sin(g.rotation) + v * std::cos(g.rotation));
}
