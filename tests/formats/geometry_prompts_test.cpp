// The geometry prompts: defaults shown in user units, answers converted
// back, ranges, the pixel-size keys and the wavelength or energy road.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "io_menus/geometry_prompts.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/piped_stdin.h"

namespace {

// Feeds typed answers to one geometry prompt at a time and checks the text printed. Each case
// starts from values in record units (metres, radians), calls its prompt, prints what came back in
// brackets, and run adds the final status. The test then looks for the expected fragments in
// order, so the question and its default must come before the converted answer.
std::string run(const std::string& input, const std::function<void(int&)>& step) {
  return with_piped_stdin(input, [&] {
    int status = st_good_value;
    st_def_system(status);
    step(status);
    std::printf("[status=%s]\n", status == st_good_value ? "good" : std::to_string(status).c_str());
  });
}

TEST(GeometryPrompts, ConvertToAndFromUserUnits) {
  struct Case {
    const char* name;
    std::string input;
    std::function<void(int&)> step;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"distance offered in millimetres, answer back in metres", "200\n",
       [](int& status) {
         // 0.15 m is offered as 150 mm, and the typed 200 comes back as 0.2 m.
         float d = 0.15f;
         vso_inp_sampledistance(false, d, status);
         std::printf("[d=%.6g]\n", d);
       },
       {"SAMPLE TO DETECTOR DISTANCE (MILLIMETRES)", "150", "[d=0.2]", "[status=good]"}},
      {"pixel sizes kept by Return and stored as keys", "\n\n",
       [](int& status) {
         // Two empty lines keep both defaults. The keys are read back from the settings store, so
         // the case also shows that a kept value is stored, in metres and not in microns.
         float x = 7.5e-5f, y = 1.0e-4f;
         vso_inp_pixelsizes(false, x, y, status);
         float kx = 0, ky = 0;
         int result = 0;
         io_inq_rkeyvalue("X_PIXEL_SIZE", kx, result, status);
         io_inq_rkeyvalue("Y_PIXEL_SIZE", ky, result, status);
         std::printf("[x=%.6g y=%.6g keys=%.6g %.6g]\n", x, y, kx, ky);
       },
       {"X-DIRECTION PIXEL SIZE (MICRONS)", "75", "Y-DIRECTION PIXEL SIZE (MICRONS)",
        "[x=7.5e-05 y=0.0001 keys=7.5e-05 0.0001]"}},
      {"tilt in degrees; 180.1 refused, 180 accepted", "180.1\n180\n5\n",
       [](int& status) {
         // Three answers serve two questions, because 180.1 is refused and the first question is
         // asked again. 180 degrees gives 3.141593 radians and 5 degrees gives 0.08726646.
         float rotation = 0.0f, tilt = 0.0f;
         vso_inp_detectortilt(false, rotation, tilt, status);
         std::printf("[rotation=%.7g tilt=%.7g]\n", rotation, tilt);
       },
       {"TILT PLANE ROTATION ANGLE (DEGREES)", "DETECTOR TILT ANGLE (DEGREES)",
        "[rotation=3.141593 tilt=0.08726646]"}},
      {"beam centre of any value", "-10\n1e6\n",
       [](int& status) {
         float x = 1.0f, y = 2.0f;
         vso_inp_beamcentre(false, x, y, status);
         std::printf("[x=%g y=%g]\n", x, y);
       },
       {"X-PIXEL COORDINATE OF BEAM CENTRE", "[x=-10 y=1e+06]"}},
      {"wavelength in Angstroms reports the energy", "1.5406\n",
       [](int& status) {
         // The energy follows from 12.39852 / 1.5406 = 8.0479 keV.
         float w = 1.0e-10f;
         vso_inp_wavelength(false, w, status);
         std::printf("[w=%.6g]\n", w);
       },
       {"WAVELENGTH (Angstroms) (0.0 for keV )", "INFO: Energy =     8.0479     keV",
        "[w=1.5406e-10]"}},
      {"0.0 asks the energy instead", "0.0\n8.0\n",
       [](int& status) {
         // The energy offered, 12.39852 keV, is that of the starting 1 Angstrom. The answer 8.0
         // gives 12.39852 / 8 = 1.549815 Angstroms.
         float w = 1.0e-10f;
         vso_inp_wavelength(false, w, status);
         std::printf("[w=%.7g]\n", w);
       },
       {"ENERGY OF RADIATION (keV)", "12.39852", "INFO: Wavelength =     1.5498     Angstroms",
        "[w=1.549815e-10]"}},
      {"an escape keeps the values in record units", "\\\\\n",
       [](int& status) {
         // The distance must come back as 0.15 and not as the 150 shown in the prompt. The escape
         // is passed on to the caller in the status.
         float d = 0.15f;
         vso_inp_sampledistance(false, d, status);
         std::printf("[d=%.6g]\n", d);
       },
       {"[d=0.15]", "[status=2147483647]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = run(c.input, c.step);
    EXPECT_EQ(find_in_order(out, c.expect), c.expect.size()) << out;
  }
}

}  // namespace
