// The display commands' kept answers: SATURATED's threshold and Z-SCALE's
// logarithmic scaling answered once are the next defaults, and the reset
// restores the first ones; an interface's own mask goes with its record.
#include "display/display_kept.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/display_tools.h"
#include "display/interface_items.h"
#include "graphics/kernel_state.h"
#include "graphics/workstations.h"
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

// Without graphics the keyboard Z-SCALE offers its own last answer to the
// logarithmic scaling; after a reset the first one again.
TEST(DisplayKept, ResetRestoresTheLogarithmicScalingOfZScale) {
  // An open kernel holds its own scaling, which Z-SCALE offers instead.
  int closing = st_good_value;
  while (dg_db_system.count > 0) dg_close_wk(dg_db_system.id[0], closing);
  if (dg_db_system.open == dg_state_open) dg_close(closing);
  const std::string out = with_piped_stdin("0\nYES\n0\n\n", [] {
    io_dbdb.inmacro = true;
    io_dbdb.stdin_commands = true;
    int status = st_good_value;
    vso_zscale(status);
    std::printf("[answered %d]\n", int(vso_display_kept().zscale_command.logarithmic));
    vso_display_kept_reset();
    vso_zscale(status);
    std::printf("[status %s]\n", status == st_good_value ? "good" : "bad");
  });
  const std::size_t reset = out.find("[answered 1]");
  ASSERT_NE(reset, std::string::npos) << out;
  const std::size_t asked = out.find("LOGARITHMIC IMAGE SCALING", reset);
  ASSERT_NE(asked, std::string::npos) << out;
  const std::string prompt = out.substr(asked, out.find('\n', asked) - asked);
  EXPECT_NE(prompt.find("[NO]"), std::string::npos) << out;
  EXPECT_NE(out.find("[status good]"), std::string::npos) << out;
}

// An interface's own mask moves with its record: replaced or reset, the mask
// it held is released once (the sanitizers see a leak or a double release).
TEST(OwnMask, ReplacedOrResetReleasesItsMask) {
  VsoDataSet current, memory;
  current.xmaxdat = 3;
  current.ymaxdat = 2;
  int status = st_good_value;
  VsoOwnMask kept;
  vso_ensure_mask(current, memory, kept, status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_NE(kept.mask, nullptr);
  EXPECT_EQ(memory.mask, kept.mask);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(kept.mask[i]);
  VsoOwnMask moved(std::move(kept));
  EXPECT_EQ(kept.mask, nullptr);
  EXPECT_EQ(moved.mask, current.mask);
  moved = VsoOwnMask{};
  EXPECT_EQ(moved.mask, nullptr);
}

}  // namespace
