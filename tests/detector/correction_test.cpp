// The detector corrections of the powder-diffraction interface: dark
// current, flat field, scaling and spatial distortion applied to the
// current data, with the settings kept as keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "detector/correction/detector_correction.h"
#include "formats/codecs/own_format.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"
#include "tests/support/scoped_env.h"

namespace {

// Checks the detector corrections by arithmetic on constant images that can be worked out by hand.
// Helpers write image and spline files to the temporary directory, the settings go in as keys, and
// the correction runs in a child process with its answers on standard input. The child prints a
// bracketed summary, which the parent compares as text. The keys must be set before the correction
// is called, since they choose its steps and files. The arrays are 16 wide while most images are
// 12 x 10, so a write past the end of a row shows up.
constexpr int M = 16;  // declared size of the arrays

std::string temp(const std::string& name) { return ::testing::TempDir() + name; }

// A constant w x h image as a ".vso" file (one pixel may differ).
std::string constant_file(const std::string& name, int w, int h, float value, int odd = -1,
                          float odd_value = 0.0f) {
  std::vector<float> x(w), y(h), d(static_cast<std::size_t>(w) * h, value);
  for (int i = 0; i < w; ++i) x[i] = i + 0.5f;
  for (int j = 0; j < h; ++j) y[j] = j + 0.5f;
  // The index runs through the packed w x h values, X fastest: in a 12 x 10 image, 13 is the
  // second pixel of the second row. A negative index leaves the image constant.
  if (odd >= 0) d[static_cast<std::size_t>(odd)] = odd_value;
  const std::string path = temp(name);
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(path, w, h, 1, 1, w, h, x.data(), y.data(), d.data(), nullptr, "image",
                       "X", "Y", "Z", false, 1e-4f, 1e-4f, retstat, status);
  return path;
}

// A spline file of 8 knots per direction over 0..w x 0..h, all
// coefficients zero: no distortion.
std::string zero_spline(const std::string& name, int w, int h) {
  // A "%14.7E" field takes 14 characters and the terminating null, so 16 bytes are enough for
  // these sizes.
  char wt[16], ht[16];
  std::snprintf(wt, sizeof wt, "%14.7E", double(w));
  std::snprintf(ht, sizeof ht, "%14.7E", double(h));
  const std::string zero = " 0.0000000E+00", ws = wt, hs = ht;
  // Four equal knots at each end and none between make a single cubic patch. They are laid out
  // five to a line, hence the break after the first w.
  const std::string kx = zero + zero + zero + zero + ws + "\n" + ws + ws + ws + "\n";
  const std::string ky = zero + zero + zero + zero + hs + "\n" + hs + hs + hs + "\n";
  std::string c;
  // Eight knots leave 8 - 4 = 4 coefficients per direction, 16 in all, on lines of 5, 5, 5 and 1.
  for (int i = 0; i < 16; ++i) c += zero + ((i % 5 == 4 || i == 15) ? "\n" : "");
  // The pixel sizes are in microns: 150 here comes back as 0.00015 in the spatial test.
  const std::string text = "SPATIAL DISTORTION SPLINE INTERPOLATION COEFFICIENTS\n\n  VALID REGION\n" +
                           zero + zero + ws + hs + "\n\n  GRID SPACING, X-PIXEL SIZE, Y-PIXEL SIZE\n" +
                           " 0.5000000E+04 0.1500000E+03 0.1500000E+03\n\n  X-DISTORTION\n     8     8\n" +
                           kx + ky + c + "\n  Y-DISTORTION\n     8     8\n" + kx + ky + c;
  const std::string path = temp(name);
  // The unnamed stream is closed at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path) << text;
  return path;
}

// Owns the arrays that both data sets point into. A copy would still point into the original's
// vectors, so keep one object in place while the sets are in use.
struct Sets {
  std::vector<float> data, x, y, var, mdata, mx, my, mvar;
  VsoDataSet current, memory;
  // The fill values differ (variances 9 and 4, memory data -5), so a printed number tells which
  // array it came from and whether it was touched.
  Sets(int w, int h, float value)
      : data(M * M, value), x(M), y(M), var(M * M, 9.0f), mdata(M * M, -5.0f), mx(M), my(M),
        mvar(M * M, 4.0f) {
    for (int i = 0; i < M; ++i) x[i] = y[i] = mx[i] = my[i] = i + 0.5f;
    auto frame = [](VsoDataSet& s, float* d, float* xa, float* ya, float* v) {
      s.data = d;
      s.x_axis = xa;
      s.y_axis = ya;
      s.variances = v;
      s.variances_exist = true;
      s.xmaxdat = s.ymaxdat = M;
    };
    frame(current, data.data(), x.data(), y.data(), var.data());
    frame(memory, mdata.data(), mx.data(), my.data(), mvar.data());
    current.xnumdat = current.xendelm = w;
    current.ynumdat = current.yendelm = h;
    current.defined = true;
    current.title = "sample";
  }
};

void set_key(const char* key, const std::string& value) {
  int result = 0, status = st_good_value;
  io_set_keyvalue(key, static_cast<int>(value.size()), value, result, status);
}

// Filled by position in the tests: the four switches first, then the three file names. A file may
// be named while its step is off.
struct Settings {
  bool dark, flat, scale, spatial;
  std::string dark_file, flat_file, spline_file;
};

// Runs the correction in a child with the keys set, then prints the
// outcome: status, data at two places, size, memory state.
std::string correct(const Settings& s, int w, int h, float value, const std::string& answers) {
  // What the child changes in memory is gone when it ends, so each case starts afresh and only the
  // printed text comes back.
  return with_piped_stdin(answers, [&] {
    // The pauses that let a user read each step in the window take no time.
    const ScopedEnv instant("VENSO_WAIT_SCALE", "0");
    int status = st_good_value;
    st_def_system(status);
    // Each switch is written even when off, so no default decides a step. FF_SCALER is left unset,
    // which is why scaling uses its default of 1000.
    set_key("DARK_CURRENT_CORRECTION", s.dark ? "TRUE" : "FALSE");
    set_key("DARK_CURRENT_FILE", s.dark_file);
    set_key("FF_CORRECTION", s.flat ? "TRUE" : "FALSE");
    set_key("FF_FILE", s.flat_file);
    set_key("FF_SCALE", s.scale ? "TRUE" : "FALSE");
    set_key("SD_CORRECTION", s.spatial ? "TRUE" : "FALSE");
    set_key("SD_FILE", s.spline_file);
    Sets sets(w, h, value);
    std::string name = "input.vso";
    vso_gui_correction(name, sets.current, sets.memory, status);
    // Values are read through the data set, not the vectors of Sets, because the spatial step
    // exchanges current data and memory.
    const VsoDataSet& c = sets.current;
    // Rows are M apart: for 12 x 10 the last pixel is element 9 * 16 + 11 = 155, and element 12 is
    // the first one beyond the top row.
    std::printf("[status=%d first=%.9g last=%.9g beyond=%.9g size=%dx%d var=%g mem=%d]\n",
                status == st_good_value ? 0 : status, c.data[0], c.data[(h - 1) * M + w - 1],
                c.data[w], c.xnumdat, c.ynumdat, c.variances[0], sets.memory.defined);
    if (s.spatial)
      std::printf("[memory first=%.9g title=%s pixel=%g]\n", sets.memory.data[0],
                  c.title.c_str(), c.x_pixel_size);
  });
}

void expect_has(const std::string& out, const std::string& text) {
  EXPECT_NE(out.find(text), std::string::npos) << "missing: " << text << "\nin:\n" << out;
}

// From 110, the dark image gives 110 - 10 = 100, the flat field 100 / 2 = 50 and the scale 50 *
// 1000 = 50000. With the zero divisor the last pixel is 110 / 2 = 55, unscaled, because the error
// status ends the work before scaling. The answers hold one line for each dark or flat step
// switched on.
TEST(DetectorCorrection, DarkFlatAndScaleOfConstantImages) {
  const std::string dark = constant_file("dark.vso", 12, 10, 10.0f);
  const std::string flat = constant_file("flat.vso", 12, 10, 2.0f);
  const std::string small = constant_file("small.vso", 6, 10, 10.0f);
  const std::string zero = constant_file("zero.vso", 12, 10, 2.0f, 0, 0.0f);
  struct Case {
    const char* name;
    Settings settings;
    std::string answers;
    std::string expect;
    std::string message;
  };
  // (The progress prompts are drawn in the window only; warnings reach the
  // terminal without one.)
  const std::vector<Case> cases = {
      {"dark then flat", {true, true, false, false, dark, flat, ""}, "\n\n",
       "[status=0 first=50 last=50 beyond=110 size=12x10 var=0 mem=1]", ""},
      {"scaled by the default 1000", {true, true, true, false, dark, flat, ""}, "\n\n",
       "[status=0 first=50000 last=50000 beyond=110 size=12x10 var=0 mem=1]", ""},
      {"scaling needs the flat field", {true, false, true, false, dark, flat, ""}, "\n",
       "[status=0 first=100 last=100 beyond=110 size=12x10 var=0 mem=1]", ""},
      {"a zero divisor", {false, true, true, false, dark, zero, ""}, "\n",
       "[status=21003 first=-1.70141173e+38 last=55 beyond=110 size=12x10 var=0 mem=1]", ""},
      {"a dark image smaller than the data", {true, false, false, false, small, flat, ""}, "\n",
       "[status=0 first=110 last=110 beyond=110 size=12x10 var=9 mem=1]",
       "DARK CURRENT IMAGE SMALLER THAN THE DATA"},
      {"the file selection cancelled", {true, false, false, false, dark, flat, ""}, "<CANCEL>\n",
       "[status=0 first=110 last=110 beyond=110 size=12x10 var=9 mem=0]", ""},
      {"nothing switched on", {false, false, false, false, dark, flat, ""}, "",
       "[status=0 first=110 last=110 beyond=110 size=12x10 var=9 mem=0]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = correct(c.settings, 12, 10, 110.0f, c.answers);
    expect_has(out, c.expect);
    if (!c.message.empty()) expect_has(out, c.message);
  }
}

// The spline has zero distortion, so the spatial step must give back the dark-corrected 100 at
// both corners. The element beyond the row becomes 0 instead of 110, which shows that the result
// is in other storage than the input.
TEST(DetectorCorrection, SpatialStepKeepsSizeAndExchanges) {
  const std::string dark = constant_file("dark2.vso", 12, 10, 10.0f);
  const std::string spline = zero_spline("zero.spline", 12, 10);
  const std::string out =
      correct({true, false, false, true, dark, "", spline}, 12, 10, 110.0f, "\n");
  expect_has(out, "INFO: Starting to correct data for spatial distortion");
  // The corrected data equal the dark-corrected input, keep its size, and
  // carry no variances of the dark image; the memory holds the input.
  expect_has(out, "[status=0 first=100 last=100 beyond=0 size=12x10 var=0 mem=1]");
  expect_has(out, "[memory first=100 title=sample pixel=0.00015]");
}

// A spline file that cannot be opened is reported but leaves the status good. The 110 beyond the
// row shows that the dark-corrected data stayed where they were.
TEST(DetectorCorrection, MissingSplineFileKeepsTheDarkCorrection) {
  const std::string dark = constant_file("dark3.vso", 12, 10, 10.0f);
  const std::string out = correct({true, false, false, true, dark, "", temp("absent.spline")}, 12,
                                  10, 110.0f, "\n");
  expect_has(out, "PROBLEM OPENNING FILE");
  expect_has(out, "[status=0 first=100 last=100 beyond=110 size=12x10 var=0 mem=1]");
}

// Confirming the form writes the eight keys back, whole file names included.
TEST(DetectorCorrection, ConfirmedSettingsAreWrittenWhole) {
  // 204 characters, long enough to show up any shortening on the way through the form.
  const std::string long_name = std::string(200, 'd') + ".bin";
  const std::string out = with_piped_stdin("", [&] {
    int status = st_good_value;
    st_def_system(status);
    // The only key set beforehand; the other values expected below are the form's own defaults.
    set_key("DARK_CURRENT_FILE", long_name);
    Sets sets(4, 4, 1.0f);
    std::string name;
    vso_gui_correction(name, sets.current, sets.memory, status);
    for (const char* key : {"DARK_CURRENT_CORRECTION", "DARK_CURRENT_FILE", "FF_CORRECTION", "FF_FILE",
                            "FF_SCALE", "FF_SCALER", "SD_CORRECTION", "SD_FILE"}) {
      int length = 0, result = 0;
      std::string value;
      io_inq_keyvalue(key, length, value, result, status);
      std::printf("[%s=%s]\n", key, result == 0 ? value.substr(0, length).c_str() : "(absent)");
    }
  });
  expect_has(out, "[DARK_CURRENT_CORRECTION=FALSE]");
  expect_has(out, "[DARK_CURRENT_FILE=" + long_name + "]");
  expect_has(out, "[FF_FILE=flat_field.bin]");
  expect_has(out, "[FF_SCALE=FALSE]");
  expect_has(out, "[SD_FILE=spatial.spline]");
  // Covers all eight keys, including the three whose values are not compared above.
  EXPECT_EQ(out.find("(absent)"), std::string::npos) << out;
}

}  // namespace
