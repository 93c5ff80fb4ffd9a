/*
 * Builds Bruker headers and overflow tables byte by byte, writes them to scratch files and checks
 * what the two readers make of them. The header tests join 80-character lines into a block, and
 * one helper opens, reads and closes the file and returns the outputs together with the printed
 * text. The overflow tests open their file themselves and pass the reader an array prepared
 * beforehand, because the reader changes single pixels of an existing image. Both groups also
 * cover input that is cut short or cannot be used.
 */
#include "formats/codecs/bruker_header.h"

#include <gtest/gtest.h>

#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/stream_io.h"
#include "tests/support/capture.h"

namespace {

// The colon stands at the eighth character and the line is exactly 80 long, so "FORMAT" with "86"
// gives "FORMAT :86" and blanks. A keyword over 7 characters or a value over 72 would be cut.
std::string line(const std::string& keyword, const std::string& value) {
  std::string l = keyword;
  l.resize(7, ' ');
  l += ":" + value;
  l.resize(80, ' ');
  return l;
}

const std::string end_mark = std::string(1, '\x1a') + std::string(79, '.');

// Header of HDRBLKS 5 with the given lines, padded to its 2560 bytes.
std::string header(const std::vector<std::string>& lines, bool with_end = true) {
  // The 2560 bytes hold 32 lines. FORMAT, HDRBLKS and the end mark take three, and lines beyond
  // the remaining 29 would be cut off by the resize.
  std::string h = line("FORMAT", "86") + line("HDRBLKS", "5");
  for (const auto& l : lines) h += l;
  if (with_end) h += end_mark;
  // Without an end mark the padding is blank, so that the byte 0x1A appears nowhere in the header.
  h.resize(2560, with_end ? '\x1a' : ' ');
  return h;
}

struct HeaderResult {
  int ncols = 0, nrows = 0, npixelb = 0, noverfl = 0, retstat = 0, status = 0;
  std::int64_t first = 0;
  std::string out;
};

HeaderResult read_header(const std::string& bytes) {
  ScratchDir dir;
  write_bytes(dir.file("f.001"), bytes);
  HeaderResult r;
  r.status = good_status();
  int result = 0, id = 0;
  fio_fileopen(dir.file("f.001"), "READ", result, id, r.status);
  r.out = capture_stdout([&] {
    fio_in_headbruker(id, r.ncols, r.nrows, r.npixelb, r.first, r.noverfl, r.retstat, r.status);
  });
  fio_fileclosec(id, result);
  return r;
}

TEST(BrukerHeader, KeywordsAndTheEndMark) {
  const auto r = read_header(header({line("NROWS", "512"), line("NCOLS", " 512 extra"),
                                     line("NPIXELB", "2"), line("NOVERFL", "3"),
                                     line("NCOLS", "  600")}));
  EXPECT_EQ(r.retstat, -1);
  // The position of the first pixel counts from 1, directly after the 2560 header bytes.
  EXPECT_EQ(r.first, 2561);
  EXPECT_EQ(r.nrows, 512);
  EXPECT_EQ(r.ncols, 600);  // a later line overrides
  EXPECT_EQ(r.npixelb, 2);
  EXPECT_EQ(r.noverfl, 3);

  const auto no_rows = read_header(header({line("NCOLS", "4")}));
  EXPECT_EQ(no_rows.retstat, -1);
  // A missing NROWS is no refusal: the return value is that of a good header, and -1 marks the
  // number of rows as unknown.
  EXPECT_EQ(no_rows.nrows, -1);
}

TEST(BrukerHeader, HeadersThatCannotBeUsedAreRefused) {
  const auto no_columns = read_header(header({line("NROWS", "4"), line("NCOLS", "0")}));
  EXPECT_EQ(no_columns.retstat, 3);
  // Without its end mark the header must not be read on into the pixels.
  std::string bytes = header({line("NROWS", "4"), line("NCOLS", "4")}, false);
  // These pixels are all 0x1A, the byte that opens an end mark, so a reader that ran on past the
  // header would take them for one.
  bytes += std::string(100000, '\x1a');
  const auto no_end = read_header(bytes);
  EXPECT_EQ(no_end.retstat, 2);
  EXPECT_NE(no_end.out.find("WARNING: No end of header mark"), std::string::npos);
  const auto cut = read_header(line("FORMAT", "86") + "short");
  EXPECT_EQ(cut.retstat, 2);
  EXPECT_NE(cut.out.find("WARNING: Error in inputting header line"), std::string::npos);
}

TEST(BrukerOverflows, IndexInStoredOrderFromTheTopRow) {
  ScratchDir dir;
  // Four entries: top-left, bottom-right, one outside the part read, a
  // last that is cut short.
  const std::string table = "   100000      0" "   200000     11" "   300000      3" "  4000";
  // Ten pixel bytes come first, so the table starts at byte 11, counted from 1. An entry has 16
  // characters, 9 for the value and 7 for the index.
  write_bytes(dir.file("o.001"), std::string(10, 'p') + table);
  int status = good_status(), result = 0, id = 0, retstat = 0;
  fio_fileopen(dir.file("o.001"), "READ", result, id, status);
  std::vector<float> data(4 * 3, 0.0f);
  const auto out = capture_stdout([&] {
    fio_in_overbruker(id, 11, 4, 4, 3, 4, 3, 3, 3, data.data(), retstat, status);
  });
  fio_fileclosec(id, result);
  // The entry cut short is reported, yet the entries before it have been applied, as the next
  // check shows.
  EXPECT_EQ(retstat, 2);
  EXPECT_NE(out.find("ERROR: Error in inputting overflow pixel value"), std::string::npos);
  EXPECT_EQ(data[2 * 4 + 0], 100000.0f);  // index 0: column 1, row NROWS
  EXPECT_EQ(data[0 * 4 + 3], 0.0f);       // index 11 lies in column 4, beyond xnumdat 3
  EXPECT_EQ(data[2 * 4 + 3], 0.0f);       // index 3 likewise
  int ncols_zero_ret = 0;
  capture_stdout([&] {
    // The same call with 0 columns, which leave an index without a row or column; it returns 3 and
    // the status stays good.
    fio_in_overbruker(id, 11, 4, 0, 3, 4, 3, 3, 3, data.data(), ncols_zero_ret, status);
  });
  EXPECT_EQ(ncols_zero_ret, 3);
  EXPECT_EQ(status, st_good_value);
}

TEST(BrukerOverflows, BottomRightAndTheArrayLimits) {
  ScratchDir dir;
  write_bytes(dir.file("o.001"), "   200000     11");
  int status = good_status(), result = 0, id = 0, retstat = 0;
  fio_fileopen(dir.file("o.001"), "READ", result, id, status);
  std::vector<float> data(4 * 3, 0.0f);
  fio_in_overbruker(id, 1, 1, 4, 3, 4, 3, 4, 3, data.data(), retstat, status);
  EXPECT_EQ(retstat, 0);
  // Index 11 in rows of 4 is column 11 % 4 + 1 = 4 of the third stored row. Stored rows run from
  // NROWS down, so that is row 1.
  EXPECT_EQ(data[0 * 4 + 3], 200000.0f);  // column NCOLS, row 1
  std::vector<float> small(2 * 2, 0.0f);
  // The filled size is given as 4 x 3 although the array is 2 x 2, so the limits of the array have
  // to hold by themselves.
  fio_in_overbruker(id, 1, 1, 4, 3, 2, 2, 4, 3, small.data(), retstat, status);
  fio_fileclosec(id, result);
  for (float v : small) EXPECT_EQ(v, 0.0f);  // beyond the array: never stored
}

}  // namespace
