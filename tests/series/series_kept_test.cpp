// The series commands' kept values: a value set through a command's routine
// is kept, and the reset restores every first value.
#include "series/series_kept.h"

#include <gtest/gtest.h>

namespace {

TEST(SeriesKept, ResetRestoresTheSettings) {
  VsoSeriesKept& kept = vso_series_kept();
  kept.projections.extension = "abc";
  kept.composite.subtract = false;
  kept.xtallography.alarm_seconds = 5;
  kept.peak_control.keys_read = true;
  vso_series_kept_reset();
  EXPECT_EQ(kept.projections.extension, "zel");
  EXPECT_EQ(kept.projections.background_file, "background.dat");
  EXPECT_TRUE(kept.composite.subtract);
  EXPECT_EQ(kept.xtallography.alarm_seconds, 200);
  EXPECT_FALSE(kept.peak_control.keys_read);
}

}  // namespace
