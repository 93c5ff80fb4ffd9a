// INTEGRATE of a series of five TIFF powder images whose third member is
// odd, driven through the venso binary: a member that is not input
// contributes nothing (its row is zeros and masked off, no scan is made or
// written for it), the scans made are the files read, the reason is the
// true one, and the title, the terminal and the log give the same counts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/codecs/mask_file.h"
#include "formats/codecs/own_format.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"
#include "tests/support/tiff_image.h"

namespace {

namespace fs = std::filesystem;

constexpr int member_bins_max = 128;

std::string member_ring(int k, int n, TiffPixels type = TiffPixels::u16) {
  return tiff_image(n, n, type, [k](int i, int j) {
    return 10.0 + 200.0 * std::exp(-std::pow(std::hypot(i + 0.5 - 32.0, j + 0.5 - 32.0) -
                                                 (8.0 + 2.0 * k),
                                             2) /
                                   4.0);
  });
}

struct MemberResult {
  int nx = 0, ny = 0;
  std::string title;
  std::vector<float> data;  // nx x ny
  std::vector<char> mask;   // nx x ny, 1 masked off
};

MemberResult member_result(const VensoResult& r) {
  MemberResult out;
  if (!r.exists("out.vso")) return out;
  OwnedSet s(member_bins_max, member_bins_max, false, -1.0f);
  int status = st_good_value;
  if (read_venso(r.path("out.vso"), s.set, status) != 0) return out;
  out.nx = s.set.xnumdat;
  out.ny = s.set.ynumdat;
  out.title = s.set.title;
  for (int j = 0; j < out.ny; ++j)
    for (int i = 0; i < out.nx; ++i)
      out.data.push_back(s.data[static_cast<std::size_t>(j) * member_bins_max + i]);
  if (!r.exists("m.msk")) return out;
  std::vector<char> mask(static_cast<std::size_t>(member_bins_max) * member_bins_max, 0);
  int opened = 1, id = 0, retstat = -1;
  fio_fileopen(r.path("m.msk"), "READ", opened, id, status);
  if (opened != 0) return out;
  fio_read_mask(member_bins_max, member_bins_max, out.nx, out.ny, retstat,
                reinterpret_cast<bool*>(mask.data()), status);
  if (retstat != 0 || status != st_good_value) return out;
  for (int j = 0; j < out.ny; ++j)
    for (int i = 0; i < out.nx; ++i)
      out.mask.push_back(mask[static_cast<std::size_t>(j) * member_bins_max + i]);
  return out;
}

std::size_t member_count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct MemberCase {
  const char* what;
  // Lays the third member (and anything else) in the work folder.
  std::function<void(VensoRun&, const fs::path&)> prepare;
  const char* reason;  // why the third member is skipped; null when it is input
  bool region = false;  // the first file read as a region of 48 x 48 pixels
  bool root_reads = true;  // the row holds when the test runs with every permission
};

TEST(SeriesMemberTable, AMemberNotInputContributesNothingAndEveryCountAgrees) {
  const MemberCase cases[] = {
      {"a smaller member", [](VensoRun& r, const fs::path&) { r.files["o_3.tif"] = member_ring(3, 32); },
       "of another size than the first file"},
      {"a larger member, whose corner the reader could take",
       [](VensoRun& r, const fs::path&) { r.files["o_3.tif"] = member_ring(3, 128); },
       "of another size than the first file"},
      {"a larger member after a first file read as a region",
       [](VensoRun& r, const fs::path&) { r.files["o_3.tif"] = member_ring(3, 128); },
       "of another size than the first file", true},
      {"every member whole after a first file read as a region",
       [](VensoRun& r, const fs::path&) { r.files["o_3.tif"] = member_ring(3, 64); }, nullptr,
       true},
      {"a member of another pixel type",
       [](VensoRun& r, const fs::path&) {
         r.files["o_3.tif"] = member_ring(3, 64, TiffPixels::u8);
       },
       nullptr},
      {"a PNG image renamed .tif",
       [](VensoRun& r, const fs::path&) {
         r.files["o_3.tif"] = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0@\0\0\0@\x08\0\0\0\0", 29) +
                              std::string(200, 'x');
       },
       "not a TIFF file"},
      {"a TIFF cut short",
       [](VensoRun& r, const fs::path&) { r.files["o_3.tif"] = member_ring(3, 64).substr(0, 3000); },
       "damaged or cut short"},
      {"a member nobody may read",
       [](VensoRun& r, const fs::path&) { r.files["o_3.tif"] = member_ring(3, 64); },
       "permission denied", false, false},
      {"a member that is a link to another member",
       [](VensoRun&, const fs::path& d) { fs::create_symlink("o_2.tif", d / "o_3.tif"); },
       nullptr},
  };
  for (const MemberCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.root_reads && geteuid() == 0) continue;  // every file is readable then
    VensoRun run;
    run.args = {"-nogr", "-dim128x128", "-com"};
    for (int k : {1, 2, 4, 5}) run.files["o_" + std::to_string(k) + ".tif"] = member_ring(k, 64);
    run.files["in.geo"] =
        "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = 0.1\n"
        "X_BEAM_CENTRE = 24.0\nY_BEAM_CENTRE = 24.0\nWAVELENGTH = 1.0e-10\n";
    // The files are laid out by the harness: the ones made here go in a
    // folder of their own, named by absolute paths.
    std::string folder = ::testing::TempDir() + "venso_members_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const fs::path dir = folder;
    c.prepare(run, dir);
    for (const auto& [name, bytes] : run.files) {
      std::FILE* f = std::fopen((dir / name).c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    run.files.clear();
    if (!c.root_reads) ::chmod((dir / "o_3.tif").c_str(), 0);
    const std::string first = (dir / "o_1.tif").string(), last = (dir / "o_5.tif").string();
    run.input = "OPEN LOG\n\nLOAD GEOMETRY\n" + (dir / "in.geo").string() +
                "\nGUI\nFILE SERIES\nINTEGRATE\n" + first + "\n" +
                (c.region ? "X-END\n48\nY-END\n48\n" : "") + "O.K.\nYES\n" + last +
                "\n1\nO.K.\nEXIT\nO.K.\nO.K.\nYES\nSPREAD SHEET\ndat\nOUTPUT\nVENSO FORMAT\nNO\n"
                "out.vso\nEXIT\nON-LINE CRYSTALLOGRAPHY\nMASK\nSAVE MASK\nm.msk\nEXIT\nEXIT\n"
                "EXIT MENU\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    const int read = c.reason == nullptr ? 5 : 4;
    const std::string n = std::to_string(read);
    // One line for each member, the first one included.
    std::vector<std::string> closing = {"INFO: Input " + first + " (file 1 of 5)"};
    if (c.reason != nullptr)
      closing.push_back("WARNING: File not input: " + (dir / "o_3.tif").string() +
                        " (file 3 of 5): " + c.reason);
    closing.insert(closing.end(), {"INFO: Number of files read =      " + n,
                                   "INFO: Number of scans made =      " + n});
    EXPECT_EQ(find_in_order(r.out, closing), closing.size()) << r.out;
    ASSERT_TRUE(r.exists("venso.log"));
    EXPECT_EQ(find_in_order(r.file("venso.log"), closing), closing.size()) << r.file("venso.log");
    // The kernel's and the reader's own lines stand once for the series.
    EXPECT_EQ(member_count(r.out, "owing to polarisation"), 1u) << r.out;
    // (A member the reader refused has all it said put out.)
    const bool refused_by_reader = c.reason != nullptr && std::string(c.reason) == "damaged or cut short";
    EXPECT_EQ(member_count(r.out, "INFO: Full image size"), refused_by_reader ? 2u : 1u) << r.out;
    EXPECT_EQ(member_count(r.out, " of 5)"), c.reason == nullptr ? 5u : 6u) << r.out;
    EXPECT_EQ(member_count(r.out, "INFO: Saving 1-D scan to file:"), static_cast<std::size_t>(read))
        << r.out;
    EXPECT_EQ(fs::exists(dir / "o_3.dat"), c.reason == nullptr) << r.out;

    const MemberResult result = member_result(r);
    ASSERT_EQ(result.ny, 5) << r.out;
    ASSERT_GT(result.nx, 0);
    EXPECT_EQ(result.title, c.reason == nullptr ? "o_1.tif to o_5.tif" : "o_1.tif to o_5.tif, 4 of 5");
    ASSERT_EQ(result.mask.size(), result.data.size()) << "no mask saved\n" << r.out;
    for (int k = 1; k <= 5; ++k) {
      const bool skipped = k == 3 && c.reason != nullptr;
      double sum = 0.0;
      int masked = 0;
      for (int i = 0; i < result.nx; ++i) {
        sum += std::fabs(result.data[static_cast<std::size_t>(k - 1) * result.nx + i]);
        masked += result.mask[static_cast<std::size_t>(k - 1) * result.nx + i] != 0;
      }
      if (skipped) {
        EXPECT_EQ(sum, 0.0) << "row " << k;
        EXPECT_EQ(masked, result.nx) << "row " << k;
      } else {
        EXPECT_GT(sum, 0.0) << "row " << k;
        EXPECT_EQ(masked, 0) << "row " << k;
      }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
}

// A scan name made beforehand as a link to the name another member's scan
// will have (its target not there yet) is that scan: the run is refused
// before any scan is written, so that no scan replaces another.
TEST(SeriesMemberTable, ADanglingLinkAtAScanNameIsTheScanItLeadsTo) {
  std::string folder = ::testing::TempDir() + "venso_members_XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const fs::path dir = folder;
  for (int k = 1; k <= 3; ++k) {
    std::FILE* f = std::fopen((dir / ("o_" + std::to_string(k) + ".tif")).c_str(), "wb");
    const std::string bytes = member_ring(k, 64);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  fs::create_symlink("o_3.dat", dir / "o_1.dat");
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.input = "GUI\nFILE SERIES\nINTEGRATE\n" + (dir / "o_1.tif").string() + "\nO.K.\nYES\n" +
              (dir / "o_3.tif").string() +
              "\n1\nO.K.\nEXIT\nO.K.\nO.K.\nYES\nSPREAD SHEET\ndat\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::vector<std::string> refusal = {"TWO OUTPUT FILES WOULD HAVE ONE NAME:", "o_3.dat",
                                            "IS THE SAME FILE AS", "o_1.dat"};
  EXPECT_EQ(find_in_order(r.out, refusal), refusal.size()) << r.out;
  EXPECT_EQ(r.out.find("INFO: Integrating data"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir / "o_3.dat"));
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
