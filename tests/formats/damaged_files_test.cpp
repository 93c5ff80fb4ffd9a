// Every reader fed truncated and corrupted files: a failure must be reported
// (never an old or partial image passed off as read), and nothing may be
// written outside the arrays (they are sized exactly, so the sanitizers see
// any stray write).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/bruker_header.h"
#include "formats/codecs/fff_readers.h"
#include "formats/codecs/file_type.h"
#include "formats/codecs/own_format.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/codecs/record_files.h"
#include "formats/codecs/stream_io.h"
#include "tests/support/capture.h"

namespace {

// Makes small valid files in a scratch directory, cuts them or overwrites bytes, and checks what
// the readers report and store. Own-format tests go through read_vso and the Arrays it fills; the
// others open a record file on a fixed unit or a stream, read from it and close it again, because
// units and the input stream are shared between rounds. Damage is mostly expected in a reader's
// own return value while the status stays good; the raw block reader reports it through the status
// instead. These 9 columns and 7 rows are the capacity offered to read_vso, not the size of each
// file.
constexpr int xm = 9, ym = 7;

// Owns all its storage, so a plain copy is an independent snapshot to compare with after a read.
struct Arrays {
  std::vector<float> x_axis = std::vector<float>(xm), y_axis = std::vector<float>(ym);
  std::vector<float> data = std::vector<float>(xm * ym), variances = std::vector<float>(xm * ym);
  std::string title, xlabel, ylabel, zlabel;
  float px = 0, py = 0, overload = 0;
  int xnumdat = 0, ynumdat = 0;
};

// A valid file of 9 x 7 values with variances, written by the writer.
std::string valid_vso(const ScratchDir& dir) {
  Arrays a;
  // The values run from 0 in steps of 1.5 up to 93 for the 63rd; axes and variances stay zero.
  for (int i = 0; i < xm * ym; ++i) a.data[static_cast<std::size_t>(i)] = i * 1.5f;
  int status = good_status(), retstat = 0;
  fio_write_venso_file(dir.file("valid.vso"), xm, ym, 1, 1, xm, ym, a.x_axis.data(),
                       a.y_axis.data(), a.data.data(), a.variances.data(), "t", "x", "y", "z",
                       true, 1e-4f, 1e-4f, retstat, status);
  return read_bytes(dir.file("valid.vso"));
}

// Returns the reader's own result, 0 for an image read and 1 for a refusal. The arrays are passed
// as pointers and filled in place, while the counts and texts travel through the view.
int read_vso(const std::string& path, Arrays& a, int& status) {
  FioImageView view{
      xm,        ym,        a.x_axis.data(), a.y_axis.data(), a.data.data(), a.variances.data(),
      a.xnumdat, a.ynumdat, a.title,         a.xlabel,        a.ylabel,      a.zlabel};
  // A value the tests never expect, so a reader that forgets to set its result is noticed.
  int retstat = -9;
  fio_read_venso_file(path, view, retstat, a.px, a.py, a.overload, status);
  // Copied back after failures too, so that the tests can see whether a refused file changed the
  // counts or texts.
  a.xnumdat = view.xnumdat;
  a.ynumdat = view.ynumdat;
  a.title = view.title;
  a.xlabel = view.xlabel;
  a.ylabel = view.ylabel;
  a.zlabel = view.zlabel;
  return retstat;
}

TEST(DamagedFiles, OwnFormatCutAtEveryLength) {
  ScratchDir dir;
  const std::string valid = valid_vso(dir);
  ASSERT_EQ(valid.size() % 512, 0u);
  // The data array's records end after the 10 single items, its header and
  // its data records.
  const std::size_t data_end = (10 + 1 + (xm * ym * 4 + 511) / 512) * 512;
  capture_stdout([&] {
  // 37 shares no factor with the record length of 512, so the cuts drift through the records: cut
  // 481 falls in the first record, 518 six bytes into the second.
  for (std::size_t cut = 0; cut < valid.size(); cut += 37) {
    write_bytes(dir.file("cut.vso"), valid.substr(0, cut));
    Arrays a;
    int status = good_status();
    const int retstat = read_vso(dir.file("cut.vso"), a, status);
    EXPECT_EQ(status, st_good_value) << cut;
    // data_end is 6144: the 63 floats take 252 bytes, rounded up to one record, after 11 others.
    // The last cut below it, 6142, loses just two bytes of the data record and must still fail.
    // Later cuts may succeed or fail, but a success must keep to the array sizes.
    if (cut < data_end) {
      EXPECT_EQ(retstat, 1) << "cut at " << cut;
    }
    if (retstat == 0) {
      EXPECT_LE(a.xnumdat, xm);
      EXPECT_LE(a.ynumdat, ym);
    }
  }
  });
}

TEST(DamagedFiles, OwnFormatWithFlippedBytes) {
  ScratchDir dir;
  const std::string valid = valid_vso(dir);
  const unsigned char patterns[] = {0xFF, 0x01, '\\', ':', '7'};
  int runs = 0;
  capture_stdout([&] {
  for (std::size_t at = 0; at < valid.size(); at += 47) {
    for (unsigned char p : patterns) {
      std::string bytes = valid;
      // 0x01 is a mask, not a byte to store: it flips the lowest bit, turning '0' into '1'. The
      // other patterns replace the byte; the backslash and colon are the marks that delimit an
      // item's name.
      bytes[at] = static_cast<char>(p == 0x01 ? bytes[at] ^ 0x01 : p);
      write_bytes(dir.file("flip.vso"), bytes);
      Arrays a;
      int status = good_status();
      const int retstat = read_vso(dir.file("flip.vso"), a, status);
      ++runs;
      // Success is allowed, since the changed byte may lie in a pixel value or in padding. Only
      // the reported size is held to the arrays.
      if (retstat == 0) {
        EXPECT_GE(a.xnumdat, 0);
        EXPECT_LE(a.xnumdat, xm) << at;
        EXPECT_LE(a.ynumdat, ym) << at;
      }
    }
  }
  });
  // Guards against loops that hardly run: with five patterns at each position, it takes more than
  // 200 positions, hence a valid file of over 9400 bytes.
  EXPECT_GT(runs, 1000);
}

// A ".vso" file of items built here: a data array of dx x dy and axes and
// variances of the sizes given (0 leaves the item out).
std::string vso_with_sizes(int dx, int dy, int x_axis, int y_axis, int vx, int vy) {
  auto values = [](int n) { return std::vector<float>(static_cast<std::size_t>(n), 2.0f); };
  // The data array comes before the axes and variances, so its size is already known when a
  // forward reader meets them. A zero dx gives an array item with no values.
  std::string bytes = fixture_string_item("$FFF_START", "VENSO Data File") +
                      fixture_string_item("title", "sizes") +
                      fixture_rarray_item("data_array", dx, dy, values(dx * dy), false);
  if (x_axis > 0) bytes += fixture_rarray_item("x_axis", x_axis, 1, values(x_axis), false);
  if (y_axis > 0) bytes += fixture_rarray_item("y_axis", y_axis, 1, values(y_axis), false);
  if (vx > 0) bytes += fixture_rarray_item("variances_array", vx, vy, values(vx * vy), false);
  return bytes + fixture_string_item("$FFF_END", "End of image data");
}

TEST(DamagedFiles, OwnFormatItemsOfAnotherSizeThanTheDataFail) {
  struct Case {
    int dx, dy, x_axis, y_axis, vx, vy;
    int retstat;
    const char* warning;  // a warning to be written, "" none
  };
  // Sizes are compared with the data array in the file, not with the part that fits. Data of 12 x
  // 9 with matching axes is read clipped to 9 x 7, yet an x axis of 13 values is refused although
  // 12 and 13 both exceed 9. Variances of 9 x 7 would fill the array exactly but are refused for
  // data of 4 x 3.
  const Case cases[] = {
      {4, 3, 4, 3, 4, 3, 0, ""},
      {4, 3, 0, 0, 0, 0, 0, ""},                      // axes and variances may be absent
      {12, 9, 12, 9, 12, 9, 0, "WARNING: Not all of the data could be input"},
      {4, 3, 5, 3, 4, 3, 1, "WARNING: The size of \"x_axis\" disagrees with the data array"},
      {4, 3, 3, 3, 4, 3, 1, "WARNING: The size of \"x_axis\" disagrees with the data array"},
      {4, 3, 4, 7, 4, 3, 1, "WARNING: The size of \"y_axis\" disagrees with the data array"},
      {4, 3, 4, 3, 9, 7, 1,
       "WARNING: The size of \"variances_array\" disagrees with the data array"},
      {4, 3, 4, 3, 4, 2, 1,
       "WARNING: The size of \"variances_array\" disagrees with the data array"},
      {12, 9, 13, 9, 12, 9, 1, "WARNING: The size of \"x_axis\" disagrees with the data array"},
      {0, 3, 0, 3, 0, 0, 1,
       "WARNING: The data array could not be input: the file is damaged or cut short"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "x" << c.dy << " axes " << c.x_axis << ","
                                    << c.y_axis << " variances " << c.vx << "x" << c.vy);
    write_bytes(dir.file("sizes.vso"), vso_with_sizes(c.dx, c.dy, c.x_axis, c.y_axis, c.vx, c.vy));
    Arrays a;
    // No file can have a size of -5, so finding it afterwards proves that the counts were not
    // touched.
    a.xnumdat = a.ynumdat = -5;
    int status = good_status();
    int retstat = -9;
    const auto lines =
        capture_stdout_lines([&] { retstat = read_vso(dir.file("sizes.vso"), a, status); });
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(retstat, c.retstat);
    std::vector<std::string> warnings;
    for (const std::string& line : lines)
      if (line.rfind("WARNING", 0) == 0) warnings.push_back(line);
    // The whole list is compared, so a second warning fails the test as surely as a missing one.
    // Other printed lines are ignored.
    EXPECT_EQ(warnings, std::string(c.warning).empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{c.warning});
    if (c.retstat == 0) {
      // A 12 x 9 file reports the clipped size, 9 x 7.
      EXPECT_EQ(a.xnumdat, std::min(c.dx, xm));
      EXPECT_EQ(a.ynumdat, std::min(c.dy, ym));
    } else {
      // Nothing of a refused file is passed off as its size.
      EXPECT_EQ(a.xnumdat, -5);
      EXPECT_EQ(a.ynumdat, -5);
    }
  }
}

// A refused file stores nothing: the earlier image's values, axes, texts,
// pixel sizes and overload value stay as they were, whichever item refuses.
TEST(DamagedFiles, ARefusedOwnFormatFileLeavesTheEarlierImageWhole) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string whole = vso_with_sizes(3, 2, 3, 2, 3, 2);
  // The damaged item sits at different places in the file. In the cases with a wrong axis or wrong
  // variances the data array itself is whole, so a reader that stored it before checking the later
  // items would be caught. The cut to three records keeps the array's header but not its values.
  const Case cases[] = {
      {"an x axis of 5 values for 3 columns", vso_with_sizes(3, 2, 5, 2, 3, 2)},
      {"a y axis of 1 value for 2 rows", vso_with_sizes(3, 2, 3, 1, 3, 2)},
      {"variances of another size", vso_with_sizes(3, 2, 3, 2, 2, 2)},
      {"the data records cut off", whole.substr(0, 3 * 512)},
      {"no data array", fixture_string_item("$FFF_START", "VENSO Data File") +
                            fixture_string_item("title", "sizes") +
                            fixture_rarray_item("x_axis", 3, 1, {1, 2, 3}, false)},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(dir.file("refused.vso"), c.bytes);
    Arrays a;
    // Each array gets its own negative value, none of which occurs in the files, so a single
    // stored or misdirected element shows up.
    std::fill(a.data.begin(), a.data.end(), -3.0f);
    std::fill(a.variances.begin(), a.variances.end(), -4.0f);
    std::fill(a.x_axis.begin(), a.x_axis.end(), -5.0f);
    std::fill(a.y_axis.begin(), a.y_axis.end(), -6.0f);
    a.title = "earlier";
    a.xlabel = "ex";
    a.ylabel = "ey";
    a.zlabel = "ez";
    a.px = 3.0f;
    a.py = 4.0f;
    a.overload = 5.0f;
    a.xnumdat = 9;
    a.ynumdat = 7;
    const Arrays before = a;
    int status = good_status();
    int retstat = -9;
    capture_stdout([&] { retstat = read_vso(dir.file("refused.vso"), a, status); });
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(retstat, 1);
    // Whole vectors are compared, including the elements outside the 3 x 2 corner that the file
    // would fill.
    EXPECT_EQ(a.data, before.data);
    EXPECT_EQ(a.variances, before.variances);
    EXPECT_EQ(a.x_axis, before.x_axis);
    EXPECT_EQ(a.y_axis, before.y_axis);
    EXPECT_EQ(a.title, "earlier");
    EXPECT_EQ(a.xlabel, "ex");
    EXPECT_EQ(a.ylabel, "ey");
    EXPECT_EQ(a.zlabel, "ez");
    EXPECT_EQ(a.px, 3.0f);
    EXPECT_EQ(a.py, 4.0f);
    EXPECT_EQ(a.overload, 5.0f);
    EXPECT_EQ(a.xnumdat, 9);
    EXPECT_EQ(a.ynumdat, 7);
  }
}

TEST(DamagedFiles, HeaderSizesNearTheTopOfIntAreRefused) {
  // Lengths and sizes whose sums and products do not fit 32 (or 64) bits.
  const std::string records[] = {
      fixture_record("\\s:00000000s7ffffff8abc"),
      fixture_record("\\s:00000000s7fffffffabc"),
      fixture_record("\\a:7fffffffar00000020000000027fffffff7fffffff"),
      fixture_record("\\a:7fffffffal00000020000000027fffffff7fffffff"),
      fixture_record("\\a:7fffffffas00000020000000027fffffff7fffffff"),
  };
  ScratchDir dir;
  // 7ffffff8 is 2147483640, so rounding that length up to whole 512-byte records passes the
  // largest int. The array sizes multiply to just under 2^62, and four bytes for each value take
  // that beyond a signed 64-bit number.
  for (const std::string& record : records) {
    SCOPED_TRACE(record.substr(0, 60));
    write_bytes(dir.file("top.fff"), record + std::string(512, '\0'));
    int status = good_status(), opened = 1;
    fio_open_recordfile(dir.file("top.fff"), "READ", 512, 33, opened, status);
    // The reads below need the open unit, so the test stops here if the open failed.
    ASSERT_EQ(opened, 0);
    int state = 0, nx = 0, ny = 0;
    std::string text = "kept";
    const char subtype = record[12];  // after "\\a:" and the 8 count digits
    std::vector<float> reals(4 * 4);
    bool logicals[16] = {};
    std::string strings[4];
    int count = 0;
    // Index 11 holds the item type: 's' for a single string, 'a' for an array, whose element type
    // follows at index 12. Each record goes to the reader of its own type, so the refusal comes
    // from the sizes and not from a type mismatch.
    if (record[11] == 's') {
      fio_fread_string(33, "s", 1000, state, text, status);
      EXPECT_EQ(text, "kept");
    } else if (subtype == 'l') {
      fio_fread_l1array(33, false, "a", 4, 4, state, nx, ny, logicals, status);
    } else if (subtype == 's') {
      fio_fread_carray(33, "a", 4, 4, state, count, strings, status);
    } else {
      fio_fread_rarray(33, false, "a", 4, 4, state, nx, ny, reals.data(), status);
    }
    // 3 means the item was found but could not be read; an item that is absent gives 1, as the
    // sparse file test shows.
    EXPECT_EQ(state, 3);
    EXPECT_EQ(status, st_good_value);
    // Unit 33 is opened again for the next record.
    fio_close_recordfile(33);
  }
}

TEST(DamagedFiles, ReadersOpenOnlyRegularFiles) {
  // /dev/zero was searched record by record up to 2^31 times, a FIFO without
  // a writer held the open for ever.
  ScratchDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.file("directory").c_str(), 0700), 0);
  for (const std::string& name :
       {std::string("/dev/zero"), dir.file("fifo"), dir.file("directory")}) {
    SCOPED_TRACE(name);
    // Starts at the success value, so the 1 expected below must come from the refusal itself.
    int status = good_status(), opened = 0;
    auto lines = capture_stdout_lines(
        [&] { fio_open_recordfile(name, "READ", 512, 34, opened, status); });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(status, st_good_value);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "WARNING: Not a regular file: " + name);

    int result = 0, id = 0;
    // The stream opener is a separate way in, with its own failure value of 3 but the same
    // warning.
    lines = capture_stdout_lines([&] { fio_fileopenc(name.c_str(), 1, result, id); });
    EXPECT_EQ(result, 3);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "WARNING: Not a regular file: " + name);

    Arrays a;
    int retstat = 0;
    capture_stdout([&] { retstat = read_vso(name, a, status); });
    EXPECT_EQ(retstat, 1);
  }
}

TEST(DamagedFiles, SearchPassesOverTheHoleOfASparseFile) {
  ScratchDir dir;
  const std::string name = dir.file("sparse.fff");
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const std::string item = fixture_string_item("s", "after the hole");
  // 4 GiB, or 8388608 records of 512 bytes, so the item starts on a record boundary. The cast
  // comes before the shift because the result does not fit an int. Writing there leaves the range
  // before it unallocated, and it reads as zeros.
  const off_t hole = off_t{4} << 30;
  ASSERT_EQ(pwrite(fd, item.data(), item.size(), hole), static_cast<ssize_t>(item.size()));
  ::close(fd);
  int status = good_status(), opened = 1;
  fio_open_recordfile(name, "READ", 512, 35, opened, status);
  ASSERT_EQ(opened, 0);
  const auto start = std::chrono::steady_clock::now();
  int state = 0;
  std::string text;
  fio_fread_string(35, "s", 80, state, text, status);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(text, "after the hole");
  // A name that is not in the file makes the search run to the end instead of stopping at a match.
  capture_stdout([&] { fio_fread_string(35, "missing", 80, state, text, status); });
  EXPECT_EQ(state, 1);
  fio_close_recordfile(35);
  // Record by record the two searches took minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(DamagedFiles, ItemReadersOfEveryTypeOnDamagedHeaders) {
  ScratchDir dir;
  const std::string good = fixture_record("\\a:00000001ar00000020000000020000000300000002") +
                           std::string(512, '\0');
  const char digits[] = {'0', '8', 'f', 'z', ' '};
  // Starts after the three characters that name the item, so it can still be found, and runs a
  // little past the 45 header characters into the padding. An '8' or 'f' as the first digit of a
  // field sets the top bit of a 32-bit number, while 'z' and the blank are not hexadecimal digits.
  for (std::size_t at = 3; at < 48; ++at) {
    for (char d : digits) {
      std::string bytes = good;
      bytes[at] = d;
      write_bytes(dir.file("h.fff"), bytes);
      int status = good_status(), result = 1;
      fio_open_recordfile(dir.file("h.fff"), "READ", 512, 33, result, status);
      float reals[2 * 2];
      int ints[2 * 2];
      bool logicals[2 * 2];
      std::vector<std::string> strings(2);
      int state = 0, nx = 0, ny = 0, count = 0;
      capture_stdout([&] {
        // The four readers take turns on the same item, so for an undamaged type field three of
        // them meet an array of another type.
        fio_fread_rarray(33, true, "a", 2, 2, state, nx, ny, reals, status);
        fio_fread_iarray(33, false, "a", 2, 2, state, nx, ny, ints, status);
        fio_fread_l1array(33, true, "a", 2, 2, state, nx, ny, logicals, status);
        fio_fread_carray(33, "a", 2, 4, state, count, strings, status);
      });
      fio_close_recordfile(33);
      EXPECT_EQ(status, st_good_value);
      if (state <= 0) {
        EXPECT_LE(nx, 4);
      }
    }
  }
}

TEST(DamagedFiles, RawBlocksOfShortFiles) {
  ScratchDir dir;
  // 30 two-byte pixels and 10 more bytes make 70, so cuts 0 to 69 are short and the last round
  // reads the whole file as a control.
  const std::string full(6 * 5 * 2 + 10, '\x41');
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    write_bytes(dir.file("r.raw"), full.substr(0, cut));
    int status = good_status(), result = 0, id = 0, nx = -1, ny = -1;
    fio_fileopen(dir.file("r.raw"), "READ", result, id, status);
    // Holds one row of 6 pixels and one spare value, so the block has to be read in pieces.
    std::int16_t buffer[7];
    std::vector<float> data(4 * 4);
    capture_stdout([&] {
      fio_inp_2di2(id, true, false, true, true, false, 6, 5, 1, 1, 6, 5, 1, 1, 11, 7, buffer, 4,
                   4, nx, ny, data.data(), status);
    });
    fio_fileclosec(id, result);
    if (cut < full.size()) {
      EXPECT_EQ(status, st_mod_io + st_code_baddata) << cut;
      // The count keeps its starting value on failure; a complete file gives 4, the 6 columns
      // clipped to the array.
      EXPECT_EQ(nx, -1);
    } else {
      EXPECT_EQ(status, st_good_value);
      EXPECT_EQ(nx, 4);
    }
  }
}

TEST(DamagedFiles, BrukerHeadersAndTablesCutAndCorrupted) {
  ScratchDir dir;
  std::string h;
  for (const char* l : {"FORMAT :86", "HDRBLKS:1", "NROWS  :3", "NCOLS  :3", "NOVERFL:2"}) {
    std::string line = l;
    // Header entries are 80 characters wide. The five take 400 bytes and the filler completes the
    // single 512-byte block that HDRBLKS announces.
    line.resize(80, ' ');
    h += line;
  }
  h += std::string(1, '\x1a');
  h.resize(512, '\x1a');
  const std::string pixels(9 * 2, '\0');
  // Each entry is a 9-character value and a 7-character position. Position 99999 lies far outside
  // the 9 pixels, so even the undamaged table tests that nothing is written there.
  const std::string table = "      999      4" "      888  99999";
  const std::string valid = h + pixels + table;
  // The file has 562 bytes. Variants below that cut it to the given length; later ones put a '9'
  // at variant - 562, so variant 810 changes byte 248 and turns NCOLS from 3 into 9.
  for (std::size_t variant = 0; variant < valid.size() * 2; variant += 3) {
    std::string bytes = valid;
    if (variant < valid.size()) bytes.resize(variant);
    else bytes[variant - valid.size()] = '9';
    write_bytes(dir.file("b.001"), bytes);
    int status = good_status(), result = 0, id = 0;
    int ncols = 0, nrows = 0, npixelb = 0, noverfl = 0, retstat = 0, code = 0;
    std::int64_t first = 0;
    std::vector<float> data(3 * 3);
    capture_stdout([&] {
      fio_is_bruker(dir.file("b.001"), code, status);
      fio_fileopen(dir.file("b.001"), "READ", result, id, status);
      fio_in_headbruker(id, ncols, nrows, npixelb, first, noverfl, retstat, status);
      // The table is read only after this header result. The counts come from a damaged header, so
      // they are limited to the 3 x 3 array and to 100 entries before use.
      if (retstat == -1)
        fio_in_overbruker(id, first + 18, std::min(noverfl, 100), ncols, nrows, 3, 3,
                          std::min(ncols, 3), std::min(nrows, 3), data.data(), retstat, status);
      fio_fileclosec(id, result);
    });
    EXPECT_EQ(status, st_good_value) << variant;
    EXPECT_FALSE(io_file_in.open);
  }
}

TEST(DamagedFiles, ContentChecksLeaveTheStreamClosed) {
  ScratchDir dir;
  // Empty and one-byte files, and lengths just below and exactly at 80 and 1024 bytes. What type
  // is found does not matter here, only that the stream is closed.
  for (std::size_t length : {0u, 1u, 79u, 80u, 1023u, 1024u}) {
    write_bytes(dir.file("c.img"), std::string(length, '{'));
    write_bytes(dir.file("c.kdf"), std::string(length, '{'));
    write_bytes(dir.file("c.001"), std::string(length, 'F'));
    for (const char* name : {"c.img", "c.kdf", "c.001"}) {
      int status = good_status(), retstat = 0;
      std::string file = dir.file(name), format;
      capture_stdout([&] { fio_file_type(file, retstat, format, status); });
      EXPECT_EQ(status, st_good_value);
      EXPECT_FALSE(io_file_in.open) << name << " " << length;
    }
  }
}

}  // namespace

namespace {

// A damaged text item gives no text: the earlier image's title would pass
// for this file's.
TEST(DamagedFiles, OwnFormatDamagedTitleLeavesNoEarlierTitle) {
  ScratchDir dir;
  std::string bytes = valid_vso(dir);
  const std::size_t at = bytes.find("\\title:00000000s");
  ASSERT_NE(at, std::string::npos);
  // The backslash, "title", the colon, eight count digits and the type letter fill offsets 0 to
  // 15, so the length digits start at 16. They now claim 2147483647 characters.
  bytes.replace(at + 16, 8, "7fffffff");
  write_bytes(dir.file("title.vso"), bytes);
  Arrays a;
  a.title = "earlier image";
  int status = good_status();
  int retstat = -1;
  capture_stdout([&] { retstat = read_vso(dir.file("title.vso"), a, status); });
  EXPECT_EQ(status, st_good_value);
  // Unlike a wrong array size, a damaged text does not refuse the file: the image is read, the
  // title is emptied and the x label is still found.
  EXPECT_EQ(retstat, 0);
  EXPECT_EQ(a.xnumdat, xm);
  EXPECT_EQ(a.title, "");
  EXPECT_EQ(a.xlabel, "x");
}

}  // namespace
