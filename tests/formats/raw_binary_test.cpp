// Raw binary files: the ".info" header file written and read back, the
// reader on files of every type built here, and the scaled integer writer.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/raw_binary.h"
#include "formats/codecs/stream_io.h"
#include "formats/dialogues/format_readers.h"
#include "formats/dialogues/format_writers.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/piped_stdin.h"

namespace {

// A file needs swapping when its byte order differs from this, which lets the tests expect the
// right flag on either kind of machine.
constexpr bool machine_big_endian = std::endian::native == std::endian::big;

struct Info {
  // The texts and numbers start at values that the header files in these tests do not contain, so
  // a member that was not read can be recognised.
  std::string title = "t0", xlabel = "x0", ylabel = "y0", zlabel = "z0";
  int xnum = -1, ynum = -1, bytes = -1;
  float lowest = -1, highest = -1, px = -1, py = -1;
  bool real_values = false, swap = false, is_signed = false;
  int status = st_good_value;
  void read(const std::string& binary) {
    // The name passed is that of the binary file; the header file is found by adding .info to it.
    // Lines are taken in order up to the first faulty one, so members that belong to that line or
    // a later one keep their start values.
    fio_in_headerfile(binary, title, xlabel, ylabel, zlabel, xnum, ynum, lowest, highest, bytes,
                      real_values, swap, is_signed, px, py, status);
  }
};

TEST(BinaryHeaderFile, WrittenAndReadBack) {
  ScratchDir dir;
  for (bool big : {true, false}) {
    const std::string binary = dir.file("scan.bin");
    int status = st_good_value;
    // The region 3 to 2050 by 5 to 2052 is inclusive, which gives 2048 by 2048 pixels, and a
    // record of 4096 bytes holds one row of 2-byte values. Pixel sizes are passed in metres and
    // written in microns, so 79.0e-6 appears as 79.000.
    fio_out_headerfile(binary, "My title  ", "X label", "Y label", "Z label", 3, 5, 2050, 2052,
                       -1.5f, 65535.0f, 2, false, big, true, 4096, 2, true, 79.0e-6f, 79.0e-6f,
                       status);
    ASSERT_EQ(status, st_good_value);
    // The suffix is added to the full name and does not replace .bin, so data files that differ
    // only in their extension get separate header files.
    ASSERT_TRUE(std::filesystem::exists(dir.file("scan.bin.info")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("scan.info")));
    const std::string text = read_bytes(dir.file("scan.bin.info"));
    // The text is compared whole, with the blanks at the line ends, because the reader depends on
    // the wording and the order of the lines. The blanks passed after My title are dropped.
    const std::vector<std::string> lines = {
        "Name of binary file containing image data = scan.bin\n",
        "Number of pixels (horizontal/vertical) =       2048      2048\n",
        "Integer data: Number of bytes per pixel =  2 (signed)  \n",
        big ? "The data has been written in \"big endian\" format. (Normal for HP/SUN/SG)\n"
            : "The data has been written in \"little endian\" format. (Normal for VAX/PCs)\n",
        "Nominal horizontal pixel size =       79.000 (microns)\n",
        "Nominal vertical pixel size   =       79.000 (microns)\n",
        "Pixel number of first output pixel (pixel offsets) =          3         5\n",
        "Title = My title\n", "X-axis label = X label\n", "Y-axis label = Y label\n",
        "Z-axis label = Z label\n",
        "Input data value scaled to lowest file value  = -1.5000000E+00\n",
        "Input data value scaled to highest file value =  6.5535000E+04\n",
        "Record length =     4096 (bytes); First output record =        2\n",
        "Records have been padded out. \n"};
    std::string expected;
    for (const std::string& l : lines) expected += l;
    EXPECT_EQ(text, expected);

    Info info;
    info.read(binary);
    EXPECT_EQ(info.status, st_good_value);
    EXPECT_EQ(info.xnum, 2048);
    EXPECT_EQ(info.ynum, 2048);
    EXPECT_EQ(info.bytes, 2);
    EXPECT_TRUE(info.is_signed);
    EXPECT_FALSE(info.real_values);
    // swap is relative to the machine that reads: a big-endian file has it set on a little-endian
    // machine and clear on a big-endian one.
    EXPECT_EQ(info.swap, big != machine_big_endian);
    // The pixel sizes are converted to microns, written with three decimals and converted back, so
    // they are compared with a tolerance. The limits -1.5 and 65535 are written with 8 significant
    // digits and come back exactly.
    EXPECT_NEAR(info.px, 79.0e-6f, 1e-10f);
    EXPECT_NEAR(info.py, 79.0e-6f, 1e-10f);
    EXPECT_EQ(info.title, "My title");
    EXPECT_EQ(info.zlabel, "Z label");
    EXPECT_EQ(info.lowest, -1.5f);
    EXPECT_EQ(info.highest, 65535.0f);
    EXPECT_FALSE(io_file_in.open);
  }
}

TEST(BinaryHeaderFile, RealDataIsMarkedAsSuch) {
  ScratchDir dir;
  const std::string binary = dir.file("r.bin");
  int status = st_good_value;
  fio_out_headerfile(binary, "", "", "", "", 1, 1, 4, 4, 0, 1, 4, true, false, true, 16, 1,
                     false, 1e-4f, 1e-4f, status);
  const std::string text = read_bytes(binary + ".info");
  // The newline in front ties the match to the start of a line.
  EXPECT_NE(text.find("\nReal data: Number of bytes per pixel =  4"), std::string::npos) << text;
  EXPECT_EQ(text.find("Integer data:"), std::string::npos);
  EXPECT_EQ(text.find("padded"), std::string::npos);
  Info info;
  info.read(binary);
  EXPECT_TRUE(info.real_values);
  EXPECT_EQ(info.bytes, 4);
  EXPECT_EQ(info.title, "");
}

TEST(BinaryHeaderFile, ALongNameNeverNamesTheDataFile) {
  ScratchDir dir;
  // Names of 129 to 133 characters once lost their ".info" (or part of it).
  for (int length : {129, 131, 133, 200}) {
    // length counts the whole path, so the directory part is taken off before the name is filled
    // up with n. The directory part must be shorter than the smallest length, 129.
    const std::string prefix = dir.file("");
    const std::string binary = prefix + std::string(length - prefix.size(), 'n');
    write_bytes(binary, "DATA");
    int status = st_good_value;
    fio_out_headerfile(binary, "t", "x", "y", "z", 1, 1, 2, 1, 0, 1, 2, false, true, false, 4, 1,
                       false, 1e-4f, 1e-4f, status);
    // If the suffix were cut off, the header would go to the data file's own name and overwrite
    // it, so the four bytes must still be there.
    EXPECT_EQ(read_bytes(binary), "DATA") << length;
    EXPECT_TRUE(std::filesystem::exists(binary + ".info")) << length;
  }
}

struct InfoFault {
  const char* name;
  int line;  // 1-based line replaced
  std::string text;
  std::vector<std::string> messages;
};

TEST(BinaryHeaderFile, FaultyLinesAreReportedAndLeaveTheRest) {
  ScratchDir dir;
  const std::string binary = dir.file("f.bin");
  const std::vector<InfoFault> faults = {
      {"no equals sign", 2, "Number of pixels 10 10",
       {"ERROR: The '.info' file is the wrong file or has been corrupted"}},
      {"not two integers", 2, "Number of pixels (horizontal/vertical) = 10 ten",
       {"ERROR: The image size values are not correct, the '.info' file is",
        "       wrong or has been corrupted"}},
      {"signed text in capitals", 3, "Integer data: Number of bytes per pixel =  2 (SIGNED)",
       {"ERROR: Number of bytes per pixel, or signed/unsigned values is not correct,",
        "       the '.info' file is wrong or has been corrupted"}},
      {"no byte order", 4, "The data has been written in some format.",
       {"ERROR: The endianess of the data is not correctly defined,"}},
      {"bad X pixel size", 5, "Nominal horizontal pixel size = wide",
       {"ERROR: The X pixel size is not correctly defined,"}},
      {"bad lowest value", 12, "Input data value scaled to lowest file value  = low",
       {"ERROR: The lowest value is not correctly defined,"}},
  };
  int status = st_good_value;
  // The intact file describes 20 by 10 pixels of 4-byte integers with the title T. Each fault
  // starts from this text again, so the replaced line is the sole difference.
  fio_out_headerfile(binary, "T", "X", "Y", "Z", 1, 1, 20, 10, 0, 100, 4, false, true, true, 80,
                     1, false, 5e-5f, 6e-5f, status);
  const std::string good = read_bytes(binary + ".info");
  for (const InfoFault& f : faults) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Splits the text at its newlines. The last line ends with one too, so find() succeeds for
    // every line and the loop ends with at equal to the size.
    while (at < good.size()) {
      const std::size_t end = good.find('\n', at);
      lines.push_back(good.substr(at, end - at));
      at = end + 1;
    }
    lines[static_cast<std::size_t>(f.line - 1)] = f.text;
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\n";
    write_bytes(binary + ".info", bytes);
    Info info;
    // The members are printed inside the lambda and checked in the captured text, along with the
    // messages. status=1 stands for a good status: a faulty header file is reported on the screen
    // but is no error to the caller.
    const std::string out = with_piped_stdin("", [&] {
      info.read(binary);
      std::printf("[status=%d xnum=%d bytes=%d title=%s open=%d]\n", info.status == st_good_value,
                  info.xnum, info.bytes, info.title.c_str(), io_file_in.open);
    });
    SCOPED_TRACE(f.name);
    EXPECT_EQ(find_in_order(out, f.messages), f.messages.size()) << out;
    // Lines before the fault are taken, those from it on keep the defaults.
    const std::string xnum = f.line <= 2 ? "-1" : "20";
    const std::string bytes_read = f.line <= 3 ? "-1" : "4";
    EXPECT_NE(out.find("[status=1 xnum=" + xnum + " bytes=" + bytes_read + " title=" +
                       (f.line <= 8 ? "t0" : "T") + " open=0]"),
              std::string::npos)
        << out;
  }
  // No header file: the two warning lines, every value as it was.
  const std::string out = with_piped_stdin("", [&] {
    Info info;
    info.read(dir.file("none.bin"));
    std::printf("[xnum=%d]\n", info.xnum);
  });
  EXPECT_EQ(find_in_order(out, {"WARNING: No '.info' file, so unknown image size, and pixel sizes",
                                "         (Pixel sizes defaulted to 100 x 100 microns.)",
                                "[xnum=-1]"}),
            3u)
      << out;
}

// The current data and a binary read of it through the GUI road, whose form
// takes the ".info" defaults as they are.
struct Current {
  // The allocated size, which the constructor fixes along with the vectors. xnumdat and ynumdat
  // are the size of the image read and start at -7 to show whether a read has set them.
  int xmaxdat, ymaxdat;
  std::vector<float> x_axis, y_axis, data, variances;
  std::string file_name, title = "old title", xlabel, ylabel, zlabel;
  int xnumdat = -7, ynumdat = -7, retstat = -9, status = st_good_value;
  float px = 1e-4f, py = 1e-4f, overload = -1.0f;
  Current(int xm, int ym)
      : xmaxdat(xm), ymaxdat(ym), x_axis(xm), y_axis(ym), data(xm * ym, -3.0f),
        variances(xm * ym, -4.0f) {}
  // Takes the road where the file name is given and no answers need to be piped in; tests that
  // answer the questions use call(false, ...) instead.
  void read(const std::string& path, bool ask = true) {
    file_name = path;
    call(true, ask);
  }
  // fio_in_binary into these arrays (no variances), the name given (gui)
  // or asked for.
  void call(bool gui, bool ask) {
    // The axes and data are filled in place through the pointers given to array_set. The file
    // name, retstat, overload and the description live in read and set, so they have to be copied
    // back after fio_in_binary returns.
    FioInputRead read = given_read(file_name, gui, retstat);
    read.input_options = ask;
    read.overload = overload;
    VsoDataSet set = array_set(xmaxdat, ymaxdat, x_axis.data(), y_axis.data(), data.data());
    give_description(*this, set);
    fio_in_binary(read, set, status);
    file_name = read.file_name;
    retstat = read.retstat;
    overload = read.overload;
    take_description(set, *this);
  }
  // Compares with the start values of the data, the column count and the title, so it means
  // something only for a Current that nothing else has changed since it was made.
  bool untouched() const {
    for (float v : data)
      if (v != -3.0f) return false;
    return xnumdat == -7 && title == "old title";
  }
};

// The type is passed with its length, and the start byte counts from 1. Both keys stay set until
// they are set again, so a test calls this before reading and does not rely on what an earlier one
// left behind.
void set_binary_keys(const std::string& type, int start) {
  int result = 0, status = st_good_value;
  io_set_keyvalue("IN_BIN_DATA_TYPE", static_cast<int>(type.size()), type, result, status);
  io_set_ikeyvalue("IN_BIN_START", start, result, status);
}

std::string be_or_le(std::uint64_t v, int size, bool big) {
  std::string b(static_cast<std::size_t>(size), '\0');
  // In big-endian order the first byte is the most significant, so the shift falls from 8 * (size
  // - 1) to 0; in little-endian order it rises from 0. 0x8000 in two bytes becomes 80 00 or 00 80.
  for (int i = 0; i < size; ++i)
    b[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * (big ? size - 1 - i : i)));
  return b;
}

struct BinaryTypeCase {
  // patterns are the bits put into the file and expected the values they decode to, so the same
  // bits serve both signs: 0xFFFF is 65535 or -1. overload is the limit the reader must set for
  // the type, in place of the -1 that Current starts with.
  const char* type;
  int size;
  bool is_signed;
  float overload;
  std::vector<std::uint64_t> patterns;
  std::vector<float> expected;
};

TEST(BinaryInput, EveryTypeSignAndByteOrder) {
  const std::vector<BinaryTypeCase> cases = {
      {"INTEGER (2-BYTE)", 2, false, 65534.5f, {0xFFFF, 1, 0x8000}, {65535, 1, 32768}},
      {"INTEGER (2-BYTE)", 2, true, 65534.5f, {0xFFFF, 1, 0x8000}, {-1, 1, -32768}},
      {"4-BYTE INTEGER", 4, false, 2147483648.0f, {0xFFFFFFFF, 7, 0x80000000},
       {4294967295.0f, 7, 2147483648.0f}},
      {"4-BYTE INTEGER", 4, true, 2147483648.0f, {0xFFFFFFFF, 7, 0x80000000},
       {-1, 7, -2147483648.0f}},
      {"BYTE VALUES", 1, false, 255.5f, {0xFF, 3, 0x80}, {255, 3, 128}},
      {"BYTE VALUES", 1, true, 255.5f, {0xFF, 3, 0x80}, {-1, 3, -128}},
      {"REAL (4-BYTE IEEE)", 4, false, 1.7e38f,
       {std::bit_cast<std::uint32_t>(-2.5f), std::bit_cast<std::uint32_t>(1e20f), 0},
       {-2.5f, 1e20f, 0}},
  };
  ScratchDir dir;
  const std::string path = dir.file("d.raw");
  for (const BinaryTypeCase& c : cases) {
    for (bool big : {true, false}) {
      // 512 bytes before the data, passed over by the start byte.
      std::string bytes(512, 'h');
      for (std::uint64_t p : c.patterns) bytes += be_or_le(p, c.size, big);
      // Bytes after the image are allowed: a file longer than described is still read.
      bytes += "tail";
      write_bytes(path, bytes);
      int status = st_good_value;
      // The image size, sign and byte order come from this header file, and the type and start
      // byte from the keys set next. Record 1 would put the data at byte 1, so reading the right
      // values from byte 513 shows that the key decides.
      fio_out_headerfile(path, "T", "X", "Y", "Z", 1, 1, 3, 1, 0, 1, c.size, false, big,
                         c.is_signed, 6, 1, false, 1e-4f, 1e-4f, status);
      set_binary_keys(c.type, 513);
      Current cur(4, 2);
      const std::string out = with_piped_stdin("", [&] {
        cur.read(path);
        // Nine significant digits tell any two different floats apart, so comparing the texts is
        // as strict as comparing the values. The title expected is the path of the file and not
        // the T in its header file.
        std::printf("[retstat=%d size=%dx%d v=%.9g,%.9g,%.9g overload=%.9g title=%s]\n",
                    cur.retstat, cur.xnumdat, cur.ynumdat, static_cast<double>(cur.data[0]),
                    static_cast<double>(cur.data[1]), static_cast<double>(cur.data[2]),
                    static_cast<double>(cur.overload), cur.title.c_str());
      });
      char expected[256];
      std::snprintf(expected, sizeof expected,
                    "[retstat=0 size=3x1 v=%.9g,%.9g,%.9g overload=%.9g title=%s]",
                    static_cast<double>(c.expected[0]), static_cast<double>(c.expected[1]),
                    static_cast<double>(c.expected[2]), static_cast<double>(c.overload),
                    path.c_str());
      // Reals carry no sign or swap question: the swap is the .info file's.
      EXPECT_NE(out.find(expected), std::string::npos)
          << c.type << (big ? " big" : " little") << "\n" << out;
      EXPECT_NE(out.find("INFO: '.info' file has been found and will be used for defaults"),
                std::string::npos);
    }
  }
}

TEST(BinaryInput, RefusedFilesLeaveTheDataAlone) {
  ScratchDir dir;
  const std::string path = dir.file("short.raw");
  int status = st_good_value;
  // Describes 3 by 2 values of 2 bytes, 12 bytes in all. The first case is one byte short of that,
  // while the unknown type gets all 12, so its refusal has nothing to do with the size.
  fio_out_headerfile(path, "T", "X", "Y", "Z", 1, 1, 3, 2, 0, 1, 2, false, false, false, 6, 1,
                     false, 1e-4f, 1e-4f, status);
  struct Case {
    const char* name;
    std::string type;
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"one byte short", "INTEGER (2-BYTE)", std::string(11, '\1'),
       "WARNING: The file is shorter than the image described: image not input"},
      {"empty", "REAL (4-BYTE IEEE)", "",
       "WARNING: The file is shorter than the image described: image not input"},
      {"unknown type", "COMPLEX", std::string(12, '\1'), "WARNING: Unknown data type"},
  };
  for (const Case& c : cases) {
    write_bytes(path, c.bytes);
    set_binary_keys(c.type, 1);
    const std::string out = with_piped_stdin("", [&] {
      Current cur(3, 2);
      cur.read(path);
      // One flag for the whole promise of a refusal: retstat is not 0, status is still good, the
      // data is as it was and the input file is closed again.
      std::printf("[refused=%d]\n", cur.retstat != 0 && cur.status == st_good_value &&
                                        cur.untouched() && !io_file_in.open);
    });
    EXPECT_EQ(find_in_order(out, {c.message, "[refused=1]"}), 2u) << c.name << "\n" << out;
  }
  // A file that does not exist.
  set_binary_keys("INTEGER (2-BYTE)", 1);
  const std::string out = with_piped_stdin("", [&] {
    Current cur(3, 2);
    cur.read(dir.file("absent.raw"), false);
    std::printf("[retstat=%d]\n", cur.retstat);
  });
  // A file that does not open has the retstat 3; the refusals above are checked only for being
  // other than 0.
  EXPECT_EQ(find_in_order(out, {"WARNING: Error in opening file", "[retstat=3]"}), 2u) << out;
}

// A region written with the keyboard dialogue of the binary writer.
std::string write_binary(const std::string& answers, int xmaxdat, int ymaxdat,
                         const std::vector<float>& data, int value_size, bool header = false) {
  // The answers come one to a line: file name, record length, YES or NO to padding where the
  // record is longer than a row, first record, YES or NO to big endian, lower limit and upper
  // limit. An empty line takes the default.
  return with_piped_stdin(answers, [&] {
    // The -9 is still there afterwards if the writer gives up before it sets retstat, as it does
    // on an escape.
    int retstat = -9, status = st_good_value;
    fio_out_binary(false, "in.dat",
                   {.xmaxdat = xmaxdat, .ymaxdat = ymaxdat, .xendelm = xmaxdat,
                    .yendelm = ymaxdat, .data = data.data(), .title = "T", .xlabel = "X",
                    .ylabel = "Y", .zlabel = "Z"},
                   header, value_size, retstat, status);
    std::printf("[retstat=%d status=%d]\n", retstat, status == st_good_value);
  });
}

std::uint32_t value_at(const std::string& bytes, std::size_t offset, int size, bool big) {
  std::uint32_t v = 0;
  for (int i = 0; i < size; ++i) {
    // Without the cast to unsigned char, a byte of 0x80 or more could be negative and would set
    // all the higher bits of v. The shifts are those of be_or_le(), so this undoes it.
    const auto b = static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    v |= static_cast<std::uint32_t>(b) << (8 * (big ? size - 1 - i : i));
  }
  return v;
}

TEST(BinaryOutput, RecordLayouts) {
  ScratchDir dir;
  const std::string path = dir.file("o.bin");
  std::vector<float> data(100 * 50);
  for (std::size_t k = 0; k < data.size(); ++k) data[k] = static_cast<float>(k % 1000);
  struct Case {
    const char* name;
    std::string layout;  // answers after the name: record length, [pad,] first record
    std::size_t size;
  };
  // A row is 100 * 2 = 200 bytes, so 50 rows make 10000. Starting at record 3 leaves 2 * 200 bytes
  // ahead of them. Padding gives each row a 256-byte record, 50 * 256 = 12800. Unpadded rows run
  // on across the records, and 10000 bytes need 40 records of 256, or 10240.
  const std::vector<Case> cases = {
      {"one row per record", "\n1\n", 10000},
      {"first record 3", "\n3\n", 10400},
      {"padded records of 256 bytes", "256\nYES\n1\n", 12800},
      {"unpadded records of 256 bytes", "256\nNO\n1\n", 10240},
  };
  for (const Case& c : cases) {
    // An older, longer file of the name is replaced whole.
    write_bytes(path, std::string(20000, 'x'));
    const std::string out =
        write_binary(path + "\n" + c.layout + "YES\n\n\n", 100, 50, data, 2);
    SCOPED_TRACE(c.name);
    ASSERT_NE(out.find("[retstat=0 status=1]"), std::string::npos) << out;
    const std::string bytes = read_bytes(path);
    ASSERT_EQ(bytes.size(), c.size);
    if (c.size == 10400) { EXPECT_EQ(bytes.substr(0, 400), std::string(400, '\0')); }
    const std::size_t first = c.size == 10400 ? 400 : 0;
    const bool padded = c.size == 12800;
    for (int j = 0; j < 50; ++j)
      for (int i = 0; i < 100; i += 33) {
        // Rows lie 256 bytes apart when padded and 200 otherwise. Column 33 of row 1 is at 256 +
        // 66 = 322 or at 200 + 66 = 266, and its value is 133. Steps of 33 reach both the first
        // column and the last, 99.
        const std::size_t at = first + (padded ? 256u * j : 200u * j) + 2u * i;
        EXPECT_EQ(value_at(bytes, at, 2, true), (j * 100 + i) % 1000) << i << "," << j;
      }
    // What a record has left over is filled with zeros: 56 bytes after a padded row of 200, and
    // 240 after the last value of the unpadded layout.
    if (padded) { EXPECT_EQ(bytes.substr(200, 56), std::string(56, '\0')); }
    if (c.size == 10240) { EXPECT_EQ(bytes.substr(10000), std::string(240, '\0')); }
  }
}

// A file written with its header file is read back at the keyboard from
// the first record the header file gives, whatever the record layout.
TEST(BinaryInput, KeyboardReadBackStartsAtTheFirstRecordWritten) {
  ScratchDir dir;
  const std::string path = dir.file("r.bin");
  const int nx = 10, ny = 4;
  std::vector<float> data(nx * ny);
  // The 40 values run from 1 to 274 without repeating, and none is 0, so neither a wrong start nor
  // the empty records ahead of the data could pass for the image.
  for (std::size_t k = 0; k < data.size(); ++k) data[k] = static_cast<float>(7 * k % 1000 + 1);
  struct Case {
    const char* name;
    std::string layout;  // record length, [pad,] first record
  };
  // A row is 20 bytes, so record 3 starts at byte 41, and the fifth record of 256 bytes starts at
  // byte 1025. The reader has to work this out from the record length and first record in the
  // header file.
  const Case cases[] = {
      {"first record 1", "\n1\n"},
      {"first record 3", "\n3\n"},
      {"unpadded records of 256 bytes from the fifth", "256\nNO\n5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string written = write_binary(path + "\n" + c.layout + "YES\n\n\n", nx, ny, data, 2,
                                             true);
    ASSERT_NE(written.find("[retstat=0 status=1]"), std::string::npos) << written;
    // The reader runs where the answers are piped; it tells what it read.
    const std::string out = with_piped_stdin(path + "\n\n\n\n\n\n", [&] {
      // The empty answers accept the defaults offered. The arrays have exactly the size of the
      // image, so data can be compared whole.
      Current cur(nx, ny);
      cur.file_name = path;
      cur.call(false, true);
      std::printf("[retstat=%d size=%dx%d same=%d]\n", cur.retstat, cur.xnumdat, cur.ynumdat,
                  cur.data == data);
    });
    EXPECT_NE(out.find("[retstat=0 size=10x4 same=1]"), std::string::npos) << out;
  }
}

TEST(BinaryOutput, ScalingRoundingAndByteOrder) {
  ScratchDir dir;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::string path = dir.file("s.bin");
  struct Case {
    const char* name;
    std::vector<float> data;
    int size;
    std::string endian, lower, upper;
    std::vector<std::uint32_t> expected;
  };
  // Two-byte output is unsigned and puts the lower limit, by default the lowest value, at 0: with
  // -10 as the lowest, 10 becomes 20. 2.5 rounds to 3, but 0.49999997 must give 0, although adding
  // 0.5 to it in float arithmetic gives exactly 1. Four-byte output is signed and keeps 0 at 0,
  // with the limit of larger magnitude at 2147483647; half of that, 1073741823.5, is stored as
  // 1073741824. Values beyond the limits are clamped, and NaN becomes 0.
  const std::vector<Case> cases = {
      {"nearest integers", {0, 2.5f, 1000, 999.49f}, 2, "NO", "", "", {0, 3, 1000, 999}},
      {"negative lower limit", {-10, 10, 0, 5}, 2, "YES", "", "", {0, 20, 10, 15}},
      {"4-byte, larger magnitude", {0.5f, 1.0f, -1.0f, 0}, 4, "YES", "-1", "1",
       {1073741824u, 2147483647u, static_cast<std::uint32_t>(-2147483647), 0}},
      {"4-byte little-endian", {0.5f, 0, 0, 0}, 4, "NO", "-1", "1", {1073741824u, 0, 0, 0}},
      {"NaN and values beyond the range", {nan, 1e30f, -1e30f, 0.49999997f}, 2, "NO", "0",
       "65535", {0, 65535, 0, 0}},
      {"4-byte NaN and values beyond the range", {nan, 1e30f, -1e30f, -0.5f}, 4, "YES", "-1", "1",
       {0, 2147483647u, static_cast<std::uint32_t>(-2147483647), static_cast<std::uint32_t>(-1073741824)}},
  };
  for (const Case& c : cases) {
    const std::string out = write_binary(path + "\n\n1\n" + c.endian + "\n" + c.lower + "\n" +
                                             c.upper + "\n",
                                         4, 1, c.data, c.size);
    SCOPED_TRACE(c.name);
    ASSERT_NE(out.find("[retstat=0 status=1]"), std::string::npos) << out;
    const std::string bytes = read_bytes(path);
    // The default record is one row long, so the file is the four values and nothing else.
    ASSERT_EQ(bytes.size(), 4u * c.size);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(value_at(bytes, static_cast<std::size_t>(k * c.size), c.size, c.endian == "YES"),
                c.expected[static_cast<std::size_t>(k)])
          << k;
  }
}

TEST(BinaryOutput, WideRegionsOfFourByteIntegersHaveAWorkingDefault) {
  // 3500 values of 4 bytes are more than one record may hold: the default
  // record takes whole values up to the limit, unpadded.
  ScratchDir dir;
  const std::string path = dir.file("wide.bin");
  std::vector<float> data(3500);
  for (int k = 0; k < 3500; ++k) data[static_cast<std::size_t>(k)] = static_cast<float>(k);
  const std::string out = write_binary(path + "\n\n1\nNO\n0\n3500\n", 3500, 1, data, 4, true);
  ASSERT_NE(out.find("RECORD LENGTH (BYTES) (Range: 4 to 12000) [12000]"), std::string::npos)
      << out;
  ASSERT_NE(out.find("[retstat=0 status=1]"), std::string::npos) << out;
  const std::string bytes = read_bytes(path);
  // The row needs 14000 bytes and a record holds at most 12000, or 3000 whole values. It therefore
  // takes two records, 24000 bytes, of which the last 10000 are zeros.
  ASSERT_EQ(bytes.size(), 24000u);
  // With the limits 0 and 3500, the value 3500 goes to 2147483647. 1750 is half of that,
  // 1073741823.5, and rounds to 1073741824; 875 is a quarter and rounds to 536870912.
  EXPECT_EQ(value_at(bytes, 4 * 1750, 4, false), 1073741824u);
  EXPECT_EQ(value_at(bytes, 4 * 875, 4, false), 536870912u);
  EXPECT_EQ(bytes.substr(14000), std::string(10000, '\0'));
  EXPECT_NE(read_bytes(path + ".info").find("Record length =    12000"), std::string::npos);
}

TEST(BinaryOutput, EscapesAndFailures) {
  ScratchDir dir;
  const std::string path = dir.file("keep.bin");
  write_bytes(path, "old contents");
  const std::vector<float> data = {1, 2, 3, 4};
  // An escape at the range question leaves an existing file alone.
  std::string out = write_binary(path + "\n\n1\nYES\n\\\\\n", 4, 1, data, 2);
  // retstat still has the -9 from write_binary(), and status=0 says that status is no longer good.
  // The old contents survive because the file is not opened for writing until the range has been
  // answered.
  EXPECT_NE(out.find("[retstat=-9 status=0]"), std::string::npos) << out;
  EXPECT_EQ(read_bytes(path), "old contents");
  // Equal limits give no scale.
  out = write_binary(path + "\n\n1\nYES\n4\n4\n", 4, 1, data, 2);
  EXPECT_NE(out.find("WARNING: The scaling range is empty: nothing written"), std::string::npos)
      << out;
  EXPECT_EQ(read_bytes(path), "old contents");
  out = write_binary("/no/such/dir/x.bin\n\n1\nYES\n\n\n", 4, 1, data, 2);
  EXPECT_NE(out.find("WARNING: Output file not written: /no/such/dir/x.bin (no such folder)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[retstat=1 status=1]"), std::string::npos) << out;
  // This device opens but takes no data, hence 2 and not the 1 of a file that cannot be created.
  // status stays good in both cases, so a caller has to look at retstat.
  out = write_binary("/dev/full\n\n1\nYES\n\n\n", 4, 1, data, 2);
  EXPECT_NE(out.find("[retstat=2 status=1]"), std::string::npos) << out;
}

}  // namespace
