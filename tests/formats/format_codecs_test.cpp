// The codecs apart from their dialogues, each called on the file, stream or
// unit it is given while every question would meet the end of the input: a
// codec that still asked would stop there or print its prompt.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/detector_headers.h"
#include "formats/codecs/file_type.h"
#include "formats/codecs/mask_file.h"
#include "formats/codecs/own_format.h"
#include "formats/codecs/powder_text.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tarvo_format.h"
#include "formats/codecs/zelopin.h"
#include "formats/dialogues/format_readers.h"
#include "services/io_state.h"
#include "services/status.h"
#include "services/text_files.h"
#include "tests/support/piped_stdin.h"

namespace {

// Puts a blank before each value, so the text can follow straight after the sizes in a result
// line. Values are cut to whole numbers, which is enough for the small integers used here.
std::string values_text(const std::vector<float>& v, int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += " " + std::to_string(static_cast<int>(v[static_cast<std::size_t>(i)]));
  return text;
}

// Each case prints what its codec returned, and the loop at the end compares the whole standard
// output with the expected text. A prompt or an extra message therefore fails the case as surely
// as a wrong value.
TEST(FormatCodecs, EachWorksWithoutAQuestion) {
  ScratchDir dir;
  const std::vector<float> image = {1, 2, 3, 4, 5, 6};  // 3 x 2
  const std::vector<float> x = {0.5f, 1.5f, 2.5f}, y = {0.5f, 1.5f};
  // The lambdas capture by reference and run only in the loop below, while dir and the arrays
  // still exist. The result must hold every character printed, messages of the codec included.
  struct Case {
    const char* what;
    std::function<void()> run;  // prints its result
    std::string result;
  };
  const Case cases[] = {
      {"own format written and read by name",
       [&] {
         const std::string name = dir.file("a.vso");
         int retstat = -1, status = st_good_value, nx = 0, ny = 0;
         fio_write_venso_file(name, 3, 2, 1, 1, 3, 2, x.data(), y.data(), image.data(), nullptr,
                              "T", "X", "Y", "Z", false, 1e-4f, 1e-4f, retstat, status);
         // Filled with -1, a value the image does not hold, so an element the reader skipped would
         // show in the printed line.
         std::vector<float> data(6, -1.0f), xa(3), ya(2);
         float px = 0, py = 0, over = 0;
         // The view is laid over the local arrays: the pixels arrive in data, while the sizes and
         // the title are taken from the view after the read.
         FioImageView view = array_view(3, 2, xa.data(), ya.data(), data.data());
         fio_read_venso_file(name, view, retstat, px, py, over, status);
         nx = view.xnumdat;
         ny = view.ynumdat;
         const std::string& title = view.title;
         std::printf("retstat %d %dx%d%s %s\n", retstat, nx, ny, values_text(data, 6).c_str(),
                     title.c_str());
       },
       "retstat 0 3x2 1 2 3 4 5 6 T\n"},
      {"TARVO read from the open stream",
       [&] {
         const std::string name = dir.file("a.kdf");
         int retstat = -1, status = st_good_value, opened = 1, id = 0, nx = 0, ny = 0;
         fio_write_tarvo_file(name, 3, 2, 1, 1, 3, 2, image.data(), retstat, status);
         // The stream has to be opened before the reader is called. The id is not handed on, so
         // the test does not tie the two calls together by it.
         fio_fileopen(name, "READ", opened, id, status);
         std::vector<float> data(6, -1.0f), xa(3), ya(2);
         float over = 0;
         int wanted = 1;
         FioImageView view = array_view(3, 2, xa.data(), ya.data(), data.data());
         fio_read_tarvo(false, wanted, name, view, retstat, over, status);
         nx = view.xnumdat;
         ny = view.ynumdat;
         std::printf("retstat %d %dx%d%s\n", retstat, nx, ny, values_text(data, 6).c_str());
       },
       "retstat 0 3x2 1 2 3 4 5 6\n"},
      {"mask written and read on the streams",
       [&] {
         const std::string name = dir.file("a.msk");
         // The true values are at the first place and the last two, a pattern that differs when
         // read backwards.
         const bool mask[6] = {true, false, false, false, true, true};
         bool back[6] = {};
         int retstat = -1, status = st_good_value, opened = 1, id = 0;
         fio_fileopen(name, "WRITE", opened, id, status);
         // Prints the "Mask saved to" message itself, which is why the expected text begins with
         // it.
         fio_write_mask(3, 2, 3, 2, name, retstat, mask, status);
         fio_fileopen(name, "READ", opened, id, status);
         // Gets neither a name nor an id: it works on the stream opened just before, so every read
         // here follows an open of its own.
         fio_read_mask(3, 2, 3, 2, retstat, back, status);
         std::printf("retstat %d", retstat);
         for (bool b : back) std::printf(" %d", b ? 1 : 0);
         // Of another size: refused, the words left to the caller.
         fio_fileopen(name, "READ", opened, id, status);
         // The file holds 3 x 2 but 2 x 2 is asked for. The answer is -2 with nothing printed.
         fio_read_mask(3, 2, 2, 2, retstat, back, status);
         std::printf(" then %d\n", retstat);
       },
       "INFO: Mask saved to\n" + dir.file("a.msk") + "\nretstat 0 1 0 0 0 1 1 then -2\n"},
      {"PDS scan written and read on the units",
       [&] {
         std::string name = dir.file("a.pds");
         int opened = 1, status = st_good_value, retstat = -1, n = 0;
         // The counts are all alike and differ from the intensities, so the 7 8 9 read back can
         // only be the intensities.
         const float counts[3] = {100, 100, 100}, intensities[3] = {7, 8, 9};
         io_open_asciifile(false, "WRITE", 17, name, opened, status);
         fio_write_pds_text(17, 1.0f, "scan", 0.0f, 0.01f, 3, intensities, counts, status);
         io_open_asciifile(false, "READ", 9, name, opened, status);
         std::vector<float> data(3, -1.0f), xa(3), ya(1);
         float step = 0;
         // A scan is read as an image of one row, so the number of points comes back as the first
         // size.
         FioImageView view = array_view(3, 1, xa.data(), ya.data(), data.data());
         fio_read_pds(9, view, retstat, step, status);
         n = view.xnumdat;
         const std::string& title = view.title;
         std::printf("retstat %d %d%s %s\n", retstat, n, values_text(data, 3).c_str(),
                     title.c_str());
       },
       "retstat 0 3 7 8 9 scan\n"},
      {"ZELOPIN column written on the unit",
       [&] {
         std::string name = dir.file("a.zel");
         int opened = 1, status = st_good_value, retstat = -1;
         io_open_asciifile(false, "WRITE", 17, name, opened, status);
         // Column 2 of the 3 x 2 image holds the elements at index 1 and 4, the values 2 and 5.
         // They are written against the y positions 0.5 and 1.5, so the labels in the file are Y
         // and Z, not X.
         fio_write_zelopin_text(17, false, 2, 3, 2, 1, 1, 3, 2, x.data(), y.data(), image.data(),
                                nullptr, "T", "X", "Y", "Z", false, retstat, status);
         std::printf("retstat %d\n%s", retstat, read_bytes(name).c_str());
       },
       "retstat 0\nT\nY\nZ\n          2\n 5.0000000E-01  2.0000000E+00\n"
       " 1.5000000E+00  5.0000000E+00\n"},
      {"a name and bytes that tell nothing leave the question to the caller",
       [&] {
         write_bytes(dir.file("a.xyz"), "plain bytes");
         // The format starts with a word of its own, which shows that an unrecognised file leaves
         // it as it was. The 2 returned tells the caller to ask.
         std::string name = dir.file("a.xyz"), format = "KEPT";
         int retstat = 0, status = st_good_value;
         const int asked = fio_recognise_file(name, retstat, format, status);
         std::printf("%d %s\n", asked, format.c_str());
       },
       "2 KEPT\n"},
      {"a .kdf file of no TARVO header is taken as binary, the warning left to the caller",
       [&] {
         // At 1024 bytes the file is as long as the one accepted as TARVO in the file type tests,
         // so it is turned down for its content and not for its length.
         std::string bytes(1024, 'x');
         write_bytes(dir.file("a_raw.kdf"), bytes);
         std::string name = dir.file("a_raw.kdf"), format;
         int retstat = 0, status = st_good_value;
         // The answer 1 stands for the warning, and the codec prints none: the expected output is
         // this case's own line alone.
         const int warned = fio_recognise_file(name, retstat, format, status);
         std::printf("%d %s\n", warned, format.c_str());
       },
       "1 BINARY\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Standard input is empty, so a question would find no answer and its prompt would end up in
    // the captured text.
    const std::string out = with_piped_stdin("", [&] {
      // Shared state, set inside the callback so that both flags hold when each case starts.
      io_dbdb.inmacro = io_dbdb.stdin_commands = true;
      c.run();
    });
    EXPECT_EQ(out, c.result);
  }
}

}  // namespace
