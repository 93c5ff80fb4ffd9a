// The reports of ring fits, line by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diffraction/calibrant/ring_fits.h"
#include "diffraction/calibrant/ring_reports.h"
#include "tests/support/capture.h"
#include "tests/support/status_helpers.h"

namespace {

// Matches a part of a line, so a text can stop before the number whose value is not being tested.
bool has(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// An ellipse has five parameters, so five points leave nothing over from which to estimate an
// error; six is the first count that does.
TEST(RingReports, EllipseReportErrorLinesNeedMoreThanFivePoints) {
  struct Case {
    int points;
    bool error_lines;
  };
  for (const Case c : {Case{5, false}, Case{6, true}, Case{3, false}}) {
    int status = good_status();
    const auto lines = capture_stdout_lines([&] {
      // The error passed is the same in each case, so the point count alone decides which error
      // text appears.
      vso_tiltinfo(1e-4f, 1e-4f, c.points, 0.1024f, 0.05f, 0.02f, 0.019f, 0.3f, 2e-5f, status);
    });
    // The exact total also catches a line added or lost that none of the text checks names.
    EXPECT_EQ(lines.size(), c.error_lines ? 9u : 8u) << c.points;
    EXPECT_EQ(has(lines, "INFO: Estimated coordinate radial position error (mm) = "), c.error_lines);
    EXPECT_EQ(has(lines, "INFO: The coordinate radial position error is totally undetermined"),
              !c.error_lines);
    // 100 micron pixels: 102.4 mm is pixel 1024.
    EXPECT_TRUE(has(lines, "INFO: Best fit ellipse centre (X/Y mm) =   102.4000"));
    EXPECT_TRUE(has(lines, "INFO: Best fit ellipse centre (X/Y pixels) =   1024.000"));
  }
}

TEST(RingReports, PowderSolutionReport) {
  const float angles[2] = {0.1f, 0.2f};
  struct Case {
    const char* name;
    int rings;
    float error;
    // Expected number of cone lines, one for each ring.
    int cones;
    bool undetermined;
  };
  // The undetermined marker is no length: it is said so, never printed
  // scaled to millimetres.
  const Case cases[] = {{"no rings", 0, 1e-5f, 0, false},
                        {"two rings", 2, 1e-5f, 2, false},
                        {"undetermined", 2, vso_undetermined_error, 2, true}};
  for (const Case& c : cases) {
    int status = good_status();
    const auto lines = capture_stdout_lines([&] {
      vso_tilt2info(1e-4f, 1e-4f, 0, c.rings, 0.1024f, 0.05f, angles, 0.5f, 0.01f, c.error,
                    status);
    });
    int cones = 0;
    for (const std::string& l : lines)
      if (l.rfind("INFO: Cone ", 0) == 0) ++cones;
    EXPECT_EQ(cones, c.cones) << c.name;
    EXPECT_TRUE(has(lines, "INFO: Best fit beam centre (X/Y pixels) =   1024.000")) << c.name;
    // This check and the next make the two error texts exclude each other: exactly one of them is
    // printed in each case.
    EXPECT_EQ(has(lines, "INFO: The coordinate radial position error is totally undetermined"),
              c.undetermined)
        << c.name;
    EXPECT_EQ(has(lines, "INFO: Estimated coordinate radial position error (mm) = "),
              !c.undetermined)
        << c.name;
    for (const std::string& l : lines) {
      // The search is case-sensitive, so the INFO: prefix does not trip it, while an overflowed
      // value printed as inf does.
      EXPECT_EQ(l.find("inf"), std::string::npos) << l;
      EXPECT_EQ(l.find("E+41"), std::string::npos) << l;
    }
  }
  // Angles go in as radians and cones are numbered from 1, so cone 2 is angles[1]: 0.2 * 180 / pi
  // = 11.45916 degrees.
  EXPECT_TRUE(has(capture_stdout_lines([&] {
                    int status = good_status();
                    vso_tilt2info(1e-4f, 1e-4f, 0, 2, 0.0f, 0.0f, angles, 0.5f, 0.01f, 1e-5f,
                                  status);
                  }),
                  "INFO: Cone  2 best fit 2 theta angle (degrees) =   11.45916"));
}

}  // namespace
