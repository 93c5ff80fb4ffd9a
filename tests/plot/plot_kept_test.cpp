// The plot dialogues' kept numbers: each call proposes the next label, and
// the reset proposes the first again.
#include "plot/plot_kept.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "plot_dialogues/style_dialogues.h"
#include "services/io_state.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

TEST(PlotKept, ResetProposesTheFirstLabelAgain) {
  // One label answered with 3: the next call proposes 4.
  const std::string out = with_piped_stdin("3\n\n\n\n\n\n\n", [] {
    io_dbdb.inmacro = true;
    io_dbdb.stdin_commands = true;
    std::printf("[before %d]", vso_plot_kept().annotation_label);
    int status = st_good_value;
    gs_inp_alabelstyles(status);
    std::printf("[after %d]", vso_plot_kept().annotation_label);
    vso_plot_kept_reset();
    std::printf("[reset %d]", vso_plot_kept().annotation_label);
  });
  EXPECT_NE(out.find("[before 1]"), std::string::npos) << out;
  EXPECT_NE(out.find("[after 4]"), std::string::npos) << out;
  EXPECT_NE(out.find("[reset 1]"), std::string::npos) << out;
}

}  // namespace
