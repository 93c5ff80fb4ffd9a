// Detector and TIFF files cut inside their pixels, read through the GUI
// input over an image read before: cut before the read, the file is refused
// by its size check and the earlier image stays whole and defined; cut by
// another program once its size has been checked (the pixel read hook), the
// earlier image stays whole and defined where the frame is decoded into
// scratch or where no band of rows was stored before a read came short, and
// where rows were stored straight into the arrays the input says in one line
// that it is lost and leaves the data undefined. Which bands are read first
// depends on the threads' timing, so the exact outcome is checked on one
// thread, and on several only that it is one of the two.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "detector_fixtures.h"
#include "format_fixtures.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/own_format.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tiff_writer.h"
#include "io_menus/gui_image_io.h"
#include "services/row_blocks.h"
#include "services/settings_store.h"
#include "tests/support/capture.h"
#include "tests/support/input_state.h"

namespace fs = std::filesystem;

namespace {

constexpr int xm = 640, ym = 640;  // the program arrays
// The frames read over the earlier image: larger than any stream buffer, and
// read in several bands of rows.
constexpr int nx = 512, ny = 600;

const std::string lost_line =
    "WARNING: The failed input overwrote the data read before: no data are defined now";

struct Arrays {
  std::vector<float> x = std::vector<float>(xm), y = std::vector<float>(ym),
                     data = std::vector<float>(xm * ym), variances = std::vector<float>(xm * ym);
  std::string title, xlabel, ylabel, zlabel;
  int xnumdat = 0, ynumdat = 0;
  bool defined = false;
  float px = 1e-4f, py = 1e-4f;

  bool same_image(const Arrays& o) const {
    return data == o.data && x == o.x && y == o.y && title == o.title && xlabel == o.xlabel &&
           xnumdat == o.xnumdat && ynumdat == o.ynumdat;
  }
};

void input(Arrays& a, const std::string& file, int& status) {
  std::string name = file;
  VsoDataSet set = array_set(xm, ym, a.x.data(), a.y.data(), a.data.data());
  give_description(a, set);
  set.defined = a.defined;
  fio_gui_input({}, fio_given_file, name, set, status);
  take_description(set, a);
  a.defined = set.defined;
}

std::vector<std::uint16_t> frame16() {
  std::vector<std::uint16_t> v(nx * ny);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint16_t>(100 + 7 * i);
  return v;
}

std::string tiff(const ScratchDir& dir, int bits) {
  std::vector<float> v(nx * ny);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i % 977);
  int retstat = 0, status = good_status();
  fio_write_tiff_file(dir.file("made.tif"), nx, ny, 1, 1, nx, ny, v.data(), "T", 1e-4f, 1e-4f,
                      bits, 0.0f, 1000.0f, retstat, status);
  return read_bytes(dir.file("made.tif"));
}

struct Case {
  const char* name;
  std::map<std::string, std::string> files;
  std::string read;   // the name given to the input
  std::string cut;    // the file cut
  std::size_t lost;   // bytes cut off its end
  // Cut while read, on one thread: the earlier image kept (the frame decoded
  // into scratch first, or stored bottom row first, so that the first band
  // read is the cut one), or said to be lost (rows read in bands straight
  // into the arrays before the cut part).
  bool kept;
  bool rebin = false;  // the TIFF region read at 2 x 2
};

std::vector<Case> cases(const ScratchDir& dir) {
  using namespace fixtures;
  const std::vector<std::uint16_t> v = frame16();
  std::vector<std::uint32_t> v32(v.begin(), v.end());
  std::vector<double> doubles(v.begin(), v.end());
  const std::size_t half16 = nx * ny;  // half the bytes of a 16-bit frame
  return {
      {"gas detector",
       {{"run5", gas_header(16, nx, ny, 1)}, {"run5hm", gas_memory(16, false, {v32}, true)}},
       "run5", "run5hm", half16, false},
      {"BAS-2000 16 bits",
       {{"plate.inf", bas_inf("100", "100", 16, nx, ny, 4000, "5")}, {"plate.img", u16s(v, true)}},
       "plate.inf", "plate.img", half16, false},
      {"BAS-2000 8 bits",
       {{"byte.inf", bas_inf("100", "100", 8, nx, ny, 4000, "5")},
        {"byte.img", std::string(nx * ny, '\x21')}},
       "byte.inf", "byte.img", half16 / 2, false},
      {"Princeton", {{"p.spe", princeton(nx, ny, 3, 1, {doubles})}}, "p.spe", "p.spe", half16,
       true},
      {"Photometrics", {{"p.pmi", photometrics(nx, ny, 172, 1, {v})}}, "p.pmi", "p.pmi", half16,
       true},
      {"Hamamatsu", {{"h.img", hamamatsu(nx, ny, true, 4, 2, v)}}, "h.img", "h.img", half16,
       true},
      {"TIFF 16 bits", {{"t16.tif", tiff(dir, 16)}}, "t16.tif", "t16.tif", half16, false},
      {"TIFF reals", {{"tr.tif", tiff(dir, -32)}}, "tr.tif", "tr.tif", 2 * half16, false},
      {"TIFF 16 bits re-binned", {{"tb.tif", tiff(dir, 16)}}, "tb.tif", "tb.tif", half16, true,
       true},
  };
}

// Runs the case in this process (the readers' thread pool does not survive
// a fork): the earlier image, then the cut file; prints what became of the
// earlier image.
std::string run_case(const ScratchDir& dir, const Case& c, bool cut_before) {
  // The input keeps its choices in the settings store: put back afterwards.
  const IoDatabase settings = io_database;
  vso_formats_kept_reset();
  reset_input_state();
  const EmptyStdin no_answers;
  const std::string out = capture_stdout([&] {
    for (const auto& [name, bytes] : c.files) write_bytes(dir.file(name), bytes);
    const std::string cut = dir.file(c.cut);
    const std::uintmax_t keep = c.files.at(c.cut).size() - c.lost;
    std::vector<float> x(8, 0.5f), y(8, 0.5f), earlier(64);
    for (std::size_t i = 0; i < earlier.size(); ++i) earlier[i] = -1.0f - static_cast<float>(i);
    int retstat = 0, status = good_status();
    fio_write_venso_file(dir.file("earlier.vso"), 8, 8, 1, 1, 8, 8, x.data(), y.data(),
                         earlier.data(), nullptr, "earlier", "X", "Y", "Z", false, 1e-4f, 1e-4f,
                         retstat, status);
    Arrays a;
    input(a, dir.file("earlier.vso"), status);
    const Arrays before = a;
    if (c.rebin) vso_formats_kept().tiff_region = {1, 1, 0, 0, 2, 2};
    if (cut_before) fs::resize_file(cut, keep);
    else fio_set_pixel_read_hook([&] { fs::resize_file(cut, keep); });
    input(a, dir.file(c.read), status);
    fio_set_pixel_read_hook({});
    std::printf("\nafter: defined %d same %d status %d\n", a.defined, a.same_image(before),
                status == st_good_value);
  });
  vso_formats_kept_reset();
  reset_input_state();
  io_database = settings;
  return out;
}

TEST(InterruptedReads, AFileCutBeforeTheReadIsRefusedAndTheEarlierImageStays) {
  ScratchDir dir;
  for (const Case& c : cases(dir)) {
    SCOPED_TRACE(c.name);
    const std::string out = run_case(dir, c, true);
    EXPECT_NE(out.find("after: defined 1 same 1"), std::string::npos) << out;
    EXPECT_EQ(out.find(lost_line), std::string::npos) << out;
  }
}

// What became of the earlier image; never defined with other values.
struct CutOutcome {
  bool kept, said;
  std::string out;
};

CutOutcome cut_while_read(const ScratchDir& dir, const Case& c) {
  CutOutcome o{false, false, run_case(dir, c, false)};
  const bool lost = o.out.find(lost_line) != std::string::npos;
  o.kept = !lost && o.out.find("after: defined 1 same 1") != std::string::npos;
  o.said = lost && o.out.find("after: defined 0") != std::string::npos;
  EXPECT_EQ(o.out.find("after: defined 1 same 0"), std::string::npos) << o.out;
  EXPECT_NE(o.kept, o.said) << o.out;
  return o;
}

TEST(InterruptedReads, AFileCutWhileItsPixelsAreReadKeepsTheImageOrSaysItIsLost) {
  const ScopedRowBlockThreads one(1);
  ScratchDir dir;
  for (const Case& c : cases(dir)) {
    SCOPED_TRACE(c.name);
    const CutOutcome o = cut_while_read(dir, c);
    EXPECT_EQ(o.kept, c.kept) << o.out;
    EXPECT_EQ(o.said, !c.kept) << o.out;
  }
}

// On several threads a band past the cut may fail before or after others
// are stored: either the image is kept whole or its loss is said, never a
// mixture passed off as either. A frame decoded into scratch is always kept.
TEST(InterruptedReads, OnSeveralThreadsACutFileIsKeptOrSaidLost) {
  const ScopedRowBlockThreads several(4);
  ScratchDir dir;
  for (const Case& c : cases(dir)) {
    SCOPED_TRACE(c.name);
    const CutOutcome o = cut_while_read(dir, c);
    if (c.rebin) {
      EXPECT_TRUE(o.kept) << o.out;
    }
  }
}

}  // namespace
