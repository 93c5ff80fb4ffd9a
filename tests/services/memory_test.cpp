#include "services/memory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <cstdint>
#include <thread>
#include <utility>

#include "services/status.h"
#include "tests/support/scoped_env.h"

namespace {

TEST(Memory, SizesBelowOneAndRefusedAllocations) {
  struct Case {
    const char* name;
    std::int64_t bytes;
    int expected;
  } cases[] = {{"zero", 0, 10017},
               {"negative", -5, 10017},
               {"beyond any memory", std::int64_t{1} << 62, 11002}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    st_def_system(status);
    int marker = 0;
    void* address = &marker;
    io_malloc(c.bytes, address, status);
    EXPECT_EQ(status, c.expected);
    EXPECT_EQ(address, &marker);
    EXPECT_EQ(st_inq_position().substr(0, 25), "Subroutine IO_MALLOC V0.1");
  }
}

TEST(Memory, BadStatusAllocatesNothing) {
  int status = st_good_value;
  st_def_system(status);
  st_save("Subroutine FIRST V0.1");
  status = 20005;
  void* address = nullptr;
  io_malloc(16, address, status);
  EXPECT_EQ(address, nullptr);
  EXPECT_EQ(st_inq_position().substr(0, 21), "Subroutine FIRST V0.1");
}

TEST(Memory, AllocateUseRelease) {
  int status = st_good_value;
  float* block = nullptr;
  io_malloc(1000 * sizeof(float), block, status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_NE(block, nullptr);
  block[999] = 1.0f;
  io_free(block, status);
  EXPECT_EQ(status, st_good_value);
}

TEST(Memory, ZeroedBlocksAndTheirRefusals) {
  int status = st_good_value;
  st_def_system(status);
  // Large enough to come fresh from the system, and a small one that may be
  // a reused block of the heap: both read as zeros.
  for (const std::int64_t bytes : {std::int64_t{64} << 20, std::int64_t{48}}) {
    float* block = nullptr;
    io_malloc(bytes, block, status);
    ASSERT_EQ(status, st_good_value);
    for (std::int64_t i = 0; i < bytes / 4; i += 997) block[i] = 7.0f;
    io_free(block, status);
    block = nullptr;
    io_calloc(bytes, block, status);
    ASSERT_EQ(status, st_good_value);
    ASSERT_NE(block, nullptr);
    std::int64_t nonzero = 0;
    for (std::int64_t i = 0; i < bytes / 4; ++i) nonzero += block[i] != 0.0f;
    EXPECT_EQ(nonzero, 0) << bytes << " bytes";
    io_free(block, status);
  }
  const std::pair<std::int64_t, int> refusals[] = {{0, 10017}, {std::int64_t{1} << 62, 11002}};
  for (const auto& [bytes, expected] : refusals) {
    status = st_good_value;
    int marker = 0;
    void* address = &marker;
    io_calloc(bytes, address, status);
    EXPECT_EQ(status, expected) << bytes;
    EXPECT_EQ(address, &marker);
    EXPECT_EQ(st_inq_position().substr(0, 25), "Subroutine IO_CALLOC V0.1");
  }
}

TEST(Memory, CommandResultAndChildTimes) {
  int status = st_good_value;
  float elapsed0 = 0, cpu0 = 0, elapsed1 = 0, cpu1 = 0;
  io_times(elapsed0, cpu0, status);
  int result = 0;
  io_system("exit 3", result, status);
  EXPECT_NE(result, 0);
  io_system("this-command-does-not-exist-venso 2>/dev/null", result, status);
  EXPECT_NE(result, 0);
  EXPECT_EQ(status, st_good_value);
  // A child that burns CPU is counted once it has finished.
  io_system("i=0; while [ $i -lt 200000 ]; do i=$((i+1)); done", result, status);
  io_times(elapsed1, cpu1, status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_GT(cpu1, cpu0);
  EXPECT_GE(elapsed1, elapsed0);
}

// A quarter of a second must show as such: the elapsed figure keeps
// hundredths however long the machine has been up.
TEST(Memory, ElapsedTimeResolvesFractionsOfASecond) {
  int status = st_good_value;
  float elapsed0 = 0, cpu0 = 0, elapsed1 = 0, cpu1 = 0;
  io_times(elapsed0, cpu0, status);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  io_times(elapsed1, cpu1, status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_GE(elapsed1 - elapsed0, 0.24f);
  EXPECT_LT(elapsed1 - elapsed0, 60.0f);
}

// VENSO_WAIT_SCALE shortens io_sleep: a factor in 0..1 is taken, anything
// else leaves the wait whole. The real wait is measured only at the scaled
// road (a few milliseconds), never the one-second one.
TEST(Memory, WaitScaleFromTheEnvironment) {
  struct Case {
    const char* name;
    const char* value;  // nullptr: unset
    float scale;
  };
  const Case cases[] = {
      {"unset", nullptr, 1.0f},   {"zero", "0", 0.0f},        {"tenth", "0.1", 0.1f},
      {"one", "1", 1.0f},         {"above one", "1.5", 1.0f}, {"negative", "-0.5", 1.0f},
      {"not a number", "x", 1.0f}, {"trailing text", "0.1s", 1.0f}, {"nan", "nan", 1.0f},
  };
  for (const Case& c : cases) {
    const ScopedEnv scale("VENSO_WAIT_SCALE", c.value);
    EXPECT_FLOAT_EQ(io_wait_scale(), c.scale) << c.name;
    EXPECT_FLOAT_EQ(io_wait_seconds(2.0f), 2.0f * c.scale) << c.name;
  }
  const ScopedEnv scale("VENSO_WAIT_SCALE", "0.002");
  int status = st_good_value;
  float elapsed0 = 0, cpu0 = 0, elapsed1 = 0, cpu1 = 0;
  io_times(elapsed0, cpu0, status);
  io_sleep(3.0f, status);
  io_times(elapsed1, cpu1, status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_LT(elapsed1 - elapsed0, 0.5f);
}

}  // namespace
