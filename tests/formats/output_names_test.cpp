// The name the output commands propose from after a series command: formed
// from the series' own name while the current data keep the series' title.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "format_fixtures.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/output_names.h"
#include "tests/support/piped_stdin.h"

namespace {

TEST(OutputNames, ASeriesProposesItsOwnName) {
  struct Case {
    const char* what;
    const char* first;
    const char* last;
    const char* proposal;
  };
  const Case cases[] = {
      {"one digit", "a1.vso", "a3.vso", "a1-3.vso"},
      {"leading zeros kept", "scan_0010.tif", "scan_0050.tif", "scan_0010-0050.tif"},
      {"numbers of different widths", "a9.dat", "a12.dat", "a9-12.dat"},
      {"a descending series", "a3.vso", "a1.vso", "a3-1.vso"},
      {"directory and postfix kept", "/d/x_01_cor.tif", "/d/x_03_cor.tif",
       "/d/x_01-03_cor.tif"},
      {"a series of one file is its name", "run_07.tif", "run_07.tif", "run_07.tif"},
      {"names of no series give the first", "a.img", "b.img", "a.img"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vso_formats_kept_reset();
    fio_propose_series_output(c.first, c.last, "series title");
    EXPECT_EQ(fio_output_proposal("koft.tif", "series title"), c.proposal);
  }
}

TEST(OutputNames, OtherDataProposeFromTheirInputFile) {
  vso_formats_kept_reset();
  EXPECT_EQ(fio_output_proposal("koft.tif", "koft.tif"), "koft.tif");
  fio_propose_series_output("a1.vso", "a3.vso", "a1.vso to a3.vso");
  // Data of another title (a file read since, the memory exchanged) are not
  // the series' result.
  EXPECT_EQ(fio_output_proposal("other.vso", "other.vso"), "other.vso");
  EXPECT_EQ(fio_output_proposal("other.vso", "a1.vso to a3.vso"), "a1-3.vso");
  vso_formats_kept_reset();
  EXPECT_EQ(fio_output_proposal("other.vso", "a1.vso to a3.vso"), "other.vso");
}

// The question on a proposed name says whether the file it names exists,
// a leading "~" standing for the home directory as in the name opened.
TEST(OutputNames, TheUsePromptSaysWhetherTheFileExists) {
  ScratchDir home;
  write_bytes(home.file("victim.tif"), "the image read");
  struct Case {
    const char* name;
    std::string file;
    bool exists;
  };
  const Case cases[] = {
      {"the full path of a file", home.file("victim.tif"), true},
      {"a file in the home directory", "~/victim.tif", true},
      {"no such file in the home directory", "~/other.tif", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In a child, whose home directory is the scratch one.
    const std::string out = with_piped_stdin("", [&] {
      setenv("HOME", home.file("").c_str(), 1);
      std::printf("[%s]\n", fio_use_prompt("USE:  ", c.file, 74).c_str());
    });
    const std::string said = c.exists ? " (exists, will be replaced)" : "";
    EXPECT_NE(out.find("[USE:  " + c.file + said + "]"), std::string::npos) << out;
  }
}

}  // namespace
