// The TIFF, MAR and compressed diffraction data readers fed files cut at
// every length and with bytes overwritten: each read either succeeds within
// the arrays or reports its failure; the arrays are sized exactly, so the
// sanitizers see any stray access.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tiff_reader.h"
#include "formats/dialogues/format_readers.h"
#include "formats/dialogues/format_writers.h"
#include "image_plate_fixtures.h"
#include "tests/support/capture.h"
#include "tests/support/piped_stdin.h"

namespace {

// The array size that reads are given. The image of the TIFF test fits it exactly, while the MAR
// and compressed images are wider, so their readers also have to cut columns.
constexpr int xm = 13, ym = 9;

// The damaged versions of a file: cut at lengths `step` apart, and with
// bytes overwritten at random places.
std::vector<std::string> damaged(const std::string& good, std::size_t step, unsigned seed) {
  std::vector<std::string> files;
  // The first file is empty, and the uncut file is not among them because cut stays below the
  // size.
  for (std::size_t cut = 0; cut < good.size(); cut += step) files.push_back(good.substr(0, cut));
  // The fixed seed makes the same damaged files on every run, so a failure can be repeated.
  std::mt19937 random(seed);
  const unsigned char patterns[] = {0x00, 0xFF, 0x7F, 0x80, '\n', 0x08};
  for (int k = 0; k < 60; ++k) {
    std::string f = good;
    // Positions may coincide and a pattern may equal the byte it replaces, so three is the most
    // that changes. The size is the divisor, so good must not be empty.
    for (int n = 0; n < 3; ++n)
      f[random() % f.size()] = static_cast<char>(patterns[random() % sizeof patterns]);
    files.push_back(f);
  }
  return files;
}

TEST(DamagedImagePlateFiles, Tiff) {
  ScratchDir dir;
  const std::string path = dir.file("t.tif");
  std::vector<float> image(static_cast<std::size_t>(xm) * ym);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<float>(i * 311 % 60000);
  for (const char* type : {"2 BYTE UNSIGNED INTEGERS", "4 BYTE FLOATING POINT REALS"}) {
    with_piped_stdin(path + "\n" + type + "\n\n\n", [&] {
      int status = good_status(), bits = 16;
      fio_out_tiff(false, "",
                   {.xmaxdat = xm, .ymaxdat = ym, .xendelm = xm, .yendelm = ym,
                    .data = image.data(), .title = "t"},
                   bits, status);
    });
    const std::string good = read_bytes(path);
    // The overwritten files keep the full length, so this must exceed 512 for the length check in
    // the loop to concern cut files alone.
    ASSERT_GT(good.size(), 512u);
    capture_stdout([&] {
      for (const std::string& f : damaged(good, 13, 3)) {
        write_bytes(path, f);
        int status = good_status(), opened = 0, id = 0, result = -9;
        std::vector<float> data(static_cast<std::size_t>(xm) * ym);
        FioImageView view = array_view(xm, ym, nullptr, nullptr, data.data());
        // No image has a size of -5, so a read that claims success without setting the width fails
        // the check for at least 1.
        view.xnumdat = view.ynumdat = -5;
        FioInputRegion region{1, 1, xm, ym, 1, 1};
        fio_fileopen(path, "READ", opened, id, status);
        fio_in_iqrimage(id, 1, false, true, view, region, result, status);
        const int nx = view.xnumdat, ny = view.ynumdat;
        fio_fileclosec(id, opened);
        if (status == st_good_value && result <= 0) {
          EXPECT_GE(nx, 1);
          EXPECT_LE(nx, xm);
          EXPECT_LE(ny, ym);
        }
        // Cuts at 0, 13, 26 and so on up to 507 fall here; either the status or a positive result
        // must report them.
        if (f.size() < 512) { EXPECT_TRUE(status != st_good_value || result > 0) << f.size(); }
      }
    });
  }
}

TEST(DamagedImagePlateFiles, MarLayouts) {
  ScratchDir dir;
  const std::string path = dir.file("m");
  // The mar345 image is 15 x 8, two columns too wide and one row short of the arrays. The old
  // layouts are 64 wide because their header takes 2 * 64 = 128 bytes, just enough for the fields,
  // which end at 124.
  const std::string files[] = {
      mar345_file(plate_pixels(xm + 2, ym - 1, 1), xm + 2, ym - 1, {{1, 70000}, {20, 80000}}, false),
      old_mar_file(plate_pixels(64, 5, 2), 64, 5, {{3, 70000}}, true, true),
      old_mar_file(plate_pixels(64, 5, 3), 64, 5, {{3, 70000}}, true, false),
  };
  capture_stdout([&] {
    for (const std::string& good : files)
      for (const std::string& f : damaged(good, 41, 5)) {
        write_bytes(path, f);
        std::vector<float> x(xm), y(ym), data(static_cast<std::size_t>(xm) * ym);
        FioInputRead read = given_read(path, true, -9);
        VsoDataSet set = array_set(xm, ym, x.data(), y.data(), data.data());
        set.xnumdat = set.ynumdat = -5;
        set.x_pixel_size = set.y_pixel_size = 0;
        int status = good_status();
        // The packed flag is also true for the third file, whose pixels are plain, so there the
        // layout disagrees with the flag besides the damage.
        fio_in_mar(true, read, set, status);
        const int retstat = read.retstat, nx = set.xnumdat, ny = set.ynumdat;
        // This state outlives the call, so the input must be closed after failure as well as
        // success, before the next file is opened.
        EXPECT_FALSE(io_file_in.open);
        if (retstat == 0 && status == st_good_value) {
          EXPECT_GE(nx, 1);
          EXPECT_LE(nx, xm);
          EXPECT_GE(ny, 1);
          EXPECT_LE(ny, ym);
        } else {
          // A refused file must leave the caller's size as it was, here the -5 set before the
          // read.
          EXPECT_EQ(nx, -5);
        }
      }
  });
}

TEST(DamagedImagePlateFiles, CompressedDiffractionData) {
  ScratchDir dir;
  std::vector<float> image(static_cast<std::size_t>(xm + 3) * (ym + 2));
  // Neighbours differ by 97, or by -2903 where the values wrap at 3000 (2910 to 7), so both
  // middling and long differences get written.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<float>((i * 97) % 3000);
  const std::string good_path = dir.file("g.cdd");
  with_piped_stdin(good_path + "\n", [&] {
    int status = good_status();
    fio_out_cdd({.xmaxdat = xm + 3, .ymaxdat = ym + 2, .xendelm = xm + 3, .yendelm = ym + 2,
                 .data = image.data(), .title = "t"},
                status);
  });
  const std::vector<std::string> files = damaged(read_bytes(good_path), 11, 7);
  // The reader asks for its file name on standard input, so the names are queued in the order of
  // the reads.
  std::string answers;
  for (std::size_t k = 0; k < files.size(); ++k) {
    write_bytes(dir.file("d" + std::to_string(k)), files[k]);
    answers += dir.file("d" + std::to_string(k)) + "\n";
  }
  // One child reads them all, each into exactly sized arrays.
  const std::string out = with_piped_stdin(answers, [&] {
    for (std::size_t k = 0; k < files.size(); ++k) {
      std::vector<float> x(xm), y(ym), data(static_cast<std::size_t>(xm) * ym), v(data.size());
      VsoDataSet set = array_set(xm, ym, x.data(), y.data(), data.data(), v.data());
      set.xnumdat = set.ynumdat = -5;
      int status = good_status();
      fio_in_cdd(set, status);
      const int nx = set.xnumdat, ny = set.ynumdat;
      // The header takes 63 bytes and the start value 4. With cuts 11 apart the longest file
      // counted here has 66 bytes, one short of a whole start value, so no image can come of it
      // and nx must be 0.
      const bool cut = files[k].size() < 67 + 10;
      std::printf("[%zu %s]\n", k,
                  (nx >= 0 && nx <= xm && ny >= 0 && ny <= ym && (!cut || nx == 0)) ? "ok" : "bad");
    }
  });
  // The result comes back as text because the reads run in a child process. If the child dies, the
  // remaining lines are absent and fail here. The opening bracket keeps file 1 from matching the
  // line of file 11.
  for (std::size_t k = 0; k < files.size(); ++k)
    EXPECT_NE(out.find("[" + std::to_string(k) + " ok]"), std::string::npos) << k;
}

}  // namespace
