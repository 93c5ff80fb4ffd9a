// INPUT (1-D) of the file-series interface through the venso binary: one
// chosen row of every file stacked as the rows of the result.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

// An nx x ny image whose value at column i, row j (1-based) is
// base + 10 j + i.
std::string series_rows_image(int nx, int ny, float base) {
  std::vector<float> x(nx), y(ny), v(static_cast<std::size_t>(nx) * ny);
  // The axis runs 1, 3, 5 and so differs from plain pixel positions; the check of x[1] against 3
  // relies on it to show that the axis of the files reaches the result.
  for (int i = 0; i < nx; ++i) x[i] = 2.0f * i + 1.0f;
  for (int j = 0; j < ny; ++j) y[j] = j + 0.5f;
  // With base 200, row 2 and column 3 hold 200 + 20 + 3 = 223, so a value names its file, row and
  // column. This holds while a row has fewer than 10 columns.
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) v[j * nx + i] = base + 10.0f * (j + 1) + (i + 1);
  // The process number keeps test programs running side by side apart. Within one process the name
  // is used again by each call, so a call must read its file back and remove it before the next
  // begins.
  const std::string name = ::testing::TempDir() + "series_rows_" + std::to_string(getpid()) +
                           ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, nx, ny, 1, 1, nx, ny, x.data(), y.data(), v.data(), nullptr, "rows",
                       "Channel", "Y", "Z", false, 1e-4f, 1e-4f, retstat, status);
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // The bytes are already in the string stream, so the file on disk is no longer needed; the tests
  // hand the bytes to the run under names of their own.
  std::remove(name.c_str());
  return bytes.str();
}

// The data are packed by row without the gaps of the 64-wide array they are read from, so they can
// be compared directly with a list of expected values.
struct SeriesRowsRead {
  int nx = 0, ny = 0;
  std::vector<float> x, y, data;
  std::string title, xlabel, ylabel;
};

// An absent or unreadable file gives empty vectors, which then fail the comparisons in the test
// instead of being read out of range.
SeriesRowsRead series_rows_read(const VensoResult& r, const std::string& name) {
  SeriesRowsRead out;
  if (!r.exists(name)) return out;
  // The width of 64 given here is also the step between rows in the copy below; the two must
  // change together.
  OwnedSet s(64, 64, false, -1.0f);
  int status = st_good_value;
  if (read_venso(r.path(name), s.set, status) != 0) return SeriesRowsRead{};
  const std::vector<float>& data = s.data;
  out.nx = s.set.xnumdat;
  out.ny = s.set.ynumdat;
  out.title = s.set.title;
  out.xlabel = s.set.xlabel;
  out.ylabel = s.set.ylabel;
  // The axis arrays are cut to the part the file defines, otherwise the comparison with the
  // expected axis would see unused elements.
  out.x.assign(s.x_axis.begin(), s.x_axis.begin() + out.nx);
  out.y.assign(s.y_axis.begin(), s.y_axis.begin() + out.ny);
  for (int j = 0; j < out.ny; ++j)
    out.data.insert(out.data.end(), data.begin() + j * 64, data.begin() + j * 64 + out.nx);
  return out;
}

struct SeriesRowInputCase {
  const char* what;
  std::map<std::string, std::string> files;
  // These are the first file, a YES, the last file, the increment and the row number. An empty
  // line for the row is also an answer: that case expects 111, 112, 113, which is row 1.
  std::string answers;
  std::vector<float> expected;  // the result, row by row
  std::vector<float> y_axis;
  std::vector<std::string> expect;
};

TEST(SeriesRowInput, ChosenRowOfEveryFileStacked) {
  // The first file sets the width, so the 2-column file in a 3-column series is left out. A file
  // left out still keeps its row, filled with zeros, and the files after it do not move up.
  const SeriesRowInputCase cases[] = {
      {"row 2 of four files",
       {{"s_01.vso", series_rows_image(3, 3, 100)},
        {"s_02.vso", series_rows_image(3, 3, 200)},
        {"s_03.vso", series_rows_image(3, 3, 300)},
        {"s_04.vso", series_rows_image(3, 3, 400)}},
       "s_01.vso\nYES\ns_04.vso\n1\n2\n",
       {121, 122, 123, 221, 222, 223, 321, 322, 323, 421, 422, 423},
       {0.5f, 1.5f, 2.5f, 3.5f},
       {"INFO: Input s_02.vso", "INFO: Input s_04.vso"}},
      {"a missing file gives a row of zeros",
       {{"s_01.vso", series_rows_image(3, 3, 100)}, {"s_03.vso", series_rows_image(3, 3, 300)}},
       "s_01.vso\nYES\ns_03.vso\n1\n3\n",
       {131, 132, 133, 0, 0, 0, 331, 332, 333},
       {0.5f, 1.5f, 2.5f},
       {"WARNING: File not input: s_02.vso", "INFO: Input s_03.vso"}},
      {"a narrower file is left out",
       {{"s_01.vso", series_rows_image(3, 2, 100)},
        {"s_02.vso", series_rows_image(2, 2, 200)},
        {"s_03.vso", series_rows_image(3, 2, 300)}},
       "s_01.vso\nYES\ns_03.vso\n1\n\n",
       {111, 112, 113, 0, 0, 0, 311, 312, 313},
       {0.5f, 1.5f, 2.5f},
       {"WARNING: File not input: s_02.vso"}},
      {"one-row files become an image, every second one",
       {{"s_1.vso", series_rows_image(2, 1, 100)},
        {"s_2.vso", series_rows_image(2, 1, 200)},
        {"s_3.vso", series_rows_image(2, 1, 300)}},
       "s_1.vso\nYES\ns_3.vso\n2\n1\n",
       {111, 112, 311, 312},
       {0.5f, 1.5f},
       {"INFO: Input s_3.vso"}},
  };
  for (const SeriesRowInputCase& c : cases) {
    VensoRun run;
    run.args = {"-nogr", "-dim64x64", "-com"};
    run.files = c.files;
    run.input = "GUI\nFILE SERIES\nINPUT (1-D)\n" + c.answers +
                "OUTPUT\nVENSO FORMAT\nNO\nout.vso\nEXIT\nEXIT MENU\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out << r.err;
    // The messages are looked for in the order listed, so a warning must come before the input of
    // a later file.
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << c.what << r.out;
    const SeriesRowsRead out = series_rows_read(r, "out.vso");
    // Exact comparison is possible because the values are small whole numbers, which a float holds
    // without rounding.
    EXPECT_EQ(out.data, c.expected) << c.what << r.out;
    // The axis counts rows of the result and not numbers in file names: with increment 2, files 1
    // and 3 lie at 0.5 and 1.5.
    EXPECT_EQ(out.y, c.y_axis) << c.what;
    EXPECT_EQ(out.ylabel, "Scan Number") << c.what;
    EXPECT_EQ(out.xlabel, "Channel") << c.what;
    // This must stop the test when it fails, since the next line reads the second element.
    ASSERT_GE(out.x.size(), 2u) << c.what;
    EXPECT_EQ(out.x[1], 3.0f) << c.what;
  }
}

}  // namespace
