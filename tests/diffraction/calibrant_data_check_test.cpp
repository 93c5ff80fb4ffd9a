// The data check the ring refinements share: each fault with its own
// status and the caller's position, in the order the faults are looked at
// (an X fault before a Y fault), and a region at the array's edges taken.
#include <gtest/gtest.h>

#include "diffraction/calibrant/refinement_entry.h"
#include "services/data_set.h"
#include "services/status.h"
#include "tests/support/status_helpers.h"

namespace {

TEST(CalibrantDataCheck, EachFaultItsStatusAndAWholeArrayTaken) {
  struct Case {
    const char* name;
    int xmaxdat, ymaxdat, x1, y1, x2, y2;
    int code;  // 0: taken
  };
  const Case cases[] = {
      {"the whole array", 8, 6, 1, 1, 8, 6, 0},
      {"one pixel in the last corner", 8, 6, 8, 6, 8, 6, 0},
      {"no X dimension", 0, 6, 1, 1, 1, 1, 110001},
      {"no Y dimension, a bad region too", 8, 0, 0, 0, 9, 1, 110002},
      {"X start of 0", 8, 6, 0, 1, 8, 6, 110005},
      {"X start of 0, the Y end beyond the array", 8, 6, 0, 1, 8, 7, 110005},
      {"X end one beyond the array", 8, 6, 1, 1, 9, 6, 110005},
      {"X region reversed", 8, 6, 5, 1, 4, 6, 110005},
      {"Y start of 0", 8, 6, 1, 0, 8, 6, 110006},
      {"Y end one beyond the array", 8, 6, 1, 1, 8, 7, 110006},
      {"Y region reversed", 8, 6, 1, 4, 8, 3, 110006},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VsoDataSet set;
    set.xmaxdat = c.xmaxdat;
    set.ymaxdat = c.ymaxdat;
    set.xstrelm = c.x1;
    set.ystrelm = c.y1;
    set.xendelm = c.x2;
    set.yendelm = c.y2;
    int status = good_status();
    const bool refused = vso_refused_region(set, "Subroutine TEST_CHECK V1", status);
    EXPECT_EQ(refused, c.code != 0);
    EXPECT_EQ(status, c.code == 0 ? st_good_value : c.code);
    if (refused) {
      EXPECT_EQ(recorded_position(), "Subroutine TEST_CHECK V1");
    }
  }
}

}  // namespace
