// What a command leaves of the current data and the memory when it produced
// nothing: a stand-in, a failed input and a cancelled one.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/harness.h"

namespace {

// An 8 x 4 file with a title of its own, written by the program.
std::string first_file() {
  VensoRun run;
  run.args = {"-nogr", "-dim8x4", "-data"};
  run.input = "TITLE\nfirst file\nOUTPUT DATA\n\nfirst.vso\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  return r.exists("first.vso") ? r.file("first.vso") : std::string();
}

// Reads first.vso, goes through `between`, then writes the current data to
// back.vso; returns back.vso, empty when it was not written.
std::string read_then_write(const std::string& first, const std::string& between,
                            std::string* out = nullptr, int exit_code = 0) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x4"};
  run.files["first.vso"] = first;
  run.input = "INPUT DATA\n\nfirst.vso\n" + between + "OUTPUT DATA\n\nback.vso\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  EXPECT_EQ(r.exit_code, exit_code) << r.out;
  EXPECT_FALSE(r.timed_out);
  if (out != nullptr) *out = r.out;
  return r.exists("back.vso") ? r.file("back.vso") : std::string();
}

TEST(DataSetBookkeeping, InputThatFailsOrIsCancelledKeepsTheData) {
  const std::string first = first_file();
  ASSERT_FALSE(first.empty());
  const std::string reference = read_then_write(first, "");
  ASSERT_FALSE(reference.empty());
  ASSERT_NE(reference.find("first file"), std::string::npos);

  struct Case {
    const char* name;
    std::string between;  // typed after the first file was read
    int exit_code = 0;    // 2 when a file named was not read
  };
  // An escape leaves the status set: the loop's reset question is answered.
  const Case cases[] = {
      {"file that cannot be opened", "INPUT DATA\n\nno-such-file.vso\n", 2},
      {"escape at the format menu", "INPUT DATA\n\\\\\nYES\n"},
      {"escape at the file name prompt", "INPUT DATA\n\n\\\\\nYES\n"},
      {"a removed format chosen in the format menu", "INPUT DATA\nPMC FORMAT\n"},
      {"HELP, then an escape at the menu asked again", "INPUT DATA\nHELP\n\\\\\nYES\n"},
      {"no values typed at USER INTENSITIES", "INPUT DATA\nUSER INTENSITIES\n\\\\\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    const std::string back = read_then_write(first, c.between, &out, c.exit_code);
    EXPECT_NE(out.find("OUTPUT FILE NAME"), std::string::npos) << out;
    EXPECT_EQ(out.find("No data exists"), std::string::npos) << out;
    EXPECT_TRUE(back == reference) << "back.vso differs from the first file's data\n" << out;
  }
}

// A failed read before the data was ever defined still leaves none.
TEST(DataSetBookkeeping, FailedFirstInputDefinesNothing) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x4"};
  run.input = "INPUT DATA\n\nno-such-file.vso\nOUTPUT DATA\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  // The file named was not read: status 2.
  EXPECT_EQ(r.exit_code, 2) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"no-such-file.vso", "OUTPUT DATA",
                                  "WARNING: No data exists at the moment"}),
            3u)
      << r.out;
}

// PREDICTOR cancelled at its question produces nothing: the memory stays
// empty, so after EXCHANGE there is no data to write (rather than the
// memory's uninitialised values).
TEST(DataSetBookkeeping, StandInLeavesTheMemoryUndefined) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x4", "-data"};
  run.input = "PREDICTOR\n\\\\\nADD\nEXCHANGE\nOUTPUT DATA\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(
      find_in_order(r.out, {"PREDICTOR ALGORITHM TO APPLY", "ADD", "STORE",
                            "EXCHANGE", "OUTPUT DATA", "WARNING: No data exists at the moment"}),
      6u)
      << r.out;
  EXPECT_EQ(r.out.find("OUTPUT FILE NAME"), std::string::npos) << r.out;
}

}  // namespace
