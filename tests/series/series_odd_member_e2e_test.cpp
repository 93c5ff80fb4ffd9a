// One odd file in a series of TIFF images, driven through the venso binary:
// a member of another size is skipped alone, whatever its place, with its
// reason and name in the closing lines, and the result holds the mean (or
// the sum) of the good files, titled with the count it holds. A member of
// another pixel type is read: its values are on the same scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"
#include "tests/support/tiff_image.h"

namespace {

OwnFormatRead odd_read(const VensoResult& r, const std::string& name) {
  return r.exists(name) ? own_format_read(r.path(name), 130) : OwnFormatRead{};
}

std::size_t odd_count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

enum class Odd { smaller, larger, pixel_type };

struct OddCase {
  const char* what;
  const char* command;  // AVERAGE or SUMMATION
  Odd odd;
  int place;            // 1 to 5
};

// Five 64 x 64 members of value k (k = 1 to 5) but for one of value 50:
// 32 x 32, 128 x 128 (which the arrays hold), or of 8 bits (a detector
// writes one frame in another type).
TEST(SeriesOddMember, OneOddFileIsSkippedAloneWithItsNameAndTheResultSaysWhatItHolds) {
  const OddCase cases[] = {
      {"a smaller file just after the first", "AVERAGE", Odd::smaller, 2},
      {"a smaller file in the middle", "AVERAGE", Odd::smaller, 3},
      {"a smaller file at the end", "AVERAGE", Odd::smaller, 5},
      {"a larger file in the middle", "SUMMATION", Odd::larger, 3},
      {"a larger file just after the first", "AVERAGE", Odd::larger, 2},
      {"a larger file at the end", "SUMMATION", Odd::larger, 5},
      {"a file of another pixel type in the middle", "AVERAGE", Odd::pixel_type, 3},
      // The first file, confirmed by the user, is the one every member is
      // judged by: the others are then the odd ones.
      {"the first file smaller than the rest", "AVERAGE", Odd::smaller, 1},
      {"the first file larger than the rest", "SUMMATION", Odd::larger, 1},
  };
  for (const OddCase& c : cases) {
    SCOPED_TRACE(c.what);
    VensoRun run;
    run.args = {"-nogr", "-dim128x128", "-com"};
    std::vector<bool> good(6, true);
    for (int k = 1; k <= 5; ++k) {
      const bool odd = k == c.place;
      const int n = odd && c.odd == Odd::smaller ? 32 : odd && c.odd == Odd::larger ? 128 : 64;
      const TiffPixels type = odd && c.odd == Odd::pixel_type ? TiffPixels::u8 : TiffPixels::u16;
      const double value = odd ? 50.0 : k;
      run.files["o_" + std::to_string(k) + ".tif"] =
          tiff_image(n, n, type, [value](int, int) { return value; });
    }
    // Which files the first one's size admits.
    int used = 0;
    double sum = 0.0;
    std::vector<int> skipped;
    for (int k = 1; k <= 5; ++k) {
      const bool same = c.place == 1 ? k == 1 : k != c.place || c.odd == Odd::pixel_type;
      if (same) {
        ++used;
        sum += k == c.place ? 50.0 : k;
      } else {
        skipped.push_back(k);
      }
    }
    const bool average = std::string(c.command) == "AVERAGE";
    const float expected = static_cast<float>(average ? sum / used : sum);
    // The region form of the first file is accepted as it opens.
    run.input = std::string("GUI\nFILE SERIES\n") + c.command + "\no_1.tif\nO.K.\nYES\no_5.tif\n1\n" +
                "OUTPUT\nVENSO FORMAT\nNO\nout.vso\nEXIT\nEXIT MENU\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    std::vector<std::string> expect;
    for (int k : skipped)
      expect.push_back("WARNING: File not input: o_" + std::to_string(k) + ".tif (file " +
                       std::to_string(k) + " of 5): of another size than the first file");
    expect.push_back("INFO: Number of files read =      " + std::to_string(used));
    expect.push_back("INFO: Number of files skipped =      " + std::to_string(skipped.size()));
    // Neighbours skipped for one reason share a closing line.
    const std::string reason = ": of another size than the first file";
    if (skipped.size() == 1)
      expect.insert(expect.end(), {"INFO: Files skipped:", "      o_" + std::to_string(skipped[0]) +
                                                               ".tif (file " +
                                                               std::to_string(skipped[0]) +
                                                               " of 5)" + reason});
    else if (!skipped.empty())
      expect.insert(expect.end(),
                    {"INFO: Files skipped:", "      o_2.tif to o_5.tif (files 2 to 5 of 5)" + reason});
    EXPECT_EQ(find_in_order(r.out, expect), expect.size()) << r.out;
    for (int k = 2; k <= 5; ++k) {
      const bool is_skipped = std::find(skipped.begin(), skipped.end(), k) != skipped.end();
      EXPECT_EQ(odd_count(r.out, "INFO: Input o_" + std::to_string(k) + ".tif"), is_skipped ? 0u : 1u)
          << k << "\n" << r.out;
    }

    const OwnFormatRead result = odd_read(r, "out.vso");
    const int n = c.place == 1 && c.odd == Odd::smaller ? 32 : c.place == 1 ? 128 : 64;
    ASSERT_EQ(result.nx, n) << r.out;
    ASSERT_EQ(result.ny, n) << r.out;
    // The count is in the title only when it falls short of the series.
    EXPECT_EQ(result.title, used == 5 ? std::string("o_1.tif to o_5.tif")
                                      : "o_1.tif to o_5.tif, " + std::to_string(used) + " of 5");
    for (float v : result.data) ASSERT_FLOAT_EQ(v, expected);
  }
}

// INTEGRATE says how many scans it made, and its result's title too; the
// skipped file is named again at the end (and in the log).
TEST(SeriesOddMember, IntegrateCountsItsScansAndNamesTheSkippedFiles) {
  VensoRun run;
  run.args = {"-nogr", "-dim32x32", "-com"};
  const std::string ring = own_format_image(16, "ring", [](double x, double y) {
    return 10.0 + 50.0 * std::exp(-std::pow(std::hypot(x - 8.0, y - 8.0) - 4.0, 2));
  });
  run.files["i_1.vso"] = ring;
  run.files["i_2.vso"] = own_format_image(20, "large", [](double, double) { return 1.0; });
  run.files["i_3.vso"] = ring;
  run.files["in.geo"] =
      "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = 0.1\n"
      "X_BEAM_CENTRE = 8.0\nY_BEAM_CENTRE = 8.0\nWAVELENGTH = 1.0e-10\n";
  run.input = "OPEN LOG\n\nLOAD GEOMETRY\nin.geo\nGUI\nFILE SERIES\nINTEGRATE\ni_1.vso\nYES\n"
              "i_3.vso\n1\nO.K.\nEXIT\nO.K.\nO.K.\nNO\nOUTPUT\nVENSO FORMAT\nNO\nout.vso\n"
              "EXIT\nEXIT MENU\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::vector<std::string> closing = {
      "INFO: Number of files read =      2", "INFO: Number of files skipped =      1",
      "INFO: Files skipped:", "      i_2.vso (file 2 of 3): of another size than the first file",
      "INFO: Number of scans made =      2"};
  EXPECT_EQ(find_in_order(r.out, closing), closing.size()) << r.out;
  ASSERT_TRUE(r.exists("venso.log")) << r.out;
  EXPECT_EQ(find_in_order(r.file("venso.log"), closing), closing.size()) << r.file("venso.log");
  const OwnFormatRead result = odd_read(r, "out.vso");
  EXPECT_EQ(result.title, "i_1.vso to i_3.vso, 2 of 3") << r.out;
  EXPECT_EQ(result.ny, 3) << r.out;
}

}  // namespace
