// The look-up table file: its exact bytes, the round trip through the
// reader, and the failures of both sides.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "detector/lut/lut_file.h"
#include "services/run_outcome.h"
#include "services/status.h"
#include "tests/detector/spline_fixtures.h"
#include "tests/support/piped_stdin.h"

namespace {

// Checks the look-up table file through its writer, vso_write_dclut, and its reader, vso_in2dclut:
// byte by byte on small tables, and by a round trip on a built one. identity() and built() supply
// tables, write() stores one under a temporary name, slurp() fetches the raw bytes and read()
// loads them into a second table for comparison. Failures run inside with_piped_stdin(), whose
// returned text carries both the printed messages and the bracketed results that the tests print
// themselves. The last test loads through the prompting vso_inp_dclut instead.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
// The stream is a temporary, so the file is flushed and closed by the end of the statement and can
// be read at once. An existing file is replaced.
void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
bool exists(const std::string& path) { return std::ifstream(path).good(); }
std::string temp(const char* name) { return ::testing::TempDir() + name; }

// A table of the given size with every pixel sending all to itself.
VsoLookupTable identity(int nx, int ny) {
  // Share 0 gets the full 255 for every pixel. The shifts and the other eight shares stay as
  // allocate() leaves them, and the byte tests below count on those being zero.
  VsoLookupTable t;
  t.allocate(nx, ny);
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) t.fractions[vso_lut_share(nx, x, y, 0)] = 255;
  t.lut_defined = true;
  return t;
}

// A table as the builder makes it from a detector-like distortion.
VsoLookupTable built(int nx, int ny) {
  const VsoDistortionFunction f = smooth_function(float(nx), float(ny), 2.0f, 3);
  // Pixel centres, half a pixel in from the edges of the region 0..nx by 0..ny passed to
  // vso_sdlut. The table must be allocated before that call, which fills its arrays through bare
  // pointers.
  std::vector<float> x(nx), y(ny);
  for (int i = 0; i < nx; ++i) x[i] = i + 0.5f;
  for (int j = 0; j < ny; ++j) y[j] = j + 0.5f;
  VsoLookupTable t;
  t.allocate(nx, ny);
  int status = st_good_value;
  vso_sdlut(0, 0, float(nx), float(ny), f.x_distortion, f.y_distortion, nx, ny, x.data(),
            y.data(), t.xmax_lut, t.ymax_lut, t.xnum_lut, t.ynum_lut, t.x_shift.data(),
            t.y_shift.data(), t.fractions.data(), t.lut_defined, status);
  EXPECT_TRUE(t.lut_defined);
  return t;
}

int write(const std::string& name, bool flat, const VsoLookupTable& t,
          const std::vector<float>& data = {}) {
  // retstat starts at -1, so a writer that never set it could not pass for success. status has to
  // stay good even when the table is refused: failures are told through the return value alone.
  int retstat = -1, status = st_good_value;
  std::vector<float> d = data;
  // Tests that do not care about the data leave it out and get ones, sized by the table's
  // allocated width and height.
  if (d.empty()) d.assign(static_cast<std::size_t>(t.xmax_lut) * t.ymax_lut, 1.0f);
  vso_write_dclut(name, flat, 1.5e-4f, 2.5e-4f, t, t.xmax_lut, d.data(), retstat, status);
  EXPECT_EQ(status, st_good_value);
  return retstat;
}

// The results of one read() apart from the table itself. retstat starts at -1 here too, so 0 can
// only come from the reader.
struct Read {
  int retstat = -1, status = st_good_value;
  float xps = 0, yps = 0;
  bool flat = false;
  std::vector<float> flat_field;
};
Read read(const std::string& name, VsoLookupTable& t) {
  Read r;
  vso_in2dclut(name, r.retstat, r.xps, r.yps, t, r.flat_field, r.flat, r.status);
  return r;
}

// The 248 header bytes of a 16 by 16 table with the pixel sizes that write() passes; the last
// digit of 1.5000001E-04 comes from the nearest float. Numbers have a fixed width, so the line
// offsets hold for other table sizes too: X_PIXEL_SIZE starts at 44, X_NUMBER at 106,
// FLAT_FIELD_STORED at 192 and the terminator at 215.
const char* const header =
    "DISTORTION CORRECTION LOOK-UP TABLE V02.00\r\n"
    "X_PIXEL_SIZE =  1.5000001E-04\r\n"
    "Y_PIXEL_SIZE =  2.5000001E-04\r\n"
    "X_NUMBER =           16\r\n"
    "Y_NUMBER =           16\r\n"
    "BYTES_PER_PIXEL_LUT =            1\r\n"
    "FLAT_FIELD_STORED = F\r\n"
    "!!! END OF HEADER SECTION !!!\r\n\x04\x1a";

TEST(LookUpTableFile, SixteenBySixteenWithoutFlatFieldIs761Bytes) {
  const std::string name = temp("identity.dclt");
  ASSERT_EQ(write(name, false, identity(16, 16)), 0);
  const std::string bytes = slurp(name);
  // 248 + 2 + 255 + 256. Stops the test here on a short file, before the substr() calls below
  // reach past its end.
  ASSERT_EQ(bytes.size(), 761u);
  EXPECT_EQ(bytes.substr(0, 248), header);
  EXPECT_EQ(bytes.substr(248, 2), std::string(2, '\0'));         // shifts of pixel (1, 1)
  EXPECT_EQ(bytes.substr(250, 255), std::string(255, '\x77'));   // no change: 119
  EXPECT_EQ(bytes.substr(505), std::string(256, '\0'));          // masks 0
  std::remove(name.c_str());
}

// Single pixels: the bytes of their shift and fraction entries.
TEST(LookUpTableFile, EntriesOfOnePixelRows) {
  struct Case {
    const char* name;
    std::vector<int> fractions;
    std::string fraction_bytes;
  };
  // The first byte is a mask for fractions 2 to 9, lowest bit first: fraction 5 sets 0x08,
  // fractions 4 and 9 set 0x04 + 0x80 = 0x84. A mask of 0 means that fraction 1 holds everything.
  // Otherwise fraction 1 and the marked fractions follow, except the last, which is what remains
  // of 255: 100 and 50 are stored as 0x64 and 0x32, and 105 is left out. The explicit lengths keep
  // the zero bytes in the strings.
  const std::vector<Case> cases = {
      {"all to fraction 1", {255, 0, 0, 0, 0, 0, 0, 0, 0}, std::string(1, '\0')},
      {"all to fraction 5", {0, 0, 0, 0, 255, 0, 0, 0, 0}, std::string("\x08\x00", 2)},
      {"fractions 1, 4 and 9", {100, 0, 0, 50, 0, 0, 0, 0, 105}, std::string("\x84\x64\x32", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VsoLookupTable t = identity(1, 1);
    for (int k = 0; k < 9; ++k) t.fractions[k] = static_cast<std::uint8_t>(c.fractions[k]);
    // The first pixel's shifts are stored whole, a signed byte each, so -3 must appear as 0xfd and
    // 5 as 0x05.
    t.x_shift[0] = -3;
    t.y_shift[0] = 5;
    const std::string name = temp("one.dclt");
    ASSERT_EQ(write(name, false, t), 0);
    const std::string bytes = slurp(name);
    ASSERT_EQ(bytes.size(), 248 + 2 + c.fraction_bytes.size());
    EXPECT_EQ(bytes.substr(248, 2), std::string("\xfd\x05", 2));
    EXPECT_EQ(bytes.substr(250), c.fraction_bytes);
    // The table read into starts with 255 in share 0 and no shift, so a reader that skipped an
    // entry would leave a visible difference.
    VsoLookupTable back = identity(1, 1);
    const Read r = read(name, back);
    ASSERT_EQ(r.retstat, 0);
    EXPECT_EQ(back.fractions, t.fractions);
    EXPECT_EQ(back.x_shift[0], -3);
    EXPECT_EQ(back.y_shift[0], 5);
    std::remove(name.c_str());
  }
}

TEST(LookUpTableFile, ShiftChangesAreCodedAgainstTheirReference) {
  VsoLookupTable t = identity(3, 2);
  // Row 1: 0, then dX = -7 dY = +7, then dX = +7 dY = -7; row 2 against (1, 1).
  const int xs[] = {0, -7, 0, 2, 2, 2}, ys[] = {0, 7, 0, -1, -1, -1};
  // Entries run along X first: 0 to 2 are row 1, 3 to 5 are row 2.
  for (int e = 0; e < 6; ++e) {
    t.x_shift[e] = static_cast<std::int8_t>(xs[e]);
    t.y_shift[e] = static_cast<std::int8_t>(ys[e]);
  }
  const std::string name = temp("shifts.dclt");
  ASSERT_EQ(write(name, false, t), 0);
  const std::string bytes = slurp(name);
  // After the two whole bytes of pixel (1, 1), each pixel takes one byte, (dX + 7) * 16 + (dY +
  // 7). Thus -7 and +7 give 0x0e, +7 and -7 give 0xe0, and 2 and -1 at the start of row 2 give
  // 0x96. The last two pixels equal their left neighbour and give 0x77.
  EXPECT_EQ(bytes.substr(248, 7), std::string("\x00\x00\x0e\xe0\x96\x77\x77", 7));
  VsoLookupTable back = identity(3, 2);
  ASSERT_EQ(read(name, back).retstat, 0);
  EXPECT_EQ(back.x_shift, t.x_shift);
  EXPECT_EQ(back.y_shift, t.y_shift);
  std::remove(name.c_str());
}

TEST(LookUpTableFile, RoundTripWithFlatField) {
  const int nx = 45, ny = 37;
  const VsoLookupTable t = built(nx, ny);
  std::vector<float> flat(static_cast<std::size_t>(nx) * ny);
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> d(0.8f, 1.3f);
  for (float& v : flat) v = d(rng);
  const std::string name = temp("round.dclt");
  ASSERT_EQ(write(name, true, t, flat), 0);
  const std::string bytes = slurp(name);
  EXPECT_EQ(bytes.substr(192, 23), "FLAT_FIELD_STORED = T\r\n");
  EXPECT_EQ(bytes.substr(215, 12), "FF_OFFSET = ");
  // The flat field adds 57 bytes of header, moving the terminator from 215 to 272. With its line
  // end and two closing bytes the header ends at 305, an odd offset, and the pad brings what
  // follows to 306.
  EXPECT_EQ(bytes.substr(272, 29), "!!! END OF HEADER SECTION !!!");
  EXPECT_EQ(bytes[305], '\0');  // the pad before the 16-bit codes

  // Larger than the stored table, so the rows of the two tables have different lengths and the
  // reader must place each row by the target's own width.
  VsoLookupTable back = identity(50, 40);
  const Read r = read(name, back);
  ASSERT_EQ(r.retstat, 0);
  EXPECT_TRUE(back.lut_defined);
  EXPECT_TRUE(r.flat);
  EXPECT_EQ(back.xnum_lut, nx);
  EXPECT_EQ(back.ynum_lut, ny);
  EXPECT_FLOAT_EQ(r.xps, 1.5e-4f);
  EXPECT_FLOAT_EQ(r.yps, 2.5e-4f);
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) {
      // a indexes the stored size, 45 to a row, and b the arrays read into, 50 to a row. The flat
      // field comes back packed to the stored size, so it uses a.
      const std::size_t a = static_cast<std::size_t>(y - 1) * nx + (x - 1);
      const std::size_t b = static_cast<std::size_t>(y - 1) * 50 + (x - 1);
      ASSERT_EQ(back.x_shift[b], t.x_shift[a]) << x << "," << y;
      ASSERT_EQ(back.y_shift[b], t.y_shift[a]) << x << "," << y;
      for (int k = 0; k < 9; ++k)
        ASSERT_EQ(back.fractions[vso_lut_share(50, x, y, k)],
                  t.fractions[vso_lut_share(nx, x, y, k)]);
      // Half a step of a 16-bit code over the value range of 0.5, about 0.000004, plus a little
      // for float rounding.
      EXPECT_NEAR(r.flat_field[a], flat[a], 0.5f / 65535.0f * 0.5f + 1e-6f);
    }
  std::remove(name.c_str());
}

// Every way a file can be wrong ends with return status 1 and the table's
// size as it was. A header that is refused leaves the table as it stood
// (still defined); a file that ends inside the streams leaves it undefined.
TEST(LookUpTableFile, BrokenFilesAreRefused) {
  const std::string good_name = temp("good.dclt");
  ASSERT_EQ(write(good_name, false, identity(16, 16)), 0);
  const std::string good = slurp(good_name);
  std::remove(good_name.c_str());
  // Overwrites bytes in place and keeps the length, so the offsets of the later header lines still
  // hold.
  auto with = [&](std::size_t at, const std::string& text) {
    std::string b = good;
    b.replace(at, text.size(), text);
    return b;
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
    bool still_defined;
  };
  const char* const short_file = "ERROR: The file ends before the end of the look-up table";
  // The offsets are those of the 248-byte header: 38 is the 2 of V02.00, and 215 the start of the
  // terminator. The cuts fall behind the header, at 700 among the fraction masks and at 300 among
  // the shifts. Every case expects the table to be still defined, the two cut files included.
  const std::vector<Case> cases = {
      {"fewer than 100 bytes", good.substr(0, 99),
       "ERROR: Problem in inputting header; wrong format ?", true},
      {"another version", with(38, "3"),
       "ERROR: This file is not a valid distortion correction LUT file", true},
      {"pixel size line", with(44, "Z"), "ERROR: \"X_PIXEL_SIZE\" Corrupted file", true},
      {"X number line", with(106, "Q"), "ERROR: \"X_NUMBER\" Corrupted file", true},
      {"X number zero", with(106, "X_NUMBER =            0"),
       "ERROR: \"X_NUMBER\" Corrupted file", true},
      {"end of header", with(215, "???"), "ERROR: Header terminator corrupted", true},
      {"larger than the arrays", with(106, "X_NUMBER =           17"),
       "ERROR: The look-up table is too big for the internal arrays", true},
      // A cut file keeps the table loaded before it, whole.
      {"ends early", good.substr(0, 700), short_file, true},
      {"ends in the header's block", good.substr(0, 300), short_file, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = temp("broken.dclt");
    spit(name, c.bytes);
    const std::string out = with_piped_stdin("", [&] {
      int status = st_good_value;
      st_def_system(status);
      VsoLookupTable t = identity(16, 16);
      // 9 is neither the allocated size nor one named in the files, so a reader that set the size
      // before it refused the file would show.
      t.xnum_lut = t.ynum_lut = 9;
      const VsoLookupTable before = t;
      const Read r = read(name, t);
      const bool same = t.x_shift == before.x_shift && t.y_shift == before.y_shift &&
                        t.fractions == before.fractions;
      // Printed rather than checked here, because the assertions below search the text that
      // with_piped_stdin() returns.
      std::printf("[retstat=%d defined=%d size=%dx%d good=%d same=%d]\n", r.retstat,
                  t.lut_defined, t.xnum_lut, t.ynum_lut, r.status == st_good_value, same);
    });
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    const std::string expect = std::string("[retstat=1 defined=") + (c.still_defined ? "1" : "0") +
                               " size=9x9 good=1 same=1]";
    EXPECT_NE(out.find(expect), std::string::npos) << out;
    std::remove(name.c_str());
  }
}

TEST(LookUpTableFile, TablesThatCannotBeStoredLeaveNoFile) {
  struct Case {
    const char* name;
    int x_change;
    int fraction_sum;
    // 3 and 4 are the refusals of the table's contents. The two writes after the loop give 2 when
    // the data cannot be written and 1 when the file cannot be created.
    int retstat;
    const char* message;
    std::string lost;  // the loss noted
  };
  const Case cases[] = {
      {"a shift change of 8", 8, 255, 3,
       "ERROR: The relative change in distortion is too large for the storage scheme",
       "distortion too large to store"},
      {"fractions summing to 254", 0, 254, 4, "ERROR: The sum of the fractions is not 255 at pixel ",
       "fractions not summing to 255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = temp("refused.dclt");
    // An old file of the name stays as it was.
    const std::string old_name = temp("old.dclt");
    spit(old_name, "old table\n");
    const std::string out = with_piped_stdin("", [&] {
      int status = st_good_value;
      st_def_system(status);
      VsoLookupTable t = identity(400, 4);
      // Pixel (400, 3) differs from its left neighbour by x_change. A change of 8 would need 8 + 7
      // = 15, one more than the largest code used, 14. The next line spoils the last pixel of the
      // table. Each case breaks one of the two rules and leaves the other intact, and much of the
      // table is in order before the bad pixel.
      t.x_shift[399 + 400 * 2] = static_cast<std::int8_t>(c.x_change);
      t.fractions[vso_lut_share(400, 400, 4, 0)] = static_cast<std::uint8_t>(c.fraction_sum);
      std::printf("[retstat=%d]\n", write(name, false, t));
      // The second write aims at a file that already exists, which must survive the refusal
      // unchanged.
      std::printf("[over old=%d]\n", write(old_name, false, t));
      std::printf("[lost=%s]\n", io_losses_text().c_str());
    });
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    // Each table not stored is a loss the run's closing line names.
    EXPECT_NE(out.find(name + " (" + c.lost + ")"), std::string::npos) << out;
    // Each table not stored is a loss the run's closing line names.
    EXPECT_NE(out.find(name + " (" + c.lost + ")"), std::string::npos) << out;
    EXPECT_NE(out.find("[retstat=" + std::to_string(c.retstat) + "]"), std::string::npos) << out;
    EXPECT_NE(out.find("[over old=" + std::to_string(c.retstat) + "]"), std::string::npos) << out;
    EXPECT_FALSE(exists(name));
    EXPECT_EQ(slurp(old_name), "old table\n");
    std::remove(old_name.c_str());
  }
  // A write that fails: the device is full.
  const std::string out = with_piped_stdin("", [&] {
    int status = st_good_value;
    st_def_system(status);
    // On Linux /dev/full can be opened but every write to it fails for lack of space, so the error
    // comes after a successful open.
    std::printf("[retstat=%d]\n", write("/dev/full", false, identity(64, 64)));
    std::printf("[lost=%s]\n", io_losses_text().c_str());
  });
  EXPECT_NE(out.find("WARNING: Output file not written: /dev/full (disk full)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[retstat=2]"), std::string::npos) << out;
  // A count of 1 also shows that the losses of the captured runs above are not carried into this
  // one.
  EXPECT_NE(out.find("[lost=1 output not written: /dev/full (disk full)]"), std::string::npos)
      << out;
  // A folder that is not there: the file is named, and nothing is left.
  const std::string missing = temp("no_such_folder") + "/table.dclt";
  const std::string no_folder = with_piped_stdin("", [&] {
    int status = st_good_value;
    st_def_system(status);
    std::printf("[retstat=%d]\n", write(missing, false, identity(64, 64)));
  });
  EXPECT_NE(no_folder.find("WARNING: Output file not written: " + missing +
                           " (no such folder); no file was written"),
            std::string::npos)
      << no_folder;
  EXPECT_NE(no_folder.find("[retstat=1]"), std::string::npos) << no_folder;

}

// LOAD LOOK-UP TABLE: with or without a flat field the current data take
// the table's size, region and name; only a flat field gives them new
// values.
TEST(LookUpTableFile, LoadingChangesTheDataValuesOnlyWithAFlatField) {
  for (bool flat : {false, true}) {
    SCOPED_TRACE(flat);
    const std::string name = temp(flat ? "with_flat.dclt" : "without_flat.dclt");
    // 2 and 3 are the least and greatest values of the flat field. The 3 sits at index 5, pixel
    // (6, 1).
    std::vector<float> ff(12 * 10, 2.0f);
    ff[5] = 3.0f;
    ASSERT_EQ(write(name, flat, identity(12, 10), ff), 0);
    const std::string out = with_piped_stdin(name + "\n", [&] {
      int status = st_good_value;
      st_def_system(status);
      // The current data are larger than the table, 20 by 20 against 12 by 10, and filled with 7,
      // a value that the flat field does not hold.
      std::vector<float> data(20 * 20, 7.0f), x(20), y(20);
      VsoDataSet cur;
      cur.data = data.data();
      cur.x_axis = x.data();
      cur.y_axis = y.data();
      cur.xmaxdat = cur.ymaxdat = 20;
      cur.xnumdat = cur.ynumdat = cur.xendelm = cur.yendelm = 20;
      cur.title = "old";
      VsoLookupTable t;
      t.allocate(20, 20);
      int retstat = -1;
      float xps = 0, yps = 0;
      bool stored = false;
      vso_inp_dclut("image.vso", retstat, xps, yps, t, cur, stored, status);
      // data[5] is pixel (6, 1) and data[20] is pixel (1, 2), as the array keeps its row length of
      // 20 after the size becomes 12 by 10. A flat field must give 3 and 2 there; without one both
      // stay 7.
      std::printf("[retstat=%d size=%dx%d roi=%dx%d title=%s v=%g,%g table=%dx%d]\n", retstat,
                  cur.xnumdat, cur.ynumdat, cur.xendelm, cur.yendelm, cur.title.c_str(),
                  data[5], data[20], t.xnum_lut, t.ynum_lut);
    });
    if (flat)
      EXPECT_NE(out.find("[retstat=0 size=12x10 roi=12x10 title=Inverse Flat-Field Response "
                         "Image v=3,2 table=12x10]"),
                std::string::npos)
          << out;
    else
      EXPECT_NE(out.find("[retstat=0 size=12x10 roi=12x10 title=Inverse Flat-Field Response "
                         "Image v=7,7 table=12x10]"),
                std::string::npos)
          << out;
    EXPECT_NE(out.find("INPUT FILE NAME"), std::string::npos) << out;
    std::remove(name.c_str());
  }
}

}  // namespace
