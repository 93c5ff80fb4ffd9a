// TARVO, raw binary and 2-D text files through INPUT DATA and OUTPUT DATA of
// the program: the bytes written, the ".info" defaults and the round trips.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/e2e/harness.h"

namespace {

float real_at(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return std::bit_cast<float>(v);
}

TEST(ImageFormats, TarvoAndBinaryFilesThroughTheCommands) {
  VensoRun run;
  run.args = {"-nogr", "-dim4x3"};
  run.files["grid.txt"] = "1 2 3 4\n5 6 7 8\n9 10 11 12\n";
  run.input =
      "INPUT DATA\n2-D ASCII FREE FORMAT\ngrid.txt\n4\n3\n0\n"
      "OUTPUT DATA\n\"TARVO\" FORMAT\nt.kdf\n"
      "INPUT DATA\nTARVO\nt.kdf\n1\n"
      "INPUT DATA\nKRIV DATA FORMAT\nt.kdf\n1\n"
      "OUTPUT DATA\nBINARY (UNFORMATTED)\nb3.bin\n\n3\nYES\n\n\n"
      "OUTPUT DATA\nBINARY (UNFORMATTED)\nb.bin\n\n1\nYES\n\n\n"
      "INPUT DATA\nBINARY (UNFORMATTED)\nb.bin\n\n\n\n\n\n"
      "OUTPUT DATA\n\"TARVO\" FORMAT\nback.kdf\n"
      "EXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;

  ASSERT_TRUE(r.exists("t.kdf")) << r.out;
  const std::string kdf = r.file("t.kdf");
  ASSERT_EQ(kdf.size(), 1072u);
  const std::string lines =
      "{\nHeaderID = EH:000001:000000:000000;\nImage = 1;\nByteOrder = " +
      std::string(std::endian::native == std::endian::big ? "HighByteFirst" : "LowByteFirst") +
      ";\nDataType = FLOAT;\nDim_1 = 4;\nDim_2 = 3;\n";
  EXPECT_EQ(kdf.substr(0, lines.size()), lines);
  EXPECT_EQ(kdf.find_first_not_of(' ', lines.size()), 1022u);
  EXPECT_EQ(kdf.substr(1022, 2), "}\n");
  for (int k = 0; k < 12; ++k) EXPECT_EQ(real_at(kdf, 1024 + 4 * k), k + 1.0f) << k;

  // The note on the format comes with the first TARVO read only.
  const std::size_t note = r.out.find("INFO: Problems caused by");
  ASSERT_NE(note, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("INFO: Problems caused by", note + 1), std::string::npos);

  ASSERT_TRUE(r.exists("b3.bin")) << r.out;
  const std::string bin = r.file("b3.bin");
  ASSERT_EQ(bin.size(), 40u);
  EXPECT_EQ(bin.substr(0, 16), std::string(16, '\0'));
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(static_cast<unsigned char>(bin[16 + 2 * k]), 0) << k;
    EXPECT_EQ(static_cast<unsigned char>(bin[17 + 2 * k]), k + 1) << k;
  }
  ASSERT_TRUE(r.exists("b3.bin.info"));
  const std::string info = r.file("b3.bin.info");
  EXPECT_NE(info.find("Number of pixels (horizontal/vertical) =          4         3\n"),
            std::string::npos)
      << info;
  EXPECT_NE(info.find("Record length =        8 (bytes); First output record =        3\n"),
            std::string::npos)
      << info;
  EXPECT_NE(info.find("Title = t.kdf\n"), std::string::npos) << info;

  // Reading a binary file back takes its layout from the ".info" file: the
  // big-endian integers need swapping on this machine. (The keyboard road
  // reads from the first byte, so the file without leading records.)
  EXPECT_EQ(r.file("b.bin"), bin.substr(16));
  EXPECT_EQ(find_in_order(r.out, {"INFO: '.info' file has been found and will be used for defaults",
                                  "X NUMBER PIXELS (Range: 1 to 10000000) [4]",
                                  "Y NUMBER PIXELS (Range: 1 to 10000000) [3]",
                                  "DATA TYPE [INTEGER (2-BYTE)]",
                                  std::endian::native == std::endian::big
                                      ? "PERFORM BYTE SWAPPING [NO]"
                                      : "PERFORM BYTE SWAPPING [YES]"}),
            5u)
      << r.out;
  ASSERT_TRUE(r.exists("back.kdf")) << r.out;
  EXPECT_EQ(r.file("back.kdf"), kdf);
  EXPECT_NE(r.file("~/.venso.def").find("IN_BIN_DATA_TYPE"), std::string::npos);
}

TEST(ImageFormats, FourByteIntegersAndATruncatedTarvoFile) {
  VensoRun run;
  run.args = {"-nogr", "-dim3x1"};
  run.files["row.txt"] = "-1 0 0.5\n";
  run.files["cut.kdf"] = "{\nDataType = FLOAT;\nDim_1 = 3;\nDim_2 = 1;\nImage = 1;\n}\nabc";
  run.input =
      "INPUT DATA\n2-D ASCII FREE FORMAT\nrow.txt\n3\n1\n0\n"
      "OUTPUT DATA\n4-BYTE INTEGERS\ni4.bin\n\n1\nNO\n-1\n1\n"
      "INPUT DATA\nBINARY (UNFORMATTED)\ni4.bin\n\n\n\n\n\n"
      "OUTPUT DATA\n\"TARVO\" FORMAT\ni4.kdf\n"
      "INPUT DATA\nTARVO\ncut.kdf\n1\n"
      "EXIT\nYES\n";
  VensoResult r = run_venso(run);
  // The cut file could not be read: status 2.
  ASSERT_EQ(r.exit_code, 2) << r.out;
  const std::string bin = r.file("i4.bin");
  ASSERT_EQ(bin.size(), 12u) << r.out;
  EXPECT_EQ(bin.substr(0, 4), std::string("\x01\x00\x00\x80", 4));  // -2147483647
  EXPECT_EQ(bin.substr(8, 4), std::string("\x00\x00\x00\x40", 4));  // 2^30
  // The header file's 4 bytes per pixel make 4-byte integers the default,
  // signed, in the machine's order.
  EXPECT_EQ(find_in_order(r.out, {"DATA TYPE [4-BYTE INTEGER]", "SIGNED DATA [YES]"}), 2u)
      << r.out;
  const std::string kdf = r.file("i4.kdf");
  ASSERT_EQ(kdf.size(), 1036u);
  EXPECT_EQ(real_at(kdf, 1024), -2147483647.0f);
  EXPECT_EQ(real_at(kdf, 1032), 1073741824.0f);
  // The truncated file is refused.
  EXPECT_NE(r.out.find("WARNING: The file ends before the image data: image not input"),
            std::string::npos)
      << r.out;
}

}  // namespace
