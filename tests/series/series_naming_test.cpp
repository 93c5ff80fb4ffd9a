// The names a series command builds from the first and the last file the
// user chose: fixed and variable width, prefix shortening, directories,
// increments and descending series.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "series/file_series.h"
#include "services/numbered_file_names.h"
#include "services/status.h"
#include "tests/support/capture.h"

namespace {

VsoSeriesDefinition series_naming_from(const std::string& first, const std::string& last,
                                       int increment) {
  VsoSeriesDefinition s;
  int status = st_good_value;
  io_filesequence(first, last, s.result, s.start, s.end, s.increment, s.prefix,
                  s.variable_width, s.num_digits, s.postfix, s.extension, status);
  EXPECT_EQ(status, st_good_value);
  s.first_file = first;
  s.last_file = last;
  // The user's answer to "FILE INCREMENT" is a size; the direction stays.
  if (s.result == 0) s.increment = s.increment < 0 ? -increment : increment;
  return s;
}

std::vector<std::string> series_naming_names(const VsoSeriesDefinition& s) {
  std::vector<std::string> names;
  int status = st_good_value;
  for (int k = 0; k < vso_fs_count(s); ++k)
    names.push_back(vso_fs_name(s, vso_fs_number(s, k), status));
  EXPECT_EQ(status, st_good_value);
  return names;
}

struct SeriesNamingCase {
  const char* what;
  const char* first;
  const char* last;
  int increment;
  std::vector<std::string> names;
};

TEST(SeriesNaming, NamesFollowTheFirstAndLastFile) {
  const SeriesNamingCase cases[] = {
      {"fixed width keeps leading zeros", "scan_0010.tif", "scan_0013.tif", 1,
       {"scan_0010.tif", "scan_0011.tif", "scan_0012.tif", "scan_0013.tif"}},
      {"variable width writes no zeros", "a9.dat", "a12.dat", 1,
       {"a9.dat", "a10.dat", "a11.dat", "a12.dat"}},
      {"a shared leading digit stays in the prefix", "110.img", "113.img", 1,
       {"110.img", "111.img", "112.img", "113.img"}},
      {"the postfix follows the number", "run7_b.cbf", "run9_b.cbf", 1,
       {"run7_b.cbf", "run8_b.cbf", "run9_b.cbf"}},
      {"the directory is part of every name", "/data/x/r_01.vso", "/data/x/r_03.vso", 1,
       {"/data/x/r_01.vso", "/data/x/r_02.vso", "/data/x/r_03.vso"}},
      {"an increment leaves out the last file off its step", "f1.v", "f10.v", 2,
       {"f1.v", "f3.v", "f5.v", "f7.v", "f9.v"}},
      {"a descending series steps down", "d_05.vso", "d_02.vso", 1,
       {"d_05.vso", "d_04.vso", "d_03.vso", "d_02.vso"}},
      {"a descending series with an increment", "d_09.vso", "d_02.vso", 3,
       {"d_09.vso", "d_06.vso", "d_03.vso"}},
      {"one file", "only.vso", "only.vso", 1, {"only.vso"}},
  };
  for (const SeriesNamingCase& c : cases) {
    const VsoSeriesDefinition s = series_naming_from(c.first, c.last, c.increment);
    ASSERT_EQ(s.result, 0) << c.what;
    EXPECT_EQ(series_naming_names(s), c.names) << c.what;
  }
}

TEST(SeriesNaming, TitleJoinsTheChosenNamesWithoutDirectories) {
  VsoSeriesDefinition s = series_naming_from("/data/run_0001.tif", "/data/run_0010.tif", 2);
  int status = st_good_value;
  EXPECT_EQ(vso_fs_title(s, status), "run_0001.tif to run_0010.tif");
  EXPECT_EQ(vso_fs_count(s), 5);
}

// The output name of a member replaces the extension of its own name,
// never a "." of a folder; a member whose number lies after the last "."
// keeps it, the extension added.
TEST(SeriesNaming, OutputNamesKeepEachMemberApart) {
  const struct {
    const char* what;
    const char* first;
    const char* last;
    const char* member;
    const char* extension;
    const char* output;
  } cases[] = {
      {"the extension replaced", "r_01.vso", "r_03.vso", "r_02.vso", "int", "r_02.int"},
      {"an extension given with its dot", "r_01.vso", "r_03.vso", "r_02.vso", ".dat", "r_02.dat"},
      {"a folder with a dot, a name without one", "exp.d/r_1", "exp.d/r_3", "exp.d/r_2", "dat",
       "exp.d/r_2.dat"},
      {"a folder with a dot, a name with one", "/data.v1/run_0001.tif", "/data.v1/run_0010.tif",
       "/data.v1/run_0003.tif", "zel", "/data.v1/run_0003.zel"},
      {"the number after the last dot stays", "frame.0001", "frame.0003", "frame.0002", "dat",
       "frame.0002.dat"},
      {"an extension equal to a member's number", "a.1", "a.3", "a.1", "2", "a.1.2"},
      {"a dot before the number, the extension after it", "run.v2_001.vso", "run.v2_003.vso",
       "run.v2_002.vso", "int", "run.v2_002.int"},
      {"a postfix and a double extension", "scan1_b.tar.gz", "scan3_b.tar.gz", "scan2_b.tar.gz",
       "int", "scan2_b.tar.int"},
  };
  for (const auto& c : cases) {
    const VsoSeriesDefinition s = series_naming_from(c.first, c.last, 1);
    ASSERT_EQ(s.result, 0) << c.what;
    EXPECT_EQ(vso_fs_output_name(s, c.member, c.extension), c.output) << c.what;
  }
}

// Before a loop that saves a file per member: a fixed width of 0 digits
// leaves the number out of every name, so the members after the first
// would all save to one file; the run is refused and nothing is written.
TEST(SeriesNaming, OutputsThatWouldShareOneFileRefuseTheRun) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    int end;
    int num_digits;
    bool refused;
  } cases[] = {
      {"three members with a fixed width of 0 digits", 3, 0, true},
      {"one member with a fixed width of 0 digits", 1, 0, false},
      {"three members with a fixed width of 1 digit", 3, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = ::testing::TempDir() + "venso_naming_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    VsoSeriesDefinition s;
    s.result = 0;
    s.prefix = folder + "/r_";
    s.start = 1;
    s.end = c.end;
    s.num_digits = c.num_digits;
    s.extension = ".vso";
    int status = st_good_value;
    std::set<fs::path> members;
    for (int k = 0; k < vso_fs_count(s); ++k) {
      const std::string name = vso_fs_name(s, vso_fs_number(s, k), status);
      if (k == 0) s.first_file = name;
      std::ofstream(name) << "member\n";
      members.insert(name);
    }
    s.last_file = vso_fs_name(s, s.end, status);
    bool refused = false;
    const std::string out =
        capture_stdout([&] { refused = vso_fs_outputs_collide(s, "dat", status); });
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(refused, c.refused) << out;
    EXPECT_EQ(out.find("TWO OUTPUT FILES WOULD HAVE ONE NAME:") != std::string::npos, c.refused)
        << out;
    std::set<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) files.insert(e.path());
    EXPECT_EQ(files, members);
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
}

// The count of a series is taken in 64 bits: the span of the whole integer
// range neither wraps round nor goes below one file.
TEST(SeriesNaming, CountsOfWideSeries) {
  const struct {
    const char* first;
    const char* last;
    int increment;
    int count;
  } cases[] = {
      {"s_1", "s_2147483647", 1, 2147483647},
      {"s_0", "s_2147483647", 2, 1073741824},
      {"s_0", "s_2147483647", 1, 2147483647},  // refused by the definition; never wraps
      {"s_2147483647", "s_0", 1, 2147483647},
  };
  for (const auto& c : cases) {
    const VsoSeriesDefinition s = series_naming_from(c.first, c.last, c.increment);
    ASSERT_EQ(s.result, 0) << c.first << " " << c.last;
    EXPECT_EQ(vso_fs_count(s), c.count) << c.first << " " << c.last << " " << c.increment;
  }
}

// Why a member that exists was not read: the reason a user can act on, and
// "damaged or cut short" only for a file of the series' format.
TEST(SeriesNaming, AMemberNotReadIsGivenItsTrueReason) {
  struct Row {
    const char* what;
    int access_error;
    std::string head;
    const char* format;
    const char* reason;
  };
  const std::string tiff("II*\0\x08\0\0\0", 8), png("\x89PNG\r\n\x1a\n", 8);
  const std::string own = "\\$FFF_START:00000000s";
  const Row rows[] = {
      {"a TIFF that the reader refused", 0, tiff, "TIFF", "damaged or cut short"},
      {"a big-endian TIFF", 0, std::string("MM\0*", 4), "TIFF", "damaged or cut short"},
      {"a PNG image named .tif", 0, png, "TIFF", "not a TIFF file"},
      {"a text file in a TIFF series", 0, "1 2 3\n", "TIFF", "not a TIFF file"},
      {"a file too short for a mark", 0, "II", "TIFF", "not a TIFF file"},
      {"an own-format file", 0, own, "VENSO STANDARD FORMAT", "damaged or cut short"},
      {"a TIFF in an own-format series", 0, tiff, "VENSO STANDARD FORMAT", "not a VENSO file"},
      {"no permission", EACCES, "", "TIFF", "permission denied"},
      {"no permission, whatever the format", EACCES, "", "BINARY", "permission denied"},
      {"a format without a mark, another format's mark seen", 0, tiff, "BINARY",
       "not a BINARY file (it looks like a TIFF file)"},
      {"a format without a mark, nothing else seen", 0, std::string(64, '\1'), "BINARY",
       "damaged or cut short"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(vso_fs_read_failure(r.access_error, r.head, r.format), r.reason) << r.what;
}

}  // namespace
