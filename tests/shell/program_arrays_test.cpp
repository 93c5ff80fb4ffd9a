/*
 * Allocates the program's working arrays with vso_arrays, checks which pointers were set, and
 * frees them with vso_freearrays. Both calls work on the pointers and mask flag held in one Arrays
 * object, and status passes through them by reference. The memory and var choices given to release
 * must match those given to allocate.
 */
#include "shell/program_arrays.h"

#include <gtest/gtest.h>

#include "services/status.h"

namespace {

// All pointers start null and the flag false, so a non-null pointer after allocate was set by that
// call, and release can also follow an allocation that was refused.
struct Arrays {
  bool mask_allocated = false;
  float *data = nullptr, *x_axis = nullptr, *y_axis = nullptr, *variances = nullptr;
  bool* mask = nullptr;
  float *memory_data = nullptr, *memory_x_axis = nullptr, *memory_y_axis = nullptr;
  float *memory_variances = nullptr, *vectors = nullptr;

  void allocate(int x, int y, bool memory, bool var, int& status) {
    vso_arrays(x, y, 500, 50, memory, var, false, 0, mask_allocated, data, mask, x_axis, y_axis,
               variances, memory_data, memory_x_axis, memory_y_axis, memory_variances, vectors,
               status);
  }
  void release(bool memory, bool var, int& status) {
    vso_freearrays(memory, var, mask_allocated, false, 0, data, x_axis, y_axis, variances, mask,
                   memory_data, memory_x_axis, memory_y_axis, memory_variances, vectors, status);
  }
};

TEST(ProgramArrays, AllocatesWhatIsAskedAndClearsTheMask) {
  struct Case {
    const char* name;
    bool memory, var;
  } cases[] = {{"all", true, true},
               {"no memory, variances", false, true},
               {"memory, no variances", true, false},
               {"neither", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    Arrays a;
    a.allocate(3, 2, c.memory, c.var, status);
    ASSERT_EQ(status, st_good_value);
    EXPECT_TRUE(a.mask_allocated);
    ASSERT_NE(a.data, nullptr);
    ASSERT_NE(a.mask, nullptr);
    ASSERT_NE(a.vectors, nullptr);
    // The 3 by 2 request gives six mask elements, indices 0 to 5.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(a.mask[i]);
    EXPECT_EQ(a.memory_data != nullptr, c.memory);
    EXPECT_EQ(a.memory_x_axis != nullptr, c.memory);
    EXPECT_EQ(a.variances != nullptr, c.var);
    // Memory variances need both choices: memory without variances leaves this pointer null.
    EXPECT_EQ(a.memory_variances != nullptr, c.memory && c.var);
    a.release(c.memory, c.var, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.vectors, nullptr);
  }
}

// X and Y have separate codes, 110001 and 110002. The third case passes those checks, but its
// 10^12 elements do not fit a 32-bit count and end in 11002.
TEST(ProgramArrays, BadDimensionsAndImpossibleSizesAreRefused) {
  struct Case {
    const char* name;
    int x, y, expected;
  } cases[] = {{"x below 1", 0, 5, 110001},
               {"y below 1", 5, -1, 110002},
               {"byte count beyond any memory", 1000000, 1000000, 11002}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    st_def_system(status);
    Arrays a;
    a.allocate(c.x, c.y, true, true, status);
    EXPECT_EQ(status, c.expected);
    // Nothing left pointing at freed or foreign memory; the blocks that were
    // taken before the failure are still released safely.
    st_def_system(status);
    a.release(true, true, status);
    EXPECT_EQ(a.data, nullptr);
  }
}

// 1 by 1 is the smallest size the dimension checks let through, so index 0 is the whole mask.
TEST(ProgramArrays, OneByOneMaskIsOneFalseByte) {
  int status = st_good_value;
  Arrays a;
  a.allocate(1, 1, false, false, status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_FALSE(a.mask[0]);
  a.release(false, false, status);
}

}  // namespace
