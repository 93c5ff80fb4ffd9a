// The fixed-width fields of the text formats and the PDS scan files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/fixed_fields.h"
#include "formats/dialogues/format_readers.h"
#include "formats/dialogues/format_writers.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/piped_stdin.h"

namespace {

TEST(FixedFields, FieldsMatchTheirDescriptors) {
  // A number too wide for its field gives asterisks: 1234.5 with four decimals needs 9 characters
  // and the field has 8. Halves round away from zero, so -12.5 gives -13. where printf would give
  // -12. The G fields use fixed form while the value suits the digits asked for, with four blanks
  // in place of the exponent, and exponent form otherwise: 1.5e9 then needs 14 characters, which
  // fit width 15 but not 13.
  const struct {
    const char* name;
    std::string got, expected;
  } cases[] = {
      {"I8", fio_field_i(-42, 8), "     -42"},
      {"I2 overflow", fio_field_i(123, 2), "**"},
      {"F6.0 rounds half away", fio_field_f(-12.5, 6, 0), "  -13."},
      {"F6.0 too wide", fio_field_f(1234567.0, 6, 0), "******"},
      {"F10.3", fio_field_f(2.5, 10, 3), "     2.500"},
      {"F8.4 overflow", fio_field_f(1234.5, 8, 4), "********"},
      {"1PE12.5", fio_field_e(1234.5, 12, 5), " 1.23450E+03"},
      {"1PE14.7 negative", fio_field_e(-0.000125, 14, 7), "-1.2500000E-04"},
      {"1PE12.5 zero", fio_field_e(0.0, 12, 5), " 0.00000E+00"},
      {"G15.8 ten", fio_field_g(10.0, 15, 8, false), "  10.000000    "},
      {"G15.8 half", fio_field_g(0.5, 15, 8, false), " 0.50000000    "},
      {"G15.8 large", fio_field_g(1.5e9, 15, 8, false), " 0.15000000E+10"},
      {"G14.8 large, no room", fio_field_g(1.5e9, 13, 8, false), "*************"},
      {"1PG12.5 small", fio_field_g(0.00123, 12, 5, true), " 1.23000E-03"},
      {"1PG12.5 fixed", fio_field_g(-12.6, 12, 5, true), " -12.600    "},
      {"G14.7 zero", fio_field_g(0.0, 14, 7, false), "  0.000000    "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

std::vector<std::string> lines_of(const std::string& path) {
  // A file that cannot be opened gives an empty list, so callers check the size before they index.
  // A newline at the end of the file adds no empty last line.
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(PdsFormat, WrittenScanReadsBackWithItsIntensities) {
  // The process number keeps test processes running at the same time from sharing a file.
  const std::string path = testing::TempDir() + "scan_round_trip_" + std::to_string(getpid()) + ".pds";
  std::vector<float> intensities, counts;
  for (int i = 0; i < 25; ++i) {
    // Quarter steps turn into whole numbers when the file stores them times 100: -3 is written as
    // -300 and -2.75 as -275, so rounding loses nothing.
    intensities.push_back(0.25f * static_cast<float>(i * i) - 3.0f);
    counts.push_back(static_cast<float>(100 + i));
  }
  const float step = 0.02f * 3.1415926f / 180.0f;  // 0.02 degrees
  const std::string out = with_piped_stdin(path + "\n", [&] {
    int status = st_good_value;
    st_def_system(status);
    fio_out_pds(1.0f, "  my scan   ", 0.0f, step, 30, 25, intensities.data(), counts.data(),
                status);
    EXPECT_EQ(status, st_good_value);
  });
  const std::vector<std::string> lines = lines_of(path);
  // Three header lines, then a line of counts and a line of intensities for every ten points, then
  // two closing lines. 25 points need three pairs, the last one filled up to ten with zeros.
  ASSERT_EQ(lines.size(), 3u + 6u + 2u) << out;
  EXPECT_EQ(lines[0], "  my scan");
  EXPECT_EQ(lines[1], "   Start     Step      End     Monitor");
  // The end angle is that of the last point: 24 steps of 0.02 degrees give 0.480.
  EXPECT_EQ(lines[2], "    0.000    0.020    0.480        1.0");
  EXPECT_EQ(lines[3].substr(0, 16), "  1.0000  1.0100");
  EXPECT_EQ(lines[4].substr(0, 16), "    -300    -275");
  EXPECT_EQ(lines[7].substr(40), "  0.0000  0.0000  0.0000  0.0000  0.0000");
  EXPECT_EQ(lines[8].size(), 80u);
  EXPECT_EQ(lines[9], "   -1000");
  EXPECT_EQ(lines[10], "  -10000");

  int status = st_good_value;
  // There is room for five more values than the scan has points, so data[25] shows whether the
  // zeros that fill up the last line get stored.
  std::vector<float> x(30), y(1), data(30, -99.0f);
  FioInputRead read = given_read(path, true, -1);
  VsoDataSet set = array_set(30, 1, x.data(), y.data(), data.data());
  fio_in_pds(read, set, status);
  const int retstat = read.retstat, xnumdat = set.xnumdat;
  const std::string &title = set.title, &xlabel = set.xlabel;
  ASSERT_EQ(retstat, 0);
  ASSERT_EQ(xnumdat, 25);
  for (int i = 0; i < 25; ++i) EXPECT_FLOAT_EQ(data[i], intensities[i]) << i;
  EXPECT_EQ(data[25], -99.0f) << "the zero fill is not stored";
  EXPECT_NEAR(x[24], 0.48f, 1e-5);
  EXPECT_EQ(xlabel, "2 Theta Angle (degrees)");
  EXPECT_EQ(title, "  my scan");
}

TEST(PdsFormat, HeadersAndShortFilesThroughInputData) {
  // Builds ten points in fields of 8 columns: pair(1) holds the values 100 to 1000 and pair(11)
  // 1100 to 2000. The reader divides by 100, so point n comes back as n.
  auto pair = [](int first) {
    std::string counts, values;
    for (int i = 0; i < 10; ++i) {
      counts += "  1.0000";
      char field[16];
      std::snprintf(field, sizeof field, "%8d", 100 * (first + i));
      values += field;
    }
    return counts + "\n" + values + "\n";
  };
  // The third line of a file gives start, step and end. 0 1 29 asks for 30 points where two pairs
  // hold 20, and 0 1 99 asks for 100, more than the 64 columns the program is started with.
  // Asterisks spoil their whole line, so the 100 in front of them is not counted either.
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> expect;
    bool read;
  } cases[] = {
      {"rounded number of points", "t\nh\n10 0.3 11\n" + pair(1), {"NUMBER OF ROW TO OUTPUT"},
       true},
      {"fewer data than points", "t\nh\n0 1 29 1.0\n" + pair(1) + pair(11) + "  1.0000\n",
       {"WARNING: Only   20 X/Y coordinates have been found"}, true},
      {"too many points", "t\nh\n0 1 99\n" + pair(1) + pair(11),
       {"WARNING: Too many coordinates, the end ones will not be input"}, true},
      {"two numbers", "t\nh\n0 1\n" + pair(1), {"Error reading in the number of data points"},
       false},
      {"bad step", "t\nh\n0 x 9\n" + pair(1), {"Error with step angle"}, false},
      {"zero step", "t\nh\n0 0 9\n" + pair(1), {"WARNING: The scan range of the file holds no points"},
       false},
      {"end before start", "t\nh\n10 1 2\n" + pair(1),
       {"WARNING: The scan range of the file holds no points"}, false},
      {"asterisks in a value line", "t\nh\n0 1 9\n  1.0000\n     100********\n", {"WARNING: Only    0"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = {"-nogr", "-dim64x4"};
    run.files["in.pds"] = c.file;
    // After a refused file, ADD draws the message that no data exists, which shows that nothing
    // was stored.
    run.input = "INPUT DATA\nPDS FORMAT\nin.pds\n" +
                std::string(c.read ? "OUTPUT DATA\n3CAM\nout.3cam\n\n\n" : "ADD\n") +
                "EXIT\nYES\n";
    VensoResult r = run_venso(run);
    std::vector<std::string> expect = c.expect;
    if (!c.read) expect.push_back("WARNING: No data exists at the moment");
    EXPECT_EQ(find_in_order(r.out, expect), expect.size()) << r.out;
    if (c.read) {
      ASSERT_TRUE(r.exists("out.3cam")) << r.out;
      std::istringstream cam(r.file("out.3cam"));
      std::string line;
      // Three header lines come first, so the fourth line holds the first value, 100 in the input
      // file.
      for (int i = 0; i < 4; ++i) std::getline(cam, line);
      EXPECT_EQ(line, "           1") << "values divided back by 100";
    }
  }
  // The rounded case holds 4 points: 10, 10.3, 10.6, 10.9.
  VensoRun run;
  run.args = {"-nogr", "-dim64x4"};
  run.files["in.pds"] = "t\nh\n10 0.3 11\n" + pair(1);
  run.input = "INPUT DATA\nPDS FORMAT\nin.pds\nOUTPUT DATA\n3CAM\nout.3cam\n\n\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  std::istringstream cam(r.file("out.3cam"));
  std::string line;
  int count = 0;
  while (std::getline(cam, line)) ++count;
  // (11 - 10) / 0.3 is 3.33, which counts as 3 steps and so 4 points, one a line after the three
  // header lines.
  EXPECT_EQ(count, 3 + 4) << r.out;
}

}  // namespace
