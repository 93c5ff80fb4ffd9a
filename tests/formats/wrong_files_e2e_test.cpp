// Files that are not what the chosen format reads, through INPUT DATA: empty
// files, a TIFF offered to readers of formats without a mark of their own,
// and the round trip of the DENZO MAR output through the MAR input.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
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
    // The failed input stops the command stream.
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_EQ(find_in_order(r.out, {"WARNING: The file is empty", "File input failed",
                                     "The stream is stopped"}),
              3u)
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
    int exit_code = 1;  // a failed input stops the command stream
  };
  const std::string text = "# scan of the source\n\n1 10\n2 20\n3 30\n";
  const Case cases[] = {
      {"the offered format of a 1024 array", "-dim1024x1024", "\nt.tif\n",
       {"FILE FORMAT [PHOTOMETRICS CCD FORMAT]",
        "WARNING: The file is not a Photometrics CCD file (it looks like a TIFF file): image not "
        "input",
        "File input failed"}},
      {"the format named in the recipe (rebinning and region taken as offered)",
       "-dim1024x1024", "TIFF\nt.tif\n\n\n\n\n\n\n",
       {"INFO: Full image size =        20 *        12 pixels"}, 0},
      {"1-D free format", "-dim100x1", "1-D ASCII FREE FORMAT\nt.tif\n",
       {"WARNING: The file is not a text file of numbers (it looks like a TIFF file): no data "
        "input",
        "File input failed"}},
      {"1-D free format of text with a comment and a blank line", "-dim100x1",
       "1-D ASCII FREE FORMAT\ns.txt\n\n1\n0\n0\n1\n2\n",
       {"Sample of start of the input file:", "INFO:    3 X/Y coordinates per data-set have been "
                                              "found"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = {"-nogr", "-com", c.dims};
    run.files["t.tif"] = fixtures::tiny_tiff(20, 12);
    run.files["s.txt"] = text;
    run.input = "INPUT DATA\n" + c.answers + "INFORMATION\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    EXPECT_EQ(r.out.find("stored images"), std::string::npos) << r.out;
  }
}

// A TARVO file of little-endian reals whose pixel (x, y) holds x + 1000 y.
std::string ramp_kdf(int nx, int ny) {
  std::string h = "{\nImage = 1;\nByteOrder = LowByteFirst;\nDataType = FloatValue;\nDim_1 = " +
                  std::to_string(nx) + ";\nDim_2 = " + std::to_string(ny) + ";\n";
  h.resize(1022, ' ');
  h += "}\n";
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) {
      const float v = static_cast<float>(x + 1000 * y);
      std::uint32_t bits = 0;
      std::memcpy(&bits, &v, 4);
      std::string w(4, '\0');
      fixtures::put32(w, 0, bits, false);
      h += w;
    }
  return h;
}

TEST(WrongFilesEndToEnd, DenzoMarOutputReadsBackAsItWasWritten) {
  // Wide enough for the header row of the older layout; not square, so a
  // transposed read could not even keep the sizes.
  for (const char* big_endian : {"YES", "NO"}) {
    SCOPED_TRACE(big_endian);
    VensoRun run;
    run.args = {"-nogr", "-com", "-dim512x8"};
    run.files["ramp.kdf"] = ramp_kdf(512, 3);
    run.input = std::string("INPUT DATA\nKRIV DATA FORMAT\nramp.kdf\n1\n"
                            "OUTPUT DATA\nSPREAD SHEET\n\nbefore.spr\n"
                            "OUTPUT DATA\nDENZO MAR FORMAT\nramp.cor\n\n") +
                big_endian +
                "\n0\n65535\n"
                "INPUT DATA\nMAR RESEARCH FORMAT\nramp.cor\n"
                "OUTPUT DATA\nSPREAD SHEET\n\nafter.spr\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    ASSERT_TRUE(r.exists("before.spr")) << r.out;
    ASSERT_TRUE(r.exists("ramp.cor")) << r.out;
    EXPECT_EQ(r.file("ramp.cor").size(), 1024u + 512u * 3u * 2u);
    ASSERT_TRUE(r.exists("after.spr")) << r.out;
    EXPECT_NE(r.out.find("INFO: Image size =    512"), std::string::npos) << r.out;
    EXPECT_EQ(r.file("after.spr"), r.file("before.spr"));
  }
}

// Binary bytes given as 2-D text are refused in a line, before the size
// questions, not echoed value by value; with NUL bytes or without.
TEST(WrongFilesEndToEnd, BinaryBytesAreNoTwoDText) {
  for (bool with_nul : {true, false}) {
    SCOPED_TRACE(with_nul ? "with NUL bytes" : "without NUL bytes");
    std::string bytes(33000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<char>(with_nul ? (i * 37) % 256 : 1 + (i * 37) % 255);
    VensoRun run;
    run.args = {"-nogr", "-com", "-dim8x8"};
    run.files["b.dat"] = bytes;
    run.input = "INPUT DATA\n2-D ASCII FREE FORMAT\nb.dat\nINFORMATION\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    EXPECT_EQ(r.exit_code, 1) << r.out;  // the failed input stops the stream
    const std::size_t from = r.out.find("b.dat\n"), to = r.out.find("WARNING---WARNING", from);
    ASSERT_NE(to, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(from + 6, to - from - 6),
              "WARNING: The file is not a text file of numbers (it looks like a binary file): no "
              "data input\n")
        << r.out;
    EXPECT_EQ(r.out.find("Failed to convert"), std::string::npos);
  }
}

// A file without line ends is refused at its first line: reading stops at
// the longest line kept, however long the file (a sparse 4 GiB file, which
// read to its end would outlast the time allowed).
TEST(WrongFilesEndToEnd, AFileWithoutLineEndsIsRefusedAtItsFirstLine) {
  char pattern[] = "/tmp/venso_no_line_ends_XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string sparse = dir + "/no_line_ends.txt";
  { std::ofstream(sparse) << "x"; }
  std::filesystem::resize_file(sparse, std::uintmax_t{4} << 30);
  struct Case {
    const char* name;
    std::string input;
    const char* refusal;
    int exit_code;  // a failed image input or load stops the command stream
  };
  const Case cases[] = {
      {"LOAD GEOMETRY", "LOAD GEOMETRY\n" + sparse + "\n", "WARNING", 1},
      {"2-D ASCII FREE FORMAT", "INPUT DATA\n2-D ASCII FREE FORMAT\n" + sparse + "\n",
       "(it looks like a binary file)", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = {"-nogr", "-com", "-dim8x8"};
    run.input = c.input + "EXIT\nYES\n";
    run.timeout = std::chrono::seconds(20);
    const VensoResult r = run_venso(run);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
    EXPECT_NE(r.out.find(c.refusal), std::string::npos) << r.out;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
