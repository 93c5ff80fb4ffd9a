// The detector and 1-D formats through the program: INPUT DATA reads a
// generated file, OUTPUT DATA "ZELOPIN" writes one row of what was read, and
// the row's values show what the reader made of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detector_fixtures.h"
#include "tests/e2e/harness.h"

namespace {

// Runs the whole program on generated detector files and checks the numbers it writes back out. A
// table of E2eCase records goes through check_case, which puts the case's answers between an INPUT
// DATA and an OUTPUT DATA command, starts the program with run_venso and searches first the
// terminal text, then row.zel, for the expected pieces in order. The other tests fill a VensoRun
// themselves, because they need several commands, a macro or a header that breaks off. The answers
// form one input stream, so a case must answer exactly the questions its format asks before the
// next command can be understood.
struct E2eCase {
  const char* name;
  std::string dims;                           // "-dimWxH"
  std::map<std::string, std::string> files;
  std::string answers;                        // from INPUT DATA on
  int row;                                    // written by OUTPUT DATA
  std::vector<std::string> expect_out;        // in the terminal, in order
  std::vector<std::string> expect_row;        // point lines of the row, in order
};

// ASSERT leaves only this function, so after a case that fails early the caller's loop still runs
// the cases that follow.
void check_case(const E2eCase& c) {
  VensoRun run;
  run.args = {"-nogr", c.dims};
  run.files = c.files;
  // A case with one answer too few would have "OUTPUT DATA" taken as that answer. The YES after
  // the file name answers the question before the row number; the last YES confirms EXIT.
  run.input = "INPUT DATA\n" + c.answers + "OUTPUT DATA\nZELOPIN\nrow.zel\nYES\n" +
              std::to_string(c.row) + "\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.out;
  // The count of pieces found equals the list's size only if each was found after the one before
  // it. An empty list leaves the terminal text unchecked.
  EXPECT_EQ(find_in_order(r.out, c.expect_out), c.expect_out.size()) << c.name << "\n" << r.out;
  ASSERT_TRUE(r.exists("row.zel")) << c.name << "\n" << r.out;
  const std::string row = r.file("row.zel");
  EXPECT_EQ(find_in_order(row, c.expect_row), c.expect_row.size()) << c.name << "\n" << row;
}

std::vector<std::uint32_t> gas_frame() {
  // Pixel (x, y) of a 512 x 512 frame holds x + 1000 y.
  std::vector<std::uint32_t> f(512 * 512);
  // The remainder applies to the row term alone, so the largest value is 59000 + 512 = 59512 and
  // fits 16 bits. Row 2 starts 2001, 2002; row 60 gives 60000 % 60000 = 0 and holds 1 to 512.
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) f[static_cast<std::size_t>(y * 512 + x)] = (x + 1) + 1000 * (y + 1) % 60000;
  return f;
}

TEST(DetectorInputEndToEnd, ReadersThroughTheCommands) {
  const std::string gas_header = "-1\n58\n3\n16\n512\n512\n1\n";
  // Value i sits at position i, so row 10 of the 3-wide image holds 27, 28 and 29.
  std::vector<std::uint16_t> adsc_values(3 * 10);
  for (std::size_t i = 0; i < adsc_values.size(); ++i) adsc_values[i] = static_cast<std::uint16_t>(i);
  // Expected numbers follow from the stored ones. DIP-2000 negatives fit 32768 - 256 v: -1 gives
  // 33024 and -128 gives 65536. The R-AXIS word 0x8010 has its top bit set, so its low bits, 16,
  // are multiplied by the ratio 8 to give 128. Bruker index 0 is the first pixel of the top row,
  // so row 2 starts with 654321 in place of 4. The signed gas value 65535 reads as -1.
  const std::vector<E2eCase> cases = {
      {"gas detector without a header record", "-dim512x512",
       {{"run5", gas_header}, {"run5hm", fixtures::gas_memory(16, false, {gas_frame()}, true)}},
       "GAS\nrun5\n\n\n\n", 2,
       {"INFO: The file contains one image (frame) of    512 *    512 pixels.",
        "      Each pixel is stored using 16 bits.", "BINARY \"HM\" FILE HEADER [NO]",
        "PERFORM BYTE SWAPPING [YES]", "SIGNED DATA [NO]"},
       {" 5.0000000E-01  2.0010000E+03", " 1.5000000E+00  2.0020000E+03"}},
      {"gas detector with a header record", "-dim512x512",
       {{"run6", gas_header}, {"run6hm", fixtures::gas_memory(16, true, {gas_frame()}, true)}},
       "GAS\nrun6\n\n\n\n", 1, {"BINARY \"HM\" FILE HEADER [YES]"},
       {" 5.0000000E-01  1.0010000E+03"}},
      {"gas detector, signed 16-bit values in this machine's order", "-dim2x1",
       {{"run7", "-1\n58\n3\n16\n2\n1\n1\n"},
        {"run7hm", fixtures::gas_memory(16, false, {{65535, 2}}, false)}},
       "GAS\nrun7\n\nNO\nYES\n", 1, {"SIGNED DATA [NO]"},
       {"-1.0000000E+00", " 2.0000000E+00"}},
      {"DIP-2000 negative values", "-dim3x2",
       {{"d.ipf", fixtures::dip2000(2, {1000, -1, -128}, false)}}, "DIP\nd.ipf\nNO\n", 1,
       {"DATA FILE NAME [fetestn001.ipf]", "PERFORM BYTE SWAPPING [NO]"},
       {" 1.0000000E+03", " 3.3024000E+04", " 6.5536000E+04"}},
      {"DIP-2000 of the other byte order", "-dim3x2",
       {{"d.ipf", fixtures::dip2000(2, {1000, -1, -128}, true)}}, "DIP\nd.ipf\nYES\n", 1, {},
       {" 1.0000000E+03", " 3.3024000E+04", " 6.5536000E+04"}},
      {"R-AXIS compressed value", "-dim2x1",
       {{"r.osc", fixtures::raxis(2, 1, 1024, 8.0f, {0x8010, 7}, true)}}, "RIGAKU\nr.osc\n", 1,
       {"RAXIS DETECTOR DATA FILE NAME"}, {" 1.2800000E+02", " 7.0000000E+00"}},
      {"Bruker overflow of index 0 in the top row", "-dim3x2",
       {{"f.sfrm", fixtures::bruker(3, 2, 2, {1, 2, 3, 4, 5, 6}, {{654321, 0}})}},
       "BRUKER\nf.sfrm\n", 2, {"\"BRUKER\" AREA DETECTOR DATA FILE NAME"},
       {" 6.5432100E+05", " 5.0000000E+00"}},
      {"ADSC big-endian", "-dim3x10",
       {{"a.img", fixtures::adsc(3, 10, true, adsc_values)}}, "ADSC\na.img\n", 10,
       {"ADSC DETECTOR DATA FILE NAME"}, {" 2.7000000E+01", " 2.9000000E+01"}},
      {"BAS-2000 with its pixel file", "-dim2x1",
       {{"scan.inf", fixtures::bas_inf("50", "50", 16, 2, 1, 4000, "5")},
        {"scan.IMG", fixtures::u16s({32768, 32768}, true)}},
       "FUJI\nscan.inf\n", 1, {"INFO: Full image size =         2 *         1 pixels",
                                "INFO: Inputting data from file", "INFO: Linearising data"},
       {" 1.0000000E+02"}},
      {"Princeton", "-dim2x2",
       {{"p.spe", fixtures::princeton(2, 2, 3, 1, {{1, 2, 3, 4}})}}, "PRINCETON\np.spe\n", 2,
       {"INFO: Size of image =     2 *     2", "INFO: Number of stored images =     1"},
       {" 3.0000000E+00", " 4.0000000E+00"}},
      {"Photometrics", "-dim2x2",
       {{"c.pmi", fixtures::photometrics(2, 2, 180, 1, {{1, 2, 3, 4}})}}, "PHOTOMETRICS\nc.pmi\n",
       1, {}, {" 1.0000000E+00", " 2.0000000E+00"}},
      {"Hamamatsu", "-dim2x2",
       {{"h.img", fixtures::hamamatsu(2, 2, true, 36, 2, {1, 2, 3, 4})}}, "HAMAMATSU\nh.img\n", 1,
       {"INFO: Image X-offset =     3"}, {" 1.0000000E+00", " 2.0000000E+00"}},
  };
  for (const E2eCase& c : cases) check_case(c);
}

TEST(DetectorInputEndToEnd, ZelopinRowsInTurnAndPixelSizesKept) {
  std::vector<std::uint16_t> values(3 * 10);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint16_t>(i);
  VensoRun run;
  run.args = {"-nogr", "-dim3x10"};
  run.files["a.img"] = fixtures::adsc(3, 10, true, values);
  // Three text lines and the number of points come before the pairs; the X values 10, 20 and 30
  // give the step of 10.
  run.files["in.zel"] = "scan\n2-theta\nIntensity\n3\n10 1\n20 2\n30 3\n";
  // Two outputs with the defaults write rows 1 and 2; then a ZELOPIN input,
  // whose X step (10) must not become the pixel size.
  run.input = "INPUT DATA\nADSC\na.img\n"
              "OUTPUT DATA\nZELOPIN\nfirst.zel\n\n\n"
              "OUTPUT DATA\nZELOPIN\nsecond.zel\n\n\n"
              "INPUT DATA\nZELOPIN\nin.zel\n"
              "EXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // Row 1 starts with value 0 and row 2 with value 3, since each row is three pixels wide; both X
  // values are the centre of the first pixel, 0.5.
  EXPECT_NE(r.file("first.zel").find(" 5.0000000E-01  0.0000000E+00"), std::string::npos)
      << r.file("first.zel");
  EXPECT_NE(r.file("second.zel").find(" 5.0000000E-01  3.0000000E+00"), std::string::npos)
      << r.file("second.zel");
  // The prompt itself must show that the proposed row moved on to 2, and that its range comes from
  // the ten rows of the image.
  EXPECT_NE(r.out.find("NUMBER OF ROW TO OUTPUT (Range: 1 to 10) [2]"), std::string::npos)
      << r.out;
  // The saved defaults are read after the exit, so a pixel size changed by the ZELOPIN input would
  // show up here.
  const std::string defaults = r.file("~/.venso.def");
  EXPECT_NE(defaults.find("X_PIXEL_SIZE\n1.000000E-04"), std::string::npos) << defaults;
}

TEST(DetectorInputEndToEnd, FailedInputEndsTheMacro) {
  VensoRun run;
  run.args = {"-nogr", "-dim4x4"};
  // HEADER_BYTES is given, so the reader gets past that check and stops at the missing SIZE1 and
  // SIZE2.
  run.files["bad.img"] = "{HEADER_BYTES=512;}";
  // INFORMATION stands after the failing input, so the macro still has a command left when it is
  // ended.
  run.files["m.mac"] = "INPUT DATA\nADSC\nbad.img\nINFORMATION\n";
  run.input = "RUN MACRO\nm.mac\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  EXPECT_EQ(find_in_order(r.out, {"ERROR: The size of the image was not found",
                                   "WARNING: File input failed during a macro. Macro "
                                   "automatically terminated."}),
            2u)
      << r.out;
}

// A header file that ends before its image section: the failed read leaves
// no error position behind for the commands that follow or the exit (typed,
// since a failed input stops a macro or the command stream).
TEST(DetectorInputEndToEnd, AFailedGasHeaderLeavesNoErrorPosition) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x8"};
  // The text stops after -1 and 58, before the 3 that would complete the start of the image
  // section.
  run.files["hdr"] = "x\n-1\n58\n";
  // LIST comes after the failed input to show that a typed command stream goes on to the next
  // command.
  run.input = "INPUT DATA\nGAS 2-D DETECTOR (KRIV)\nhdr\nLIST\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  // The file named could not be read: status 2.
  EXPECT_EQ(r.exit_code, 2) << r.out;
  EXPECT_NE(r.out.find("WARNING: End of file found, before image header section. No data input"),
            std::string::npos)
      << r.out;
  // Both searches must find nothing: the first text would report a leftover error position, the
  // second would name the routine it came from.
  EXPECT_EQ(r.out.find("an error position has"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("IO_READ_FILE"), std::string::npos) << r.out;
}

}  // namespace
