// The display commands' kept answers: SATURATED's threshold answered once
// is the next default, and the reset restores the first one.
#include "display/display_kept.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/display_tools.h"
#include "services/data_set.h"
#include "services/io_state.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

TEST(DisplayKept, ResetRestoresTheSaturatedThreshold) {
  const std::string out = with_piped_stdin("250\n", [] {
    io_dbdb.inmacro = true;
    io_dbdb.stdin_commands = true;
    std::vector<float> values(6, 300.0f), axis(3, 0.5f);
    VsoDataSet current;
    current.data = values.data();
    current.x_axis = current.y_axis = axis.data();
    current.xmaxdat = current.xnumdat = current.xendelm = 3;
    current.ymaxdat = current.ynumdat = current.yendelm = 2;
    current.defined = true;
    VsoDataSet memory;
    std::printf("[before %g]", double(vso_display_kept().saturated_threshold));
    int status = st_good_value;
    vso_saturated(current, memory, status);
    std::printf("[after %g]", double(vso_display_kept().saturated_threshold));
    vso_display_kept_reset();
    std::printf("[reset %g]", double(vso_display_kept().saturated_threshold));
  });
  for (const char* want : {"[before 65534]", "[after 250][reset 65534]"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
  EXPECT_NE(out.find("threshold value =            6"), std::string::npos) << out;
}

}  // namespace
