// Files that are not what the chosen format reads, through INPUT DATA: empty
// files and a TIFF offered to readers of formats without a mark of their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "detector_fixtures.h"
#include "tests/e2e/harness.h"

namespace {

TEST(WrongFilesEndToEnd, EmptyFilesAreRefusedWithAWarning) {
  struct Case {
    const char* format;
    const char* file;
  };
  const Case cases[] = {{"TIFF", "empty.tif"}, {"IMAGEQUANT", "empty.gel"}, {"PDS FORMAT", "e.pds"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    VensoRun run;
    run.args = {"-nogr", "-com", "-dim8x8"};
    run.files[c.file] = "";
    run.input = std::string("INPUT DATA\n") + c.format + "\n" + c.file + "\nINFORMATION\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(find_in_order(r.out, {"WARNING: The file is empty", "File input failed"}), 2u)
        << r.out;
    EXPECT_EQ(r.out.find("RESET \"status\""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("STATUS:"), std::string::npos) << r.out;
  }
}

TEST(WrongFilesEndToEnd, ATiffIsNotTakenForAFormatWithoutAMark) {
  struct Case {
    const char* name;
    std::string dims;
    std::string answers;  // after INPUT DATA
    std::vector<std::string> expect;
  };
  const std::string text = "# scan of the source\n\n1 10\n2 20\n3 30\n";
  const Case cases[] = {
      {"the offered format of a 1024 array", "-dim1024x1024", "\nt.tif\n",
       {"FILE FORMAT [PHOTOMETRICS CCD FORMAT]",
        "WARNING: The file is not a Photometrics CCD file (it looks like a TIFF file): image not "
        "input",
        "File input failed"}},
      {"the format named in the recipe", "-dim1024x1024", "TIFF\nt.tif\n",
       {"INFO: Full image size =        20 *        12 pixels"}},
      {"1-D free format", "-dim100x1", "1-D ASCII FREE FORMAT\nt.tif\n",
       {"WARNING: The file is not a text file of numbers (it looks like a TIFF file): no data "
        "input",
        "File input failed"}},
      {"1-D free format of text with a comment and a blank line", "-dim100x1",
       "1-D ASCII FREE FORMAT\ns.txt\n\n1\n0\n0\n1\n2\n",
       {"Sample of start of the input file:", "INFO:    3 X/Y coordinates per data-set have been "
                                              "found"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = {"-nogr", "-com", c.dims};
    run.files["t.tif"] = fixtures::tiny_tiff(20, 12);
    run.files["s.txt"] = text;
    run.input = "INPUT DATA\n" + c.answers + "INFORMATION\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    EXPECT_EQ(r.out.find("stored images"), std::string::npos) << r.out;
  }
}

}  // namespace
