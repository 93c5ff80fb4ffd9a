/*
 * Checks that work over a range of rows, cut into blocks and spread over threads, gives the same
 * blocks and the same bits at any thread count. Most tests repeat a call under several thread
 * settings and compare the outcome with a fixed list, a count or a serial calculation. The block
 * functions may run at the same time, so they share results only through a mutex, an atomic or
 * rows that no other block writes. The default thread count is taken once per process, so its test
 * uses child processes.
 */
#include "services/row_blocks.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// The single thread comes first because the kernel test takes the first output as the reference
// for the others.
const int thread_counts[] = {1, 2, 3, 8};

std::uint32_t bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// A float image whose sums depend on the order of addition.
std::vector<float> rough_image(int nx, int ny) {
  // The cast comes before the multiplication, so the product is formed in size_t and not in int.
  std::vector<float> a(static_cast<std::size_t>(nx) * ny);
  // The factor runs from 1 to 1000000 with k % 7 and the sine changes sign, so small terms lose
  // digits when added to a large float sum. Another order of addition then gives other low bits.
  for (std::size_t k = 0; k < a.size(); ++k)
    a[k] = static_cast<float>(std::sin(0.37 * k) * std::pow(10.0, static_cast<double>(k % 7)));
  return a;
}

// Both ends of a block are inclusive, and an empty range has its last row one below the first.
// Blocks are counted from the first row, not from multiples of the block size: rows -3 to 2 in
// fours give -3 to 0 and 1 to 2.
TEST(RowBlocks, EveryRowOnceInBlocksThatIgnoreTheThreadCount) {
  struct Case {
    const char* name;
    int first, last, block;
    std::vector<std::tuple<int, int>> blocks;
  };
  const Case cases[] = {
      {"empty range", 5, 4, 3, {}},
      {"one row", 7, 7, 4, {{7, 7}}},
      {"exact blocks", 1, 6, 3, {{1, 3}, {4, 6}}},
      {"short last block", 1, 7, 3, {{1, 3}, {4, 6}, {7, 7}}},
      {"negative rows", -3, 2, 4, {{-3, 0}, {1, 2}}},
      {"block below one taken as one", 0, 2, 0, {{0, 0}, {1, 1}, {2, 2}}},
      {"block wider than the range", 10, 12, 100, {{10, 12}}},
  };
  for (const Case& c : cases)
    for (int threads : thread_counts) {
      ScopedRowBlockThreads tc(threads);
      std::mutex m;
      std::vector<std::tuple<int, int>> seen;
      for_row_blocks(c.first, c.last, c.block, [&](int y0, int y1) {
        // Blocks on different threads append to the same vector, which is not allowed without a
        // lock.
        std::lock_guard<std::mutex> lock(m);
        seen.emplace_back(y0, y1);
      });
      // Threads finish in no fixed order. Sorting removes that difference but keeps duplicates, so
      // a block run twice still fails the comparison.
      std::sort(seen.begin(), seen.end());
      EXPECT_EQ(seen, c.blocks) << c.name << ", " << threads << " threads";
    }
}

// The blocks start at INT32_MAX - 9, - 5 and - 1 and hold 4, 4 and 2 rows, 10 in all. Stepping
// past the last block, or forming last + 1, in int would overflow.
TEST(RowBlocks, RowsNearTheLimitsOfIntDoNotOverflow) {
  std::atomic<long long> rows{0};
  for_row_blocks(INT32_MAX - 9, INT32_MAX, 4, [&](int y0, int y1) { rows += y1 - y0 + 1; });
  EXPECT_EQ(rows.load(), 10);
}

// A row-wise kernel (scaled running sums written in place) and a reduction
// (a float sum of the whole image) give the same bits at every thread count.
TEST(RowBlocks, KernelAndReductionIdenticalWhateverTheThreads) {
  // 301 rows in blocks of 7 make 43 blocks, well above the largest thread count of 8.
  const int nx = 97, ny = 301;
  const std::vector<float> image = rough_image(nx, ny);
  std::vector<std::vector<float>> outputs;
  std::vector<float> sums;
  for (int threads : thread_counts) {
    ScopedRowBlockThreads tc(threads);
    // Sized before the blocks run, so they only write elements of their own rows and need no lock.
    std::vector<float> out(image.size());
    for_row_blocks(0, ny - 1, 7, [&](int y0, int y1) {
      for (int y = y0; y <= y1; ++y) {
        // The running sum starts again at each row. If it carried over, the result would depend on
        // where a block begins.
        float run = 0.0f;
        for (int x = 0; x < nx; ++x) {
          const std::size_t k = static_cast<std::size_t>(y) * nx + x;
          run = 0.5f * run + image[k];
          out[k] = run;
        }
      }
    });
    outputs.push_back(out);
    // Each block sums its own rows from zero and the second function joins those partial sums.
    // Float addition is not associative, so equal bits need the same blocks and the same joining
    // order at every thread count.
    sums.push_back(reduce_row_blocks<float>(
        0, ny - 1, 7, 0.0f,
        [&](int y0, int y1) {
          float s = 0.0f;
          for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < nx; ++x) s += image[static_cast<std::size_t>(y) * nx + x];
          return s;
        },
        [](float a, float b) { return a + b; }));
  }
  for (std::size_t t = 1; t < outputs.size(); ++t) {
    EXPECT_EQ(0, std::memcmp(outputs[0].data(), outputs[t].data(), image.size() * sizeof(float)))
        << thread_counts[t] << " threads";
    EXPECT_EQ(bits(sums[0]), bits(sums[t])) << thread_counts[t] << " threads";
  }
  // The serial road adds block partials in block order, not row by row.
  float expected = 0.0f;
  for (int y0 = 0; y0 < ny; y0 += 7) {
    float s = 0.0f;
    for (int y = y0; y < std::min(ny, y0 + 7); ++y)
      for (int x = 0; x < nx; ++x) s += image[static_cast<std::size_t>(y) * nx + x];
    // The partial sum is added as a whole. Adding each pixel straight to the total would round
    // differently and give other bits.
    expected += s;
  }
  EXPECT_EQ(bits(expected), bits(sums[0]));
}

// Rows 3 to 2 are an empty range. The block function returns 1.0, so a call to it by mistake would
// turn 42 into 43.
TEST(RowBlocks, ReductionOfNoRowsGivesTheInitialValue) {
  const double r = reduce_row_blocks<double>(
      3, 2, 8, 42.0, [](int, int) { return 1.0; }, [](double a, double b) { return a + b; });
  EXPECT_EQ(r, 42.0);
}

TEST(RowBlocks, ExceptionOfABlockReachesTheCaller) {
  for (int threads : thread_counts) {
    ScopedRowBlockThreads tc(threads);
    std::atomic<int> ran{0};
    EXPECT_THROW(for_row_blocks(0, 99, 1,
                                [&](int y0, int) {
                                  // Counted before the throw, so even the failing block is
                                  // included. How many other blocks still run after row 13 throws
                                  // depends on timing, hence only a lower bound is checked below.
                                  ++ran;
                                  if (y0 == 13) throw std::runtime_error("row 13");
                                }),
                 std::runtime_error)
        << threads << " threads";
    EXPECT_GE(ran.load(), 1);
    // The pool is usable again afterwards.
    std::atomic<int> rows{0};
    for_row_blocks(0, 99, 10, [&](int y0, int y1) { rows += y1 - y0 + 1; });
    EXPECT_EQ(rows.load(), 100) << threads << " threads";
  }
}

// A block that itself starts a blocked loop must not wait for ever on threads that are all busy
// with the outer loop. The 16 outer rows each cover 10 cells, which gives 160.
TEST(RowBlocks, NestedAndConcurrentCallsComplete) {
  ScopedRowBlockThreads tc(4);
  std::atomic<int> cells{0};
  for_row_blocks(0, 15, 2, [&](int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      for_row_blocks(0, 9, 3, [&](int x0, int x1) { cells += x1 - x0 + 1; });
  });
  EXPECT_EQ(cells.load(), 160);

  std::atomic<long long> total{0};
  // Two callers use the same service at the same time, each with 50 calls over 100 rows, so the
  // total is 10000. A call that returned before its own rows were done, or took rows of the other
  // caller, would show in the count.
  auto many = [&] {
    for (int r = 0; r < 50; ++r)
      for_row_blocks(0, 99, 5, [&](int y0, int y1) { total += y1 - y0 + 1; });
  };
  std::thread a(many), b(many);
  a.join();
  b.join();
  EXPECT_EQ(total.load(), 2 * 50 * 100);
}

TEST(RowBlocks, ThreadSetting) {
  {
    ScopedRowBlockThreads tc(3);
    EXPECT_EQ(row_block_threads(), 3);
  }
  EXPECT_GE(row_block_threads(), 1);
  // A request far above any useful number is cut to 256 at most.
  set_row_block_threads(100000);
  EXPECT_LE(row_block_threads(), 256);
  set_row_block_threads(0);
}

// The first `n` cores of the process's CPU set; fewer if it has fewer.
cpu_set_t first_cores(int n) {
  cpu_set_t now, some;
  CPU_ZERO(&now);
  CPU_ZERO(&some);
  sched_getaffinity(0, sizeof now, &now);
  // The allowed cores need not start at 0 or follow each other: with cores 2, 5 and 7 allowed and
  // n = 2 the result holds 2 and 5.
  for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < n; ++c)
    if (CPU_ISSET(c, &now)) {
      CPU_SET(c, &some);
      ++taken;
    }
  return some;
}

// The default follows the cores the process may run on, not the machine's;
// the override still holds. Each case in a fresh process, since the default
// is taken once.
TEST(RowBlocks, DefaultThreadsFollowTheCpuAffinity) {
  struct Row {
    const char* name;
    int cores;
    const char* setting;  // VENSO_THREADS, or none
    int expected;
  };
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  const int available = CPU_COUNT(&all);
  // On a machine with one usable core the second case can only expect one thread.
  const int two = std::min(2, available);
  const Row rows[] = {
      {"one core", 1, nullptr, 1},
      {"two cores", 2, nullptr, two},
      {"setting above the cores", 1, "3", 3},
  };
  // This style starts the test program anew for each child. A plain fork would copy a default that
  // an earlier test had already made the parent take.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The child hands its thread count back as its exit code. Code 100 stands for a failed
    // affinity call and equals none of the expected counts, so the two cannot be confused.
    EXPECT_EXIT(
        {
          const cpu_set_t some = first_cores(row.cores);
          if (sched_setaffinity(0, sizeof some, &some) != 0) std::_Exit(100);
          if (row.setting != nullptr)
            setenv("VENSO_THREADS", row.setting, 1);
          else
            unsetenv("VENSO_THREADS");
          std::_Exit(row_block_threads());
        },
        testing::ExitedWithCode(row.expected), "");
  }
}

// 65536 bytes hold 64 rows of 1024 bytes. A row of 1048576 bytes is larger than the block, where
// the division gives 0 and the result must still be 1. A row size of zero must not lead to a
// division by zero.
TEST(RowBlocks, RowsPerBlockFromRowBytes) {
  EXPECT_EQ(row_block_rows(1024, 64 * 1024), 64);
  EXPECT_EQ(row_block_rows(1 << 20, 64 * 1024), 1);
  EXPECT_GE(row_block_rows(0), 1);
}

}  // namespace
