// "BRAGGS' EQUATION" and "UNIT CELL PARAMETERS" typed at the keyboard
// command loop, checked against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "diffraction/geometry/crystal_calculators.h"
#include "services/status.h"
#include "tests/e2e/harness.h"

namespace {

// Feeds typed sessions to the program and checks the text it prints, then calls the unit cell
// routines directly. A Row is one session: the typed input, the strings that must be printed and
// those that must not. run_cases passes the rows in turn to check_venso_case, so the two table
// tests differ only in their rows. A blank line in an input takes the prompt's default, which
// makes such rows depend on the first default values as well.
struct Row {
  const char* name;
  std::string input;
  std::vector<std::string> expect;
  std::vector<std::string> absent;
};

void run_cases(const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    check_venso_case(VensoCase{r.name, {"-nogr", "-dim64x64"}, r.input, r.expect, r.absent, 0, {}});
  }
}

TEST(BraggsEquation, HandComputedValues) {
  // The expected numbers follow d = wavelength / (2 sin(two theta / 2)). With the defaults
  // 1.540614 and 20 degrees that is 1.540614 / (2 x 0.173648) = 4.43602, and at 180 degrees the
  // sine is 1, leaving half the wavelength, 0.77031. In the row on the next default, the third
  // blank line picks the menu's own default, and the 20 degrees come back only if the computed
  // d-spacing became the default of its prompt.
  run_cases({
      {"d-spacing of 1.540614 Angstroms at 20 degrees",
       "BRAGGS' EQUATION\nD-SPACING\n\n\nEXIT\nEXIT\nYES\n",
       {"Bragg equation sub-menu: ENTER COMMAND", "WAVELENGTH (Angstroms) (0.0 for keV )",
        "TWO THETA ANGLE (Degrees)", "INFO: D-spacing (Angstroms) =      4.43602"}, {}},
      {"two theta of 39 Angstroms",
       "BRAGGS' EQUATION\nTWO THETA ANGLE\n\n\nEXIT\nEXIT\nYES\n",
       {"D-SPACING (Angstroms)", "INFO: Two theta angle (Degrees) =      2.26350"}, {}},
      {"wavelength and energy from 39 Angstroms and 20 degrees",
       "BRAGGS' EQUATION\nWAVELENGTH/ENERGY\n\n\nEXIT\nEXIT\nYES\n",
       {"INFO: Wavelength (Angstroms) =     13.54456", "INFO: Energy (keV) =      0.91539"}, {}},
      {"wavelength given as an energy",
       "BRAGGS' EQUATION\nD-SPACING\n0.0\n8.04778\n\nEXIT\nEXIT\nYES\n",
       {"ENERGY OF RADIATION (keV)", "INFO: Wavelength =", "1.5406",
        "INFO: D-spacing (Angstroms) =      4.43602"}, {}},
      {"180.5 degrees refused, 180 accepted",
       "BRAGGS' EQUATION\nD-SPACING\n\n180.5\n180\nEXIT\nEXIT\nYES\n",
       {"TWO THETA ANGLE (Degrees)", "Must be valid real number",
        "INFO: D-spacing (Angstroms) =      0.77031"}, {}},
      {"the next default follows the calculation",
       "BRAGGS' EQUATION\nD-SPACING\n\n\n\n\n\nEXIT\nEXIT\nYES\n",
       {"INFO: D-spacing (Angstroms) =      4.43602",
        "INFO: Two theta angle (Degrees) =     20.00000"}, {}},
      {"a wavelength above twice the d-spacing has no angle",
       "BRAGGS' EQUATION\nTWO THETA ANGLE\n\n0.5\nEXIT\nEXIT\nYES\n",
       {"WARNING: No real solution: the wavelength is more than twice the d-spacing"},
       {"INFO: Two theta angle (Degrees) ="}},
      {"0 degrees has no d-spacing", "BRAGGS' EQUATION\nD-SPACING\n\n0\nEXIT\nEXIT\nYES\n",
       {"WARNING: No real solution: a two theta angle of 0 gives no d-spacing"},
       {"INFO: D-spacing (Angstroms) ="}},
  });
}

TEST(UnitCellParameters, HandComputedValues) {
  // Reciprocal lengths carry no factor of 2 pi: an axis of 10 gives 0.1, and a volume of 6000
  // gives 1 / 6000 = 1.66667E-04. The second orthorhombic command answers NO and then takes six
  // defaults, so it works only on the cell the first command left. Angles of 10, 10 and 150 cannot
  // close a cell because 150 exceeds 10 + 10.
  run_cases({
      {"cubic cell of 10 Angstroms",
       "UNIT CELL PARAMETERS\nYES\n10\n10\n10\n90\n90\n90\nEXIT\nYES\n",
       {"REAL TO RECIPROCAL", "A axis length (ANGSTROMS)", "GAMMA (degrees)",
        "INFO: Unit cell volume =  1.00000E+03 cubic Angstroms",
        "INFO: a star =  1.00000E-01 Inverse Angstroms", "INFO: c star =  1.00000E-01",
        "INFO: alpha star =  9.00000E+01 degrees", "INFO: gamma star =  9.00000E+01 degrees"}, {}},
      {"orthorhombic cell and back through the kept reciprocal cell",
       "UNIT CELL PARAMETERS\nYES\n10\n20\n30\n90\n90\n90\n"
       "UNIT CELL PARAMETERS\nNO\n\n\n\n\n\n\nEXIT\nYES\n",
       {"INFO: Unit cell volume =  6.00000E+03", "INFO: a star =  1.00000E-01",
        "INFO: b star =  5.00000E-02", "INFO: c star =  3.33333E-02",
        "A star axis length (Inverse ANGSTROMS)", "INFO: Reciprocal cell volume =  1.66667E-04",
        "INFO: a =  1.00000E+01 Angstroms", "INFO: b =  2.00000E+01", "INFO: c =  3.00000E+01",
        "INFO: alpha =  9.00000E+01 degrees"}, {}},
      {"the start cell", "UNIT CELL PARAMETERS\n\n\n\n\n\n\n\nEXIT\nYES\n",
       {"INFO: Unit cell volume =  1.73741E+07", "INFO: a star =  1.33495E-02",
        "INFO: b star =  1.33849E-02", "INFO: c star =  3.72958E-04",
        "INFO: alpha star =  8.58136E+01", "INFO: beta star =  8.95970E+01",
        "INFO: gamma star =  6.00551E+01"}, {}},
      {"an impossible cell", "UNIT CELL PARAMETERS\nYES\n10\n10\n10\n10\n10\n150\nEXIT\nYES\n",
       {"WARNING: No real solution: these parameters do not describe a possible cell"},
       {"INFO: Unit cell volume ="}},
      {"an angle above 180 refused",
       "UNIT CELL PARAMETERS\nYES\n10\n10\n10\n181\n90\n90\n90\nEXIT\nYES\n",
       {"Value must be within given range", "INFO: Unit cell volume =  1.00000E+03"}, {}},
  });
}

TEST(UnitCellParameters, StartCellRoundTrip) {
  // Degrees to radians: the routines take and return angles in radians, so results are divided by
  // r before they are compared.
  const double r = 3.141592653589793 / 180.0;
  double v = 0, as = 0, bs = 0, cs = 0, al = 0, be = 0, ga = 0;
  int status = st_good_value;
  vso_unit2reciprocal(86.5, 86.5, 2690.0, 94.6 * r, 88.05 * r, 120.0 * r, v, as, bs, cs, al, be,
                      ga, status);
  double vs = 0, a = 0, b = 0, c = 0, alpha = 0, beta = 0, gamma = 0;
  // The reciprocal cell goes in unrounded, so the errors left are those of double arithmetic, not
  // of printed digits.
  vso_recip2unit(as, bs, cs, al, be, ga, vs, a, b, c, alpha, beta, gamma, status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_NEAR(a, 86.5, 1e-9);
  EXPECT_NEAR(b, 86.5, 1e-9);
  // The c axis is about 31 times longer than a and b, hence the wider absolute tolerance; relative
  // to the length it is still about 4e-11.
  EXPECT_NEAR(c, 2690.0, 1e-7);
  EXPECT_NEAR(alpha / r, 94.6, 1e-9);
  EXPECT_NEAR(beta / r, 88.05, 1e-9);
  EXPECT_NEAR(gamma / r, 120.0, 1e-9);
  // The product of the two volumes is 1 only for reciprocal axes defined without 2 pi.
  EXPECT_NEAR(v * vs, 1.0, 1e-12);
}

}  // namespace
