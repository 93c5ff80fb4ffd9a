// Printing to a PostScript file: the file opened as the second
// workstation, pages drawn into it while the window rests, and the file
// finished with its closing line. The PostScript back end is the real one;
// the window is a recording device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/primitives.h"
#include "gui/graphics_open.h"
#include "gui/postscript_output.h"
#include "plot/colours.h"
#include "services/io_state.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/piped_stdin.h"

namespace {

// Runs the print calls against a scratch file and checks three things: the returned status, the
// text captured from standard output, and the bytes left in the file. The fixture opens graphics
// with the real PostScript class and makes the file, and its teardown closes the output before
// deleting it. Tests that answer the file name question run inside a piped-input lambda, print
// their results there, and check them afterwards in the captured text. The others pass the name
// straight to gs_open_ps.
std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa".
int count_of(const std::string& text, const std::string& word) {
  int n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

struct Printing : KernelTest {
  void SetUp() override {
    KernelTest::SetUp();
    use_real_device(dg_class_postscript);
    open_active(1, 11);
    gs_def_graphics(status);
    gs_def_colours(status);
    ASSERT_EQ(status, st_good_value);
    // mkstemp replaces the X's in place, so the name must be a writable array. It also creates the
    // file, so the tests print to a path that already exists.
    char name[] = "/tmp/venso_print_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
  }
  void TearDown() override {
    // A status of its own lets the close run with a good value even after a test that ended on an
    // error.
    int s = st_good_value;
    gs_close_ps(s);
    std::remove(path.c_str());
    KernelTest::TearDown();
  }
  // A line drawn with output on the file, as a printing caller does.
  void print_a_line(int& s) {
    bool open = false;
    gs_on_print(false, open, s);
    ASSERT_TRUE(open);
    // Cleared after gs_on_print, so that only what the polyline sends to the window can fill the
    // log.
    device_log.clear();
    const float x[2] = {0.1f, 0.6f}, y[2] = {0.1f, 0.9f};
    dg_polyline(2, x, y, s);
    EXPECT_TRUE(device_log.empty()) << "the window receives nothing while the file is active";
    gs_off_print(s);
  }
  std::string path;
};

TEST_F(Printing, TwoPagesInOneFileEndWithTheClosingLine) {
  const std::string out = with_piped_stdin(path + "\n", [&] {
    int s = st_good_value;
    print_a_line(s);
    print_a_line(s);  // the file is open: no second question
    gs_close_ps(s);
    // Starts as true, so "open 0" appears only if the inquiry really writes false.
    bool open = true;
    gs_inq_psfile(open, s);
    std::printf("status %d open %d\n", s == st_good_value, open);
  });
  EXPECT_NE(out.find("status 1 open 0"), std::string::npos) << out;
  EXPECT_EQ(count_of(out, "Enter name of PostScript output file or <RETURN>"), 1) << out;
  EXPECT_EQ(count_of(out, "INFO: Writing graphics file: Please wait"), 2) << out;
  const std::string file = read_all(path);
  // With a start position of 0, rfind can match only at the very beginning, which makes this a
  // prefix test.
  EXPECT_EQ(file.rfind("%!PS-Adobe", 0), 0u) << file.substr(0, 80);
  EXPECT_EQ(count_of(file, "showpage"), 2);
  const std::string end = "% End of PostScript file\n";
  // The sizes are unsigned: for a shorter file the subtraction below would wrap round and substr
  // would throw.
  ASSERT_GE(file.size(), end.size());
  EXPECT_EQ(file.substr(file.size() - end.size()), end);
  // The last page end, like every other, is followed by the next page's
  // set-up.
  const std::size_t last_page = file.rfind("showpage");
  EXPECT_EQ(file.substr(last_page), "showpage\n0.1 0.1 scale\n" + end);
}

TEST_F(Printing, AnEmptyNameOpensNoFile) {
  const std::string out = with_piped_stdin("\n", [&] {
    int s = st_good_value;
    bool open = true;
    gs_on_print(false, open, s);
    std::printf("status %d open %d\n", s == st_good_value, open);
    gs_close_ps(s);
    // A close with no file open must leave the status good; teardown relies on this too.
    gs_close_ps(s);
    std::printf("closed twice %d\n", s == st_good_value);
  });
  EXPECT_NE(out.find("status 1 open 0"), std::string::npos) << out;
  EXPECT_NE(out.find("closed twice 1"), std::string::npos) << out;
  EXPECT_EQ(out.find("INFO: Writing graphics file"), std::string::npos) << out;
}

TEST_F(Printing, DeviceTypeFollowsColourAndWindowFormat) {
  struct Case {
    const char* name;
    bool colour;
    int format;
    const char* page_turn;  // landscape pages are turned
    bool grey;
  };
  const Case cases[] = {
      {"colour portrait", true, 0, nullptr, false},
      {"grey landscape", false, 1, "90 rotate", true},
      {"format 3 read as landscape", true, 3, "90 rotate", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int s = st_good_value;
    gs_set_postscript(c.colour, s);
    gs_set_windowformat(c.format, s);
    // Every case reuses one path, so the grey case passes only if opening replaces the
    // "setrgbcolor" left by the colour case before it. Nothing is drawn, so the operators looked
    // for must come from opening and closing alone.
    gs_open_ps(path, s);
    gs_close_ps(s);
    ASSERT_EQ(s, st_good_value);
    const std::string file = read_all(path);
    EXPECT_EQ(file.find("90 rotate") != std::string::npos, c.page_turn != nullptr);
    EXPECT_EQ(file.find("setrgbcolor") == std::string::npos, c.grey);
  }
}

TEST_F(Printing, RefusalsOpenNothing) {
  int s = st_good_value;
  gs_open_ps("   ", s);
  EXPECT_EQ(s, 140033);
  // Reset so that the 11000 below cannot be mixed up with the blank name's 140033.
  s = st_good_value;
  const std::string out = capture_stdout([&] { gs_open_ps("/no/such/dir/x.ps", s); });
  EXPECT_EQ(s, 11000);
  EXPECT_NE(out.find("ERROR: Failed to open ASCII text file. May be you do not"), std::string::npos)
      << out;
  EXPECT_NE(out.find("I/O status value =        2"), std::string::npos) << out;
  bool open = true;
  // The inquiry gets a fresh status because s still holds the error.
  int t = st_good_value;
  gs_inq_psfile(open, t);
  EXPECT_FALSE(open);
}

}  // namespace
