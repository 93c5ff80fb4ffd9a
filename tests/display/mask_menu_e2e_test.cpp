// The MASK menu of the SAXS interface, driven through the command stream:
// tools chosen by name, points typed as their count and coordinates. The
// mask that results is read back from the mask file SAVE MASK writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

struct MaskImage {
  int nx = 0, ny = 0;
  std::vector<bool> masked;  // row by row
  bool ok = false;
  // Both indices start at 1, as in the program's own commands: in a 20-wide mask at(4, 4) reads
  // entry 63. There is no range check, so check ok before calling it.
  bool at(int i, int j) const { return masked[static_cast<std::size_t>(j - 1) * nx + i - 1]; }
  int count() const {
    int n = 0;
    for (bool b : masked) n += b ? 1 : 0;
    return n;
  }
};

// The bytes go through unsigned char first, since a plain char of 0x80 or more may be negative and
// would fill the upper bits with ones. The caller must make sure that four bytes exist from this
// offset.
std::uint32_t word_at(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Decodes a mask file: a 1024-byte header ("MASK" as four words, then the
// sizes), then one bit per element in little-endian 32-bit words by rows.
MaskImage decode(const std::string& bytes) {
  // ok stays false until the last step, so each early return hands back a mask marked as
  // unreadable.
  MaskImage m;
  // The length is tested first, which keeps the header reads below inside the string even when it
  // is empty.
  if (bytes.size() < 1024 || word_at(bytes, 0) != 'M' || word_at(bytes, 12) != 'K') return m;
  m.nx = static_cast<int>(word_at(bytes, 16));
  m.ny = static_cast<int>(word_at(bytes, 20));
  // Rounds up, because each row starts on a new word: 20 elements take one word, 33 take two.
  const std::size_t words = (static_cast<std::size_t>(m.nx) + 31) / 32;
  // Here the sizes are already filled in but there are no elements, so nx and ny alone do not show
  // that decoding worked.
  if (bytes.size() < 1024 + 4 * words * m.ny) return m;
  for (int j = 0; j < m.ny; ++j)
    for (int i = 0; i < m.nx; ++i) {
      // i counts from 0 here, and the lowest bit of a word is its leftmost element: i = 33 is bit
      // 1 of the row's second word.
      const std::uint32_t w = word_at(bytes, 1024 + 4 * (j * words + i / 32));
      m.masked.push_back(((w >> (i % 32)) & 1u) != 0);
    }
  m.ok = true;
  return m;
}

// A mask file written by this test, of nx x ny with the given elements set.
std::string encode(int nx, int ny, const std::vector<std::pair<int, int>>& set) {
  std::string b(1024, '\0');
  // Writes the low byte first, the reverse of word_at. It overwrites bytes in place, so the string
  // must already reach four bytes past the offset.
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFFu);
  };
  put(0, 'M');
  put(4, 'A');
  put(8, 'S');
  put(12, 'K');
  put(16, static_cast<std::uint32_t>(nx));
  put(20, static_cast<std::uint32_t>(ny));
  const std::size_t words = (static_cast<std::size_t>(nx) + 31) / 32;
  std::vector<std::uint32_t> rows(words * ny, 0u);
  // The pairs count from 1. For 20 x 20, element (20, 20) becomes bit 19 of rows[19]. A pair given
  // twice does no harm, as the bit is only set again.
  for (auto [i, j] : set) rows[(j - 1) * words + (i - 1) / 32] |= 1u << ((i - 1) % 32);
  for (std::uint32_t w : rows) {
    // Room for the word is made before put is called, because put cannot lengthen the string.
    b.resize(b.size() + 4);
    put(b.size() - 4, w);
  }
  return b;
}

// The three text fields are joined into the stream as they are, so each one that is not empty must
// end with a newline, or its last line would run into the next command.
struct MaskRun {
  // The tests leave this at 20 x 20, and their expected counts rest on it: 400 elements in all, so
  // 399 means all but one.
  int nx = 20, ny = 20;
  std::string before;   // keyboard commands before the interface
  std::string inside;   // interface choices before its MASK
  std::string choices;  // MASK menu input
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> home_files;
};

// Creates nx x ny data of zeros, enters the SAXS interface and its MASK
// menu, makes the choices, saves the mask as "out.msk" and leaves.
VensoResult mask_run(const MaskRun& m) {
  VensoRun run;
  run.args = {"-nogr", "-dim" + std::to_string(m.nx) + "x" + std::to_string(m.ny), "-com"};
  // The closing lines undo the opening ones: after the save, one EXIT leaves MASK, the next leaves
  // SAXS, EXIT MENU leaves the top menu, and EXIT with YES ends the program.
  run.input = "CREATE DATA\n" + std::to_string(m.nx) + "\n" + std::to_string(m.ny) + "\n" +
              m.before + "GUI\nSAXS / GISAXS\n" + m.inside + "MASK\n" + m.choices +
              "SAVE MASK\nout.msk\nEXIT\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  run.files = m.files;
  run.home_files = m.home_files;
  return run_venso(run);
}

std::string pixel(int i, int j, float value) {
  return "SET PIXEL VALUE\n" + std::to_string(i) + "\n" + std::to_string(j) + "\n" +
         std::to_string(value) + "\n";
}

// Points typed for the coordinate input: the count, then x and y of each.
std::string points(const std::vector<std::pair<float, float>>& p) {
  // Coordinates run along the element edges: element i covers i - 1 to i and has its centre at i -
  // 0.5. So the point 10.5 is the middle of element 11, not of element 10.
  std::string s = std::to_string(p.size()) + "\n";
  for (auto [x, y] : p) s += std::to_string(x) + "\n" + std::to_string(y) + "\n";
  return s;
}

TEST(MaskMenu, ToolsMaskTheExpectedElements) {
  struct Case {
    const char* name;
    std::string before, choices;
    int expect;
  };
  // A disc of diameter 5 holds the elements whose centres are within 2.5 of its middle: columns of
  // 3, 5, 5, 5 and 3, which makes 21.
  const std::string one_peak = "MASK PEAKS (5)\n" + points({{10.5f, 10.5f}});
  // The counts follow from geometry. In the corner only offsets of 0 or more remain, so the disc
  // of 21 shrinks to 3 + 3 + 2 = 8. Growth adds the four direct neighbours, giving 1, 5, then 13.
  // The polygon from 2 to 7 by 2 to 5 holds 5 x 3 = 15 elements, and the zoom from 10 to 20 holds
  // 10 x 10 = 100.
  const Case cases[] = {
      {"threshold less than 0.5 masks all but the one high value", pixel(2, 3, 1.0f),
       "THRESHOLD MASK\nYES\n0.5\n", 399},
      {"threshold greater than 0.5 masks the one high value", pixel(2, 3, 1.0f),
       "THRESHOLD MASK\nNO\n0.5\n", 1},
      {"equality never masks", "", "THRESHOLD MASK\nYES\n0.0\nTHRESHOLD MASK\nNO\n0.0\n", 0},
      {"two thresholds mask the union", pixel(2, 3, 1.0f) + pixel(4, 4, -1.0f),
       "THRESHOLD MASK\nNO\n0.5\nTHRESHOLD MASK\nYES\n-0.5\n", 2},
      {"peak of diameter 5 in the corner", "", "MASK PEAKS (5)\n" + points({{0.5f, 0.5f}}), 8},
      {"peaks of every diameter", "",
       "MASK PEAKS (9)\n" + points({{10.5f, 10.5f}}), 69},
      {"the same peak twice", "", one_peak + one_peak, 21},
      {"two peaks in one input", "",
       "MASK PEAKS (5)\n" + points({{3.5f, 3.5f}, {15.5f, 15.5f}}), 42},
      {"grow one cycle", pixel(10, 10, 5.0f), "THRESHOLD MASK\nNO\n1.0\nGROW MASK\n1\n", 5},
      {"grow two cycles", pixel(10, 10, 5.0f), "THRESHOLD MASK\nNO\n1.0\nGROW MASK\n2\n", 13},
      {"grow on nothing changes nothing", "", "GROW MASK\n3\n", 0},
      {"polygon of whole pixels", "",
       "MASK POLYGON\n" + points({{2.0f, 2.0f}, {7.0f, 2.0f}, {7.0f, 5.0f}, {2.0f, 5.0f}}), 15},
      {"polygon of one vertex does nothing", "", "MASK POLYGON\n" + points({{5.5f, 5.5f}}), 0},
      {"un-mask polygon inside a peak", "",
       "MASK PEAKS (9)\n" + points({{10.5f, 10.5f}}) + "UN-MASK POLYGON\n" +
           points({{8.0f, 8.0f}, {13.0f, 8.0f}, {13.0f, 13.0f}, {8.0f, 13.0f}}),
       69 - 25},
      {"invert", pixel(2, 3, 1.0f), "THRESHOLD MASK\nNO\n0.5\nINVERT MASK\n", 399},
      {"invert twice", pixel(2, 3, 1.0f), "THRESHOLD MASK\nNO\n0.5\nINVERT MASK\nINVERT MASK\n",
       1},
      {"clear after zoom clears the whole data", pixel(2, 3, 1.0f),
       "THRESHOLD MASK\nNO\n0.5\nZOOM IN\n2\n10.0\n10.0\n20.0\n20.0\nCLEAR MASK\n", 0},
      {"invert after zoom covers the region only", "",
       "ZOOM IN\n2\n10.0\n10.0\n20.0\n20.0\nINVERT MASK\n", 100},
      {"full un-zoom gives the whole data back", "",
       "ZOOM IN\n2\n10.0\n10.0\n20.0\n20.0\nFULL UN-ZOOM\nINVERT MASK\n", 400},
      {"peak outside the zoomed region still masked whole", "",
       "ZOOM IN\n2\n10.0\n10.0\n20.0\n20.0\nMASK PEAKS (5)\n" + points({{4.5f, 4.5f}}), 21},
      {"escape from a prompt leaves the mask and the menu", "",
       "THRESHOLD MASK\n\\\\\nMASK PEAKS (5)\n" + points({{10.5f, 10.5f}}), 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaskRun m;
    m.before = c.before;
    m.choices = c.choices;
    const VensoResult r = mask_run(m);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    const MaskImage mask = decode(r.file("out.msk"));
    // An unreadable mask has a count of 0, which would pass the cases that expect 0, so this must
    // hold first. A failure here ends the whole test, not just this case.
    ASSERT_TRUE(mask.ok) << r.out;
    EXPECT_EQ(mask.nx, 20);
    EXPECT_EQ(mask.ny, 20);
    EXPECT_EQ(mask.count(), c.expect) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  }
}

}  // namespace

namespace {

// Elements of a 20 x 20 image whose centre lies within `half` of the
// circle of radius r about (xc, yc) at an angle between a1 and a3 (radians,
// a1 may be negative), counted directly.
int band_count(float xc, float yc, float r, float half, double a1, double a3) {
  int n = 0;
  for (int j = 1; j <= 20; ++j)
    for (int i = 1; i <= 20; ++i) {
      // Measured from the centre of the element, hence the half. About (10, 10) the offsets are
      // never 0, so no element lies on an axis, where rounding could decide whether an arc ending
      // at 0 or 180 degrees takes it in.
      const double dx = i - 0.5 - xc, dy = j - 0.5 - yc;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d < r - half || d > r + half) continue;
      const double t = std::atan2(dy, dx);
      // atan2 gives angles from -pi to pi. The second test adds a full turn, so a range reaching
      // beyond pi is matched too, while a range with a negative start is matched by the first. An
      // element is counted once at most.
      if ((t >= a1 && t <= a3) || (t + 2 * M_PI >= a1 && t + 2 * M_PI <= a3)) ++n;
    }
  return n;
}

// The centre (10, 10) and radius 6 must agree with the band_count calls in the test below. 90
// degrees gives the point (10, 16).
std::pair<float, float> on_circle(double degrees) {
  const double a = degrees * M_PI / 180.0;
  return {static_cast<float>(10.0 + 6.0 * std::cos(a)), static_cast<float>(10.0 + 6.0 * std::sin(a))};
}

TEST(MaskMenu, ArcMasksTheBandAlongTheArcThroughThreePoints) {
  // The half width of 1 belongs to the "2" typed as the width in the cases, giving a band from
  // radius 5 to 7.
  const int upper = band_count(10, 10, 6, 1, 0.0, M_PI);
  const int across_zero = band_count(10, 10, 6, 1, -M_PI / 3, M_PI / 6);
  // If a reference count were 0, a menu that masks nothing would pass the cases using it.
  ASSERT_GT(upper, 0);
  ASSERT_GT(across_zero, 0);
  struct Case {
    const char* name;
    std::string choices;
    int expect;
  };
  // The middle point decides which way round the arc runs, so reversing the three points gives the
  // same band. In the default case CLEAR MASK comes between the two arcs, so that the count shows
  // only the second one, whose width is an empty line.
  const Case cases[] = {
      {"anticlockwise upper half", "MASK ARC\n" + points({on_circle(0), on_circle(90), on_circle(180)}) + "2\n",
       upper},
      {"the same points in reverse order",
       "MASK ARC\n" + points({on_circle(180), on_circle(90), on_circle(0)}) + "2\n", upper},
      {"an arc across angle 0 masks both sides of it",
       "MASK ARC\n" + points({on_circle(-60), on_circle(0), on_circle(30)}) + "2\n",
       across_zero},
      {"the width entered is the next default",
       "MASK ARC\n" + points({on_circle(0), on_circle(90), on_circle(180)}) + "2\nCLEAR MASK\n" +
           "MASK ARC\n" + points({on_circle(0), on_circle(90), on_circle(180)}) + "\n",
       upper},
      {"escape at the width masks nothing",
       "MASK ARC\n" + points({on_circle(0), on_circle(90), on_circle(180)}) + "\\\\\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaskRun m;
    m.choices = c.choices;
    const VensoResult r = mask_run(m);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    const MaskImage mask = decode(r.file("out.msk"));
    ASSERT_TRUE(mask.ok) << r.out;
    EXPECT_EQ(mask.count(), c.expect) << r.out;
  }
  // Collinear points: a warning, no width asked for, nothing masked.
  MaskRun m;
  // No width follows the points, because none should be asked for; the next line is already the
  // SAVE MASK from mask_run.
  m.choices = "MASK ARC\n" + points({{2.5f, 2.5f}, {5.5f, 5.5f}, {9.5f, 9.5f}});
  const VensoResult r = mask_run(m);
  EXPECT_NE(r.out.find("WARNING: Arc centre cannot be calculated"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("WIDTH OF ARC"), std::string::npos) << r.out;
  EXPECT_EQ(decode(r.file("out.msk")).count(), 0);
}

TEST(MaskMenu, MaskFilesRoundTripAndForeignFilesAreRefused) {
  // The points are the centres of elements (4, 4) and (16, 13). The discs neither touch each other
  // nor reach the edge, so they give 2 x 21 = 42.
  const std::string peaks = "MASK PEAKS (5)\n" + points({{3.5f, 3.5f}, {15.5f, 12.5f}});
  {
    SCOPED_TRACE("saved, cleared and loaded again");
    MaskRun m;
    m.choices = peaks + "SAVE MASK\nfirst.msk\nCLEAR MASK\nLOAD MASK\nfirst.msk\n";
    const VensoResult r = mask_run(m);
    const MaskImage first = decode(r.file("first.msk")), out = decode(r.file("out.msk"));
    ASSERT_TRUE(first.ok) << r.out;
    EXPECT_EQ(first.count(), 42);
    // Compares element by element, so a mask with the right count in the wrong places fails.
    EXPECT_EQ(out.masked, first.masked);
    EXPECT_TRUE(out.at(4, 4));
    EXPECT_TRUE(out.at(16, 13));
    // The first offer is the standard name, later ones the name last used.
    const std::vector<std::string> offers = {"[venso.msk]", "[first.msk]", "[first.msk]"};
    EXPECT_EQ(find_in_order(r.out, offers), offers.size()) << r.out;
  }
  {
    SCOPED_TRACE("a file written elsewhere");
    MaskRun m;
    // (1, 1) and (20, 20) are the first and last elements, and (3, 4) would show up if rows and
    // columns were swapped.
    m.files["given.msk"] = encode(20, 20, {{3, 4}, {20, 20}, {1, 1}});
    m.choices = "LOAD MASK\ngiven.msk\n";
    const VensoResult r = mask_run(m);
    const MaskImage out = decode(r.file("out.msk"));
    ASSERT_TRUE(out.ok) << r.out;
    EXPECT_EQ(out.count(), 3);
    EXPECT_TRUE(out.at(3, 4));
    EXPECT_TRUE(out.at(20, 20));
    EXPECT_TRUE(out.at(1, 1));
  }
  struct Refused {
    const char* name;
    std::string file;
    const char* message;
  };
  // The 2000 letters are longer than a header, so that file is refused for its content, while the
  // empty one has no header at all. The third is well formed but 10 wide instead of 20.
  const Refused refused[] = {
      {"not a mask file", std::string(2000, 'x'), "ERROR: This is not a correct mask file !"},
      {"an empty file", "", "ERROR: This is not a correct mask file !"},
      {"another size", encode(10, 20, {{1, 1}}),
       "WARNING: The mask is not the same size as the current data"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.name);
    MaskRun m;
    m.files["other.msk"] = c.file;
    // The peaks are masked before the load, so a refused file that still cleared or replaced the
    // mask would change the count from 42.
    m.choices = peaks + "LOAD MASK\nother.msk\n";
    const VensoResult r = mask_run(m);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    // The mask is as it was and the menu went on to save it.
    EXPECT_EQ(decode(r.file("out.msk")).count(), 42) << r.out;
  }
}

TEST(MaskMenu, GrowthCountIsCheckedAndKeptInTheSettings) {
  // A count beyond the range is refused: in the command stream the question
  // is asked once more, and a second refusal stops the input, so nothing is
  // grown and no mask saved.
  MaskRun refused;
  refused.before = pixel(10, 10, 5.0f);
  // The range ends at 40, so 41 is the first value beyond it. The 2 would be a valid answer, but
  // the input stops before it is used.
  refused.choices = "THRESHOLD MASK\nNO\n1.0\nGROW MASK\n41\n42\n2\n";
  const VensoResult r0 = mask_run(refused);
  EXPECT_EQ(r0.exit_code, 1) << r0.out;
  EXPECT_NE(r0.out.find("are no answers to \"NUMBER OF GROWTH CYCLES\": 41, then 42"),
            std::string::npos)
      << r0.out;
  EXPECT_FALSE(r0.exists("out.msk"));

  MaskRun first;
  first.before = pixel(10, 10, 5.0f);
  first.choices = "THRESHOLD MASK\nNO\n1.0\nGROW MASK\n2\n";
  const VensoResult r1 = mask_run(first);
  EXPECT_EQ(decode(r1.file("out.msk")).count(), 13) << r1.out;
  const std::string settings = r1.file("~/.venso.def");
  EXPECT_NE(settings.find("MASK_GROWTH_CYCLES"), std::string::npos) << settings;

  // A later run offers the count through the key.
  MaskRun second;
  // The settings file of the first run is the only thing carried over, so the offer of 2 can come
  // from nowhere else in this test.
  second.home_files[".venso.def"] = settings;
  second.before = pixel(10, 10, 5.0f);
  // The empty line accepts the offered count. A result of 13 shows that two cycles ran, as one
  // would give 5.
  second.choices = "THRESHOLD MASK\nNO\n1.0\nGROW MASK\n\n";
  const VensoResult r2 = mask_run(second);
  EXPECT_NE(r2.out.find("NUMBER OF GROWTH CYCLES (Range: 1 to 40) [2]"), std::string::npos)
      << r2.out;
  EXPECT_EQ(decode(r2.file("out.msk")).count(), 13) << r2.out;
}

TEST(MaskMenu, OneRowOrColumnOpensTheGraphMaskMenu) {
  struct Case {
    const char* name;
    std::string before, zoom, region;
    std::vector<std::pair<int, int>> expect;
  };
  // The other elements are 0. Element (5, 7) has the same value and position as (5, 6) but lies in
  // the next row, so it shows whether masking strays outside the chosen row; (7, 4) does the same
  // for the column.
  const std::string row_values = pixel(2, 6, 3.0f) + pixel(5, 6, 3.0f) + pixel(8, 6, 10.0f) +
                                 pixel(5, 7, 3.0f);
  const std::string column_values = pixel(6, 4, 3.0f) + pixel(6, 9, 10.0f) + pixel(7, 4, 3.0f);
  // In the graph a rectangle spans position and height, where height is the data value. In the
  // un-mask case the first rectangle takes all 20 elements; the second frees those from position 4
  // on with values up to 5. Elements 1 to 4 stay masked as they lie left of it, and element 8 as
  // its value is 10.
  const Case cases[] = {
      {"row: values between the heights, also left of the region", row_values,
       "ZOOM IN\n2\n2.5\n5.5\n15.5\n5.5\n", "MASK REGION\n2\n0.0\n2.0\n20.0\n4.0\n",
       {{2, 6}, {5, 6}}},
      {"corners in the other order", row_values, "ZOOM IN\n2\n2.5\n5.5\n15.5\n5.5\n",
       "MASK REGION\n2\n20.0\n4.0\n0.0\n2.0\n", {{2, 6}, {5, 6}}},
      {"a rectangle over no value changes nothing", row_values,
       "ZOOM IN\n2\n2.5\n5.5\n15.5\n5.5\n", "MASK REGION\n2\n0.0\n4.5\n20.0\n9.0\n", {}},
      {"un-mask region: a value above the rectangle stays masked", row_values, "ZOOM IN\n2\n2.5\n5.5\n15.5\n5.5\n",
       "MASK REGION\n2\n0.0\n-1.0\n20.0\n20.0\nUN-MASK REGION\n2\n4.0\n-1.0\n20.0\n5.0\n",
       {{1, 6}, {2, 6}, {3, 6}, {4, 6}, {8, 6}}},
      {"column: positions along the column", column_values,
       "ZOOM IN\n2\n5.5\n2.5\n5.5\n15.5\n", "MASK REGION\n2\n0.0\n2.0\n20.0\n4.0\n",
       {{6, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaskRun m;
    m.before = c.before;
    // MASK is opened twice: here on the zoomed row or column, and again by mask_run after the FULL
    // choices, to save the mask.
    m.inside = c.zoom + "MASK\n" + c.region + "EXIT\nFULL\nFULL\n";
    const VensoResult r = mask_run(m);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    const MaskImage mask = decode(r.file("out.msk"));
    ASSERT_TRUE(mask.ok) << r.out;
    // The equal count together with the check of each listed element shows that no other element
    // is masked.
    EXPECT_EQ(mask.count(), static_cast<int>(c.expect.size())) << r.out;
    for (auto [i, j] : c.expect) EXPECT_TRUE(mask.at(i, j)) << i << ", " << j;
  }
}

}  // namespace

namespace {

TEST(MaskMenu, GraphMaskMenuHelpAndChoices) {
  VensoRun run;
  run.args = {"-nogr", "-dim20x20", "-com"};
  // Data of 20 x 1 has a single row, so MASK opens the graph menu without a zoom. HELP comes
  // before ?, which is the order in which the texts are looked for below.
  run.input = "CREATE DATA\n20\n1\nGUI\nSAXS / GISAXS\nMASK\nHELP\n?\nEXIT\nEXIT\nEXIT MENU\n"
              "EXIT\nYES\n";
  const VensoResult r = run_venso(run);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> expect = {"1-D DATA MASKING", "END OF HELP TEXT",
                                           "MASK REGION: Define masked off rectangular region",
                                           "UN-MASK REGION: Un-mask rectangular region"};
  EXPECT_EQ(find_in_order(r.out, expect), expect.size()) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
}

}  // namespace
