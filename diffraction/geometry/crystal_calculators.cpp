/*
 * Two calculators run from terminal prompts: Bragg's law solved for spacing, angle or wavelength,
 * and a unit cell converted to its reciprocal cell or back. Each starts from the values kept for
 * the run, asks on local copies and stores them only when the status is good after the last
 * question. A result goes back into the same kept values, so it becomes the default of a later
 * calculation. Bragg values are kept in metres and radians and converted around each prompt, while
 * cells are kept in the units the user types.
 */
#include "diffraction/geometry/crystal_calculators.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "diffraction/diffraction_kept.h"
#include "io_menus/geometry_prompts.h"
#include "diffraction/geometry_commands.h"
#include "services/menu_choice.h"
#include "services/number_text.h"
#include "services/pi.h"
#include "services/prompts.h"
#include "services/reset_question.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr float pi = vso_pi;
constexpr double pi_d = vso_pi_d;
// Photon energy in keV times wavelength in Angstroms; 1.540614 Angstroms gives 12.39852 /
// 1.540614, about 8.048 keV.
constexpr float kev_angstrom = 12.39852f;

std::string f12_5(float value) { return io_fixed_text(value, 12, 5); }

// 1PE12.5: one digit before the point, five after, a four-character exponent.
std::string e12_5(double value) { return io_scientific_text(value, 12, 5); }

using BraggValues = VsoDiffractionKept::BraggKept;
// A reference into the run's record, so what vso_bragg assigns lasts until its next call.
BraggValues& bragg_values() { return vso_diffraction_kept().bragg; }

// Takes and returns radians but asks in degrees; the kept 0.34906581 is offered as about 20. The
// caller's value changes only on a good status. The range includes 0, so callers must handle a
// sine of zero.
void ask_two_theta(float& two_theta, int& status) {
  float degrees = two_theta * 180.0f / pi;
  const std::string help[] = {"Enter two theta angle in degrees"};
  const std::string error[] = {"Must be valid real number"};
  io_inpr(true, 0.0f, 180.0f, true, "TWO THETA ANGLE (Degrees)", help, error, degrees, status);
  if (status == st_good_value) two_theta = degrees * pi / 180.0f;
}

// Takes and returns metres but asks in Angstroms; the starting 3.9e-9 is offered as 39. The lower
// limit of 0.001 keeps zero out of the range, because the spacing is a divisor in the two theta
// calculation.
void ask_d_spacing(float& d_spacing, int& status) {
  float angstroms = d_spacing * 1.0e10f;
  const std::string help[] = {"Enter d-spacing in Anstroms (1 Angstrom = 0.1nm)"};
  const std::string error[] = {"Must be valid real number"};
  io_inpr(true, 0.001f, 1000000.0f, true, "D-SPACING (Angstroms)", help, error, angstroms,
          status);
  if (status == st_good_value) d_spacing = angstroms * 1.0e-10f;
}

using CellValues = VsoDiffractionKept::CellKept;
CellValues& cell_values() { return vso_diffraction_kept().cell; }

// Tells whether six cell values and their volume describe a real cell. Square roots of negative
// numbers and arc cosines outside -1 to 1 arrive here as NaN, and divisions by a zero volume as
// infinity or NaN, so one test after the calculation covers them all.
bool all_finite(double volume, const double* cell) {
  if (!std::isfinite(volume) || !(volume > 0.0)) return false;
  for (int i = 0; i < 6; ++i)
    if (!std::isfinite(cell[i])) return false;
  return true;
}

}  // namespace

void vso_bragg(int& status) {
  static constexpr const char* position = "Subroutine  VSO_BRAGG V0.4";
  if (st_bad(position, status)) return;
  const std::string items[] = {"D-SPACING", "EXIT", "QUIT", "TWO THETA ANGLE",
                               "WAVELENGTH/ENERGY"};
  const std::string help[] = {
      "D-SPACING: Calculate D-spacing from two theta angle/ wavelength",
      "EXIT: Return to main menu", "QUIT: Return to main menu",
      "TWO THETA ANGLE: 2 theta angle from d-spacing/ wavelength",
      "WAVELENGTH/ENERGY: Calculate from d-spacing/ 2 theta angle"};
  const std::string error[] = {"Enter one of the available commands"};
  BraggValues& v = bragg_values();
  // The command offered next. It moves on only after a calculation whose answers were all good, so
  // an unknown command or a failed prompt brings back the same offer.
  std::string next = "D-SPACING";
  for (;;) {
    std::string command = next;
    io_menu(true, "Bragg equation sub-menu: ENTER COMMAND", help, error, items, 5, command,
            status);
    if (status == st_good_value) {
      if (command == "EXIT" || command == "QUIT") return;
      if (command == "D-SPACING") {
        // Copies, because an error at the second question must not leave the first answer stored
        // alone.
        float wavelength = v.wavelength, two_theta = v.two_theta;
        vso_inp_wavelength(false, wavelength, status);
        ask_two_theta(two_theta, status);
        if (status == st_good_value) {
          v.wavelength = wavelength;
          v.two_theta = two_theta;
          // Bragg's law with half of two theta: 1.540614 Angstroms at 20 degrees gives 1.540614 /
          // (2 x 0.17365), about 4.436 Angstroms.
          const float d = wavelength / (2.0f * std::sin(two_theta * 0.5f));
          // An angle of 0 divides by zero and gives infinity. The answers stay kept then, but the
          // earlier d-spacing is not overwritten.
          if (std::isfinite(d) && d > 0.0f) {
            v.d_spacing = d;
            io_write("INFO: D-spacing (Angstroms) = " + f12_5(d * 1.0e10f), status);
          } else {
            io_write("WARNING: No real solution: a two theta angle of 0 gives no d-spacing",
                     status);
          }
          // Offers the inverse calculation, which starts from the d-spacing just found.
          next = "TWO THETA ANGLE";
        }
      } else if (command == "TWO THETA ANGLE") {
        float wavelength = v.wavelength, d = v.d_spacing;
        vso_inp_wavelength(false, wavelength, status);
        ask_d_spacing(d, status);
        if (status == st_good_value) {
          v.wavelength = wavelength;
          v.d_spacing = d;
          const float ratio = wavelength / (2.0f * d);
          // The ratio is the sine of half the angle, so it cannot exceed 1. At exactly 1 two theta
          // is 180 degrees; 3 Angstroms with a spacing of 1 gives 1.5 and no angle. With 1.540614
          // and 39 the ratio is 0.01975, about 2.26 degrees.
          if (ratio <= 1.0f) {
            v.two_theta = 2.0f * std::asin(ratio);
            io_write("INFO: Two theta angle (Degrees) = " + f12_5(v.two_theta * 180.0f / pi),
                     status);
          } else {
            io_write("WARNING: No real solution: the wavelength is more than twice the "
                     "d-spacing",
                     status);
          }
          next = "D-SPACING";
        }
      } else if (command == "WAVELENGTH/ENERGY") {
        float d = v.d_spacing, two_theta = v.two_theta;
        ask_d_spacing(d, status);
        ask_two_theta(two_theta, status);
        if (status == st_good_value) {
          v.d_spacing = d;
          v.two_theta = two_theta;
          // For 39 Angstroms at 20 degrees this is 2 x 39 x 0.17365, about 13.54 Angstroms or
          // 0.915 keV.
          const float wavelength = 2.0f * d * std::sin(two_theta * 0.5f);
          // A zero wavelength would be a zero divisor in the energy below and in no case a usable
          // default, so the kept one stays.
          if (wavelength > 0.0f) {
            v.wavelength = wavelength;
            io_write("INFO: Wavelength (Angstroms) = " + f12_5(wavelength * 1.0e10f), status);
            io_write("INFO: Energy (keV) = " + f12_5(kev_angstrom / (wavelength * 1.0e10f)),
                     status);
          } else {
            io_write("WARNING: No real solution: a two theta angle of 0 gives no wavelength",
                     status);
          }
          next = "D-SPACING";
        }
      } else {
        io_write("WARNING: Unknown command, please enter new command", status);
      }
    }
    // Reached after every command except EXIT and QUIT, which return directly with a good status.
    st_out(status);
    if (status != st_good_value) {
      // NO leaves with the error standing: the run ends with it.
      if (!io_reset_answered_yes(position)) return;
      // The loop continues after a YES, so the error has to be cleared before the menu is asked
      // again.
      st_def_system(status);
    }
  }
}

// Angles are in radians, and lengths come out as plain inverses without a factor of two pi: a 10
// Angstrom axis in a right-angled cell gives 0.1. Impossible angles are not refused here but yield
// NaN, so the caller must test the results, as vso_reciprocal does.
void vso_unit2reciprocal(double a, double b, double c, double alpha, double beta, double gamma,
                         double& volume, double& a_star, double& b_star, double& c_star,
                         double& alpha_star, double& beta_star, double& gamma_star,
                         int& status) {
  if (st_bad("Subroutine VSO_UNIT2RECIPROCAL V0.1", status)) return;
  // Half the sum of the angles. With three right angles it is 135 degrees, the product of the four
  // sines is 0.25, its root 0.5, and the volume reduces to a x b x c.
  const double s = (alpha + beta + gamma) * 0.5;
  volume = 2.0 * a * b * c *
           std::sqrt(std::sin(s) * std::sin(s - alpha) * std::sin(s - beta) * std::sin(s - gamma));
  a_star = b * c * std::sin(alpha) / volume;
  b_star = a * c * std::sin(beta) / volume;
  c_star = a * b * std::sin(gamma) / volume;
  // Each reciprocal angle needs all three real ones. For alpha and beta of 90 and gamma of 120
  // degrees, gamma star has the cosine 0.5 and is 60 degrees.
  alpha_star = std::acos((std::cos(beta) * std::cos(gamma) - std::cos(alpha)) /
                         (std::sin(beta) * std::sin(gamma)));
  beta_star = std::acos((std::cos(gamma) * std::cos(alpha) - std::cos(beta)) /
                        (std::sin(alpha) * std::sin(gamma)));
  gamma_star = std::acos((std::cos(beta) * std::cos(alpha) - std::cos(gamma)) /
                         (std::sin(alpha) * std::sin(beta)));
}

// The inverse of vso_unit2reciprocal, with the same conventions: radians, no two pi, and NaN for
// angles that cannot form a cell.
void vso_recip2unit(double a_star, double b_star, double c_star, double alpha_star,
                    double beta_star, double gamma_star, double& volume_star, double& a,
                    double& b, double& c, double& alpha, double& beta, double& gamma,
                    int& status) {
  if (st_bad("Subroutine VSO_RECIP2UNIT V0.1", status)) return;
  // The cosines serve both the volume and the angles. This volume form equals the half-sum one:
  // for 90, 90 and 60 degrees the root is that of 0.75, about 0.866 of the product of the lengths.
  const double ca = std::cos(alpha_star), cb = std::cos(beta_star), cg = std::cos(gamma_star);
  volume_star = a_star * b_star * c_star * std::sqrt(1.0 - ca * ca - cb * cb - cg * cg +
                                                     2.0 * ca * cb * cg);
  a = b_star * c_star * std::sin(alpha_star) / volume_star;
  b = a_star * c_star * std::sin(beta_star) / volume_star;
  c = a_star * b_star * std::sin(gamma_star) / volume_star;
  alpha = std::acos((cb * cg - ca) / (std::sin(beta_star) * std::sin(gamma_star)));
  beta = std::acos((ca * cg - cb) / (std::sin(alpha_star) * std::sin(gamma_star)));
  gamma = std::acos((ca * cb - cg) / (std::sin(alpha_star) * std::sin(beta_star)));
}

// Asks the direction, then six values, and converts them. Unlike the Bragg menu it runs once per
// call and does not switch the direction it offers next.
void vso_reciprocal(int& status) {
  static constexpr const char* position = "Subroutine VSO_RECIPROCAL V0.3";
  if (st_bad(position, status)) return;
  CellValues& kept = cell_values();
  const std::string direction_help[] = {
      "\"YES\" to convert from real unit cell parameters to reciprocal space",
      "cell parameters, \"NO\" to convert from reciprocal space cell paramters",
      "to real space unit cell parameters"};
  const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};
  // The answer goes straight into the kept record, so the direction is remembered even if the
  // numbers that follow are abandoned.
  io_inpl(true, false, true, true, "REAL TO RECIPROCAL", direction_help, yes_no,
          kept.real_to_reciprocal, status);
  if (status != st_good_value) return;
  struct Row {
    const char* prompt;
    const char* help;
    double upper;
  };
  // Row order is also the order of the kept cells and of `in` and `out`: three lengths, then three
  // angles. The loops below rely on that.
  static const Row real_rows[6] = {
      {"A axis length (ANGSTROMS)", "Length of A axis of unit cell", 1000000.0},
      {"B axis length (ANGSTROMS)", "Length of B axis of unit cell", 1000000.0},
      {"C axis length (ANGSTROMS)", "Length of C axis of unit cell", 1000000.0},
      {"ALPHA (degrees)", "Alpha Angle", 180.0},
      {"BETA (degrees)", "Beta Angle", 180.0},
      {"GAMMA (degrees)", "Gamma Angle", 180.0}};
  static const Row reciprocal_rows[6] = {
      {"A star axis length (Inverse ANGSTROMS)", "Length of A star axis of reciprocal unit cell",
       1000000.0},
      {"B star axis length (Inverse ANGSTROMS)", "Length of B star axis of reciprocal unit cell",
       1000000.0},
      {"C star axis length (Inverse ANGSTROMS)", "Length of C star axis of reciprocal unit cell",
       1000000.0},
      {"ALPHA STAR (degrees)", "Alpha Star Angle", 180.0},
      {"BETA STAR (degrees)", "Beta Star Angle", 180.0},
      {"GAMMA STAR (degrees)", "Gamma Star Angle", 180.0}};
  const bool forward = kept.real_to_reciprocal;
  const Row* rows = forward ? real_rows : reciprocal_rows;
  double in[6];
  for (int i = 0; i < 6; ++i) in[i] = forward ? kept.real[i] : kept.reciprocal[i];
  const std::string error[] = {"Value must be within given range"};
  for (int i = 0; i < 6; ++i) {
    const std::string help[] = {rows[i].help};
    // Zero is within the range; a zero length or angle leads to a zero volume and so to the
    // warning below.
    io_inpd(true, 0.0, rows[i].upper, true, rows[i].prompt, help, error, in[i], status);
  }
  if (status != st_good_value) return;
  const double to_radians = pi_d / 180.0;
  double out[6], volume = 0.0;
  if (forward) {
    vso_unit2reciprocal(in[0], in[1], in[2], in[3] * to_radians, in[4] * to_radians,
                        in[5] * to_radians, volume, out[0], out[1], out[2], out[3], out[4],
                        out[5], status);
  } else {
    vso_recip2unit(in[0], in[1], in[2], in[3] * to_radians, in[4] * to_radians,
                   in[5] * to_radians, volume, out[0], out[1], out[2], out[3], out[4], out[5],
                   status);
  }
  // The converters return without setting their results when the status is bad, so `out` must not
  // be read past this point in that case.
  if (status != st_good_value) return;
  // Only entries 3 to 5 are angles; the lengths need no conversion.
  for (int i = 3; i < 6; ++i) out[i] /= to_radians;
  // Stored before the check, so an impossible cell is offered again for correction while the
  // opposite cell keeps its last valid values.
  for (int i = 0; i < 6; ++i) (forward ? kept.real : kept.reciprocal)[i] = in[i];
  if (!all_finite(volume, out)) {
    // A cell that cannot exist: its volume term is not a positive real.
    io_write("WARNING: No real solution: these parameters do not describe a possible cell",
             status);
    return;
  }
  // The result becomes the default for the opposite direction, so converting back starts from it
  // and returns the original cell to within rounding.
  for (int i = 0; i < 6; ++i) (forward ? kept.reciprocal : kept.real)[i] = out[i];
  // Exponent format is needed for the small reciprocal values: the starting reciprocal lengths
  // multiply to about 1.5e-6, which five fixed decimals would show as zero.
  if (forward) {
    io_write("INFO: Unit cell volume = " + e12_5(volume) + " cubic Angstroms", status);
    io_write("INFO: a star = " + e12_5(out[0]) + " Inverse Angstroms", status);
    io_write("INFO: b star = " + e12_5(out[1]) + " Inverse Angstroms", status);
    io_write("INFO: c star = " + e12_5(out[2]) + " Inverse Angstroms", status);
    io_write("INFO: alpha star = " + e12_5(out[3]) + " degrees", status);
    io_write("INFO: beta star = " + e12_5(out[4]) + " degrees", status);
    io_write("INFO: gamma star = " + e12_5(out[5]) + " degrees", status);
  } else {
    io_write("INFO: Reciprocal cell volume = " + e12_5(volume) + " cubic Inverse Angstroms",
             status);
    io_write("INFO: a = " + e12_5(out[0]) + " Angstroms", status);
    io_write("INFO: b = " + e12_5(out[1]) + " Angstroms", status);
    io_write("INFO: c = " + e12_5(out[2]) + " Angstroms", status);
    io_write("INFO: alpha = " + e12_5(out[3]) + " degrees", status);
    io_write("INFO: beta = " + e12_5(out[4]) + " degrees", status);
    io_write("INFO: gamma = " + e12_5(out[5]) + " degrees", status);
  }
}
