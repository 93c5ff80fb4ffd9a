// The "INPUT" and "OUTPUT" of the graphical interfaces answered from a
// command stream: the name taken as typed, recognition, the sequence
// step, the given-name road, and the output menu with its writers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/own_format.h"
#include "formats/codecs/stream_io.h"
#include "io_menus/gui_image_io.h"
#include "io_menus/image_io.h"
#include "plot/image_display.h"
#include "services/io_state.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace fs = std::filesystem;

namespace {

// Runs the graphical input and output dialogues on small 4 x 3 images, with the answers taken from
// a stream, and checks the text, arrays and files they leave. Test images are written in the
// program's own format with values that count up from a base, so one printed pixel tells which
// file was read. The input helper lends a test's arrays to a data set, calls the dialogue and
// takes the description back, so repeated calls act like successive inputs of one session. Results
// are printed inside with_piped_stdin and compared afterwards in the text it returns. Each test
// has a temporary directory of its own, removed at the end.
constexpr int nx = 4, ny = 3;

// Owns the storage that a VsoDataSet points into, so it must outlive any set made from it. The
// vectors are sized once from nx and ny, and those same sizes are passed to array_set.
struct Arrays {
  std::vector<float> x = std::vector<float>(nx), y = std::vector<float>(ny),
                     data = std::vector<float>(nx * ny), variances = std::vector<float>(nx * ny);
  std::string title, xlabel, ylabel, zlabel;
  int xnumdat = 0, ynumdat = 0;
  bool defined = false;
  float px = 1e-4f, py = 1e-4f;
};

// Writes a small image in the program's own format with values base + i.
void write_image(const std::string& name, float base) {
  // Pixel (i, j) holds base + j * nx + i, so with base 10 the element data[5] is 15. The axes hold
  // pixel centres: 0.5, 1.5 and so on.
  std::vector<float> x(nx), y(ny), data(nx * ny);
  for (int i = 0; i < nx; ++i) x[static_cast<std::size_t>(i)] = static_cast<float>(i) + 0.5f;
  for (int j = 0; j < ny; ++j) y[static_cast<std::size_t>(j)] = static_cast<float>(j) + 0.5f;
  for (int k = 0; k < nx * ny; ++k) data[static_cast<std::size_t>(k)] = base + static_cast<float>(k);
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, nx, ny, 1, 1, nx, ny, x.data(), y.data(), data.data(), nullptr,
                       "T", "X", "Y", "Z", false, 1e-4f, 1e-4f, retstat, status);
  // A fatal assertion leaves only this helper. The calling test is marked as failed but runs on.
  ASSERT_EQ(retstat, 0);
}

// One pass through the graphical input. The description and the defined flag go into a new set
// before the call and come back after it, so a second call with the same Arrays sees the image
// left by the first.
void input(Arrays& a, int step, std::string& name, int& status) {
  const std::string prompt[2] = {"INPUT", "TEST"};
  // The set works directly on the vectors of a, so pixel and axis values need no copying back.
  VsoDataSet set = array_set(nx, ny, a.x.data(), a.y.data(), a.data.data());
  give_description(a, set);
  set.defined = a.defined;
  fio_gui_input(prompt, step, name, set, status);
  take_description(set, a);
  a.defined = set.defined;
}

struct GuiImageIo : ::testing::Test {
  void SetUp() override {
    char pattern[] = "/tmp/venso_guiio_XXXXXX";
    // mkdtemp writes the unique name over the X's in place, so the pattern has to be a writable
    // array and not a pointer to a literal.
    dir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string dir;
};

// Step 0 asks for a name, and the typed path replaces "start.dat". The file has base 10, hence the
// expected value 15 for data[5].
TEST_F(GuiImageIo, InputFromTheCommandStreamTakesTheNameAsTyped) {
  write_image(dir + "/u.vso", 10.0f);
  const std::string out = with_piped_stdin(dir + "/u.vso\n", [&] {
    // With both flags set the questions are answered from the piped text and no window is needed.
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    int status = st_good_value;
    Arrays a;
    std::string name = "start.dat";
    input(a, 0, name, status);
    std::string format;
    int length = 0, result = 0, s = st_good_value;
    io_inq_keyvalue("#INPUT_FORMAT", length, format, result, s);
    // Starting from -1 shows that the region was really set. The expected 0 0 4 3 reaches half a
    // pixel beyond the outer centres 0.5 and 3.5 in x, 0.5 and 2.5 in y.
    float x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    gs_inq_idr(x1, y1, x2, y2, s);
    std::printf("defined %d size %d %d value %g title [%s] format [%s] name [%s] region %g %g "
                "%g %g\n",
                a.defined, a.xnumdat, a.ynumdat, a.data[5], a.title.c_str(),
                format.substr(0, static_cast<std::size_t>(length)).c_str(), name.c_str(),
                static_cast<double>(x1), static_cast<double>(y1), static_cast<double>(x2),
                static_cast<double>(y2));
  });
  EXPECT_NE(out.find("FILE NAME"), std::string::npos) << out;
  EXPECT_NE(out.find("defined 1 size 4 3 value 15 "), std::string::npos) << out;
  EXPECT_NE(out.find("format [VENSO STANDARD FORMAT] name [" + dir + "/u.vso] region 0 0 4 3"),
            std::string::npos)
      << out;
}

// A step needs an earlier input to count from. The first call is refused although its name is that
// of an existing file; reading frame.0010 as a given file starts the sequence, and a step of 1
// then finds frame.0011. There is no frame.0012, so the last step must leave the value 200 and the
// defined flag alone.
TEST_F(GuiImageIo, SequencesStepFromTheLastInput) {
  write_image(dir + "/frame.0010.vso", 100.0f);
  write_image(dir + "/frame.0011.vso", 200.0f);
  const std::string out = with_piped_stdin("", [&] {
    int status = st_good_value;
    Arrays a;
    std::string name = dir + "/frame.0010.vso";
    input(a, 1, name, status);
    std::printf("before any input: defined %d\n", a.defined);
    input(a, fio_given_file, name, status);
    std::printf("given: value %g\n", a.data[0]);
    input(a, 1, name, status);
    std::printf("next: value %g name [%s] status %d\n", a.data[0], name.c_str(),
                status == st_good_value);
    input(a, 1, name, status);
    std::printf("past the end: value %g defined %d\n", a.data[0], a.defined);
  });
  const std::vector<std::string> expected = {
      "CAN'T INPUT ANOTHER FILE IN AN UNDEFINED SEQUENCE",
      "before any input: defined 0",
      "File format = VENSO STANDARD FORMAT",
      "given: value 100",
      "next: value 200 name [" + dir + "/frame.0011.vso] status 1",
      "FAILED TO FIND NEW \"SEQUENCE\" FILE:",
      "past the end: value 200 defined 1",
  };
  // Each search starts at the previous match, so the messages must appear in the order listed.
  std::size_t at = 0;
  for (const std::string& line : expected) {
    at = out.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << out;
  }
}

// The size 2 and the name are set by hand with no file behind them, so they can only survive if
// the escape touches nothing. The cancelled choice still ends with a good status.
TEST_F(GuiImageIo, ACancelledSelectionKeepsTheData) {
  const std::string out = with_piped_stdin("\\\\\n", [&] {
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    int status = st_good_value;
    Arrays a;
    a.defined = true;
    a.xnumdat = 2;
    std::string name = "kept.vso";
    input(a, 0, name, status);
    std::printf("defined %d size %d name [%s] status %d\n", a.defined, a.xnumdat, name.c_str(),
                status == st_good_value);
  });
  EXPECT_NE(out.find("defined 1 size 2 name [kept.vso] status 1"), std::string::npos) << out;
}

// An own-format file whose x axis is longer than its data array is refused
// whole: the image read before keeps its values, size, axes and title, and
// stays defined. A file that the system cuts while its values are being
// read has overwritten them: that is said, and the data are undefined.
TEST_F(GuiImageIo, AFailedInputKeepsTheEarlierImageOrSaysItIsLost) {
  write_image(dir + "/good.vso", 10.0f);
  const std::vector<float> values(nx * ny, 2.0f);
  // The title and the data come before the faulty axis of 5 values. A reader that stored each item
  // as it met it would already have replaced the old image, and the new title, the value 2 or the
  // axis value 9 would show in the output.
  write_bytes(dir + "/long_axis.vso",
              fixture_string_item("$FFF_START", "VENSO Data File") +
                  fixture_string_item("title", "new title") +
                  fixture_rarray_item("data_array", nx, ny, values, false) +
                  fixture_rarray_item("x_axis", nx + 1, 1, std::vector<float>(nx + 1, 9.0f),
                                      false) +
                  fixture_string_item("$FFF_END", "End of image data"));
  const std::string out = with_piped_stdin("", [&] {
    int status = st_good_value;
    Arrays a;
    std::string name = dir + "/good.vso";
    input(a, fio_given_file, name, status);
    name = dir + "/long_axis.vso";
    input(a, fio_given_file, name, status);
    std::printf("refused: defined %d size %d %d value %g axis %g title [%s] status %d\n",
                a.defined, a.xnumdat, a.ynumdat, a.data[5], a.x[0], a.title.c_str(),
                status == st_good_value);
    // Cut to its first records once its values are about to be read.
    const std::string cut = dir + "/cut_while_read.vso";
    fs::copy_file(dir + "/good.vso", cut);
    // The file is whole when it is opened and shrinks to 5632 bytes only when the hook runs, so
    // checks made beforehand cannot catch the loss.
    fio_set_pixel_read_hook([&] { fs::resize_file(cut, 11 * 512); });
    name = cut;
    input(a, fio_given_file, name, status);
    // The hook refers to the local variable cut, so it has to be cleared before this block ends.
    // Left in place, it would also run on later reads.
    fio_set_pixel_read_hook({});
    std::printf("cut while read: defined %d status %d\n", a.defined, status == st_good_value);
  });
  EXPECT_NE(out.find("refused: defined 1 size 4 3 value 15 axis 0.5 title [T] status 1"),
            std::string::npos)
      << out;
  const std::size_t lost = out.find(
      "WARNING: The failed input overwrote the data read before: no data are defined now");
  EXPECT_NE(lost, std::string::npos) << out;
  // Searching from the warning onwards requires it to come before the line that reports undefined
  // data.
  EXPECT_NE(out.find("cut while read: defined 0 status 1", lost), std::string::npos) << out;
}

// A case that lists no files requires the directory to be empty afterwards, so a stray or partly
// written file fails it too.
TEST_F(GuiImageIo, TheOutputMenu) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> expect;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"CANCEL writes nothing and leaves a good status", "CANCEL\n", {"status 1"}, {}},
      {"CBF writes nothing and says nothing", "CBF\n", {"status 1"}, {}},
      {"? lists the formats and the menu comes back", "?\nCANCEL\n",
       {"TIFF FLOATS: TIFF storing 4-byte IEEE floating point reals", "status 1"}, {}},
      {"TIFF FLOATS warns before writing", "TIFF FLOATS\nYES\n",
       {"NOTE: Support for floating point image data is not part of \"baseline\"",
        "      TIFF, many programs may input this data incorrectly !", "status 1"},
       {"in.tif"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = with_piped_stdin(c.input, [&] {
      // The output name is relative, so the file lands in the test's directory. If the change of
      // directory fails, no status line is printed and the case fails.
      if (chdir(dir.c_str()) != 0) return;
      io_dbdb.inmacro = io_dbdb.stdin_commands = true;
      std::vector<float> x(nx, 0.5f), y(ny, 0.5f), data(nx * ny, 3.0f);
      int status = st_good_value;
      VsoDataSet set = array_set(nx, ny, x.data(), y.data(), data.data());
      // The region to write ends at the last column and row, which takes in the far edge of the
      // array.
      set.xendelm = nx;
      set.yendelm = ny;
      set.title = "T";
      set.xlabel = "X";
      set.ylabel = "Y";
      set.zlabel = "Z";
      fio_gui_output("in.vso", set, status);
      std::printf("status %d\n", status == st_good_value);
    });
    std::size_t at = 0;
    for (const std::string& line : c.expect) {
      at = out.find(line, at);
      ASSERT_NE(at, std::string::npos) << line << "\n" << out;
    }
    for (const std::string& file : c.files) EXPECT_TRUE(fs::exists(dir + "/" + file)) << out;
    if (c.files.empty()) {
      EXPECT_TRUE(fs::is_empty(dir)) << out;
    }
    // The cases share one directory. Without this, in.tif would still be there for a later case
    // that expects no files.
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
  }
}


// A good input ends in the same step at the keyboard and in the graphical
// menus: the set defined with the file's description, the pixel sizes
// over-ridden when asked, and the same image input keys stored.
TEST_F(GuiImageIo, BothMenusAcceptAGoodInputAlike) {
  const std::string path = dir + "/same.vso";
  write_image(path, 10.0f);
  // Reads the same file by either road and returns all that was printed. The keyboard road is
  // given the format and the path as answers; the graphical road gets the path through name and an
  // empty stream.
  const auto accepted = [&](bool keyboard, bool override_sizes) {
    return with_piped_stdin(keyboard ? "VENSO STANDARD FORMAT\n" + path + "\n" : "", [&] {
      int status = good_status(), result = 0;
      io_set_lkeyvalue("OVERRIDE_PIXEL_SIZES", override_sizes, result, status);
      io_set_rkeyvalue("DEFAULT_X_PIXEL_SIZE", 2.5e-4f, result, status);
      io_set_rkeyvalue("DEFAULT_Y_PIXEL_SIZE", 5.0e-5f, result, status);
      Arrays a;
      // 3.0 appears in neither expected outcome, so a pixel size that was never replaced would be
      // noticed.
      a.px = a.py = 3.0f;
      VsoDataSet set = array_set(nx, ny, a.x.data(), a.y.data(), a.data.data());
      give_description(a, set);
      std::string name = path;
      if (keyboard) {
        fio_input(name, set, status);
      } else {
        io_dbdb.inmacro = io_dbdb.stdin_commands = true;
        const std::string prompt[1] = {"INPUT"};
        fio_gui_input(prompt, fio_given_file, name, set, status);
      }
      std::printf("\n[defined %d size %d %d title %s px %g py %g name %s status %d]\n",
                  set.defined, set.xnumdat, set.ynumdat, set.title.c_str(),
                  static_cast<double>(set.x_pixel_size), static_cast<double>(set.y_pixel_size),
                  name == path ? "as read" : name.c_str(), status == st_good_value);
      // Absent keys are printed as such, so a key stored by only one of the two roads makes the
      // comparison fail.
      for (const char* key : {"#OVERLOAD_VALUE", "#INPUT_FORMAT", "X_PIXEL_SIZE", "Y_PIXEL_SIZE"}) {
        std::string value;
        int length = 0, found = 0, s = st_good_value;
        io_inq_keyvalue(key, length, value, found, s);
        std::printf("[%s=%s]\n", key, found == 0 ? value.substr(0, length).c_str() : "(absent)");
      }
    });
  };
  // The part of the output from the outcome on, the same on both roads.
  const auto outcome = [](const std::string& out) {
    // The dialogue before the marker differs between the roads and is cut off. Without a marker
    // the whole text is returned, so the failure message shows what happened.
    const std::size_t at = out.find("\n[defined");
    return at == std::string::npos ? out : out.substr(at);
  };
  for (bool override_sizes : {false, true}) {
    SCOPED_TRACE(override_sizes ? "pixel sizes over-ridden" : "the file's pixel sizes");
    const std::string keyboard = accepted(true, override_sizes);
    const std::string gui = accepted(false, override_sizes);
    const std::string expected =
        override_sizes ? "[defined 1 size 4 3 title T px 0.00025 py 5e-05 name as read status 1]"
                       : "[defined 1 size 4 3 title T px 0.0001 py 0.0001 name as read status 1]";
    EXPECT_NE(outcome(keyboard).find(expected), std::string::npos) << keyboard;
    EXPECT_NE(outcome(keyboard).find("[#INPUT_FORMAT=VENSO STANDARD FORMAT]"), std::string::npos)
        << keyboard;
    // Only the keyboard outcome is compared with fixed text. This equality carries the same
    // demands over to the graphical road.
    EXPECT_EQ(outcome(gui), outcome(keyboard)) << gui;
    // The message must appear when over-riding is on and must be missing when it is off. The key
    // value 2.5e-4 m is shown as 250.000 microns.
    for (const std::string& out : {keyboard, gui})
      EXPECT_EQ(out.find("Over-riding X-pixel size to  250.000 Microns") != std::string::npos,
                override_sizes)
          << out;
  }
}

}  // namespace
