// The distortion spline file: its number fields and the reader's refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "detector/spline/distortion_function.h"
#include "services/status.h"
#include "tests/detector/spline_fixtures.h"

namespace {

// Checks the text layout of the distortion spline file and how the reader takes or refuses it. The
// number fields are tested first, since the helpers build their files from them. A spline file is
// then composed in memory, changed where a case needs it, and read over a function that is already
// held. A good file replaces that function; a refused one must leave it alone. The reader answers
// in two ways: retstat for a file it declines, status for one that breaks off or holds a bad
// number.
TEST(DistortionFile, FieldsOfFourteenCharacters) {
  struct Case {
    float value;
    const char* text;
  };
  // The mantissa starts with "0." and has seven digits, so 2048 is written as 0.2048000 times ten
  // to the 4th. A minus sign takes the place of the leading blank, which keeps the width at 14.
  const Case cases[] = {
      {0.0f, " 0.0000000E+00"},   {1.0f, " 0.1000000E+01"},  {-0.25f, "-0.2500000E+00"},
      {123456.7f, " 0.1234567E+06"}, {1.0e-5f, " 0.1000000E-04"}, {2048.0f, " 0.2048000E+04"},
      {9.9999999f, " 0.1000000E+02"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vso_e14_7(c.value), c.text) << c.value;
    EXPECT_EQ(vso_e14_7(c.value).size(), 14u);
  }
}

std::string values(const std::vector<float>& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    out += vso_e14_7(v[i]);
    // One condition covers both a full line and the last value, so a count divisible by five does
    // not end in an empty line.
    if (i % 5 == 4 || i + 1 == v.size()) out += "\n";
  }
  return out;
}

// A file as the writer lays it out, written here independently of it.
std::string spline_file(const VsoDistortionFunction& f, const char* first_line =
                            "SPATIAL DISTORTION SPLINE INTERPOLATION COEFFICIENTS") {
  std::ostringstream s;
  char counts[64];
  s << first_line << "\n\n  VALID REGION\n"
    << vso_e14_7(f.x_min) << vso_e14_7(f.y_min) << vso_e14_7(f.x_max) << vso_e14_7(f.y_max)
    << "\n\n  GRID SPACING, X-PIXEL SIZE, Y-PIXEL SIZE\n"
    << vso_e14_7(f.grid_spacing) << vso_e14_7(f.x_pixel_size * 1e6f)
    << vso_e14_7(f.y_pixel_size * 1e6f) << "\n";
  // X comes before Y, each with its two counts in six-character fields, then the X knots, Y knots
  // and coefficients.
  for (const bicubic_spline* sp : {&f.x_distortion, &f.y_distortion}) {
    std::snprintf(counts, sizeof counts, "%6d%6d", sp->nx, sp->ny);
    s << "\n" << (sp == &f.x_distortion ? "  X-DISTORTION" : "  Y-DISTORTION") << "\n" << counts
      << "\n" << values(sp->tx) << values(sp->ty) << values(sp->c);
  }
  return s.str();
}

struct ReadResult {
  int status = st_good_value;
  // Starts at -1, which no case expects, so a reader that never sets it is noticed.
  int retstat = -1;
  VsoDistortionFunction held;
};

// The capacity limits the knots in both directions. The process number in the file name keeps test
// processes running side by side apart.
ReadResult read_text(const std::string& text, int capacity = 200) {
  std::string name = ::testing::TempDir() + "read_" + std::to_string(getpid()) + ".spline";
  std::ofstream(name) << text;
  ReadResult r;
  r.held = constant_function(3, 3, 7.0f, 7.0f);  // a function held before the read
  vso_in_spatial(true, capacity, capacity, name, r.retstat, r.held, r.status);
  std::remove(name.c_str());
  return r;
}

TEST(DistortionFile, ReadsWhatTheLayoutHolds) {
  VsoDistortionFunction f = smooth_function(512, 400, 1.3f, 8);  // 16 knots: 5, 5, 5, 1
  f.x_min = 0.5f, f.y_min = 1.5f, f.x_max = 511.5f, f.y_max = 399.0f;
  f.grid_spacing = 5000.0f, f.x_pixel_size = 1.25e-4f, f.y_pixel_size = 1.3e-4f;
  const ReadResult r = read_text(spline_file(f));
  ASSERT_EQ(r.status, st_good_value);
  ASSERT_EQ(r.retstat, 0);
  EXPECT_FLOAT_EQ(r.held.x_min, 0.5f);
  EXPECT_FLOAT_EQ(r.held.y_max, 399.0f);
  EXPECT_FLOAT_EQ(r.held.x_pixel_size, 1.25e-4f);
  EXPECT_FLOAT_EQ(r.held.y_pixel_size, 1.3e-4f);
  EXPECT_TRUE(r.held.distorted_to_ideal);
  for (auto [got, want] : {std::pair{&r.held.x_distortion, &f.x_distortion},
                           std::pair{&r.held.y_distortion, &f.y_distortion}}) {
    // The counts must agree before the loops below index the arrays that were read.
    ASSERT_EQ(got->nx, want->nx);
    ASSERT_EQ(got->ny, want->ny);
    for (std::size_t i = 0; i < want->c.size(); ++i)
      EXPECT_NEAR(got->c[i], want->c[i], 1e-6f * 2.0f) << i;
    // Seven digits of a knot near 512 go in steps of 0.0001, so writing it rounds by up to
    // 0.00005; the tolerance leaves room for that.
    for (std::size_t i = 0; i < want->tx.size(); ++i)
      EXPECT_NEAR(got->tx[i], want->tx[i], 1e-4f) << i;
  }
}

// Every refusal leaves the held function exactly as it was.
TEST(DistortionFile, RefusalsKeepTheHeldFunction) {
  const VsoDistortionFunction f = constant_function(64, 64, 0.25f, 0.0f);
  const std::string good = spline_file(f);
  const std::string y_counts = "\n  Y-DISTORTION\n     8     8\n";
  std::string many_y = good;
  // 101 knots is one more than the capacity of 100 given in its case, while the 8 X knots fit. The
  // refusal thus comes after the X spline has been read, when a reader could already have
  // overwritten the held one.
  many_y.replace(many_y.find(y_counts), y_counts.size(), "\n  Y-DISTORTION\n     8   101\n");
  std::string few_x = good;
  // The first match is the count line of the X spline. A cubic needs four knots at each end, so 6
  // is too few.
  few_x.replace(few_x.find("     8     8"), 12, "     6     8");
  std::string bad_number = good;
  // The last match is a Y coefficient near the end of the file. The replacement is also 14
  // characters wide, so only the number is wrong, not the layout.
  bad_number.replace(bad_number.rfind(" 0.0000000E+00"), 14, "   0.0x000E+00");
  // The retstat column counts only where the status is good; in the other rows it is just a
  // filler.
  struct Case {
    const char* name;
    std::string text;
    int capacity;
    int retstat;
    int status;
  };
  const Case cases[] = {
      {"ideal-to-distorted function",
       spline_file(f, "DISTORTION FUNCTION FROM IDEAL TO DISTORTED GRID, MEASURED ON IDEAL"), 200,
       2, st_good_value},
      {"not a spline file", "SOMETHING ELSE\n", 200, 2, st_good_value},
      {"X knots beyond the capacity", good, 7, 1, st_good_value},
      {"Y knots beyond the capacity after a whole X spline", many_y, 100, 1, st_good_value},
      {"fewer than 8 knots", few_x, 200, 1, st_good_value},
      {"file cut short", good.substr(0, good.size() - 20), 200, 0, 111008},
      {"file cut after the X spline", good.substr(0, good.find("  Y-DISTORTION")), 200, 0,
       111008},
      {"value that is no number", bad_number, 200, 0, 111008},
  };
  // Built by the same call as the function read_text puts in place, so the two can be compared
  // exactly.
  const VsoDistortionFunction before = constant_function(3, 3, 7.0f, 7.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadResult r = read_text(c.text, c.capacity);
    EXPECT_EQ(r.status, c.status);
    if (c.status == st_good_value) { EXPECT_EQ(r.retstat, c.retstat); }
    EXPECT_EQ(r.held.x_distortion.nx, before.x_distortion.nx);
    EXPECT_EQ(r.held.y_distortion.ny, before.y_distortion.ny);
    EXPECT_EQ(r.held.x_distortion.c, before.x_distortion.c);
    EXPECT_EQ(r.held.x_max, before.x_max);
  }
}

TEST(DistortionFile, MissingFileAndLabelsOfAnyText) {
  ReadResult r;
  std::string name = ::testing::TempDir() + "no-such.spline";
  // A file that is not there gives retstat 3 and leaves the status good, so the caller can carry
  // on.
  vso_in_spatial(true, 200, 200, name, r.retstat, r.held, r.status);
  EXPECT_EQ(r.retstat, 3);
  EXPECT_EQ(r.status, st_good_value);

  // Only line 1 and the places of the value lines matter.
  std::string text = spline_file(constant_function(8, 8, 0.5f, 0.0f),
                                 "SPATIAL DISTORTION SPLINE -- any continuation");
  // The replacement is shorter than the labels, so neither their wording nor their length may
  // matter to the reader.
  for (const char* label : {"  VALID REGION", "  X-DISTORTION"})
    text.replace(text.find(label), std::string(label).size(), "whatever");
  const ReadResult ok = read_text(text);
  EXPECT_EQ(ok.status, st_good_value);
  EXPECT_EQ(ok.retstat, 0);
  EXPECT_FLOAT_EQ(ok.held.x_distortion.c[0], 0.5f);
}

}  // namespace
