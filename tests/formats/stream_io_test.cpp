/*
 * Checks the stream layer by its result codes and by the bytes that reach the caller or the disk:
 * opening, sequential, positioned and line reads, byte swapping, writing and closing. Input and
 * output have one stream each, held as shared state, so a direction has to be closed before it can
 * be opened again. The fixture writes a 13-byte file before each of its tests and closes both
 * directions afterwards. The tests without the fixture cover output that fails, is abandoned or
 * goes to something other than a regular file, and close what they open themselves.
 */
#include "formats/codecs/stream_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>

#include "format_fixtures.h"
#include "tests/support/capture.h"

namespace {

class Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    status = good_status();
    write_bytes(path, "1234567\nab\n\nx");
  }
  // Runs after a failed ASSERT as well, so no stream stays open for the next test. The results are
  // ignored because a direction may already be closed.
  void TearDown() override {
    int r = 0;
    fio_fileclosec(fio_input_stream, r);
    fio_fileclosec(fio_output_stream, r);
  }
  int open_input() {
    int result = -1, id = 0;
    fio_fileopen(path, "READ", result, id, status);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns int.
    EXPECT_EQ(result, 0);
    return id;
  }
  ScratchDir dir;
  // Has to stay below `dir`, since members are initialized in order of declaration and this one
  // calls it.
  std::string path = dir.file("s.bin");
  int status = st_good_value;
};

TEST_F(Streams, ASecondOpenOfADirectionFailsAndLeavesTheFirstOpen) {
  const int id = open_input();
  int result = 0, other = 0;
  // Result 2 means that the direction is in use. The read that follows uses the first id and still
  // starts at the first byte of the first file.
  fio_fileopen(dir.file("other"), "READ", result, other, status);
  EXPECT_EQ(result, 2);
  std::array<char, 4> buffer{};
  std::int64_t got = 0;
  capture_stdout([&] { fio_filereadc(id, 4, 4, 0, result, got, buffer.data()); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(std::string(buffer.data(), 4), "1234");
}

struct SwapCase {
  const char* name;
  int swap;
  const char* bytes;
};

TEST_F(Streams, SwapCodesTurnWholePairsAndQuadsOnly) {
  // Seven bytes leave a remainder for both swaps: three pairs turn and the 7 stays, or one quad
  // turns and 567 stays. A code that is not known leaves the bytes as read.
  const SwapCase cases[] = {
      {"none", 0, "1234567"},
      {"pairs", 1, "2143657"},
      {"quads", 2, "4321567"},
      {"unknown code", 7, "1234567"},
  };
  for (const SwapCase& c : cases) {
    // Opened anew for each code, so that each read starts at byte 0.
    const int id = open_input();
    std::array<char, 8> buffer{};
    int result = -1;
    std::int64_t got = 0;
    fio_filereadc(id, 8, 7, c.swap, result, got, buffer.data());
    EXPECT_EQ(result, 0) << c.name;
    EXPECT_EQ(std::string(buffer.data(), 7), c.bytes) << c.name;
    fio_fileclosec(id, result);
  }
}

TEST_F(Streams, ShortReadsAndTheEndOfTheFile) {
  const int id = open_input();
  std::array<char, 64> buffer{};
  int result = -1;
  std::int64_t got = 0;
  // The file holds 7 + 1 + 2 + 1 + 1 + 1 = 13 bytes. A short read gives result 5 and still
  // delivers what there was.
  auto lines = capture_stdout_lines([&] { fio_filereadc(id, 64, 64, 0, result, got, buffer.data()); });
  EXPECT_EQ(result, 5);
  EXPECT_EQ(got, 13);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "WARNING: 13 bytes input instead of 64 requested");
  lines = capture_stdout_lines([&] { fio_filereadc(id, 64, 4, 0, result, got, buffer.data()); });
  EXPECT_EQ(result, 3);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(lines.at(0), "WARNING: End of file encoutered");
  // The file is at its end here, yet the result is 1 and not 3: the request is checked against the
  // buffer size before the read.
  fio_filereadc(id, 2, 4, 0, result, got, buffer.data());
  EXPECT_EQ(result, 1);  // more than the buffer holds
}

TEST_F(Streams, PositionedReads) {
  const int id = open_input();
  std::array<char, 8> buffer{};
  int result = -1;
  std::int64_t got = -1;
  // A request for no bytes succeeds even at a position far beyond the end.
  fio_filepreadc(id, 1000000, 0, 0, 0, result, got, buffer.data());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(got, 0);
  // Positions count from 0, so byte 4 is the digit 5.
  fio_filepreadc(id, 4, 8, 3, 0, result, got, buffer.data());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(std::string(buffer.data(), 3), "567");
  // Byte 12 is the last of the 13: one byte arrives and the result is 5, as for a short sequential
  // read.
  fio_filepreadc(id, 12, 8, 4, 0, result, got, buffer.data());
  EXPECT_EQ(result, 5);
  EXPECT_EQ(got, 1);
  fio_filepreadc(id, -1, 8, 4, 0, result, got, buffer.data());
  EXPECT_EQ(result, 4);
}

TEST_F(Streams, TextLinesWithOneBlankForAnEmptyLine) {
  const int id = open_input();
  int result = -1;
  std::string line;
  // The third line is a newline alone and the fourth a single character without one; both come
  // back as one blank with result 0. The end of the file gives a blank too, so only result 3 tells
  // it apart.
  const char* expected[] = {"1234567\n", "ab\n", " ", " "};
  for (const char* e : expected) {
    fio_asciireadc(id, 80, result, line);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(line, e);
  }
  fio_asciireadc(id, 80, result, line);
  EXPECT_EQ(result, 3);
  EXPECT_EQ(line, " ");
}

TEST_F(Streams, WritingSwapsTheCallersBufferInPlace) {
  int result = -1, id = 0;
  fio_fileopen(dir.file("out"), "WRITE", result, id, status);
  ASSERT_EQ(result, 0);
  char buffer[] = {'a', 'b', 'c', 'd'};
  std::int64_t written = 0;
  // The swap stays in the caller's buffer: the first call writes badc and leaves badc behind, and
  // the second turns that back and writes abcd. The two reals add 8 bytes, 16 in all.
  fio_filewritec(id, 4, 4, 1, buffer, result, written);
  fio_filewritec(id, 4, 4, 1, buffer, result, written);
  const float reals[2] = {1.0f, 2.0f};
  fio_filewrealc(id, 2, 2, reals, result, written);
  fio_fileclosec(id, result);
  EXPECT_EQ(result, 0);
  const std::string bytes = read_bytes(dir.file("out"));
  EXPECT_EQ(bytes.substr(0, 8), "badcabcd");
  EXPECT_EQ(bytes.size(), 16u);
  fio_fileclosec(id, result);
  EXPECT_EQ(result, 2);  // closed: the id is known but not open
  fio_fileclosec(9, result);
  EXPECT_EQ(result, 1);
}

TEST_F(Streams, ProgramSideOpenRefusesBlankNamesAndUnknownModes) {
  int result = -1, id = 0;
  fio_fileopen("   ", "READ", result, id, status);
  EXPECT_EQ(status, st_mod_fio + 33);
  // Set back by hand, so that the second refusal is seen by its own code.
  status = good_status();
  // Modes are matched with their case, so "read" is not "READ".
  fio_fileopen(path, "read", result, id, status);
  EXPECT_EQ(status, st_mod_fio + 17);
  status = good_status();
  std::string name = path;
  fio_open_named_file("READ", name, result, id, status);
  EXPECT_EQ(result, 0);
  name = dir.file("missing");
  int closed = 0;
  // Without this close the next open would fail because the direction is in use, and not because
  // the file is missing.
  fio_fileclosec(id, closed);
  fio_open_named_file("READ", name, result, id, status);
  EXPECT_EQ(result, 3);
}

TEST(StreamsFull, AFailedWriteIsReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  int status = good_status();
  int result = -1, id = 0;
  fio_fileopen("/dev/full", "WRITE", result, id, status);
  ASSERT_EQ(result, 0);
  // 65536 reals are 262144 bytes, far more than a stream usually buffers, so the failure shows in
  // the write and not just in the close.
  std::vector<float> values(1 << 16, 1.0f);
  std::int64_t written = 0;
  const auto out = capture_stdout([&] {
    fio_filewrealc(id, static_cast<std::int64_t>(values.size()),
                   static_cast<std::int64_t>(values.size()), values.data(), result, written);
  });
  int closed = 0;
  fio_fileclosec(id, closed);
  EXPECT_EQ(result, 3);
  EXPECT_NE(out.find("ERROR: fio_filewrealc: errno = "), std::string::npos);
}

// The output stream writes a new file that takes the old one's place only
// at a whole close; a failed write or an abandoned output leaves the old
// file as it was and no partial file beside it.
TEST(StreamIo, OutputReplacesTheOldFileOnlyWhenWhole) {
  ScratchDir dir;
  const std::string target = dir.file("out.bin");
  struct Case {
    const char* name;
    bool abandon;
    std::string expected;
  };
  const Case cases[] = {{"abandoned", true, "old"}, {"closed whole", false, "new"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(target, "old");
    int result = 1, id = 0;
    fio_fileopenc(target.c_str(), 2, result, id);
    ASSERT_EQ(result, 0);
    char bytes[] = "new";
    std::int64_t written = 0;
    fio_filewritec(id, 3, 3, fio_swap_none, bytes, result, written);
    EXPECT_EQ(result, 0);
    // The write has succeeded, but the old content stays under the target's name until the close.
    EXPECT_EQ(read_bytes(target), "old");
    if (c.abandon) {
      fio_abandon_output();
    } else {
      fio_fileclosec(id, result);
      EXPECT_EQ(result, 0);
    }
    EXPECT_FALSE(io_file_out.open);
    EXPECT_EQ(read_bytes(target), c.expected);
    // One entry means that the target is alone in the directory: neither way of ending leaves a
    // partial file.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(target).parent_path()))
      ++files;
    EXPECT_EQ(files, 1u);
  }
}

TEST(StreamIo, OutputToAFifoIsRefusedAndToADeviceWritten) {
  ScratchDir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int result = 0, id = 0;
  // Opening a FIFO for writing normally waits for a reader, and there is none here, so the refusal
  // has to come without such a wait.
  const std::string out = capture_stdout([&] { fio_fileopenc(fifo.c_str(), 2, result, id); });
  EXPECT_EQ(result, 3);
  EXPECT_EQ(out, "WARNING: Not a regular file: " + fifo + "\n");
  EXPECT_EQ(fio_open_failure(), "Not a regular file");
  fio_fileopenc("/dev/null", 2, result, id);
  ASSERT_EQ(result, 0);
  char bytes[] = "abc";
  std::int64_t written = 0;
  fio_filewritec(id, 3, 3, fio_swap_none, bytes, result, written);
  fio_fileclosec(id, result);
  EXPECT_EQ(result, 0);
}

}  // namespace
