// The BSL, HUFFMAN, DOLV, PDS-free 1-D, spread-sheet, MCA, DENZO and UNKNOWN
// formats through "INPUT DATA" and "OUTPUT DATA" of the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

// Drives the program through scripted keyboard input and checks both what it prints and the files
// it leaves. A test fills a VensoRun with arguments, input files built byte by byte and command
// text, passes it to run_venso, then looks for messages in order and for exact output bytes.
// bsl_run and row_run supply ready-made BSL input that feeds the writers of several other formats.
// Script lines are consumed in order: a blank one accepts the proposed default, and one too many
// or too few shifts the meaning of those after it.
std::string le_floats(const std::vector<float>& values) {
  std::string bytes(values.size() * 4, '\0');
  std::memcpy(bytes.data(), values.data(), bytes.size());  // the test machine is little-endian
  return bytes;
}

// Writes the high byte first whatever the host's order, so 65535 becomes FF FF and 10 becomes 00
// 0A. Values must lie in 0 to 65535, since only two bytes of each are kept.
std::string be_u16(const std::vector<int>& values) {
  std::string bytes;
  for (int v : values) {
    bytes += static_cast<char>(v >> 8);
    bytes += static_cast<char>(v & 0xFF);
  }
  return bytes;
}

// A final newline adds no empty last line, so the line counts asserted below are counts of written
// lines; blank lines inside the text are kept.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A header of two data-sets: 3 x 2 little-endian reals, and two images of
// 2 x 2 big-endian unsigned 16-bit values.
VensoRun bsl_run(const std::string& commands) {
  // The integer line of the header starts with pixels per row, rows and images, and its fifth
  // number is the data type: 0 goes with the reals of A12001.BSL, 4 with the 16-bit values of
  // A12002.BSL.
  VensoRun run;
  run.args = {"-nogr", "-dim8x8"};
  run.files["A12000.BSL"] =
      "a title\n \n3 2 1 1 0\nA12001.BSL\n2,2,2,0,4\nA12002.BSL\n";
  run.files["A12001.BSL"] = le_floats({1.5f, -2.0f, 3.25f, 4.0f, 5.0f, 6e6f});
  run.files["A12002.BSL"] = be_u16({1, 2, 3, 65535, 10, 20, 30, 40});
  // The closing lines are appended directly, so the commands passed in must end with a newline or
  // EXIT would run into the last answer.
  run.input = commands + "EXIT\nYES\n";
  return run;
}

TEST(FormatFamilies, BslDataSetsAndImagesAreWalkedAndWrittenBack) {
  // Four reads: the first names the header and takes both defaults, the next two leave even the
  // name blank, and the last accepts data-set 2 but types image 1 over the proposed 2. The spread
  // sheets are written after the second and fourth reads, so they hold image 2 and image 1 of
  // data-set 2.
  VensoResult r = run_venso(bsl_run(
      "INPUT DATA\nBSL FORMAT\nA12000.BSL\n\n\n"
      "OUTPUT DATA\nBSL FORMAT\nB01000.BSL\n"
      "INPUT DATA\nBSL FORMAT\n\n\n\n"
      "OUTPUT DATA\nSPREAD SHEET\n\nfirst.spr\n"
      "INPUT DATA\nBSL FORMAT\n\n\n\n"
      "INPUT DATA\nBSL FORMAT\n\n\n1\n"
      "OUTPUT DATA\nSPREAD SHEET\n\nsecond.spr\n"));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // Two INFO lines from the header, then a pair of questions for each of the four reads, make the
  // 10 expected matches. The bracketed defaults go 1/1, 2/2 and wrap round to 1/1 after the last
  // image of the last data-set.
  EXPECT_EQ(find_in_order(r.out, {"INFO: Data-set (\"memory\") 1 contains  1 image(s) of      3 x      2 pixels",
                                   "INFO: Data-set (\"memory\") 2 contains  2 image(s) of      2 x      2 pixels",
                                   "DATA-SET (\"MEMORY\") NUMBER (Range: 1 to 2) [1]",
                                   "IMAGE NUMBER (Range: 1 to 1) [1]",
                                   "DATA-SET (\"MEMORY\") NUMBER (Range: 1 to 2) [2]",
                                   "IMAGE NUMBER (Range: 1 to 2) [2]",
                                   "DATA-SET (\"MEMORY\") NUMBER (Range: 1 to 2) [1]",
                                   "IMAGE NUMBER (Range: 1 to 1) [1]",
                                   "DATA-SET (\"MEMORY\") NUMBER (Range: 1 to 2) [2]",
                                   "IMAGE NUMBER (Range: 1 to 2) [2]"}),
            10u)
      << r.out;
  ASSERT_TRUE(r.exists("B01001.BSL")) << r.out;
  // The 24 bytes come back unchanged, so reals pass through reading and writing without rescaling,
  // rounding or a change of row order.
  EXPECT_EQ(r.file("B01001.BSL"), r.file("A12001.BSL"));
  const std::vector<std::string> header = lines_of(r.file("B01000.BSL"));
  ASSERT_EQ(header.size(), 4u);
  EXPECT_EQ(header[0], "A12001.BSL");  // the title: the data file read
  EXPECT_EQ(header[1], " ");
  // Ten integers, each eight characters wide: the size, one image, and data type 0 for reals, with
  // the unused places written as zeros.
  EXPECT_EQ(header[2], "       3       2       1       1       0       0       0       0       0       0");
  // The ten-character name is padded with 70 blanks to an 80-character line.
  EXPECT_EQ(header[3], "B01001.BSL" + std::string(70, ' '));
  // Each read proposes the next data-set and the next image: the second
  // image of data-set 2 starts 8 bytes in. Data type 4, big-endian: 65535
  // stays unsigned.
  EXPECT_EQ(lines_of(r.file("first.spr")),
            (std::vector<std::string>{"       2       2 Start pixel = (       1       1)",
                                      " 1.00000E+01  2.00000E+01",
                                      " 3.00000E+01  4.00000E+01"}));
  EXPECT_EQ(lines_of(r.file("second.spr")),
            (std::vector<std::string>{"       2       2 Start pixel = (       1       1)",
                                      " 1.00000E+00  2.00000E+00",
                                      " 3.00000E+00  6.55350E+04"}));
}

TEST(FormatFamilies, BslFaultsAreReportedAndReadNothing) {
  const struct {
    const char* name;
    std::string header;
    std::string data;
    std::vector<std::string> expect;
    // The number of blank lines follows how far the read gets before it fails: none when the
    // integer line is refused, one for data type 7, two when the fault lies in the data file. With
    // a line too few, ADD would be taken as an answer instead of a command.
    const char* answers = "";  // to the data-set and image questions
  } cases[] = {
      {"blank integer line", "t\n \n\nA12001.BSL\n", le_floats({1, 2}),
       {"WARNING: Could not input number of X-pixels", "(Maybe wrong file type ?)"}},
      {"bad row count", "t\n \n3 x 1 1 0\nA12001.BSL\n", le_floats({1, 2}),
       {"WARNING: Could not input number of Y-pixels"}},
      {"missing data type", "t\n \n3 2 1 1\nA12001.BSL\n", le_floats({1, 2}),
       {"WARNING: Could not input data type"}},
      {"type 7", "t\n \n1 1 1 1 7\nA12001.BSL\n", le_floats({1}),
       {"WARNING: File data type not presently supported"}, "\n"},
      {"data file too short", "t\n \n3 2 1 1 0\nA12001.BSL\n", le_floats({1, 2, 3}),
       {"WARNING: The data file is shorter than the image it should hold"}, "\n\n"},
      {"no data file", "t\n \n1 1 1 1 0\nNONE.BSL\n", "",
       {"WARNING: Error in opening binary image file:", "       NONE.BSL"}, "\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = {"-nogr", "-dim8x8"};
    run.files["A12000.BSL"] = c.header;
    // An empty data string means that no data file is created, as in the last case, whose header
    // names NONE.BSL.
    if (!c.data.empty()) run.files["A12001.BSL"] = c.data;
    // ADD needs data in memory, so its complaint shows that the failed read left nothing behind.
    // The short file shows the size rule: 3 x 2 reals need 24 bytes and only 12 are there.
    run.input = std::string("INPUT DATA\nBSL FORMAT\nA12000.BSL\n") + c.answers +
                "ADD\nEXIT\nYES\n";
    VensoResult r = run_venso(run);
    // The file named could not be read: status 2.
    EXPECT_EQ(r.exit_code, 2);
    std::vector<std::string> expect = c.expect;
    // Appended last because the order counts: the reason for the refusal must be printed before
    // ADD finds no data.
    expect.push_back("WARNING: No data exists at the moment");
    EXPECT_EQ(find_in_order(r.out, expect), expect.size()) << r.out;
  }
}

// A row of 25 values (BSL 25 x 1) written by the 1-D writers.
VensoRun row_run(const std::string& commands) {
  std::vector<float> values;
  // The values run from -12.6 to 227.4 in steps of 10. Negative and fractional values make
  // rounding visible in the integer formats: -12.6 becomes -13 and 227.4 becomes 227.
  for (int i = 0; i < 25; ++i) values.push_back(static_cast<float>(i * 10) - 12.6f);
  VensoRun run;
  run.args = {"-nogr", "-dim32x4"};
  run.files["R01000.BSL"] = "row\n \n25 1 1 1 0\nR01001.BSL\n";
  run.files["R01001.BSL"] = le_floats(values);
  // The two blank lines after the name answer the data-set and image questions, so the commands
  // start with the row already in memory.
  run.input = "INPUT DATA\nBSL FORMAT\nR01000.BSL\n\n\n" + commands + "EXIT\nYES\n";
  return run;
}

TEST(FormatFamilies, GsasRecordsHoldTheBankAndTenPointsEach) {
  VensoResult r = run_venso(row_run("OUTPUT DATA\nGSAS\nscan.gsas\n\n\n"));
  ASSERT_TRUE(r.exists("scan.gsas")) << r.out;
  const std::string file = r.file("scan.gsas");
  // Five records of 80 bytes with no newline between them: one before the BANK record, the BANK
  // record itself, and three of data, since 25 points at ten to a record need three.
  ASSERT_EQ(file.size(), 400u);
  EXPECT_EQ(file.find('\n'), std::string::npos);
  // The counts are 25 points in 3 records. The 50 and 100 are the first position 0.5 and the step
  // 1.0 of the row, each multiplied by 100.
  EXPECT_EQ(file.substr(80, 80),
            "BANK    1   25    3 CONST  50.00000 100.00000   0.00000   0.00000 STD" +
                std::string(11, ' '));
  // Each point takes eight characters, so the third record, from byte 160, opens with -12.6 and
  // -2.6 rounded to -13 and -3.
  EXPECT_EQ(file.substr(160, 16), " 1  -13. 1   -3.");
  // The last record holds points 21 to 25 in its first 40 bytes; the other 40 stay blank, as
  // checked next.
  EXPECT_EQ(file.substr(320, 40), " 1  187. 1  197. 1  207. 1  217. 1  227.");
  EXPECT_EQ(file.substr(360), std::string(40, ' '));
}

TEST(FormatFamilies, PowderCifAnd3camWriteTheRow) {
  VensoResult r = run_venso(row_run("OUTPUT DATA\nPowderCIF\nscan.cif\n\n\n"
                                    "OUTPUT DATA\n3CAM\nscan.3cam\n\n\n"));
  ASSERT_TRUE(r.exists("scan.cif")) << r.out;
  const std::vector<std::string> cif = lines_of(r.file("scan.cif"));
  ASSERT_EQ(cif.size(), 20u + 25u);
  EXPECT_EQ(cif[0], "# Powder CIF file created by VENSO");
  EXPECT_EQ(cif[2], "data_R01000");  // the input file, the header
  EXPECT_EQ(cif[4], "_audit_creation_method \"From 2-D detector using VENSO\"");
  EXPECT_EQ(cif[9], "_pd_meas_scan_method  fixed ");
  // Positions are pixel centres: the first of 25 pixels lies at 0.5 and the last at 24.5, one unit
  // apart.
  EXPECT_EQ(cif[10], "_pd_meas_2theta_range_min    0.500000");
  EXPECT_EQ(cif[11], "_pd_meas_2theta_range_max   24.500000");
  EXPECT_EQ(cif[12], "_pd_meas_2theta_range_inc    1.000000");
  EXPECT_EQ(cif[17], "   -1.2600000E+01");
  EXPECT_EQ(cif[17 + 25], "_pd_meas_number_of_points     25");
  EXPECT_EQ(cif.back(), "#--eof--eof--eof--eof--eof--eof--eof--eof--eof--eof--eof--eof--eof--eof--eof--#");

  ASSERT_TRUE(r.exists("scan.3cam")) << r.out;
  const std::vector<std::string> cam = lines_of(r.file("scan.3cam"));
  ASSERT_EQ(cam.size(), 3u + 25u);
  // The title is the data file name, whereas the CIF block above is named after the header file.
  EXPECT_EQ(cam[0], "R01001.BSL");
  EXPECT_EQ(cam[1], "");
  EXPECT_EQ(cam[2], " 0.50000000      24.500000      1.0000000    ");
  EXPECT_EQ(cam[3], "         -13");
  EXPECT_EQ(cam[27], "         227");
}

TEST(FormatFamilies, McaEightValuesALineScaled) {
  // The answer 2 is a divisor: -12.6 is written as -6.300 and 227.4 as 113.700. The minimum and
  // maximum reported are those of the data before scaling.
  VensoResult r = run_venso(row_run("OUTPUT DATA\nMCA FORMAT\nscan.mca\n2\n"));
  ASSERT_TRUE(r.exists("scan.mca")) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"INFO: Minimum data value =  -12.600",
                                   "INFO: Maximum data value =   227.40"}),
            2u)
      << r.out;
  const std::vector<std::string> mca = lines_of(r.file("scan.mca"));
  // Eight values of ten characters fill an 80-character line, so 25 values take three full lines
  // and a fourth with a single value.
  ASSERT_EQ(mca.size(), 4u);
  EXPECT_EQ(mca[0].size(), 80u);
  EXPECT_EQ(mca[0].substr(0, 20), "    -6.300    -1.300");
  EXPECT_EQ(mca[3], "   113.700");
}

TEST(FormatFamilies, HuffmanRoundTripForEveryPredictor) {
  // 6 x 5 values over the 16-bit range, written and read back exactly.
  std::vector<float> values;
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937 random(3);
  for (int i = 0; i < 30; ++i) values.push_back(static_cast<float>(random() % 65536));
  // The two ends of the 16-bit range are set by hand, since 30 random draws need not reach them.
  values[0] = 0.0f;
  values[29] = 65535.0f;
  std::string commands = "INPUT DATA\nBSL FORMAT\nH01000.BSL\n\n\n";
  // Each predictor writes a file, reads it back and exports it as BSL. The data read back become
  // the input of the next predictor, so a loss in one also shows in those after it.
  for (int p = 1; p <= 4; ++p)
    commands += "OUTPUT DATA\nHUFFMAN\np" + std::to_string(p) + ".huf\n" + std::to_string(p) +
                "\n0\nINPUT DATA\nHUFFMAN\np" + std::to_string(p) +
                ".huf\nOUTPUT DATA\nBSL FORMAT\nP0" + std::to_string(p) + "000.BSL\n";
  VensoRun run;
  run.args = {"-nogr", "-dim8x8"};
  run.files["H01000.BSL"] = "h\n \n6 5 1 1 0\nH01001.BSL\n";
  run.files["H01001.BSL"] = le_floats(values);
  run.input = commands + "EXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("predictor, min_symbol, max_symbol = 2 -127 127"), std::string::npos);
  EXPECT_NE(r.out.find("WARNING: THIS IS ONLY FOR TEST PURPOSES"), std::string::npos);
  EXPECT_NE(r.out.find("INFO: Compression ratio = "), std::string::npos);
  for (int p = 1; p <= 4; ++p) {
    const std::string name = "P0" + std::to_string(p) + "001.BSL";
    ASSERT_TRUE(r.exists(name)) << name << r.out;
    // BSL output holds 4-byte reals, which represent whole numbers up to 65535 exactly, so a byte
    // comparison is a fair test of a lossless round trip.
    EXPECT_EQ(r.file(name), le_floats(values)) << "predictor " << p;
  }
}

// A refused file says why as its first line: nothing of its header, nor the
// times of a read that did not happen, comes before the reason.
TEST(FormatFamilies, HuffmanRefusalSaysWhyFirst) {
  // Sized 300 x 300 in its header; and a header of zeros, no file at all.
  std::string big(1304, '\0');
  // The first two big-endian 4-byte integers become 0x0000012C, which is 300, against arrays of 8
  // x 8 set by the arguments below.
  big[2] = 1, big[3] = 0x2C, big[6] = 1, big[7] = 0x2C, big[11] = 16, big[15] = 1;
  struct Case {
    const char* name;
    std::string file;
    const char* reason;
  };
  const Case cases[] = {
      {"an image larger than the arrays", big,
       "WARNING: The image is larger than the program arrays"},
      {"24 bytes of zeros", std::string(24, '\0'), "WARNING: The Huffman coded data are damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = {"-nogr", "-dim8x8"};
    run.files["in.huf"] = c.file;
    run.input = "INPUT DATA\nHUFFMAN\nin.huf\nADD\nEXIT\nYES\n";
    VensoResult r = run_venso(run);
    const std::size_t asked = r.out.find("DATA FILE NAME");
    const std::size_t reason = r.out.find(c.reason);
    ASSERT_NE(asked, std::string::npos) << r.out;
    ASSERT_NE(reason, std::string::npos) << r.out;
    // The line after the answer is the reason.
    EXPECT_EQ(r.out.find('\n', asked) + 1, reason) << r.out;
    // These texts belong to a read that succeeds, and their absence is checked over the whole
    // output, not just before the reason.
    for (const char* absent : {"Image size =", "predictor, min_symbol", "Time for input"})
      EXPECT_EQ(r.out.find(absent), std::string::npos) << absent << "\n" << r.out;
    // The search starts at the reason, so the complaint must come from the ADD that follows the
    // refused read.
    EXPECT_NE(r.out.find("WARNING: No data exists at the moment", reason), std::string::npos)
        << r.out;
  }
}

TEST(FormatFamilies, HuffmanModeOneWithoutCodeIsRefused) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x8"};
  run.files["H01000.BSL"] = "h\n \n2 1 1 1 0\nH01001.BSL\n";
  run.files["H01001.BSL"] = le_floats({5, 9000});
  // The answers after the file name are predictor 1 and then 1, where the round trip gives 0. The
  // writer must report the failure with its return status.
  run.input =
      "INPUT DATA\nBSL FORMAT\nH01000.BSL\n\n\nOUTPUT DATA\nHUFFMAN\nm1.huf\n1\n1\n"
      "EXIT\nYES\n";
  VensoResult r = run_venso(run);
  EXPECT_EQ(find_in_order(r.out, {"ERROR: Bad output of Huffman coded data",
                                   "       Return status =      8"}),
            2u)
      << r.out;
}

TEST(FormatFamilies, DolvSumsWholeBlocks) {
  // 10 x 7 bytes, value = 10 * row + column, one byte 0xFF.
  std::string bytes;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 10; ++x) bytes += static_cast<char>(10 * y + x);
  // A byte with its top bit set must count as 255 in the first block; read as signed it would be
  // -1 and the sum 21 instead of 277.
  bytes[0] = static_cast<char>(0xFF);
  VensoRun run;
  run.args = {"-nogr", "-dim8x8"};
  run.files["image.dolv"] = bytes;
  // The typed 10 and 7 give the size, which the file itself does not hold; the blank lines after
  // them accept the defaults, which sum blocks of 2 x 2.
  run.input =
      "INPUT DATA\nDOLV FORMAT\nimage.dolv\n10\n7\n\n\n\n\n\n\n"
      "OUTPUT DATA\nSPREAD SHEET\n\nout.spr\nOUTPUT DATA\nPowderCIF\naxis.cif\n\n\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_TRUE(r.exists("out.spr")) << r.out;
  const std::vector<std::string> spread = lines_of(r.file("out.spr"));
  ASSERT_EQ(spread.size(), 4u) << r.out;
  // Ten columns make 5 blocks and seven rows make 3, with the odd row dropped rather than summed
  // as a partial block.
  EXPECT_EQ(spread[0], "       5       3 Start pixel = (       1       1)");
  // (255 + 1 + 10 + 11), then (2 + 3 + 12 + 13) ...; row 7 is not read.
  EXPECT_EQ(spread[1].substr(0, 25), " 2.77000E+02  3.00000E+01");
  EXPECT_EQ(spread[3].substr(0, 12), " 1.82000E+02");  // 40 + 41 + 50 + 51
  const std::vector<std::string> cif = lines_of(r.file("axis.cif"));
  ASSERT_GT(cif.size(), 12u);
  // Positions stay in pixels of the original image: the first block covers 0 to 2 with its centre
  // at 1, the last 8 to 10 with its centre at 9.
  EXPECT_EQ(cif[10], "_pd_meas_2theta_range_min    1.000000");
  EXPECT_EQ(cif[11], "_pd_meas_2theta_range_max    9.000000");
}

TEST(FormatFamilies, DenzoHeaderAndPixelsInTheChosenOrder) {
  // Both files come from the same 3 x 2 image. The first answers YES to big-endian order and
  // accepts the default limits; the second answers NO and sets the limits to -2 and 8.
  VensoResult r = run_venso(bsl_run(
      "INPUT DATA\nBSL FORMAT\nA12000.BSL\n\n\n"
      "OUTPUT DATA\nDENZO MAR FORMAT\nbig.cor\n\nYES\n\n\n"
      "OUTPUT DATA\nDENZO MAR FORMAT\nlittle.cor\n\nNO\n-2\n8\n"));
  ASSERT_TRUE(r.exists("big.cor")) << r.out;
  const std::string big = r.file("big.cor");
  // The default record length is the header's 124 bytes for a narrow region.
  ASSERT_EQ(big.size(), 2u * 124u) << r.out;
  // Width 3 and height 2 as 4-byte integers. The explicit length 8 is needed because a plain
  // literal would end at its first zero byte.
  EXPECT_EQ(big.substr(0, 8), std::string("\0\0\0\3\0\0\0\2", 8));
  EXPECT_EQ(big.substr(100, 24), "**-***-*** **:**:**.**  ");
  // The top row first (4, 5, 6e6), then the bottom row (1.5, -2, 3.25),
  // each as the nearest integer of its scaled value.
  const std::string little = r.file("little.cor");
  ASSERT_EQ(little.size(), 2u * 124u);
  EXPECT_EQ(little.substr(0, 8), std::string("\3\0\0\0\2\0\0\0", 8));
  // Pixel i starts 2 * i bytes after the 124-byte header, low byte first. The casts to unsigned
  // char matter: 39321 is 0x9999, and a signed char would extend its sign into the upper bits.
  const auto little_at = [&](int i) {
    return static_cast<unsigned char>(little[124 + 2 * i]) |
           static_cast<unsigned char>(little[125 + 2 * i]) << 8;
  };
  // lower -2, upper 8: 4 -> 6 * 65535 / 10 = 39321; 1.5 -> 22937.25 ->
  // 22937; -2 gives 0 and 6e6, above the range, 65535.
  EXPECT_EQ(little_at(0), 39321);
  EXPECT_EQ(little_at(2), 65535);
  EXPECT_EQ(little_at(3), 22937);
  EXPECT_EQ(little_at(4), 0);
  // The data maximum is the upper limit of the default range.
  EXPECT_EQ(static_cast<unsigned char>(big[124]) << 8 | static_cast<unsigned char>(big[125]), 0);
  // Bytes 128 and 129 are the third pixel, the maximum 6e6, which reaches the top of the 16-bit
  // range.
  EXPECT_EQ(static_cast<unsigned char>(big[128]) << 8 | static_cast<unsigned char>(big[129]),
            65535);
}

TEST(FormatFamilies, UnknownLayoutIsDeducedFromTheFile) {
  // 512 header bytes, then 64 rows of 512 little-endian 16-bit values whose
  // rows resemble each other, neighbouring pixels alike (a random walk).
  std::string file(512, 'h');
  std::mt19937 random(11);
  std::vector<int> profile(512);
  int walk = 20000;
  // Each step lies between -100 and 100, so neighbouring pixels stay close while the profile
  // varies along the row.
  for (int& v : profile) v = walk += static_cast<int>(random() % 201) - 100;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 512; ++x) {
      // Noise of 0 to 49 keeps the rows from being identical, yet the same column differs by at
      // most 49 from row to row.
      const int v = profile[x] + static_cast<int>(random() % 50);
      file += static_cast<char>(v & 0xFF);
      file += static_cast<char>(v >> 8);
    }
  VensoRun run;
  run.args = {"-nogr", "-dim512x256"};
  run.files["mystery.dat"] = file;
  run.files["tiny.dat"] = std::string(100, 'x');
  // The 100-byte file is refused right after its name, so the next line is again a command and the
  // second read starts afresh.
  run.input = "INPUT DATA\nUNKNOWN\ntiny.dat\nINPUT DATA\nUNKNOWN\nmystery.dat\n300\nYES\n"
              "OUTPUT DATA\nBSL FORMAT\nU01000.BSL\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  // The size is 512 + 64 * 1024 = 66048 bytes. Rows of 1024 bytes fit 64 times and leave 512,
  // which is where the maximum of rows and the minimum of header bytes come from.
  EXPECT_EQ(find_in_order(r.out, {"WARNING: The specified file is too small to deduce its type",
                                   "INFO: The file contains        66048 bytes",
                                   "INFO: There appears to be 2 bytes per pixel",
                                   "INFO: The data appears to be little endian",
                                   "INFO: There appears to be    512 pixels per row",
                                   "INFO: The file is a maximum of     64 rows, with at least       512",
                                   "      header bytes"}),
            7u)
      << r.out;
  ASSERT_TRUE(r.exists("U01001.BSL")) << r.out;
  const std::string data = r.file("U01001.BSL");
  // Only the 64 rows found are written, as 4-byte reals, although the arrays have room for 256.
  ASSERT_EQ(data.size(), 512u * 64u * 4u);
  float first = 0;
  std::memcpy(&first, data.data(), 4);
  // The first value must equal bytes 512 and 513 taken low byte first, which holds only if the
  // header was skipped and the byte order was deduced correctly.
  EXPECT_EQ(first, static_cast<float>(static_cast<unsigned char>(file[512]) |
                                      static_cast<unsigned char>(file[513]) << 8));
}

}  // namespace
