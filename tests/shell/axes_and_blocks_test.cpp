/*
 * Drives two interactive commands through piped input: one fills the axes from a start and an
 * increment, the other copies a block between the current data and an internal memory. The run
 * helpers own the arrays, point a data set at them, call the command and then print the status and
 * the arrays, so one captured text covers both dialogue and result. An empty input line takes the
 * offered default. The internal memories are global, so a BlockRun enters its own there and resets
 * the count when it goes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "services/status.h"
#include "shell/axes_scales.h"
#include "shell/block_copy.h"
#include "shell/internal_memory.h"
#include "tests/support/piped_stdin.h"

namespace {

std::string status_text(int status) {
  if (status == st_good_value) return "good";
  if (status == st_escape_value) return "escape";
  return std::to_string(status);
}

// Each value gets a leading blank and the %g form, so 100.0 appears as " 100" and 0.5 as " 0.5";
// the expected strings rely on exactly this.
std::string values_text(const std::vector<float>& v) {
  std::string text;
  for (float x : v) {
    char one[32];
    std::snprintf(one, sizeof one, " %g", static_cast<double>(x));
    text += one;
  }
  return text;
}

// Only 4 of 5 columns and 2 of 3 rows are defined. The values 99 and 77 lie behind them and must
// survive each command. The vectors must be as long as xmaxdat and ymaxdat say, because the
// command gets plain pointers.
struct AxesRun {
  int xmaxdat = 5, ymaxdat = 3, xnumdat = 4, ynumdat = 2;
  int xendelm = 4, yendelm = 2;
  std::vector<float> x_axis = {10, 12, 14, 16, 99};
  std::vector<float> y_axis = {5, 6, 77};

  // Runs the command on the input; returns what it wrote, the status and
  // both axes on the last lines.
  std::string operator()(const std::string& input) {
    return with_piped_stdin(input, [this] {
      int status = st_good_value;
      st_def_system(status);
      VsoDataSet current, memory;
      current.xmaxdat = xmaxdat, current.ymaxdat = ymaxdat;
      current.xnumdat = xnumdat, current.ynumdat = ynumdat;
      current.xendelm = xendelm, current.yendelm = yendelm;
      current.x_axis = x_axis.data();
      current.y_axis = y_axis.data();
      vso_axesscales(false, current, memory, status);
      std::printf("[status %s]\n[x%s]\n[y%s]\n", status_text(status).c_str(),
                  values_text(x_axis).c_str(), values_text(y_axis).c_str());
    });
  }
};

// The four answers are the x start, x increment, y start and y increment. The start 0.5 with
// increment 1.0 gives 0.5 to 3.5 over the four defined columns. In the escape case both x answers
// are already given, yet the x axis stays as it was, so nothing may be stored before the last
// answer.
TEST(AxesScales, StartsAndIncrements) {
  const struct {
    const char* name;
    int ynumdat;
    std::string input;
    std::vector<std::string> expect;
  } cases[] = {
      {"pixel centres",
       2,
       "0.5\n1.0\n0.5\n1.0\n",
       {"[status good]", "[x 0.5 1.5 2.5 3.5 99]", "[y 0.5 1.5 77]"}},
      {"the defaults keep the axes", 2, "\n\n\n\n", {"[x 10 12 14 16 99]", "[y 5 6 77]"}},
      {"a falling axis", 2, "3\n-1\n\n\n", {"[x 3 2 1 0 99]"}},
      {"one row offers the increment 1.0",
       1,
       "\n\n\n\n",
       {"Y-AXIS ELEMENT INCREMENT [1.000000]", "[y 5 8 77]"}},
      {"an escape changes nothing",
       2,
       "7\n2\n\\\\\n",
       {"[status escape]", "[x 10 12 14 16 99]", "[y 5 6 77]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxesRun run;
    run.ynumdat = c.ynumdat;
    if (c.ynumdat == 1) run.y_axis = {5, 8, 77};  // two rows would offer 3
    const std::string out = run(c.input);
    for (const std::string& text : c.expect)
      EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
  }
}

// The input is empty because the region has to be checked before the first question. Column 6
// exceeds the array size 5 and row 4 the size 3, and each direction has its own status.
TEST(AxesScales, RegionBeyondTheArrayIsRefusedWithoutAPrompt) {
  AxesRun x_beyond;
  x_beyond.xendelm = 6;
  std::string out = x_beyond("");
  EXPECT_NE(out.find("[status 110005]"), std::string::npos) << out;
  EXPECT_EQ(out.find("1ST X-AXIS"), std::string::npos);
  AxesRun y_beyond;
  y_beyond.yendelm = 4;
  out = y_beyond("");
  EXPECT_NE(out.find("[status 110006]"), std::string::npos) << out;
}

// The current data (4 x 3 defined in arrays of 6 x 4) and internal memories.
struct BlockRun {
  static constexpr int xmaxdat = 6, ymaxdat = 4;
  int xnumdat = 4, ynumdat = 3;
  bool variances_exist = false;
  std::vector<float> data = std::vector<float>(xmaxdat * ymaxdat, 0.0f);
  std::vector<float> variances = std::vector<float>(xmaxdat * ymaxdat, 0.0f);
  std::vector<std::vector<float>> memories;
  std::vector<std::vector<float>> memory_variances;

  // Values tell where they came from: element (x, y) holds 100 + (y - 1) * 6 + (x - 1), so (2, 3)
  // is 113, and its variance is 400 higher. Memory values are negative and cannot be mistaken for
  // them.
  BlockRun() {
    for (int i = 0; i < xmaxdat * ymaxdat; ++i) {
      data[static_cast<std::size_t>(i)] = static_cast<float>(100 + i);
      variances[static_cast<std::size_t>(i)] = static_cast<float>(500 + i);
    }
  }
  // A memory saved from a region of nx x ny, its values -1, -2, ...
  void add_memory(int nx, int ny, bool with_variances, const std::string& title) {
    memories.emplace_back(static_cast<std::size_t>(nx * ny));
    for (int i = 0; i < nx * ny; ++i) memories.back()[static_cast<std::size_t>(i)] = -1.0f - i;
    memory_variances.emplace_back(static_cast<std::size_t>(nx * ny), -9.0f);
    const std::size_t n = memories.size() - 1;
    vso_internaldb.count = static_cast<int>(memories.size());
    // The global table holds raw pointers into these vectors. They stay valid when a later memory
    // makes the outer vector grow, because moving an inner vector keeps its buffer.
    vso_internaldb.values[n] = memories.back().data();
    // A null pointer marks a memory saved without variances. Its -9 values are still kept and
    // printed, to show that they did not change.
    vso_internaldb.variances[n] = with_variances ? memory_variances.back().data() : nullptr;
    // The ends are inclusive, so 2 to 1 + nx spans nx columns. The region starts at (2, 3) and not
    // at (1, 1), so code that mixed up source positions with positions in the memory would give
    // wrong results.
    vso_internaldb.xstrelm[n] = 2;
    vso_internaldb.xendelm[n] = 1 + nx;
    vso_internaldb.ystrelm[n] = 3;
    vso_internaldb.yendelm[n] = 2 + ny;
    vso_internalcdb[n] = title;
  }
  float at(int x, int y) const { return data[static_cast<std::size_t>((y - 1) * xmaxdat + x - 1)]; }

  std::string operator()(const std::string& input, int calls = 1) {
    return with_piped_stdin(input, [&] {
      int status = st_good_value;
      st_def_system(status);
      VsoDataSet current, memory;
      current.xmaxdat = xmaxdat, current.ymaxdat = ymaxdat;
      current.xnumdat = xnumdat, current.ynumdat = ynumdat;
      current.data = data.data();
      current.variances = variances.data();
      current.variances_exist = variances_exist;
      // Repeated calls read on from the same input with the same data set, which lets a test see
      // what one command leaves for the next.
      for (int i = 0; i < calls; ++i) vso_blockcopy(false, current, memory, status);
      std::printf("[status %s]\n[data%s]\n[variances%s]\n", status_text(status).c_str(),
                  values_text(data).c_str(), values_text(variances).c_str());
      for (std::size_t m = 0; m < memories.size(); ++m)
        std::printf("[memory %zu%s |%s]\n", m + 1, values_text(memories[m]).c_str(),
                    values_text(memory_variances[m]).c_str());
    });
  }
  // Without this the table would still list pointers to vectors that are freed together with this
  // object.
  ~BlockRun() { vso_internaldb.count = 0; }
};

TEST(BlockCopy, NoMemoriesGiveTheTwoWarnings) {
  BlockRun run;
  const std::string out = run("");
  EXPECT_NE(out.find("WARNING: No internal memories are currently defined\n"
                     "         You can defined internal memories with the \"INTERNAL MEMORY\" "
                     "command\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("COPY FROM"), std::string::npos) << "nothing is asked";
}

// YES copies from the data into a memory, NO the other way. Then come the memory number, the
// block's x and y start, its x and y end, and the x and y output start. Rows of the data are 6
// long, so the 2 x 2 block is 100, 101, 106, 107.
TEST(BlockCopy, ListsTheMemoriesAndAcceptsOnlyTheirNumbers) {
  BlockRun run;
  run.add_memory(2, 2, false, "first memory");
  // Number 2 is refused, 1 taken; the block 1..2 x 1..2 into memory at 1, 1.
  const std::string out = run("YES\n2\n1\n1\n1\n2\n2\n1\n1\n");
  EXPECT_NE(out.find("INFO: There are currently  1 memories defined\n      1: first memory\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[memory 1 100 101 106 107 |"), std::string::npos) << out;
}

TEST(BlockCopy, WholeDataDoesNotFitASmallerMemory) {
  BlockRun run;
  run.add_memory(2, 2, false, "small");
  // The empty answers offer the whole defined data, 4 x 3, which cannot go into a 2 x 2 memory.
  // The copy is refused as a whole, not cut to what fits.
  const std::string out = run("YES\n1\n\n\n\n\n\n\n");
  EXPECT_NE(out.find("WARNING: The block extends beyond the end of the memory"), std::string::npos)
      << out;
  EXPECT_NE(out.find("[memory 1 -1 -2 -3 -4 |"), std::string::npos) << "nothing copied";
}

TEST(BlockCopy, SmallerBlockAtAnOutputStart) {
  BlockRun run;
  run.add_memory(3, 2, false, "three by two");
  // Data (2..3, 3..3) -> memory (2, 2).
  const std::string out = run("YES\n1\n2\n3\n3\n3\n2\n2\n");
  EXPECT_NE(out.find("[memory 1 -1 -2 -3 -4 113 114 |"), std::string::npos) << out;
}

TEST(BlockCopy, FromAMemoryStaysInsideTheDefinedData) {
  BlockRun run;
  run.add_memory(3, 2, false, "m");
  // The whole memory at data (3, 1) passes xnumdat = 4 though the array has 6 columns.
  std::string out = run("NO\n1\n\n\n\n\n3\n1\n");
  EXPECT_NE(out.find("WARNING: The block extends beyond the end of the current data array"),
            std::string::npos)
      << out;
  // At (2, 2) it fits: rows 2 and 3, columns 2 to 4.
  out = run("NO\n1\n\n\n\n\n2\n2\n");
  // Supplies the untouched starting data only, and since it adds no memory the global table still
  // belongs to run. Comparing the whole array also shows that the refused copy before changed
  // nothing.
  BlockRun expected;
  const float m[6] = {-1, -2, -3, -4, -5, -6};
  // Zero-based index of row 2 + j and column 2 + i; the data rows are 6 long, the memory rows 3.
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i)
      expected.data[static_cast<std::size_t>((1 + j) * BlockRun::xmaxdat + 1 + i)] = m[j * 3 + i];
  EXPECT_NE(out.find("[data" + values_text(expected.data) + "]"), std::string::npos) << out;
}

TEST(BlockCopy, OutputStartIsOfferedAgain) {
  BlockRun run;
  run.add_memory(4, 3, false, "m");
  // First call: block (1..1, 1..1) to (3, 2); second call: the same block,
  // the output start taken as offered.
  const std::string out = run("YES\n1\n1\n1\n1\n1\n3\n2\nYES\n1\n2\n1\n2\n1\n\n\n", 2);
  EXPECT_NE(out.find("OUTPUT X-START (Range: 1 to 4) [3]"), std::string::npos) << out;
  EXPECT_NE(out.find("[memory 1 -1 -2 -3 -4 -5 -6 101 -8 -9 -10 -11 -12 |"), std::string::npos)
      << out;
}

// Variances are copied only when the current data has them and the memory has room for them. The
// data set always gets a variance pointer here, so in the last case the flag alone must prevent
// the copy.
TEST(BlockCopy, VariancesOnlyWhereTheMemoryHasThem) {
  const struct {
    const char* name;
    bool variances_exist;
    bool memory_variances;
    const char* expected;
  } cases[] = {
      {"both hold variances", true, true, "[memory 1 100 101 106 107 | 500 501 506 507]"},
      {"the memory was saved without variances", true, false,
       "[memory 1 100 101 106 107 | -9 -9 -9 -9]"},
      {"no variance arrays", false, true, "[memory 1 100 101 106 107 | -9 -9 -9 -9]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BlockRun run;
    run.variances_exist = c.variances_exist;
    run.add_memory(2, 2, c.memory_variances, "m");
    const std::string out = run("YES\n1\n1\n1\n2\n2\n1\n1\n");
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
  }
}

}  // namespace
