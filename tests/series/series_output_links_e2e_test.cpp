// The scans INTEGRATE saves are named after their images; a name that is
// already a link (or another spelling of a member on a file system that
// ignores case) is the file it resolves to. An output that is a member of
// the series, or two outputs that are one file, refuse the run before any
// file is written, so that no image of the series is replaced.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

namespace fs = std::filesystem;

std::string links_read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct LinksCase {
  const char* what;
  const char* extension;
  // Made in the series' folder before the run.
  void (*prepare)(const fs::path& dir);
  std::vector<std::string> expect;  // empty: the run goes on and saves every scan
};

TEST(SeriesOutputLinks, AnOutputThatIsAMemberOrAnotherOutputRefusesTheRun) {
  const std::string replace = "THE OUTPUT FILES WOULD REPLACE THE INPUT FILES:";
  const LinksCase cases[] = {
      {"a link to a member, relative", "dat",
       [](const fs::path& d) { fs::create_symlink("r_2.vso", d / "r_2.dat"); },
       {replace, "r_2.dat", "IS THE SAME FILE AS", "r_2.vso", "CHOOSE ANOTHER EXTENSION"}},
      {"a link to a member, absolute", "dat",
       [](const fs::path& d) { fs::create_symlink(d / "r_3.vso", d / "r_1.dat"); },
       {replace, "r_1.dat", "IS THE SAME FILE AS", "r_3.vso"}},
      {"a link to a member through the parent folder", "dat",
       [](const fs::path& d) {
         fs::create_symlink(fs::path("..") / d.filename() / "r_1.vso", d / "r_1.dat");
       },
       {replace, "r_1.dat"}},
      {"a link to a link to a member", "dat",
       [](const fs::path& d) {
         fs::create_symlink("r_2.vso", d / "other.lnk");
         fs::create_symlink("other.lnk", d / "r_3.dat");
       },
       {replace, "r_3.dat"}},
      {"a second name of a member (a hard link)", "dat",
       [](const fs::path& d) { fs::create_hard_link(d / "r_2.vso", d / "r_2.dat"); },
       {replace, "r_2.dat"}},
      {"a name of a member spelt in capitals, where case is ignored", "VSO",
       [](const fs::path& d) { fs::create_symlink("r_2.vso", d / "r_2.VSO"); },
       {replace, "r_2.VSO"}},
      {"two outputs that are one file", "dat",
       [](const fs::path& d) {
         std::ofstream(d / "r_3.dat") << "old scan\n";
         fs::create_symlink("r_3.dat", d / "r_1.dat");
       },
       {"TWO OUTPUT FILES WOULD HAVE ONE NAME:", "r_3.dat", "IS THE SAME FILE AS", "r_1.dat"}},
      {"a link to a file outside the series is written through", "dat",
       [](const fs::path& d) {
         std::ofstream(d / "elsewhere.txt") << "old\n";
         fs::create_symlink("elsewhere.txt", d / "r_2.dat");
       },
       {}},
  };
  for (const LinksCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = ::testing::TempDir() + "venso_links_XXXXXX";
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    const fs::path dir = name;
    std::vector<std::string> images;
    for (int k = 1; k <= 3; ++k) {
      images.push_back(own_format_image(16, "ring", [k](double x, double y) {
        return 10.0 + 50.0 * std::exp(-std::pow(std::hypot(x - 8.0, y - 8.0) - 2.0 - k, 2));
      }));
      std::ofstream(dir / ("r_" + std::to_string(k) + ".vso"), std::ios::binary) << images.back();
    }
    c.prepare(dir);
    VensoRun run;
    run.args = {"-nogr", "-dim32x32", "-com"};
    run.files["in.geo"] =
        "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = 0.1\n"
        "X_BEAM_CENTRE = 8.0\nY_BEAM_CENTRE = 8.0\nWAVELENGTH = 1.0e-10\n";
    run.input = "LOAD GEOMETRY\nin.geo\nGUI\nFILE SERIES\nINTEGRATE\n" +
                (dir / "r_1.vso").string() + "\nYES\n" + (dir / "r_3.vso").string() +
                "\n1\nO.K.\nEXIT\nO.K.\nO.K.\nYES\nSPREAD SHEET\n" + c.extension +
                "\nEXIT\nEXIT MENU\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(links_read(dir / ("r_" + std::to_string(k) + ".vso")), images[k - 1])
          << "r_" << k << ".vso was changed\n" << r.out;
    if (c.expect.empty()) {
      EXPECT_NE(r.out.find("INFO: Number of scans made =      3"), std::string::npos) << r.out;
      EXPECT_NE(links_read(dir / "elsewhere.txt"), "old\n");
    } else {
      EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
      EXPECT_EQ(r.out.find("INFO: Integrating data"), std::string::npos) << r.out;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
}

}  // namespace
