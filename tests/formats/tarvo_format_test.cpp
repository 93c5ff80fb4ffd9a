// TARVO files: every element type in both byte orders, built here byte by
// byte; header texts; several images in a file; truncated and corrupted
// files; the header builder and the writer.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tarvo_format.h"
#include "formats/dialogues/format_readers.h"
#include "formats/dialogues/format_writers.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/capture.h"
#include "tests/support/piped_stdin.h"

namespace {

// Bytes of a value of `size` bytes, most significant first when `high`.
std::string value_bytes(std::uint64_t pattern, int size, bool high) {
  std::string b(static_cast<std::size_t>(size), '\0');
  for (int i = 0; i < size; ++i) {
    // The value 0x0102 in 2 bytes takes shifts 8 and 0 when high, giving 01 02, and shifts 0 and 8
    // when low, giving 02 01. A negative integer cast to the unsigned pattern keeps its two's
    // complement bytes.
    const int shift = 8 * (high ? size - 1 - i : i);
    b[static_cast<std::size_t>(i)] = static_cast<char>((pattern >> shift) & 0xFF);
  }
  return b;
}

// The pixels of a test file follow straight after the closing brace and its newline, with no
// padding to a block size.
std::string header(const std::string& pairs) { return "{\n" + pairs + "}\n"; }

// The current data as a reader leaves it; sentinels show what it changed.
struct Image {
  // The capacity of the arrays; xnumdat and ynumdat below are the part that an image fills.
  int xmaxdat, ymaxdat;
  std::vector<float> x_axis, y_axis, data, variances;
  std::string file_name, title = "old title", xlabel = "old", ylabel = "old", zlabel = "old";
  // Values that no successful read leaves behind, so a size of -7 or a retstat of -9 after a call
  // means that it was not set.
  int xnumdat = -7, ynumdat = -7, retstat = -9, status = st_good_value;
  float px = 1.0f, py = 2.0f, overload = -1.0f;
  // Each array gets its own filler: -1 in the axes, -3 in the data and -4 in the variances, so a
  // failed check shows which array was left alone.
  Image(int xm, int ym)
      : xmaxdat(xm), ymaxdat(ym), x_axis(xm, -1), y_axis(ym, -1), data(xm * ym, -3.0f),
        variances(xm * ym, -4.0f) {}
  void read(const std::string& path, bool with_variances = true) {
    file_name = path;
    call(true, with_variances);
  }
  // fio_in_tarvo into these arrays, the name given (gui) or asked for.
  void call(bool gui, bool with_variances) {
    // With `gui` true the reader takes file_name as it stands; with false it asks for the name and
    // the image number on standard input.
    FioInputRead read = given_read(file_name, gui, retstat);
    read.overload = overload;
    // A null pointer for the variances means that none are wanted.
    VsoDataSet set = array_set(xmaxdat, ymaxdat, x_axis.data(), y_axis.data(), data.data(),
                               with_variances ? variances.data() : nullptr);
    // The old title, labels and sizes go in before the read and come back after it, so what the
    // reader leaves alone still shows its sentinel.
    give_description(*this, set);
    fio_in_tarvo(read, set, status);
    file_name = read.file_name;
    retstat = read.retstat;
    overload = read.overload;
    take_description(set, *this);
  }
  // A refused file has to pass this: not one data value, size or title may differ from what the
  // constructor set.
  bool untouched() const {
    for (float v : data)
      if (v != -3.0f) return false;
    return xnumdat == -7 && ynumdat == -7 && title == "old title";
  }
  // Columns and rows count from 1, and a row takes xmaxdat places however wide the image is: in
  // arrays 4 wide, at(1, 2) is data[4].
  float at(int i, int j) const { return data[(j - 1) * xmaxdat + (i - 1)]; }
};

// The input stream is free again after a read.
bool input_stream_closed() { return !io_file_in.open; }

struct TypeCase {
  const char* word;
  int size;
  // The overload value the reader has to report for the type. Near the top of the 32-bit types a
  // float has no room for the exact maximum, so 2147483647 becomes 2147483648.
  float overload;
  std::vector<std::int64_t> values;  // patterns of integers; reals below
};

TEST(TarvoReader, EveryElementTypeInBothByteOrders) {
  // The values include the ends of each range and the first pattern with the top bit set. Read
  // with the wrong sign, 40000 would become -25536, and in the wrong byte order 1 would become
  // 256.
  const std::vector<TypeCase> cases = {
      {"UnsignedByte", 1, 256.0f, {0, 1, 127, 128, 255, 7}},
      {"SignedShort", 2, 32767.0f, {0, -1, 32767, -32768, 1000, -2}},
      {"UnsignedShort", 2, 65535.0f, {0, 65535, 32768, 1, 40000, 2}},
      {"SignedInteger", 4, 2147483648.0f, {0, -1, 2147483647, -2147483648LL, 100000, -5}},
      {"UnsignedInteger", 4, 4294967296.0f, {0, 4294967295LL, 2147483648LL, 1, 3000000000LL, 6}},
      {"UnsignedLong", 4, 4294967296.0f, {0, 4294967295LL, 2147483648LL, 1, 3000000000LL, 6}},
  };
  ScratchDir dir;
  for (const TypeCase& c : cases) {
    for (bool high : {true, false}) {
      std::string bytes = header(std::string("DataType = ") + c.word + ";\nByteOrder = " +
                                 (high ? "HighByteFirst" : "LowByteFirst") +
                                 ";\nDim_1 = 3;\nDim_2 = 2;\nImage = 1;\n");
      for (std::int64_t v : c.values)
        bytes += value_bytes(static_cast<std::uint64_t>(v), c.size, high);
      const std::string path = dir.file("t.kdf");
      write_bytes(path, bytes);
      // Wider and taller than the 3 x 2 image, so that a reader packing its rows without the
      // stride of 4 would put the second row in the wrong place.
      Image im(4, 3);
      im.read(path);
      SCOPED_TRACE(std::string(c.word) + (high ? " high" : " low"));
      ASSERT_EQ(im.status, st_good_value);
      ASSERT_EQ(im.retstat, 0);
      EXPECT_EQ(im.xnumdat, 3);
      EXPECT_EQ(im.ynumdat, 2);
      for (int k = 0; k < 6; ++k) {
        // The expected value is rounded to float in the same way as the array element: 4294967295
        // is compared as 4294967296.
        const float expected = static_cast<float>(static_cast<double>(c.values[k]));
        EXPECT_EQ(im.at(k % 3 + 1, k / 3 + 1), expected) << "value " << k;
        // The variance of a pixel equals its value. The index is the zero-based form of at():
        // value 4 sits in row 1, column 1, at 1 * 4 + 1 = 5.
        EXPECT_EQ(im.variances[(k / 3) * 4 + k % 3], expected);
      }
      EXPECT_EQ(im.overload, c.overload);
      EXPECT_TRUE(input_stream_closed());
    }
  }
  // Reals under each of their three words.
  const float reals[6] = {0.0f, -1.5f, 3.25e10f, 1.0e-20f, 7.0f, -0.0f};
  for (const char* word : {"Float", "FloatValue", "Real"}) {
    for (bool high : {true, false}) {
      std::string bytes = header(std::string("DataType = ") + word + ";\nByteOrder = " +
                                 (high ? "HighByteFirst" : "LowByteFirst") +
                                 ";\nDim_1 = 3;\nDim_2 = 2;\nImage = 1;\n");
      for (float v : reals) bytes += value_bytes(std::bit_cast<std::uint32_t>(v), 4, high);
      const std::string path = dir.file("r.kdf");
      write_bytes(path, bytes);
      // The arrays fit the image exactly, so the values lie in file order and data[k] needs no
      // stride.
      Image im(3, 2);
      im.read(path);
      ASSERT_EQ(im.retstat, 0) << word;
      for (int k = 0; k < 6; ++k) EXPECT_EQ(im.data[k], reals[k]) << word << " " << k;
      EXPECT_EQ(im.overload, 1.7e38f);
    }
  }
}

TEST(TarvoReader, AxesLabelsAndTitle) {
  ScratchDir dir;
  const std::string path = dir.file("a.kdf");
  write_bytes(path, header("DataType=UnsignedByte;Dim_1=2;Dim_2=3;Image=1;") + "abcdef");
  Image im(5, 5);
  im.read(path, false);
  ASSERT_EQ(im.retstat, 0);
  EXPECT_EQ(im.title, path);
  EXPECT_EQ(im.xlabel, "Columns");
  EXPECT_EQ(im.ylabel, "Rows");
  EXPECT_EQ(im.zlabel, "Intensity");
  // Axis values are pixel centres, the first at half a pixel. They are written only as far as the
  // image reaches.
  EXPECT_EQ(im.x_axis[0], 0.5f);
  EXPECT_EQ(im.x_axis[1], 1.5f);
  EXPECT_EQ(im.x_axis[2], -1.0f);  // beyond xnumdat
  EXPECT_EQ(im.y_axis[2], 2.5f);
  // Rows are 2 wide, so column 1 of row 3 is byte 2 * 2 + 0 = 4 of "abcdef", the e.
  EXPECT_EQ(im.at(1, 3), static_cast<float>('e'));
  EXPECT_EQ(im.variances[0], -4.0f);  // no variances asked for
  EXPECT_EQ(im.px, 1.0f);             // pixel sizes left as passed
}

struct HeaderCase {
  const char* name;
  std::string pairs;
  int retstat;
  float first_value;  // with retstat 0
  // An empty text means that the title has to be the path, which is known only once the scratch
  // directory exists.
  std::string title;  // "" for the file name
};

TEST(TarvoReader, HeaderTexts) {
  // The bytes 01 02 03 04 are two pixels. The first is 258 with the high byte first and would be
  // 513 with the low byte first, so the expected 258 also proves that the ByteOrder key was
  // understood.
  const std::string two = value_bytes(0x0102, 2, true) + value_bytes(0x0304, 2, true);
  const std::vector<HeaderCase> cases = {
      {"mixed case keys and values",
       "ByteOrder = HighByteFirst;\nDATATYPE=unsignedshort ;\nDim_1 = 2;\nDim_2 = 1;\nimage=1;\n",
       0, 258.0f, ""},
      {"blanks and control characters before keys and values",
       "\t\r\n  BYTEORDER=\t highbytefirst ;DataType=UnsignedShort;Dim_1=2;Dim_2=1;Image=1;", 0,
       258.0f, ""},
      {"a title key", "Title = Run 7 of Day 2 ;DataType=UnsignedShort;ByteOrder=HighByteFirst;"
                      "Dim_1=2;Dim_2=1;Image=1;",
       0, 258.0f, "Run 7 of Day 2"},
      {"a value ended by an exclamation mark",
       "ByteOrder=HighByteFirst;DataType = UnsignedShort ! comment;\nLost=0;Dim_1=2;Dim_2=1;Image=1;",
       0,
       258.0f, ""},
      {"the comment swallows the following key",
       "ByteOrder=HighByteFirst;Dim_1=2;DataType = UnsignedShort ! comment\nDim_2=1;Image=1;", 5,
       0.0f, ""},
      {"a blank inside a key is another key",
       "Data Type = UnsignedShort;ByteOrder=HighByteFirst;Dim_1=2;Dim_2=1;Image=1;", 5, 0.0f,
       ""},
      {"no data type", "ByteOrder=HighByteFirst;Dim_1=2;Dim_2=1;Image=1;", 5, 0.0f, ""},
      {"an unsupported data type", "DataType=Complex;Dim_1=2;Dim_2=1;Image=1;", 5, 0.0f, ""},
      {"compression", "Compression=Packed;DataType=UnsignedShort;Dim_1=2;Dim_2=1;Image=1;", 5,
       0.0f, ""},
      {"compression none", "Compression=None;DataType=UnsignedShort;ByteOrder=HighByteFirst;"
                           "Dim_1=2;Dim_2=1;Image=1;",
       0, 258.0f, ""},
      {"no image size", "DataType=UnsignedShort;Image=1;", 5, 0.0f, ""},
      {"no image key", "DataType=UnsignedShort;Dim_1=2;Dim_2=1;", 5, 0.0f, ""},
      {"an unconvertible size goes on with the last value",
       "DataType=UnsignedShort;ByteOrder=HighByteFirst;Dim_1=2;Dim_1=two;Dim_2=1;Image=1;", 0,
       258.0f, ""},
      {"a header identifier of the writer",
       "HeaderID = EH:000001:000000:000000;DataType=UnsignedShort;ByteOrder=HighByteFirst;"
       "Dim_1=2;Dim_2=1;Image=1;",
       0, 258.0f, ""},
  };
  ScratchDir dir;
  for (const HeaderCase& c : cases) {
    const std::string path = dir.file("h.kdf");
    write_bytes(path, header(c.pairs) + two);
    Image im(4, 4);
    // Standard input is empty and the output is collected, so the result is printed as a marker
    // line and looked up among the reader's own messages.
    const std::string out = with_piped_stdin("", [&] {
      im.read(path);
      std::printf("[retstat=%d status=%d value=%g title=%s]\n", im.retstat,
                  im.status == st_good_value, static_cast<double>(im.data[0]), im.title.c_str());
    });
    SCOPED_TRACE(c.name);
    // The status has to be good in the refused cases too: a file that cannot be read is told by
    // retstat 5, not by an error status.
    EXPECT_NE(out.find("[retstat=" + std::to_string(c.retstat) + " status=1"), std::string::npos)
        << out;
    if (c.retstat == 0) {
      char expected[64];
      // Ends just before the title, so that the path or the title from the header can be appended.
      // With %g the value 258 prints without decimals.
      std::snprintf(expected, sizeof expected, "value=%g title=", c.first_value);
      EXPECT_NE(out.find(std::string(expected) + (c.title.empty() ? path : c.title) + "]"),
                std::string::npos)
          << out;
    } else {
      // A refused file leaves the current data as it was.
      EXPECT_NE(out.find("value=-3 title=old title]"), std::string::npos) << out;
    }
  }
}

TEST(TarvoReader, MessagesOfRefusedFiles) {
  ScratchDir dir;
  const std::string path = dir.file("m.kdf");
  struct Case {
    std::string bytes;
    std::vector<std::string> expect;
  };
  // The first three files break off at successive stages: before the opening brace, inside a key
  // and inside a value. The others have a whole header that is refused for what it says, or too
  // few pixel bytes: "abc" for an image of 2 x 2 x 2 = 8.
  const std::vector<Case> cases = {
      {"no header at all", {"WARNING: Error in reading start of header: image not input"}},
      {"{DataType=UnsignedShort;Dim_1", {"WARNING: Error in reading keyword"}},
      {"{DataType=UnsignedShort", {"WARNING: Error in reading key value"}},
      {header("DataType=UnsignedShort;Dim_1=2;Dim_2=1;"),
       {"ERROR: The required \"Image\" number has not been found and I think that",
        "       there are no more \"Image\" sections, since the \"Size\" keyword",
        "       has not been found either", "        \"Image\" number       -1 was the last found"}},
      {header("Compression=Packed;"),
       {"WARNING: The image data in this file has been written using a compression",
        "         algorithm. It cannot be input."}},
      {header("DataType=Complex;"),
       {"WARNING: The image data in this file has been written using an unsupported",
        "         data type. It cannot be input."}},
      {header("ByteOrder=Middle;DataType=UnsignedByte;Dim_1=1;Dim_2=1;Image=1;") + "x",
       {"WARNING: Problem of converting key value", "         Keyword = BYTEORDER",
        "         Value   = Middle"}},
      {header("DataType=UnsignedShort;Dim_1=2;Dim_2=2;Image=1;") + "abc",
       {"WARNING: The file ends before the image data: image not input"}},
  };
  for (const Case& c : cases) {
    write_bytes(path, c.bytes);
    const std::string out = with_piped_stdin("", [&] {
      Image im(4, 4);
      im.read(path);
    });
    // The count equals the number of texts only if all of them were found, one after the other.
    EXPECT_EQ(find_in_order(out, c.expect), c.expect.size()) << c.bytes << "\n" << out;
  }
}

TEST(TarvoReader, EachFileStartsFromTheDefaultsOfTheFormat) {
  ScratchDir dir;
  const std::string high = dir.file("high.kdf"), plain = dir.file("plain.kdf");
  write_bytes(high, header("ByteOrder=HighByteFirst;DataType=UnsignedShort;Dim_1=1;Dim_2=1;"
                           "Image=1;") +
                        value_bytes(0x0102, 2, true));
  // No byte order: least significant byte first, whatever the last file said.
  write_bytes(plain, header("DataType=UnsignedShort;Dim_1=1;Dim_2=1;Image=1;") +
                         value_bytes(0x0102, 2, false));
  // Both files hold 258 with their bytes in opposite order. If the high order of the first file
  // carried over, the second would read as 513.
  Image first(2, 2);
  first.read(high);
  ASSERT_EQ(first.retstat, 0);
  EXPECT_EQ(first.data[0], 258.0f);
  Image second(2, 2);
  second.read(plain);
  ASSERT_EQ(second.retstat, 0);
  EXPECT_EQ(second.data[0], 258.0f);
  // No data type: refused, not read with the last file's type.
  const std::string untyped = dir.file("untyped.kdf");
  // Two bytes would be enough for one pixel of the type used by the files before, so the refusal
  // comes from the missing type and not from missing data.
  write_bytes(untyped, header("Dim_1=1;Dim_2=1;Image=1;") + "ab");
  Image third(2, 2);
  third.read(untyped);
  EXPECT_EQ(third.retstat, 5);
  EXPECT_EQ(third.status, st_good_value);
  EXPECT_TRUE(third.untouched());
  EXPECT_TRUE(input_stream_closed());
}

TEST(TarvoReader, ImagesOfAMultiImageFileChosenByNumber) {
  ScratchDir dir;
  const std::string path = dir.file("multi.kdf");
  // Image 1's pixel bytes hold "{", "}" and "=": skipped by its size, they
  // are never taken for a header.
  const std::string pixels_1 = "{Dim_1=9;}=;";
  std::string bytes = header("DataType=UnsignedByte;Dim_1=4;Dim_2=3;Image=1;Size=12;") +
                      pixels_1;
  // The last section has no Size key, and none is needed to read its pixels: they follow its
  // header directly.
  bytes += header("DataType=UnsignedByte;Dim_1=2;Dim_2=1;Image=2;") + "\x05\x06";
  write_bytes(path, bytes);
  // Each round takes two answers, the path and the image number. The first round wants image 2,
  // which is there, and the second wants image 3, which is not.
  const std::string out = with_piped_stdin(path + "\n2\n" + path + "\n3\n", [&] {
    for (int k = 0; k < 2; ++k) {
      Image im(4, 4);
      // Asks for its input, because the image number can only be given that way here.
      im.call(false, false);
      std::printf("[retstat=%d size=%dx%d first=%g,%g]\n", im.retstat, im.xnumdat, im.ynumdat,
                  static_cast<double>(im.data[0]), static_cast<double>(im.data[1]));
    }
  });
  // The order matters: image 1 is passed over before image 2 is read, and the second round goes
  // through both images before it gives up with retstat 5.
  EXPECT_EQ(find_in_order(out, {"IMAGE NUMBER", "INFO: \"Image\" number        1 has been found, "
                                                "continuing search ...",
                                "[retstat=0 size=2x1 first=5,6]", "[2]:",
                                "INFO: \"Image\" number        1 has been found",
                                "\"Image\" number        2 was the last found", "[retstat=5"}),
            7u)
      << out;
}

TEST(TarvoReader, ImageLargerThanTheArraysIsCut) {
  ScratchDir dir;
  const std::string path = dir.file("big.kdf");
  std::string pixels;
  // A pixel's value is its place in the file: row * 5 + column, both from 0.
  for (int k = 0; k < 20; ++k) pixels += static_cast<char>(k);
  write_bytes(path, header("DataType=UnsignedByte;Dim_1=5;Dim_2=4;Image=1;") + pixels);
  Image im(3, 2);
  im.read(path);
  ASSERT_EQ(im.retstat, 0);
  EXPECT_EQ(im.xnumdat, 3);
  EXPECT_EQ(im.ynumdat, 2);
  // The columns cut from each row have to be skipped in the file. Row 2 starts with 5; a reader
  // that took the pixels one after another would put 3 there.
  EXPECT_EQ(im.at(3, 1), 2.0f);
  EXPECT_EQ(im.at(1, 2), 5.0f);
  EXPECT_EQ(im.at(3, 2), 7.0f);
}

TEST(TarvoReader, TruncatedFilesAreRefusedAndLeaveTheDataAlone) {
  ScratchDir dir;
  std::string whole = header("HeaderID = EH:000001:000000:000000;\nImage = 1;\n"
                             "ByteOrder = LowByteFirst;\nDataType = FLOAT;\nDim_1 = 3;\n"
                             "Dim_2 = 2;\n");
  // Halves are exact in a float, so the last pixel can be compared with 5.5 without a tolerance.
  for (int k = 0; k < 6; ++k) whole += value_bytes(std::bit_cast<std::uint32_t>(k + 0.5f), 4, false);
  const std::string path = dir.file("cut.kdf");
  const std::string out = with_piped_stdin("", [&] {
    // Goes through all the proper beginnings of the file, from no bytes to all but the last, so
    // the cut falls once at each place in the header and in the pixels.
    for (std::size_t n = 0; n < whole.size(); ++n) {
      write_bytes(path, whole.substr(0, n));
      // A fresh image for each cut; otherwise one wrong read would make all the later ones look
      // touched.
      Image im(3, 2);
      im.read(path);
      if (im.retstat == 0 || im.status != st_good_value || !im.untouched() ||
          !input_stream_closed())
        std::printf("[taken when cut at %zu]\n", n);
    }
    // Shows that the loop ran to its end. The absence of "[taken" alone would also fit a run that
    // stopped early.
    std::printf("[done]\n");
  });
  EXPECT_NE(out.find("[done]"), std::string::npos) << out;
  EXPECT_EQ(out.find("[taken"), std::string::npos) << out;
  // The whole file is read last, which proves that the refusals came from the cuts and not from
  // the header text.
  write_bytes(path, whole);
  Image im(3, 2);
  im.read(path);
  EXPECT_EQ(im.retstat, 0);
  EXPECT_EQ(im.data[5], 5.5f);
}

TEST(TarvoReader, CorruptedHeadersNeverOverrunTheArrays) {
  ScratchDir dir;
  const std::string whole =
      header("DataType=UnsignedShort;ByteOrder=HighByteFirst;Dim_1=3;Dim_2=2;Image=1;Size=12;") +
      std::string(12, '\x01');
  const std::string path = dir.file("bad.kdf");
  // Characters that can change how the header divides into keys and values, a digit that can
  // enlarge a number, and bytes that are not text.
  const char replacements[] = {'\0', '{', '}', '=', '9', '\xff'};
  const std::string out = with_piped_stdin("", [&] {
    int taken = 0, bad = 0;
    for (std::size_t at = 0; at < whole.size(); ++at) {
      for (char r : replacements) {
        std::string bytes = whole;
        bytes[at] = r;
        write_bytes(path, bytes);
        Image im(3, 2);
        im.read(path);
        // A corrupted file may be read or refused, but it may not raise an error status or leave
        // the input stream open.
        if (im.status != st_good_value || !input_stream_closed()) ++bad;
        if (im.retstat == 0) {
          ++taken;
          // Some changes still give a readable file, such as one in a pixel byte. The size then
          // has to lie within the 3 x 2 arrays, whatever the header claims.
          if (im.xnumdat < 1 || im.xnumdat > 3 || im.ynumdat < 1 || im.ynumdat > 2) ++bad;
        }
      }
    }
    std::printf("[taken=%d bad=%d]\n", taken, bad);
  });
  // Thousands of reads write to this output, so a failure shows only the last 400 characters,
  // where the totals are.
  EXPECT_NE(out.find("bad=0]"), std::string::npos) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
}

TEST(TarvoHeader, BuiltKeyByKey) {
  int rc = 0, status = st_good_value;
  fio_open_tarvoheader(2, rc);
  // No stream has been opened in this test: the header grows in memory, and the brace is there
  // before any key is added.
  EXPECT_EQ(fio_tarvoheader_bytes(), "{\n");
  // Blanks at the end of the key and of the value are dropped, those inside the value stay.
  fio_add_tarvostring(2, "Key   ", "value with blanks   ", status);
  fio_add_tarvointeger(2, "Dim_1", -512, status);
  // Keys and values are cut to 132 characters each, without an error status.
  fio_add_tarvostring(2, std::string(140, 'k'), std::string(140, 'v'), status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(fio_tarvoheader_bytes(), "{\nKey = value with blanks;\nDim_1 = -512;\n" +
                                         std::string(132, 'k') + " = " + std::string(132, 'v') +
                                         ";\n");
  // A key of blanks alone has nothing left once they are dropped, and is refused.
  fio_add_tarvostring(2, "   ", "v", status);
  EXPECT_EQ(status, st_mod_fio + 33);
  // A line that would pass the closing brace is refused, nothing added.
  status = st_good_value;
  const std::size_t before = fio_tarvoheader_bytes().size();
  // One such line takes 132 + 3 + 132 + 2 = 269 bytes and the header holds 2 + 25 + 14 + 269 = 310
  // so far. Two more lines bring it to 848; the third would make 1117 and is refused, which ends
  // the loop before its six rounds are over.
  for (int k = 0; k < 6 && status == st_good_value; ++k)
    fio_add_tarvostring(2, std::string(132, 'a'), std::string(132, 'b'), status);
  EXPECT_EQ(status, st_mod_fio + st_code_shortstr);
  // The limit leaves 2 of the 1024 bytes of the block for the closing brace and its newline.
  EXPECT_LE(fio_tarvoheader_bytes().size(), 1022u);
  EXPECT_GT(fio_tarvoheader_bytes().size(), before);
}

TEST(TarvoHeader, AnEmptyHeaderIsBlanksBetweenTheBraces) {
  ScratchDir dir;
  const std::string path = dir.file("empty.kdf");
  int rc = 0, id = 0, status = st_good_value;
  fio_fileopen(path, "WRITE", rc, id, status);
  ASSERT_EQ(rc, 0);
  fio_open_tarvoheader(id, rc);
  // Closing the header pads it with blanks and writes it: 2 + 1020 + 2 = 1024 bytes. The stream
  // itself stays open for pixel data and is closed separately.
  fio_close_tarvoheader(id, rc);
  EXPECT_EQ(rc, 0);
  fio_fileclosec(id, rc);
  EXPECT_EQ(read_bytes(path), "{\n" + std::string(1020, ' ') + "}\n");
}

TEST(TarvoWriter, WritesTheRegionAndReadsBack) {
  ScratchDir dir;
  const std::string path = dir.file("w.kdf");
  // An older, longer file of the name must not leave its tail behind.
  write_bytes(path, std::string(5000, 'x'));
  const int xmaxdat = 5, ymaxdat = 4;
  std::vector<float> data(xmaxdat * ymaxdat);
  // Quarters are exact in a float and all 20 values differ, so the comparison after reading back
  // can be exact and a shifted region would show.
  for (int k = 0; k < xmaxdat * ymaxdat; ++k) data[k] = 0.25f * k - 1.0f;
  int retstat = -1, status = st_good_value;
  // The region runs from column 2, row 2 to column 4, row 4, counted from 1 with both ends
  // included: 3 x 3 pixels out of arrays 5 wide.
  fio_write_tarvo_file(path, xmaxdat, ymaxdat, 2, 2, 4, 4, data.data(), retstat, status);
  ASSERT_EQ(retstat, 0);
  const std::string bytes = read_bytes(path);
  // One header block and nine 4-byte reals, 1060 bytes, with nothing after them.
  ASSERT_EQ(bytes.size(), 1024u + 4 * 9);
  EXPECT_EQ(bytes.substr(0, 2), "{\n");
  EXPECT_EQ(bytes.substr(1022, 2), "}\n");
  const std::string lines = "HeaderID = EH:000001:000000:000000;\nImage = 1;\nByteOrder = " +
                            std::string(std::endian::native == std::endian::big
                                            ? "HighByteFirst"
                                            : "LowByteFirst") +
                            ";\nDataType = FLOAT;\nDim_1 = 3;\nDim_2 = 3;\n";
  EXPECT_EQ(bytes.substr(2, lines.size()), lines);
  // From the last key to the closing brace at byte 1022 there are only blanks.
  EXPECT_EQ(bytes.find_first_not_of(' ', 2 + lines.size()), 1022u);
  Image im(3, 3);
  im.read(path);
  ASSERT_EQ(im.retstat, 0);
  // The region's first pixel is column 2, row 2 of the source: i = j = 1 gives data[1 * 5 + 1] =
  // data[6] = 0.5.
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(im.at(i, j), data[j * xmaxdat + i]);
  EXPECT_EQ(im.title, path);
  EXPECT_EQ(im.overload, 1.7e38f);

  // The smallest region, the single pixel in the far corner, written over the longer file: 1024 +
  // 4 bytes.
  fio_write_tarvo_file(path, xmaxdat, ymaxdat, 5, 4, 5, 4, data.data(), retstat, status);
  EXPECT_EQ(read_bytes(path).size(), 1028u);
}

TEST(TarvoWriter, FailuresAreReported) {
  std::vector<float> data(4, 1.0f);
  const std::string out = with_piped_stdin("", [&] {
    int retstat = -1, status = st_good_value;
    // The directory does not exist, so the file cannot be opened: retstat 1, as against 2 for a
    // failed write.
    fio_write_tarvo_file("/no/such/dir/x.kdf", 2, 2, 1, 1, 2, 2, data.data(), retstat, status);
    std::printf("[unopened retstat=%d]\n", retstat);
    // A full disk: the write (or the close that flushes it) fails.
    fio_write_tarvo_file("/dev/full", 2, 2, 1, 1, 2, 2, data.data(), retstat, status);
    std::printf("[full retstat=%d status=%d]\n", retstat, status);
  });
  EXPECT_NE(out.find("[unopened retstat=1]"), std::string::npos) << out;
  EXPECT_NE(out.find("[full retstat=2 status=" + std::to_string(st_mod_fio + st_code_write) + "]"),
            std::string::npos)
      << out;
}

}  // namespace

// ------------------------------------------------------- image numbers

struct ElementCase {
  const char* word;
  int size;
  bool real;
  // Not used for reals; image_values puts -3.5e-3 in its place.
  std::int64_t extreme;  // a value that shows signedness and byte order
};

// Each extreme reads differently with the wrong sign: 255 would be -1, and -32768 would be 32768.
// The lowest 32-bit integer is written as a difference because 2147483648 does not fit an int.
constexpr ElementCase element_cases[] = {
    {"UnsignedByte", 1, false, 255},
    {"SignedShort", 2, false, -32768},
    {"UnsignedShort", 2, false, 65535},
    {"SignedInteger", 4, false, -2147483647 - 1},
    {"UnsignedInteger", 4, false, 4294967295LL},
    {"FloatValue", 4, true, 0},
};

// The six pixel values of image `number`: the last one the type's extreme.
std::vector<double> image_values(const ElementCase& e, int number) {
  std::vector<double> v;
  // Images differ in their first five values, image 0 starting at 10 and image 1 at 20, so the
  // values read show which image was taken. Reals get a quarter more, which an integer type could
  // not hold.
  for (int i = 0; i < 5; ++i) v.push_back(10.0 * (number + 1) + i + (e.real ? 0.25 : 0.0));
  v.push_back(e.real ? -3.5e-3 : static_cast<double>(e.extreme));
  return v;
}

// One header-and-data section as the standard writers lay it out: a header
// padded to a multiple of 512 bytes (here over 1024), long values and keys
// with blanks inside that the reader passes over, then the 3 x 2 pixels.
std::string numbered_section(const ElementCase& e, bool high, int number) {
  // Size states the pixel bytes alone, 6 values of the element size. With several images in a file
  // it tells how far the next header is.
  std::string pairs = "HeaderID = EH:000001:000000:000000 ;\nImage = " + std::to_string(number) +
                      " ;\nByteOrder = " + (high ? "HighByteFirst" : "LowByteFirst") +
                      " ;\nDataType = " + e.word + " ;\nDim_1 = 3 ;\nDim_2 = 2 ;\nSize = " +
                      std::to_string(6 * e.size) + " ;\n";
  pairs += "EDF_DataBlockID = " + std::to_string(number) + ".Image.Psd ;\n";
  pairs += "Data Block Comment = " + std::string(300, 'c') + " ;\n";
  pairs += "history-1 = " + std::string(500, 'h') + " ;\n";
  pairs += "Motor Positions = 0.1 0.2 0.3 " + std::string(200, '7') + " ;\n";
  std::string text = "{\n" + pairs;
  // Blanks up to 1534 and the closing brace with its newline make 1536 = 3 * 512. The pairs have
  // to stay within 1532 characters, since resize would cut a longer text.
  text.resize(1536 - 2, ' ');
  text += "}\n";
  for (double v : image_values(e, number)) {
    // A real is narrowed to float before its bits are taken. An integer goes through a signed type
    // first, because converting a negative double straight to an unsigned one is undefined.
    const std::uint64_t pattern =
        e.real ? std::bit_cast<std::uint32_t>(static_cast<float>(v))
               : static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
    text += value_bytes(pattern, e.size, high);
  }
  return text;
}

TEST(TarvoReader, ImageNumbersFromZeroAndTheOnlyImageOfAFile) {
  struct Row {
    const char* name;
    std::vector<int> numbers;  // the images of the file, in order
    int wanted;
    // Gives the number of the image whose pixels are expected, which differs from the wanted one
    // when a single image is read regardless.
    int read;                  // the image read; -1 refused
    std::vector<std::string> expect;
  };
  const std::string only0 = "INFO: Image number 0 read: the only image in the file";
  const std::string only1 = "INFO: Image number 1 read: the only image in the file";
  // A number that is in the file is read without remark. If it is not, the only image of a file is
  // read with a note, while a file with several images is refused with a list of the numbers
  // found.
  const std::vector<Row> rows = {
      {"one image 0, 0 wanted", {0}, 0, 0, {}},
      {"one image 0, 1 wanted", {0}, 1, 0, {only0}},
      {"one image 0, 2 wanted", {0}, 2, 0, {only0}},
      {"one image 1, 0 wanted", {1}, 0, 1, {only1}},
      {"one image 1, 1 wanted", {1}, 1, 1, {}},
      {"one image 1, 2 wanted", {1}, 2, 1, {only1}},
      {"images 0 and 1, 0 wanted", {0, 1}, 0, 0, {}},
      {"images 0 and 1, 1 wanted", {0, 1}, 1, 1, {}},
      {"images 0 and 1, 2 wanted", {0, 1}, 2, -1,
       {"WARNING: Image number 2 is not in the file; the image numbers found are: 0 1"}},
      {"images 1 and 2, 0 wanted", {1, 2}, 0, -1,
       {"WARNING: Image number 0 is not in the file; the image numbers found are: 1 2"}},
      {"images 1 and 2, 1 wanted", {1, 2}, 1, 1, {}},
      {"images 1 and 2, 2 wanted", {1, 2}, 2, 2, {}},
  };
  ScratchDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> paths;
    std::string input;
    // Six types in two byte orders make 12 files for a row. Their paths and the wanted number are
    // queued as answers in the order in which the files are read.
    for (const ElementCase& e : element_cases)
      for (bool high : {true, false}) {
        std::string bytes;
        for (int n : row.numbers) bytes += numbered_section(e, high, n);
        // The name holds the type and the byte order, so the 12 files of a row stay apart until
        // all are read; the next row writes them anew.
        paths.push_back(dir.file(std::string(e.word) + (high ? "_h" : "_l") + ".kdf"));
        write_bytes(paths.back(), bytes);
        input += paths.back() + "\n" + std::to_string(row.wanted) + "\n";
      }
    const std::string out = with_piped_stdin(input, [&] {
      for (std::size_t k = 0; k < paths.size(); ++k) {
        Image im(4, 4);
        im.call(false, true);
        std::printf("[file %zu retstat=%d status=%d size=%dx%d closed=%d values=", k, im.retstat,
                    im.status, im.xnumdat, im.ynumdat, input_stream_closed() ? 1 : 0);
        for (int j = 1; j <= 2; ++j)
          for (int i = 1; i <= 3; ++i) std::printf(" %.9g", static_cast<double>(im.at(i, j)));
        std::printf("]\n");
      }
    });
    std::size_t k = 0;
    // The same nesting as in the loop that wrote the files, so that k counts them in the same
    // order.
    for (const ElementCase& e : element_cases)
      for (bool high : {true, false}) {
        SCOPED_TRACE(std::string(e.word) + (high ? " high byte first" : " low byte first"));
        char expected[512];
        // A refusal leaves the sentinels in place: size -7 x -7 and six values of -3.
        if (row.read < 0) {
          std::snprintf(expected, sizeof expected,
                        "[file %zu retstat=5 status=%d size=-7x-7 closed=1 values= -3 -3 -3 -3 -3 "
                        "-3]",
                        k, st_good_value);
        } else {
          std::string values;
          for (double v : image_values(e, row.read)) {
            char one[40];
            // Goes through float because the arrays hold floats: -3.5e-3 has no exact form, and
            // nine digits are enough to tell any two floats apart.
            std::snprintf(one, sizeof one, " %.9g", static_cast<double>(static_cast<float>(v)));
            values += one;
          }
          std::snprintf(expected, sizeof expected,
                        "[file %zu retstat=0 status=%d size=3x2 closed=1 values=%s]", k,
                        st_good_value, values.c_str());
        }
        // What the read of this file wrote: from the end of the last
        // file's result line to the end of its own.
        const std::size_t from = k == 0 ? 0 : out.find("[file " + std::to_string(k - 1) + " ");
        const std::size_t to = out.find("]\n", out.find("[file " + std::to_string(k) + " "));
        ASSERT_NE(from, std::string::npos) << out;
        ASSERT_NE(to, std::string::npos) << out;
        const std::string own = out.substr(from, to + 1 - from);
        // The message about the image number has to come before the result line, so the result
        // goes last.
        std::vector<std::string> texts = row.expect;
        texts.push_back(expected);
        EXPECT_EQ(find_in_order(own, texts), texts.size()) << own;
        // Where no message is expected the note about the only image has to be missing, as a
        // wanted number that exists is no substitute.
        if (row.expect.empty()) {
          EXPECT_EQ(own.find("the only image"), std::string::npos) << own;
        }
        ++k;
      }
  }
}

// A header that claims far more values than the file holds is refused
// before anything is allocated, however large the claim.
TEST(TarvoReader, SizeClaimBeyondTheFileIsRefused) {
  struct Case {
    const char* name;
    std::string pairs;
  };
  // The claims reach from a product of about 2^62 values down to 7 bytes where the file has 6. The
  // last one would fill a row of the 4 x 4 arrays from the bytes that are there, and is still
  // refused: the whole image counts, not just the part that fits.
  const Case cases[] = {
      {"largest square of reals", "DataType=FloatValue;Dim_1=2147483647;Dim_2=2147483647;Image=1;"},
      {"largest square of bytes",
       "DataType=UnsignedByte;Dim_1=2147483647;Dim_2=2147483647;Image=1;"},
      {"one very long row", "DataType=SignedInteger;Dim_1=2147483647;Dim_2=1;Image=1;"},
      {"one very tall column", "DataType=UnsignedShort;Dim_1=1;Dim_2=2147483647;Image=1;"},
      {"one value more than the file", "DataType=UnsignedByte;Dim_1=7;Dim_2=1;Image=1;"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("claim.kdf");
    write_bytes(path, header(c.pairs) + "abcdef");
    Image im(4, 4);
    const std::string out = capture_stdout([&] { im.read(path); });
    EXPECT_NE(im.retstat, 0);
    EXPECT_EQ(im.status, st_good_value);
    // The refusal comes before anything is stored, so not even the claimed size reaches the
    // caller.
    EXPECT_TRUE(im.untouched());
    EXPECT_NE(out.find("WARNING: The file ends before the image data: image not input"),
              std::string::npos)
        << out;
    EXPECT_TRUE(input_stream_closed());
  }
}
