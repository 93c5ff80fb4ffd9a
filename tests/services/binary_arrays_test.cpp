/*
 * Tests the reading of 1, 2 and 4-byte integer images into float arrays, the writing of float
 * regions as fixed-length binary records, and the search for a region's minimum and maximum. Files
 * are raw temporary ones, opened on a single shared unit that has to be closed before the written
 * bytes are inspected or the file is opened again. Reader tests compute each expected pixel from a
 * formula in its coordinates, so any region or reversal can be checked without a stored image.
 * Writer tests fill in a structure of default arguments, run it and compare the bytes of the file.
 * Faulty arguments are told apart by their status numbers.
 */
#include "services/binary_arrays.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "services/status.h"
#include "services/text_files.h"
#include "tests/support/capture.h"
#include "tests/support/piped_stdin.h"

namespace fs = std::filesystem;

namespace {

// Every file here is opened on this unit, so only one can be open at a time.
constexpr int unit = 33;

// A temporary file tied to the shared unit. The process number in the name keeps test processes
// running side by side from using the same file.
struct TempFile {
  fs::path path;
  explicit TempFile(const std::string& tag)
      : path(fs::temp_directory_path() /
             ("venso_bin_" + tag + "_" + std::to_string(::getpid()) + ".raw")) {}
  // Closing here also covers a test that an ASSERT ends early; otherwise the unit would stay open
  // for the next test.
  ~TempFile() {
    io_close_unit(unit);
    fs::remove(path);
  }
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before it is opened on the unit.
  void write(const std::vector<unsigned char>& bytes) const {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<unsigned char> bytes() const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // `result` starts at 1, so the 0 must come from the call. ASSERT leaves only this function:
  // after a failed open the failure is recorded, but the calling test goes on.
  void open(const char* mode) const {
    int status = st_good_value;
    int result = 1;
    std::string name = path.string();
    io_open_asciifile(false, mode, unit, name, result, status);
    ASSERT_EQ(result, 0);
  }
};

// Bit pattern of image pixel (x, y), spread over the whole range of the type
// so that signed and unsigned readings differ.
template <typename T>
std::make_unsigned_t<T> pattern(int x, int y) {
  using U = std::make_unsigned_t<T>;
  // The products wrap modulo 2^32 and are combined after the multiplication. For pixel (1, 1) this
  // gives 0x9E37E786.
  const std::uint32_t mixed =
      static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u;
  // Keeps the top bits, which vary most between neighbours: the shift is 24, 16 or 0 for 1, 2 or 4
  // bytes. Pixel (1, 1) becomes 0x9E for one byte, read as 158 unsigned or -98 signed, and 0x9E37
  // for two, read as 40503 or -25033.
  return static_cast<U>(mixed >> (32 - 8 * sizeof(T)));
}

// The value a reader must give for a pixel.
template <typename T>
float expected_value(int x, int y, bool signed_values) {
  // Not every four-byte pattern fits a float exactly, so the reader has to round to the same float
  // as this cast.
  const auto bits = pattern<T>(x, y);
  return signed_values ? static_cast<float>(static_cast<T>(bits)) : static_cast<float>(bits);
}

// A file of `header` bytes, then the xnum x ynum image in the given order.
template <typename T>
std::vector<unsigned char> image_file(int xnum, int ynum, int header, bool big_endian) {
  // The filler makes a wrong start byte visible, as header bytes would then be read as pixels.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(header), 0xEE);
  for (int y = 1; y <= ynum; ++y)
    for (int x = 1; x <= xnum; ++x) {
      const auto bits = pattern<T>(x, y);
      for (std::size_t b = 0; b < sizeof(T); ++b) {
        // For two bytes the shifts are 8 then 0 in big-endian order, and 0 then 8 in little-endian
        // order.
        const std::size_t shift = 8 * (big_endian ? sizeof(T) - 1 - b : b);
        bytes.push_back(static_cast<unsigned char>(bits >> shift));
      }
    }
  return bytes;
}

// Picks the reader by the size of T at compile time; `if constexpr` is needed because the buffer
// pointer fits only one of the three functions. The one-byte reader has no byte order to swap, so
// `swap` is ignored there. Binning in Y is fixed at 1, and the buffer size is given in values,
// while the record length is in bytes.
template <typename T>
void call_reader(bool swap, bool signed_values, bool xr, bool yr, int xnum, int ynum, int xs,
                 int ys, int xe, int ye, int record_length, std::int64_t start_byte,
                 std::vector<T>& buffer, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                 std::vector<float>& data, int& status, int x_binning = 1) {
  const int n = static_cast<int>(buffer.size());
  if constexpr (sizeof(T) == 1)
    io_inp_2dbyte(unit, signed_values, xr, yr, xnum, ynum, xs, ys, xe, ye, x_binning, 1,
                  record_length, start_byte, n, buffer.data(), xmaxdat, ymaxdat, xnumdat, ynumdat,
                  data.data(), status);
  else if constexpr (sizeof(T) == 2)
    io_inp_2di2(unit, swap, signed_values, xr, yr, xnum, ynum, xs, ys, xe, ye, x_binning, 1,
                record_length, start_byte, n, buffer.data(), xmaxdat, ymaxdat, xnumdat, ynumdat,
                data.data(), status);
  else
    io_inp_2di4(unit, swap, signed_values, xr, yr, xnum, ynum, xs, ys, xe, ye, x_binning, 1,
                record_length, start_byte, n, buffer.data(), xmaxdat, ymaxdat, xnumdat, ynumdat,
                data.data(), status);
}

// A region to read, with coordinates counted from 1 on the image after any reversal, and the size
// of the array that receives it.
struct RegionCase {
  const char* name;
  int xs, ys, xe, ye;
  bool xr, yr;
  int xmaxdat, ymaxdat;
  int buffer_values;  // the record holds `size` x this
};

template <typename T>
void check_reader() {
  constexpr int xnum = 7, ynum = 5, header = 16;
  // The record sizes are chosen against the row length of 7. Records of 3 values, for instance,
  // make rows begin in the middle of a record and continue into the next ones, while 9 values hold
  // more than one row.
  const RegionCase cases[] = {
      {"whole image", 1, 1, xnum, ynum, false, false, 8, 6, 7},
      {"inner region", 2, 2, 5, 4, false, false, 8, 6, 3},
      {"X reversed", 2, 1, 4, 2, true, false, 8, 6, 4},
      {"Y reversed", 1, 3, 7, 5, false, true, 8, 6, 5},
      {"both reversed", 3, 2, 6, 5, true, true, 8, 6, 2},
      {"last row only", 1, ynum, xnum, ynum, false, false, 8, 6, 1},
      {"array smaller than the region", 1, 1, xnum, ynum, false, false, 4, 3, 9},
      {"one-value records", 2, 2, 6, 5, true, false, 8, 6, 1},
  };
  for (const bool big_endian : {false, true}) {
    // Declared inside the loop so that the unit is closed and the file removed before the other
    // byte order is written under the same name.
    TempFile file("reader");
    file.write(image_file<T>(xnum, ynum, header, big_endian));
    file.open("READ");
    for (const bool signed_values : {false, true}) {
      for (const RegionCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (big_endian ? ", big-endian" : ", little-endian") +
                     (signed_values ? ", signed" : ", unsigned"));
        int status = st_good_value;
        std::vector<T> buffer(static_cast<std::size_t>(c.buffer_values));
        // No integer pixel can give -0.25, so an element still holding it was not written.
        std::vector<float> data(static_cast<std::size_t>(c.xmaxdat * c.ymaxdat), -0.25f);
        int xnumdat = -1, ynumdat = -1;
        // Start bytes are counted from 1, so the image after 16 header bytes starts at byte 17.
        // The swap flag is set for big-endian files, which expects a little-endian machine.
        call_reader<T>(big_endian, signed_values, c.xr, c.yr, xnum, ynum, c.xs, c.ys, c.xe, c.ye,
                       static_cast<int>(sizeof(T)) * c.buffer_values, header + 1, buffer, c.xmaxdat,
                       c.ymaxdat, xnumdat, ynumdat, data, status);
        ASSERT_EQ(status, st_good_value);
        const int nx = c.xe - c.xs + 1, ny = c.ye - c.ys + 1;
        // The size returned is cut to the array: a 7 x 5 region read into a 4 x 3 array gives 4
        // and 3.
        EXPECT_EQ(xnumdat, std::min(c.xmaxdat, nx));
        EXPECT_EQ(ynumdat, std::min(c.ymaxdat, ny));
        for (int j = 1; j <= c.ymaxdat; ++j)
          for (int i = 1; i <= c.xmaxdat; ++i) {
            // Reversal flips the file image; the region is then taken from it.
            const int fx = c.xr ? xnum + 1 - (c.xs + i - 1) : c.xs + i - 1;
            // With Y reversed and ys = 3 of 5 rows, j = 1, 2, 3 take file rows 3, 2, 1. With X
            // reversed and xs = 2 of 7 columns, i = 1, 2, 3 take file columns 6, 5, 4.
            const int fy = c.yr ? ynum + 1 - (c.ys + j - 1) : c.ys + j - 1;
            // Rows are xmaxdat apart, not nx, so a region narrower than the array leaves a gap at
            // the end of each row.
            const float got = data[static_cast<std::size_t>((j - 1) * c.xmaxdat + i - 1)];
            if (i <= nx && j <= ny)
              ASSERT_EQ(got, expected_value<T>(fx, fy, signed_values)) << i << "," << j;
            else
              ASSERT_EQ(got, -0.25f) << "outside the region " << i << "," << j;
          }
      }
    }
  }
}

// The signed type only sets the width of the buffer elements; each width is read both as signed
// and as unsigned.
TEST(BinaryArrays, ReadsOneByteIntegers) { check_reader<std::int8_t>(); }
TEST(BinaryArrays, ReadsTwoByteIntegers) { check_reader<std::int16_t>(); }
TEST(BinaryArrays, ReadsFourByteIntegers) { check_reader<std::int32_t>(); }

// The byte 200 is above 127, so it reads as 200 unsigned and as 200 - 256 = -56 signed.
TEST(BinaryArrays, SignOfOneByteValues) {
  TempFile file("sign");
  file.write({200});
  file.open("READ");
  for (const bool signed_values : {false, true}) {
    int status = st_good_value;
    std::vector<std::int8_t> buffer(1);
    std::vector<float> data(1);
    int xnumdat = 0, ynumdat = 0;
    call_reader<std::int8_t>(false, signed_values, false, false, 1, 1, 1, 1, 1, 1, 1, 1, buffer, 1,
                             1, xnumdat, ynumdat, data, status);
    EXPECT_EQ(data[0], signed_values ? -56.0f : 200.0f);
  }
}

// The 4 x 3 image of two-byte values takes 24 bytes. Without the last 3, row 3 has 5 of its 8
// bytes, so row 2 can be read and row 3 cannot.
TEST(BinaryArrays, ShortFileIsReported) {
  TempFile file("short");
  std::vector<unsigned char> bytes = image_file<std::int16_t>(4, 3, 0, false);
  bytes.erase(bytes.end() - 3, bytes.end());  // the last row cut short
  file.write(bytes);
  file.open("READ");
  int status = st_good_value;
  std::vector<std::int16_t> buffer(4);
  std::vector<float> data(12);
  int xnumdat = -1, ynumdat = -1;
  call_reader<std::int16_t>(false, true, false, false, 4, 3, 1, 2, 4, 3, 8, 1, buffer, 4, 3,
                            xnumdat, ynumdat, data, status);
  EXPECT_EQ(status, 11001);
  EXPECT_EQ(xnumdat, -1) << "the defined size is left as it was";
}

TEST(BinaryArrays, UnopenedUnitIsAReadFailure) {
  // Closed explicitly, so the result does not depend on what ran before. The status differs from
  // the 11001 of a file that ends too soon.
  io_close_unit(unit);
  int status = st_good_value;
  std::vector<std::int16_t> buffer(4);
  std::vector<float> data(4);
  int xnumdat = 0, ynumdat = 0;
  call_reader<std::int16_t>(false, true, false, false, 2, 2, 1, 1, 2, 2, 8, 1, buffer, 2, 2,
                            xnumdat, ynumdat, data, status);
  EXPECT_EQ(status, 11011);
}

// Each row spoils one argument of a valid call on a 4 x 4 image with records of 8 bytes, or four
// values. An X size of 0 also puts xe beyond the image, but 110017 must be reported, so the size
// is checked before the region. The buffer of 3 values holds 6 bytes and cannot take a record.
TEST(BinaryArrays, ReaderArgumentFaults) {
  const struct {
    const char* name;
    int xnum, ynum, xs, ys, xe, ye, record_length;
    std::int64_t start_byte;
    int buffer_values, xmaxdat, ymaxdat, x_binning;
    int expected;
  } cases[] = {
      {"X dimension", 4, 4, 1, 1, 4, 4, 8, 1, 4, 0, 4, 1, 110001},
      {"Y dimension", 4, 4, 1, 1, 4, 4, 8, 1, 4, 4, 0, 1, 110002},
      {"X size", 0, 4, 1, 1, 4, 4, 8, 1, 4, 4, 4, 1, 110017},
      {"Y start", 4, 4, 1, 0, 4, 4, 8, 1, 4, 4, 4, 1, 110018},
      {"X end beyond the image", 4, 4, 1, 1, 5, 4, 8, 1, 4, 4, 4, 1, 110005},
      {"Y out of order", 4, 4, 1, 3, 4, 2, 8, 1, 4, 4, 4, 1, 110006},
      {"record length", 4, 4, 1, 1, 4, 4, 0, 1, 4, 4, 4, 1, 110017},
      {"start byte", 4, 4, 1, 1, 4, 4, 8, 0, 4, 4, 4, 1, 110017},
      {"buffer smaller than a record", 4, 4, 1, 1, 4, 4, 8, 1, 3, 4, 4, 1, 110013},
      {"binning", 4, 4, 1, 1, 4, 4, 8, 1, 4, 4, 4, 2, 9999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    std::vector<std::int16_t> buffer(static_cast<std::size_t>(c.buffer_values));
    std::vector<float> data(16, 1.0f);
    int xnumdat = 0, ynumdat = 0;
    // No file is opened for these calls, so the argument faults must be found before the unit is
    // used. The captured messages are dropped, as only the status is compared.
    capture_stdout([&] {
      call_reader<std::int16_t>(false, true, false, false, c.xnum, c.ynum, c.xs, c.ys, c.xe, c.ye,
                                c.record_length, c.start_byte, buffer, c.xmaxdat, c.ymaxdat,
                                xnumdat, ynumdat, data, status, c.x_binning);
    });
    EXPECT_EQ(status, c.expected);
  }
}

// Writer options with their defaults.
struct WriteCall {
  // Stored by rows that are xmaxdat apart; it must hold xmaxdat * ymaxdat values.
  std::vector<float> data;
  int xmaxdat = 1, ymaxdat = 1;
  int xs = 1, ys = 1, xe = 1, ye = 1;
  // In bytes: the default record of 8 holds four two-byte values.
  int record_length = 8;
  const char* type = "I";
  int num_bytes = 2;
  bool big_endian = false, line_records = false, by_columns = false, rows_reversed = false;
  // Goes in as the first record to write and comes back as the next free one.
  std::int64_t record_number = 1;
  // Two-byte values are cut to these limits without scaling. For one and four bytes the limits set
  // the scale.
  float lower = 0.0f, upper = 65535.0f;
  // Starts at -1, so a 0 or 1 found later was set by the writer.
  int write_failed = -1;
  int status = st_good_value;

  // With `ask` the writer prompts for the limits and passes the answers back through `lower` and
  // `upper`.
  void run(bool ask = false) {
    io_uwrite_rarray(ask, unit, xmaxdat, ymaxdat, xs, ys, xe, ye, data.data(), record_length, type,
                     num_bytes, big_endian, line_records, by_columns, rows_reversed, record_number,
                     lower, upper, write_failed, status);
  }
};

// Values of a written file in the machine's order.
template <typename T>
std::vector<T> values_of(const std::vector<unsigned char>& bytes) {
  // The division drops bytes left over at the end that do not make a whole value.
  std::vector<T> v(bytes.size() / sizeof(T));
  std::memcpy(v.data(), bytes.data(), v.size() * sizeof(T));
  return v;
}

// 70000 is cut to 65535 and -3 to 0, while 2.5 goes up to 3, so halves are not rounded to the even
// number. The four values fill record 1 exactly and the record number moves on to 2.
TEST(BinaryArrays, WriterRoundsAndLimitsTwoByteValues) {
  TempFile file("w2");
  file.open("WRITE");
  WriteCall w;
  w.data = {70000.0f, 2.5f, -3.0f, 1234.49f};
  w.xmaxdat = 4;
  w.xe = 4;
  w.run();
  ASSERT_EQ(w.status, st_good_value);
  EXPECT_EQ(w.write_failed, 0);
  EXPECT_EQ(w.record_number, 2);
  io_close_unit(unit);
  EXPECT_EQ(values_of<std::uint16_t>(file.bytes()),
            (std::vector<std::uint16_t>{65535, 3, 0, 1234}));
}

// The scale takes the larger magnitude of the limits, 10, to 2147483647 and keeps zero at zero. So
// 5 becomes 1073741823.5, rounded to 1073741824, and -10 becomes -2147483647. The value 3.0e9 is
// not cut to the upper limit of 5, which would give 1073741824, but to the end of the integer
// range. NaN is written as 0.
TEST(BinaryArrays, WriterScalesFourByteValues) {
  TempFile file("w4");
  file.open("WRITE");
  WriteCall w;
  w.data = {5.0f, -10.0f, 3.0e9f, std::numeric_limits<float>::quiet_NaN()};
  w.xmaxdat = 4;
  w.xe = 4;
  w.num_bytes = 4;
  w.record_length = 16;
  w.lower = -10.0f;
  w.upper = 5.0f;
  w.run();
  ASSERT_EQ(w.status, st_good_value);
  io_close_unit(unit);
  EXPECT_EQ(values_of<std::int32_t>(file.bytes()),
            (std::vector<std::int32_t>{1073741824, -2147483647, 2147483647, 0}));
}

// The limits 10 and 20 are spread over 0 to 255: 15 lies halfway at 127.5 and is rounded to 128,
// and 0 lies below the range and becomes 0.
TEST(BinaryArrays, WriterScalesOneByteValues) {
  TempFile file("w1");
  file.open("WRITE");
  WriteCall w;
  w.data = {10.0f, 20.0f, 15.0f, 0.0f};
  w.xmaxdat = 4;
  w.xe = 4;
  w.num_bytes = 1;
  w.record_length = 4;
  w.lower = 10.0f;
  w.upper = 20.0f;
  w.run();
  io_close_unit(unit);
  EXPECT_EQ(file.bytes(), (std::vector<unsigned char>{0, 255, 128, 0}));
}

TEST(BinaryArrays, WriterRecordsAndOrder) {
  // A 3 x 2 region: values 1..6 by rows.
  const std::vector<float> region = {1, 2, 3, 4, 5, 6};
  // A record holds four values here. The six values sent as a stream need two records, so the next
  // one is 3. With a record per column, three columns of two values take three records with two
  // fillers each, and the next one is 4.
  const struct {
    const char* name;
    bool line_records, by_columns, rows_reversed;
    std::int64_t next_record;
    std::vector<std::uint16_t> expected;
  } cases[] = {
      {"a stream cut into records, the last filled with zeros",
       false,
       false,
       false,
       3,
       {1, 2, 3, 4, 5, 6, 0, 0}},
      {"one record per row, filled with the lower limit",
       true,
       false,
       false,
       3,
       {1, 2, 3, 0, 4, 5, 6, 0}},
      {"rows reversed", false, false, true, 3, {4, 5, 6, 1, 2, 3, 0, 0}},
      {"by columns", false, true, false, 3, {1, 4, 2, 5, 3, 6, 0, 0}},
      {"by columns ignores row reversal", false, true, true, 3, {1, 4, 2, 5, 3, 6, 0, 0}},
      {"one record per column", true, true, false, 4, {1, 4, 0, 0, 2, 5, 0, 0, 3, 6, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file("order");
    file.open("WRITE");
    WriteCall w;
    w.data = region;
    w.xmaxdat = 3;
    w.ymaxdat = 2;
    w.xe = 3;
    w.ye = 2;
    w.line_records = c.line_records;
    w.by_columns = c.by_columns;
    w.rows_reversed = c.rows_reversed;
    w.run();
    ASSERT_EQ(w.status, st_good_value);
    EXPECT_EQ(w.record_number, c.next_record);
    io_close_unit(unit);
    EXPECT_EQ(values_of<std::uint16_t>(file.bytes()), c.expected);
  }
}

// A row of six values meets a record that holds four. In line mode the row keeps to its one
// record, so 5 and 6 are not carried into a second.
TEST(BinaryArrays, WriterLineRecordsCutLongLines) {
  TempFile file("cut");
  file.open("WRITE");
  WriteCall w;
  w.data = {1, 2, 3, 4, 5, 6};
  w.xmaxdat = 6;
  w.xe = 6;
  w.line_records = true;
  w.run();
  io_close_unit(unit);
  EXPECT_EQ(values_of<std::uint16_t>(file.bytes()), (std::vector<std::uint16_t>{1, 2, 3, 4}));
}

// 258 is 0x0102, so its big-endian bytes are 1 and 2. The second call uses another record length
// on the same unit: the position follows from that call's own length, so record 2 of 4 bytes
// starts at byte 5 and the file grows to 8 bytes. The lower-case type letter has to be accepted
// too.
TEST(BinaryArrays, WriterByteOrderAndReals) {
  TempFile file("order");
  file.open("WRITE");
  WriteCall w;
  w.data = {258.0f};
  w.record_length = 2;
  w.big_endian = true;
  w.run();
  WriteCall r;
  r.data = {1.5f};
  r.type = "r";
  r.num_bytes = 4;
  r.record_length = 4;
  r.record_number = 2;
  r.run();
  io_close_unit(unit);
  const std::vector<unsigned char> bytes = file.bytes();
  ASSERT_EQ(bytes.size(), 8u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 2) << "big-endian 258";
  float real = 0.0f;
  std::memcpy(&real, bytes.data() + 4, 4);
  EXPECT_EQ(real, 1.5f) << "record 2 of 4 bytes lies at byte 5";
}

TEST(BinaryArrays, WriteThenReadRoundTrip) {
  TempFile file("trip");
  file.open("WRITE");
  constexpr int nx = 9, ny = 4;
  WriteCall w;
  // The largest value is 35 * 1811 = 63385. Values from i = 19 on exceed 32767, so the file must
  // be read back as unsigned.
  for (int i = 0; i < nx * ny; ++i) w.data.push_back(static_cast<float>(i * 1811 % 65536));
  w.xmaxdat = nx;
  w.ymaxdat = ny;
  w.xe = nx;
  w.ye = ny;
  // Records of 5 values do not match rows of 9, so rows cross record borders. The 36 values take
  // eight records, the last with one value and four fillers.
  w.record_length = 10;
  w.big_endian = true;
  w.run();
  ASSERT_EQ(w.status, st_good_value);
  io_close_unit(unit);
  file.open("READ");
  int status = st_good_value;
  std::vector<std::int16_t> buffer(5);
  std::vector<float> data(nx * ny);
  int xnumdat = 0, ynumdat = 0;
  call_reader<std::int16_t>(true, false, false, false, nx, ny, 1, 1, nx, ny, 10, 1, buffer, nx, ny,
                            xnumdat, ynumdat, data, status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(data, w.data);
}

// Each row spoils one argument and names the status and the message line expected for it. The file
// is then checked to be empty, so a fault has to be found before the first record goes out.
TEST(BinaryArrays, WriterArgumentFaults) {
  const struct {
    const char* name;
    int record_length;
    const char* type;
    int num_bytes;
    float lower, upper;
    int expected;
    const char* line;
  } cases[] = {
      {"record length 0", 0, "I", 2, 0, 1, 10017, "record_length =      0"},
      {"record length beyond 12000", 12001, "I", 2, 0, 1, 10009, ""},
      {"record shorter than a value", 2, "R", 4, 0, 1, 10017, "record_length =      2"},
      {"data type", 8, "X", 2, 0, 1, 10033, ""},
      {"number of bytes", 8, "I", 3, 0, 1, 10017,
       "ERROR: Unsupported data type: num_bytes =      3"},
      {"equal limits", 8, "I", 2, 7, 7, 10013, "ERROR: The limits"},
      {"zero limits for 4 bytes", 8, "I", 4, 0, 0, 10013, "ERROR: The limits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file("fault");
    file.open("WRITE");
    WriteCall w;
    w.data = {1.0f};
    w.record_length = c.record_length;
    w.type = c.type;
    w.num_bytes = c.num_bytes;
    w.lower = c.lower;
    w.upper = c.upper;
    const std::string out = capture_stdout([&] { w.run(); });
    EXPECT_EQ(w.status, c.expected);
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    io_close_unit(unit);
    EXPECT_TRUE(file.bytes().empty()) << "nothing written";
  }
  // xe = 2 lies beyond an array one value wide. The unit is closed by now, so the region must be
  // checked before the unit is used.
  WriteCall region;
  region.data = {1.0f};
  region.xe = 2;
  region.run();
  EXPECT_EQ(region.status, 10005);
}

// On Linux /dev/full can be opened, but writing to it fails for lack of space. The failure is
// reported through `write_failed` while the status stays good, so a caller has to look at both. It
// must be known when the call returns, not only when the unit is closed.
TEST(BinaryArrays, WriterReportsAFullDevice) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  int status = st_good_value;
  int result = 1;
  std::string name = "/dev/full";
  io_open_asciifile(false, "WRITE", unit, name, result, status);
  ASSERT_EQ(result, 0);
  WriteCall w;
  w.data = {1.0f};
  const std::string out = capture_stdout([&] { w.run(); });
  io_close_unit(unit);
  EXPECT_EQ(w.status, st_good_value);
  EXPECT_EQ(w.write_failed, 1);
  EXPECT_NE(out.find("ERROR: Failed to output binary data to a file. May be the file system,"),
            std::string::npos);
}

TEST(BinaryArrays, WriterAsksForTheLimits) {
  const fs::path path =
      fs::temp_directory_path() / ("venso_bin_ask_" + std::to_string(::getpid()) + ".raw");
  // The two empty answers accept the defaults offered for the lower and upper limit, which are the
  // minimum and maximum of the data.
  const std::string out = with_piped_stdin("\n\n", [&] {
    int status = st_good_value;
    st_def_system(status);
    int result = 1;
    std::string name = path.string();
    io_open_asciifile(false, "WRITE", unit, name, result, status);
    WriteCall w;
    w.data = {-4.0f, 6.0f};
    w.xmaxdat = 2;
    w.xe = 2;
    w.num_bytes = 1;
    w.record_length = 2;
    w.run(true);
    io_close_unit(unit);
    // The limits are printed so that they can be checked in the captured output. They started as 0
    // and 65535, so -4 and 6 show that the writer passed its defaults back. With them the two
    // values become the bytes 0 and 255.
    std::printf("[lower=%g upper=%g status=%d]\n", static_cast<double>(w.lower),
                static_cast<double>(w.upper), w.status == st_good_value ? 0 : w.status);
  });
  EXPECT_NE(out.find("INFO: Data minimum value =             -4"), std::string::npos) << out;
  EXPECT_NE(out.find("INFO: Data maximum value =              6"), std::string::npos) << out;
  EXPECT_NE(out.find("LOWER LIMIT OF RANGE"), std::string::npos);
  EXPECT_NE(out.find("[lower=-4 upper=6 status=0]"), std::string::npos) << out;
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes, (std::vector<unsigned char>{0, 255}));
  fs::remove(path);
}

// The rows are 9, 1, 7, then 3, -2, 8, then NaN, 4, 0. The first region covers columns and rows 2
// to 3, so the 9 outside it must not count. The second is the last row, where NaN comes first and
// must not become the starting value. The third ends at row 4 of 3 and is refused.
TEST(BinaryArrays, MinimumAndMaximum) {
  const std::vector<float> data = {9, 1, 7, 3, -2, 8, std::nanf(""), 4, 0};
  int status = st_good_value;
  float low = 0, high = 0;
  io_rminmax(3, 3, data.data(), 2, 2, 3, 3, low, high, status);
  EXPECT_EQ(low, -2.0f);
  EXPECT_EQ(high, 8.0f);
  io_rminmax(3, 3, data.data(), 1, 3, 3, 3, low, high, status);
  EXPECT_EQ(low, 0.0f) << "NaN is passed over";
  EXPECT_EQ(high, 4.0f);
  io_rminmax(3, 3, data.data(), 1, 1, 3, 4, low, high, status);
  EXPECT_EQ(status, 10006);
}

}  // namespace
