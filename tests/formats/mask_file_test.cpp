// Mask files: the bit layout written, the read back, and files that are not
// masks, of another size or cut short.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/mask_file.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/piped_stdin.h"

namespace {

// Puts four bytes together lowest first, whatever the byte order of the machine. The cast to
// unsigned char matters: a byte of 0x80 could otherwise be extended with its sign and set all the
// higher bits. The caller must see that at + 3 lies inside the string.
std::uint32_t word(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int b = 0; b < 4; ++b)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + b])) << (8 * b);
  return v;
}

// Writes a mask from a child, the path being typed at the name prompt. The elements are copied to
// one char each because std::vector<bool> has no array of bool to point at. The return state
// starts at -9, which no test expects, so a state left unset shows; a good status prints as 1.
std::string save(const std::string& path, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat,
                 const std::vector<bool>& elements) {
  return with_piped_stdin(path + "\n", [&] {
    std::vector<char> mask(elements.begin(), elements.end());
    std::string name = "venso.msk";
    int retstat = -9, status = st_good_value;
    fio_out_mask(false, xmaxdat, ymaxdat, xnumdat, ynumdat, name, retstat,
                 reinterpret_cast<const bool*>(mask.data()), status);
    std::printf("[retstat=%d status=%d]\n", retstat, status == st_good_value);
  });
}

// Reads a mask into an array first filled with `fill`; the array comes back
// as text, one character per element.
std::string load(const std::string& path, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat,
                 bool fill) {
  return with_piped_stdin(path + "\n", [&] {
    std::vector<char> mask(static_cast<std::size_t>(xmaxdat * ymaxdat), fill ? 1 : 0);
    std::string name = "venso.msk";
    int retstat = -9, status = st_good_value;
    fio_in_mask(false, xmaxdat, ymaxdat, xnumdat, ynumdat, name, retstat,
                reinterpret_cast<bool*>(mask.data()), status);
    // The whole array is printed, with the elements outside the defined size, so a test can see
    // that those were left alone too.
    std::string text;
    for (char c : mask) text += c ? '1' : '0';
    std::printf("[retstat=%d status=%d open=%d mask=%s]\n", retstat, status == st_good_value,
                io_file_in.open, text.c_str());
  });
}

TEST(MaskFile, LayoutOfTheBits) {
  ScratchDir dir;
  const std::string path = dir.file("m.msk");
  // 100 x 3 in arrays of 102 x 4: elements 97..100 of each row in bits 0..3
  // of its fourth word; the elements outside the defined size are set but
  // not written.
  std::vector<bool> elements(102 * 4, true);
  // The pattern shifts with the row: element 0 is set in the first row, element 2 in the second.
  // Rows swapped or read with the wrong stride would therefore show.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 100; ++i) elements[j * 102 + i] = (i + j) % 3 == 0;
  const std::string out = save(path, 102, 4, 100, 3, elements);
  ASSERT_NE(out.find("[retstat=0 status=1]"), std::string::npos) << out;
  EXPECT_EQ(find_in_order(out, {"INFO: Mask saved to", path}), 2u) << out;
  const std::string bytes = read_bytes(path);
  // 1024 bytes of header and three rows of 16, since 100 bits need four 32-bit words.
  ASSERT_EQ(bytes.size(), 1072u);
  const std::uint32_t header[7] = {77, 65, 83, 75, 100, 3, 1};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(word(bytes, 4 * k), header[k]) << k;
  EXPECT_EQ(bytes.substr(28, 996), std::string(996, '\0'));
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 100; ++i) {
      // Element i = 97 of row j = 2 is bit 1 of the word at 1024 + 32 + 12 = 1068, and is set
      // because 99 divides by 3.
      const std::uint32_t w = word(bytes, 1024 + 16 * j + 4 * (i / 32));
      EXPECT_EQ((w >> (i % 32)) & 1u, (i + j) % 3 == 0 ? 1u : 0u) << i << "," << j;
    }
  // Bits 4 to 31 of each row's last word belong to no element and must be zero, although the array
  // elements beyond the row were set.
  for (int j = 0; j < 3; ++j) EXPECT_EQ(word(bytes, 1024 + 16 * j + 12) >> 4, 0u);

  // Read back into arrays filled with the other value: the defined size
  // follows the file, the rest of the arrays stays.
  const std::string back = load(path, 102, 4, 100, 3, true);
  std::string expected;
  // Row 3 and columns 100 and 101 lie outside the defined size, so they keep the fill value 1.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 102; ++i)
      expected += j < 3 && i < 100 ? ((i + j) % 3 == 0 ? '1' : '0') : '1';
  EXPECT_NE(back.find("[retstat=0 status=1 open=0 mask=" + expected + "]"), std::string::npos)
      << back;
}

TEST(MaskFile, FirstAndLastBitOfAWord) {
  ScratchDir dir;
  const std::string path = dir.file("w.msk");
  for (int element : {0, 31}) {
    std::vector<bool> elements(32, false);
    elements[static_cast<std::size_t>(element)] = true;
    save(path, 32, 1, 32, 1, elements);
    const std::string bytes = read_bytes(path);
    ASSERT_EQ(bytes.size(), 1028u);
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    // Element 0 is the lowest bit of the first byte, element 31 the highest bit of the fourth.
    EXPECT_EQ(bytes.substr(1024), element == 0 ? std::string("\x01\0\0\0", 4)
                                               : std::string("\0\0\0\x80", 4));
  }
}

TEST(MaskFile, RefusedFilesLeaveTheMaskAlone) {
  ScratchDir dir;
  const std::string path = dir.file("r.msk");
  save(path, 8, 2, 8, 2, std::vector<bool>(16, true));
  const std::string good = read_bytes(path);
  struct Case {
    const char* name;
    std::string bytes;
    int xnumdat;
    std::string retstat, message;
  };
  std::string wrong_mark = good;
  wrong_mark[4] = 'B';
  // The size case changes only the size asked for, not the file. Taking one byte off the end
  // leaves the first row whole and cuts the second, so it also checks that a row already read does
  // not reach the mask.
  const std::vector<Case> cases = {
      {"not a mask file", wrong_mark, 8, "-1", "ERROR: This is not a correct mask file !"},
      {"shorter than its header", good.substr(0, 100), 8, "-1",
       "ERROR: This is not a correct mask file !"},
      {"another size", good, 7, "-2", "WARNING: The mask is not the same size as the current data"},
      {"rows cut short", good.substr(0, good.size() - 1), 8, "-3",
       "ERROR: Problems inputting line of mask values"},
  };
  for (const Case& c : cases) {
    write_bytes(path, c.bytes);
    // The file has every element set and the array starts clear, so a single element stored would
    // show as a 1. The refusal is told by the return state alone; the status stays good.
    const std::string out = load(path, 8, 2, c.xnumdat, 2, false);
    EXPECT_EQ(find_in_order(out, {c.message, "[retstat=" + c.retstat +
                                                 " status=1 open=0 mask=0000000000000000]"}),
              2u)
        << c.name << "\n" << out;
  }
}

TEST(MaskFile, EscapesFailuresAndArgumentChecks) {
  // An escape at the name prompt: return state 1, nothing written.
  std::string out = with_piped_stdin("\\\\\n", [] {
    std::vector<char> mask(4, 1);
    std::string name = "venso.msk";
    int retstat = -9, status = st_good_value;
    fio_out_mask(false, 2, 2, 2, 2, name, retstat, reinterpret_cast<const bool*>(mask.data()),
                 status);
    std::printf("[retstat=%d status=%d]\n", retstat, status == st_good_value);
  });
  EXPECT_NE(out.find("[retstat=1 status=1]"), std::string::npos) << out;
  // A full disk is not reported as saved.
  out = save("/dev/full", 40, 40, 40, 40, std::vector<bool>(1600, true));
  EXPECT_EQ(out.find("INFO: Mask saved to"), std::string::npos) << out;
  EXPECT_EQ(out.find("[retstat=0"), std::string::npos) << out;
  struct Case {
    int xmaxdat, ymaxdat, xnumdat, ynumdat, status;
  };
  // Each case breaks one argument: a capacity of 0 in x, then in y, a defined width of 3 in arrays
  // of 2, and a defined height of 0. The last number is the status expected. These calls run in
  // the test process itself, so the status is compared directly.
  for (const Case& c : {Case{0, 2, 1, 1, 180001}, Case{2, 0, 1, 1, 180002},
                        Case{2, 2, 3, 1, 180013}, Case{2, 2, 1, 0, 180014}}) {
    std::vector<char> mask(4, 0);
    std::string name = "x.msk";
    int retstat = -9, status = st_good_value;
    fio_in_mask(false, c.xmaxdat, c.ymaxdat, c.xnumdat, c.ynumdat, name, retstat,
                reinterpret_cast<bool*>(mask.data()), status);
    EXPECT_EQ(status, c.status);
  }
}

}  // namespace
