// The shell's kept answers: an answer given once is the next default, and
// the reset restores the first one.
#include "shell/shell_kept.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "services/status.h"
#include "shell/shell_commands.h"
#include "shell/text_commands.h"
#include "tests/support/piped_stdin.h"

namespace {

// Checks that values changed in the shell's kept state return to their starting ones when the
// reset is called. Each test takes a reference to the one shared kept object, changes fields
// directly or by running commands on piped input, calls vso_shell_kept_reset and reads the fields
// again through the same reference. The reset therefore has to restore the object in place. As the
// state is shared by the process, the reset at the end of each test also leaves the starting
// values for the next.
TEST(ShellKept, ResetRestoresTheConcatenationAndPauseAnswers) {
  const std::string out = with_piped_stdin("abc\n\n\n0\n", [] {
    int status = st_good_value;
    st_def_system(status);
    VsoShellKept& kept = vso_shell_kept();
    std::printf("[before '%s' %g]", kept.concatenation.first.c_str(),
                double(kept.sleep_seconds));
    vso_concatenation(status);
    vso_sleep(status);
    std::printf("[after '%s' %d %g]", kept.concatenation.first.c_str(),
                kept.concatenation.first_length, double(kept.sleep_seconds));
    vso_shell_kept_reset();
    std::printf("[reset '%s' %d %g]", kept.concatenation.first.c_str(),
                kept.concatenation.first_length, double(kept.sleep_seconds));
    std::printf("[status %s]", status == st_good_value ? "good" : "bad");
  });
  for (const char* want :
       {"[before 'venso.' 1]", "[after 'abc' 3 0]", "[reset 'venso.' 6 1]", "[status good]"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
  EXPECT_NE(out.find("abcvso"), std::string::npos) << out;
}

TEST(ShellKept, ResetRestoresTheSequenceDefinitionAndFileSeries) {
  VsoShellKept& kept = vso_shell_kept();
  // Only two values of the definition are changed here; the names and type checked below at
  // indexes 2 and 4 show that the reset leaves the other entries with their starting values too.
  kept.sequence.variables[0].base = "other_";
  kept.sequence_running = VsoSequenceKind::file_series;
  vso_file_series().first = 7;
  vso_shell_kept_reset();
  EXPECT_EQ(kept.sequence.variables[0].base, "lys1_");
  EXPECT_EQ(kept.sequence.variables[2].name, "#VARIABLE");
  EXPECT_EQ(kept.sequence.variables[4].name, "#OUT_2");
  EXPECT_EQ(kept.sequence.variables[2].type, 'i');
  EXPECT_EQ(kept.sequence_running, VsoSequenceKind::counted_loop);
  EXPECT_EQ(vso_file_series().first, 1);
}

// The main program's state: its values back to the start of the run, its
// data sets still the program arrays' records.
TEST(ShellKept, ResetRestoresTheMainState) {
  // This reference is taken before the reset and used after it, so the main state must stay the
  // same object throughout.
  VsoShellState& s = vso_shell_kept().main_state;
  s.gui = true;
  s.graphics = false;
  s.memory_exists = false;
  s.num_vectors = 3;
  s.file_name = "other.dat";
  vso_shell_kept_reset();
  EXPECT_FALSE(s.gui);
  EXPECT_TRUE(s.graphics);
  EXPECT_TRUE(s.memory_exists);
  EXPECT_EQ(s.num_vectors, 0);
  EXPECT_EQ(s.file_name, "no_data.dat");
  // Addresses are compared, not contents: a reset that gave the state data sets of its own would
  // pass a comparison of values but cut the link to the program arrays.
  EXPECT_EQ(&s.current, &vso_com_arrays.current);
  EXPECT_EQ(&s.memory, &vso_com_arrays.memory);
}

TEST(ShellKept, ResetRestoresTheTopMenuAnswers) {
  VsoShellKept& kept = vso_shell_kept();
  // Each flag is set to the opposite of its starting value, so a reset that skipped one would
  // fail.
  kept.top_menu.first_interface = false;
  kept.top_menu.exit_answer = true;
  kept.top_menu.reset_answer = true;
  vso_shell_kept_reset();
  EXPECT_TRUE(kept.top_menu.first_interface);
  EXPECT_FALSE(kept.top_menu.exit_answer);
  EXPECT_FALSE(kept.top_menu.reset_answer);
}

}  // namespace
