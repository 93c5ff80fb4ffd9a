// The detector readers on files generated from their layouts: sizes,
// orientation, byte order, value decoding, overload values and the refusal
// of headers that do not describe an image.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "detector_fixtures.h"
#include "detector_reader_calls.h"
#include "format_fixtures.h"
#include "formats/codecs/detector_headers.h"
#include "formats/codecs/stream_io.h"
#include "services/text_files.h"
#include "tests/e2e/harness.h"
#include "tests/support/capture.h"
#include "tests/support/piped_stdin.h"

namespace {


// Calls the detector readers directly on files generated in a scratch directory and compares the
// arrays they fill. In most tests a fixture's bytes go through write_bytes, read_file runs the
// reader with its output captured, and expect_image checks sizes, pixels, variances, axes and
// labels. ReaderArrays starts with -7 in the data and -1 as the sizes, so a refused file is
// recognised by those values still being there. Frame100 and bruker_frame100 work the other way
// round, from the counts a reader should return to the bytes that store them. Tests that need
// typed answers run the reader under with_piped_stdin and search the printed result, since the
// readers carry proposals over from one call to the next.
std::vector<std::uint16_t> ramp16(int n, int start = 1) {
  std::vector<std::uint16_t> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(start + i);
  return v;
}

// retstat is the reader's own answer, 0 for an image read, while status is the program's error
// status. They are kept apart because a refused frame gives a non-zero retstat and can still leave
// status good.
struct Read {
  int retstat;
  int status;
  std::string out;
};

Read read_file(const ReaderCall& call, const std::string& path, ReaderArrays& a) {
  Read r{};
  r.status = good_status();
  r.out = capture_stdout([&] { r.retstat = call(path, a, r.status); });
  // io_file_in is global, so a stream left open would outlast this call. The check runs after
  // refusals too, where an early return could skip the close.
  EXPECT_FALSE(io_file_in.open) << "the input stream is left open";
  return r;
}

// The data read equal the values given, row 1 first, with pixel-centre axes,
// default labels and the variances equal to the data.
void expect_image(const ReaderArrays& a, int nx, int ny, const std::vector<float>& values) {
  // The sizes are asserted first because the loops below index the arrays by nx and ny; with wrong
  // sizes the pixel comparisons would mean nothing.
  ASSERT_EQ(a.xnumdat, nx);
  ASSERT_EQ(a.ynumdat, ny);
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) {
      // The expected values are packed nx to a row, while the arrays have rows of xm. With a
      // 3-wide image in 5-wide arrays, pixel (1, 2) is values[3] but data[5], so a reader that
      // packed its rows would fail here.
      EXPECT_FLOAT_EQ(a.at(x, y), values[static_cast<std::size_t>((y - 1) * nx + x - 1)])
          << "(" << x << ", " << y << ")";
      EXPECT_EQ(a.variances[static_cast<std::size_t>((y - 1) * a.xm + x - 1)], a.at(x, y));
    }
  // Pixel n covers n - 1 to n, so its centre is n - 0.5: 0.5 for the first column and 2.5 for the
  // third.
  EXPECT_FLOAT_EQ(a.x_axis[0], 0.5f);
  EXPECT_FLOAT_EQ(a.x_axis[static_cast<std::size_t>(nx - 1)], nx - 0.5f);
  EXPECT_FLOAT_EQ(a.y_axis[static_cast<std::size_t>(ny - 1)], ny - 0.5f);
  EXPECT_EQ(a.xlabel, "Columns");
  EXPECT_EQ(a.ylabel, "Rows");
  EXPECT_EQ(a.zlabel, "Intensity");
}

// A float holds each 16-bit integer exactly, so the comparison adds no rounding of its own.
std::vector<float> as_floats(const std::vector<std::uint16_t>& v) {
  return std::vector<float>(v.begin(), v.end());
}

// The frames read by successive calls ("[frame n]" lines) follow each other,
// the first after the last; where the run starts depends on earlier reads.
void expect_frames_in_turn(const std::string& out, int frames) {
  // The number starts 7 characters after the bracket, the length of "[frame ".
  std::vector<int> read;
  for (std::size_t at = out.find("[frame "); at != std::string::npos;
       at = out.find("[frame ", at + 1))
    read.push_back(std::stoi(out.substr(at + 7)));
  ASSERT_EQ(read.size(), 4u) << out;
  // The remainder makes the last frame lead back to the first: with 3 frames, 1 gives 2 and 3
  // gives 3 % 3 + 1 = 1. Four reads make three steps, which include that return whatever the first
  // frame was.
  for (std::size_t i = 1; i < read.size(); ++i)
    EXPECT_EQ(read[i], read[i - 1] % frames + 1) << out;
}

// ---------------------------------------------------------------- ADSC

TEST(AdscReader, BothByteOrdersGiveTheSameImage) {
  ScratchDir dir;
  // The values start at 40000, above the signed 16-bit limit of 32767, so a reader that took them
  // as signed would return negative numbers.
  const auto values = ramp16(6, 40000);
  for (bool big : {false, true}) {
    write_bytes(dir.file("a.img"), fixtures::adsc(3, 2, big, values));
    // The arrays are wider and higher than the 3 x 2 image, which tests that rows are placed by
    // the array width.
    ReaderArrays a(5, 4);
    const Read r = read_file(call_reader<fio_in_adsc>, dir.file("a.img"), a);
    ASSERT_EQ(r.retstat, 0) << r.out;
    expect_image(a, 3, 2, as_floats(values));
    EXPECT_EQ(a.overload, 65535.0f);
    EXPECT_EQ(a.title, dir.file("a.img"));
    // 1.0 is the value ReaderArrays starts with, so equality shows that the reader did not write
    // it.
    EXPECT_EQ(a.px, 1.0f) << "the pixel sizes are not the reader's";
  }
}

TEST(AdscReader, HeaderVariants) {
  struct Case {
    const char* name;
    std::string header;  // between the braces
    int retstat;
    const char* message;
  };
  const std::string sizes = "HEADER_BYTES=512;SIZE1=2;SIZE2=2;";
  // Each refusal has its own retstat, so a header that fails for another reason than the one named
  // is noticed. In the "!" case DIM=3 would give 8 if it were read; the result 0 shows that the
  // comment swallowed the pair after it. In the last case the unreadable SIZE1 leaves an image 2
  // wide, with only a warning.
  const Case cases[] = {
      {"spread over lines, any case", "\n header_bytes = 512 ;\r\n Size1 =\n 2;\tsize2= 2 ;\n"
       "BYTE_ORDER = LITTLE_ENDIAN;\n", 0, ""},
      {"no TYPE still has an overload value", sizes, 0, ""},
      {"comment after ! loses the next pair", sizes + "DIM=2!comment;DIM=3;", 0, ""},
      {"missing HEADER_BYTES", "SIZE1=2;SIZE2=2;", 6, "ERROR: The size of header was not found"},
      {"empty header", "", 6, "ERROR: The size of header was not found"},
      {"missing SIZE2", "HEADER_BYTES=512;SIZE1=2;", 7, "ERROR: The size of the image was not found"},
      {"three dimensions", sizes + "DIM=3;", 8, "ERROR: Only 2-dimensional data supported"},
      {"unsupported type", sizes + "TYPE=float;", 5, "unsupported"},
      {"unsigned bytes are named", sizes + "TYPE=unsigned_char;", 5,
       "data type (TYPE=unsigned_char; only unsigned_short is read)"},
      {"bad value is only a warning", sizes + "SIZE1=two;SIZE1=2;", 0,
       "WARNING: Problem of converting key value"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    std::string file = "{" + c.header + "}";
    // The padding brings the text to the 512 bytes HEADER_BYTES promises, so the pixels start
    // where the reader looks for them.
    file.resize(512, ' ');
    // The data are little-endian, and most of these headers give no BYTE_ORDER; they are expected
    // to read the same as the one that does.
    file += fixtures::u16s({1, 2, 3, 4}, false);
    write_bytes(dir.file("h.img"), file);
    ReaderArrays a(4, 4);
    const Read r = read_file(call_reader<fio_in_adsc>, dir.file("h.img"), a);
    EXPECT_EQ(r.retstat, c.retstat) << c.name << "\n" << r.out;
    // Cases without a message give an empty string, which find reports at position 0, so the check
    // passes for them.
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << "\n" << r.out;
    if (c.retstat == 0) {
      expect_image(a, 2, 2, {1, 2, 3, 4});
      EXPECT_EQ(a.overload, 65535.0f) << c.name;
    } else {
      // Both starting values must survive: a refusal may not leave new sizes beside old data, or
      // the reverse.
      EXPECT_EQ(a.xnumdat, -1) << c.name;
      EXPECT_EQ(a.data[0], -7.0f) << c.name << ": the data must stay as they were";
    }
  }
}

TEST(AdscReader, SmallFileAndImageLargerThanTheArrays) {
  ScratchDir dir;
  // Far below one 4096-byte block: the short last block is accepted.
  const auto values = ramp16(20);
  // The header text takes 91 of its 100 bytes and the pixels 40, so the whole file is 140 bytes
  // long.
  write_bytes(dir.file("s.img"), fixtures::adsc(5, 4, true, values, 100));
  ReaderArrays a(3, 2);
  const Read r = read_file(call_reader<fio_in_adsc>, dir.file("s.img"), a);
  ASSERT_EQ(r.retstat, 0) << r.out;
  // The arrays keep the first three columns of the first two rows. The 5-wide rows start at 1 and
  // 6, which leaves 1, 2, 3 and 6, 7, 8.
  expect_image(a, 3, 2, {1, 2, 3, 6, 7, 8});
}

TEST(AdscReader, DataSizeBeyondTwoByteValuesIsRefusedUnlessTheTypeIsGiven) {
  struct Case {
    const char* name;
    std::string keys;    // besides the sizes
    int bytes_a_pixel;   // of the data after the header
    int retstat;
    std::vector<std::string> expect;
  };
  // Four pixels of 2 bytes need 8 bytes; the reader compares this with what the file holds after
  // its header.
  const std::string refused_2x2 = "its 2 x 2 image needs 8 bytes of 2-byte data,";
  // The first and last cases hold the same 16 bytes of data. Data_type is not the TYPE key, so the
  // first is refused by its size, while the given TYPE lets the last be read from its first 8
  // bytes.
  const Case cases[] = {
      {"4-byte data named in a key of another writer", "Data_type= long int;", 4, 10,
       {"WARNING: The header gives no pixel type (TYPE): " + refused_2x2,
        "         but the file holds 16 bytes after its header: image not input"}},
      {"three times the data", "", 6, 10, {refused_2x2, "holds 24 bytes"}},
      {"2-byte data of the size needed", "", 2, 0, {}},
      {"TYPE given: read as its type", "TYPE=unsigned_short;", 4, 0, {}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = "{HEADER_BYTES=512;SIZE1=2;SIZE2=2;BYTE_ORDER=little_endian;" + c.keys + "}";
    file.resize(512, ' ');
    // 2-byte values 1..4 first, so that the rows read as 2-byte data are known.
    file += fixtures::u16s({1, 2, 3, 4}, false);
    // The filler brings four pixels to the stated width: nothing for 2 bytes, 8 more for 4 (16 in
    // all), 16 more for 6 (24 in all).
    file += std::string(static_cast<std::size_t>(4 * (c.bytes_a_pixel - 2)), '\x11');
    write_bytes(dir.file("s.img"), file);
    ReaderArrays a(4, 4);
    const Read r = read_file(call_reader<fio_in_adsc>, dir.file("s.img"), a);
    EXPECT_EQ(r.retstat, c.retstat) << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    if (c.retstat == 0) {
      expect_image(a, 2, 2, {1, 2, 3, 4});
    } else {
      EXPECT_EQ(a.xnumdat, -1);
      EXPECT_EQ(a.data[0], -7.0f) << "the data must stay as they were";
      EXPECT_EQ(a.title, "") << "the title must stay as it was";
    }
  }
}

// ---------------------------------------------------------------- Bruker

TEST(BrukerReader, PixelWidthsOrientationAndOverflows) {
  struct Case {
    int npixelb;
    std::vector<std::int64_t> values;  // data order, row 1 = bottom row
  };
  // After the two overflows have replaced elements 2 and 3, the 2-byte case still shows 40000,
  // which must be read as unsigned, and the 4-byte case still shows -3 and -70000, which must be
  // read as signed.
  const Case cases[] = {
      {1, {1, 2, 3, 250, 5, 6}},
      {2, {1, 40000, 65535, 4, 5, 6}},
      {4, {-3, 2, 100000, 4, -70000, 6}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    // Index 0 is the first stored pixel: the top row's first, data (1, 2).
    // The last index is data (3, 1).
    write_bytes(dir.file("f.sfrm"),
                fixtures::bruker(3, 2, c.npixelb, c.values, {{123456, 0}, {98765, 5}}));
    ReaderArrays a(4, 3);
    const Read r = read_file(call_reader<fio_in_bruker>, dir.file("f.sfrm"), a);
    ASSERT_EQ(r.retstat, 0) << r.out;
    std::vector<float> expected(c.values.begin(), c.values.end());
    // A stored index counts from the top row. In a 3 x 2 frame, index 0 is column 1 of data row 2,
    // element 3 here; index 5 is column 3 of data row 1, element 2.
    expected[3] = 123456;
    expected[2] = 98765;
    expect_image(a, 3, 2, expected);
    // The overload value does not cap the pixels: 123456 and 98765 lie above 80000 and are
    // returned as they are.
    EXPECT_EQ(a.overload, 80000.0f);
  }
}

TEST(BrukerReader, LargerFrameKeepsTheBottomRows) {
  ScratchDir dir;
  std::vector<std::int64_t> values(4 * 4);
  // Data value i + 1 at element i makes the rows start at 1, 5, 9 and 13, so the expected list
  // shows which rows and columns were kept.
  for (int i = 0; i < 16; ++i) values[static_cast<std::size_t>(i)] = i + 1;
  // Index 0 lies in the top row, outside the rows kept: passed over.
  write_bytes(dir.file("f.sfrm"), fixtures::bruker(4, 4, 2, values, {{7777, 0}, {8888, 12}}));
  ReaderArrays a(3, 2);
  const Read r = read_file(call_reader<fio_in_bruker>, dir.file("f.sfrm"), a);
  ASSERT_EQ(r.retstat, 0) << r.out;
  // Index 12 of a 4-wide frame is the first pixel of the fourth stored row, which is data row 1,
  // so 8888 replaces 1. The index must be worked out with the width of the frame, not with the 3
  // columns kept.
  expect_image(a, 3, 2, {8888, 2, 3, 5, 6, 7});
}

TEST(BrukerReader, HeaderWithoutTheFrameLayoutIsRefused) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string file;
  };
  const std::vector<std::int64_t> values{1, 2, 3, 4};
  // A header that runs through its block without the end mark, after the
  // records it gives; the pixels follow.
  const auto unended = [](const std::string& format, const std::string& ncols) {
    using fixtures::bruker_record;
    // NROWS is 2 while NCOLS varies, so with "0" the header names a frame without pixels as well
    // as lacking its end mark.
    std::string h = bruker_record("FORMAT", format) + bruker_record("HDRBLKS", "1") +
                    bruker_record("NROWS", "2") + bruker_record("NCOLS", ncols) +
                    bruker_record("NPIXELB", "1 1");
    // The five records take 400 bytes; spaces fill the block to 512, so no control-Z appears
    // anywhere in it.
    h.resize(512, ' ');
    return h + std::string(16, '\x05');
  };
  // The frame that is cut short should be 512 + 8 = 520 bytes long; 515 leaves 3 of its 8 pixel
  // bytes. In the first two cases the end mark is there and the layout itself is what must be
  // refused.
  const Case cases[] = {
      {"no NROWS or NCOLS", fixtures::bruker(2, 2, 2, values, {}, 1, false)},
      {"three bytes a pixel", fixtures::bruker(2, 2, 3, values, {})},
      {"pixels cut short", fixtures::bruker(2, 2, 2, values, {}).substr(0, 515)},
      {"no end mark", std::string(600, 'A')},
      {"no end mark after NCOLS 0", unended("86", "0")},
      {"no end mark after NCOLS 0, FORMAT 100", unended("100", "0")},
  };
  for (const Case& c : cases) {
    write_bytes(dir.file("bad.sfrm"), c.file);
    ReaderArrays a(4, 4);
    const Read r = read_file(call_reader<fio_in_bruker>, dir.file("bad.sfrm"), a);
    EXPECT_NE(r.retstat, 0) << c.name << "\n" << r.out;
    EXPECT_EQ(a.data[0], -7.0f) << c.name;
    EXPECT_EQ(a.xnumdat, -1) << c.name;
    EXPECT_EQ(a.ynumdat, -1) << c.name;
    EXPECT_EQ(a.xlabel, "") << c.name;
    // Unlike the sizes, labels and data, the overload value is set even when the frame is refused.
    EXPECT_EQ(a.overload, 80000.0f) << c.name;
  }
}

// An overflow table that the file holds only in part refuses the frame
// before any pixel is stored: a pixel left at its cap would pass for a count.
TEST(BrukerReader, AnOverflowTableTheFileDoesNotHoldRefusesTheFrame) {
  struct Case {
    const char* name;
    int npixelb;
    std::size_t cut;  // bytes taken off the end of the file
  };
  // A table entry is 9 + 7 = 16 characters, so the two entries take 32 bytes. Cutting 8 leaves
  // half of the second entry; cutting 32 removes the table and leaves the pixels whole.
  const Case cases[] = {
      {"1-byte pixels, the second entry cut", 1, 8},
      {"2-byte pixels, the second entry cut", 2, 8},
      {"1-byte pixels, no table at all", 1, 32},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::int64_t> values{1, 2, 255, 4, 5, 255};
    const std::string whole =
        fixtures::bruker(3, 2, c.npixelb, values, {{123456, 0}, {98765, 5}});
    write_bytes(dir.file("cut.sfrm"), whole.substr(0, whole.size() - c.cut));
    ReaderArrays a(4, 3);
    const Read r = read_file(call_reader<fio_in_bruker>, dir.file("cut.sfrm"), a);
    EXPECT_NE(r.retstat, 0) << r.out;
    // Refusing the frame is an ordinary outcome that the program can go on from, so it must not
    // set an error status.
    EXPECT_EQ(r.status, st_good_value);
    EXPECT_NE(r.out.find("WARNING: The file ends within the overflow table of this frame: frame "
                         "not input"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(a.xnumdat, -1);
    // All of the array is checked, not just its first element, because a reader that stored rows
    // before looking at the table could have changed other places.
    for (float v : a.data) ASSERT_EQ(v, -7.0f);
  }
}

// Frames from FORMAT 100 of 4-byte pixels: the baseline and the tables are
// defined for 1- and 2-byte values only. A frame without them is read as
// stored; one that gives any of them is refused, naming it.
TEST(BrukerReader, Format100FramesOfFourBytePixels) {
  using fixtures::bruker_record;
  struct Case {
    const char* name;
    std::string noverfl, nexp;
    std::string refusal;  // "" read as stored
  };
  // The three NOVERFL numbers count the underflows, the 2-byte values and the 4-byte values; the
  // third NEXP number is the baseline. An underflow count of -1 means no table, so the baseline of
  // 64 is ignored, while 0 means a table that happens to be empty, so the same 64 counts and the
  // frame is refused.
  const Case cases[] = {
      {"no underflow table: no baseline taken off", "-1 0 0", "1 1 64 0 0", ""},
      {"no tables, a baseline of 0", "0 0 0", "1 1 0 0 0", ""},
      {"a baseline with an empty underflow table", "0 0 0", "1 1 64 0 0",
       "gives the baseline of NEXP, which cannot be applied to 4-byte pixels"},
      {"an underflow table", "2 0 0", "1 1 0 0 0",
       "gives an underflow table, which cannot be applied to 4-byte pixels"},
      {"a table of pixels beyond 1 byte", "-1 3 0", "1 1 0 0 0",
       "gives overflow tables, which cannot be applied to 4-byte pixels"},
  };
  const std::vector<std::int64_t> values{-3, 2, 100000, 4, -70000, 6};
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string h = bruker_record("FORMAT", "100") + bruker_record("HDRBLKS", "2") +
                    bruker_record("NROWS", "2") + bruker_record("NCOLS", "3") +
                    bruker_record("NPIXELB", "4 1") + bruker_record("NOVERFL", c.noverfl) +
                    bruker_record("NEXP", c.nexp);
    // With the end mark there are eight records, 640 bytes, which is more than one block; HDRBLKS
    // is therefore 2 and the header is filled to 1024.
    h += std::string(1, '\x1a') + std::string(79, ' ');
    h.resize(1024, ' ');
    std::string pixels;
    // Pixels are written bottom-first and low byte first; going through an unsigned type keeps the
    // sign bits, so -3 becomes FD FF FF FF.
    for (std::int64_t v : fixtures::rows_reversed(values, 3, 2))
      for (int b = 0; b < 4; ++b)
        pixels += static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * b)) & 0xFF);
    // The 64 bytes after the pixels leave room for the tables some headers announce, so a refusal
    // cannot come from the file being too short.
    write_bytes(dir.file("f.sfrm"), h + pixels + std::string(64, '\0'));
    ReaderArrays a(4, 3);
    const Read r = read_file(call_reader<fio_in_bruker>, dir.file("f.sfrm"), a);
    EXPECT_EQ(r.status, st_good_value);
    if (c.refusal.empty()) {
      ASSERT_EQ(r.retstat, 0) << r.out;
      expect_image(a, 3, 2, std::vector<float>(values.begin(), values.end()));
    } else {
      EXPECT_NE(r.retstat, 0) << r.out;
      EXPECT_NE(r.out.find("WARNING: This frame (FORMAT 100) of 4-byte pixels " + c.refusal +
                           ": frame not input"),
                std::string::npos)
          << r.out;
      for (float v : a.data) ASSERT_EQ(v, -7.0f);
    }
  }
}

// A frame of FORMAT 100 made from the counts it is to hold, by the format's
// rule: with an underflow table (a count of 0 or more) the baseline is
// taken off every count; a count below 0 is stored as 0 and kept in the
// underflow table, one of 255 or more as 255 with its value in the table of
// 2-byte values, which holds 65535 for one of 65535 or more, kept in the
// table of 4-byte values. Each table is padded to 16 bytes.
struct Frame100 {
  int nx = 8, ny = 8;
  int baseline = 0;
  // False writes -1 as the count of underflows and stores the counts without taking the baseline
  // off, even if NEXP gives one.
  bool underflow_table = true;
  int underflow_bytes = 4;
  std::vector<std::int64_t> counts;  // data order, row 1 first
  // Damage done to the file after it is made.
  int drop_underflows = 0;
  // Taken from the end of the finished file, padding included, so a small cut may remove only
  // padding.
  std::size_t cut_bytes = 0;
  bool one_npixelb = false;  // NPIXELB without the underflow entries' width
};

// One pass over the pixels in stored order fills the pixel bytes and the three tables together.
// The tables carry no indices: an entry belongs to its pixel only by its turn among the marked
// pixels, so pixels and tables must be filled in the same order. The damage asked for is done
// afterwards, to the underflow table before the header is written and to the file at the very end.
std::string bruker_frame100(const Frame100& f) {
  using fixtures::bruker_record;
  std::string pixels, under, over1, over2;
  int underflows = 0;
  const auto append = [](std::string& to, std::int64_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) to += static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * b)) & 0xFF);
  };
  for (std::int64_t count : fixtures::rows_reversed(f.counts, f.nx, f.ny)) {
    // With a baseline of 64, a count of 1000 becomes 936: pixel 255 and a 2-byte entry of 936. A
    // count of 70000 becomes 69936: pixel 255, a 2-byte entry of 65535 and a 4-byte entry of
    // 69936.
    const std::int64_t v = f.underflow_table ? count - f.baseline : count;
    // The entry keeps the count itself, not the difference: with a baseline of 64, a count of 5
    // gives v = -59 and is stored as pixel 0 with entry 5. A reader must therefore not add the
    // baseline to these entries.
    if (v < 0) {
      ++underflows;
      append(under, count, f.underflow_bytes);
      pixels += '\0';
    } else if (v >= 255) {
      // 255 is the mark for "look in the table", so a v of exactly 255 needs an entry as well.
      pixels += '\xff';
      append(over1, std::min<std::int64_t>(v, 65535), 2);
      if (v >= 65535) append(over2, v, 4);
    } else {
      // A count equal to the baseline would be written as 0 here without an entry and look like an
      // underflow, so the counts given must avoid it.
      pixels += static_cast<char>(v);
    }
  }
  // The last entries are dropped while their pixels stay 0, which makes the table too short. No
  // more may be dropped than there are underflows, or the new size would fall below zero and wrap
  // round.
  under.resize(under.size() - static_cast<std::size_t>(f.drop_underflows * f.underflow_bytes));
  const auto pad = [](std::string t) {
    // Rounds up to a multiple of 16: 4 bytes become 16, 16 stay 16 and an empty table stays empty.
    t.resize((t.size() + 15) / 16 * 16, '\0');
    return t;
  };
  // The header gives the reduced number of entries, so header and table agree with each other and
  // only the pixels tell that an entry is missing.
  const int counted = f.underflow_table ? underflows - f.drop_underflows : -1;
  // The numbers of entries are taken from the tables before padding, so the zero bytes added later
  // are not counted as values.
  std::string h = bruker_record("FORMAT", "100") + bruker_record("HDRBLKS", "2") +
                  bruker_record("NROWS", std::to_string(f.ny)) +
                  bruker_record("NCOLS", std::to_string(f.nx)) +
                  bruker_record("NPIXELB", f.one_npixelb
                                               ? std::string("1")
                                               : "1 " + std::to_string(f.underflow_bytes)) +
                  bruker_record("NOVERFL", std::to_string(counted) + " " +
                                               std::to_string(over1.size() / 2) + " " +
                                               std::to_string(over2.size() / 4)) +
                  bruker_record("NEXP", "1 1 " + std::to_string(f.baseline) + " 0 0");
  h += std::string(1, '\x1a') + std::string(79, ' ');
  h.resize(1024, ' ');
  // The reader finds each table from the padded sizes of those before it, so this order is part of
  // the format: underflows, 2-byte values, 4-byte values.
  std::string file = h + pixels + pad(under) + pad(over1) + pad(over2);
  file.resize(file.size() - f.cut_bytes);
  return file;
}

// Counts 10, 13, 16, ... with two overflows (1000 and 70000) and, where the
// baseline allows it, two underflows (-5 and 5).
std::vector<std::int64_t> frame_counts(bool underflows) {
  std::vector<std::int64_t> v(64);
  // The ramp runs from 100 to 289. With a baseline of 0, elements 52 to 63 (256 to 289) pass 255
  // and go into the 2-byte table beside the two large counts; with a baseline of 64 the ramp ends
  // at 225 and only the large counts do.
  for (int i = 0; i < 64; ++i) v[static_cast<std::size_t>(i)] = 100 + 3 * i;
  v[3] = 1000;
  v[10] = 70000;
  // With a baseline of 64 both values are underflows. With a baseline of 0 only -5 is, and 5 is
  // stored as an ordinary pixel.
  if (underflows) {
    v[20] = -5;
    v[45] = 5;
  }
  return v;
}

TEST(BrukerReader, Format100FramesTakeTheBaselineAndTheirTables) {
  struct Case {
    const char* name;
    int baseline;
    bool underflow_table;
  };
  const Case cases[] = {
      {"baseline 0, underflow table", 0, true},
      {"baseline 64, underflow table", 64, true},
      // No underflow table: no baseline was taken off, whatever NEXP says.
      {"baseline 0, no underflow table", 0, false},
      {"baseline 64, no underflow table", 64, false},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame100 f;
    f.baseline = c.baseline;
    f.underflow_table = c.underflow_table;
    // Counts below the baseline are used only with an underflow table, since without one a
    // negative count has no place in the file.
    f.counts = frame_counts(c.underflow_table);
    write_bytes(dir.file("f.sfrm"), bruker_frame100(f));
    ReaderArrays a(8, 8);
    const Read r = read_file(call_reader<fio_in_bruker>, dir.file("f.sfrm"), a);
    ASSERT_EQ(r.retstat, 0) << r.out;
    EXPECT_EQ(r.status, st_good_value);
    // The reader must return the original counts, so this checks the baseline, the marks and the
    // order of the table entries all at once.
    expect_image(a, 8, 8, std::vector<float>(f.counts.begin(), f.counts.end()));
    // No pixel may be reported as left at its mark, since the tables hold a value for each one.
    EXPECT_EQ(r.out.find("capped"), std::string::npos) << r.out;
  }
}

// A table that does not match its pixels, or that the file does not hold,
// refuses the frame in words and leaves the arrays as they were.
TEST(BrukerReader, Format100TablesThatCannotBeAppliedRefuseTheFrame) {
  struct Case {
    const char* name;
    int drop_underflows;
    std::size_t cut_bytes;
    int underflow_bytes;
    std::string expect;
    bool one_npixelb = false;
  };
  // With a baseline of 64 the counts -5 and 5 give two zero pixels, so dropping one entry leaves 1
  // value for 2 pixels. The last table holds one 4-byte entry padded to 16 bytes: cutting 13
  // leaves 3, one byte too few, while cutting 12 would remove only padding.
  const Case cases[] = {
      {"an underflow table short of its pixels", 1, 0, 4,
       "WARNING: The underflow table of this frame (FORMAT 100) holds 1 values for 2 pixels"},
      {"the file ends in the last table", 0, 13, 4,
       "WARNING: The file ends within the table of the pixels beyond 2 bytes of this frame"},
      {"underflow entries of 3 bytes", 0, 0, 3,
       "WARNING: The underflow table of this frame has entries of 3 bytes"},
      {"one NPIXELB value: the entries' width is missing", 0, 0, 4,
       "WARNING: The header gives no second NPIXELB value, the width of the entries of the "
       "underflow table: frame not input",
       true},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame100 f;
    f.baseline = 64;
    f.counts = frame_counts(true);
    f.drop_underflows = c.drop_underflows;
    f.cut_bytes = c.cut_bytes;
    f.underflow_bytes = c.underflow_bytes;
    f.one_npixelb = c.one_npixelb;
    write_bytes(dir.file("f.sfrm"), bruker_frame100(f));
    ReaderArrays a(8, 8);
    const Read r = read_file(call_reader<fio_in_bruker>, dir.file("f.sfrm"), a);
    EXPECT_NE(r.retstat, 0) << r.out;
    EXPECT_EQ(r.status, st_good_value);
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frame not input"), std::string::npos) << r.out;
    // The missing width must be reported as missing and not appear in the message as a width of
    // -1.
    EXPECT_EQ(r.out.find("entries of -1 bytes"), std::string::npos) << r.out;
    for (float v : a.data) ASSERT_EQ(v, -7.0f);
  }
}

// ---------------------------------------------------------------- R-AXIS

TEST(RaxisReader, EitherByteOrderAndTheCompressedRange) {
  ScratchDir dir;
  // A word without the top bit is taken as it is; with it, the low 15 bits are multiplied by the
  // ratio 8. So 0x8010 gives 16 x 8 = 128, 0x8000 gives 0 and 0xFFFF gives 32767 x 8 = 262136.
  const std::vector<std::uint16_t> words{0x8010, 0x7FFF, 0x8000, 0, 5, 0xFFFF};
  for (bool big : {false, true}) {
    // With a record length of 2048 the pixels start after the padded record, not straight after
    // the 1024 header bytes.
    write_bytes(dir.file("r.osc"), fixtures::raxis(3, 2, 2048, 8.0f, words, big));
    ReaderArrays a(3, 3);
    const Read r = read_file(call_reader<fio_in_raxis>, dir.file("r.osc"), a);
    ASSERT_EQ(r.retstat, 0) << r.out;
    expect_image(a, 3, 2, {128.0f, 32767.0f, 0.0f, 0.0f, 5.0f, 32767.0f * 8.0f});
    EXPECT_EQ(a.overload, 1.7e38f) << "a defined overload value";
  }
}

TEST(RaxisReader, HeaderByteOrderTest) {
  ScratchDir dir;
  struct Case {
    int x, y;
    bool written_swapped;
    bool expect_swap;
  };
  // The byte order is judged by the sizes: 16000 is still believed and 16001 is not, even beside a
  // height of 100. The third case is therefore taken as swapped although it was written in this
  // machine's order.
  const Case cases[] = {{3000, 3000, true, true}, {16000, 16000, false, false},
                        {16001, 100, false, true}, {3000, 3000, false, false}};
  const bool host_big = std::endian::native == std::endian::big;
  // The file's order comes from comparing written_swapped with host_big: on a little-endian
  // machine a swapped file is big-endian, on a big-endian one it is little-endian.
  for (const Case& c : cases) {
    write_bytes(dir.file("h.osc"),
                fixtures::raxis(c.x, c.y, 1024, 2.0f, {}, c.written_swapped != host_big));
    int status = good_status(), result = 0, id = 0;
    fio_fileopen(dir.file("h.osc"), "READ", result, id, status);
    ASSERT_EQ(result, 0);
    bool swap = false;
    int header = 0, record = 0, x = 0, y = 0;
    float ratio = 0;
    fio_in_raxisheaderc(id, result, swap, header, record, x, y, ratio);
    fio_fileclosec(id, result);
    EXPECT_EQ(swap, c.expect_swap) << c.x;
    // The fields are compared only where the judgement matches the way the file was written;
    // otherwise they come back with their bytes reversed.
    if (c.written_swapped == c.expect_swap) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(record, 1024);
      EXPECT_EQ(ratio, 2.0f);
    }
    EXPECT_EQ(header, 1024);
  }
}

TEST(RaxisReader, ShortHeaderAndShortPixelsAreRefused) {
  ScratchDir dir;
  const std::string valid = fixtures::raxis(3, 2, 1024, 1.0f, ramp16(6), false);
  // The whole file is 1024 + 12 = 1036 bytes. A cut at 500 ends before the size fields at 768; the
  // other leaves the last pixel one byte short.
  for (std::size_t cut : {std::size_t{500}, valid.size() - 1}) {
    write_bytes(dir.file("r.osc"), valid.substr(0, cut));
    ReaderArrays a(3, 3);
    const Read r = read_file(call_reader<fio_in_raxis>, dir.file("r.osc"), a);
    EXPECT_NE(r.retstat, 0) << cut;
    EXPECT_EQ(a.data[0], -7.0f);
  }
}

// ---------------------------------------------------------------- BAS-2000

TEST(Bas2000Reader, LinearisationAndPixelSizes) {
  ScratchDir dir;
  // The first pixel size is 50 microns and gives 5.0e-5. The second, "x", is not a number, so the
  // reader must fall back to 1.0e-4.
  write_bytes(dir.file("scan.inf"), fixtures::bas_inf("50", "x", 16, 2, 1, 4000, "5"));
  write_bytes(dir.file("scan.img"), fixtures::u16s({32768, 0}, true));
  ReaderArrays a(4, 4);
  const Read r = read_file(call_reader<fio_in_bas2000>, dir.file("scan.inf"), a);
  ASSERT_EQ(r.retstat, 0) << r.out;
  EXPECT_FLOAT_EQ(a.at(1, 1), 100.0f);
  // The expected values fit 100 x 10^(5 (v / 65536 - 0.5)), where 5 is the latitude: the middle
  // value 32768 gives 100 and 0 gives 100 x 10^-2.5, about 0.316.
  EXPECT_NEAR(a.at(2, 1), 100.0 * std::pow(10.0, -2.5), 1e-5);
  EXPECT_FLOAT_EQ(a.px, 5.0e-5f);
  EXPECT_FLOAT_EQ(a.py, 1.0e-4f);
  EXPECT_NE(r.out.find("INFO: Full image size =         2 *         1 pixels"), std::string::npos)
      << r.out;
  // The title is the file name without its directory.
  EXPECT_EQ(a.title, "scan.inf");
  EXPECT_EQ(a.variances[0], a.at(1, 1));
}

TEST(Bas2000Reader, PixelFileCandidates) {
  struct Case {
    const char* header;
    const char* pixels;
  };
  // The pixel file takes the header's base name, with the extension in small or capital letters
  // whatever the case of the header's own extension.
  const Case cases[] = {{"scan.inf", "scan.img"}, {"scan.inf", "scan.IMG"},
                        {"SCAN.INF", "SCAN.img"}, {"plate.inf", "plate.IMG"}};
  for (const Case& c : cases) {
    // Each case gets an empty directory; otherwise the scan.img of the first case would be found
    // in the second and hide a failure to find scan.IMG.
    ScratchDir dir;
    write_bytes(dir.file(c.header), fixtures::bas_inf("100", "100", 8, 2, 1, 4000, "4"));
    // 0x80 is 128, the middle of the 8-bit range, so it reads as 100 just as 32768 does with 16
    // bits.
    write_bytes(dir.file(c.pixels), std::string("\x80\x80", 2));
    ReaderArrays a(2, 1);
    const Read r = read_file(call_reader<fio_in_bas2000>, dir.file(c.header), a);
    EXPECT_EQ(r.retstat, 0) << c.header << " " << c.pixels << "\n" << r.out;
    EXPECT_FLOAT_EQ(a.at(1, 1), 100.0f) << c.pixels;
  }
}

TEST(Bas2000Reader, TableSizeAndRawValuesBeyondIt) {
  ScratchDir dir;
  // 17 bits would need a table of 2^17 entries: refused.
  write_bytes(dir.file("b.inf"), fixtures::bas_inf("100", "100", 17, 2, 1, 4000, "4"));
  write_bytes(dir.file("b.img"), fixtures::u16s({1, 2}, true));
  ReaderArrays a(2, 1);
  Read r = read_file(call_reader<fio_in_bas2000>, dir.file("b.inf"), a);
  EXPECT_EQ(r.retstat, 1) << r.out;
  EXPECT_EQ(a.data[0], -7.0f);
  // 9 bits with a raw value of 600: the last entry of the table is used.
  write_bytes(dir.file("b.inf"), fixtures::bas_inf("100", "100", 9, 2, 1, 4000, "4"));
  // Nine bits give a table of 512 entries, 0 to 511. The value 600 must not index past it, and
  // equal results for 600 and 511 show that the last entry was used.
  write_bytes(dir.file("b.img"), fixtures::u16s({600, 511}, true));
  r = read_file(call_reader<fio_in_bas2000>, dir.file("b.inf"), a);
  ASSERT_EQ(r.retstat, 0) << r.out;
  EXPECT_EQ(a.at(1, 1), a.at(2, 1));
  // A header without a sensitivity, and one without the pixel file.
  write_bytes(dir.file("b.inf"), fixtures::bas_inf("100", "100", 8, 2, 1, 4000, "4")
                                     .replace(16, 4, "????"));
  // The four characters replaced at offset 16 are the end of "plate" and its line end, so the
  // lines after it move up by one and the text ends a line too early for the reader.
  r = read_file(call_reader<fio_in_bas2000>, dir.file("b.inf"), a);
  EXPECT_NE(r.retstat, 0) << r.out;
}

// ---------------------------------------------------------------- CCDs

TEST(PrincetonReader, ValueTypesAndBottomRowFirst) {
  ScratchDir dir;
  // 60000 is the value that tells the types apart: it does not fit signed 16 bits and must come
  // back as 60000 - 65536 = -5536 for type 2, and unchanged for the others.
  const std::vector<double> values{1, 2, 3, 4, 5, 60000};
  struct Case {
    int type;
    std::vector<double> expected;
  };
  const Case cases[] = {{3, values}, {2, {1, 2, 3, 4, 5, 60000 - 65536}},
                        {1, values}, {0, {1, 2, 3, 4, 5, 60000}}};
  for (const Case& c : cases) {
    write_bytes(dir.file("p.spe"), fixtures::princeton(3, 2, c.type, 1, {values}));
    ReaderArrays a(3, 2);
    const Read r = read_file(call_reader<fio_in_princeton>, dir.file("p.spe"), a);
    ASSERT_EQ(r.retstat, 0) << c.type << "\n" << r.out;
    expect_image(a, 3, 2, std::vector<float>(c.expected.begin(), c.expected.end()));
  }
  // An unknown value type reads nothing and says so.
  write_bytes(dir.file("p.spe"), fixtures::princeton(3, 2, 7, 1, {values}));
  ReaderArrays a(3, 2);
  const Read r = read_file(call_reader<fio_in_princeton>, dir.file("p.spe"), a);
  EXPECT_NE(r.retstat, 0);
  EXPECT_EQ(a.data[0], -7.0f);
}

TEST(PrincetonReader, OlderFiles) {
  ScratchDir dir;
  // The usual fields say 99 rows, type 0 and no frames. The image is still expected as 3 rows of
  // unsigned 16-bit values, which shows that a row count at offset 34 overrides them.
  std::string file = fixtures::princeton(2, 99, 0, 0, {});
  fixtures::put16(file, 34, 3, false);  // rows, type taken as unsigned 16
  // The rows are stored bottom first, so 5, 6 comes first in the file and ends up as row 3.
  file += fixtures::u16s({5, 6, 3, 4, 1, 2}, false);
  write_bytes(dir.file("old.spe"), file);
  ReaderArrays a(2, 3);
  Read r = read_file(call_reader<fio_in_princeton>, dir.file("old.spe"), a);
  ASSERT_EQ(r.retstat, 0) << r.out;
  expect_image(a, 2, 3, {1, 2, 3, 4, 5, 6});
  // Rows per frame -1 and 0: no frame size, refused without a division.
  fixtures::put16(file, 34, 0xFFFF, false);
  fixtures::put32(file, 664, 0, false);
  write_bytes(dir.file("old.spe"), file);
  r = read_file(call_reader<fio_in_princeton>, dir.file("old.spe"), a);
  EXPECT_NE(r.retstat, 0);
}

// Frame choice on the keyboard road: the proposal steps through the frames.
TEST(PrincetonReader, SuccessiveReadsProposeTheNextFrame) {
  ScratchDir dir;
  std::vector<std::vector<double>> frames;
  // The first pixel of each frame holds the frame's number, so printing that pixel tells which
  // frame was read.
  for (int f = 1; f <= 3; ++f) frames.push_back({double(f), 0, 0, 0});
  write_bytes(dir.file("m.spe"), fixtures::princeton(2, 2, 3, 3, frames));
  // Four empty lines accept four proposals. The arrays are new in each call, so the step from
  // frame to frame can only come from what the reader remembers.
  const std::string out = with_piped_stdin(std::string(4, '\n'), [&] {
    for (int call = 0; call < 4; ++call) {
      ReaderArrays a(2, 2);
      int status = good_status();
      call_reader<fio_in_princeton>(dir.file("m.spe"), a, status);
      // gui=true asks the frame through the value box stand-in.
      std::printf("[frame %g]\n", a.at(1, 1));
    }
  });
  expect_frames_in_turn(out, 3);
}

TEST(PhotometricsReader, HeaderLengthFramesAndRows) {
  ScratchDir dir;
  // The two frames share no value, so a single pixel is enough to tell which one was read.
  const std::vector<std::uint16_t> one{1, 2, 3, 4, 5, 6}, two{7, 8, 9, 10, 11, 12};
  // Zero frames count as one: no question.
  write_bytes(dir.file("c.pmi"), fixtures::photometrics(3, 2, 200, 0, {one}));
  ReaderArrays a(3, 2);
  Read r = read_file(call_reader<fio_in_photometrics>, dir.file("c.pmi"), a);
  ASSERT_EQ(r.retstat, 0) << r.out;
  expect_image(a, 3, 2, as_floats(one));
  // Frame 2 of two starts one frame after the header.
  write_bytes(dir.file("c.pmi"), fixtures::photometrics(3, 2, 200, 2, {one, two}));
  // Frame 2 starts at 200 + 12 = 212 bytes. Printing its first and last pixel, 7 and 12, checks
  // both the start and the row order.
  const std::string out = with_piped_stdin("2\n", [&] {
    ReaderArrays b(3, 2);
    int status = good_status();
    call_reader<fio_in_photometrics>(dir.file("c.pmi"), b, status);
    std::printf("[%g %g]\n", b.at(1, 1), b.at(3, 2));
  });
  EXPECT_NE(out.find("[7 12]"), std::string::npos) << out;
  // A larger image keeps the bottom rows, with the height warning.
  ReaderArrays c(3, 1);
  write_bytes(dir.file("c.pmi"), fixtures::photometrics(3, 2, 200, 1, {one}));
  r = read_file(call_reader<fio_in_photometrics>, dir.file("c.pmi"), c);
  ASSERT_EQ(r.retstat, 0);
  // Data row 1 is the bottom row, which is stored last, so the reader has to pass over the top row
  // to keep 1, 2, 3.
  expect_image(c, 3, 1, {1, 2, 3});
  EXPECT_NE(r.out.find("WARNING: The image height has more pixels"), std::string::npos);
}

TEST(PhotometricsReader, FilesOfOtherKindsAreRefused) {
  const std::vector<std::uint16_t> one{1, 2, 3, 4, 5, 6};
  struct Case {
    const char* name;
    std::string file;
    const char* looks_like;
  };
  std::string adsc = fixtures::adsc(3, 2, false, one);
  // Five frames of 12 bytes after 200 would need 260 bytes, but the file has 212. The header of
  // 100 bytes ends before the frame count at 170, so that field would be read out of the pixels.
  const Case cases[] = {
      {"a TIFF", fixtures::tiny_tiff(20, 12), "(it looks like a TIFF file)"},
      {"a keyword-header file", adsc, "(it looks like a keyword-header file"},
      {"frames beyond the end of the file", fixtures::photometrics(3, 2, 200, 5, {one}),
       "(its header does not describe the file)"},
      {"a header shorter than its fields", fixtures::photometrics(10, 10, 100, 1, {ramp16(100)}),
       "(its header does not describe the file)"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(dir.file("c.pmi"), c.file);
    // The arrays are larger than any image named here, so a refusal cannot be put down to an image
    // that does not fit.
    ReaderArrays a(40, 40);
    const Read r = read_file(call_reader<fio_in_photometrics>, dir.file("c.pmi"), a);
    EXPECT_NE(r.retstat, 0) << r.out;
    EXPECT_NE(r.out.find(std::string("WARNING: The file is not a Photometrics CCD file ") +
                         c.looks_like),
              std::string::npos)
        << r.out;
    // The refusal has to come before the reader reports anything from a header that is not its
    // own.
    EXPECT_EQ(r.out.find("stored images"), std::string::npos) << r.out;
    EXPECT_EQ(a.xnumdat, -1);
    EXPECT_EQ(a.data[0], -7.0f);
  }
}

TEST(HamamatsuReader, LayoutsAndReversedAxes) {
  ScratchDir dir;
  // Values from 300 need more than 8 bits, so the 8-bit case shows just their low bytes: 300
  // becomes 44 and 305 becomes 49.
  const auto values = ramp16(6, 300);
  struct Case {
    const char* name;
    bool current;
    int comment, type;
    std::vector<float> expected;
    const char* bits;
  };
  // The comment of 36 bytes moves the pixels of the current layout to byte 64 + 36 = 100; in the
  // older layout they start at 256.
  const Case cases[] = {
      {"current 16-bit", true, 36, 2, as_floats(values), "Number of bits per pixel =    16"},
      {"current 8-bit", true, 36, 0, {44, 45, 46, 47, 48, 49}, "Number of bits per pixel =     8"},
      {"older layout", false, 0, 0, as_floats(values), "Number of bits per pixel =    12"},
  };
  for (const Case& c : cases) {
    write_bytes(dir.file("h.img"), fixtures::hamamatsu(3, 2, c.current, c.comment, c.type, values));
    ReaderArrays a(3, 2);
    const Read r = read_file(call_reader<fio_in_hamamatsu>, dir.file("h.img"), a);
    ASSERT_EQ(r.retstat, 0) << c.name << "\n" << r.out;
    expect_image(a, 3, 2, c.expected);
    EXPECT_NE(r.out.find(c.bits), std::string::npos) << r.out;
  }
  // Larger than the arrays: the last columns of the last rows.
  write_bytes(dir.file("h.img"), fixtures::hamamatsu(3, 2, true, 0, 2, values));
  ReaderArrays a(2, 1);
  const Read r = read_file(call_reader<fio_in_hamamatsu>, dir.file("h.img"), a);
  ASSERT_EQ(r.retstat, 0);
  // The file holds the values in reverse, so 300 and 301 are the last two stored; the reader has
  // to pass over the first row and the first column in the file.
  expect_image(a, 2, 1, {300, 301});
}

// ---------------------------------------------------------------- DIP-2000

TEST(Dip2000Reader, DecodingAndByteSwapQuestion) {
  ScratchDir dir;
  const bool host_big = std::endian::native == std::endian::big;
  // The files are named by this machine's byte order, so that NO is right for the first and YES
  // for the second on either kind of machine. Both must give 1000, 33024 and 65536: the negative
  // values fit 32768 - 256 v.
  write_bytes(dir.file("same.ipf"), fixtures::dip2000(2, {1000, -1, -128}, host_big));
  write_bytes(dir.file("other.ipf"), fixtures::dip2000(2, {1000, -1, -128}, !host_big));
  write_bytes(dir.file("short.ipf"), fixtures::dip2000(1, {1}, host_big));
  // The two empty lines in the middle are the third call's answers; its file name and its YES must
  // come from the second call.
  const std::string answers = dir.file("same.ipf") + "\nNO\n" + dir.file("other.ipf") +
                              "\nYES\n\n\n" + dir.file("short.ipf") + "\nNO\n";
  const std::string out = with_piped_stdin(answers, [&] {
    for (int call = 0; call < 4; ++call) {
      ReaderArrays a(3, 2);
      int status = good_status();
      VsoDataSet set = reader_set(a);
      fio_in_dip2000(set, status);
      take_reader_set(set, a);
      std::printf("[%d x %d: %g %g %g]\n", a.xnumdat, a.ynumdat, a.at(1, 1), a.at(2, 1),
                  a.at(3, 1));
    }
  });
  // The third call takes the previous name and answer as its defaults.
  EXPECT_EQ(find_in_order(out, {"fetestn001.ipf", "[3 x 2: 1000 33024 65536]",
                                "[3 x 2: 1000 33024 65536]", "other.ipf", "[3 x 2: 1000 33024 65536]",
                                "[0 x 0:"}),
            6u)
      << out;
}

// ---------------------------------------------------------------- gas detector

TEST(GasDetectorReader, FramesHeaderRecordAndPixelWidths) {
  ScratchDir dir;
  struct Case {
    const char* name;
    int bits;
    bool header_record;
  };
  // No question is answered here, so the reader must find out for itself whether a 512-byte record
  // stands before the frame.
  const Case cases[] = {{"16 bits", 16, false}, {"16 bits with header", 16, true},
                        {"32 bits", 32, false}, {"32 bits with header", 32, true}};
  // Big-endian values: the GUI road swaps on this machine.
  for (const Case& c : cases) {
    write_bytes(dir.file("run5"), fixtures::gas_header(c.bits, 3, 2, 1));
    write_bytes(dir.file("run5hm"),
                fixtures::gas_memory(c.bits, c.header_record, {{1, 2, 3, 4, 5, 65535}}, true));
    ReaderArrays a(4, 3);
    const Read r = read_file(call_reader<fio_in_gas2d>, dir.file("run5"), a);
    ASSERT_EQ(r.retstat, 0) << c.name << "\n" << r.out;
    // 65535 is the last value in both widths; it would come back as -1 if 16-bit values were taken
    // as signed.
    expect_image(a, 3, 2, {1, 2, 3, 4, 5, 65535});
    // The title is the bare name of the header file; the pixels come from the file of the same
    // name with "hm" added.
    EXPECT_EQ(a.title, "run5");
    EXPECT_NE(r.out.find("INFO: The file contains one image (frame) of      3 *      2 pixels."),
              std::string::npos)
        << r.out;
  }
}

TEST(GasDetectorReader, HeaderFileFaults) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::string header;
    const char* message;
  };
  // The image section starts only where -1, 58 and 3 stand on three successive lines, with -1 in
  // the first column. An indented -1 or a line between 58 and 3 makes the reader search on to the
  // end of the file. The "too big" frame is 9 wide for arrays of 4.
  const Case cases[] = {
      {"8 bits", fixtures::gas_header(8, 3, 2, 1), "Unknown number of bits per pixel"},
      {"too big", fixtures::gas_header(16, 9, 2, 1), "not big enough to input an image"},
      {"no section", "a\nb\nc\n", "End of file found, before image header section"},
      {"indented -1", " -1\n58\n3\n16\n3\n2\n1\n", "End of file found"},
      {"3 one line late", "-1\n58\nx\n3\n16\n3\n2\n1\n", "End of file found"},
      // A line past the longest text line: binary bytes, not a header file.
      {"a line without end before the section",
       std::string(io_max_line_length + 10, 'x') + "\n-1\n58\n3\n16\n3\n2\n1\n",
       "WARNING: Bad input, before image header section. No data input"},
  };
  // The memory file is sound for a 3 x 2 frame of 16 bits, so each refusal in the table has to
  // come from its header.
  write_bytes(dir.file("runhm"), fixtures::gas_memory(16, false, {{1, 2, 3, 4, 5, 6}}, true));
  for (const Case& c : cases) {
    write_bytes(dir.file("run"), c.header);
    ReaderArrays a(4, 3);
    const Read r = read_file(call_reader<fio_in_gas2d>, dir.file("run"), a);
    EXPECT_EQ(r.retstat, 5) << c.name;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_EQ(a.data[0], -7.0f) << c.name;
  }
  // A memory file shorter than the frame.
  write_bytes(dir.file("run"), fixtures::gas_header(16, 3, 2, 1));
  // A 3 x 2 frame of 16-bit values needs 12 bytes; 11 leave the last pixel incomplete.
  write_bytes(dir.file("runhm"), std::string(11, '\0'));
  ReaderArrays a(4, 3);
  const Read r = read_file(call_reader<fio_in_gas2d>, dir.file("run"), a);
  EXPECT_NE(r.retstat, 0);
  EXPECT_EQ(a.data[0], -7.0f);
}

TEST(GasDetectorReader, ThirtyTwoBitFramesAtAnyOffset) {
  ScratchDir dir;
  // 3 x 2 frames of 24 bytes: frame 2 starts inside the first record.
  write_bytes(dir.file("g"),
              fixtures::gas_memory(32, true, {{9, 9, 9, 9, 9, 9}, {1, 0xFFFFFFFF, 3, 4, 5, 6}},
                                   true));
  const bool host_big = std::endian::native == std::endian::big;
  for (bool signed_values : {true, false}) {
    ReaderArrays a(3, 2);
    int status = good_status(), result = 1;
    std::string name = dir.file("g");
    // This test calls the frame reader directly, so it has to open unit 9 itself and close it
    // again after each round.
    io_open_asciifile(false, "READ", 9, name, result, status);
    ASSERT_EQ(result, 0);
    fio_in_gas4(9, 2, !host_big, signed_values, true, 3, 2, 3, 2, a.data.data(), status);
    io_close_unit(9);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(a.at(1, 1), 1.0f);
    // 0xFFFFFFFF is -1 when signed. Unsigned it is 4294967295, which a float cannot hold, so it is
    // rounded to 4294967296.
    EXPECT_EQ(a.at(2, 1), signed_values ? -1.0f : 4294967296.0f);
    EXPECT_EQ(a.at(3, 2), 6.0f);
  }
  int status = good_status();
  ReaderArrays a(3, 2);
  // The two pairs of sizes, 3 x 2 and 4 x 2, do not fit each other. The call must report this
  // through status, and unit 9 has already been closed by then.
  fio_in_gas4(9, 1, false, false, false, 3, 2, 4, 2, a.data.data(), status);
  EXPECT_EQ(status, 180005);
}

TEST(GasDetectorReader, SuccessiveReadsStepThroughTheFrames) {
  ScratchDir dir;
  std::vector<std::vector<std::uint32_t>> frames;
  // Each frame is 2 x 1 with its own number as first pixel, which the loop below prints after each
  // read.
  for (std::uint32_t f = 1; f <= 3; ++f) frames.push_back({f, 0});
  write_bytes(dir.file("seq"), fixtures::gas_header(16, 2, 1, 3));
  write_bytes(dir.file("seqhm"), fixtures::gas_memory(16, false, frames, true));
  // Empty lines accept the proposed frame each time, so the order of the frames is the reader's
  // own.
  const std::string out = with_piped_stdin(std::string(4, '\n'), [&] {
    for (int call = 0; call < 4; ++call) {
      ReaderArrays a(2, 1);
      int status = good_status();
      call_reader<fio_in_gas2d>(dir.file("seq"), a, status);
      std::printf("[frame %g]\n", a.at(1, 1));
    }
  });
  expect_frames_in_turn(out, 3);
}

}  // namespace
