// The series commands' kept values: a value set through a command's routine
// is kept, and the reset restores every first value and releases the
// screens' own masks.
#include "series/series_kept.h"

#include <gtest/gtest.h>

#include "display/interface_items.h"
#include "services/status.h"

namespace {

TEST(SeriesKept, ResetRestoresTheSettings) {
  VsoSeriesKept& kept = vso_series_kept();
  kept.projections.extension = "abc";
  kept.composite.subtract = false;
  kept.xtallography.alarm_seconds = 5;
  kept.peak_control.keys_read = true;
  kept.integrate.series.prefix = "run_";
  kept.integrate.scan.geometry.distance = 0.5f;
  kept.corrections.settings.dark_current = true;
  kept.corrections.maximum_multiplier = 3.0f;
  VsoDataSet current, memory;
  current.xmaxdat = current.ymaxdat = 4;
  int status = st_good_value;
  vso_ensure_mask(current, memory, kept.file_series_own_mask, status);
  current.mask = nullptr;  // the other screen finds no mask either
  vso_ensure_mask(current, memory, kept.xtal_own_mask, status);
  ASSERT_EQ(status, st_good_value);
  vso_series_kept_reset();
  EXPECT_EQ(kept.projections.extension, "zel");
  EXPECT_EQ(kept.projections.background_file, "background.dat");
  EXPECT_TRUE(kept.composite.subtract);
  EXPECT_EQ(kept.xtallography.alarm_seconds, 200);
  EXPECT_FALSE(kept.peak_control.keys_read);
  EXPECT_EQ(kept.integrate.series.prefix, VsoSeriesDefinition{}.prefix);
  EXPECT_EQ(kept.integrate.scan.geometry.distance, VsoScanChoices{}.geometry.distance);
  EXPECT_FALSE(kept.corrections.settings.dark_current);
  EXPECT_EQ(kept.corrections.maximum_multiplier, 10.0f);
  // Released, not merely forgotten: the sanitizers see a leak.
  EXPECT_EQ(kept.file_series_own_mask.mask, nullptr);
  EXPECT_EQ(kept.xtal_own_mask.mask, nullptr);
}

}  // namespace
