// "POISSONIAN NOISE" through venso: the same noise in every run, fresh noise
// at each command of a run, and values of the right mean and variance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "tests/imageproc/image_fixture.h"

namespace {

// A 64 x 48 image of 1000 on its left half and 20000 on its right.
TestImage means() {
  TestImage im(64, 48);
  im.fill([](int x, int) { return x <= 32 ? 1000.0f : 20000.0f; });
  return im;
}

// The noise of two commands in one run: the first written to first.vso,
// the second, on the means read again, to out.vso.
struct TwoNoises {
  ImageRun run;
  TestImage first;
};

TwoNoises noise_twice() {
  TwoNoises n{run_on_image(means(),
                           "POISSONIAN NOISE\nOUTPUT DATA\n\nfirst.vso\nINPUT DATA\n\nin.vso\n"
                           "POISSONIAN NOISE\n",
                           "-dim64x48"),
              TestImage()};
  if (n.run.result.exists("first.vso")) n.first = vso_image(n.run.result.file("first.vso"));
  return n;
}

TEST(PoissonianNoise, SameInEveryRunFreshAtEachCommand) {
  const TwoNoises a = noise_twice(), b = noise_twice();
  ASSERT_EQ(a.first.nx, 64) << a.run.result.out;
  ASSERT_EQ(a.run.output.nx, 64) << a.run.result.out;
  ASSERT_EQ(b.first.nx, 64) << b.run.result.out;
  EXPECT_EQ(a.first.data, b.first.data) << "two runs, the same noise";
  EXPECT_EQ(a.run.output.data, b.run.output.data);
  int same = 0;
  for (std::size_t i = 0; i < a.first.data.size(); ++i)
    same += a.first.data[i] == a.run.output.data[i];
  EXPECT_LT(same, 100) << "the second command draws other deviates";

  // Each half: whole numbers of the half's mean and variance.
  const TestImage& im = a.first;
  for (const auto& [x1, x2, lambda] : {std::tuple{1, 32, 1000.0}, std::tuple{33, 64, 20000.0}}) {
    SCOPED_TRACE(lambda);
    double sum = 0, sq = 0, n = 0;
    for (int y = 1; y <= im.ny; ++y)
      for (int x = x1; x <= x2; ++x) {
        const double v = im.v(x, y);
        ASSERT_EQ(v, std::floor(v));
        sum += v;
        sq += v * v;
        n += 1;
      }
    const double mean = sum / n, variance = sq / n - mean * mean;
    EXPECT_NEAR(mean, lambda, 5.0 * std::sqrt(lambda / n));
    EXPECT_NEAR(variance / lambda, 1.0, 5.0 * std::sqrt(2.0 / n));
  }
}

}  // namespace
