// The image processing commands' kept answers: a command's answer becomes
// its next default, and the reset puts the run's first default back.
#include "imageproc/imageproc_kept.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "imageproc/image_commands.h"
#include "services/data_set.h"
#include "services/io_state.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

using KeptCommand = void (*)(VsoDataSet&, VsoDataSet&, int&);
using KeptValue = float (*)();

struct ImageprocKeptCase {
  const char* name;
  KeptCommand command;
  const char* answer;
  KeptValue value;
  float initial, changed;
};

// Runs the command once on a 3 x 2 image in a child fed with its answer, then
// prints the kept value, resets and prints it again.
std::string run_kept_case(const ImageprocKeptCase& c) {
  return with_piped_stdin(std::string(c.answer) + "\n", [&c] {
    io_dbdb.inmacro = true;
    io_dbdb.stdin_commands = true;
    std::vector<float> values(6, 1.0f), axis(3, 0.5f);
    VsoDataSet current;
    current.data = values.data();
    current.x_axis = current.y_axis = axis.data();
    current.xmaxdat = current.xnumdat = current.xendelm = 3;
    current.ymaxdat = current.ynumdat = current.yendelm = 2;
    current.defined = true;
    VsoDataSet memory;
    std::printf("[before %g]", double(c.value()));
    int status = st_good_value;
    c.command(current, memory, status);
    std::printf("[after %g]", double(c.value()));
    vso_imageproc_kept_reset();
    std::printf("[reset %g]", double(c.value()));
  });
}

TEST(ImageprocKept, ResetRestoresTheFirstDefault) {
  const ImageprocKeptCase cases[] = {
      {"CADD constant", vso_cadd, "4.5",
       [] { return vso_imageproc_kept().values.add_constant; }, 1.0f, 4.5f},
      {"CMULT factor", vso_cmult, "3",
       [] { return vso_imageproc_kept().values.factor; }, 2.9f, 3.0f},
      {"CDIV divisor", vso_cdiv, "8",
       [] { return vso_imageproc_kept().values.divisor; }, 1.0f, 8.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = run_kept_case(c);
    char before[64], after[64], reset[64];
    std::snprintf(before, sizeof before, "[before %g]", double(c.initial));
    std::snprintf(after, sizeof after, "[after %g]", double(c.changed));
    std::snprintf(reset, sizeof reset, "[reset %g]", double(c.initial));
    for (const char* want : {before, after, reset})
      EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
  }
}

}  // namespace
