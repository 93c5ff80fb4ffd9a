// Real and reciprocal unit-cell conversions, in 8-byte reals. Angles in
// radians; lengths in any unit, the results in its inverse (volumes in its
// cube). The keyboard commands that use them (Bragg's law and the unit
// cell calculator) are declared in diffraction/geometry_commands.h.
#pragma once

// V = 2abc sqrt(sin s sin(s - alpha) sin(s - beta) sin(s - gamma)), s half the
// angle sum; a* = bc sin(alpha) / V, ...;
// alpha* = acos((cos beta cos gamma - cos alpha) / (sin beta sin gamma)), ...
void vso_unit2reciprocal(double a, double b, double c, double alpha, double beta, double gamma,
                         double& volume, double& a_star, double& b_star, double& c_star,
                         double& alpha_star, double& beta_star, double& gamma_star,
                         int& status);

// V* = a*b*c* sqrt(1 - cos^2 alpha* - cos^2 beta* - cos^2 gamma*
//                  + 2 cos alpha* cos beta* cos gamma*); a = b*c* sin(alpha*) / V*, ...
void vso_recip2unit(double a_star, double b_star, double c_star, double alpha_star,
                    double beta_star, double gamma_star, double& volume_star, double& a,
                    double& b, double& c, double& alpha, double& beta, double& gamma,
                    int& status);
