// The generator state kept for the run: after the reset the draws start
// again from the same place.
#include "maths/maths_kept.h"

#include <gtest/gtest.h>

#include <array>

#include "maths/random.h"
#include "services/status.h"

namespace {

std::array<float, 4> first_draws_after_reset() {
  vso_maths_kept_reset();
  std::array<float, 4> draws{};
  int seed = 5, status = st_good_value;
  for (float& d : draws) d = ma_rand1(seed, status);
  EXPECT_EQ(status, st_good_value);
  return draws;
}

TEST(MathsKept, ResetStartsTheGeneratorAgain) {
  const std::array<float, 4> first = first_draws_after_reset();
  EXPECT_TRUE(vso_maths_kept().random.initialised);
  // More draws move the generator on: without the reset they would differ.
  int seed = 1, status = st_good_value;
  const float later = ma_rand1(seed, status);
  EXPECT_NE(later, first[0]);
  EXPECT_EQ(first_draws_after_reset(), first);
  vso_maths_kept_reset();
  EXPECT_FALSE(vso_maths_kept().random.initialised);
  EXPECT_EQ(vso_maths_kept().random.poisson_seed, 1);
}

}  // namespace
