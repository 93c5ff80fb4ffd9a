// TIFF files cut short, whether their image file directory comes before the
// pixels or after them (as libtiff writes it), and the files that are not
// baseline TIFF: each is refused through INPUT DATA with a line that names
// the cause, never with a bad status and the RESET question.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "detector_fixtures.h"
#include "tests/e2e/harness.h"

namespace {

using fixtures::put16;
using fixtures::put32;

constexpr int nx = 8, ny = 6, rows_per_strip = 2, strips = ny / rows_per_strip;

// A little-endian TIFF of 16-bit pixels in three strips, its directory
// right after the header or after the pixels; `cut` bytes kept (all when
// 0), and where each part starts.
struct Layout {
  std::string bytes;
  std::size_t directory = 0, pixels = 0;
};

Layout tiff16(bool directory_first) {
  const std::size_t pixel_bytes = 2 * nx * ny;
  const std::size_t entries = 9, directory_bytes = 2 + 12 * entries + 4;
  const std::size_t offsets_bytes = 4 * strips;
  Layout l;
  l.directory = directory_first ? 8 : 8 + pixel_bytes;
  l.pixels = directory_first ? 8 + directory_bytes + offsets_bytes : 8;
  const std::size_t offsets_at = l.directory + directory_bytes;
  std::string t(8 + pixel_bytes + directory_bytes + offsets_bytes, '\0');
  t.replace(0, 4, std::string("II*\0", 4));
  put32(t, 4, static_cast<std::uint32_t>(l.directory), false);
  for (int i = 0; i < nx * ny; ++i) put16(t, l.pixels + 2 * i, static_cast<std::uint16_t>(100 + i), false);
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  const Entry e[entries] = {{256, 3, 1, nx},
                            {257, 3, 1, ny},
                            {258, 3, 1, 16},
                            {259, 3, 1, 1},
                            {262, 3, 1, 1},
                            {273, 4, strips, static_cast<std::uint32_t>(offsets_at)},
                            {277, 3, 1, 1},
                            {278, 3, 1, rows_per_strip},
                            {279, 4, 1, 2 * nx * rows_per_strip}};
  put16(t, l.directory, entries, false);
  for (std::size_t k = 0; k < entries; ++k) {
    const std::size_t at = l.directory + 2 + 12 * k;
    put16(t, at, e[k].tag, false);
    put16(t, at + 2, e[k].type, false);
    put32(t, at + 4, e[k].count, false);
    if (e[k].type == 3) put16(t, at + 8, static_cast<std::uint16_t>(e[k].value), false);
    else put32(t, at + 8, e[k].value, false);
  }
  for (int s = 0; s < strips; ++s)
    put32(t, offsets_at + 4 * s,
          static_cast<std::uint32_t>(l.pixels + 2 * nx * rows_per_strip * s), false);
  l.bytes = t;
  return l;
}

VensoResult read_as(const char* format, const std::string& bytes) {
  VensoRun run;
  run.args = {"-nogr", "-com", "-dim16x16"};
  run.files["i.tif"] = bytes;
  // Answers for the region questions that follow a readable size.
  run.input = std::string("INPUT DATA\n") + format +
              "\ni.tif\n1\n1\n1\n1\n8\n6\nINFORMATION\nINFORMATION\nEXIT\nYES\n";
  return run_venso(run);
}

void expect_refused(const VensoResult& r, const std::string& why) {
  // The failed input stops the command stream: the region answers after it
  // are not taken for commands.
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find(why), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("File input failed"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("does not correspond"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("RESET"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("STATUS:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("appears to be good"), std::string::npos) << r.out;
}

TEST(TiffTruncation, CutShortFilesAreRefusedInWords) {
  struct Cut {
    const char* name;
    std::size_t (*keep)(const Layout&);
  };
  const Cut cuts[] = {
      {"in the header", [](const Layout&) -> std::size_t { return 5; }},
      {"in the directory", [](const Layout& l) { return l.directory + 40; }},
      {"in the strips", [](const Layout& l) { return l.pixels + nx * 2 * 3; }},
  };
  for (const char* format : {"TIFF", "IMAGEQUANT"})
    for (bool first : {true, false})
      for (const Cut& c : cuts) {
        SCOPED_TRACE(std::string(format) + (first ? ", directory first, cut " : ", directory last, cut ") + c.name);
        const Layout l = tiff16(first);
        expect_refused(read_as(format, l.bytes.substr(0, c.keep(l))), "(a truncated or damaged file)");
      }
}

TEST(TiffTruncation, WholeFilesReadWhereverTheirDirectoryLies) {
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "directory first" : "directory last");
    const VensoResult r = read_as("TIFF", tiff16(first).bytes);
    EXPECT_NE(r.out.find("INFO: Full image size =         8 *         6 pixels"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Current data is defined"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("File input failed"), std::string::npos) << r.out;
  }
}

// Files of the TIFF family that this reader does not take are named.
TEST(TiffTruncation, BigTiffIsCalledBigTiff) {
  for (bool big_endian : {false, true}) {
    std::string b(16, '\0');
    b.replace(0, 2, big_endian ? "MM" : "II");
    put16(b, 2, 43, big_endian);
    put16(b, 4, 8, big_endian);
    b[big_endian ? 15 : 8] = 16;  // the first directory at 16
    b += std::string(64, '\0');
    const VensoResult r = read_as("TIFF", b);
    expect_refused(r, "WARNING: The file is a BigTIFF file");
    EXPECT_EQ(r.out.find("genuine TIFF"), std::string::npos) << r.out;
  }
}

}  // namespace
