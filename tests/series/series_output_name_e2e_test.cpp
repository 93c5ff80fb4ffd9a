// The OUTPUT of the file-series interface after a series command proposes
// its file name from the series, not from the file read before the series
// (whose name the interface still holds).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

// Both tests script the binary through its standard answers: each line of the input string answers
// the next prompt, so the order of the lines must follow the menus. The first test looks at the
// name a prompt proposes and at the file saved under it. The second offers one output name per
// case and then compares the members on disk, byte for byte, with the images kept in memory before
// the run.
TEST(SeriesOutputName, TheProposalIsFormedFromTheSeries) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    // The loop appends the format and a YES to these lines, and that YES accepts the proposed
    // name, so the last command here must leave the program waiting for a format.
    std::string commands;  // in the file-series interface, ending in OUTPUT
    std::string prompt;
    std::string written;
  };
  const Case cases[] = {
      {"after AVERAGE",
       {"a1.vso", "a2.vso", "a3.vso"},
       "AVERAGE\na1.vso\nYES\na3.vso\n1\nOUTPUT\n",
       "USE:  a1-3.tif [NO]:",
       "a1-3.tif"},
      {"after SUMMATION of numbers with leading zeros",
       {"scan_0010.vso", "scan_0011.vso"},
       "SUMMATION\nscan_0010.vso\nYES\nscan_0011.vso\n1\nOUTPUT\n",
       "USE:  scan_0010-0011.tif [NO]:",
       "scan_0010-0011.tif"},
      {"after INPUT (1-D)",
       {"a1.vso", "a2.vso"},
       "INPUT (1-D)\na1.vso\nYES\na2.vso\n1\n1\nOUTPUT\n",
       "USE:  a1-2.tif [NO]:",
       "a1-2.tif"},
      {"an image input after the series proposes from its own name",
       {"a1.vso", "a2.vso", "other.vso"},
       "AVERAGE\na1.vso\nYES\na2.vso\n1\nEXIT\n2-D FITTING\nINPUT\nother.vso\nOUTPUT\n",
       "USE:  other.tif [",
       "other.tif"},
  };
  for (const Case& c : cases) {
    VensoRun run;
    run.args = {"-nogr", "-dim64x64", "-com"};
    // The files share one image because only their names matter to the proposal.
    const std::string image = own_format_image(2, "image", [](double x, double) { return x; });
    // This file is read before the series and is a member of none, so a proposal still formed from
    // the name held earlier would show up as koft.tif.
    run.files["koft.vso"] = image;
    for (const std::string& name : c.files) run.files[name] = image;
    run.input = "INPUT DATA\nVENSO\nkoft.vso\nGUI\nFILE SERIES\n" + c.commands +
                "TIFF FLOATS\nYES\nEXIT\nEXIT MENU\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.prompt), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.find("koft.tif"), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_TRUE(r.exists(c.written)) << c.what << "\n" << r.out;
  }
}

// The series' OUTPUT given a member of the series, however it is spelt,
// keeps that raw file and says so; a name of its own is written.
TEST(SeriesOutputName, AMemberOfTheSeriesIsNeverReplacedWhateverItsSpelling) {
  struct Case {
    const char* what;
    std::string name;
    bool refused;
  };
  // link.vso and hard.vso both lead to a3.vso. "./a1.vso" is joined to the folder and becomes
  // folder/./a1.vso, which differs as text from the name of the member although it is the same
  // file.
  const Case cases[] = {
      {"the member's name", "a2.vso", true},
      {"the name with its folder", "./a1.vso", true},
      {"a link to a member", "link.vso", true},
      {"a hard link to a member", "hard.vso", true},
      {"a name of its own", "mean.vso", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = ::testing::TempDir() + "venso_member_out_XXXXXX";
    // mkdtemp overwrites the six X's in place, which is why the name is a mutable string and why
    // the path is taken from it only afterwards.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::filesystem::path dir = folder;
    std::vector<std::string> images;
    for (int k = 1; k <= 3; ++k) {
      // Adding k gives each member different values, so one member written over another is
      // noticed.
      images.push_back(own_format_image(4, "image", [k](double x, double) { return x + k; }));
      std::ofstream(dir / ("a" + std::to_string(k) + ".vso"), std::ios::binary) << images.back();
    }
    // The target of a symbolic link is resolved from the folder holding the link, so the bare name
    // is enough; the hard link below needs the full path, or it would be looked up in the working
    // directory.
    std::filesystem::create_symlink("a3.vso", dir / "link.vso");
    std::filesystem::create_hard_link(dir / "a3.vso", dir / "hard.vso");
    VensoRun run;
    run.args = {"-nogr", "-dim64x64", "-com"};
    const std::string here = dir.string() + "/";
    // The NO turns down the proposed name, so that the name of the case can be typed instead.
    run.input = "GUI\nFILE SERIES\nAVERAGE\n" + here + "a1.vso\nYES\n" + here +
                "a3.vso\n1\nOUTPUT\nVENSO FORMAT\nNO\n" +
                here + c.name +
                "\nEXIT\nEXIT MENU\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    // A refused output is a loss the run ends on.
    ASSERT_EQ(r.exit_code, c.refused ? 2 : 0) << r.out;
    if (c.refused) {
      // The message quotes the name as it was typed, not the member it resolves to.
      EXPECT_NE(r.out.find("1 output not written: " + here + c.name +
                           " (a file of the series the run read)"),
                std::string::npos)
          << r.out;
    }
    for (int k = 1; k <= 3; ++k) {
      std::ifstream in(dir / ("a" + std::to_string(k) + ".vso"), std::ios::binary);
      // The extra parentheses round the first iterator keep this from being parsed as a function
      // declaration.
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(bytes, images[static_cast<std::size_t>(k - 1)]) << "a" << k << ".vso changed\n" << r.out;
    }
    // Comparing the two truth values tests both directions: the notice must appear for a refused
    // name and must be absent for a name of its own.
    EXPECT_EQ(r.out.find("is a file of the series the run read: it is not replaced") !=
                  std::string::npos,
              c.refused)
        << r.out;
    if (!c.refused) {
      EXPECT_TRUE(std::filesystem::exists(dir / c.name)) << r.out;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}

}  // namespace
