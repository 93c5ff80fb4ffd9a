// The fitting commands' kept answers: the normalisation direction answered
// once is the next default, and the reset restores the first one.
#include "fitting/fitting_kept.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/interface_items.h"
#include "fitting/normalisation.h"
#include "services/io_state.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

TEST(FittingKept, ResetRestoresTheNormalisationDirection) {
  const std::string out = with_piped_stdin("NO\n", [] {
    io_dbdb.inmacro = true;
    io_dbdb.stdin_commands = true;
    std::vector<float> data(6, 2.0f), output(6), sums(3);
    std::vector<int> counts(3);
    std::printf("[before %d]", int(vso_fitting_kept().horizontal_normalisation));
    bool done = false;
    int status = st_good_value;
    vso_uninormalise(3, 2, 1, 1, 3, 2, false, data.data(), nullptr, nullptr, 3, counts.data(),
                     sums.data(), output.data(), nullptr, done, status);
    std::printf("[after %d]", int(vso_fitting_kept().horizontal_normalisation));
    vso_fitting_kept().model_save_name = "other.mdl";
    vso_fitting_kept_reset();
    std::printf("[reset %d %s]", int(vso_fitting_kept().horizontal_normalisation),
                vso_fitting_kept().model_save_name.c_str());
  });
  for (const char* want : {"[before 1]", "[after 0][reset 1 venso.mdl]"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
}

// The interfaces' own masks go with the record: a reset releases them (the
// sanitizers see a leak otherwise).
TEST(FittingKept, ResetReleasesTheInterfacesMasks) {
  VsoFittingKept& kept = vso_fitting_kept();
  VsoDataSet current, memory;
  current.xmaxdat = current.ymaxdat = 4;
  int status = st_good_value;
  vso_ensure_mask(current, memory, kept.fit2d_own_mask, status);
  current.mask = nullptr;  // the other interface finds no mask either
  vso_ensure_mask(current, memory, kept.koft_own_mask, status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_NE(kept.fit2d_own_mask.mask, nullptr);
  ASSERT_NE(kept.koft_own_mask.mask, nullptr);
  vso_fitting_kept_reset();
  EXPECT_EQ(kept.fit2d_own_mask.mask, nullptr);
  EXPECT_EQ(kept.koft_own_mask.mask, nullptr);
}

}  // namespace
