// File series left to run on their own, driven through the venso binary:
// holes in a series end the run without a click, with the reason of each
// file left out and the count of files skipped; a series wider than an int
// is refused and a long run of missing files ends it; a format asked once
// serves the whole series; and the names of the saved scans never fall on
// each other or on an image of the series.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"
#include "tests/support/virtual_server.h"

namespace {

// A 16 x 16 image of the value v everywhere.
std::string unattended_image(double v) {
  return own_format_image(16, "flat", [v](double, double) { return v; });
}

// The values of a 16 x 16 image the run left, empty when it is not there.
std::vector<float> unattended_values(const VensoResult& r, const std::string& name) {
  if (!r.exists(name)) return {};
  OwnedSet s(32, 32, false, -1.0f);
  int status = st_good_value;
  const int retstat = read_venso(r.path(name), s.set, status);
  if (retstat != 0 || s.set.xnumdat != 16 || s.set.ynumdat != 16) return {};
  const std::vector<float>& data = s.data;
  std::vector<float> out;
  for (int j = 0; j < 16; ++j) out.insert(out.end(), data.begin() + j * 32, data.begin() + j * 32 + 16);
  return out;
}

std::size_t unattended_count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const char* const unattended_end = "EXIT\nEXIT MENU\nEXIT\nYES\n";

struct UnattendedHoles {
  const char* what;
  std::map<std::string, std::string> files;
  std::string answers;  // the command and the series
  std::vector<std::string> expect;  // in this order
};

// With the graphics window open every warning of a series loop used to be
// a box that waits for its "O.K." (a missing file stopped the run until
// clicked). The log file records each box shown: there must be none.
TEST(SeriesUnattended, HolesInASeriesEndTheRunWithoutAClick) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  const std::string a = unattended_image(1.0), b = unattended_image(2.0), c = unattended_image(3.0);
  const std::string cut = b.substr(0, b.size() / 2);
  const std::string large = own_format_image(20, "large", [](double, double) { return 9.0; });
  const std::string average = "AVERAGE\na1.vso\nYES\n";
  const UnattendedHoles cases[] = {
      {"the file after the first is missing",
       {{"a1.vso", a}, {"a3.vso", b}, {"a4.vso", c}},
       average + "a4.vso\n1\n",
       {"INFO: Number of files in the series =      4",
        "WARNING: File not input: a2.vso (file 2 of 4): not found",
        "INFO: Input a3.vso (file 3 of 4)", "INFO: Input a4.vso (file 4 of 4)",
        "INFO: Number of correctly input images =      3",
        "INFO: Number of files skipped =      1"}},
      {"a file in the middle is missing",
       {{"a1.vso", a}, {"a2.vso", b}, {"a4.vso", c}},
       average + "a4.vso\n1\n",
       {"INFO: Input a2.vso (file 2 of 4)",
        "WARNING: File not input: a3.vso (file 3 of 4): not found",
        "INFO: Number of correctly input images =      3",
        "INFO: Number of files skipped =      1"}},
      {"the last file of the steps is missing",
       {{"a1.vso", a}, {"a3.vso", b}, {"a6.vso", c}},
       average + "a6.vso\n2\n",
       {"INFO: Number of files in the series =      3", "INFO: Input a3.vso (file 2 of 3)",
        "WARNING: File not input: a5.vso (file 3 of 3): not found",
        "INFO: Number of correctly input images =      2",
        "INFO: Number of files skipped =      1"}},
      {"increment 2 steps over the holes",
       {{"a1.vso", a}, {"a3.vso", b}, {"a5.vso", c}},
       average + "a5.vso\n2\n",
       {"INFO: Input a3.vso (file 2 of 3)", "INFO: Input a5.vso (file 3 of 3)",
        "INFO: Number of correctly input images =      3",
        "INFO: Number of files skipped =      0"}},
      {"a file cut short",
       {{"a1.vso", a}, {"a2.vso", cut}, {"a3.vso", c}},
       average + "a3.vso\n1\n",
       {"WARNING: File not input: a2.vso (file 2 of 3): damaged or cut short",
        "INFO: Input a3.vso (file 3 of 3)", "INFO: Number of files skipped =      1"}},
      {"an empty file",
       {{"a1.vso", a}, {"a2.vso", ""}, {"a3.vso", c}},
       average + "a3.vso\n1\n",
       {"WARNING: File not input: a2.vso (file 2 of 3): empty",
        "INFO: Input a3.vso (file 3 of 3)", "INFO: Number of files skipped =      1"}},
      {"a file of another size",
       {{"a1.vso", a}, {"a2.vso", large}, {"a3.vso", c}},
       average + "a3.vso\n1\n",
       {"WARNING: File not input: a2.vso (file 2 of 3): of another size",
        "INFO: Number of files skipped =      1"}},
      {"a file cut short in the middle of an integration",
       {{"a1.vso", a}, {"a2.vso", cut}, {"a3.vso", c}},
       "INTEGRATE\na1.vso\nYES\na3.vso\n1\nO.K.\nEXIT\nO.K.\nO.K.\nNO\n",
       {"WARNING: File not input: a2.vso (file 2 of 3): damaged or cut short",
        "INFO: Input a3.vso (file 3 of 3)", "INFO: Integrating data",
        "INFO: Number of files skipped =      1"}},
  };
  for (const UnattendedHoles& h : cases) {
    SCOPED_TRACE(h.what);
    VensoRun run;
    run.args = {"-key", "-dim32x32", "-com"};
    run.env["DISPLAY"] = server.name();
    run.env["VENSO_WAIT_SCALE"] = "0";
    run.files = h.files;
    run.input = "OPEN LOG\n\nGUI\nFILE SERIES\n" + h.answers + unattended_end;
    const VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(find_in_order(r.out, h.expect), h.expect.size()) << r.out;
    ASSERT_TRUE(r.exists("venso.log")) << r.out;
    const std::string log = r.file("venso.log");
    EXPECT_EQ(unattended_count(log, "WARNING: GUI WARNING MESSAGE"), 0u) << log;
  }
}

// The number of a series' files is an int: wider spans are refused before
// anything is read, and a run of 100 missing files ends the series (it
// would otherwise try every name of the range, for hours).
TEST(SeriesUnattended, ASeriesTooWideOrMostlyMissingEndsAtOnce) {
  const std::string image = unattended_image(1.0);
  const struct {
    const char* what;
    const char* first;
    const char* last;
    std::vector<std::string> expect;
    std::vector<std::string> absent;
    // A series refused before its increment leaves that answer, which stops
    // the command stream.
    int exit_code = 0;
  } cases[] = {
      {"a span of 2^31 files is refused", "s_0.vso", "s_2147483647.vso",
       {"THE SERIES HAS MORE FILES THAN CAN BE COUNTED:", "CHOOSE NEARER FIRST AND LAST FILES"},
       {"FILE INCREMENT", "Number of files in the series", "Number of correctly input images"},
       1},
      {"100 files in a row not found end the series", "s_1.vso", "s_2147483647.vso",
       {"INFO: Number of files in the series = 2147483647",
        "WARNING: File not input: s_2.vso (file 2 of 2147483647): not found",
        "WARNING: File not input: s_101.vso (file 101 of 2147483647): not found",
        "WARNING: 100 files in a row not found, s_2.vso to s_101.vso",
        "the series ends here (2147483546 files not tried)",
        "INFO: Number of correctly input images =      1",
        "INFO: Number of files skipped =    100"},
       {"s_102.vso"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VensoRun run;
    run.args = {"-nogr", "-dim32x32", "-com"};
    run.files[c.first] = image;
    run.files[c.last] = image;
    run.input = std::string("GUI\nFILE SERIES\nAVERAGE\n") + c.first + "\nYES\n" + c.last +
                "\n1\n" + unattended_end;
    const VensoResult r = run_venso(run);
    ASSERT_FALSE(r.timed_out) << r.out.substr(0, 4000);
    ASSERT_EQ(r.exit_code, c.exit_code) << r.out.substr(0, 4000) << r.err;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out.substr(0, 8000);
    for (const std::string& text : c.absent) EXPECT_EQ(r.out.find(text), std::string::npos) << text;
  }
}

// A series whose extension names no format asks for the format once, for
// the first file: one answer serves every member, and the commands after
// the series are not taken by the format menu.
TEST(SeriesUnattended, TheFormatIsAskedOnceForTheWholeSeries) {
  VensoRun run;
  run.args = {"-nogr", "-dim32x32", "-com"};
  run.files["f_1.xyz"] = unattended_image(1.0);
  run.files["f_2.xyz"] = unattended_image(2.0);
  run.files["f_3.xyz"] = unattended_image(6.0);
  run.input = std::string("GUI\nFILE SERIES\nAVERAGE\nf_1.xyz\nVENSO\nYES\nf_3.xyz\n1\n") +
              "OUTPUT\nVENSO FORMAT\nNO\nout.vso\n" + unattended_end;
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("does not correspond to any of the available choices"), std::string::npos)
      << r.out;
  EXPECT_EQ(find_in_order(r.out, {"INFO: Input f_2.xyz (file 2 of 3)",
                                  "INFO: Input f_3.xyz (file 3 of 3)",
                                  "INFO: Number of correctly input images =      3",
                                  "INFO: Number of files skipped =      0"}),
            4u)
      << r.out;
  // The average of 1, 2 and 6 is 3 everywhere.
  const std::vector<float> values = unattended_values(r, "out.vso");
  ASSERT_EQ(values.size(), 256u) << r.out;
  for (float v : values) EXPECT_EQ(v, 3.0f);
}

struct UnattendedNames {
  const char* what;
  std::vector<std::string> members;  // written in this order, the first and last chosen
  std::string format_answer;         // for a name whose extension names no format
  std::string extension;
  std::vector<std::string> outputs;  // the files saved
  std::vector<std::string> not_written;
};

// The scans are named after their images: the extension of the image's
// own name is replaced (never a "." of a folder), and a number in that
// extension stays, so that no scan replaces another or an image.
TEST(SeriesUnattended, SavedScansNeverFallOnEachOtherOrOnTheSeries) {
  const UnattendedNames cases[] = {
      {"a dot in the folder name",
       {"exp.d/r_1", "exp.d/r_2", "exp.d/r_3"}, "VENSO\n", "dat",
       {"exp.d/r_1.dat", "exp.d/r_2.dat", "exp.d/r_3.dat"}, {"exp.dat"}},
      {"the number after the last dot of the name",
       {"frame.0001", "frame.0002", "frame.0003"}, "VENSO\n", "dat",
       {"frame.0001.dat", "frame.0002.dat", "frame.0003.dat"}, {"frame.dat"}},
      {"an extension equal to a member's number",
       {"a.1", "a.2", "a.3"}, "VENSO\n", "2", {"a.1.2", "a.2.2", "a.3.2"}, {}},
      {"a dot in the name before the number",
       {"run.v2_001.vso", "run.v2_002.vso", "run.v2_003.vso"}, "", ".int",
       {"run.v2_001.int", "run.v2_002.int", "run.v2_003.int"}, {"run.int", "run.v2_001..int"}},
  };
  for (const UnattendedNames& c : cases) {
    SCOPED_TRACE(c.what);
    VensoRun run;
    run.args = {"-nogr", "-dim32x32", "-com"};
    std::map<std::string, std::string> images;
    for (std::size_t k = 0; k < c.members.size(); ++k)
      images[c.members[k]] = own_format_image(16, "ring", [k](double x, double y) {
        return 10.0 + 50.0 * std::exp(-std::pow(std::hypot(x - 8.0, y - 8.0) - 3.0 - double(k), 2));
      });
    run.files = images;
    run.files["in.geo"] =
        "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = 0.1\n"
        "X_BEAM_CENTRE = 8.0\nY_BEAM_CENTRE = 8.0\nWAVELENGTH = 1.0e-10\n";
    run.input = "LOAD GEOMETRY\nin.geo\nGUI\nFILE SERIES\nINTEGRATE\n" + c.members.front() +
                "\n" + c.format_answer + "YES\n" + c.members.back() +
                "\n1\nO.K.\nEXIT\nO.K.\nO.K.\nYES\nSPREAD SHEET\n" + c.extension + "\n" +
                unattended_end;
    const VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    for (std::size_t k = 0; k < c.members.size(); ++k) {
      EXPECT_EQ(r.file(c.members[k]), images[c.members[k]]) << c.members[k] << " was changed";
      EXPECT_TRUE(r.exists(c.outputs[k])) << c.outputs[k] << "\n" << r.out;
    }
    for (const std::string& name : c.not_written) EXPECT_FALSE(r.exists(name)) << name;
    EXPECT_EQ(unattended_count(r.out, "INFO: Integrating data"), c.members.size()) << r.out;
    EXPECT_EQ(r.out.find("WARNING: File not input"), std::string::npos) << r.out;
  }
}

}  // namespace
