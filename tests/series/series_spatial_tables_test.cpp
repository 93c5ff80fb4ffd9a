// The series loop with the spatial correction through the re-binning tables
// made once, against the same loop re-binning every file directly through
// the splines (the file-by-file road): the same scans bit for bit, whatever
// the number of threads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "io_menus/gui_image_io.h"
#include "series/series_corrections.h"
#include "series/series_integration.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "tests/detector/spline_fixtures.h"

namespace {

// A small series of ring images is written to a temporary folder and integrated inside the test
// process, once with direct re-binning on one thread and then through the tables on 1, 2 and 6
// threads. A single fixture serves every run: scans() reads the first file afresh and drops
// earlier tables, so one run does not feed the next. The scans are then compared as raw bytes.
constexpr int sst_n = 72;
constexpr int sst_files = 3;

// The data sets hold plain pointers into the vectors and the mask of this object, so the vectors
// must not be resized once the constructor has set them, and a member-wise copy of a data set
// would still use these same arrays.
struct SpatialTablesSeries {
  std::string directory;
  VsoSeriesDefinition series;
  VsoSeriesCorrections corrections;
  VsoScanChoices scan;
  std::vector<float> data, x, y, memory, mx, my;
  std::unique_ptr<bool[]> mask;
  VsoDataSet current, memory_set;

  SpatialTablesSeries()
      : data(std::size_t(sst_n) * sst_n), x(sst_n), y(sst_n), memory(std::size_t(sst_n) * sst_n),
        mx(sst_n), my(sst_n), mask(new bool[std::size_t(sst_n) * sst_n]()) {
    char pattern[] = "/tmp/series_tables_XXXXXX";
    directory = mkdtemp(pattern);
    for (int i = 0; i < sst_n; ++i) x[i] = y[i] = i + 0.5f;
    for (int k = 1; k <= sst_files; ++k) {
      for (int j = 0; j < sst_n; ++j)
        for (int i = 0; i < sst_n; ++i) {
          // r is the distance from a ring about the centre (36, 36) whose radius is 8 + 5k, so the
          // files have rings at 13, 18 and 23 pixels and their scans differ.
          const float r = std::hypot(i + 0.5f - 36.0f, j + 0.5f - 36.0f) - 8.0f - 5.0f * k;
          // The remainder adds 0 to 16 in an uneven pattern, so that pixels taken from the wrong
          // place change the sums even away from the ring.
          float v = 900.0f * std::exp(-r * r / 6.0f) + float((i * 7 + j * 13 + k) % 17);
          if ((i * 31 + j * 17 + k) % 97 == 0) v = 3.0e5f;  // over-loaded
          data[std::size_t(j) * sst_n + i] = v;
        }
      int retstat = 0, status = st_good_value;
      fio_write_venso_file(name(k), sst_n, sst_n, 1, 1, sst_n, sst_n, x.data(), y.data(),
                           data.data(), nullptr, "ring", "X", "Y", "Z", false, 1e-4f, 1e-4f,
                           retstat, status);
    }
    series.first_file = name(1);
    series.last_file = name(sst_files);
    // Prefix, two digits and extension must build the same names as name(), such as img_01.vso,
    // because the loop finds the later files from these parts.
    series.prefix = directory + "/img_";
    series.start = 1;
    series.end = sst_files;
    series.num_digits = 2;
    series.extension = ".vso";

    VsoSeriesCorrections& c = corrections;
    c.xnumdat = c.ynumdat = sst_n;
    // The correction arrays have rows of 73 values, one more than the image, so row must match the
    // size given to dark and flat below.
    c.row = sst_n + 1;
    c.dark.assign(std::size_t(sst_n + 1) * (sst_n + 1), 3.0f);
    c.flat.assign(std::size_t(sst_n + 1) * (sst_n + 1), 1.0f / 1.1f);
    c.function = smooth_function(float(sst_n), float(sst_n), 1.8f, 5);
    c.spatial = true;

    scan.geometry.x_beam = scan.geometry.y_beam = 36.0f;
    scan.geometry.distance = 0.05f;
    scan.outer_limit = 40.0f * 1e-4f;
    scan.bins = 50;
    // No scans are saved, so the folder holds only the images and the destructor can remove it.
    scan.save = false;

    current.data = data.data();
    current.x_axis = x.data();
    current.y_axis = y.data();
    current.mask = mask.get();
    current.xmaxdat = current.ymaxdat = sst_n;
    // The copy comes after the mask and sizes are set, so both sets share them; only the data and
    // the axes are then pointed at arrays of their own.
    memory_set = current;
    memory_set.data = memory.data();
    memory_set.x_axis = mx.data();
    memory_set.y_axis = my.data();
  }
  // rmdir removes only an empty folder, so the images have to go first.
  ~SpatialTablesSeries() {
    for (int k = 1; k <= sst_files; ++k) std::remove(name(k).c_str());
    rmdir(directory.c_str());
  }
  std::string name(int k) const {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", k);
    return directory + "/img_" + number + ".vso";
  }
  // The series as vso_fs_integrate_files runs it: the first file read and
  // corrected, then the loop; with `tables` the re-binning prepared first.
  std::vector<float> scans(bool tables, int threads) {
    set_row_block_threads(threads);
    int status = st_good_value;
    std::string file = name(1);
    VsoDataSet& c = current;
    const bool read = fio_gui_read({}, fio_given_file, file, c, status);
    EXPECT_TRUE(read);
    c.defined = read;
    c.xstrelm = c.ystrelm = 1;
    c.xendelm = c.xnumdat;
    c.yendelm = c.ynumdat;
    // Tables from an earlier call would otherwise still be there when a direct run is asked for.
    corrections.rebin = VsoSpatialRebin{};
    if (tables) {
      // The tables need the axes, which the read above has filled, and they must be ready before
      // the first file is corrected, so that it takes the same road as the files of the loop.
      vso_prepare_spatial_rebin(corrections.function, sst_n, sst_n, c.x_axis, c.y_axis, 1, 1,
                                sst_n, sst_n, 40, corrections.rebin, status);
      EXPECT_TRUE(corrections.rebin.ready);
    }
    vso_fs_correct(corrections, c, memory_set, status);
    // There are 50 bins for each of 3 files, 150 values. The start value of -1 marks bins that are
    // not filled and cannot pass for a positive intensity.
    std::vector<float> result(std::size_t(scan.bins) * sst_files, -1.0f), axis(scan.bins);
    vso_fs_integrate_files(series, corrections, scan, c, memory_set, result, axis, status);
    EXPECT_EQ(status, st_good_value);
    // The thread count is set through a free function and not kept in the fixture, so it is set to
    // 0 again before returning.
    set_row_block_threads(0);
    return result;
  }
};

TEST(SeriesSpatialTables, SameScansAsRebinningEveryFileDirectly) {
  SpatialTablesSeries s;
  const std::vector<float> direct = s.scans(false, 1);
  // Two empty results would also be equal, so the reference must hold at least one positive value
  // before the comparison means anything.
  bool any = false;
  for (float v : direct) any = any || v > 0.0f;
  ASSERT_TRUE(any);
  for (int threads : {1, 2, 6}) {
    SCOPED_TRACE(threads);
    const std::vector<float> tabled = s.scans(true, threads);
    // The sizes are checked first because memcmp reads as many bytes as the reference has.
    ASSERT_EQ(tabled.size(), direct.size());
    // Comparing bytes is stricter than comparing floats: a last-bit difference from adding in
    // another order fails, and so does -0 against 0.
    EXPECT_EQ(std::memcmp(tabled.data(), direct.data(), direct.size() * sizeof(float)), 0);
  }
}

}  // namespace
