// Output kept while work runs on worker threads: nothing reaches the
// terminal, the error stream or the shared error position until the kept
// texts are put out, which then gives the bytes writing them at once
// would have given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "tests/support/capture.h"

namespace {

// Sets the status system up afresh. Calling it between runs also clears the error position,
// without which the direct run's position would spoil the blank one expected after the kept run.
int ko_good() {
  int s = st_good_value;
  st_def_system(s);
  return s;
}

// The position comes padded with blanks. One made of blanks only gives an empty text, since no
// last character is found.
std::string ko_blank_trimmed(const std::string& position) {
  const auto last = position.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : position.substr(0, last + 1);
}

// Writes by every road, and records two positions.
void ko_write_all(int& status) {
  io_write("INFO: a line", status);
  io_writena("a prompt: ", status);
  io_put("exact  \n", status);
  io_put_error("to the error stream\n", status);
  // Two positions are saved so that the test can tell which one stays: the first is expected, the
  // later one does not replace it.
  st_save("Subroutine KO_FIRST V0.1");
  st_save("Subroutine KO_SECOND V0.1");
}

TEST(KeptOutput, NothingGoesOutWhileKeptAndPuttingItOutGivesTheSameBytes) {
  int status = ko_good();
  std::string direct_err;
  // The direct run gives the reference bytes. The captures are nested so that each stream is
  // compared by itself.
  const std::string direct = capture_stdout([&] {
    direct_err = capture_stderr([&] {
      int s = st_good_value;
      ko_write_all(s);
    });
  });
  status = ko_good();
  io_kept_output kept;
  std::string err;
  const std::string out = capture_stdout([&] {
    err = capture_stderr([&] {
      // Keeping lasts as long as this object, so it ends with the lambda and io_put_kept below
      // really writes.
      const io_keep_output keep(kept);
      ko_write_all(status);
    });
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_EQ(ko_blank_trimmed(st_inq_position()), "");
  EXPECT_EQ(kept.position, "Subroutine KO_FIRST V0.1");
  // One entry for each of the four writing calls; the positions are held apart from the texts.
  EXPECT_EQ(kept.texts.size(), 4u);
  std::string later_err;
  const std::string later =
      capture_stdout([&] { later_err = capture_stderr([&] { io_put_kept(kept, status); }); });
  EXPECT_EQ(later, direct);
  EXPECT_EQ(later_err, direct_err);
  ko_good();
}

TEST(KeptOutput, TheInnermostKeepsAndTheOuterResumesAfterIt) {
  int status = ko_good();
  io_kept_output outer, inner;
  const std::string out = capture_stdout([&] {
    const io_keep_output a(outer);
    io_write("outer 1", status);
    {
      const io_keep_output b(inner);
      io_write("inner", status);
    }
    io_write("outer 2", status);
  });
  EXPECT_EQ(out, "");
  ASSERT_EQ(outer.texts.size(), 2u);
  // The text is held without the line end that io_write adds.
  EXPECT_EQ(outer.texts[0].text, "outer 1");
  EXPECT_EQ(outer.texts[1].text, "outer 2");
  ASSERT_EQ(inner.texts.size(), 1u);
  EXPECT_EQ(inner.texts[0].text, "inner");
  EXPECT_EQ(io_keeping(), nullptr);
}

TEST(KeptOutput, EachBlockOnTheWorkerThreadsKeepsItsOwn) {
  ko_good();
  constexpr int rows = 64;
  // Sized before the threads start, so each row writes to its own element and the vector never
  // moves.
  std::vector<io_kept_output> kept(rows);
  set_row_block_threads(4);
  const std::string out = capture_stdout([&] {
    // Rows count from 1 and y1 is included, hence the y - 1 for the index.
    for_row_blocks(1, rows, 1, [&](int y0, int y1) {
      for (int y = y0; y <= y1; ++y) {
        const io_keep_output keep(kept[static_cast<std::size_t>(y - 1)]);
        int s = st_good_value;
        io_write("row " + std::to_string(y), s);
        st_save("Subroutine KO_ROW " + std::to_string(y));
      }
    });
  });
  set_row_block_threads(0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(ko_blank_trimmed(st_inq_position()), "");
  for (int y = 1; y <= rows; ++y) {
    const io_kept_output& k = kept[static_cast<std::size_t>(y - 1)];
    ASSERT_EQ(k.texts.size(), 1u) << y;
    EXPECT_EQ(k.texts[0].text, "row " + std::to_string(y));
    EXPECT_EQ(k.position, "Subroutine KO_ROW " + std::to_string(y));
  }
}

}  // namespace
