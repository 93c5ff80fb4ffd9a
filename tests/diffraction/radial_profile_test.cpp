// The RADIAL PROFILE dialogue and its sharing about the entered centre.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "diffraction/integration/radial_profile.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

// A 100 x 100 frame whose axis values are pixel coordinates, one pixel
// unmasked (or all), through the command; prints the first profile values.
std::string run(const std::string& input, int only_x, int only_y) {
  return with_piped_stdin(input, [&] {
    int status = st_good_value;
    st_def_system(status);
    // A forked child has no pool workers: its row blocks run here.
    set_row_block_threads(1);
    const int n = 100;
    std::vector<float> axis(n), data(n * n, 2.0f), x(n, -1), v(n, -1), var(n, -1);
    for (int i = 0; i < n; ++i) axis[i] = i + 0.5f;
    std::unique_ptr<bool[]> mask(new bool[n * n]);
    for (int i = 0; i < n * n; ++i) mask[i] = only_x > 0;
    if (only_x > 0) mask[(only_y - 1) * n + (only_x - 1)] = false;
    vso_radial(n, n, 1, 1, n, n, axis.data(), axis.data(), data.data(), mask.get(), true, x.data(),
               v.data(), var.data(), status);
    std::printf("[status=%s]\n", status == st_good_value ? "good" : std::to_string(status).c_str());
    std::printf("[x1=%g x2=%g v1=%g v2=%g v3=%g v100=%g]\n", x[0], x[1], v[0], v[1], v[2], v[99]);
  });
}

TEST(RadialProfile, SharingAboutTheCentre) {
  struct Case {
    const char* name;
    std::string input;
    int x, y;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      // At r = 0 the pixel gives bin 1 half its share (the other half is
      // below the first bin centre): the mean is still its value.
      {"pixel on the centre", "\n50.5\n50.5\n", 51, 51,
       {"RADIAL PIXEL SPACING", "X-COORDINATE OF RADIAL SYMMETRY",
        "Y-COORDINATE OF RADIAL SYMMETRY", "[status=good]",
        "[x1=0.5 x2=1.5 v1=2 v2=0 v3=0"}},
      {"pixel one spacing out shared by bins 1 and 2", "\n50.5\n50.5\n", 52, 51,
       {"[status=good]", "v1=2 v2=2 v3=0"}},
      {"spacing 2 halves the distance in bins", "2\n50.5\n50.5\n", 52, 51,
       {"[x1=1 x2=3 v1=2 v2=0"}},
      {"a pixel beyond the last bin contributes nothing", "0.1\n0.5\n0.5\n", 100, 100,
       {"[status=good]", "v1=0 v2=0 v3=0 v100=0]"}},
      {"a spacing of 0 refused and asked again", "0\n1\n50.5\n50.5\n", 52, 51,
       {"Must be in set range", "[status=good]", "v1=2 v2=2"}},
  };
  for (const Case& c : cases) {
    const std::string out = run(c.input, c.x, c.y);
    std::size_t at = 0;
    for (const std::string& e : c.expect) {
      const std::size_t found = out.find(e, at);
      ASSERT_NE(found, std::string::npos) << c.name << ": missing " << e << "\n" << out;
      at = found + e.size();
    }
  }
}

}  // namespace
