// The detector commands' kept values: an answer given once is the next
// default, and the reset restores every first value.
#include "detector/detector_kept.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "detector/calibration/distortion_images.h"
#include "services/data_set.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

// Checks that an answer typed once is kept as the next default and that the reset brings back the
// first values. The child answers NO to the X distortion, so the Y distortion is copied to memory
// and the kept answer changes; it then alters further fields, resets and prints them. The parent
// only compares the printed text.
TEST(DetectorKept, ResetRestoresTheDistortionComponentAnswer) {
  constexpr int n = 2;
  // Constant 1 and 2, so the first element in memory tells which component was copied.
  const float dx[n * n] = {1.0f, 1.0f, 1.0f, 1.0f}, dy[n * n] = {2.0f, 2.0f, 2.0f, 2.0f};
  std::vector<float> data(n * n), x_axis(n), y_axis(n);
  VsoDataSet memory;
  memory.data = data.data();
  memory.x_axis = x_axis.data();
  memory.y_axis = y_axis.data();
  memory.xmaxdat = memory.ymaxdat = n;
  // The body runs in a child process: what it sees is printed.
  const std::string out = with_piped_stdin("NO\n", [&] {
    int status = st_good_value;
    st_def_system(status);
    // A reference to the shared values, so the prints below see what the command and the reset
    // change.
    VsoDetectorKept& kept = vso_detector_kept();
    std::printf("[before %d]", kept.copy_x_wanted ? 1 : 0);
    vso_dist2mem(n, n, n, n, dx, dy, memory, status);
    std::printf("[after %d '%s' %g]", kept.copy_x_wanted ? 1 : 0, memory.title.c_str(),
                double(data[0]));
    // Each value differs from its default, for example 3 against 11 for the profile size;
    // otherwise the reset could do nothing unnoticed.
    kept.review_row_wanted = true;
    kept.profile_size = 3;
    kept.peaks_output_name = "other.dat";
    kept.calibration.grid_spacing = 1.0f;
    kept.decay.full_control = true;
    vso_detector_kept_reset();
    std::printf("[reset %d %d %d %s %g %d %g]", kept.copy_x_wanted ? 1 : 0,
                kept.review_row_wanted ? 1 : 0, kept.profile_size,
                kept.peaks_output_name.c_str(), double(kept.calibration.grid_spacing),
                kept.decay.full_control ? 1 : 0, double(kept.correction_overload));
    std::printf("[status %s]", status == st_good_value ? "good" : "bad");
  });
  for (const char* want : {"[before 1]", "[after 0 '2-D Y-Distortion' 2]",
                           "[reset 1 0 11 peaks.dat 5000 0 100000]", "[status good]"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
}

}  // namespace
