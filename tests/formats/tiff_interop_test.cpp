// TIFF files exchanged with the standard tools: fixtures of every sample
// type and byte order written by Python's tifffile are read by VENSO, and
// the files VENSO writes are read back by tifffile and accepted by libtiff's
// tiffinfo and tiffdump.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tiff_reader.h"
#include "formats/dialogues/format_writers.h"
#include "tests/support/capture.h"
#include "tests/support/piped_stdin.h"

namespace {

// Runs a shell command; its exit code, its output (both streams) in `out`.
int run(const std::string& command, std::string& out, const ScratchDir& dir) {
  // Each command writes the same log, so the text has to be read before the next run. The second
  // redirection follows the first, which sends the error stream into the log too.
  const std::string log = dir.file("command.log");
  const int code = std::system((command + " > " + log + " 2>&1").c_str());
  out = read_bytes(log);
  // A command ended by a signal has no exit code and gives -1, which no caller can mistake for
  // success.
  return WIFEXITED(code) ? WEXITSTATUS(code) : -1;
}

int python(const ScratchDir& dir, const std::string& script, std::string& out) {
  write_bytes(dir.file("script.py"), script);
  return run("/usr/bin/python3 " + dir.file("script.py"), out, dir);
}

// The expression is used twice, once to write the files and once to print the expected values, so
// the two cannot drift apart.
struct Fixture {
  const char* dtype;
  const char* values;  // a numpy expression of the 7 x 5 image, i (row), j (column)
};

// Each sample type is written four times, in both byte orders and as one strip or strips of two
// rows. With 5 rows the last of those strips is short. The 28 files are numbered in loop order,
// and the reading loop relies on that order.
TEST(TiffInterop, FilesWrittenByTifffileReadInVenso) {
  ScratchDir dir;
  // The unsigned types reach into their upper half, so reading them as signed would show: the
  // largest uint16 is 4 * 13000 + 6 * 777 = 56662, above 32767.
  const Fixture fixtures[] = {
      {"uint8", "(i * 40 + j * 7) % 256"},
      {"int8", "i * 30 - j * 20"},
      {"uint16", "i * 13000 + j * 777"},
      {"int16", "i * 9000 - j * 5000 - 3"},
      {"uint32", "i * 1000003 + j * 4000000000 // 7"},
      {"int32", "i * 100003 - j * 300000007"},
      {"float32", "i * 0.25 - j * 1.5e3"},
  };
  std::string script = "import numpy, tifffile\ni, j = numpy.mgrid[0:5, 0:7]\n";
  int n = 0;
  for (const Fixture& f : fixtures)
    for (const char* order : {"<", ">"})
      for (const char* strips : {"None", "2"}) {
        script += "tifffile.imwrite('" + dir.file("f" + std::to_string(n++) + ".tif") +
                  "', numpy.array(" + f.values + ", dtype='" + f.dtype + "'), byteorder='" + order +
                  "', rowsperstrip=" + strips + ", photometric='minisblack')\n";
      }
  // The expected values as the reader sees them (floats), file row 0 first.
  script += "for e in [" ;
  // One line is printed per type, not per file, since the four files of a type hold the same
  // image.
  for (const Fixture& f : fixtures) script += std::string("numpy.array(") + f.values + ", dtype='" + f.dtype + "'),";
  script += "]:\n    print(' '.join(repr(float(v)) for v in e.astype('float32').ravel()))\n";
  std::string out;
  ASSERT_EQ(python(dir, script, out), 0) << out;
  std::istringstream lines(out);
  // Counts through the files again from f0.tif, in step with the numbers given out while writing.
  n = 0;
  for (const Fixture& f : fixtures) {
    std::string line;
    std::getline(lines, line);
    std::istringstream in(line);
    std::vector<float> expected(35);
    for (float& v : expected) in >> v;
    // Files 0 and 1 of a type are little-endian, 2 and 3 big-endian; the odd ones have strips of
    // two rows. The k in a failure message thus tells which layout went wrong.
    for (int k = 0; k < 4; ++k) {
      const std::string path = dir.file("f" + std::to_string(n++) + ".tif");
      int status = good_status(), opened = 0, id = 0, result = -9;
      // The array is 8 x 6 for a 7 x 5 image, so a reader that stepped by the image width and not
      // the array width would put rows in the wrong place.
      std::vector<float> data(8 * 6, -99.0f);
      FioImageView view = array_view(8, 6, nullptr, nullptr, data.data());
      FioInputRegion region{1, 1, 7, 5, 1, 1};
      fio_fileopen(path, "READ", opened, id, status);
      const std::string messages = capture_stdout(
          [&] { fio_in_iqrimage(id, 1, false, false, view, region, result, status); });
      const int nx = view.xnumdat, ny = view.ynumdat;
      // Closed before the assertions, because a failing ASSERT leaves the test at once and would
      // leave the file open.
      fio_fileclosec(id, opened);
      ASSERT_EQ(result, 0) << f.dtype << " " << k << messages;
      ASSERT_EQ(nx, 7);
      ASSERT_EQ(ny, 5);
      // The file starts with the top row and the array with the bottom one, so file row r lies in
      // array row 4 - r. The pixel at row 0, column 2 is expected[2] and data[4 * 8 + 2]. Counting
      // the differences gives one failure per file instead of up to 35.
      int wrong = 0;
      for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c)
          wrong += data[static_cast<std::size_t>(4 - r) * 8 + c] != expected[static_cast<std::size_t>(r) * 7 + c];
      EXPECT_EQ(wrong, 0) << f.dtype << " fixture " << k;
    }
  }
}

// Writes the region of a 6 x 4 image with fio_out_tiff at the keyboard.
std::string write_tiff(const std::string& answers, const std::vector<float>& image, int bits,
                       const std::string& title = "written by a test", float pixel_size = 1e-4f) {
  return with_piped_stdin(answers, [&] {
    // The writer takes the sample size by reference and the answers may change it, so a copy is
    // passed and its final value printed.
    int status = good_status(), b = bits;
    // The Y pixel size is twice the X one, so exchanged resolutions would be noticed.
    fio_out_tiff(false, "",
                 {.xmaxdat = 6, .ymaxdat = 4, .xendelm = 6, .yendelm = 4, .data = image.data(),
                  .title = title, .x_pixel_size = pixel_size, .y_pixel_size = 2 * pixel_size},
                 b, status);
    std::printf("[status=%d bits=%d]\n", status == st_good_value ? 0 : status, b);
  });
}

// An image whose rows (from row 1 up) hold row * 10 + column.
std::vector<float> counting_image() {
  // Row 1 holds 11 to 16 and row 4 holds 41 to 46, so a value tells its own row and column when
  // the order is wrong.
  std::vector<float> v(24);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 6; ++i) v[static_cast<std::size_t>(j) * 6 + i] = static_cast<float>((j + 1) * 10 + i + 1);
  return v;
}

TEST(TiffInterop, FilesWrittenByVensoReadInTheStandardTools) {
  ScratchDir dir;
  std::vector<float> signed_image = counting_image();
  // Gives negative and fractional values: 11 becomes -7.6 and 46 becomes 6.4.
  for (float& v : signed_image) v = (v - 30.0f) / 2.5f;  // -7.6 .. 8
  // The scaled case maps the limits -10 and 10 to 0 and 255 and rounds to the nearest: -7.6 gives
  // 2.4 / 20 * 255 = 30.6, stored as 31. Two empty lines accept the limits offered, and reals are
  // not asked for limits.
  struct Case {
    const char* name;
    std::string type_answer, limits;
    std::vector<float> image;
    const char* expected;  // what tifffile reads, file row 0 (the top row) first
    const char* dtype;
  } cases[] = {
      {"16-bit integers stored unchanged", "2 BYTE UNSIGNED INTEGERS", "\n\n", counting_image(),
       "41 42 43 44 45 46 31 32 33 34 35 36 21 22 23 24 25 26 11 12 13 14 15 16",
       "uint16"},
      {"8-bit scaled between the limits", "1 BYTE UNSIGNED INTEGERS", "-10\n10\n", signed_image,
       "184 189 194 199 204 209 133 138 143 148 153 158 82 87 92 97 102 107 31 36 41 46 51 56",
       "uint8"},
      {"reals unchanged", "4 BYTE FLOATING POINT REALS", "", signed_image,
       "4.4 4.8 5.2 5.6 6 6.4 0.4 0.8 1.2 1.6 2 2.4 -3.6 -3.2 -2.8 -2.4 -2 -1.6 -7.6 -7.2 -6.8 -6.4 -6 -5.6",
       "float32"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file("v.tif");
    // The size passed in is 16 for each case, so the 8-bit and real files show that the typed
    // answer overrides it.
    const std::string out = write_tiff(path + "\n" + c.type_answer + "\n" + c.limits, c.image, 16);
    ASSERT_NE(out.find("[status=0"), std::string::npos) << c.name << out;
    std::string tool;
    EXPECT_EQ(run("tiffinfo " + path, tool, dir), 0) << tool;
    EXPECT_EQ(tool.find("Warning"), std::string::npos) << c.name << tool;
    EXPECT_EQ(tool.find("Error"), std::string::npos) << c.name << tool;
    EXPECT_NE(tool.find("ImageDescription: written by a test"), std::string::npos) << tool;
    // A pixel of 1e-4 m is 0.01 cm, which makes 100 pixels per cm in X, and the doubled size makes
    // 50 in Y.
    EXPECT_NE(tool.find("Resolution: 100, 50 pixels/cm"), std::string::npos) << tool;
    std::string read;
    ASSERT_EQ(python(dir,
                     "import numpy, tifffile\na = tifffile.imread('" + path +
                         "')\nprint(a.dtype)\nprint(' '.join('%.6g' % v for v in a.ravel()))\n",
                     read),
              0)
        << read;
    // Comparing the type as well as the values catches a file whose numbers are right but whose
    // samples are stored in another format. Six significant digits hide the rounding of values
    // such as 4.4.
    EXPECT_EQ(read, std::string(c.dtype) + "\n" + c.expected + "\n") << c.name;
  }
}

TEST(TiffInterop, TheLayoutOfTheWrittenFile) {
  ScratchDir dir;
  const std::string path = dir.file("l.tif");
  // A longer file of the same name first: nothing of it may stay behind.
  write_bytes(path, std::string(100000, 'x'));
  const std::string out = write_tiff(path + "\n2 BYTE UNSIGNED INTEGERS\n\n\n", counting_image(), 16, "ab");
  ASSERT_NE(out.find("[status=0 bits=16]"), std::string::npos) << out;
  // The 48 bytes are 24 pixels of 2 bytes, and the resulting 560 bytes fill two records of 512.
  EXPECT_EQ(read_bytes(path).size(), 1024u);  // 512 + 48 bytes, rounded up to records
  std::string dump;
  ASSERT_EQ(run("tiffdump " + path, dump, dir), 0);
  // In the dump the number before the angle brackets is the count of values. The text "ab" is
  // stored behind a prefix and with its closing null, 10 characters in all, whereas the longer
  // title of the test above is stored without the prefix.
  for (const char* line : {"ImageWidth (256) LONG (4) 1<6>", "ImageLength (257) LONG (4) 1<4>",
                           "BitsPerSample (258) SHORT (3) 1<16>", "Photometric (262) SHORT (3) 1<0>",
                           "ImageDescription (270) ASCII (2) 10<VENSO: ab\\0>",
                           "StripOffsets (273) LONG (4) 1<512>", "RowsPerStrip (278) LONG (4) 1<4>",
                           "StripByteCounts (279) LONG (4) 1<48>", "ResolutionUnit (296) SHORT (3) 1<3>",
                           "SampleFormat (339) SHORT (3) 1<1>"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;

  // A constant image of zeros at 8 bits has no range in its defaults; the
  // upper limit offered then lies above the lower one.
  const std::string zeros =
      write_tiff(path + "\n1 BYTE UNSIGNED INTEGERS\n\n\n", std::vector<float>(24, 0.0f), 8, "    ");
  EXPECT_NE(zeros.find("[status=0 bits=8]"), std::string::npos) << zeros;
  // Both limits would be 0 for this image, which leaves no range to scale by, so 1 is offered as
  // the upper limit and an empty answer is enough to go on.
  EXPECT_NE(zeros.find("UPPER LIMIT OF RANGE (Range: 0.0 to 1.700000E+38) [1.000000]"),
            std::string::npos) << zeros;
  ASSERT_EQ(run("tiffdump " + path, dump, dir), 0);
  // A title of blanks leaves just the prefix without its trailing blank, 6 characters and the
  // closing null.
  EXPECT_NE(dump.find("7<VENSO:\\0>"), std::string::npos) << dump;
  // The same limit typed is refused.
  const std::string equal =
      write_tiff(path + "\n1 BYTE UNSIGNED INTEGERS\n5\n5\n6\n", counting_image(), 8);
  // The answers are 5 for the lower limit, then 5 and 6 for the upper. The second 5 is refused and
  // the question asked again, so the 6 completes the file and the status ends good.
  EXPECT_NE(equal.find("WARNING: The upper limit must be above the lower limit"), std::string::npos)
      << equal;
  EXPECT_NE(equal.find("[status=0 bits=8]"), std::string::npos);
  // A pixel size of 0 stands for 100 microns.
  write_tiff(path + "\n4 BYTE\n", counting_image(), -32, "title", 0.0f);
  ASSERT_EQ(run("tiffinfo " + path, dump, dir), 0);
  // Twice 0 is still 0, so both axes fall back to 100 microns and the resolutions come out equal,
  // unlike the 100 and 50 of a given size.
  EXPECT_NE(dump.find("Resolution: 100, 100 pixels/cm"), std::string::npos) << dump;
}

}  // namespace
