// TIFF, ImageQuant, MAR and compressed diffraction data through the keyboard
// commands of the program: INPUT DATA reads a generated file, OUTPUT DATA
// writes it on as 4-byte real TIFF, which tifffile reads back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "image_plate_fixtures.h"
#include "tests/e2e/harness.h"

namespace {

// The values of a TIFF file as tifffile reads them, file row 0 first.
std::string tifffile_values(const std::string& path) {
  ScratchDir dir;
  // The shape comes first, as (rows, columns), then the values with six significant digits. The
  // path stands between single quotes in the script, so it must not contain one.
  write_bytes(dir.file("r.py"), "import tifffile\na = tifffile.imread('" + path +
                                    "')\nprint(a.shape, ' '.join('%.6g' % v for v in a.ravel()))\n");
  const std::string out = dir.file("out");
  // Error output goes to the same file, so a Python failure shows up in the text that the tests
  // compare and print.
  std::system(("/usr/bin/python3 " + dir.file("r.py") + " > " + out + " 2>&1").c_str());
  return read_bytes(out);
}

// A 6 x 4 16-bit TIFF written by tifffile: row r (from the top), column c
// holds 100 r + c.
std::string tifffile_fixture() {
  ScratchDir dir;
  const std::string path = dir.file("f.tif");
  // The type '>u2' is big-endian unsigned 16-bit, and the largest value is 305.
  write_bytes(dir.file("w.py"), "import numpy, tifffile\nr, c = numpy.mgrid[0:4, 0:6]\n"
                                "tifffile.imwrite('" + path +
                                    "', (100 * r + c).astype('>u2'), photometric='minisblack')\n");
  std::system(("/usr/bin/python3 " + dir.file("w.py")).c_str());
  return read_bytes(path);
}

// The command, the format, the file name and the number type, in the order the program asks for
// them. It is appended after the answers of a read.
const std::string write_reals = "OUTPUT DATA\nTIFF INTEGERS\nout.tif\n4 BYTE FLOATING POINT REALS\n";
const std::string leave = "EXIT\nYES\n";

TEST(ImageFormatsEndToEnd, TiffReadWithRebinningAndWrittenOn) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x8"};
  run.files["f.tif"] = tifffile_fixture();
  // X re-binning 2, the whole image.
  run.input = "INPUT DATA\nTIFF\nf.tif\n2\n1\n\n\n\n\n" + write_reals + leave;
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"INFO: Full image size =         6 *         4 pixels",
                                  "RIGHT-HAND PIXEL OF IMAGE REGION (Range: 1 to 16) [6]",
                                  "Main menu: ENTER COMMAND [IMAGE]"}),
            3u)
      << r.out;
  ASSERT_TRUE(r.exists("out.tif")) << r.out;
  // Re-binning adds the pixels of a pair: 0 + 1 = 1, 2 + 3 = 5, 4 + 5 = 9 in the top row, and 100
  // + 101 = 201 in the next. Y is not binned, so four rows remain.
  EXPECT_EQ(tifffile_values(r.path("out.tif")),
            "(4, 3) 1 5 9 201 205 209 401 405 409 601 605 609\n");
}

TEST(ImageFormatsEndToEnd, ImageQuantIsMirroredAndLinearised) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x8"};
  run.files["f.tif"] = tifffile_fixture();
  run.input = "INPUT DATA\nIMAGEQUANT\nf.tif\n\n\n\n\n\n\n" + write_reals + leave;
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // Row 0: 5 4 3 2 1 0 squared over 21471.
  const std::string values = tifffile_values(r.path("out.tif"));
  // The row starts with its last pixel, 5, as 25 / 21471 = 0.00116436. Searching backwards from
  // position 0 makes this a test of the beginning only, and the final blank ensures that the last
  // 0 is a whole number.
  EXPECT_EQ(values.rfind("(4, 6) 0.00116436 0.000745191 0.00041917 0.000186298 4.65744e-05 0 ", 0), 0u)
      << values;
}

// What tifffile reads back: the file's rows in their order, the overflow
// pixel (address 1) in place.
std::string read_back(std::vector<int> pixels, int x, int y) {
  // Address 1 is index 0. The value is beyond 16 bits, so it can only come from the overflow list,
  // and its six digits are the most that '%.6g' prints without an exponent.
  pixels[0] = 123456;
  std::string text = "(" + std::to_string(y) + ", " + std::to_string(x) + ")";
  for (int v : pixels) text += " " + std::to_string(v);
  return text + "\n";
}

TEST(ImageFormatsEndToEnd, Mar345AndOldMarReadTheRightWayUp) {
  const std::vector<int> plate = plate_pixels(40, 6, 21), old = plate_pixels(64, 6, 22);
  struct Case {
    const char* name;
    std::string format, file, expected;
  } cases[] = {
      {"mar345 of the other byte order", "MAR RESEARCH FORMAT",
       mar345_file(plate, 40, 6, {{1, 123456}}, true), read_back(plate, 40, 6)},
      {"old packed layout", "MAR-PCK FORMAT", old_mar_file(old, 64, 6, {{1, 123456}}, true, true),
       read_back(old, 64, 6)},
  };
  for (const Case& c : cases) {
    VensoRun run;
    // The arrays exceed both images, 40 x 6 and 64 x 6, so nothing is cut and whole files can be
    // compared.
    run.args = {"-nogr", "-dim100x10"};
    run.files["image"] = c.file;
    run.input = "INPUT DATA\n" + c.format + "\nimage\n" + write_reals + leave;
    VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("Number of overloaded pixels =        1"), std::string::npos) << r.out;
    // The file's first row is the top row of the image, and tifffile also gives the top row first,
    // so the expected text keeps the file's order.
    EXPECT_EQ(tifffile_values(r.path("out.tif")), c.expected) << c.name;
  }
}

TEST(ImageFormatsEndToEnd, CompressedDiffractionDataRoundTripAndAFailedRead) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x8"};
  run.files["f.tif"] = tifffile_fixture();
  // The complete 63-byte header is followed by one byte of the 4-byte start value.
  run.files["bad.cdd"] = "CDD V01.00A X NUMBER =       6; Y NUMBER =       4; DATA (C1) =\x01";
  // The TIFF is written before bad.cdd is read, so out.tif holds the data that went through f.cdd
  // and the failed read comes last.
  run.input = "INPUT DATA\nTIFF\nf.tif\n\n\n\n\n\n\n"
              "OUTPUT DATA\nCOMPRESSED DIFFRACTION DATA\nf.cdd\n"
              "INPUT DATA\nCOMPRESSED DIFFRACTION DATA\nf.cdd\n" + write_reals +
              "INPUT DATA\nCOMPRESSED DIFFRACTION DATA\nbad.cdd\n" + leave;
  VensoResult r = run_venso(run);
  // bad.cdd could not be read: status 2.
  ASSERT_EQ(r.exit_code, 2) << r.out;
  EXPECT_EQ(tifffile_values(r.path("out.tif")),
            "(4, 6) 0 1 2 3 4 5 100 101 102 103 104 105 200 201 202 203 204 205 300 301 302 303 "
            "304 305\n");
  // The default in brackets, f.cdd, is the name used by the read before.
  EXPECT_EQ(find_in_order(r.out, {"INFO: Size of image =        6 times        4 pixels",
                                  "DATA FILE NAME [f.cdd]:bad.cdd",
                                  "WARNING: The file header gives no start value"}),
            3u)
      << r.out;
}

}  // namespace
