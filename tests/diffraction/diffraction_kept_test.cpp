// The diffraction commands' kept values: a calibrant file named once is the
// next default, and the reset restores every first value.
#include "diffraction/diffraction_kept.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "diffraction/calibrant/calibrant_tables.h"
#include "diffraction/integration/cake_kernel.h"
#include "display/interface_items.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

// A cake of an 8 x 8 image, which builds the kernel's kept geometry.
void small_cake() {
  // The weight and cake arrays hold 4 x 4 = 16 values, one for each radial and azimuthal bin
  // requested below.
  std::vector<float> data(64, 1.0f), weight(16), cake(16);
  VsoGeometry g;
  g.distance = 0.1f;
  // The beam sits at the middle of the 8 x 8 image, and the outer limit of 4.0e-4 is four pixels
  // of 1.0e-4, so the cake just reaches the image's edges.
  g.x_beam = g.y_beam = 4.0f;
  g.x_pixel_size = g.y_pixel_size = 1.0e-4f;
  VsoScanRequest request;
  request.scan_type = 0;
  request.end_azimuth = 6.2831850f;
  request.outer_limit = 4.0e-4f;
  request.num_radial = request.num_azimuthal = 4;
  VsoScanAxes axes;
  int status = st_good_value;
  VsoDataSet input;
  input.data = data.data();
  input.xmaxdat = input.ymaxdat = input.xendelm = input.yendelm = 8;
  vso_cal2_cake(g, request, input, 4, 4, 4, 4, axes, weight.data(), cake.data(), status);
}

// Follows the file name through three states, before use, after a name is taken and after the
// reset, together with one field from each of several settings groups.
TEST(DiffractionKept, ResetRestoresTheCalibrantFileAndSettings) {
  // The body runs in a child process: what it sees is printed.
  const std::string out = with_piped_stdin("", [] {
    int status = st_good_value;
    st_def_system(status);
    // A reference to the one record, not a copy: the prints after the calibrant call and after the
    // reset see what those calls wrote into it.
    VsoDiffractionKept& kept = vso_diffraction_kept();
    std::printf("[before %s]", kept.calibrant_file.c_str());
    const std::string name = "silicon.Ds";
    int found = 0;
    // Stores the file name under a key beforehand, so that the selection below has a name to take
    // without anybody typing it.
    io_set_keyvalue("CALIBRANT_USER_FILE", static_cast<int>(name.size()), name, found, status);
    // No graphics are open: the file selection fails after the name is taken.
    int cancel = 0, count = 0;
    float d_spacings[vso_max_dspacings] = {};
    // Only the kept name matters from here on: the assignments and the reset below take no status,
    // so a failed selection does not stop them.
    vso_calibrant_user(vso_max_dspacings, cancel, count, d_spacings, status);
    std::printf("[after %s]", kept.calibrant_file.c_str());
    // Each value differs from the first value expected after the reset: 3 and 7 against 1, false
    // against true, KEYBOARD against CIRCLE COORDINATES, 4 against 0. A field left out of the
    // reset would therefore show in the last print.
    kept.integrate.scan_type = 3;
    kept.cake.num_radial = 7;
    kept.cake_screen.first_use = false;
    kept.beam_centre.last_choice = "KEYBOARD";
    kept.calibrant.count = 4;
    vso_diffraction_kept_reset();
    std::printf("[reset %s %d %d %d %s %d]", kept.calibrant_file.c_str(),
                kept.integrate.scan_type, kept.cake.num_radial, kept.cake_screen.first_use ? 1 : 0,
                kept.beam_centre.last_choice.c_str(), kept.calibrant.count);
  });
  // The checks run in the parent on the child's printed text, because changes to the record in the
  // child are not visible here.
  for (const char* want : {"[before sample.Ds]", "[after silicon.Ds]",
                           "[reset sample.Ds 1 1 1 CIRCLE COORDINATES 0]"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
}

// Each command's remembered answers live in the one record: a reset puts
// every one of them back to its first value.
TEST(DiffractionKept, ResetRestoresEveryCommandsAnswers) {
  // One row of the table: change moves some kept state off its first value, and at_start tells
  // whether all the state the row looks at is back there.
  struct Case {
    const char* name;
    std::function<void(VsoDiffractionKept&)> change;
    std::function<bool(const VsoDiffractionKept&)> at_start;
  };
  // The first values are written out as literals in most rows, so a changed default has to be
  // changed here too. The Bragg angle 0.34906581 is 20 degrees in radians. Some rows ignore the
  // record passed to at_start and ask an inquiry function instead, which checks the state as other
  // code sees it.
  const Case cases[] = {
      {"Bragg's law values", [](VsoDiffractionKept& k) { k.bragg.two_theta = 1.0f; },
       [](const VsoDiffractionKept& k) { return k.bragg.two_theta == 0.34906581f; }},
      {"unit cell direction and cell",
       [](VsoDiffractionKept& k) {
         // Two fields are changed and at_start joins them with "and", so after the reset both must
         // be back, not just one of them.
         k.cell.real_to_reciprocal = false;
         k.cell.real[2] = 5.0;
       },
       [](const VsoDiffractionKept& k) {
         return k.cell.real_to_reciprocal && k.cell.real[2] == 2690.0;
       }},
      {"over-ride switches", [](VsoDiffractionKept& k) { k.override_switches.distance = true; },
       [](const VsoDiffractionKept& k) { return !k.override_switches.distance; }},
      {"powder scan answers",
       [](VsoDiffractionKept& k) {
         k.powder.equal_angle = false;
         k.powder.save_pds = false;
       },
       [](const VsoDiffractionKept& k) { return k.powder.equal_angle && k.powder.save_pds; }},
      {"R/THETA answers and first defaults",
       [](VsoDiffractionKept& k) {
         k.rtheta.first_call_done = true;
         k.rtheta.maximum_radius = 0.01f;
       },
       [](const VsoDiffractionKept& k) {
         return !k.rtheta.first_call_done && k.rtheta.maximum_radius == 0.0f;
       }},
      {"distortion scan file and block",
       [](VsoDiffractionKept& k) {
         k.distortion_scan.file_name = "grid.spline";
         k.distortion_scan.block_rows = 7;
       },
       [](const VsoDiffractionKept& k) {
         return k.distortion_scan.file_name.empty() && k.distortion_scan.block_rows == 25;
       }},
      {"TILT's settings",
       [](VsoDiffractionKept& k) {
         k.tilt.refine_distance = true;
         k.tilt.num_sections = 12;
       },
       [](const VsoDiffractionKept& k) {
         return !k.tilt.refine_distance && k.tilt.num_sections == 90;
       }},
      {"powder interface geometry and beam method",
       [](VsoDiffractionKept& k) {
         k.powder_interface.geometry.distance = 0.5f;
         k.powder_interface.beam_method = vso_beam_keyboard;
       },
       [](const VsoDiffractionKept& k) {
         // Compared with the function that supplies the interface's defaults, not with a number,
         // so this row follows a change of the default distance.
         return k.powder_interface.geometry.distance ==
                    vso_geometry_interface_defaults().distance &&
                k.powder_interface.beam_method == vso_beam_no_change;
       }},
      {"SAXS interface polarisation",
       [](VsoDiffractionKept& k) { k.saxs_interface.polarisation_factor = 0.5f; },
       [](const VsoDiffractionKept& k) { return k.saxs_interface.polarisation_factor == 0.99f; }},
      {"projection scan controls", [](VsoDiffractionKept& k) { k.projection.scan_type = 4; },
       [](const VsoDiffractionKept& k) { return k.projection.scan_type == 2; }},
      {"geometry file names",
       [](VsoDiffractionKept& k) {
         // Both names start as venso.geo; two different names are set so that neither can stand in
         // for the other.
         k.geometry_files.save = "a.geo";
         k.geometry_files.load = "b.geo";
       },
       [](const VsoDiffractionKept& k) {
         return k.geometry_files.save == "venso.geo" && k.geometry_files.load == "venso.geo";
       }},
      // After a reset no outline is taken to be on the screen to be erased.
      {"cake outline drawn",
       [](VsoDiffractionKept& k) { k.cake_drawn.drawn = true; },
       [](const VsoDiffractionKept&) { return !vso_inq_cake_outline().drawn; }},
      {"1-D transform choices",
       [](VsoDiffractionKept& k) {
         k.transforms.a = 2;
         k.transforms.log_axis = true;
       },
       [](const VsoDiffractionKept& k) { return k.transforms.a == 1 && !k.transforms.log_axis; }},
      // A reset forgets the cake kernel's geometry: the next cake builds it.
      {"cake kernel's kept geometry", [](VsoDiffractionKept&) { small_cake(); },
       [](const VsoDiffractionKept&) {
         // Zero builds can hold after the reset only if the counter is cleared along with the
         // geometry, since small_cake has just made one.
         const VsoCakeCacheInfo info = vso_inq_cake_cache();
         return info.builds == 0 && info.pixels == 0;
       }},
      {"distortion scan's row blocks", [](VsoDiffractionKept& k) { k.distortion_blocks.count = 3; },
       [](const VsoDiffractionKept&) { return vso_inq_distortion_blocks().count == 0; }},
      // The mask is released, not merely forgotten: the sanitizers see a leak.
      {"powder interface's own mask",
       [](VsoDiffractionKept& k) {
         // The two data sets are locals that end with this call, while the mask stays with
         // powder_own_mask in the record until the reset releases it. Their 4 x 4 size is what the
         // mask is made for.
         VsoDataSet current, memory;
         current.xmaxdat = current.ymaxdat = 4;
         int status = st_good_value;
         vso_ensure_mask(current, memory, k.powder_own_mask, status);
       },
       [](const VsoDiffractionKept& k) { return k.powder_own_mask.mask == nullptr; }},
  };
  for (const Case& c : cases) {
    // Start from first values whatever the row before left behind, so that rows do not depend on
    // their order.
    vso_diffraction_kept_reset();
    VsoDiffractionKept& kept = vso_diffraction_kept();
    c.change(kept);
    // Shows that the change took effect. Without it, a row whose change did nothing would pass the
    // check after the reset and prove nothing.
    EXPECT_FALSE(c.at_start(kept)) << c.name;
    vso_diffraction_kept_reset();
    // The same reference is read again after the reset, so the record must be restored in place.
    // EXPECT lets the remaining rows run after a failure.
    EXPECT_TRUE(c.at_start(kept)) << c.name;
  }
}

}  // namespace
