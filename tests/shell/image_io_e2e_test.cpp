// The keyboard image input and output through the program: a file written by
// OUTPUT DATA reads back with INPUT DATA and writes out again unchanged.
#include <gtest/gtest.h>

#include "tests/e2e/harness.h"

namespace {

constexpr std::size_t fff_record = 512;

// The record holding an item (its name record), or npos.
std::size_t item_record(const std::string& file, const std::string& item) {
  for (std::size_t at = 0; at + fff_record <= file.size(); at += fff_record)
    if (file.compare(at, item.size() + 2, "\\" + item + ":") == 0) return at / fff_record;
  return std::string::npos;
}

TEST(ImageInputOutput, OwnFormatRoundTripThroughTheCommands) {
  VensoRun first;
  first.args = {"-nogr", "-dim8x4", "-data"};
  first.input = "TITLE\nmy title\nOUTPUT DATA\n\nout.vso\nEXIT\nYES\n";
  VensoResult w = run_venso(first);
  ASSERT_EQ(w.exit_code, 0) << w.out;
  ASSERT_TRUE(w.exists("out.vso")) << w.out;
  const std::string written = w.file("out.vso");
  ASSERT_EQ(written.size() % fff_record, 0u);
  EXPECT_NE(written.find("my title"), std::string::npos);

  VensoRun second;
  second.args = {"-nogr", "-dim8x4"};
  second.files["out.vso"] = written;
  second.input = "INPUT DATA\n\nout.vso\nOUTPUT DATA\n\nback.vso\nEXIT\nYES\n";
  VensoResult r = run_venso(second);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"INPUT FILE NAME", "out.vso",
                                   "Main menu: ENTER COMMAND [IMAGE]:"}),
            3u)
      << r.out;
  ASSERT_TRUE(r.exists("back.vso")) << r.out;
  const std::string back = r.file("back.vso");
  ASSERT_EQ(back.size(), written.size());
  // Every record is the same but the overload value's, whose text is written
  // from the value read rather than the default text.
  const std::size_t overload = item_record(written, "overload_value");
  for (std::size_t rec = 0; rec < written.size() / fff_record; ++rec) {
    if (rec == overload) continue;
    EXPECT_EQ(written.compare(rec * fff_record, fff_record, back, rec * fff_record, fff_record), 0)
        << "record " << rec << " differs";
  }
  // The image input keys reach the defaults file.
  EXPECT_NE(r.file("~/.venso.def").find("X_PIXEL_SIZE\n"), std::string::npos);
}

TEST(ImageInputOutput, MissingFileLeavesTheDataUndefined) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x4"};
  run.input = "INPUT DATA\n\nno-such-file.vso\nADD\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  // The file named was not read: status 2.
  EXPECT_EQ(r.exit_code, 2) << r.out;
  EXPECT_FALSE(r.timed_out);
  // ADD then needs data: the no-data warning offers INPUT DATA again.
  EXPECT_EQ(find_in_order(r.out, {"WARNING: Error in opening file", "ADD",
                                   "WARNING: No data exists at the moment",
                                   "Main menu: ENTER COMMAND [INPUT DATA]:"}),
            4u)
      << r.out;
}

TEST(ImageInputOutput, AFileNameTooLongIsRefusedNotCut) {
  // 304 characters were written as the first 132, without ".vso".
  const std::string long_name = std::string(300, 'a') + ".vso";
  VensoRun run;
  run.args = {"-nogr", "-dim8x4", "-data"};
  run.input = "OUTPUT DATA\n\n" + long_name + "\nshort.vso\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"OUTPUT FILE NAME [venso.vso]:aaaa",
                                   "WARNING: Statement line longer than 132 characters",
                                   "WARNING: The answer is too long and has not been taken",
                                   "OUTPUT FILE NAME [venso.vso]:short.vso"}),
            4u)
      << r.out;
  EXPECT_TRUE(r.exists("short.vso"));
  EXPECT_FALSE(r.exists(std::string(132, 'a')));
}

}  // namespace
