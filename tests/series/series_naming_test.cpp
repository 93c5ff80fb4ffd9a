// The names a series command builds from the first and the last file the
// user chose: fixed and variable width, prefix shortening, directories,
// increments and descending series.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "series/file_series.h"
#include "services/file_series.h"
#include "services/status.h"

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

}  // namespace
