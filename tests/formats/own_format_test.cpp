/*
 * Tests that write images in a format of 512-byte records, read them back and check the bytes and
 * messages on the way. An Image holds the arrays and descriptive values: pattern() fills one,
 * write() stores a rectangle of it, and read() brings a file into another Image. Files to read
 * come either from the codec itself or from big_endian_file(), which builds one out of fixture
 * records, so the reader also meets bytes the writer did not make. Outcomes arrive in two values,
 * retstat and status, and several failures change retstat while status stays good.
 */
#include "formats/codecs/own_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/fff_records.h"
#include "services/settings_store.h"
#include "tests/support/capture.h"

namespace {

// The current data a test writes and reads back.
struct Image {
  // xmaxdat and ymaxdat are the allocated size, while xnumdat and ynumdat count the columns and
  // rows in use, which a read sets. A 10 by 5 image in a 16 by 8 Image uses the first 10 values of
  // the first 5 rows, and the row stride stays 16.
  int xmaxdat, ymaxdat;
  std::vector<float> x_axis, y_axis, data, variances;
  std::string title = "Title", xlabel = "X", ylabel = "Y", zlabel = "Z";
  float x_pixel = 0.0f, y_pixel = 0.0f, overload = 0.0f;
  int xnumdat = 0, ynumdat = 0;

  Image(int xm, int ym)
      : xmaxdat(xm), ymaxdat(ym), x_axis(xm, -9.0f), y_axis(ym, -9.0f),
        data(static_cast<std::size_t>(xm) * ym, -9.0f),
        variances(static_cast<std::size_t>(xm) * ym, -9.0f) {}
  // Coordinates count from 1 and x runs fastest. With xmaxdat 30, at(data, 11, 5) is element 4 *
  // 30 + 10 = 130. The index is not checked, so x must lie in 1..xmaxdat and y in 1..ymaxdat.
  float& at(std::vector<float>& a, int x, int y) {
    return a[static_cast<std::size_t>(y - 1) * xmaxdat + (x - 1)];
  }
};

// Data changes by 0.25 along x and by 3 down y, amounts a float holds exactly. Pixel (11, 5) gets
// 2.75 - 15 = -12.25 and the variance 511. Up to 100 columns, no two pixels share a variance.
Image pattern(int xm, int ym) {
  Image im(xm, ym);
  for (int y = 1; y <= ym; ++y)
    for (int x = 1; x <= xm; ++x) {
      im.at(im.data, x, y) = x * 0.25f - y * 3.0f;
      im.at(im.variances, x, y) = x + 100.0f * y;
    }
  // The axis vectors are indexed from 0, unlike at(). Index for index they differ from the pixel
  // centres 0.5, 1.5 and so on that the reader makes up, so a test can tell stored axes from
  // default ones.
  for (int x = 0; x < xm; ++x) im.x_axis[static_cast<std::size_t>(x)] = 10.0f + x * 0.1f;
  for (int y = 0; y < ym; ++y) im.y_axis[static_cast<std::size_t>(y)] = -5.0f - y;
  im.title = "A round trip";
  im.xlabel = "2-theta (degrees)";
  im.ylabel = "Azimuth";
  im.zlabel = "Counts";
  im.x_pixel = 7.9e-5f;
  im.y_pixel = 8.1e-5f;
  return im;
}

// variances works both ways: on entry it decides whether the view gets a buffer or a null pointer,
// and on return it tells whether the view still has one. The arrays are filled in place through
// the view's pointers, but the counts and texts must be copied back after the call.
void read(const std::string& path, Image& in, bool& variances, int& retstat, int& status) {
  FioImageView view{in.xmaxdat,       in.ymaxdat,     in.x_axis.data(),
                    in.y_axis.data(), in.data.data(), variances ? in.variances.data() : nullptr,
                    in.xnumdat,       in.ynumdat,     in.title,
                    in.xlabel,        in.ylabel,      in.zlabel};
  fio_read_venso_file(path, view, retstat, in.x_pixel, in.y_pixel, in.overload, status);
  variances = view.variances != nullptr;
  in.xnumdat = view.xnumdat;
  in.ynumdat = view.ynumdat;
  in.title = view.title;
  in.xlabel = view.xlabel;
  in.ylabel = view.ylabel;
  in.zlabel = view.zlabel;
}

// The region is 1-based and inclusive: 11, 5, 20, 9 stores 10 columns and 5 rows. The variance
// array is handed over in either case, and the flag decides whether it is stored.
void write(const std::string& path, Image& out, int xs, int ys, int xe, int ye, bool variances,
           int& retstat, int& status) {
  fio_write_venso_file(path, out.xmaxdat, out.ymaxdat, xs, ys, xe, ye, out.x_axis.data(),
                       out.y_axis.data(), out.data.data(), out.variances.data(), out.title,
                       out.xlabel, out.ylabel, out.zlabel, variances, out.x_pixel, out.y_pixel,
                       retstat, status);
}

// The region starts inside the image and the two Images differ in width, 30 against 16, so a wrong
// offset or stride would move the values. File pixel (1, 1) must be image pixel (11, 5), hence x +
// 10 and y + 4.
TEST(OwnFormat, RoundTripOfARegionWithEverythingItCarries) {
  ScratchDir dir;
  int status = good_status();
  Image out = pattern(30, 12);
  int retstat = -1;
  write(dir.file("r.vso"), out, 11, 5, 20, 9, true, retstat, status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_EQ(retstat, 0);

  Image in(16, 8);
  bool variances = true;
  read(dir.file("r.vso"), in, variances, retstat, status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(retstat, 0);
  EXPECT_TRUE(variances);
  EXPECT_EQ(in.xnumdat, 10);
  EXPECT_EQ(in.ynumdat, 5);
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 10; ++x) {
      ASSERT_EQ(in.at(in.data, x, y), out.at(out.data, x + 10, y + 4)) << x << "," << y;
      ASSERT_EQ(in.at(in.variances, x, y), out.at(out.variances, x + 10, y + 4));
    }
  for (int x = 0; x < 10; ++x) EXPECT_EQ(in.x_axis[x], out.x_axis[x + 10]);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(in.y_axis[y], out.y_axis[y + 4]);
  EXPECT_EQ(in.title, out.title);
  EXPECT_EQ(in.xlabel, out.xlabel);
  EXPECT_EQ(in.ylabel, out.ylabel);
  EXPECT_EQ(in.zlabel, out.zlabel);
  EXPECT_EQ(in.x_pixel, out.x_pixel);
  EXPECT_EQ(in.y_pixel, out.y_pixel);
}

TEST(OwnFormat, TheFirstRecordsAndTheRecordCountOfAWrittenFile) {
  ScratchDir dir;
  int status = good_status();
  Image out = pattern(100, 100);
  int retstat = -1;
  write(dir.file("a.vso"), out, 1, 1, 100, 100, false, retstat, status);
  const std::string bytes = read_bytes(dir.file("a.vso"));
  // A 100 by 100 float array is 40000 bytes, which needs 79 records, plus one that introduces the
  // item: 80. The two axes take 2 records each and the 11 short items one each, so 80 + 4 + 11 =
  // 95.
  EXPECT_EQ(bytes.size(), 95u * 512);
  // The eight digits after the s are the text length in hexadecimal: the 15 characters of VENSO
  // Data File give 0000000f.
  EXPECT_EQ(bytes.substr(0, 512),
            fixture_record("\\$FFF_START:00000000s0000000fVENSO Data File"));
  // The writer uses the machine's own byte order and names it in the second record, so the
  // expected text depends on where the test runs.
  const bool big = std::endian::native == std::endian::big;
  EXPECT_EQ(bytes.substr(512, 512),
            fixture_record(big ? "\\$BIG_ENDIAN:00000000s00000004TRUE"
                               : "\\$BIG_ENDIAN:00000000s00000005FALSE"));
  EXPECT_EQ(bytes.substr(2 * 512, 512), fixture_string_item("header", "VENSO file"));
  EXPECT_EQ(bytes.substr(94 * 512, 512), fixture_string_item("$FFF_END", "End of image data"));
  write(dir.file("v.vso"), out, 1, 1, 100, 100, true, retstat, status);
  // Variances add a second array as large as the data, another 80 records.
  EXPECT_EQ(read_bytes(dir.file("v.vso")).size(), 175u * 512);
}

TEST(OwnFormat, OverloadValueComesFromTheSettingsKey) {
  ScratchDir dir;
  int status = good_status();
  Image out = pattern(4, 3);
  int retstat = 0, result = 0;
  write(dir.file("o.vso"), out, 1, 1, 4, 3, false, retstat, status);
  EXPECT_NE(read_bytes(dir.file("o.vso")).find("\\overload_value:00000000s000000061.7e38"),
            std::string::npos);
  // The value is passed with its length, 7 characters. It becomes the overload_value text of the
  // next file written, and 65535.5 is exact in a float, so the value read back can be compared
  // with equality.
  io_set_keyvalue("#OVERLOAD_VALUE", 7, "65535.5", result, status);
  write(dir.file("o.vso"), out, 1, 1, 4, 3, false, retstat, status);
  Image in(4, 3);
  bool variances = false;
  read(dir.file("o.vso"), in, variances, retstat, status);
  EXPECT_EQ(in.overload, 65535.5f);
  // The settings outlive this test, so the value expected at its start is put back. The checks
  // above are EXPECTs, which do not return early, so this line is reached even when one fails.
  io_set_keyvalue("#OVERLOAD_VALUE", 6, "1.7e38", result, status);
}

// A file as the big-endian machines write it, built here record by record.
std::string big_endian_file(bool with_optional_items) {
  // Neither variant has an item for the y or z label, which lets a test check that a label absent
  // from the file is left alone.
  std::string f = fixture_string_item("$FFF_START", "VENSO Data File") +
                  fixture_string_item("$BIG_ENDIAN", "TRUE") +
                  fixture_string_item("header", "VENSO file") +
                  fixture_string_item("title", "Big endian") +
                  fixture_string_item("x_axis_label", "Columns");
  if (with_optional_items)
    f += fixture_real_item("x_pixel_size", 5.0e-5f) + fixture_real_item("y_pixel_size", 6.0e-5f) +
         fixture_string_item("overload_value", "1.7e38");
  // The last argument asks for big-endian bytes, to match the TRUE of the $BIG_ENDIAN item. Values
  // run along x first, so the fourth one, 0.004, is pixel (1, 2).
  f += fixture_rarray_item("data_array", 3, 2, {1.0f, -2.0f, 3.5f, 4.0e-3f, 5.0f, 6.0e20f},
                           true);
  if (with_optional_items) {
    f += fixture_rarray_item("x_axis", 3, 1, {0.1f, 0.2f, 0.3f}, true);
    f += fixture_rarray_item("y_axis", 2, 1, {7.0f, 8.0f}, true);
    f += fixture_rarray_item("variances_array", 3, 2, {1, 2, 3, 4, 5, 6}, true);
  }
  return f + fixture_string_item("$FFF_END", "End of image data");
}

TEST(OwnFormat, BigEndianFilesReadTheSame) {
  ScratchDir dir;
  int status = good_status();
  write_bytes(dir.file("be.vso"), big_endian_file(true));
  // With 5 columns here against 3 in the file, the file's fourth value must land at index 5, the
  // start of the second row.
  Image in(5, 5);
  bool variances = true;
  int retstat = -1;
  read(dir.file("be.vso"), in, variances, retstat, status);
  ASSERT_EQ(retstat, 0);
  EXPECT_TRUE(variances);
  EXPECT_EQ(in.xnumdat, 3);
  EXPECT_EQ(in.ynumdat, 2);
  EXPECT_EQ(in.at(in.data, 1, 1), 1.0f);
  EXPECT_EQ(in.at(in.data, 2, 1), -2.0f);
  EXPECT_EQ(in.at(in.data, 1, 2), 4.0e-3f);
  EXPECT_EQ(in.at(in.data, 3, 2), 6.0e20f);
  EXPECT_EQ(in.at(in.variances, 3, 2), 6.0f);
  EXPECT_EQ(in.x_axis[2], 0.3f);
  EXPECT_EQ(in.y_axis[1], 8.0f);
  EXPECT_EQ(in.x_pixel, 5.0e-5f);
  EXPECT_EQ(in.overload, 1.7e38f);
  EXPECT_EQ(in.title, "Big endian");
}

TEST(OwnFormat, MissingItemsTakeTheirDefaults) {
  ScratchDir dir;
  int status = good_status();
  write_bytes(dir.file("m.vso"), big_endian_file(false));
  Image in(5, 5);
  in.ylabel = "kept";
  bool variances = true;
  int retstat = -1;
  const auto out = capture_stdout([&] { read(dir.file("m.vso"), in, variances, retstat, status); });
  EXPECT_EQ(retstat, 0);
  EXPECT_FALSE(variances);
  EXPECT_EQ(in.ylabel, "kept");
  EXPECT_EQ(in.x_pixel, 1.0e-4f);
  EXPECT_EQ(in.y_pixel, 1.0e-4f);
  // This default is for reading a file without the item; the text the writer stores by default is
  // 1.7e38.
  EXPECT_EQ(in.overload, 65532.5f);
  EXPECT_EQ(in.x_axis[0], 0.5f);
  EXPECT_EQ(in.x_axis[2], 2.5f);
  EXPECT_EQ(in.y_axis[1], 1.5f);
  EXPECT_NE(out.find("INFO: File item not found: x_axis"), std::string::npos);
}

TEST(OwnFormat, ALargerImageIsCutToTheArraysWithPixelCentreAxes) {
  ScratchDir dir;
  int status = good_status();
  Image out = pattern(40, 30);
  int retstat = 0;
  write(dir.file("l.vso"), out, 1, 1, 40, 30, false, retstat, status);
  Image in(20, 10);
  bool variances = false;
  const auto text = capture_stdout([&] { read(dir.file("l.vso"), in, variances, retstat, status); });
  EXPECT_EQ(retstat, 0);
  EXPECT_EQ(in.xnumdat, 20);
  EXPECT_EQ(in.ynumdat, 10);
  EXPECT_EQ(in.at(in.data, 20, 10), out.at(out.data, 20, 10));
  // The file has its own axes, rising from 10 in steps of 0.1, but a cut image gets pixel centres:
  // 19.5 here and not 11.9.
  EXPECT_EQ(in.x_axis[19], 19.5f);
  EXPECT_EQ(in.y_axis[9], 9.5f);
  EXPECT_NE(text.find("WARNING: Not all of the data could be input"), std::string::npos);
}

TEST(OwnFormat, ATruncatedFileIsAFailedInput) {
  ScratchDir dir;
  int status = good_status();
  Image out = pattern(64, 64);
  int retstat = 0;
  write(dir.file("t.vso"), out, 1, 1, 64, 64, false, retstat, status);
  std::string bytes = read_bytes(dir.file("t.vso"));
  // The 64 by 64 floats need 16384 bytes, or 32 records, so 11 records cannot hold them.
  bytes.resize(11 * 512);  // the header records and one data record
  write_bytes(dir.file("t.vso"), bytes);
  Image in(64, 64);
  // A marker: a failed read must leave the size of the current data as it was.
  in.xnumdat = 7;
  bool variances = false;
  const auto text = capture_stdout([&] { read(dir.file("t.vso"), in, variances, retstat, status); });
  EXPECT_EQ(retstat, 1);
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(in.xnumdat, 7);
  EXPECT_NE(text.find("WARNING: The data array could not be input"), std::string::npos);
}

TEST(OwnFormat, AnExistingLongerFileIsReplacedWhole) {
  ScratchDir dir;
  int status = good_status();
  Image out = pattern(8, 8);
  int retstat = 0;
  write(dir.file("x.vso"), out, 1, 1, 8, 8, true, retstat, status);
  write(dir.file("x.vso"), out, 1, 1, 8, 8, false, retstat, status);
  Image in(8, 8);
  // Starting with true offers the reader a buffer, so the false expected below has to come from
  // the reader finding no variances.
  bool variances = true;
  capture_stdout([&] { read(dir.file("x.vso"), in, variances, retstat, status); });
  EXPECT_FALSE(variances);  // no stale "variances_array" behind the new end
}

TEST(OwnFormat, UnopenableFilesAreReported) {
  int status = good_status();
  Image in(4, 4);
  bool variances = false;
  int retstat = 0;
  const auto text =
      capture_stdout([&] { read("/nonexistent/dir/x.vso", in, variances, retstat, status); });
  EXPECT_EQ(retstat, 1);
  EXPECT_NE(text.find("WARNING: Error in opening file"), std::string::npos);
  Image out = pattern(4, 4);
  capture_stdout([&] { write("/nonexistent/dir/x.vso", out, 1, 1, 4, 4, false, retstat, status); });
  EXPECT_EQ(retstat, 1);
  EXPECT_EQ(status, st_good_value);
}

}  // namespace

namespace {

// /dev/full is a Linux device that can be opened but fails each write as if the disk were full. It
// separates two failures: retstat 1 is a file that would not open, and 2 one that could not be
// written, which also sets status.
TEST(OwnFormat, AFailedWriteIsReportedAsSuch) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  int status = good_status();
  Image out = pattern(64, 64);
  int retstat = 0;
  const auto text = capture_stdout([&] { write("/dev/full", out, 1, 1, 64, 64, true, retstat, status); });
  EXPECT_EQ(retstat, 2);
  EXPECT_EQ(status, st_mod_fio + st_code_write);
  EXPECT_NE(text.find("WARNING: Output file not written: /dev/full (disk full); no file was written"),
            std::string::npos)
      << text;
}

}  // namespace
