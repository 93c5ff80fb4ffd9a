// The services' kept values: the definition command remembers the variable
// it defined, and the reset forgets it.
#include "services/services_kept.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "services/define_variable.h"
#include "services/io_state.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

TEST(ServicesKept, ResetForgetsTheVariableDefinedLast) {
  // The three lines answer the definition command, and the values printed inside the run are
  // checked on its captured output.
  const std::string out = with_piped_stdin("KEPT_A\nint\n5\n", [] {
    io_dbdb.inmacro = true;
    io_dbdb.stdin_commands = true;
    std::printf("[before %d]", vso_services_kept().last_variable);
    int status = st_good_value;
    io_variable(status);
    std::printf("[after %d]", vso_services_kept().last_variable);
    // Changed by hand to 7 so that the reset has something to undo. The 1 expected afterwards
    // shows that the reset restores a starting value and does not just fill with zeros.
    vso_services_kept().do_loop.step = 7;
    vso_services_kept_reset();
    std::printf("[reset %d %d]", vso_services_kept().last_variable,
                vso_services_kept().do_loop.step);
  });
  EXPECT_NE(out.find("[before 0]"), std::string::npos) << out;
  // The number itself is left open; it only has to differ from 0.
  EXPECT_EQ(out.find("[after 0]"), std::string::npos) << out;
  EXPECT_NE(out.find("[reset 0 1]"), std::string::npos) << out;
}

}  // namespace
